// Ends while a call runs in the resident extractor, through the whole
// built program on a terminal: a Ctrl-C typed reaches the resident as it
// reaches a command, and SIGTERM from outside is handed on to it; either
// way the run ends as it ends with a fresh extractor, the packaged reader
// the call had started is gone, and so is the resident.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "archive_writers/arj_writer.h"
#include "archive_writers/zip_writer.h"
#include "base/run_end.h"
#include "host/posix/posix_host.h"
#include "support/pty_screen.h"
#include "support/scratch_dir.h"
#include "support/process_alive.h"
#include "support/test_files.h"

namespace {

using support::process_alive;

using namespace std::chrono_literals;

// A run of build/rotulix (its real tool directory) over 0FIRST.ZIP, A.ARJ
// and B.ZIP, where A.ARJ's CRC is wrong: our arj's own decoder gives bytes
// that fail the check, and it hands the member to the packaged arj, here a
// stand-in first on the PATH that notes its process and waits.
class ResidentEnd : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(area_);
    std::filesystem::create_directories(stand_ins_);
    support::write_file(area_ + "/0FIRST.ZIP", archive_writers::zip_archive({{"FILE_ID.DIZ", "some text\r\n"}}));
    support::write_file(area_ + "/B.ZIP", archive_writers::zip_archive({{"FILE_ID.DIZ", "bee\r\n"}}));
    archive_writers::ArjMember desc{"FILE_ID.DIZ", std::string(4000, 'a') + "\r\n"};
    desc.bad_crc = true;
    support::write_file(area_ + "/A.ARJ", archive_writers::arj_archive({desc}));
    support::write_file(stand_ins_ + "/arj", "#!/bin/sh\necho $$ > '" + pid_file_ + "'\nexec sleep 600\n", 0755);
  }

  void start(support::PtyScreen& screen) {
    support::PtyScreen::Options o;
    o.cwd = scratch_.path();
    screen.spawn({ROTULIX_BINARY}, {"PATH=" + stand_ins_ + ":/usr/bin:/bin", "LANG=C", "HOME=" + scratch_.path()}, o);
    ASSERT_TRUE(screen.wait_for_text("Ruta ficheros comprimidos")) << screen.screen_text();
    ASSERT_TRUE(screen.wait_for_raw());
    screen.type(area_ + "\r");
    ASSERT_TRUE(screen.wait_for([&](const support::PtyScreen&) { return support::read_file(pid_file_).size() > 1; },
                                30s));
    reader_ = std::stoi(support::read_file(pid_file_));
  }

  void expect_all_gone() {
    EXPECT_EQ(support::read_file(area_ + "/listabbs.txt"), "0FIRST.ZIP some text \r\n");
    EXPECT_FALSE(support::exists(area_ + "/file_id.diz"));
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (process_alive(reader_) && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(process_alive(reader_)) << "the packaged reader was ended";
  }

  support::ScratchDir scratch_;
  std::string area_ = scratch_ / "files";
  std::string stand_ins_ = scratch_ / "stand-ins";
  std::string pid_file_ = scratch_ / "reader.pid";
  pid_t reader_ = -1;
};

TEST_F(ResidentEnd, ACtrlCTypedDuringACallEndsTheRunAfterIt) {
  support::PtyScreen screen(80, 25);
  start(screen);
  screen.type("\x03");
  EXPECT_EQ(screen.wait_exit(20s), host::kExitInterrupted);
  expect_all_gone();
}

TEST_F(ResidentEnd, SigtermFromOutsideDuringACallEndsTheRunByIt) {
  support::PtyScreen screen(80, 25);
  start(screen);
  screen.send_signal(SIGTERM);
  EXPECT_EQ(screen.wait_exit(20s), 128 + SIGTERM);
  expect_all_gone();
}

}  // namespace
