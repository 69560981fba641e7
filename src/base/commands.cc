#include "base/commands.h"

#include <optional>
#include <vector>

#include "base/command_line.h"
#include "base/errors.h"
#include "base/run_exits.h"

namespace base {

void Commands::run_command(std::string_view line) {
  if (line.size() > kMaxCommandLineLength) raise_error(code::kIllegalFunctionCall);
  // A NUL would cut the line short on its way to the interpreter.
  if (line.find('\0') != std::string_view::npos) raise_error(code::kIllegalFunctionCall);

  std::vector<std::string> env = processes_.environment();
  std::optional<std::string> comspec;
  for (const std::string& entry : env) {
    if (entry.starts_with("COMSPEC=")) {
      comspec = entry.substr(8);
      break;
    }
  }
  std::vector<std::string> argv;
  if (comspec) {
    argv.push_back(*comspec);
    if (!line.empty()) {
      argv.emplace_back("/C");
      argv.emplace_back(line);
    }
  } else {
    argv.emplace_back("/bin/sh");
    if (!line.empty()) {
      argv.emplace_back("-c");
      argv.emplace_back(line);
    }
    std::optional<std::string_view> path_env;
    auto path_entry = env.end();
    for (auto it = env.begin(); it != env.end(); ++it) {
      if (it->starts_with("PATH=")) {
        path_entry = it;
        path_env = std::string_view(*it).substr(5);
        break;
      }
    }
    std::string shell_path =
        "PATH=" + shell_search_path(path_env, processes_.tool_directory(),
                                    processes_.executable_directory());
    if (path_entry != env.end()) *path_entry = std::move(shell_path);
    else env.push_back(std::move(shell_path));
  }

  console_.release_console();
  CommandEnd end;
  try {
    end = processes_.run_and_wait(argv, env);
  } catch (...) {
    console_.reclaim_console();
    throw;
  }
  console_.reclaim_console();
  if (end.end_signal != 0) throw EndSignal{end.end_signal};
  if (end.interrupted) throw CommandInterrupted{};
  if (end.start_failure == Failure::kNotEnoughMemory) raise_error(code::kOutOfMemory);
  if (end.start_failure != Failure::kNone) raise_error(code::kIllegalFunctionCall);
}

std::string Commands::protect_word(std::string_view word) const { return protect_shell_word(word); }

}  // namespace base
