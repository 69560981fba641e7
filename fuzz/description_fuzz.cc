// From the bytes of a "file_id.diz" to the listing line, through the real
// description reader over an in-memory file system. The line written must
// be the archive name, one blank, the description and CR LF, and the
// description must keep the properties the cleaning rules imply: at most
// 1,001 characters, none above 168, no two blanks in a row, a blank at the
// start only when the description is that one blank. It must also equal
// what a plain model of the cleaning gives, the description file must be
// gone afterwards and no handle left open.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/machine.h"
#include "base/trap_model.h"
#include "listing/description_reader.h"
#include "listing/run_state.h"
#include "support/memory_host.h"
#include "text_file_model.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

class NoStreams final : public base::ConsoleStreams {
 public:
  bool input_is_console() const override { return false; }
  bool output_is_console() const override { return false; }
  void write_output(std::string_view) override {}
  int read_input_byte() override { return -1; }
};

bool graphic(unsigned char c) { return c >= 169; }

// The cleaning, step by step as the rules state it.
std::string model_description(const std::vector<fuzz::ModelLine>& lines) {
  std::string collected;
  for (const fuzz::ModelLine& line : lines) {
    std::string t = line.bytes;
    t.erase(0, t.find_first_not_of(' ') == std::string::npos ? t.size() : t.find_first_not_of(' '));
    while (!t.empty() && t.back() == ' ') t.pop_back();
    for (std::size_t i = 0; i < t.size(); ++i) {
      std::string piece(1, t[i]);
      if (graphic(static_cast<unsigned char>(t[i]))) {
        piece = (i + 1 < t.size() && !graphic(static_cast<unsigned char>(t[i + 1]))) ? " " : "";
      }
      while (!collected.empty() && collected.front() == ' ') collected.erase(0, 1);
      collected += piece;
      if (collected.size() > 999) goto shrink;
    }
    while (!collected.empty() && collected.back() == ' ') collected.pop_back();
    collected += ' ';
  }
shrink:
  std::string description;
  for (std::size_t i = 0; i < collected.size(); ++i) {
    if (collected[i] == ' ' && i + 1 < collected.size() && collected[i + 1] == ' ') continue;
    description += collected[i];
  }
  return description;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string diz(reinterpret_cast<const char*>(data), size);
  const std::vector<fuzz::ModelLine> lines = fuzz::model_lines(diz);
  for (const fuzz::ModelLine& line : lines) {
    if (line.too_long) return 0;  // the reader's untrapped 5, checked by the line reader target
  }

  support::MemoryFileSystem fs;
  support::NoProcesses processes;
  support::QuietConsoleLink link;
  NoStreams streams;
  fs.files["file_id.diz"] = diz;
  fs.files["listabbs.txt"] = "";
  base::Machine files(fs, processes, link);
  base::Console console(nullptr, nullptr, streams);
  base::TrapModel traps;
  listing::RunState state;
  listing::Services services{console, files, traps, state};
  files.table.open_file("listabbs.txt", listing::kListingFile, base::FileMode::kAppend);

  const std::string name = "GAME.ZIP";
  listing::read_description(services, name);
  files.table.close_all_files();

  const std::string& written = fs.files.at("listabbs.txt");
  check(written.size() >= name.size() + 3);
  check(written.compare(0, name.size() + 1, name + " ") == 0);
  check(written.compare(written.size() - 2, 2, "\r\n") == 0);
  const std::string description = written.substr(name.size() + 1, written.size() - name.size() - 3);

  check(description.size() <= 1001);
  for (unsigned char c : description) check(c <= 168);
  check(description.find("  ") == std::string::npos);
  check(description.empty() || description.front() != ' ' || description == " ");
  check(description == model_description(lines));

  check(fs.files.count("file_id.diz") == 0);
  check(fs.open_handles() == 0);
  check(!state.description_missing);
  return 0;
}
