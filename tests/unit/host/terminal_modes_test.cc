// The terminal's modes through the system-call seam, on a pseudo-terminal:
// a change of modes that a signal interrupts while output drains (EINTR)
// is made again, so a break typed at that moment can neither leave the
// terminal raw for an outside command nor leave it cooked for Rotulix.
#include "host/posix/terminal_modes.h"

#include <errno.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/system_call_faults.h"

namespace host {
namespace {

using support::SystemCall;

TEST(TerminalModesSeam, InterruptedChangesAreMadeAgain) {
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios cooked{};
  ASSERT_EQ(::tcgetattr(slave, &cooked), 0);
  ASSERT_TRUE(cooked.c_lflag & ICANON);
  TerminalModes modes;
  modes.keep(slave, -1);
  {
    support::SystemCallFaults faults;
    faults.fail(SystemCall::kTcsetattr, EINTR, 2);
    for (const auto breaks : {TerminalModes::Breaks::kAsKeys, TerminalModes::Breaks::kAsSignals}) {
      modes.set_raw(breaks);
      termios now{};
      ASSERT_EQ(::tcgetattr(slave, &now), 0);
      EXPECT_EQ(now.c_lflag & (ICANON | ECHO), 0u);
      EXPECT_EQ((now.c_lflag & ISIG) != 0, breaks == TerminalModes::Breaks::kAsSignals);
    }
    faults.fail(SystemCall::kTcsetattr, EINTR, 1);
    modes.put_back();
    EXPECT_EQ(faults.calls(SystemCall::kTcsetattr), 6) << "two interrupted, then three changes, one interrupted";
  }
  termios back{};
  ASSERT_EQ(::tcgetattr(slave, &back), 0);
  EXPECT_EQ(back.c_lflag, cooked.c_lflag);
  ::close(slave);
  ::close(master);
}

}  // namespace
}  // namespace host
