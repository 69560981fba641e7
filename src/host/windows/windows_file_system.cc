/*
 * Carries out file and directory operations through Windows calls and reports their errors as
 * base::Failure. An opening puts the system's handle into open_ under a number, which the calls on
 * open files look up, answering kOther when it is not there. A file opened for appending keeps an
 * exclusive lock until it is closed, so opening it again meanwhile, for reading or appending,
 * gives kLockViolation. Paths arrive as UTF-8 and pass through to_wide.
 */
#include "host/windows/windows_file_system.h"

#include <windows.h>

#include "base/ascii.h"
#include "host/windows/wide_text.h"
#include "host/windows/windows_failure.h"

namespace host::windows {
namespace {

using base::Failure;

// Sharing everything leaves conflicts between openings to the locks below, not to CreateFileW.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The attributes of what the name leads to: through a reparse point (a
// link), those of its target.
bool target_attributes(const std::wstring& name, DWORD& out) {
  // Access 0 is enough to query attributes, and FILE_FLAG_BACKUP_SEMANTICS is what lets a
  // directory be opened. The system follows the link itself, since FILE_FLAG_OPEN_REPARSE_POINT is
  // not given.
  const HANDLE h = CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  if (ok) out = info.dwFileAttributes;
  return ok;
}

// Locks the whole file for this handle alone: shared (others may read) or
// exclusive. False when another handle holds a lock that conflicts.
bool lock_whole(HANDLE h, bool exclusive) {
  OVERLAPPED at{};
  // Fails at once instead of waiting for the other holder. The range runs from offset 0 over 2^64
  // - 1 bytes, so it also covers what is appended later.
  const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  return LockFileEx(h, flags, 0, MAXDWORD, MAXDWORD, &at) != 0;
}

// The range must equal that of lock_whole: the system does not release part of a locked range.
void unlock_whole(HANDLE h) {
  OVERLAPPED at{};
  UnlockFileEx(h, 0, MAXDWORD, MAXDWORD, &at);
}

bool is_directory(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileInformationByHandle(h, &info) != 0 && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

// Closes what callers left open, which also lets go of the locks still held.
WindowsFileSystem::~WindowsFileSystem() {
  for (const auto& [number, open] : open_) CloseHandle(static_cast<HANDLE>(open.handle));
}

base::Handle WindowsFileSystem::keep(Open open) {
  const base::Handle h = next_++;
  open_.emplace(h, open);
  return h;
}

const WindowsFileSystem::Open* WindowsFileSystem::find(base::Handle h) const {
  const auto it = open_.find(h);
  return it == open_.end() ? nullptr : &it->second;
}

Failure WindowsFileSystem::current_directory(std::string& out) {
  // Without a buffer the call counts the ending null, with one it does not: for C:\A it gives 5,
  // then 4, and the resize drops the null.
  const DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return last_failure();
  std::wstring wide(size, L'\0');
  const DWORD got = GetCurrentDirectoryW(size, wide.data());
  if (got == 0 || got >= size) return last_failure();
  wide.resize(got);
  out = to_utf8(wide);
  return Failure::kNone;
}

Failure WindowsFileSystem::change_directory(const std::string& path) {
  if (SetCurrentDirectoryW(to_wide(path).c_str()) == 0) return last_failure();
  return Failure::kNone;
}

Failure WindowsFileSystem::status(const std::string& path, base::FileStatus& out) {
  const std::wstring name = to_wide(path);
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data) == 0) return last_failure();
  DWORD attributes = data.dwFileAttributes;
  out.link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  // Kind and read-only are the target's, so a link to a directory counts as a directory. A link
  // whose target cannot be opened gives that failure.
  if (out.link && !target_attributes(name, attributes)) return last_failure();
  out.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? base::FileKind::kDirectory
             : (attributes & FILE_ATTRIBUTE_DEVICE) != 0  ? base::FileKind::kOther
                                                          : base::FileKind::kRegular;
  out.read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  return Failure::kNone;
}

Failure WindowsFileSystem::names_like(const std::string& directory, const std::string& name,
                                      std::vector<std::string>& matches) {
  matches.clear();
  std::wstring pattern = to_wide(directory.empty() ? std::string(".") : directory);
  if (pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found;
  // Lists all entries and compares the names here, so that * or ? in the name is not taken as a
  // wildcard.
  const HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // The root of an empty drive has not even "." to find: that is success with no matches.
    return error == ERROR_FILE_NOT_FOUND ? Failure::kNone : failure_of(error);
  }
  do {
    const std::string entry = to_utf8(found.cFileName);
    if (entry != "." && entry != ".." && base::equal_ignoring_ascii_case(entry, name)) matches.push_back(entry);
  } while (FindNextFileW(search, &found) != 0);
  // Read before FindClose, which could replace it. Running out of entries is the normal end; after
  // another error, matches keeps the names found so far.
  const DWORD error = GetLastError();
  FindClose(search);
  return error == ERROR_NO_MORE_FILES ? Failure::kNone : failure_of(error);
}

Failure WindowsFileSystem::open_read(const std::string& path, base::Links links, base::Handle& out) {
  const std::wstring name = to_wide(path);
  if (links == base::Links::kNone) {
    const DWORD attributes = GetFileAttributesW(name.c_str());
    // A name that cannot be queried goes on to CreateFileW, which reports why.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      return Failure::kAccessDenied;
    }
  }
  const HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return last_failure();
  if (is_directory(h)) {
    CloseHandle(h);
    return Failure::kAccessDenied;
  }
  // A file another run appends to is locked: reading it then is refused.
  if (!lock_whole(h, false)) {
    CloseHandle(h);
    return Failure::kLockViolation;
  }
  // The shared lock was only a test. Kept, it would make open_appending fail for as long as the
  // reader stayed open.
  unlock_whole(h);
  out = keep({h, false});
  return Failure::kNone;
}

