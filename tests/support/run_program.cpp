// support/run_program.cpp: fork/exec with pipes (or a pseudo-terminal) and poll.
// stdin is fed from the same poll loop that drains stdout and stderr, so a program
// that writes a lot before it reads cannot deadlock against the test. The child
// runs in a session of its own so that a timeout kills it with everything it started.
#include "support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace support {
namespace {

struct Pipe {
  int read_end = -1;
  int write_end = -1;
};

bool make_pipe(Pipe& p) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  p.read_end = fds[0];
  p.write_end = fds[1];
  return true;
}

void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// The master side of a raw pseudo-terminal; the child opens `slave_name`.
int open_terminal(std::string& slave_name) {
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return -1;
  if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname(master) == nullptr) {
    close(master);
    return -1;
  }
  slave_name = ptsname(master);
  return master;
}

// The test's environment with `extra` (NAME=VALUE) added or replacing entries.
std::vector<std::string> environment_with(const std::vector<std::string>& extra) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) entries.emplace_back(*entry);
  for (const std::string& added : extra) {
    std::string name = added.substr(0, added.find('=') + 1);
    std::erase_if(entries, [&](const std::string& e) { return e.starts_with(name); });
    entries.push_back(added);
  }
  return entries;
}

[[noreturn]] void report_and_exit(int report) {
  int error = errno;
  (void)!write(report, &error, sizeof error);
  _exit(127);
}

// In the child: only async-signal-safe calls until exec; failures are sent back
// through `report` as an errno value.
[[noreturn]] void exec_child(const std::string& program, const RunOptions& options,
                             char* const* argv, char* const* envp, int stdin_fd, int stdout_fd, int stderr_fd,
                             const char* slave_name, int report) {
  auto fail = [report] { report_and_exit(report); };
  setsid();
  if (slave_name != nullptr) {
    stdout_fd = open(slave_name, O_RDWR);
    if (stdout_fd < 0) fail();
    termios mode;
    if (tcgetattr(stdout_fd, &mode) == 0) {
      cfmakeraw(&mode);  // bytes exactly as written: no CR added to line ends
      tcsetattr(stdout_fd, TCSANOW, &mode);
    }
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ioctl(stdout_fd, TIOCSWINSZ, &size);
  }
  if (dup2(stdin_fd, 0) < 0 || dup2(stdout_fd, 1) < 0 || dup2(stderr_fd, 2) < 0) fail();
  if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) fail();
  signal(SIGPIPE, SIG_DFL);  // the test process ignores it; the program must not
  // A test run in the background may ignore these; the program starts as from a terminal.
  for (int s : {SIGINT, SIGHUP, SIGTERM}) signal(s, SIG_DFL);
  execvpe(program.c_str(), argv, envp);
  report_and_exit(report);
}

// Feeds stdin and drains the outputs until both outputs end or the deadline passes.
// Returns false at the deadline.
bool pump(int& stdin_fd, const std::string& input, bool keep_stdin_open, int& stdout_fd,
          int& stderr_fd, RunResult& result,
          std::chrono::steady_clock::time_point deadline) {
  std::size_t written = 0;
  if (input.empty() && !keep_stdin_open) close_fd(stdin_fd);
  while (stdout_fd >= 0 || stderr_fd >= 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd fds[3];
    int count = 0;
    auto watch = [&](int fd, short events) {
      if (fd >= 0) fds[count++] = pollfd{fd, events, 0};
    };
    bool feeding = stdin_fd >= 0 && written < input.size();
    if (feeding) watch(stdin_fd, POLLOUT);
    watch(stdout_fd, POLLIN);
    watch(stderr_fd, POLLIN);
    int ready = poll(fds, count, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) return false;
    for (int k = 0; k < count && ready > 0; ++k) {
      if (fds[k].revents == 0) continue;
      if (fds[k].fd == stdin_fd) {
        ssize_t n = write(stdin_fd, input.data() + written, input.size() - written);
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
          close_fd(stdin_fd);  // the program closed its stdin: nothing more to feed
        } else if (n > 0) {
          written += static_cast<std::size_t>(n);
        }
        if (stdin_fd >= 0 && written == input.size() && !keep_stdin_open) close_fd(stdin_fd);
        continue;
      }
      int& fd = fds[k].fd == stdout_fd ? stdout_fd : stderr_fd;
      std::string& sink = &fd == &stdout_fd ? result.stdout_bytes : result.stderr_bytes;
      char buffer[65536];
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n > 0) {
        sink.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        close_fd(fd);  // end of output (a terminal master reports EIO here)
      }
    }
  }
  return true;
}

}  // namespace

