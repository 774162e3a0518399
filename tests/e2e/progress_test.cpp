// tests/e2e/progress_test.cpp: long work in a real terminal (tmux): a COUNT FOR
// over millions of records shows how much of the file it has read on the
// message row while it runs, and its answer stands alone once it is done.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "records/numbered_file.h"
#include "support/temp_dir.h"
#include "support/tmux.h"

namespace {

const std::string kova = std::string(KOVA_BUILD_DIR) + "/kova";
const std::string progress_text = "% of the records read...";

// The pid of the program the pane's shell runs (its first child).
int child_of(int pid) {
  std::string path = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
  int child = 0;
  std::ifstream(path) >> child;
  return child;
}

TEST(Progress, ShownDuringALongCountAndGoneAfterIt) {
  if (!support::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  support::TempDir dir;
  // 8 million records (48 MB) and a condition of many terms: seconds of work.
  // (The process is also stopped for a second, so the test does not rest on it.)
  numbered_file::write(dir, 8'000'000);
  support::TmuxSession session(kova, dir.path());
  ASSERT_TRUE(session.pass_opening_screen()) << session.screen();
  session.send_line("USE NUMBERED");
  ASSERT_TRUE(session.wait_for("FilePos:1")) << session.screen();
  session.send_line("COUNT FOR (K*2+K*3+K*4+K*5+K*6+K*7+K*8+N*2+N*3<0)");
  // However fast the count becomes, a second stopped in the middle of it is a
  // second of work with nothing written: the next block read shows the progress.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  int kova_pid = child_of(session.pane_pid());
  ASSERT_GT(kova_pid, 0);
  ASSERT_EQ(kill(kova_pid, SIGSTOP), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  ASSERT_EQ(kill(kova_pid, SIGCONT), 0);
  ASSERT_TRUE(session.wait_for(progress_text, std::chrono::seconds(30))) << session.screen();
  std::string during = session.screen();
  // On the row below the command line, where the answer will come.
  size_t command = during.find("COUNT FOR");
  size_t shown = during.find(progress_text);
  ASSERT_NE(command, std::string::npos) << during;
  EXPECT_EQ(during.substr(command, shown - command).find('\n'),
            during.substr(command, shown - command).rfind('\n'))
      << "one line below the command:\n" << during;

  ASSERT_TRUE(session.wait_for("0 records.", std::chrono::seconds(90))) << session.screen();
  ASSERT_TRUE(session.wait_without(progress_text)) << session.screen();
  EXPECT_EQ(session.screen().find(progress_text), std::string::npos) << session.screen();
}

}  // namespace
