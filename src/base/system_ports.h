// The host's services as the base layer sees them: the file system, the
// command interpreter and the host's own ends of a run. Each host folder implements them on its system; tests
// wrap or fake them to inject failures. Every call answers with a failure kind, the
// system's own report sorted into the kinds that the error tables name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace base {

enum class Failure {
  kNone,
  kFileNotFound,        // no such file
  kPathNotFound,        // a directory on the way is missing
  kAccessDenied,        // refused, no finer reason
  kLockViolation,       // refused: another process holds it locked or shared
  kNotEnoughMemory,
  kDirectoryFull,       // a directory entry cannot be made
  kDiskFull,            // a write stored fewer bytes than asked
  kAlreadyExists,       // a file to be created exists
  kWriteProtected,      // device error: the medium is read-only
  kUnitNotRecognised,   // device error: no such device or unit
  kNotReady,            // device error: no medium in the drive
  kMediumNotRecognised, // device error: wrong medium type
  kDeviceIo,            // device error: the transfer failed on the medium
  kOther,
};

enum class FileKind { kRegular, kDirectory, kOther };

struct FileStatus {
  FileKind kind = FileKind::kOther;  // of what the name leads to
  bool read_only = false;            // no write bit in the mode, for every user
  bool link = false;                 // the name itself is a symbolic link
};

// Which links an opening follows where the file's own name should be: only
// those the host trusts (each host folder says which), or none. A link that is not followed is a refusal
// (kAccessDenied), or with kNone no file at all.
enum class Links { kTrusted, kNone };

// The host's own number for an open file (a descriptor, a handle's value).
using Handle = std::intptr_t;
inline constexpr Handle kNoHandle = -1;

// How the host writes names, which every host decides for itself. Names as
// the program is given them may use '/' and '\' alike and may begin with a
// drive letter and colon; the host says what becomes of that.
struct NameRules {
  // Whether a leading drive letter and colon names one of the host's
  // drives; where it has none, it is dropped and the rest names the path.
  bool drives = false;
  // The separator the system takes: both separators are written as it.
  char separator = '/';
  // The longest full name the host takes: its path limit.
  std::size_t max_full_name = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual Failure current_directory(std::string& out) = 0;
  virtual Failure change_directory(const std::string& path) = 0;
  // Follows links, and tells whether the name itself is one.
  virtual Failure status(const std::string& path, FileStatus& out) = 0;
  // The entries of a directory whose names equal name ignoring the case of
  // A-Z ("." and ".." never), in no order.
  virtual Failure names_like(const std::string& directory, const std::string& name,
                             std::vector<std::string>& matches) = 0;

  // An existing regular file, for reading; kLockViolation when another
  // process holds a write lock on it.
  virtual Failure open_read(const std::string& path, Links links, Handle& out) = 0;
  // An existing regular file, for reading and appending: every write lands
  // at the end of the file, whoever else writes. kAccessDenied when it is
  // read-only; kLockViolation when another process, or another opening,
  // holds any lock on it. The handle holds a write lock on the whole file
  // until it is closed: appending under a write lock. Follows trusted links
  // only.
  virtual Failure open_append(const std::string& path, Handle& out) = 0;
  // A new empty regular file, opened as open_append opens one;
  // kAlreadyExists if the name is taken. Through a trusted dangling link,
  // its target is made.
  virtual Failure create_file(const std::string& path, Handle& out) = 0;

  // Up to size bytes; got is 0 at the physical end.
  virtual Failure read(Handle h, char* buffer, std::size_t size, std::size_t& got) = 0;
  // All the bytes, or a failure that leaves none of them in the file: a write
  // that stops part-way is cut back. A short write is kDiskFull.
  virtual Failure write(Handle h, const char* buffer, std::size_t size) = 0;
  virtual Failure size(Handle h, std::uint64_t& out) = 0;
  // Reading: where the next read starts.
  virtual Failure seek(Handle h, std::uint64_t position) = 0;
  // Cuts the file to size bytes.
  virtual Failure truncate(Handle h, std::uint64_t size) = 0;
  // The handle is gone afterwards whatever the answer.
  virtual Failure close(Handle h) = 0;
  virtual Failure remove_file(const std::string& path) = 0;

  // True when names on this host are read as UTF-8 (the locale's codeset).
  virtual bool names_are_utf8() = 0;
  // How this host writes names.
  virtual NameRules name_rules() = 0;
};

// How an outside command ended: not started (start_failure), or waited for.
// end_signal is the host's number of an end request from outside (on POSIX
// SIGTERM or SIGHUP) that arrived during the wait: the command was asked to
// end too and waited for. interrupted: the operator interrupted the command
// (on POSIX it ended by SIGINT or SIGQUIT, or one of them reached Rotulix
// while it ran). status is the host's report of its end (on POSIX what the
// shell's $? would say), -1 when it was not waited for; RunCommand never
// looks at it. output_not_written: the command was one of Rotulix's own
// extractors, started directly, and it said that the host kept it from
// writing its output (no space, quota, a read-only medium, an I/O error).
// end_signal may also be a request that came before the command would have
// started: nothing was started then.
struct CommandEnd {
  Failure start_failure = Failure::kNone;
  int end_signal = 0;
  bool interrupted = false;
  int status = -1;
  bool output_not_written = false;
};

// The host's command interpreter, as RunCommand reaches it. What every host
// must meet, for the listing builder relies on it: a word written by
// protect_word reaches the program that the line starts unchanged, as one
// argument, whatever bytes it holds, and the line keeps its other words and
// their order; a line of up to max_line_length() bytes is run; a program is
// never looked for in the current directory (an uploaded file must never
// run).
class CommandInterpreter {
 public:
  virtual ~CommandInterpreter() = default;

  // The word as the interpreter must read it to hand every byte on
  // literally, as one argument.
  virtual std::string protect_word(std::string_view word) = 0;
  // The longest command line the host takes: its own limit.
  virtual std::size_t max_line_length() = 0;
  // Runs the line the host's way, in the current directory, and waits for
  // its end. The command gets the host's default handling of interrupts;
  // the operator's interrupt meanwhile is the command's
  // (CommandEnd::interrupted).
  virtual CommandEnd run_line(std::string_view line) = 0;
};

// The ends of a run that are the host's own: the status of a run ended as
// a break, and the end requests that come from outside (on POSIX SIGTERM,
// SIGHUP or SIGINT). How the process then ends by a request is the host's
// too (the program entry asks it, once the run has closed its files and
// its console).
class EndPort {
 public:
  virtual ~EndPort() = default;

  // The exit status of a run ended as a break: Ctrl-C or Ctrl-Break at a
  // reply, or an outside command that the operator interrupted.
  virtual int break_status() = 0;
  // The host's number of an end request that has arrived, or 0.
  virtual int pending_end_request() = 0;
};

}  // namespace base
