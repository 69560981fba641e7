// The text-file rules over arbitrary bytes: every line that ReadLine gives
// and the place where AtEndOfFile turns true are checked against a plain
// model of the rules (CR ends a line and swallows one LF after it, an LF not
// after a line-ending CR is an ordinary byte and so is a CR right after it,
// or, read with LF line ends, a lone LF ends a line; NUL is dropped, 0x1A
// ends the file, a line holds at most 32,767 bytes), the model first held to
// the FileTable tests' own cases. The same bytes are then appended to, and
// the file must hold its old bytes up to the first 0x1A among its last 128,
// then the new line.
// The first input byte sets how many bytes each read of the host hands back
// (its low six bits) and which line ends are read (bit 6).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/machine.h"
#include "fuzz_check.h"
#include "support/memory_host.h"
#include "text_file_model.h"

namespace {

using fuzz::ModelLine;
using fuzz::model_lines;

void check_reading(const std::string& file, std::size_t chunk, base::LineEnds ends) {
  support::MemoryFileSystem fs;
  support::NoProcesses processes;
  support::QuietConsoleLink console;
  fs.read_chunk = chunk;
  fs.files["list.dat"] = file;
  base::Machine files(fs, processes, console);
  files.table.open_file("list.dat", 1, base::FileMode::kRead, ends);

  const std::vector<ModelLine> want = model_lines(file, ends);
  for (const ModelLine& line : want) {
    FUZZ_CHECK(!files.table.at_end_of_file(1));
    try {
      const std::string got = files.table.read_line(1);
      FUZZ_CHECK(!line.too_long && got == line.bytes);
    } catch (const base::RaisedError& e) {
      FUZZ_CHECK(line.too_long && e.code() == base::code::kIllegalFunctionCall);
      return;
    }
  }
  FUZZ_CHECK(files.table.at_end_of_file(1));
  FUZZ_CHECK(files.table.at_end_of_file(1));  // stays at its end
  try {
    files.table.read_line(1);
    FUZZ_CHECK(!"a read past the end gave a line");
  } catch (const base::RaisedError& e) {
    FUZZ_CHECK(e.code() == base::code::kInputPastEndOfFile);
  }
  files.table.close_file(1);
  FUZZ_CHECK(fs.open_handles() == 0);
}

void check_appending(const std::string& file, std::size_t chunk) {
  support::MemoryFileSystem fs;
  support::NoProcesses processes;
  support::QuietConsoleLink console;
  fs.read_chunk = chunk;
  fs.files["listabbs.txt"] = file;
  const std::string text = file.substr(0, std::min<std::size_t>(file.size(), 40));
  {
    base::Machine files(fs, processes, console);
    files.table.open_file("listabbs.txt", 3, base::FileMode::kAppend);
    files.table.write_line(3, text);
    files.table.close_file(3);
  }
  const std::size_t from = file.size() > 128 ? file.size() - 128 : 0;
  std::size_t at = file.find('\x1a', from);
  if (at == std::string::npos) at = file.size();
  const std::string want = file.substr(0, at) + text + "\r\n";
  FUZZ_CHECK(fs.files.at("listabbs.txt") == want);
  FUZZ_CHECK(fs.open_handles() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool model_checked = (fuzz::check_line_model(), true);
  (void)model_checked;
  if (size == 0) return 0;
  const std::size_t chunk = data[0] % 64 == 0 ? 512 : data[0] % 64;
  const base::LineEnds ends = (data[0] & 0x40) != 0 ? base::LineEnds::kCrOrLf : base::LineEnds::kCr;
  const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
  check_reading(file, chunk, ends);
  check_appending(file, chunk);
  return 0;
}
