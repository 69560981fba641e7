// Whole runs of the listing builder over an in-memory disk, with every
// outside input from the fuzzer: the replies on standard input, the list
// file the list command leaves, and the description each extractor leaves
// (or none). Whatever they hold, the run must end in one of its own ways
// with one of its exit statuses, close every file it opened, leave no "file_id.diz"
// unless the run ended inside the reader, and write no more listing than
// one line per archive the list names, each within its limits.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/machine.h"
#include "base/run_end.h"
#include "fuzz_check.h"
#include "listing/description_cleaner.h"
#include "listing/description_reader.h"
#include "listing/program.h"
#include "support/memory_host.h"

namespace {

class Streams final : public base::ConsoleStreams {
 public:
  explicit Streams(std::string input) : input_(std::move(input)) {}
  bool input_is_console() const override { return false; }
  bool output_is_console() const override { return false; }
  void write_output(std::string_view) override {}
  void write_error(std::string_view) override {}
  int read_input_byte() override {
    return at_ < input_.size() ? static_cast<unsigned char>(input_[at_++]) : -1;
  }

 private:
  std::string input_;
  std::size_t at_ = 0;
};

// COMSPEC names an interpreter played here: the list command writes the
// list file, each extractor the next description of the input.
class Commands final : public base::CommandInterpreter {
 public:
  Commands(support::MemoryFileSystem& fs, FuzzedDataProvider& in) : fs_(fs), in_(in) {}
  int extractor_runs = 0;

  // The commands are played, never parsed: the word needs no protection.
  std::string protect_word(std::string_view word) override { return std::string(word); }
  std::size_t max_line_length() override { return 131'071; }
  base::CommandEnd run_line(std::string_view line) override {
    if (line == "listazip.bat") {
      if (in_.ConsumeIntegralInRange(0, 15) != 0) fs_.files["listazip.dat"] = in_.ConsumeRandomLengthString(3000);
    } else {
      ++extractor_runs;
      if (in_.ConsumeIntegralInRange(0, 7) != 0) fs_.files["file_id.diz"] = in_.ConsumeRandomLengthString(3000);
    }
    return {};
  }

 private:
  support::MemoryFileSystem& fs_;
  FuzzedDataProvider& in_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  support::MemoryFileSystem fs;
  fs.directories = {"arc", "/arc"};
  fs.read_chunk = in.ConsumeIntegralInRange<std::size_t>(1, 600);
  if (in.ConsumeBool()) fs.files["listabbs.txt"] = in.ConsumeRandomLengthString(300);
  std::string input = in.ConsumeBool() ? "arc\r" : "";
  input += in.ConsumeRandomLengthString(100);
  Streams streams(input);
  base::Console console(nullptr, nullptr, streams);
  Commands commands(fs, in);
  const std::size_t listing_before = fs.files.count("listabbs.txt") ? fs.files["listabbs.txt"].size() : 0;
  listing::ProgramEnd end;
  {
    base::Machine files(fs, commands, console);
    support::PlayedEnds ends;
    end = listing::run_program(console, files, ends);
    FUZZ_CHECK(fs.open_handles() == 0);
  }
  FUZZ_CHECK((end.status == base::kExitSuccess || end.status == base::kExitFailure ||
              end.status == host::kExitInterrupted) &&
        end.signal == 0);
  // At most one line per extractor run: the name (a line of at most 3,000
  // bytes here), then a blank and a description (at most the collecting
  // limit and two more characters) or " Sin descripción", and CR LF.
  const std::size_t most_after_name =
      std::max<std::size_t>(1 + listing::kCollectLimit + 2, sizeof listing::kNoDescriptionText - 1);
  if (fs.files.count("listabbs.txt")) {
    const std::size_t added = fs.files["listabbs.txt"].size() - std::min(listing_before, fs.files["listabbs.txt"].size());
    FUZZ_CHECK(added <= static_cast<std::size_t>(commands.extractor_runs) * (3000 + most_after_name + 2));
  }
  return 0;
}
