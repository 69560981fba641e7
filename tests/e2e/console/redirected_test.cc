// The console with both standard streams redirected and no terminal at all:
// the bytes on standard output, exactly.
#include <gtest/gtest.h>

#include "support/tool_run.h"

namespace {

const std::string kPrompt = "Ruta ficheros comprimidos [unidad:\\ruta]: ";

// The console probe with both streams redirected, in a session of its own
// (no controlling terminal), its input as given.
support::RunResult run_probe(const std::string& input) {
  support::RunOptions o;
  o.input = input;
  return support::run_program({CONSOLE_PROBE}, o);
}

TEST(ConsoleRedirected, PromptEchoRedoFromStartAndBells) {
  const std::string input = "a,b\r\n" + std::string(4097, 'x') + "\r\n  \"q, r\"  \r\r";
  const auto r = run_probe(input);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out, kPrompt + "a,b\r\n" + "\r\nRedo from start\r\n" +  //
                          kPrompt + "\x07" + std::string(4096, 'x') + "\r\n" +
                          "<" + std::string(4096, 'x') + ">\r\n" +  //
                          kPrompt + "  \"q, r\"  \r\n<q, r>\r\n" +  //
                          kPrompt + "\r\nfin\r\n");
}

TEST(ConsoleRedirected, ControlBytesAreKeys) {
  // BS deletes, TAB goes to column 8, ESC clears the line, other control
  // bytes beep, and LF ends a line as CR does (CR LF being one end).
  const std::string input = "abc\x08" "d\r\n\t|\r\nzz\x1b" "ok\r\n\x01y\r\none\ntwo\r\r";
  const auto r = run_probe(input);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out, kPrompt + "abd\r\n<abd>\r\n" +            //
                          kPrompt + "        |\r\n<|>\r\n" +     //
                          kPrompt + "ok\r\n<ok>\r\n" +            //
                          kPrompt + "\x07y\r\n<y>\r\n" +         //
                          kPrompt + "one\r\n<one>\r\n" +         //
                          kPrompt + "two\r\n<two>\r\n" +         //
                          kPrompt + "\r\nfin\r\n");
}

TEST(ConsoleRedirected, EndOfInputBeforeCrIsErrorWithoutKeyPrompt) {
  const auto r = run_probe("number 76\r\npartial");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out, kPrompt + "number 76\r\n" + "Error irrecuperable, c\xA2" "digo \x20\x37\x36\x20\r\n" +
                          kPrompt + "\r\nInput past end of file\r\n");
}

TEST(ConsoleRedirected, BreakByteEndsWithBreakAndNoKeyPrompt) {
  const auto r = run_probe("ab\x03" "cd\r");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out, kPrompt + "*Break*");
}

}  // namespace
