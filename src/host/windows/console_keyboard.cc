/*
 * Turns the console's input records into a queue of keys and hands them out one at a time.
 * read_key goes round a loop: it throws for a pending end, then reports a break the handler took,
 * then serves the queue, and only then waits for records. The queue outlasts a call, since one
 * read can bring many keys.
 */
#include "host/windows/console_keyboard.h"

#include <windows.h>

#include "base/run_exceptions.h"
#include "host/windows/console_control.h"
#include "host/windows/console_keys.h"

namespace host::windows {
namespace {

// How often a wait for keys looks at the control handler's records.
constexpr DWORD kPollMs = 50;

void check_end() {
  if (const int signal = pending_end()) throw base::EndSignal{signal};
}

}  // namespace

void ConsoleKeyboard::read_records(unsigned long wait_ms) {
  const HANDLE in = static_cast<HANDLE>(input_);
  // A timeout leaves the queue as it was. Without this bounded wait ReadConsoleInputW would block
  // until a record came, and read_key could not look for ends and breaks meanwhile.
  if (WaitForSingleObject(in, wait_ms) != WAIT_OBJECT_0) return;
  INPUT_RECORD records[64];
  DWORD n = 0;
  if (ReadConsoleInputW(in, records, 64, &n) == 0) return;
  for (DWORD i = 0; i < n; ++i) {
    const INPUT_RECORD& r = records[i];
    if (r.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      if (display_ != nullptr) display_->note_resize();
      keys_.push_back(base::key(base::KeyKind::kResize));
    } else if (r.EventType == KEY_EVENT) {
      const KEY_EVENT_RECORD& k = r.Event.KeyEvent;
      const KeyRecord record{k.bKeyDown != 0, k.wVirtualKeyCode, static_cast<char16_t>(k.uChar.UnicodeChar),
                             k.dwControlKeyState};
      if (const std::optional<base::Key> key = key_of_record(record)) {
        // A count of 3 queues the key three times; a count of 0 still queues it once.
        for (WORD repeat = 0; repeat < (k.wRepeatCount == 0 ? 1 : k.wRepeatCount); ++repeat) keys_.push_back(*key);
      }
    }
  }
}

base::Key ConsoleKeyboard::read_key() {
  for (;;) {
    check_end();
    // A break the handler took (Ctrl-Break, or Ctrl-C where the console
    // reports it there): the break key, once; a Ctrl-C record with it is
    // the same break.
    if (take_break()) {
      read_records(0);
      if (!keys_.empty() && keys_.front().kind == base::KeyKind::kBreak) keys_.pop_front();
      return base::key(base::KeyKind::kBreak);
    }
    if (!keys_.empty()) {
      const base::Key key = keys_.front();
      keys_.pop_front();
      return key;
    }
    read_records(kPollMs);
  }
}

void ConsoleKeyboard::discard_typed_ahead() {
  keys_.clear();
  FlushConsoleInputBuffer(static_cast<HANDLE>(input_));
  take_break();
}

void ConsoleKeyboard::pause(std::chrono::milliseconds length) {
  const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(length.count());
  for (ULONGLONG now = GetTickCount64(); now < until; now = GetTickCount64()) {
    if (pending_end() != 0) return;
    // Sleeps in slices, 120 ms as 50, 50 and 20, so that a pending end cuts the pause short.
    Sleep(static_cast<DWORD>(std::min<ULONGLONG>(until - now, kPollMs)));
  }
}

}  // namespace host::windows
