// records/replacement_test.cpp: the replacement clause compiler, one FIELD text per
// row: the entries it makes (kind, text, offsets, source type, substring bounds),
// the order the source forms are tried in, every message, and what the table holds
// after a failure.
#include <string>
#include <vector>

#include "cmdline/message.h"
#include "datafile/data_fixture.h"
#include "datafile/open_file.h"
#include "records/commands/replacement.h"

namespace {

// NUME S 11 @0, PRET I 2 @11, B B 1 @13, W W 2 @14, L L 4 @16, R R 6 @20, C C 1 @26,
// XWITHY S 5 @27 (a name holding WITH).
const std::vector<fixture::Field> fields = fixture::packed({{"NUME", 'S', 11, 0},
                                                            {"PRET", 'I', 2, 0},
                                                            {"B", 'B', 1, 0},
                                                            {"W", 'W', 2, 0},
                                                            {"L", 'L', 4, 0},
                                                            {"R", 'R', 6, 0},
                                                            {"C", 'C', 1, 0},
                                                            {"XWITHY", 'S', 5, 0}});

// An entry as "kind|text|target offset/size|source offset/size|source type|start,length".
std::string describe(const records::ReplacementEntry& e) {
  return std::string(e.kind.view()) + "|" + std::string(e.text.view()) + "|" +
         std::to_string(e.target_offset) + "/" + std::to_string(e.target_size) + "|" +
         std::to_string(e.source_offset) + "/" + std::to_string(e.source_size) + "|" + e.source_type +
         e.target_type + "|" + std::to_string(e.start) + "," + std::to_string(e.length);
}

struct Case {
  const char* field_text;
  std::vector<std::string> entries;  // described, in table order
  std::string message;               // the last line shown; empty: none
  int count = -1;                    // the entry count when it differs from entries
};

class Compiler : public fixture::DataTest {
 protected:
  void SetUp() override {
    fixture::DataTest::SetUp();
    ASSERT_TRUE(dir.write_file("T.str", fixture::structure_bytes(fields)));
    ASSERT_TRUE(dir.write_file("T.DAT", ""));
    ASSERT_TRUE(datafile::open_data_file(support::file_in_use(), dir.file("T.DAT"), dir.file("T.str")));
  }
};

TEST_F(Compiler, EntriesAndMessagesByTargetType) {
  const std::vector<Case> cases = {
      {"", {}, ""},
      // Constants keep the text as written; quoted ones lose their quotes, not their case.
      {"PRETWITH5,NUMEWITH'Ion'", {"C|5|11/2|0/0| I|0,0", "C|Ion|0/11|0/0| S|0,0"}, ""},
      {"PRETWITH$1F", {"C|$1F|11/2|0/0| I|0,0"}, ""},
      {"RWITH-1.5E3", {"C|-1.5E3|20/6|0/0| R|0,0"}, ""},
      // A negative number is a term for I and B targets only.
      {"PRETWITH-5", {"E|-5|11/2|0/0| I|0,0"}, ""},
      {"BWITH-5", {"E|-5|13/1|0/0| B|0,0"}, ""},
      {"LWITH-5,WWITH-5", {"C|-5|16/4|0/0| L|0,0", "C|-5|14/2|0/0| W|0,0"}, ""},
      {"PRETWITHPRET*2", {"E|PRET*2|11/2|0/0| I|0,0"}, ""},
      // Every numeric target takes a term once its source is neither a field nor
      // a number (L, W and R took none before: "Different data types "); a real
      // number for a whole-number target is still refused.
      {"LWITHL*2", {"E|L*2|16/4|0/0| L|0,0"}, ""},
      {"WWITHW+PRET,RWITHR*1.1", {"E|W+PRET|14/2|0/0| W|0,0", "E|R*1.1|20/6|0/0| R|0,0"}, ""},
      {"LWITH-1.5", {}, " Different data types", 1},
      {"WWITH2.0", {}, " Different data types", 1},
      // A string target: "+" and "-" outside quotes make a term, "*" does not.
      {"NUMEWITHNUME+'x'", {"E|NUME+'x'|0/11|0/0| S|0,0"}, ""},
      {"NUMEWITH'a+b'", {"C|a+b|0/11|0/0| S|0,0"}, ""},
      {"NUMEWITHNUME*2", {}, " Unknown identifier (NUME*2)", 1},
      // Fields: the name is tried before the number; the type must fit.
      {"CWITHNUME,NUMEWITHC", {"F||26/1|0/11|SC|0,0", "F||0/11|26/1|CS|0,0"}, ""},
      {"RWITHB,RWITHPRET,RWITHL,RWITHW,RWITHR",
       {"F|B|20/6|13/1|BR|0,0", "F|PRET|20/6|11/2|IR|0,0", "F|L|20/6|16/4|LR|0,0",
        "F|W|20/6|14/2|WR|0,0", "F|R|20/6|20/6|RR|0,0"},
       ""},
      {"LWITHL,PRETWITHW,BWITHB", {"F|L|16/4|16/4| L|0,0", "F|W|11/2|14/2| I|0,0", "F|B|13/1|13/1| B|0,0"}, ""},
      {"BWITHPRET", {}, " Different data types.Can't make the replacement", 1},
      {"WWITHPRET", {}, " Different data types.Can't make the replacement", 1},
      {"NUMEWITHPRET", {}, " Different data types.Can't make the replacement", 1},
      {"LWITHABC", {}, " Different data types", 1},
      {"RWITH1.5X", {}, " Different data types", 1},
      {"NUMEWITHABC", {}, " Unknown identifier (ABC)", 1},
      {"NUMEWITH", {}, " Unknown identifier ()", 1},
      // Substrings of a field or of a quoted constant; the bounds keep their low byte.
      {"NUMEWITH@(NUME,2,3)", {"@F|NUME|0/11|0/11| S|2,3"}, ""},
      {"NUMEWITH@('abc',2,258)", {"@C|abc|0/11|0/0| S|2,2"}, ""},
      {"CWITH@(C,1,1)", {"@F|C|26/1|26/1| C|1,1"}, ""},
      {"NUMEWITH@(C,1,1)", {}, " C is not a string", 1},
      {"NUMEWITH@(PRET,1,1)", {}, " PRET is not a string", 1},
      {"NUMEWITH@(ABC,1,1)", {}, " ABC is not a string", 1},
      {"NUMEWITH@(NUME,2)", {}, " @ requires two commas", 1},
      // A comma inside quotes belongs to the text, as in terms and conditions.
      {"NUMEWITH@('a,b',1,1)", {"@C|a,b|0/11|0/0| S|1,1"}, ""},
      {"NUMEWITH@('a',1,1,1)", {}, " @ requires two commas", 1},
      {"NUMEWITH@NUME,2,3)", {}, " @ requires blanckets", 1},
      {"NUMEWITH@(NUME,X,3)", {}, " Numeric data expected", 1},
      // The splitter cuts at every comma outside "@(...)", quotes or not.
      {"NUMEWITH'a,b'", {}, " Unknown identifier ('a)", 1},
      {"NUMEWITH@(NUME,1,2),PRETWITH1", {"@F|NUME|0/11|0/11| S|1,2", "C|1|11/2|0/0| I|0,0"}, ""},
      // The target ends at the first WITH; the entries before a failure stay.
      {"XWITHYWITH'a'", {}, " X is not a field", 0},
      {"PRETWITH1,QWITH2", {"C|1|11/2|0/0| I|0,0"}, " Q is not a field", 1},
      {"PRETWITH1,PRET2", {"C|1|11/2|0/0| I|0,0"}, " WITH expected", 1},
  };
  for (const Case& c : cases) {
    support::fresh_console(true);
    cmdline::is_error = false;
    records::Replacements made;
    records::replacement_compile(support::file_in_use().table, c.field_text, made);
    int count = c.count >= 0 ? c.count : static_cast<int>(c.entries.size());
    EXPECT_EQ(made.count, count) << c.field_text;
    for (size_t i = 0; i < c.entries.size() && i < made.count; ++i)
      EXPECT_EQ(describe(made.entries[i]), c.entries[i]) << c.field_text;
    EXPECT_EQ(cmdline::is_error, !c.message.empty()) << c.field_text;
    EXPECT_EQ(lines().empty() ? "" : lines().back(), c.message) << c.field_text;
  }
}

}  // namespace
