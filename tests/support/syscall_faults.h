// support/syscall_faults.h: running the real kova with one of its system calls
// failed or with a kill just before it, through the library the fault tests
// preload (fixtures/syscall_faults.cpp). A run first counts the steps (every call
// that changes a file below the watched directory), then each step can be made
// to fail in turn.
#pragma once
#include <string>
#include <vector>

namespace support {

enum class Fault { none, eio, enospc, kill };
const char* fault_name(Fault fault);

// One step of a run as the library logged it: the call's kind ("unlink", "fsync",
// ...) and the path it acted on (for a call on a descriptor, the file it is open on).
struct Step {
  std::string kind, path;
};

// The environment entries (NAME=VALUE, for RunOptions::environment) that preload
// the library watching directory: fault at step (1-based) or only counting, each
// step logged to log when one is given.
std::vector<std::string> fault_environment(const std::string& directory, Fault fault, int step,
                                           const std::string& log = "");
// The steps a log holds, in order.
std::vector<Step> read_steps(const std::string& log);

}  // namespace support