std::vector<std::string> RunResult::stdout_lines() const {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = stdout_bytes.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(stdout_bytes.substr(start, end - start));
  return lines;
}

std::string RunResult::describe() const {
  std::string text;
  if (!started) {
    text = "did not start";
  } else if (timed_out) {
    text = "timed out";
  } else if (signal != 0) {
    text = "killed by signal " + std::to_string(signal);
  } else {
    text = "exit code " + std::to_string(exit_code);
  }
  if (!stderr_bytes.empty()) text += "; stderr: " + stderr_bytes;
  return text;
}

// Waits up to limit for the child to end by itself (it stays a zombie to reap).
static bool wait_for_end(pid_t pid, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  siginfo_t info{};
  while (std::chrono::steady_clock::now() < deadline) {
    info.si_pid = 0;
    if (waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) return true;
    usleep(1000);
  }
  return false;
}

RunResult run_program(const std::string& program, const RunOptions& options) {
  static const bool sigpipe_ignored = [] {
    signal(SIGPIPE, SIG_IGN);  // a program that stops reading must not kill the test
    return true;
  }();
  (void)sigpipe_ignored;

  RunResult result;
  Pipe in, out, err, report;
  std::string slave_name;
  int terminal = -1;
  if (!make_pipe(in) || !make_pipe(err) || !make_pipe(report)) return result;
  if (options.stdout_is_terminal) {
    terminal = open_terminal(slave_name);
    if (terminal < 0) return result;
  } else if (!make_pipe(out)) {
    return result;
  }

  std::vector<std::string> words{program};
  words.insert(words.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = environment_with(options.environment);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  auto deadline = std::chrono::steady_clock::now() + options.timeout;
  pid_t pid = fork();
  if (pid == 0) {
    exec_child(program, options, argv.data(), envp.data(), in.read_end, out.write_end, err.write_end,
               terminal >= 0 ? slave_name.c_str() : nullptr, report.write_end);
  }
  close_fd(in.read_end);
  close_fd(out.write_end);
  close_fd(err.write_end);
  close_fd(report.write_end);
  if (pid < 0) {
    close_fd(in.write_end);
    close_fd(out.read_end);
    close_fd(err.read_end);
    close_fd(report.read_end);
    close_fd(terminal);
    return result;
  }

  int child_errno = 0;
  result.started = read(report.read_end, &child_errno, sizeof child_errno) == 0;
  close_fd(report.read_end);
  int stdout_fd = terminal >= 0 ? terminal : out.read_end;
  fcntl(in.write_end, F_SETFL, O_NONBLOCK);
  bool ended = pump(in.write_end, options.stdin_bytes, options.keep_stdin_open, stdout_fd,
                    err.read_end, result, deadline);
  if (!ended) {
    result.timed_out = true;
    kill(-pid, options.timeout_signal);  // the child's own session: it and what it started
    if (options.timeout_signal != SIGKILL && !wait_for_end(pid, std::chrono::seconds(5))) kill(-pid, SIGKILL);
  }
  close_fd(in.write_end);
  close_fd(stdout_fd);
  close_fd(err.read_end);

  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) {
    result.exit_code = result.timed_out ? -1 : WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  if (!result.started) result.stderr_bytes += std::strerror(child_errno);
  return result;
}

}  // namespace support
