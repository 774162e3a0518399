// support/syscall_faults.cpp: the environment that preloads the fault library, and
// its step log read back.
#include "support/syscall_faults.h"

#include <cstdlib>
#include <fstream>

namespace support {

const char* fault_name(Fault fault) {
  switch (fault) {
    case Fault::none: return "none";
    case Fault::eio: return "EIO";
    case Fault::enospc: return "ENOSPC";
    case Fault::kill: return "KILL";
  }
  return "?";
}

std::vector<std::string> fault_environment(const std::string& directory, Fault fault, int step,
                                           const std::string& log) {
  std::vector<std::string> entries = {"LD_PRELOAD=" + std::string(KOVA_BUILD_DIR) + "/syscall_faults.so",
                                      "KOVA_FAULT_DIR=" + directory,
                                      "KOVA_FAULT_STEP=" + std::to_string(fault == Fault::none ? 0 : step),
                                      std::string("KOVA_FAULT_DO=") + fault_name(fault)};
  if (!log.empty()) entries.push_back("KOVA_FAULT_LOG=" + log);
  // The sanitizers' runtime wants to be the first library loaded; the preloaded
  // one only passes calls on, so the order does not matter here.
  const char* asan = std::getenv("ASAN_OPTIONS");
  entries.push_back(std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") +
                    "verify_asan_link_order=0");
  return entries;
}

std::vector<Step> read_steps(const std::string& log) {
  std::vector<Step> steps;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    size_t tab = line.find('\t');
    if (tab != std::string::npos) steps.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  return steps;
}

}  // namespace support
