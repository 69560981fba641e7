/*
 * Runs outside commands. The first line run takes a snapshot of the environment and looks up the
 * interpreter; later lines reuse both. plan_cmd_start then either leaves the line to the
 * interpreter or gives words to start a program with. A direct start whose program is not found
 * falls through to the interpreter, so a missing interpreter fails only the lines that get that
 * far.
 */
#include "host/windows/cmd_commands.h"

#include "base/ascii.h"
#include "host/windows/cmd_line.h"

namespace host::windows {
namespace {

std::optional<std::string> variable(const std::vector<std::string>& env, std::string_view name) {
  for (const std::string& entry : env) {
    // The size test comes first so that the index stays inside the entry.
    if (entry.size() > name.size() && entry[name.size()] == '=' &&
        base::equal_ignoring_ascii_case(std::string_view(entry).substr(0, name.size()), name)) {
      return entry.substr(name.size() + 1);
    }
  }
  return std::nullopt;
}

}  // namespace

const CmdCommands::Environment& CmdCommands::environment() {
  if (!environment_) {
    Environment taken{processes_.environment(), {}, std::nullopt};
    taken.with_tools = taken.entries;
    if (const std::optional<std::string> tools = processes_.tool_directory()) {
      taken.with_tools = with_first_on_path(taken.entries, *tools);
    }
    const std::optional<std::string> comspec = variable(taken.entries, "COMSPEC");
    taken.interpreter = processes_.find_program(comspec.value_or("cmd.exe"), taken.entries);
    environment_ = std::move(taken);
  }
  return *environment_;
}

std::string CmdCommands::protect_word(std::string_view word) { return protect_for_cmd(word); }

base::CommandEnd CmdCommands::run_line(std::string_view line) {
  const Environment& env = environment();
  const CmdStart plan = plan_cmd_start(line);
  if (!plan.cmd_line) {
    // Not found: cmd.exe then does what it does with the line (a built-in
    // of its own), and says so itself when it finds no program.
    if (const std::optional<std::string> program = processes_.find_program(plan.direct_words[0], env.with_tools)) {
      return processes_.start(*program, argument_line(plan.direct_words), env.entries);
    }
  }
  if (!env.interpreter) return base::CommandEnd{base::Failure::kFileNotFound};
  std::string command = quote_argument(*env.interpreter);
  // An empty line starts the interpreter without /C, as a session; /S makes cmd.exe strip just the
  // outer quotes and keep the line's own.
  if (!line.empty()) command += " /S /C \"" + std::string(line) + "\"";
  return processes_.start(*env.interpreter, command, env.entries);
}

}  // namespace host::windows
