// The console's KEY_EVENT records as keys of the reply editor, and what a
// console control event means for the run: pure decisions, checked here
// for the records and events that Wine cannot deliver as a console does.
#include "host/windows/console_keys.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "host/windows/console_control.h"

namespace host::windows {
namespace {

using base::KeyKind;

// Ctrl and Alt alone don't settle a row. AltGr reaches a console as right Alt plus left Ctrl, so
// `@` with both set must stay a character, while left Alt with x is a key without a role and left
// Ctrl with C is a break.
TEST(WindowsConsoleKeys, RecordsBecomeTheEditorsKeys) {
  const struct {
    const char* what;
    // Pressed or released, the virtual-key code, one UTF-16 unit (0 when the key types nothing),
    // and the control-key state bits.
    KeyRecord record;
    // Empty means the record yields no key at all: a release, a lone Shift, the first half of a
    // surrogate pair. That differs from kRefused, a character the code page lacks, and from
    // kOther. A pair so gives one refusal, at its second half, not two. Characters are expected as
    // code page bytes: U+00F1 becomes 0xA4.
    std::optional<base::Key> want;
  } kCases[] = {
      {"a", {true, 'A', u'a', 0}, base::char_key('a')},
      {"a released", {false, 'A', u'a', 0}, std::nullopt},
      {"shift alone", {true, VK_SHIFT, 0, SHIFT_PRESSED}, std::nullopt},
      {"n tilde", {true, 0xBA, u'\u00f1', 0}, base::char_key(0xA4)},
      {"euro: not in the code page", {true, 'E', u'\u20ac', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED}, base::key(KeyKind::kRefused)},
      {"AltGr 2 types @", {true, '2', u'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED}, base::char_key('@')},
      {"Alt+x has no role", {true, 'X', u'x', LEFT_ALT_PRESSED}, base::key(KeyKind::kOther)},
      {"Enter", {true, VK_RETURN, u'\r', 0}, base::key(KeyKind::kEnter)},
      {"Backspace", {true, VK_BACK, 8, 0}, base::key(KeyKind::kBackspace)},
      {"Tab", {true, VK_TAB, u'\t', 0}, base::key(KeyKind::kTab)},
      {"Esc", {true, VK_ESCAPE, 0x1B, 0}, base::key(KeyKind::kEscape)},
      {"Left", {true, VK_LEFT, 0, ENHANCED_KEY}, base::key(KeyKind::kLeft)},
      {"Ctrl+Left", {true, VK_LEFT, 0, LEFT_CTRL_PRESSED | ENHANCED_KEY}, base::key(KeyKind::kWordLeft)},
      {"Ctrl+Right", {true, VK_RIGHT, 0, RIGHT_CTRL_PRESSED}, base::key(KeyKind::kWordRight)},
      {"End", {true, VK_END, 0, 0}, base::key(KeyKind::kEnd)},
      {"Ctrl+End", {true, VK_END, 0, LEFT_CTRL_PRESSED}, base::key(KeyKind::kCtrlEnd)},
      {"Home", {true, VK_HOME, 0, 0}, base::key(KeyKind::kHome)},
      {"Del", {true, VK_DELETE, 0, 0}, base::key(KeyKind::kDelete)},
      {"Ins", {true, VK_INSERT, 0, 0}, base::key(KeyKind::kInsert)},
      {"Up", {true, VK_UP, 0, 0}, base::key(KeyKind::kUp)},
      {"F1", {true, VK_F1, 0, 0}, base::key(KeyKind::kOther)},
      {"Ctrl-C", {true, 'C', 0x03, LEFT_CTRL_PRESSED}, base::key(KeyKind::kBreak)},
      {"Ctrl-Break", {true, VK_CANCEL, 0x03, LEFT_CTRL_PRESSED}, base::key(KeyKind::kBreak)},
      {"Ctrl-\\", {true, VK_OEM_5, 0x1C, LEFT_CTRL_PRESSED}, base::key(KeyKind::kBreak)},
      {"Ctrl-A", {true, 'A', 0x01, LEFT_CTRL_PRESSED}, base::key(KeyKind::kOther)},
      {"surrogate, first half", {true, 0, 0xD83D, 0}, std::nullopt},
      {"surrogate, second half", {true, 0, 0xDE00, 0}, base::key(KeyKind::kRefused)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // Optionals are compared whole, so a record dropped in silence can't pass for one that gives
    // kOther or kRefused.
    EXPECT_EQ(key_of_record(c.record), c.want);
  }
}

// The running flag matters for Ctrl-C and Ctrl-Break: a break at the prompt, an interrupt for the
// command while one runs. Closing the window ends the run either way.
TEST(WindowsConsoleControl, EventsDecideTheRunsEnd) {
  const struct {
    const char* what;
    DWORD event;
    bool running;
    ControlAction action;
    // 0 in the rows that don't end the run.
    int end_signal;
    // Windows ends the process once its handler returns from a close, logoff or shutdown event, so
    // the handler has to hold on until the run has finished.
    bool wait;
  } kCases[] = {
      {"Ctrl-C at a prompt", CTRL_C_EVENT, false, ControlAction::kBreak, 0, false},
      {"Ctrl-Break at a prompt", CTRL_BREAK_EVENT, false, ControlAction::kBreak, 0, false},
      {"Ctrl-C while a command runs", CTRL_C_EVENT, true, ControlAction::kInterruptCommand, 0, false},
      {"Ctrl-Break while a command runs", CTRL_BREAK_EVENT, true, ControlAction::kInterruptCommand, 0, false},
      {"the window closed", CTRL_CLOSE_EVENT, false, ControlAction::kEndRun, kHangUp, true},
      {"the window closed during a command", CTRL_CLOSE_EVENT, true, ControlAction::kEndRun, kHangUp, true},
      {"logoff", CTRL_LOGOFF_EVENT, false, ControlAction::kEndRun, kTerminate, true},
      {"shutdown", CTRL_SHUTDOWN_EVENT, true, ControlAction::kEndRun, kTerminate, true},
      {"unknown", 77, false, ControlAction::kIgnore, 0, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const ControlDecision d = decide_control_event(c.event, c.running);
    // EXPECT, not ASSERT: a wrong action still lets the signal and the wait of the same row be
    // reported.
    EXPECT_EQ(d.action, c.action);
    EXPECT_EQ(d.end_signal, c.end_signal);
    EXPECT_EQ(d.wait_for_end, c.wait);
  }
}

}  // namespace
}  // namespace host::windows
