/*
 * Passes file operations on to the real POSIX file system unless a planned failure answers first.
 * Successful opens record the file's name under its handle, so that later calls, which carry only
 * the handle, can be matched to a file. Three kinds of plan work side by side: a fault per
 * operation, one numbered read of one opening, and a byte limit on one file. close() forgets the
 * handle, while the count of openings per file lives on.
 */
#include "support/faulty_file_system.h"

#include <unistd.h>

#include <algorithm>

namespace support {

using base::Failure;

namespace {

// A path without a slash is its own last part, and one ending in a slash gives an empty name.
std::string last_part(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

Failure FaultyFileSystem::injected(Op op, const std::string& file) {
  // Calls are counted whether or not a fault is set, and also when they fail.
  ++calls_[op];
  auto it = faults_.find(op);
  if (it == faults_.end()) return Failure::kNone;
  Fault& fault = it->second;
  if (!fault.file.empty() && fault.file != file) return Failure::kNone;
  // Only calls that got past the file check advance `seen`. With pass = 2, they see 0 and 1 and go
  // through; the third sees 2 and fails, as do those after it.
  if (fault.seen++ < fault.pass) return Failure::kNone;
  return fault.failure;
}

// Looks up with find() because [] would add an entry for an unknown handle; such a handle gives an
// empty name.
std::string FaultyFileSystem::file_of(base::Handle h) const {
  const auto it = tracks_.find(h);
  return it == tracks_.end() ? std::string() : it->second.file;
}

// The expression is evaluated only when no fault answers, so an injected failure leaves the real
// file system untouched. The macro returns from the enclosing method on both paths.
#define FAULT_OR(op, file, expr)                                       \
  do {                                                                 \
    if (Failure f = injected(op, file); f != Failure::kNone) return f; \
    return expr;                                                       \
  } while (0)

Failure FaultyFileSystem::current_directory(std::string& out) {
  FAULT_OR(Op::kCurrentDirectory, "", PosixFileSystem::current_directory(out));
}
Failure FaultyFileSystem::change_directory(const std::string& path) {
  FAULT_OR(Op::kChangeDirectory, last_part(path), PosixFileSystem::change_directory(path));
}
Failure FaultyFileSystem::status(const std::string& path, base::FileStatus& out) {
  FAULT_OR(Op::kStatus, last_part(path), PosixFileSystem::status(path, out));
}

Failure FaultyFileSystem::opened(const std::string& path, Failure f, base::Handle h) {
  if (f != Failure::kNone) return f;
  ++open_handles_;
  // A fresh Track replaces any old one, so reads count from 0 when a handle value comes round
  // again. Openings for appending and creating are numbered together with those for reading: a
  // file created and then opened for reading is at opening 2.
  Track& t = tracks_[h] = Track{last_part(path)};
  t.opening = ++openings_[t.file];
  return f;
}

Failure FaultyFileSystem::open_read(const std::string& path, base::Links links, base::Handle& out) {
  // A fault must answer before the real open, or the caller would be told of failure while a
  // handle stayed open.
  if (Failure f = injected(Op::kOpenRead, last_part(path)); f != Failure::kNone) return f;
  const Failure f = PosixFileSystem::open_read(path, links, out);
  return opened(path, f, out);
}
Failure FaultyFileSystem::open_append(const std::string& path, base::Handle& out) {
  if (Failure f = injected(Op::kOpenAppend, last_part(path)); f != Failure::kNone) return f;
  const Failure f = PosixFileSystem::open_append(path, out);
  return opened(path, f, out);
}
Failure FaultyFileSystem::create_file(const std::string& path, base::Handle& out) {
  if (Failure f = injected(Op::kCreate, last_part(path)); f != Failure::kNone) return f;
  const Failure f = PosixFileSystem::create_file(path, out);
  return opened(path, f, out);
}
Failure FaultyFileSystem::read(base::Handle h, char* buffer, std::size_t size, std::size_t& got) {
  Track& t = tracks_[h];
  // The read count moves only while file and opening both match, and the equality makes just one
  // read fail. That read returns before injected(), so calls(Op::kRead) does not include it.
  if (t.file == read_fault_.file && t.opening == read_fault_.opening && ++t.reads == read_fault_.read) {
    return read_fault_.failure;
  }
  FAULT_OR(Op::kRead, file_of(h), PosixFileSystem::read(h, buffer, size, got));
}
Failure FaultyFileSystem::write(base::Handle h, const char* buffer, std::size_t size) {
  if (Failure f = injected(Op::kWrite, file_of(h)); f != Failure::kNone) return f;
  if (room_file_.empty() || tracks_[h].file != room_file_) return PosixFileSystem::write(h, buffer, size);
  // With room for 100 bytes and 90 stored, a write of 10 fits, and then even 1 more byte is
  // refused whole. std::min keeps the unsigned subtraction from wrapping when the room is set
  // below what is already stored.
  if (size > room_ - std::min(room_, stored_)) return Failure::kDiskFull;
  const Failure f = PosixFileSystem::write(h, buffer, size);
  if (f == Failure::kNone) stored_ += size;
  return f;
}
Failure FaultyFileSystem::size(base::Handle h, std::uint64_t& out) {
  FAULT_OR(Op::kSize, file_of(h), PosixFileSystem::size(h, out));
}
Failure FaultyFileSystem::seek(base::Handle h, std::uint64_t position) {
  FAULT_OR(Op::kSeek, file_of(h), PosixFileSystem::seek(h, position));
}
Failure FaultyFileSystem::truncate(base::Handle h, std::uint64_t size) {
  FAULT_OR(Op::kTruncate, file_of(h), PosixFileSystem::truncate(h, size));
}
Failure FaultyFileSystem::close(base::Handle h) {
  --open_handles_;
  // The name must be fetched before the entry is erased, since the fault below is matched by it.
  const std::string file = file_of(h);
  tracks_.erase(h);
  // The real close runs even when a failure is to be injected, so the descriptor is not leaked;
  // the injected failure then takes precedence over the real result.
  const Failure real = PosixFileSystem::close(h);
  if (Failure f = injected(Op::kClose, file); f != Failure::kNone) return f;
  return real;
}
Failure FaultyFileSystem::remove_file(const std::string& path) {
  FAULT_OR(Op::kRemove, last_part(path), PosixFileSystem::remove_file(path));
}

}  // namespace support
