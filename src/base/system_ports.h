// The host's services as the base layer sees them: the file system and the
// starting of processes. host/ implements them on POSIX; tests wrap or fake
// them to inject failures. Every call answers with a failure kind, the
// system's own report sorted into the kinds that the error tables name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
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

// Which symbolic links an opening follows where the file's own name should
// be: only those that the running user owns (in every directory, as the
// kernel's protected_symlinks does in sticky ones), or none. A link that is
// not followed is a refusal (kAccessDenied), or with kNone no file at all.
enum class Links { kOwn, kNone };

using Handle = int;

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
  // until it is closed. Follows the running user's own links only.
  virtual Failure open_read_write(const std::string& path, Handle& out) = 0;
  // A new empty regular file, opened as open_read_write opens one;
  // kAlreadyExists if the name is taken. Through the running user's own
  // dangling link, its target is made.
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
};

// How an outside command ended: not started (start_failure), or waited for.
// end_signal is SIGTERM or SIGHUP when one arrived during the wait: the
// command was sent it and waited for; or any end signal that had come
// before the command would have started: nothing was started.
// interrupted: the command ended by SIGINT or SIGQUIT, or one of them
// reached Rotulix while it ran. status
// is what the shell's $? would say of it (its exit code, or 128 and the
// signal that ended it), -1 when it was not waited for; RunCommand never
// looks at it. output_not_written: the command was one of Rotulix's own
// extractors, started directly, and it said that the host kept it from
// writing its output (no space, quota, a read-only medium, an I/O error).
struct CommandEnd {
  Failure start_failure = Failure::kNone;
  int end_signal = 0;
  bool interrupted = false;
  int status = -1;
  bool output_not_written = false;
};

class Processes {
 public:
  virtual ~Processes() = default;

  // The program's environment, entry by entry ("NAME=value").
  virtual std::vector<std::string> environment() = 0;
  // Rotulix's own tool directory (the extractors), when it exists.
  virtual std::optional<std::string> tool_directory() = 0;
  // The directory of Rotulix's own executable.
  virtual std::optional<std::string> executable_directory() = 0;
  // Starts argv[0] (a path, never searched) with argv and env, and waits
  // for its end. The command gets the dispositions a shell would give it
  // (those ignored when Rotulix started stay ignored, the others default)
  // and an open signal mask; Rotulix takes interrupt and quit meanwhile as
  // the command's (CommandEnd::interrupted).
  virtual CommandEnd run_and_wait(const std::vector<std::string>& argv,
                                  const std::vector<std::string>& env) = 0;

  // Starts the program that /bin/sh -c would start for the simple command
  // `words` in env: words[0] looked up on env's PATH as the shell does, the
  // environment as the shell hands it on, then waited for as run_and_wait
  // does. Wherever the shell would do something else (no program found, one
  // it cannot execute, an environment it would not pass on as it is), nothing
  // is started and start_failure says so: the caller gives the line to the
  // shell. A host without direct starts, this default, starts nothing.
  virtual CommandEnd run_simple_command(const std::vector<std::string>& words,
                                        const std::vector<std::string>& env) {
    (void)words;
    (void)env;
    return CommandEnd{Failure::kOther};
  }

  // The first directory of search_path (absolute directories separated by
  // ':') that holds name as an executable regular file, joined with it.
  // This default finds nothing.
  virtual std::optional<std::string> find_program(const std::string& name, const std::string& search_path) {
    (void)name;
    (void)search_path;
    return std::nullopt;
  }
};

}  // namespace base
