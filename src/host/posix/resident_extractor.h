// Our own extractor, started once for a run in its serving mode and handed
// each call that would otherwise start it afresh: the same call in the same
// directory with the same environment, its end given as a fresh process's
// end would be. Only what the resident cannot serve starts a fresh process.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/system_ports.h"
#include "host/posix/blocked_signals.h"
#include "host/posix/extractor_protocol.h"

namespace host {

// How long one call may take, as a hand-off to a packaged reader may:
// past it the resident is killed and the call ends as a killed process's.
inline constexpr std::chrono::seconds kResidentCallLimit{60};

class ResidentExtractor {
 public:
  ResidentExtractor() = default;
  // Closes the socket, which ends the resident, and reaps it.
  ~ResidentExtractor();
  ResidentExtractor(const ResidentExtractor&) = delete;
  ResidentExtractor& operator=(const ResidentExtractor&) = delete;

  // Runs the call `words` through the resident started from `program` (a
  // path to our extractor), starting it with `env` first if none runs.
  // std::nullopt: the call could not be served (not sent, no answer that
  // could be read, the resident refused it or cannot serve here); the
  // caller then starts a fresh process for it.
  std::optional<base::CommandEnd> run(const std::string& program, const std::vector<std::string>& words,
                                      const std::vector<std::string>& env);

  // The resident's process, -1 when none runs.
  pid_t pid() const { return pid_; }

 private:
  // 0 when it started and said it is ready; else the errno of its start,
  // or -1 when the program started but does not serve.
  int start(const std::string& program, const std::vector<std::string>& env);
  // One request to the running resident and its end, taken into `end`.
  enum class Served { kEnded, kNotTaken, kNotServed };
  Served serve(const std::vector<std::string>& words, const std::vector<std::string>& env, BlockAllSignals& blocked,
               base::CommandEnd& end);
  // Ends the resident: the socket closed, the process reaped; SIGKILL first
  // when `kill` (a resident that cannot be trusted to read its end).
  int stop(bool kill);

  pid_t pid_ = -1;
  int socket_ = -1;
  SharedPage* page_ = nullptr;      // the requests the resident has taken
  std::uint64_t sent_ = 0;          // the requests sent to it
  int signals_ = -1;                // the signals a call's wait takes
  bool unusable_ = false;           // the program does not serve: never tried again
  std::vector<std::string> env_;    // the environment the resident has
  std::vector<char> buffer_;
};

}  // namespace host
