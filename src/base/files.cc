/*
 * Keeps text files open under the numbers 1 to 255, deletes files, changes directory and runs
 * shell commands, turning host failures into error codes. A file name passes through check_name,
 * which yields a system path and an upper-cased full name, then through resolve, which looks for
 * an existing entry in another letter case. open_file puts a record into table_; reading and
 * writing share that record's buffer, where valid counts the bytes held and next is the read
 * position. Written lines can wait in the buffer, so a file must be closed for its last bytes to
 * reach the host.
 */
#include "base/files.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <vector>

#include "base/ascii.h"
#include "base/code_page.h"
#include "base/text.h"
#include "base/command_line.h"
#include "base/run_exits.h"

namespace base {
namespace {

constexpr char kEndOfFileMark = 0x1A;
constexpr std::size_t kMarkSearchLength = 128;

bool is_separator(char c) { return c == '/' || c == '\\'; }

// There are no drives on this host: a leading letter and colon is dropped.
std::string_view without_drive(std::string_view name) {
  // The length test comes first, so a one-character name is not indexed past its end. "C:a.txt"
  // becomes "a.txt", and "C:" becomes an empty name, which callers have to test for.
  if (name.size() >= 2 && is_ascii_letter(name[0]) && name[1] == ':') name.remove_prefix(2);
  return name;
}

// The name as the system takes it: both separators become '/'.
std::string system_path(std::string_view name) {
  std::string out(name);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

// Empty parts are dropped, so "/a//b/" gives "a" and "b"; a caller that cares about a leading
// separator must look for it itself. The views point into the caller's characters and are good
// only while those live.
std::vector<std::string_view> split_parts(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Runs one step past the last character, so that a part with no separator after it is stored
  // too.
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || is_separator(path[i])) {
      if (i > start) parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

std::string join(const std::string& prefix, std::string_view part) {
  if (prefix.empty()) return std::string(part);
  // The root already ends in '/', so "/" and "a" give "/a".
  if (prefix.back() == '/') return prefix + std::string(part);
  return prefix + "/" + std::string(part);
}

// The current directory, then the name's parts with "." dropped and ".."
// taking away the part before it, letters upper-cased.
std::string full_name_of(std::string_view cwd, std::string_view rest, bool absolute) {
  std::vector<std::string_view> parts;
  if (!absolute) parts = split_parts(cwd);
  for (std::string_view part : split_parts(rest)) {
    if (part == ".") continue;
    if (part == "..") {
      // At the root there is nothing to take away and ".." is ignored. From "/home/u", "..\x.dat"
      // gives "/HOME/X.DAT".
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string full = "/";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) full += '/';
    full += parts[i];
  }
  return ascii_upper(full);
}

// The caller has already dropped a drive prefix, so any colon still present is refused: "C:a"
// passes as "a", "ab:c" fails.
bool forbidden_in_name(unsigned char c, bool wildcards_forbidden) {
  if (c < 0x20) return true;
  switch (c) {
    case '*': case '?':
      return wildcards_forbidden;
    case '"': case '+': case ',': case ':': case ';': case '<': case '=': case '>':
    case '[': case ']': case '|':
      return true;
    default:
      return false;
  }
}

struct CheckedName {
  std::string path;       // for the system
  std::string full_name;  // for comparing with the FileTable
};

// Step 1 of OpenFile, in its order: 52 empty, 68 drive, 64 characters and length.
CheckedName check_name(FileSystem& fs, std::string_view name, bool wildcards_forbidden) {
  if (name.empty()) raise_error(code::kBadFileNameOrNumber);
  const std::string_view rest = without_drive(name);
  const bool absolute = !rest.empty() && is_separator(rest.front());
  std::string cwd;
  // The current directory is asked for only when a relative name needs it, and a failure here is
  // raised before the name's characters are looked at.
  if (!absolute && fs.current_directory(cwd) != Failure::kNone) {
    raise_error(code::kDeviceUnavailable);
  }
  for (char c : rest) {
    if (forbidden_in_name(static_cast<unsigned char>(c), wildcards_forbidden)) {
      raise_error(code::kBadFileName);
    }
  }
  if (rest.empty()) raise_error(code::kBadFileName);
  CheckedName out{system_path(rest), full_name_of(cwd, rest, absolute)};
  // The limit is on the full name, current directory included, so a short relative name can be
  // refused in a deep directory.
  if (out.full_name.size() > kMaxFullNameLength) raise_error(code::kBadFileName);
  return out;
}

bool valid_number(int number) { return number >= 1 && number <= 255; }

bool not_found(Failure f) { return f == Failure::kFileNotFound || f == Failure::kPathNotFound; }

// The device-error rules, which come before every operation's own table;
// 0 when the failure is not a device error.
ErrorCode device_code(Failure f) {
  switch (f) {
    case Failure::kLockViolation: return code::kPermissionDenied;
    case Failure::kWriteProtected: return code::kPermissionDenied;
    case Failure::kUnitNotRecognised: return code::kDeviceUnavailable;
    case Failure::kNotReady: return code::kDiskNotReady;
    case Failure::kMediumNotRecognised: return code::kDiskMediaError;
    case Failure::kDeviceIo: return code::kDeviceIoError;
    default: return 0;
  }
}

// Reads, writes and closes.
ErrorCode transfer_code(Failure f) {
  // device_code gives 0 for what it does not handle, which counts as false here, so the
  // operation's own rules follow.
  if (ErrorCode d = device_code(f)) return d;
  if (f == Failure::kDiskFull) return code::kDiskFull;
  return code::kPathFileAccessError;
}

// A failure not named here is taken as a missing file, while open_append_code and create_code fall
// back to an access error.
ErrorCode open_read_code(Failure f) {
  if (ErrorCode d = device_code(f)) return d;
  switch (f) {
    case Failure::kPathNotFound: return code::kPathNotFound;
    case Failure::kAccessDenied: return code::kPathFileAccessError;
    default: return code::kFileNotFound;
  }
}

ErrorCode open_append_code(Failure f) {
  if (ErrorCode d = device_code(f)) return d;
  if (f == Failure::kPathNotFound) return code::kPathNotFound;
  return code::kPathFileAccessError;
}

// A full disk counts as too many files here, like a full directory; once the file is open,
// transfer_code reports it as kDiskFull.
ErrorCode create_code(Failure f) {
  if (ErrorCode d = device_code(f)) return d;
  switch (f) {
    case Failure::kDirectoryFull:
    case Failure::kDiskFull: return code::kTooManyFiles;
    case Failure::kFileNotFound: return code::kFileNotFound;
    case Failure::kPathNotFound: return code::kPathNotFound;
    default: return code::kPathFileAccessError;
  }
}

std::string_view last_part(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

Files::Files(FileSystem& file_system, Processes& processes, ConsoleLink& console)
    : fs_(file_system), processes_(processes), console_(console) {}

Files::~Files() {
  // Handles only: pending output is written by the ends of a run, which
  // close every file before the program leaves.
  for (auto& record : table_) {
    if (record) fs_.close(record->handle);
  }
}

// The range test runs first and keeps a bad number from indexing table_.
bool Files::is_open(int number) const { return valid_number(number) && table_[number] != nullptr; }

OpenFileRecord& Files::open_record(int number) {
  if (!is_open(number)) raise_error(code::kBadFileNameOrNumber);
  return *table_[number];
}

// Destroys the record without closing its handle, so callers close first. References from
// open_record are dead afterwards.
void Files::release(int number) { table_[number].reset(); }

// Tries the path as given and, if that fails, walks it part by part, preferring the exact entry
// and otherwise taking a match from names_like. A part without a match is kept as typed, so the
// result may name nothing; that is how a new file's name gets through to create_file.
std::string Files::resolve(const std::string& path) {
  FileStatus status;
  if (fs_.status(path, status) == Failure::kNone) return path;
  const std::vector<std::string_view> parts = split_parts(path);
  std::string prefix = (!path.empty() && path.front() == '/') ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    const bool last = i + 1 == parts.size();
    std::string exact = join(prefix, part);
    if (part == "." || part == ".." || fs_.status(exact, status) == Failure::kNone) {
      prefix = std::move(exact);
      continue;
    }
    std::vector<std::string> names;
    std::optional<std::string> best;
    if (fs_.names_like(prefix.empty() ? "." : prefix, std::string(part), names) == Failure::kNone) {
      for (const std::string& entry : names) {
        // The smallest match in byte order wins, so the listing order does not matter: "README"
        // beats "Readme" because 'E' sorts before 'e'. Comparing first spares a status call for
        // entries that cannot win.
        if (best && entry >= *best) continue;
        // A part with more parts after it must be a directory, or the walk could not go on below
        // it.
        if (!last && (fs_.status(join(prefix, entry), status) != Failure::kNone ||
                      status.kind != FileKind::kDirectory)) {
          continue;
        }
        best = entry;
      }
    }
    prefix = best ? join(prefix, *best) : std::move(exact);
  }
  return prefix;
}

// Name errors are raised before number errors. Several records may read one file, but appending is
// refused while an open record has the same full name. The new record enters table_ only on
// success, so a failed open leaves the number free.
void Files::open_file(std::string_view name, int number, FileMode mode) {
  const CheckedName checked = check_name(fs_, name, /*wildcards_forbidden=*/true);
  if (!valid_number(number)) raise_error(code::kBadFileNameOrNumber);
  if (table_[number]) raise_error(code::kFileAlreadyOpen);
  if (mode == FileMode::kAppend) {
    for (const auto& record : table_) {
      if (record && record->full_name == checked.full_name) raise_error(code::kFileAlreadyOpen);
    }
  }
  auto record = std::make_unique<OpenFileRecord>();
  record->mode = mode;
  record->full_name = checked.full_name;
  const std::string path = resolve(checked.path);

  if (mode == FileMode::kRead) {
    const Failure f = fs_.open_read(path, record->handle);
    if (f != Failure::kNone) raise_error(open_read_code(f));
    table_[number] = std::move(record);
    return;
  }

  Failure f = fs_.open_read_write(path, record->handle);
  if (f == Failure::kFileNotFound) {
    // A new file takes the name as given, not a case-folded one.
    f = fs_.create_file(path, record->handle);
    // The file can come into being between the failed open and the create; it is then opened like
    // one that was already there.
    if (f == Failure::kAlreadyExists) f = fs_.open_read_write(path, record->handle);
    else if (f != Failure::kNone) raise_error(create_code(f));
  }
  if (f != Failure::kNone) raise_error(open_append_code(f));

  // Writing starts on the first end-of-file mark among the last 128 bytes,
  // else at the end; nothing is cut off.
  std::uint64_t size = 0;
  f = fs_.size(record->handle, size);
  std::uint64_t write_at = size;
  if (f == Failure::kNone && size > 0) {
    // For a size of 200, from is 72, and a mark at tail[100] gives write_at 172. For a size of 50,
    // from is 0 and the whole file is searched.
    const std::uint64_t from = size > kMarkSearchLength ? size - kMarkSearchLength : 0;
    f = fs_.seek(record->handle, from);
    std::size_t have = 0;
    char tail[kMarkSearchLength];
    // One read may bring fewer bytes than asked for, so reading goes on until the tail is complete
    // or a read brings nothing.
    while (f == Failure::kNone && have < size - from) {
      std::size_t got = 0;
      f = fs_.read(record->handle, tail + have, static_cast<std::size_t>(size - from) - have, got);
      if (got == 0) break;
      have += got;
    }
    const char* mark = std::find(tail, tail + have, kEndOfFileMark);
    if (mark != tail + have) write_at = from + static_cast<std::uint64_t>(mark - tail);
  }
  // The tail search moved the file position, so it has to be set again before the first write.
  if (f == Failure::kNone) f = fs_.seek(record->handle, write_at);
  if (f != Failure::kNone) {
    // The record is not in table_ yet, so neither close_file nor the destructor would reach this
    // handle.
    fs_.close(record->handle);
    raise_error(transfer_code(f));
  }
  table_[number] = std::move(record);
}

// Makes buffer[next] readable: returns at once while unread bytes remain, otherwise refills the
// buffer from the file. False means the host gave no bytes, which is the end of the file.
bool Files::fill(OpenFileRecord& record) {
  if (record.next < record.valid) return true;
  std::size_t got = 0;
  const Failure f = fs_.read(record.handle, record.buffer.data(), record.buffer.size(), got);
  if (f != Failure::kNone) raise_error(transfer_code(f));
  record.valid = got;
  record.next = 0;
  return got > 0;
}

bool Files::at_end_of_file(int number) {
  OpenFileRecord& record = open_record(number);
  if (record.mode != FileMode::kRead) raise_error(code::kBadFileMode);
  if (record.at_end) return true;
  // fill must run first, because it makes buffer[next] valid. The mark is looked at but not
  // consumed, and at_end stays set, so later calls return without reading.
  if (!fill(record) || record.buffer[record.next] == kEndOfFileMark) record.at_end = true;
  return record.at_end;
}

// A CR ends the line and takes an LF right after it along. Any other LF is an ordinary character,
// and so is a CR directly after it. Thus "ab\r\ncd" gives "ab" and then "cd", while "a\n\rb" is
// one line of four characters. NUL bytes are dropped.
std::string Files::read_line(int number) {
  OpenFileRecord& record = open_record(number);
  if (record.mode != FileMode::kRead) raise_error(code::kInputPastEndOfFile);
  if (at_end_of_file(number)) raise_error(code::kInputPastEndOfFile);
  std::string line;
  bool after_ordinary_lf = false;
  for (;;) {
    if (!fill(record)) {
      record.at_end = true;
      break;
    }
    const char c = record.buffer[record.next];
    if (c == kEndOfFileMark) {
      record.at_end = true;  // the mark stays unconsumed
      break;
    }
    ++record.next;
    if (c == '\r' && !after_ordinary_lf) {
      // fill may load the next block here, so a CR LF pair split between two blocks still counts
      // as one line end.
      if (fill(record) && record.buffer[record.next] == '\n') ++record.next;
      break;
    }
    after_ordinary_lf = c == '\n';
    if (c == '\0') continue;
    // A line of exactly kMaxTextLength characters passes; one more raises, with the bytes so far
    // already consumed.
    if (line.size() == kMaxTextLength) raise_error(code::kIllegalFunctionCall);
    line.push_back(c);
  }
  return line;
}

// Pending bytes are given up even when the write fails. A full disk also closes the file and frees
// its number, which destroys record; the raise that follows keeps write_line from touching it
// again. Other failures leave the file open.
void Files::flush(int number, OpenFileRecord& record) {
  if (record.valid == 0) return;
  const Failure f = fs_.write(record.handle, record.buffer.data(), record.valid);
  record.valid = 0;
  if (f == Failure::kNone) return;
  if (f == Failure::kDiskFull) {
    fs_.close(record.handle);
    release(number);
  }
  raise_error(transfer_code(f));
}

void Files::write_line(int number, std::string_view text) {
  OpenFileRecord& record = open_record(number);
  if (record.mode != FileMode::kAppend) raise_error(code::kBadFileMode);
  for (std::string_view part : {text, std::string_view("\r\n")}) {
    while (!part.empty()) {
      // A full buffer is flushed at once below, so there is room for at least one byte here and
      // the loop moves on.
      const std::size_t n = std::min(part.size(), record.buffer.size() - record.valid);
      std::copy_n(part.data(), n, record.buffer.data() + record.valid);
      record.valid += n;
      part.remove_prefix(n);
      if (record.valid == record.buffer.size()) flush(number, record);
    }
  }
}

void Files::close_file(int number) {
  if (!is_open(number)) return;
  OpenFileRecord& record = *table_[number];
  Failure written = Failure::kNone;
  if (record.mode == FileMode::kAppend && record.valid > 0) {
    // Written directly, not through flush, which could close the handle and free the number
    // itself; both happen once below, whatever the write gave.
    written = fs_.write(record.handle, record.buffer.data(), record.valid);
  }
  const Failure closed = fs_.close(record.handle);
  release(number);
  // The number is already free when an error is raised, and a write failure is reported ahead of a
  // close failure.
  if (written != Failure::kNone) raise_error(transfer_code(written));
  if (closed != Failure::kNone) raise_error(transfer_code(closed));
}

void Files::close_all_files() {
  // A failure leaves this loop and the higher numbers stay open; close_all_files_reporting passes
  // the error on and continues.
  for (int number = 1; number <= 255; ++number) close_file(number);
}

void Files::close_all_files_reporting(const std::function<void(ErrorCode)>& on_failure) {
  for (int number = 1; number <= 255; ++number) {
    try {
      close_file(number);
    } catch (const RaisedError& e) {
      on_failure(e.code());
    }
  }
}

void Files::delete_file(std::string_view name) {
  const CheckedName checked = check_name(fs_, name, /*wildcards_forbidden=*/false);
  const std::string path = resolve(checked.path);
  FileStatus status;
  const Failure f = fs_.status(path, status);
  if (f != Failure::kNone) {
    if (ErrorCode d = device_code(f)) raise_error(d);
    raise_error(f == Failure::kAccessDenied ? code::kPathFileAccessError : code::kFileNotFound);
  }
  // Only a plain file counts: not a directory, not a hidden (dot) file.
  if (status.kind != FileKind::kRegular || last_part(path).starts_with('.')) {
    raise_error(code::kFileNotFound);
  }
  for (const auto& record : table_) {
    if (record && record->full_name == checked.full_name) raise_error(code::kFileAlreadyOpen);
  }
  if (status.read_only) raise_error(code::kPathFileAccessError);
  const Failure removed = fs_.remove_file(path);
  if (removed == Failure::kNone) return;
  if (ErrorCode d = device_code(removed)) raise_error(d);
  raise_error(removed == Failure::kAccessDenied ? code::kPathFileAccessError : code::kFileNotFound);
}

void Files::change_directory(std::string_view name) {
  const std::string_view rest = without_drive(name);
  // A NUL would cut the name short on its way to the system.
  if (rest.empty() || rest.find('\0') != std::string_view::npos) raise_error(code::kPathNotFound);
  const std::string path = system_path(rest);
  Failure f = fs_.change_directory(path);
  if (f == Failure::kNone) return;

  // Not found as given: the case-blind lookup, then, for a typed name with
  // bytes from 0x80 up on a UTF-8 host, the name read as code page 437.
  std::vector<std::string> candidates;
  // The path itself has just failed, so the lookup's answer is tried only when it differs.
  if (std::string r = resolve(path); r != path) candidates.push_back(std::move(r));
  const bool high_bytes = std::any_of(path.begin(), path.end(),
                                      [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  if (high_bytes && fs_.names_are_utf8()) {
    // For example, byte 0x81 is a u with two dots in code page 437 and becomes the bytes 0xC3
    // 0xBC.
    std::string utf8 = cp437_to_utf8(path);
    std::string r = resolve(utf8);
    candidates.push_back(utf8);
    if (r != utf8) candidates.push_back(std::move(r));
  }
  for (const std::string& candidate : candidates) {
    if (!not_found(f)) break;
    const Failure g = fs_.change_directory(candidate);
    if (g == Failure::kNone) return;
    // f holds the failure to report: another not-found changes nothing, while a failure such as
    // access denied replaces it and ends the search.
    if (!not_found(g)) f = g;
  }
  if (ErrorCode d = device_code(f)) raise_error(d);
  raise_error(f == Failure::kAccessDenied ? code::kPathFileAccessError : code::kPathNotFound);
}

void Files::run_command(std::string_view line) {
  if (line.size() > kMaxCommandLineLength) raise_error(code::kIllegalFunctionCall);
  // A NUL would cut the line short on its way to the interpreter.
  if (line.find('\0') != std::string_view::npos) raise_error(code::kIllegalFunctionCall);

  std::vector<std::string> env = processes_.environment();
  std::optional<std::string> comspec;
  for (const std::string& entry : env) {
    if (entry.starts_with("COMSPEC=")) {
      comspec = entry.substr(8);
      break;
    }
  }
  std::vector<std::string> argv;
  // COMSPEC, when set, names the interpreter and the environment is passed on unchanged; otherwise
  // /bin/sh runs with a rewritten PATH. An empty line starts either one without a command
  // argument.
  if (comspec) {
    argv.push_back(*comspec);
    if (!line.empty()) {
      argv.emplace_back("/C");
      argv.emplace_back(line);
    }
  } else {
    argv.emplace_back("/bin/sh");
    if (!line.empty()) {
      argv.emplace_back("-c");
      argv.emplace_back(line);
    }
    std::optional<std::string_view> path_env;
    auto path_entry = env.end();
    for (auto it = env.begin(); it != env.end(); ++it) {
      if (it->starts_with("PATH=")) {
        path_entry = it;
        path_env = std::string_view(*it).substr(5);
        break;
      }
    }
    // path_env is a view into the old PATH entry, so the new text is built in full before that
    // entry is overwritten.
    std::string shell_path =
        "PATH=" + shell_search_path(path_env, processes_.tool_directory(),
                                    processes_.executable_directory());
    if (path_entry != env.end()) *path_entry = std::move(shell_path);
    else env.push_back(std::move(shell_path));
  }

  console_.release_console();
  CommandEnd end;
  try {
    end = processes_.run_and_wait(argv, env);
  } catch (...) {
    // The console is taken back on the throwing path as well, before the exception goes on to the
    // caller.
    console_.reclaim_console();
    throw;
  }
  console_.reclaim_console();
  if (end.end_signal != 0) throw EndSignal{end.end_signal};
  if (end.start_failure == Failure::kNotEnoughMemory) raise_error(code::kOutOfMemory);
  if (end.start_failure != Failure::kNone) raise_error(code::kIllegalFunctionCall);
}

std::string Files::protect_word(std::string_view word) const { return protect_shell_word(word); }

}  // namespace base
