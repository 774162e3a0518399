// support/pascal.cpp: the fpc driver behind run_pascal().
#include "support/pascal.h"

#include "support/temp_dir.h"

namespace support {

// The static is set by a lambda on the first call, so fpc is started at most once per process and
// later calls return the remembered answer.
bool fpc_available() {
  static const bool available = [] {
    RunOptions options;
    options.arguments = {"-iV"};
    RunResult version = run_program("fpc", options);
    return version.started && version.exit_code == 0;
  }();
  return available;
}

std::string fpc_missing_reason() {
  return "the Free Pascal compiler (fpc) is not in PATH; these tests write their data "
         "files with Pascal programs: install the fp-compiler package";
}

std::string PascalRun::describe() const {
  if (!compiled) return "fpc failed:\n" + compiler_output;
  return "the Pascal program " + run.describe();
}

PascalRun run_pascal(const std::string& source, const std::string& directory,
                     RunOptions options) {
  PascalRun result;
  TempDir build;
  // Either failure leaves compiled false, so describe() shows this text where fpc's own messages
  // would otherwise stand.
  if (build.path().empty() || !build.write_file("prog.pas", source)) {
    result.compiler_output = "cannot write the Pascal source";
    return result;
  }
  RunOptions compile;
  compile.directory = build.path();
  compile.arguments = {"-Mtp", "-FE" + build.path(), "-o" + build.file("prog"), "prog.pas"};
  compile.timeout = std::chrono::seconds(120);
  RunResult compiler = run_program("fpc", compile);
  result.compiler_output = compiler.stdout_bytes + compiler.stderr_bytes;
  result.compiled = compiler.started && compiler.exit_code == 0;
  if (!result.compiled) return result;
  // The caller's remaining options, such as stdin and timeout, reach the compiled program only;
  // the compiler ran with its own set.
  options.directory = directory;
  // The executable lies in build, whose destructor removes it, so the run has to finish before
  // this function returns.
  result.run = run_program(build.file("prog"), options);
  return result;
}

}  // namespace support
