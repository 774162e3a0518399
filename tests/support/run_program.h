// support/run_program.h: runs a program as a child process for a test.
// The test gives the working directory, the arguments and the bytes of stdin, and
// gets back stdout, stderr and the exit status; a program that does not end within
// the timeout is killed, and what it wrote until then is kept.
#pragma once
#include <chrono>
#include <string>
#include <vector>

namespace support {

struct RunOptions {
  std::vector<std::string> arguments;   // after the program name
  std::string directory;                // working directory; empty: the current one
  std::string stdin_bytes;              // written to the program's stdin
  bool keep_stdin_open = false;         // no end of input after stdin_bytes
  bool stdout_is_terminal = false;      // stdout is a pseudo-terminal (raw, 80 x 25)
  std::vector<std::string> environment; // NAME=VALUE entries added to the environment
  std::chrono::milliseconds timeout{20000};
  int timeout_signal = 9;               // what a timeout sends (SIGKILL; SIGTERM, ... to test them)
};

struct RunResult {
  bool started = false;      // the program could be executed at all
  bool timed_out = false;    // it was killed at the timeout
  int exit_code = -1;        // its exit code; -1 when it did not exit by itself
  int signal = 0;            // the signal that ended it, if any
  std::string stdout_bytes;
  std::string stderr_bytes;

  // One line for failure messages: how it ended, and its stderr.
  std::string describe() const;
  // stdout split at its line feeds (a last line without one is left out).
  std::vector<std::string> stdout_lines() const;
};

// Runs `program` (a path, or a name looked up in PATH).
RunResult run_program(const std::string& program, const RunOptions& options = {});

}  // namespace support
