#include "support/faulty_file_system.h"

#include <unistd.h>

#include <algorithm>

namespace support {

using base::Failure;

Failure FaultyFileSystem::injected(Op op) {
  const int call = calls_[op]++;
  auto it = faults_.find(op);
  if (it == faults_.end() || call < it->second.pass) return Failure::kNone;
  return it->second.failure;
}

#define FAULT_OR(op, expr)                                   \
  do {                                                       \
    if (Failure f = injected(op); f != Failure::kNone) return f; \
    return expr;                                             \
  } while (0)

Failure FaultyFileSystem::current_directory(std::string& out) {
  FAULT_OR(Op::kCurrentDirectory, PosixFileSystem::current_directory(out));
}
Failure FaultyFileSystem::change_directory(const std::string& path) {
  FAULT_OR(Op::kChangeDirectory, PosixFileSystem::change_directory(path));
}
Failure FaultyFileSystem::status(const std::string& path, base::FileStatus& out) {
  FAULT_OR(Op::kStatus, PosixFileSystem::status(path, out));
}

Failure FaultyFileSystem::opened(const std::string& path, Failure f, base::Handle h) {
  if (f != Failure::kNone) return f;
  ++open_handles_;
  const std::size_t slash = path.rfind('/');
  Track& t = tracks_[h] = Track{slash == std::string::npos ? path : path.substr(slash + 1)};
  t.opening = ++openings_[t.file];
  return f;
}

Failure FaultyFileSystem::open_read(const std::string& path, base::Links links, base::Handle& out) {
  if (Failure f = injected(Op::kOpenRead); f != Failure::kNone) return f;
  const Failure f = PosixFileSystem::open_read(path, links, out);
  return opened(path, f, out);
}
Failure FaultyFileSystem::open_read_write(const std::string& path, base::Handle& out) {
  if (Failure f = injected(Op::kOpenReadWrite); f != Failure::kNone) return f;
  const Failure f = PosixFileSystem::open_read_write(path, out);
  return opened(path, f, out);
}
Failure FaultyFileSystem::create_file(const std::string& path, base::Handle& out) {
  if (Failure f = injected(Op::kCreate); f != Failure::kNone) return f;
  const Failure f = PosixFileSystem::create_file(path, out);
  return opened(path, f, out);
}
Failure FaultyFileSystem::read(base::Handle h, char* buffer, std::size_t size, std::size_t& got) {
  Track& t = tracks_[h];
  if (t.file == read_fault_.file && t.opening == read_fault_.opening && ++t.reads == read_fault_.read) {
    return read_fault_.failure;
  }
  FAULT_OR(Op::kRead, PosixFileSystem::read(h, buffer, size, got));
}
Failure FaultyFileSystem::write(base::Handle h, const char* buffer, std::size_t size) {
  if (Failure f = injected(Op::kWrite); f != Failure::kNone) {
    if (partial_ > 0) PosixFileSystem::write(h, buffer, std::min(partial_, size));
    return f;
  }
  if (room_file_.empty() || tracks_[h].file != room_file_) return PosixFileSystem::write(h, buffer, size);
  const std::size_t fits = std::min(size, room_ - std::min(room_, stored_));
  if (fits > 0) {
    if (const Failure f = PosixFileSystem::write(h, buffer, fits); f != Failure::kNone) return f;
    stored_ += fits;
  }
  return fits == size ? Failure::kNone : Failure::kDiskFull;
}
Failure FaultyFileSystem::size(base::Handle h, std::uint64_t& out) {
  FAULT_OR(Op::kSize, PosixFileSystem::size(h, out));
}
Failure FaultyFileSystem::seek(base::Handle h, std::uint64_t position) {
  FAULT_OR(Op::kSeek, PosixFileSystem::seek(h, position));
}
Failure FaultyFileSystem::close(base::Handle h) {
  --open_handles_;
  tracks_.erase(h);
  const Failure real = PosixFileSystem::close(h);
  if (Failure f = injected(Op::kClose); f != Failure::kNone) return f;
  return real;
}
Failure FaultyFileSystem::remove_file(const std::string& path) {
  FAULT_OR(Op::kRemove, PosixFileSystem::remove_file(path));
}

}  // namespace support
