// support/tmux.cpp: driving tmux through its command line.
#include "support/tmux.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace support {
namespace {

// Makes one shell word of the text. Within single quotes only the quote itself is special, so it
// is closed, escaped and reopened: it's becomes 'it'\''s'.
std::string quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// Gives only what the command prints; its exit status is dropped, so a failed command and one that
// prints nothing both read as an empty string.
std::string output_of(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  pclose(pipe);
  return out;
}

// Together with the process id this gives sessions distinct names, both within one test program
// and between programs running at once.
std::atomic<int> session_counter{0};

}  // namespace

bool tmux_available() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

TmuxSession::TmuxSession(const std::string& shell_command, const std::string& directory,
                         const std::string& term) {
  name_ = "kova-test-" + std::to_string(getpid()) + "-" + std::to_string(session_counter++);
  // The EXIT line lets a test wait for the program's end and read its status from the screen. The
  // sleep keeps the pane open afterwards, since tmux closes it when its command ends.
  std::string inner = shell_command + "; echo EXIT=$?; sleep 600";
  // The inner command is quoted as a whole so that $? is expanded by the shell in the pane, not by
  // the one that starts tmux.
  std::string command = "tmux new-session -d -s " + name_ + " -x 80 -y 25 -c " +
                        quoted(directory) + " " + quoted("TERM=" + term + " " + inner);
  std::system(command.c_str());
}

TmuxSession::~TmuxSession() {
  std::system(("tmux kill-session -t " + name_ + " 2>/dev/null").c_str());
}

// With -l tmux sends the characters as they are, so "Enter" is typed as five letters; press()
// leaves it out and tmux looks up the key name.
void TmuxSession::type(std::string_view text) {
  std::system(("tmux send-keys -t " + name_ + " -l " + quoted(text)).c_str());
}

void TmuxSession::press(std::string_view key_name) {
  std::system(("tmux send-keys -t " + name_ + " " + std::string(key_name)).c_str());
}

void TmuxSession::resize(int columns, int rows) {
  std::system(("tmux resize-window -t " + name_ + " -x " + std::to_string(columns) + " -y " +
               std::to_string(rows))
                  .c_str());
}

std::string TmuxSession::screen() const {
  return output_of("tmux capture-pane -p -t " + name_);
}

std::string TmuxSession::row(int number) const {
  std::string all = screen();
  size_t start = 0;
  // Each turn steps past one line feed, so row 3 starts after the second. A number beyond the last
  // line gives an empty string.
  for (int i = 1; i < number && start != std::string::npos; ++i) {
    start = all.find('\n', start);
    if (start != std::string::npos) ++start;
  }
  if (start == std::string::npos) return "";
  return all.substr(start, all.find('\n', start) - start);
}

TmuxSession::Place TmuxSession::cursor() const {
  std::string place =
      output_of("tmux display-message -p -t " + name_ + " '#{cursor_x},#{cursor_y}'");
  Place at;
  if (std::sscanf(place.c_str(), "%d,%d", &at.column, &at.row) != 2) return Place{};
  // tmux counts from 0 and Place from 1: "0,4" becomes column 1, row 5.
  return Place{at.column + 1, at.row + 1};
}

bool TmuxSession::wait_for_cursor(Place place, std::chrono::milliseconds timeout) const {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (cursor() == place) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Looks at the screen every 50 ms. The deadline is tested before each look, so a timeout of zero
// returns false without looking.
bool TmuxSession::wait_for(std::string_view text, std::chrono::milliseconds timeout) const {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (screen().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool TmuxSession::wait_without(std::string_view text, std::chrono::milliseconds timeout) const {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    // An empty capture also counts as the text being gone.
    if (screen().find(text) == std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// This is the process tmux started in the pane, the shell around the command; the result is 0 when
// tmux prints no number.
int TmuxSession::pane_pid() const {
  return std::atoi(output_of("tmux display-message -p -t " + name_ + " '#{pane_pid}'").c_str());
}

}  // namespace support
