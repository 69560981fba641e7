/*
 * Turns one command line into a started process and its end. run_line first takes the environment,
 * then chooses: with COMSPEC set, its interpreter gets the line; otherwise a plain line is offered
 * to run_simple_command, and whatever that does not start goes to /bin/sh. The lookups keep their
 * last result in members along with the inputs it came from, and run_line works on references into
 * those members, so nothing may refresh them while a command is being run.
 */
#include "host/posix/shell_commands.h"

#include <algorithm>

#include "host/posix/command_line.h"

namespace host {
namespace {

// The value of the first entry NAME=..., as getenv finds it.
std::optional<std::string_view> variable(const std::vector<std::string>& env, std::string_view prefix) {
  // The prefix carries its '=', so "PATH=" does not match "PATHEXT=x". The view points into env
  // and lives no longer than that entry.
  for (const std::string& entry : env) {
    if (entry.starts_with(prefix)) return std::string_view(entry).substr(prefix.size());
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ShellCommands::interpreter(const std::string& comspec, const std::vector<std::string>& env) {
  if (comspec.find('/') != std::string::npos) return comspec;
  const std::string path_env(variable(env, "PATH=").value_or(""));
  // A failed search is kept too, as a present record with an empty program, so it is repeated only
  // when COMSPEC or PATH differs.
  if (!found_interpreter_ || found_interpreter_->comspec != comspec || found_interpreter_->path_env != path_env) {
    const std::string search = shell_search_path(variable(env, "PATH="), std::nullopt, std::nullopt);
    found_interpreter_ = FoundInterpreter{comspec, path_env, processes_.find_program(comspec, search)};
  }
  return found_interpreter_->program;
}

const ShellCommands::Environment& ShellCommands::environment() {
  if (facts_ == ProgramFacts::kMayChange || !environment_) {
    Environment taken{processes_.environment(), std::nullopt};
    if (const std::optional<std::string_view> comspec = variable(taken.entries, "COMSPEC=")) {
      // Copied out of the view, since the entries it points into move with taken below.
      taken.comspec.emplace(*comspec);
    }
    environment_ = std::move(taken);
  }
  return *environment_;
}

const std::vector<std::string>& ShellCommands::shell_environment(const std::vector<std::string>& env) {
  // With fixed facts env cannot differ from the first call's, so neither the comparison nor the
  // directory queries are needed.
  if (facts_ == ProgramFacts::kFixed && shell_environment_) return shell_environment_->env;
  std::optional<std::string> tool_dir = processes_.tool_directory();
  std::optional<std::string> exe_dir = processes_.executable_directory();
  if (!shell_environment_ || shell_environment_->from != env || shell_environment_->tool_dir != tool_dir ||
      shell_environment_->exe_dir != exe_dir) {
    // The shell's PATH, in one entry: with two, the shell would take the last.
    std::vector<std::string> shell_env = env;
    const std::string path = "PATH=" + shell_search_path(variable(env, "PATH="), tool_dir, exe_dir);
    std::erase_if(shell_env, [](const std::string& entry) { return entry.starts_with("PATH="); });
    shell_env.push_back(path);
    shell_environment_ = ShellEnvironment{env, std::move(tool_dir), std::move(exe_dir), std::move(shell_env)};
  }
  return shell_environment_->env;
}

base::CommandEnd ShellCommands::run_line(std::string_view line) {
  const Environment& taken = environment();
  const std::vector<std::string>& env = taken.entries;
  if (taken.comspec) {
    const std::optional<std::string> program = interpreter(*taken.comspec, env);
    // No fallback to /bin/sh here: a COMSPEC that is not found fails the command.
    if (!program) return base::CommandEnd{base::Failure::kFileNotFound};
    std::vector<std::string> argv{*program};
    // An empty line starts the interpreter with no arguments at all, not with an empty command.
    if (!line.empty()) {
      argv.emplace_back("/C");
      argv.emplace_back(line);
    }
    return processes_.run_and_wait(argv, env);
  }

  const std::vector<std::string>& shell_env = shell_environment(env);
  if (const std::optional<std::vector<std::string>> words = plain_command_words(line)) {
    const base::CommandEnd end = processes_.run_simple_command(*words, shell_env);
    // Not started: the shell then does what it does with the line, and
    // says so itself when it finds no program.
    if (end.start_failure == base::Failure::kNone) return end;
  }
  std::vector<std::string> argv{"/bin/sh"};
  if (!line.empty()) {
    argv.emplace_back("-c");
    argv.emplace_back(line);
  }
  return processes_.run_and_wait(argv, shell_env);
}

std::string ShellCommands::protect_word(std::string_view word) { return protect_shell_word(word); }

}  // namespace host
