#!/bin/sh
# Runs the tests of the arm64 build under qemu-user: CTest starts each test
# binary through the toolchain's emulator, and scripts/with-arm64.sh lets an
# arm64 program start another one (Rotulix its extractors, a test Rotulix).
#   sh scripts/test-arm64.sh BUILD_DIR JOBS
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$1
jobs=${2:-4}

# Left out, each for what qemu-user does differently from an arm64 machine:
# qemu-user runs clone(CLONE_VM | CLONE_VFORK) as a fork, so the child
# does not share Rotulix's memory, and the error of an execve that fails
# (host/system_calls.cc, start_program) never reaches Rotulix: a program
# that cannot start looks like one that ended with status 127. These tests
# assert exactly that report of a start failure. And qemu-user keeps an
# arm64 program's signal dispositions to itself (in the real process every
# signal is qemu's, caught), so a program started from it inherits no
# ignored signal: the test that a command keeps those ignored at the start
# cannot hold there.
skipped=$(grep -v '^#' <<'LIST' | paste -sd'|'
RunCommandTest\.InterpreterThatCannotStartGives5AndTheConsoleComesBack
RunCommandTest\.PlainLinesTheDirectStartCannotTakeGoToTheShell
PosixProcessesSeam\.AProgramThatCannotBeExecutedIsAStartFailure
RedirectedRun\.InterpreterThatCannotStartEndsTheRunAtTheListCommand
ListingPty\.UntrappedErrorShowsTheReportAndWaitsForAKey
ListingPty\.EndSignalAtTheKeyPromptGivesTheTerminalBack
CommandStart\.SignalsIgnoredAtTheStartStayIgnoredAndSigchldWorks
LIST
)
exec sh "$here/with-arm64.sh" ctest --test-dir "$build" --output-on-failure -j "$jobs" -E "^($skipped)\$"
