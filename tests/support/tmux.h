// support/tmux.h: a program in a real terminal, for end-to-end tests.
// Starts it in a detached tmux session of 80 x 25, types keys into it and reads the
// screen back; the session is killed when the object goes.
#pragma once
#include <chrono>
#include <ostream>
#include <string>
#include <string_view>

namespace support {

bool tmux_available();

class TmuxSession {
 public:
  // Runs `shell_command` (through sh) in `directory` with TERM set to `term`; after
  // it ends the pane shows "EXIT=<code>" and stays until the session is killed.
  TmuxSession(const std::string& shell_command, const std::string& directory,
              const std::string& term = "xterm-256color");
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // tmux send-keys arguments: literal text, or key names such as Enter, F1, Up, Escape.
  void type(std::string_view text);
  void press(std::string_view key_name);
  // A command line as a user gives it: the text, then Enter.
  void send_line(std::string_view text) {
    type(text);
    press("Enter");
  }
  // Resizes the terminal.
  void resize(int columns, int rows);
  // The visible screen, rows separated by "\n".
  std::string screen() const;
  // One row of the screen (1-based), without trailing blanks as tmux gives it.
  std::string row(int number) const;
  // Where the terminal's cursor is, 1-based like the program's own coordinates.
  struct Place {
    int column = 0, row = 0;
    friend bool operator==(const Place&, const Place&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Place& at) {
      return out << "column " << at.column << ", row " << at.row;
    }
  };
  Place cursor() const;
  // Waits until the cursor stands at `place`; false at the timeout.
  bool wait_for_cursor(Place place,
                       std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) const;
  // Waits until the screen contains text; false at the timeout.
  bool wait_for(std::string_view text,
                std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) const;
  // Waits until the screen no longer contains text; false at the timeout.
  bool wait_without(std::string_view text,
                    std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) const;
  // For kova: waits for the opening screen, ends it with a key and waits for the
  // panel; false when either does not come.
  bool pass_opening_screen() {
    if (!wait_for("Vornetic presents :")) return false;
    type("x");
    return wait_for("No file in use");
  }
  // The pid of the pane's program (the shell running the command).
  int pane_pid() const;

 private:
  std::string name_;
};

}  // namespace support
