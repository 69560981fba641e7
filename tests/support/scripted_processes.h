// The host's command interpreter, played in-process: each command line is
// recorded and handed to a script that acts as the command would, in the
// current directory. No process is started. Words are protected as the
// POSIX host protects them.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/system_ports.h"

namespace support {

class ScriptedProcesses : public base::CommandInterpreter {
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

  std::string protect_word(std::string_view word) override;
  std::size_t max_line_length() override;
  base::CommandEnd run_line(std::string_view line) override;
};

}  // namespace support
