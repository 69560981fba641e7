/*
 * Stands in for a command interpreter by recording each line, then letting a replaceable script
 * create the files the command would leave. Word protection and the length limit come from the
 * real host code.
 */
#include "support/scripted_processes.h"

#include <algorithm>

#include "host/posix/command_line.h"
#include "host/posix/shell_commands.h"
#include "support/test_files.h"

namespace support {

void ScriptedProcesses::play(const std::string& list, const std::map<std::string, std::string>& descriptions) {
  // Captured by copy, since the script outlives this call's arguments.
  script = [list, descriptions](const std::string& line) {
    if (line == "listazip.bat") {
      write_file("listazip.dat", list);
    } else {
      for (const auto& [name, bytes] : descriptions) {
        // With "A.ZIP" in the map, only the exact line "pkunzip A.ZIP file_id.diz" writes its
        // bytes.
        if (line == "pkunzip " + name + " file_id.diz") write_file("file_id.diz", bytes);
      }
    }
    return base::CommandEnd{};
  };
}

int ScriptedProcesses::extractor_runs() const {
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l != "listazip.bat"; }));
}

std::string ScriptedProcesses::protect_word(std::string_view word) { return host::protect_shell_word(word); }

std::size_t ScriptedProcesses::max_line_length() { return host::kMaxCommandLineLength; }

base::CommandEnd ScriptedProcesses::run_line(std::string_view line) {
  lines.emplace_back(line);
  return script ? script(lines.back()) : base::CommandEnd{};
}

}  // namespace support
