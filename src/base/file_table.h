// The FileTable: text files open under the file numbers 1 to 255, read line
// by line by the text-file rules (a CR ends a line and an LF right after it
// is skipped; a lone LF is an ordinary byte; NUL is dropped; the byte 0x1A
// ends the file) or appended to, each line ended by CR LF and written whole,
// in one write, when it is given. Every failure raises one error code and
// leaves the table as it was.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "base/system_ports.h"

namespace base {

enum class FileMode { kRead, kAppend };

// Which bytes end a line that is read: the text-file rules (kCr), or the
// same with a lone LF ending a line as CR LF does (kCrOrLf), for text
// written where lines end in LF alone.
enum class LineEnds { kCr, kCrOrLf };

inline constexpr std::size_t kFileBufferSize = 512;

// One open file of the FileTable.
struct OpenFileRecord {
  FileMode mode = FileMode::kRead;
  LineEnds line_ends = LineEnds::kCr;
  Handle handle = kNoHandle;
  std::string full_name;
  // Reading: the bytes read ahead.
  std::array<char, kFileBufferSize> buffer{};
  std::size_t valid = 0;  // reading: the bytes in the buffer
  std::size_t next = 0;   // reading: the place of the next byte
  bool at_end = false;    // reading: set once, never cleared
  bool mid_line = false;  // reading: a line read in pieces goes on
  bool after_ordinary_lf = false;  // reading: the last byte taken was an LF of the line
  // Appending: where an end-of-file mark ends the text, cut there before
  // the first byte is written.
  std::optional<std::uint64_t> cut_at;
};

class FileTable {
 public:
  explicit FileTable(FileSystem& file_system) : fs_(file_system) {}
  ~FileTable();
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  // line_ends: which bytes end a line read. links: the symbolic links
  // followed to the file (reading; appending follows the trusted ones).
  void open_file(std::string_view name, int number, FileMode mode,  // OpenFile
                 LineEnds line_ends = LineEnds::kCr, Links links = Links::kTrusted);
  // OpenFile giving back the code it would raise, 0 once the file is open:
  // for a caller to which a failure is an ordinary answer.
  ErrorCode try_open_file(std::string_view name, int number, FileMode mode, LineEnds line_ends = LineEnds::kCr,
                          Links links = Links::kTrusted);
  bool at_end_of_file(int number);                                    // AtEndOfFile
  std::string read_line(int number);                                  // ReadLine
  // ReadLine for text whose lines may be of any length (a description an
  // uploader wrote): the next at most `most` bytes of the line being read,
  // and in `ended` whether the line ended with them. A line of any length is
  // thus read piece by piece in bounded memory, and none is refused.
  std::string read_line_piece(int number, std::size_t most, bool& ended);
  void write_line(int number, std::string_view text);                 // WriteLine
  void close_file(int number);                                        // CloseFile
  void close_all_files();                                             // CloseAllFiles

  // For the ends of a run: closes every open file, pending output written;
  // each failure is handed to on_failure and the closing goes on.
  void close_all_files_reporting(const std::function<void(ErrorCode)>& on_failure);

  // The host's answer that made the last failed opening fail (kNone when
  // the last opening worked or failed before reaching the disk): tells a
  // lock held by another process from the other causes of one code.
  Failure last_open_failure() const { return last_open_failure_; }

  bool is_open(int number) const;
  // True when a file of this full name is open under any number.
  bool holds(std::string_view full_name) const;

 private:
  OpenFileRecord& open_record(int number);
  void release(int number);
  // The line, or the next piece of it, of at most `limit` bytes: a longer
  // line raises 5 when refuse_longer, else the piece ends there and the
  // line goes on (ended false).
  std::string read_line_within(int number, std::size_t limit, bool refuse_longer, bool& ended);
  // Reading: makes the next byte available; false at the physical end.
  bool fill(OpenFileRecord& record);
  // Appending, once opened: where the text ends (record.cut_at), if an
  // end-of-file mark ends it.
  Failure find_end_of_file_mark(OpenFileRecord& record);
  // Appending: bytes to the file, the mark cut off first.
  Failure write_out(OpenFileRecord& record, std::string_view bytes);

  // The slot of a file number already checked as valid.
  std::unique_ptr<OpenFileRecord>& slot(int number) { return table_[static_cast<std::size_t>(number)]; }
  const std::unique_ptr<OpenFileRecord>& slot(int number) const { return table_[static_cast<std::size_t>(number)]; }

  FileSystem& fs_;
  std::array<std::unique_ptr<OpenFileRecord>, 256> table_;  // [1..255]
  Failure last_open_failure_ = Failure::kNone;
};

}  // namespace base
