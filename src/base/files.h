// Files, directories and commands: text files under file numbers 1 to 255
// (the FileTable), deleting a file, changing the current directory, and
// running one command line through the command interpreter. No operation
// prints; every failure raises one error code and leaves things as they were.
//
// The program entry builds the real one through host/host_files.h:
//   host::HostFiles host_files(console);   // console: the base::ConsoleLink
//   base::Files& files = host_files.files();
// Tests build it over their own FileSystem and Processes.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/console_link.h"
#include "base/errors.h"
#include "base/system_ports.h"

namespace base {

enum class FileMode { kRead, kAppend };

inline constexpr std::size_t kFileBufferSize = 512;
inline constexpr std::size_t kMaxFullNameLength = 129;
inline constexpr std::size_t kMaxCommandLineLength = 124;

// One open file of the FileTable.
struct OpenFileRecord {
  FileMode mode = FileMode::kRead;
  Handle handle = -1;
  std::string full_name;
  std::array<char, kFileBufferSize> buffer{};
  std::size_t valid = 0;  // bytes in the buffer: read ahead, or waiting to be written
  std::size_t next = 0;   // reading: the place of the next byte
  bool at_end = false;    // reading: set once, never cleared
};

class Files {
 public:
  Files(FileSystem& file_system, Processes& processes, ConsoleLink& console);
  ~Files();
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  void open_file(std::string_view name, int number, FileMode mode);  // OpenFile
  bool at_end_of_file(int number);                                    // AtEndOfFile
  std::string read_line(int number);                                  // ReadLine
  void write_line(int number, std::string_view text);                 // WriteLine
  void close_file(int number);                                        // CloseFile
  void close_all_files();                                             // CloseAllFiles
  void delete_file(std::string_view name);                            // DeleteFile
  void change_directory(std::string_view name);                       // ChangeDirectory
  void run_command(std::string_view line);                            // RunCommand

  // The word protected for the command interpreter in use, so that it takes
  // every byte literally and hands the name on unchanged as one argument.
  std::string protect_word(std::string_view word) const;

  // For the ends of a run: closes every open file, pending output written;
  // each failure is handed to on_failure and the closing goes on.
  void close_all_files_reporting(const std::function<void(ErrorCode)>& on_failure);

  bool is_open(int number) const;

 private:
  OpenFileRecord& open_record(int number);
  void release(int number);
  // Reading: makes the next byte available; false at the physical end.
  bool fill(OpenFileRecord& record);
  void flush(int number, OpenFileRecord& record);
  std::string resolve(const std::string& path);

  FileSystem& fs_;
  Processes& processes_;
  ConsoleLink& console_;
  std::array<std::unique_ptr<OpenFileRecord>, 256> table_;  // FileTable, [1..255]
};

}  // namespace base
