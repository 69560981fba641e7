// The bytes a redirected run of Rotulix writes for the pieces the fault
// and signal tests check: the answered directory prompt, the untrapped-error
// report of a step, the closing screen.
#pragma once

#include <cstdio>
#include <string>

#include "base/location.h"

namespace support {

inline const std::string kDirectoryPrompt = "Ruta ficheros comprimidos [unidad:\\ruta]: ";

// The prompt, the reply as echoed, the line end.
inline std::string answered_prompt(const std::string& reply) { return kDirectoryPrompt + reply + "\r\n"; }

inline std::string untrapped_report(const std::string& message, base::Location where) {
  char address[16];
  std::snprintf(address, sizeof address, "%04X:%04X", where.segment, where.offset);
  return "\r\n" + message + " in line 0 of module ROTULX10 at address " + address + "\r\n";
}

}  // namespace support
