// tests/e2e/man_pages_test.cpp: the manual pages as built: both roff checkers find
// nothing to warn about, each page carries the build's version, and kova(1) has
// an entry for every command word kova knows.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "cmdline/scanner.h"
#include "kova_version.h"
#include "support/run_program.h"

namespace {

const std::string build_dir = KOVA_BUILD_DIR;

std::string page_path(const std::string& page) { return build_dir + "/man/" + page + ".1"; }

std::string page_text(const std::string& page) {
  std::ifstream in(page_path(page));
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

support::RunResult run(const std::string& program, std::vector<std::string> arguments) {
  support::RunOptions options;
  options.arguments = std::move(arguments);
  return support::run_program(program, options);
}

TEST(ManPages, LintCleanWithTheBuildsVersion) {
  for (const std::string page : {"kova", "stocdup", "nomdup"}) {
    auto groff = run("groff", {"-ww", "-z", "-man", page_path(page)});
    EXPECT_EQ(groff.exit_code, 0) << page << ": " << groff.describe();
    EXPECT_EQ(groff.stderr_bytes, "") << page;
    auto mandoc = run("mandoc", {"-T", "lint", "-W", "warning", page_path(page)});
    EXPECT_EQ(mandoc.exit_code, 0) << page << ": " << mandoc.describe();
    EXPECT_EQ(mandoc.stdout_bytes + mandoc.stderr_bytes, "") << page;
    EXPECT_NE(page_text(page).find("\"kova " KOVA_VERSION "\""), std::string::npos) << page;
  }
}

// Each of the command table's words starts an entry (a bold or bold-italic line).
TEST(ManPages, KovaPageHasEveryCommand) {
  std::string text = page_text("kova");
  ASSERT_FALSE(text.empty());
  std::string_view table = cmdline::command_table;
  for (size_t at = 7; at + 7 <= table.size(); at += 7) {
    std::string word(table.substr(at, 7));
    word.erase(word.find_last_not_of(' ') + 1);
    bool found = text.find("\n.B " + word) != std::string::npos ||
                 text.find("\n.BI \"" + word) != std::string::npos ||
                 text.find("\n.BI " + word) != std::string::npos;
    EXPECT_TRUE(found) << word << " has no entry in kova(1)";
  }
}

}  // namespace
