// tests/e2e/man_pages_test.cpp: the manual pages as built: both roff checkers find
// nothing to warn about, each page carries the build's version and copyright, and
// kova(1) has an entry for every command word kova knows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmdline/scanner.h"
#include "kova_version.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

const std::string build_dir = KOVA_BUILD_DIR;
const std::string source_dir = KOVA_SOURCE_DIR;

std::string page_path(const std::string& page) { return build_dir + "/man/" + page + ".1"; }

std::string page_text(const std::string& page) { return support::read_file(page_path(page)); }

support::RunResult run(const std::string& program, std::vector<std::string> arguments) {
  support::RunOptions options;
  options.arguments = std::move(arguments);
  return support::run_program(program, options);
}

// groff, typesetting and on terminals of 80 columns (man leaves a margin of two),
// has nothing to warn about on any page: a warning fails the test.
TEST(ManPages, GroffWarnsOfNothing) {
  const std::vector<std::vector<std::string>> renderings = {
      {}, {"-Tutf8", "-rLL=78n"}, {"-Tutf8", "-rLL=80n"}};
  for (const std::string page : {"kova", "stocdup", "nomdup"})
    for (const auto& rendering : renderings) {
      std::vector<std::string> arguments = {"-ww", "-z", "-man"};
      arguments.insert(arguments.end(), rendering.begin(), rendering.end());
      arguments.push_back(page_path(page));
      auto groff = run("groff", arguments);
      std::string what = page + " " + (rendering.empty() ? "typeset" : rendering.back());
      EXPECT_EQ(groff.exit_code, 0) << what << ": " << groff.describe();
      EXPECT_EQ(groff.stderr_bytes, "") << what;
    }
}

// mandoc's checker finds nothing; each page carries the build's version and the
// copyright line of LICENSE.
TEST(ManPages, LintCleanWithTheBuildsVersionAndCopyright) {
  std::string copyright = support::read_file(source_dir + "/LICENSE");
  size_t line = copyright.find("\nCopyright (c) ");
  ASSERT_NE(line, std::string::npos);
  copyright = copyright.substr(line + 15, copyright.find('\n', line + 1) - line - 15);
  for (const std::string page : {"kova", "stocdup", "nomdup"}) {
    auto mandoc = run("mandoc", {"-T", "lint", "-W", "warning", page_path(page)});
    EXPECT_EQ(mandoc.exit_code, 0) << page << ": " << mandoc.describe();
    EXPECT_EQ(mandoc.stdout_bytes + mandoc.stderr_bytes, "") << page;
    std::string text = page_text(page);
    EXPECT_NE(text.find("\"kova " KOVA_VERSION "\""), std::string::npos) << page;
    EXPECT_NE(text.find("\n.SH COPYRIGHT\nCopyright \\(co " + copyright + ".\n"), std::string::npos)
        << page << " names not " << copyright;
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
