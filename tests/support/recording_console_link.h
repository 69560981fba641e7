// A ConsoleLink that records what the file module and the ends of a run
// ask of the console, in order.
#pragma once

#include <string>
#include <vector>

#include "base/console_link.h"

namespace support {

class RecordingConsoleLink : public base::ConsoleLink {
 public:
  void release_console() override { events.push_back("release"); }
  void reclaim_console() override { events.push_back("reclaim"); }
  void write_report(std::string_view bytes) override {
    events.push_back("report");
    report.append(bytes);
  }
  void key_prompt() override { events.push_back("key_prompt"); }
  void close_console() override { events.push_back("close_console"); }

  std::vector<std::string> events;
  std::string report;  // every byte written by write_report
};

}  // namespace support
