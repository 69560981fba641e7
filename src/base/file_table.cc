#include "base/file_table.h"

#include <algorithm>

#include "base/case_blind_lookup.h"
#include "base/failure_codes.h"
#include "base/file_names.h"
#include "base/text.h"

namespace base {
namespace {

constexpr char kEndOfFileMark = 0x1A;
constexpr std::size_t kMarkSearchLength = 128;

bool valid_number(int number) { return number >= 1 && number <= 255; }

// The bytes that the text-file rules single out in a line being read.
bool rule_byte(char c) { return c == '\r' || c == '\n' || c == '\0' || c == kEndOfFileMark; }

}  // namespace

FileTable::~FileTable() {
  // Handles only: pending output is written by the ends of a run, which
  // close every file before the program leaves.
  for (auto& record : table_) {
    if (record) fs_.close(record->handle);
  }
}

bool FileTable::is_open(int number) const { return valid_number(number) && slot(number) != nullptr; }

OpenFileRecord& FileTable::open_record(int number) {
  if (!is_open(number)) raise_error(code::kBadFileNameOrNumber);
  return *slot(number);
}

void FileTable::release(int number) { slot(number).reset(); }

bool FileTable::holds(std::string_view full_name) const {
  return std::any_of(table_.begin(), table_.end(),
                     [&](const auto& record) { return record && record->full_name == full_name; });
}

void FileTable::open_file(std::string_view name, int number, FileMode mode, LineEnds line_ends, Links links) {
  if (const ErrorCode code = try_open_file(name, number, mode, line_ends, links)) raise_error(code);
}

Failure FileTable::find_end_of_file_mark(OpenFileRecord& record) {
  // The text ends at the first end-of-file mark among the last 128 bytes,
  // if any: the file is cut there at the first write, which would have
  // replaced the mark; what stood behind it, which no reader ever sees, goes
  // with it. A file closed without a line written keeps its bytes.
  std::uint64_t size = 0;
  Failure f = fs_.size(record.handle, size);
  if (f != Failure::kNone || size == 0) return f;
  const std::uint64_t from = size > kMarkSearchLength ? size - kMarkSearchLength : 0;
  f = fs_.seek(record.handle, from);
  std::size_t have = 0;
  char tail[kMarkSearchLength];
  while (f == Failure::kNone && have < size - from) {
    std::size_t got = 0;
    f = fs_.read(record.handle, tail + have, static_cast<std::size_t>(size - from) - have, got);
    if (got == 0) break;
    have += got;
  }
  const char* mark = std::find(tail, tail + have, kEndOfFileMark);
  if (mark != tail + have) record.cut_at = from + static_cast<std::uint64_t>(mark - tail);
  return f;
}

ErrorCode FileTable::try_open_file(std::string_view name, int number, FileMode mode, LineEnds line_ends,
                                   Links links) {
  last_open_failure_ = Failure::kNone;
  // Each failure of the disk is kept for last_open_failure() on its way out.
  const auto failed = [this](Failure f, ErrorCode code) {
    last_open_failure_ = f;
    return code;
  };
  CheckedName checked;
  if (const ErrorCode code = check_name(fs_, name, /*wildcards_forbidden=*/true, checked)) return code;
  if (!valid_number(number)) return code::kBadFileNameOrNumber;
  if (slot(number)) return code::kFileAlreadyOpen;
  if (mode == FileMode::kAppend && holds(checked.full_name)) return code::kFileAlreadyOpen;
  auto record = std::make_unique<OpenFileRecord>();
  record->mode = mode;
  record->line_ends = line_ends;
  record->full_name = std::move(checked.full_name);

  if (mode == FileMode::kRead) {
    // The name as given is tried first: it is almost always right, and the
    // case-blind lookup, which looks at it first anyway, is only needed when
    // it fails. A lookup that ends at the same name has its answer already.
    Failure f = fs_.open_read(checked.path, links, record->handle);
    if (f != Failure::kNone) {
      const std::string path = resolve_case(fs_, checked.path).path;
      if (path == checked.path) return failed(f, open_read_code(f));
      f = fs_.open_read(path, links, record->handle);
      if (f != Failure::kNone) return failed(f, open_read_code(f));
    }
    slot(number) = std::move(record);
    return 0;
  }

  const std::string path = resolve_case(fs_, checked.path).path;
  Failure f = fs_.open_append(path, record->handle);
  if (f == Failure::kFileNotFound) {
    // A new file takes the name as given, not a case-folded one.
    f = fs_.create_file(path, record->handle);
    if (f == Failure::kAlreadyExists) f = fs_.open_append(path, record->handle);
    else if (f != Failure::kNone) return failed(f, create_code(f));
  }
  if (f != Failure::kNone) return failed(f, open_append_code(f));

  // Every write lands at the end of the file, whoever else writes.
  f = find_end_of_file_mark(*record);
  if (f != Failure::kNone) {
    fs_.close(record->handle);
    return failed(f, transfer_code(f));
  }
  slot(number) = std::move(record);
  return 0;
}

bool FileTable::fill(OpenFileRecord& record) {
  if (record.next < record.valid) return true;
  std::size_t got = 0;
  const Failure f = fs_.read(record.handle, record.buffer.data(), record.buffer.size(), got);
  if (f != Failure::kNone) raise_error(transfer_code(f));
  record.valid = got;
  record.next = 0;
  return got > 0;
}

bool FileTable::at_end_of_file(int number) {
  OpenFileRecord& record = open_record(number);
  if (record.mode != FileMode::kRead) raise_error(code::kBadFileMode);
  if (record.at_end) return true;
  if (!fill(record) || record.buffer[record.next] == kEndOfFileMark) record.at_end = true;
  return record.at_end;
}

std::string FileTable::read_line(int number) {
  bool ended = false;
  return read_line_within(number, kMaxTextLength, true, ended);
}

std::string FileTable::read_line_piece(int number, std::size_t most, bool& ended) {
  return read_line_within(number, most, false, ended);
}

std::string FileTable::read_line_within(int number, std::size_t limit, bool refuse_longer, bool& ended) {
  OpenFileRecord& record = open_record(number);
  if (record.mode != FileMode::kRead) raise_error(code::kInputPastEndOfFile);
  if (!record.mid_line) {
    if (at_end_of_file(number)) raise_error(code::kInputPastEndOfFile);
    record.after_ordinary_lf = false;
  }
  record.mid_line = false;
  ended = true;
  std::string line;
  for (;;) {
    if (!fill(record)) {
      record.at_end = true;
      break;
    }
    // The ordinary bytes up to the next one that a rule is about go in
    // whole: description lines are read by the thousand.
    const char* const from = record.buffer.data() + record.next;
    const char* const to = record.buffer.data() + record.valid;
    const char* run_end = from;
    while (run_end != to && !rule_byte(*run_end)) ++run_end;
    if (run_end != from) {
      const auto run = static_cast<std::size_t>(run_end - from);
      if (line.size() + run > limit) {
        if (refuse_longer) {
          // Refused at the first byte past the limit, which is consumed.
          record.next += limit - line.size() + 1;
          raise_error(code::kIllegalFunctionCall);
        }
        // The piece is full: the line goes on at the next call.
        record.next += limit - line.size();
        line.append(from, limit - line.size());
        record.after_ordinary_lf = false;
        record.mid_line = true;
        ended = false;
        break;
      }
      line.append(from, run);
      record.next += run;
      record.after_ordinary_lf = false;
      continue;
    }
    const char c = *from;
    if (c == kEndOfFileMark) {
      record.at_end = true;  // the mark stays unconsumed
      break;
    }
    if (c == '\r' && !record.after_ordinary_lf) {
      ++record.next;
      if (fill(record) && record.buffer[record.next] == '\n') ++record.next;
      break;
    }
    if (c == '\n' && record.line_ends == LineEnds::kCrOrLf) {
      ++record.next;
      break;
    }
    if (c == '\0') {
      ++record.next;
      record.after_ordinary_lf = false;
      continue;
    }
    if (line.size() == limit) {
      if (refuse_longer) {
        ++record.next;
        raise_error(code::kIllegalFunctionCall);
      }
      record.mid_line = true;
      ended = false;
      break;
    }
    ++record.next;
    record.after_ordinary_lf = c == '\n';
    line.push_back(c);
  }
  return line;
}

Failure FileTable::write_out(OpenFileRecord& record, std::string_view bytes) {
  if (record.cut_at) {
    if (const Failure f = fs_.truncate(record.handle, *record.cut_at); f != Failure::kNone) return f;
    record.cut_at.reset();
  }
  return fs_.write(record.handle, bytes.data(), bytes.size());
}

void FileTable::write_line(int number, std::string_view text) {
  OpenFileRecord& record = open_record(number);
  if (record.mode != FileMode::kAppend) raise_error(code::kBadFileMode);
  // The line goes to the file whole, in one write, so that no end of a run,
  // however abrupt, leaves part of one; a write that fails leaves none of it.
  std::string line;
  line.reserve(text.size() + 2);
  line.append(text).append("\r\n");
  const Failure f = write_out(record, line);
  if (f == Failure::kNone) return;
  if (f == Failure::kDiskFull) {
    fs_.close(record.handle);
    release(number);
  }
  raise_error(transfer_code(f));
}

void FileTable::close_file(int number) {
  if (!is_open(number)) return;
  const Failure closed = fs_.close(slot(number)->handle);
  release(number);
  if (closed != Failure::kNone) raise_error(transfer_code(closed));
}

void FileTable::close_all_files() {
  for (int number = 1; number <= 255; ++number) close_file(number);
}

void FileTable::close_all_files_reporting(const std::function<void(ErrorCode)>& on_failure) {
  for (int number = 1; number <= 255; ++number) {
    try {
      close_file(number);
    } catch (const RaisedError& e) {
      on_failure(e.code());
    }
  }
}

}  // namespace base
