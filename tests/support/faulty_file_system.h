// The real POSIX file system with failures injected at the seam: each
// operation can be told to answer a failure kind instead of acting (after
// a number of calls that pass); one read of one file can fail, and one
// file can live on a disk with little room. Files are told apart by the
// last part of their name. Writes keep the port's promise: a write that
// fails leaves none of its bytes (the host's cut-back is tested at the
// system-call seam).
#pragma once

#include <map>
#include <string>

#include "host/posix/posix_file_system.h"

namespace support {

enum class Op { kOpenRead, kOpenAppend, kCreate, kRead, kWrite, kSize, kSeek, kTruncate, kClose, kRemove,
                kChangeDirectory, kStatus, kCurrentDirectory };

class FaultyFileSystem : public host::PosixFileSystem {
 public:
  // The (pass+1)-th call of op and every one after it fail with failure;
  // with a file, only its calls on that file count.
  void fail(Op op, base::Failure failure, int pass = 0, const std::string& file = "") {
    faults_[op] = Fault{failure, pass, file};
  }
  void heal(Op op) { faults_.erase(op); }
  // The read-th read (from 1) of the file's opening-th opening (from 1)
  // answers failure.
  void fail_read(const std::string& file, int opening, int read, base::Failure failure) {
    read_fault_ = ReadFault{file, opening, read, failure};
  }
  // The file's disk holds this many bytes of it: a write that does not fit
  // in what is left answers kDiskFull.
  void room(const std::string& file, std::size_t bytes) {
    room_file_ = file;
    room_ = bytes;
  }
  int calls(Op op) const { auto it = calls_.find(op); return it == calls_.end() ? 0 : it->second; }
  bool utf8 = false;

  base::Failure current_directory(std::string& out) override;
  base::Failure change_directory(const std::string& path) override;
  base::Failure status(const std::string& path, base::FileStatus& out) override;
  base::Failure open_read(const std::string& path, base::Links links, base::Handle& out) override;
  base::Failure open_append(const std::string& path, base::Handle& out) override;
  base::Failure create_file(const std::string& path, base::Handle& out) override;
  base::Failure read(base::Handle h, char* buffer, std::size_t size, std::size_t& got) override;
  base::Failure write(base::Handle h, const char* buffer, std::size_t size) override;
  base::Failure size(base::Handle h, std::uint64_t& out) override;
  base::Failure seek(base::Handle h, std::uint64_t position) override;
  base::Failure truncate(base::Handle h, std::uint64_t size) override;
  base::Failure close(base::Handle h) override;
  base::Failure remove_file(const std::string& path) override;
  bool names_are_utf8() override { return utf8; }

  int open_handles() const { return open_handles_; }

 private:
  struct Fault {
    base::Failure failure;
    int pass;
    std::string file;
    int seen = 0;
  };
  struct ReadFault {
    std::string file;
    int opening = 0;
    int read = 0;
    base::Failure failure = base::Failure::kNone;
  };
  struct Track {
    std::string file;
    int opening = 0;
    int reads = 0;
  };
  // The injected failure for this call, or kNone.
  base::Failure injected(Op op, const std::string& file = "");
  std::string file_of(base::Handle h) const;
  base::Failure opened(const std::string& path, base::Failure f, base::Handle h);

  std::map<Op, Fault> faults_;
  std::map<Op, int> calls_;
  int open_handles_ = 0;
  std::map<base::Handle, Track> tracks_;
  std::map<std::string, int> openings_;
  ReadFault read_fault_;
  std::string room_file_;
  std::size_t room_ = 0;
  std::size_t stored_ = 0;
};

}  // namespace support
