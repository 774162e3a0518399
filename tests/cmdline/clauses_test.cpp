// cmdline/clauses_test.cpp: the scope and FIELD/FOR extractions on argument texts,
// one row per case: the clause texts, the NEXT count, what is left over and how
// many times the NEXT message was shown; and the text given is left as it was.
#include "cmdline/clauses.h"

#include <gtest/gtest.h>

#include "cmdline/message.h"
#include "platform/virtual_console.h"
#include "support/virtual/kova_session.h"

namespace {

struct Case {
  const char* argument;
  const char* scope;
  int64_t count;
  const char* field;
  const char* condition;
  const char* left;
  int messages;  // "Not Numeric Field Following 'NEXT'..." lines, and the error flag
};

const Case cases[] = {
    {"FIELD NAME,PRICE FOR (PRICE>10) NEXT 5", "NEXT 5", 5, "NAME,PRICE", "(PRICE>10)", "", 0},
    {"NEXT 5 FOR (PRICE>10) FIELD NAME,PRICE", "NEXT 5", 5, "NAME,PRICE", "(PRICE>10)", " ", 0},
    {"FOR (PRICE>10) FIELD NAME,PRICE NEXT 5", "NEXT 5", 5, "NAME,PRICE", "(PRICE>10)", "", 0},
    {"FIELD NAME , PRICE ; QTY", "", 0, "NAME,PRICE;QTY", "", "", 0},
    {"FOR (NAME = 'A  B')", "", 0, "", "(NAME='A  B')", "", 0},
    {"ALL", "ALL", 0, "", "", "", 0},
    {"ALL FIELD A", "ALL", 0, "A", "", " ", 0},
    {"FOR (A>1) ALL", "ALL", 0, "", "(A>1)", "", 0},
    // A field name that starts with ALL after a blank is taken for the scope.
    {"FIELD ALLOC", "ALL", 0, "OC", "", "", 0},
    {"NEXT 1X2", "NEXT 1X2", 0, "", "", "", 1},
    // A word after NEXT is collected in place of digits: one message per letter.
    {"NEXT FOR (A>1)", "NEXT FOR", 0, "", "", " (A>1)", 3},
    {"NEXT ", "NEXT ", 0, "", "", "", 0},
    {"NEXT", "", 0, "", "", "NEXT", 0},
    {"FOR(A>1)", "", 0, "", "", "FOR(A>1)", 0},
    // Past 32 bits the count is 0; the scope text holds 15 characters, so the
    // rest of the digits stays behind.
    {"NEXT 99999999999", "NEXT 9999999999", 99999999999, "", "", "9", 0},  // record counts are 64-bit
    {"NEXT 99999999999999999999", "NEXT 9999999999", 0, "", "", "9999999999", 0},  // past 63 bits
    {"NEXT 2147483647", "NEXT 2147483647", 2147483647, "", "", "", 0},
    // The keywords are found inside quotes too.
    {"FOR (N='FIELD X')", "", 0, "X')", "(N='", "", 0},
    {"FIELD A FOR ", "", 0, "A", "", "", 0},
    {"TO X FIELD A", "", 0, "A", "", "TO X ", 0},
};

TEST(Clauses, ExtractionTable) {
  for (const Case& c : cases) {
    support::fresh_console(true);
    const cmdline::ArgumentText argument = c.argument;
    const cmdline::Extraction cut = cmdline::clause_extraction(argument);
    const cmdline::Clauses& clauses = cut.clauses;
    const auto& lines = platform::virtual_console::lines();
    EXPECT_EQ(argument, c.argument);
    EXPECT_EQ(clauses.scope_text, c.scope) << c.argument;
    EXPECT_EQ(clauses.next_count, c.count) << c.argument;
    EXPECT_EQ(cut.is_failed, c.messages > 0) << c.argument;
    EXPECT_EQ(cmdline::is_error, c.messages > 0) << c.argument;
    EXPECT_EQ(lines.size(), static_cast<size_t>(c.messages)) << c.argument;
    for (const auto& line : lines) EXPECT_EQ(line, " Not Numeric Field Following 'NEXT'...");
    if (c.messages > 0) continue;  // a command stops after a failed scope
    EXPECT_EQ(clauses.field_text, c.field) << c.argument;
    EXPECT_EQ(clauses.for_text, c.condition) << c.argument;
    EXPECT_EQ(cut.rest, c.left) << c.argument;
  }
}

}  // namespace
