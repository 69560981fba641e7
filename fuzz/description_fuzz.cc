// From the bytes of a "file_id.diz" to the listing line, through the real
// description reader over an in-memory file system. The line written must
// be the archive name, one blank, the description and CR LF, and the
// description must keep the properties the cleaning rules imply: at most
// 1,001 characters, none above 168, no two blanks in a row, a blank at the
// start only when the description is that one blank. It must also equal
// what plain models of the description's line rules (a lone LF ends a line)
// and of the cleaning give, each model first held to its rule's own table of
// cases. A line of any length is read, as the reader reads it in pieces.
// The description file must be gone
// afterwards and no handle left open.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/machine.h"
#include "base/run_exceptions.h"
#include "base/trap_model.h"
#include "fuzz_check.h"
#include "listing/description_reader.h"
#include "listing/run_state.h"
#include "support/cleaning_cases.h"
#include "support/memory_host.h"
#include "text_file_model.h"

namespace {

class NoStreams final : public base::ConsoleStreams {
 public:
  bool input_is_console() const override { return false; }
  bool output_is_console() const override { return false; }
  void write_output(std::string_view) override {}
  void write_error(std::string_view) override {}
  int read_input_byte() override { return -1; }
};

bool graphic(unsigned char c) { return c >= 169; }

// The line rules the reader reads a description by.
constexpr base::LineEnds kDescriptionLineEnds = base::LineEnds::kCrOrLf;

// The cleaning, step by step as the rules state it, over the lines in
// order until more than 999 characters are collected.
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

// Aborts, naming the case, where the cleaning model disagrees with the
// cleaner's own tables.
void check_cleaning_model() {
  for (const auto* table : {&support::cleaning_cases(), &support::collect_limit_cases()}) {
    for (const support::CleaningCase& c : *table) {
      std::vector<fuzz::ModelLine> lines;
      for (const std::string& line : c.lines) lines.push_back({line, false});
      if (model_description(lines) != c.want) fuzz::model_out_of_step("description_fuzz.cc, model_description", c.what);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool models_checked = (fuzz::check_line_model(), check_cleaning_model(), true);
  (void)models_checked;
  const std::string diz(reinterpret_cast<const char*>(data), size);
  const std::string want = model_description(fuzz::model_lines(diz, kDescriptionLineEnds, fuzz::kNoLineLimit));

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
  std::optional<base::ErrorCode> failed;
  try {
    listing::read_description(services, name);
  } catch (const base::UntrappedFailure& e) {
    failed = e.code;
  }
  files.table.close_all_files();
  FUZZ_CHECK(fs.open_handles() == 0);

  FUZZ_CHECK(!failed);
  const std::string& written = fs.files.at("listabbs.txt");
  FUZZ_CHECK(written.size() >= name.size() + 3);
  FUZZ_CHECK(written.compare(0, name.size() + 1, name + " ") == 0);
  FUZZ_CHECK(written.compare(written.size() - 2, 2, "\r\n") == 0);
  const std::string description = written.substr(name.size() + 1, written.size() - name.size() - 3);

  FUZZ_CHECK(description.size() <= 1001);
  for (unsigned char c : description) FUZZ_CHECK(c <= 168);
  FUZZ_CHECK(description.find("  ") == std::string::npos);
  FUZZ_CHECK(description.empty() || description.front() != ' ' || description == " ");
  FUZZ_CHECK(description == want);

  FUZZ_CHECK(fs.files.count("file_id.diz") == 0);
  FUZZ_CHECK(!state.description_missing);
  return 0;
}