Failure WindowsFileSystem::open_appending(const std::string& path, unsigned long disposition, base::Handle& out) {
  const std::wstring name = to_wide(path);
  // Read-only is refused by the attribute itself: the system would let an
  // administrator (and Wine run as root) write it all the same.
  const DWORD attributes = GetFileAttributesW(name.c_str());
  // With CREATE_NEW the test is skipped, so that an existing read-only file is reported by
  // CreateFileW as already existing.
  if (disposition == OPEN_EXISTING && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return Failure::kAccessDenied;
  }
  const HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, disposition,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return last_failure();
  if (is_directory(h)) {
    CloseHandle(h);
    return Failure::kAccessDenied;
  }
  if (!lock_whole(h, true)) {
    CloseHandle(h);
    return Failure::kLockViolation;
  }
  // The lock stays with the handle until it is closed, and the true is what write asks for.
  out = keep({h, true});
  return Failure::kNone;
}

Failure WindowsFileSystem::open_append(const std::string& path, base::Handle& out) {
  return open_appending(path, OPEN_EXISTING, out);
}

Failure WindowsFileSystem::create_file(const std::string& path, base::Handle& out) {
  return open_appending(path, CREATE_NEW, out);
}

Failure WindowsFileSystem::read(base::Handle h, char* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  const Open* open = find(h);
  if (open == nullptr) return Failure::kOther;
  DWORD n = 0;
  const DWORD want = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
  if (ReadFile(static_cast<HANDLE>(open->handle), buffer, want, &n, nullptr) == 0) {
    const DWORD error = GetLastError();
    // The end of the data is a success with got at 0, so callers must look at got to know when to
    // stop.
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return Failure::kNone;
    return failure_of(error);
  }
  got = n;
  return Failure::kNone;
}

Failure WindowsFileSystem::write(base::Handle h, const char* buffer, std::size_t size) {
  const Open* open = find(h);
  if (open == nullptr) return Failure::kOther;
  if (!open->append) return Failure::kAccessDenied;
  const HANDLE file = static_cast<HANDLE>(open->handle);
  LARGE_INTEGER before;
  // The size to return to if a later step fails. With 1000 bytes before and 300 of 500 written
  // when the disk fills, the file is cut back to 1000, so a failed write leaves no partial text
  // when the cut succeeds.
  if (GetFileSizeEx(file, &before) == 0) return last_failure();
  std::size_t done = 0;
  Failure failure = Failure::kNone;
  while (done < size) {
    // Offsets of all ones: at the end of the file, wherever it is now, as
    // an opening for FILE_APPEND_DATA writes; the handle can still cut the
    // file back, which a handle for appending alone could not.
    OVERLAPPED at_end{};
    at_end.Offset = MAXDWORD;
    at_end.OffsetHigh = MAXDWORD;
    const std::size_t left = size - done;
    // At most 1 GiB a call, which fits a DWORD: 2.5 GiB goes out in three writes.
    const DWORD want = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD n = 0;
    if (WriteFile(file, buffer + done, want, &n, &at_end) == 0) {
      failure = last_failure();
      break;
    }
    // A success that wrote nothing would keep the loop going for ever, so it counts as a full
    // disk.
    if (n == 0) {
      failure = Failure::kDiskFull;
      break;
    }
    done += n;
  }
  if (failure == Failure::kNone) return Failure::kNone;
  // The result of the cut is not looked at: the caller gets the failure that stopped the writing.
  truncate(h, static_cast<std::uint64_t>(before.QuadPart));
  return failure;
}

Failure WindowsFileSystem::size(base::Handle h, std::uint64_t& out) {
  const Open* open = find(h);
  if (open == nullptr) return Failure::kOther;
  LARGE_INTEGER size;
  if (GetFileSizeEx(static_cast<HANDLE>(open->handle), &size) == 0) return last_failure();
  out = static_cast<std::uint64_t>(size.QuadPart);
  return Failure::kNone;
}

// Sets where the next read starts. write does not start there, but it moves the position, so seek
// again before reading after a write.
Failure WindowsFileSystem::seek(base::Handle h, std::uint64_t position) {
  const Open* open = find(h);
  if (open == nullptr) return Failure::kOther;
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(position);
  if (SetFilePointerEx(static_cast<HANDLE>(open->handle), to, nullptr, FILE_BEGIN) == 0) return last_failure();
  return Failure::kNone;
}

Failure WindowsFileSystem::truncate(base::Handle h, std::uint64_t size) {
  const Open* open = find(h);
  if (open == nullptr) return Failure::kOther;
  const HANDLE file = static_cast<HANDLE>(open->handle);
  FILE_END_OF_FILE_INFO end;
  // Sets the size without moving the read position. A size beyond the end lengthens the file, and
  // a handle from open_read is refused by the system, having no write access.
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  if (SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end) == 0) return last_failure();
  return Failure::kNone;
}

Failure WindowsFileSystem::close(base::Handle h) {
  const auto it = open_.find(h);
  if (it == open_.end()) return Failure::kOther;
  const HANDLE file = static_cast<HANDLE>(it->second.handle);
  // Forgotten before it is closed, so that even when CloseHandle fails the number is gone and the
  // destructor does not close the handle again.
  open_.erase(it);
  if (CloseHandle(file) == 0) return last_failure();
  return Failure::kNone;
}

Failure WindowsFileSystem::remove_file(const std::string& path) {
  // A file still open here can be deleted too, because kShareAll shares deletion.
  if (DeleteFileW(to_wide(path).c_str()) == 0) return last_failure();
  return Failure::kNone;
}

}  // namespace host::windows
