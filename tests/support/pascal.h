// support/pascal.h: compiles and runs Pascal programs (fpc in Turbo Pascal mode)
// so that tests get data files written the way the system's users write them.
// Tests call fpc_available() first and GTEST_SKIP() with fpc_missing_reason().
#pragma once
#include <string>

#include "support/run_program.h"

namespace support {

// Whether the Free Pascal compiler can be run (found in PATH; checked once).
bool fpc_available();
// A sentence for a skipped test: what is missing and what to install.
std::string fpc_missing_reason();

struct PascalRun {
  bool compiled = false;
  std::string compiler_output;  // fpc's messages, for failure messages
  RunResult run;                // the compiled program's run (when compiled)

  bool ok() const { return compiled && run.started && !run.timed_out && run.exit_code == 0; }
  // One text for failure messages: compiler output or how the run ended.
  std::string describe() const;
};

// Compiles `source` with `fpc -Mtp` in a temporary directory of its own (so no
// object files land beside the data), then runs the program with `directory` as
// its working directory; `options.directory` is replaced by it.
PascalRun run_pascal(const std::string& source, const std::string& directory,
                     RunOptions options = {});

}  // namespace support
