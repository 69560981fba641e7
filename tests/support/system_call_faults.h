// Faults injected into the host's system-call table for a test's life: a
// call answers -1 with a chosen errno (start_program: returns it) without
// acting, or a write stores only part of what it is given; every other call
// goes to the real one. One at a time; the table is whole again afterwards.
#pragma once

#include <cstddef>
#include <map>

#include "host/posix/system_calls.h"

namespace support {

// kOpen is openat, the opening of a file.
// kSpawn is start_program.
enum class SystemCall { kOpen, kRead, kWrite, kClose, kFstat, kLseek, kFtruncate, kUnlink, kChdir, kTcsetattr,
                        kSpawn, kWaitpid, kSigwaitinfo };

class SystemCallFaults {
 public:
  SystemCallFaults();
  ~SystemCallFaults();
  SystemCallFaults(const SystemCallFaults&) = delete;
  SystemCallFaults& operator=(const SystemCallFaults&) = delete;

  // The calls of `call` numbered from `from` on (0: the next one), `times`
  // of them (-1: every one), answer `error`.
  void fail(SystemCall call, int error, int times = 1, int from = 0);
  // Every write stores at most this many bytes and says so (a short count).
  void short_writes(std::size_t bytes) { short_writes_ = bytes; }
  // The disk has room for this many more bytes in all: a write stores what
  // fits, and one that finds no room left answers ENOSPC.
  void room(std::size_t bytes) { room_ = bytes; }
  // Only calls on this descriptor are counted and failed (the calls that
  // take one); the others pass. -1: every descriptor.
  void only_on(int fd) { only_fd_ = fd; }

  // The calls of `call` made so far (those that only_on lets through).
  int calls(SystemCall call) const;

  // For the stand-ins: counts the call; the errno it must answer, or 0.
  int injected(SystemCall call, int fd);
  bool watched(int fd) const;
  std::size_t writable(std::size_t size);
  void wrote(std::size_t bytes);

 private:
  struct Fault {
    int error;
    int times;
    int from;
  };
  std::map<SystemCall, Fault> faults_;
  std::map<SystemCall, int> calls_;
  std::size_t short_writes_ = 0;
  std::size_t room_ = static_cast<std::size_t>(-1);
  int only_fd_ = -1;
  host::SystemCalls saved_;
};

}  // namespace support
