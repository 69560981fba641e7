// The text-file rules over arbitrary bytes: every line that ReadLine gives
// and the place where AtEndOfFile turns true are checked against a plain
// model of the rules (CR ends a line and swallows one LF after it, an LF not
// after a line-ending CR is an ordinary byte and so is a CR right after it,
// NUL is dropped, 0x1A ends the file, a line holds at most 32,767 bytes).
// The same bytes are then appended to, and the file must hold its old bytes
// up to the first 0x1A among its last 128, then the new line.
// The first input byte sets how many bytes each read of the host hands back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/machine.h"
#include "support/memory_host.h"
#include "text_file_model.h"

namespace {

using fuzz::ModelLine;
using fuzz::model_lines;

void check(bool ok) {
  if (!ok) std::abort();
}

void check_reading(const std::string& file, std::size_t chunk) {
  support::MemoryFileSystem fs;
  support::NoProcesses processes;
  support::QuietConsoleLink console;
  fs.read_chunk = chunk;
  fs.files["list.dat"] = file;
  base::Machine files(fs, processes, console);
  files.table.open_file("list.dat", 1, base::FileMode::kRead);

  const std::vector<ModelLine> want = model_lines(file);
  for (const ModelLine& line : want) {
    check(!files.table.at_end_of_file(1));
    try {
      const std::string got = files.table.read_line(1);
      check(!line.too_long && got == line.bytes);
    } catch (const base::RaisedError& e) {
      check(line.too_long && e.code() == base::code::kIllegalFunctionCall);
      return;
    }
  }
  check(files.table.at_end_of_file(1));
  check(files.table.at_end_of_file(1));  // stays at its end
  try {
    files.table.read_line(1);
    check(false);
  } catch (const base::RaisedError& e) {
    check(e.code() == base::code::kInputPastEndOfFile);
  }
  files.table.close_file(1);
  check(fs.open_handles() == 0);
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
  check(fs.files.at("listabbs.txt") == want);
  check(fs.open_handles() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t chunk = data[0] % 64 == 0 ? 512 : data[0] % 64;
  const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
  check_reading(file, chunk);
  check_appending(file, chunk);
  return 0;
}
