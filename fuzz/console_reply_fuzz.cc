// The whole reply dialogue on a display of any size from 2 x 2 up, whose
// cursor reports may be anything a terminal can send: prompts, arbitrary
// keys through the reply editor, its echo redrawn after every key (wrapping
// and scrolling), the reply rules and "Redo from start", with texts shown
// and outside commands run in between. The display checks the contract at
// every call and stops the run on the first breach: cells put only in the
// text area and inside the row, never on the bottom row, the visible cursor
// always on the grid. Every reply given back holds at most the editor's limit.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/console.h"
#include "base/display.h"
#include "base/keys.h"
#include "base/run_exceptions.h"
#include "fuzz_check.h"

namespace {

using base::CursorPos;
using base::Key;
using base::KeyKind;

class StrictDisplay final : public base::Display {
 public:
  StrictDisplay(int w, int h, CursorPos start, FuzzedDataProvider& in) : w_(w), h_(h), start_(start), in_(in) {}

  base::DisplayGeometry open() override { return {w_, h_, start_}; }
  std::optional<base::DisplayGeometry> resized() override { return std::nullopt; }
  void put(int row, int col, std::string_view bytes) override {
    FUZZ_CHECK(row >= 1 && row <= h_ - 1);
    FUZZ_CHECK(col >= 1 && col + static_cast<long>(bytes.size()) - 1 <= w_);
  }
  void scroll_text_area() override {}
  void clear() override {}
  void show_cursor(CursorPos at, base::CursorShape) override {
    FUZZ_CHECK(at.row >= 1 && at.row <= h_ && at.col >= 1 && at.col <= w_);
  }
  void flush() override {}
  void set_title(std::string_view) override {}
  void release(CursorPos at) override { show_cursor(at, base::CursorShape::kUnderline); }
  // Where a terminal says the cursor stands: anything its report can hold.
  std::optional<CursorPos> reclaim() override {
    if (in_.ConsumeBool()) return std::nullopt;
    return CursorPos{in_.ConsumeIntegralInRange(-1, 100000), in_.ConsumeIntegralInRange(-1, 100000)};
  }
  void close(CursorPos at) override { show_cursor(at, base::CursorShape::kUnderline); }

 private:
  int w_, h_;
  CursorPos start_;
  FuzzedDataProvider& in_;
};

class Streams final : public base::ConsoleStreams {
 public:
  bool input_is_console() const override { return true; }
  bool output_is_console() const override { return true; }
  void write_output(std::string_view) override {}
  void write_error(std::string_view) override {}
  int read_input_byte() override { return -1; }
};

constexpr int kKinds = static_cast<int>(KeyKind::kEndOfInput) + 1;

// Keys from the input; when it runs out, the end signal that a real
// keyboard would meet, which ends the dialogue.
class Keys final : public base::KeySource {
 public:
  explicit Keys(FuzzedDataProvider& in) : in_(in) {}
  Key read_key() override {
    if (in_.remaining_bytes() == 0) throw base::EndSignal{0};
    const std::uint8_t b = in_.ConsumeIntegral<std::uint8_t>();
    if (b >= 0x20) return base::char_key(b);
    const auto kind = static_cast<KeyKind>(b % kKinds);
    // Enter is common enough to end many replies; the end of redirected
    // input cannot come from a keyboard.
    if (kind == KeyKind::kEndOfInput || kind == KeyKind::kChar) return base::key(KeyKind::kEnter);
    return base::key(kind);
  }
  void discard_typed_ahead() override {}
  void pause(std::chrono::milliseconds) override {}

 private:
  FuzzedDataProvider& in_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const int w = in.ConsumeIntegralInRange(2, 90);
  const int h = in.ConsumeIntegralInRange(2, 30);
  const CursorPos start{in.ConsumeIntegralInRange(-1, h + 2), in.ConsumeIntegralInRange(-1, w + 2)};
  StrictDisplay display(w, h, start, in);
  Keys keys(in);
  Streams streams;
  base::Console console(&display, &keys, streams);
  try {
    console.open_console();
    while (in.remaining_bytes() > 0) {
      switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0: console.show_text(in.ConsumeRandomLengthString(300)); break;
        case 1: console.show_line(in.ConsumeRandomLengthString(300)); break;
        case 2: console.show_number_line(in.ConsumeIntegral<std::int16_t>()); break;
        case 3: console.clear_screen(); break;
        case 4:
          console.release_console();
          console.reclaim_console();
          break;
        default: {
          const std::string reply = console.ask_reply(in.ConsumeRandomLengthString(200));
          FUZZ_CHECK(reply.size() <= base::ReplyEditor::kMaxLength);
          break;
        }
      }
    }
  } catch (const base::EndSignal&) {
  } catch (const base::BreakTyped&) {
  }
  console.close_console();
  return 0;
}
