/*
 * Turns failures into report text and shuts a run down through the file table and console that
 * RunEnds borrows by reference, so both must outlive it. Failed closes are written to the console
 * as they are reported, which is why the console closes after the files. The ends differ in their
 * reports, in whether a key prompt precedes the closing, and in the status they return.
 */
#include "base/run_end.h"

#include <cstdio>

#include "base/errors.h"

namespace base {
namespace {

// Four digits and the terminating zero fill the five bytes exactly: 0x0E5F gives "0E5F", and no
// 16-bit value needs more.
std::string hex4(std::uint16_t v) {
  char out[5];
  std::snprintf(out, sizeof out, "%04X", static_cast<unsigned>(v));
  return out;
}

}  // namespace

std::string untrapped_report(const UntrappedFailure& failure) {
  std::string out = "\r\n";
  out += error_text(failure.code);
  if (failure.with_location) {
    // No step of this program carries a line number: it is always 0.
    out += " in ";
    out += "line ";
    out += "0";
    out += " of ";
    out += "module ";
    out += kModuleName;
    out += " at address ";
    out += hex4(failure.where.segment) + ":" + hex4(failure.where.offset);
  }
  out += "\r\n";
  return out;
}

std::string startup_report(StartupFailure failure) {
  std::string out = "\r\n";
  out += failure == StartupFailure::kOutOfMemory ? "Out of memory"
                                                 : "Error during run-time initialization";
  out += "\r\n";
  return out;
}

RunEnds::RunEnds(FileTable& files, ConsoleLink& console, int break_status)
    : files_(files), console_(console), break_status_(break_status) {}

bool RunEnds::close_files_reporting() {
  bool failed = false;
  files_.close_all_files_reporting([&](ErrorCode code) {
    failed = true;
    // with_location keeps its default of true, so these reports end in 1A2C:0E5F.
    console_.write_report(untrapped_report(UntrappedFailure{code, kRunEndLocation}));
  });
  return failed;
}

int RunEnds::end_run() {
  // A failure while closing makes this an untrapped end after all.
  const bool failed = close_files_reporting();
  if (failed) console_.key_prompt();
  console_.close_console();
  return failed ? kExitFailure : kExitSuccess;
}

int RunEnds::end_untrapped(const UntrappedFailure& failure) {
  console_.write_report(untrapped_report(failure));
  // The result is ignored because the status is already kExitFailure; reports of failed closes
  // follow the first one.
  close_files_reporting();
  console_.key_prompt();
  console_.close_console();
  return kExitFailure;
}

int RunEnds::end_break() {
  close_files_reporting();
  console_.key_prompt();
  console_.close_console();
  return break_status_;
}

int RunEnds::end_interrupted() {
  close_files_reporting();
  console_.close_console();
  return break_status_;
}

void RunEnds::end_signal(const EndSignal&) {
  // Close failures are dropped: an end by signal writes no report and shows no key prompt.
  files_.close_all_files_reporting([](ErrorCode) {});
  console_.close_console();
}

}  // namespace base
