#include "support/scripted_processes.h"

#include <algorithm>

#include "support/test_files.h"

namespace support {

void ScriptedProcesses::play(const std::string& list, const std::map<std::string, std::string>& descriptions) {
  script = [list, descriptions](const std::string& line) {
    if (line == "listazip.bat") {
      write_file("listazip.dat", list);
    } else {
      for (const auto& [name, bytes] : descriptions) {
        if (line == "pkunzip " + name + " file_id.diz") write_file("file_id.diz", bytes);
      }
    }
    return base::CommandEnd{};
  };
}

int ScriptedProcesses::extractor_runs() const {
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l != "listazip.bat"; }));
}

base::CommandEnd ScriptedProcesses::run_and_wait(const std::vector<std::string>& argv, const std::vector<std::string>&) {
  lines.push_back(argv.size() == 3 && argv[1] == "/C" ? argv[2] : "(bad arguments)");
  return script ? script(lines.back()) : base::CommandEnd{};
}

}  // namespace support
