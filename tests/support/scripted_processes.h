// The command interpreter named by COMSPEC, played in-process: each command
// line is recorded and handed to a script that acts as the command would,
// in the current directory. No process is started.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/system_ports.h"

namespace support {

class ScriptedProcesses : public base::Processes {
 public:
  // What a command line does; without a script every command runs and
  // does nothing.
  std::function<base::CommandEnd(const std::string& line)> script;
  // Every command line handed over, in order.
  std::vector<std::string> lines;

  // The usual script: the list command leaves `list` as "listazip.dat";
  // "pkunzip NAME file_id.diz" leaves the bytes that descriptions holds for
  // NAME as "file_id.diz", and nothing for a name it does not hold.
  void play(const std::string& list, const std::map<std::string, std::string>& descriptions = {});
  // The command lines other than the list command's.
  int extractor_runs() const;

  std::vector<std::string> environment() override { return {"COMSPEC=/stand-in/interpreter"}; }
  std::optional<std::string> tool_directory() override { return std::nullopt; }
  std::optional<std::string> executable_directory() override { return std::nullopt; }
  base::CommandEnd run_and_wait(const std::vector<std::string>& argv, const std::vector<std::string>& env) override;
};

}  // namespace support
