// Files, directories and commands: text files under file numbers 1 to 255
// (the FileTable), deleting a file, changing the current directory, and
// running one command line through the command interpreter. No operation
// prints; every failure raises one error code and leaves things as they were.
#pragma once

#include <string>
#include <string_view>

namespace base {

enum class FileMode { kRead, kAppend };

class Files {
 public:
  // (constructor, taking the host's file system and processes and the
  // ConsoleLink that RunCommand releases and reclaims)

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
};

}  // namespace base
