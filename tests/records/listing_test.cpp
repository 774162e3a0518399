// records/listing_test.cpp: LIST, DISPLAY, COUNT, SUM, "?", GO and SKIP in stream
// mode on the all-types file the Pascal program writes: every type as listed, the
// FIELD lists, FOR conditions, the scopes and their end positions, the totals, the
// terms, the moves and their bounds, and the messages of these commands.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "records/commands/commands.h"
#include "records/records_fixture.h"

namespace {

using Lines = std::vector<std::string>;
using records_fixture::AllTypesTest;

struct Case {
  const char* input;  // after USE ALLTYPES
  Lines lines;
};

class Listing : public AllTypesTest {
 public:
  void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(run(c.input), c.lines) << c.input;
  }
};

const std::string header = "         CODE LETTER  DELTA COUNT       TOTAL          PRICE NAME";
const Lines all_rows = {
    "      1     0 A      -32768 65535 -2147483648              0",
    "      2   255 z       32767     0  2147483647              1 ABC",
    "      3     7 é          -1     1          -1           -2.5 HELLO WORL",
    "      4     1        -12345 40000  -123456789           3.14 étΘ",
    "      5     2 #           0 12345           0    10000000000  lead",
    "      6     3 q         100     2           5         -0.001 x",
    // The Pascal writer cut the last bit of 123456.789: the listing shows the value
    // stored, in the fewest digits that give those bytes back.
    "      7     4 r        -100     3           6 123456.7889999 yz",
};

Lines with_header(const Lines& rows, const std::string& head = header) {
  Lines lines = {head};
  lines.insert(lines.end(), rows.begin(), rows.end());
  return lines;
}

TEST_F(Listing, ListShowsEveryTypeThenStandsAtTheEnd) {
  Lines expected = with_header(all_rows);
  expected.push_back(" End of file....");  // DISPLAY after LIST: no current record
  EXPECT_EQ(run("LIST\nDISPLAY\n"), expected);
  // The scope is the whole file from record 1, wherever the position was.
  EXPECT_EQ(run("GO 5\nLIST ALL\n"), with_header(all_rows));
}

TEST_F(Listing, DisplayShowsTheCurrentRecordAndDoesNotMove) {
  EXPECT_EQ(run("GO 3\nDISPLAY\nDISPLAY FIELD NAME;CODE\n? CODE\n"),
            (Lines{header, all_rows[2], "         CODE NAME", "      3     7 HELLO WORL",
                   "          7"}));
}

TEST_F(Listing, MarkedRecordsCarryAStar) {
  // The mark list holds record numbers 5 and 2 (in no order) and one partial entry.
  ASSERT_TRUE(dir.write_file("alltypes.mrk", std::string("\x05\0\0\0\x02\0\0\0\x07", 9)));
  check({
      {"LIST FIELD CODE NEXT 5\n",
       {"         CODE", "      1     0", "      2*  255", "      3     7", "      4     1", "      5*    2"}},
      {"COUNT FOR (*)\n", {"2 records."}},
      {"GO 5\nDISPLAY FIELD NAME\n", {"         NAME", "      5*  lead"}},
  });
}

TEST_F(Listing, FieldListsSelectInStructureOrder) {
  check({
      {"LIST FIELD NAME,CODE NEXT 2\n",
       {"         CODE NAME", "      1     0", "      2   255 ABC"}},
      {"LIST NEXT 1 FIELD CODE ; DELTA\n", {"         CODE  DELTA", "      1     0 -32768"}},
      {"LIST FIELD PRICE,PRICE NEXT 1\n", {"                  PRICE", "      1               0"}},
      {"LIST FIELD CODE,XX\n", {" Invalid field name..( see XX..."}},
  });
  // A lower-case name in quotes reaches the lookup as typed, and no field has it.
  EXPECT_EQ(run("LIST FIELD 'code'\n"), Lines{" Invalid field name..( see 'code'..."});
}

TEST_F(Listing, ForConditionsSelectRecords) {
  check({
      {"LIST FOR (DELTA<0) FIELD DELTA\n",
       {"          DELTA", "      1  -32768", "      3      -1", "      4  -12345", "      7    -100"}},
      {"LIST FIELD NAME FOR (NAME$'HELLO WORLD')\n", {"         NAME", "      3  HELLO WORL"}},
      {"COUNT FOR (COUNT>=40000)OR(CODE=255)\n", {"3 records."}},
      {"LIST FOR (LETTER='q') AND (PRICE<0) FIELD CODE\n", {"         CODE", "      6     3"}},
      {"COUNT FOR (TOTAL=0)\n", {"1 records."}},
      // Computed texts on both sides, each side its own value.
      {"COUNT FOR (NAME+'x'=NAME+'y')\n", {"0 records."}},
      {"COUNT FOR (NAME+'x'<NAME+'y')\n", {"7 records."}},
      {"COUNT FOR (LETTER+NAME=NAME+LETTER)\n", {"1 records."}},  // record 1's NAME is empty
      {"LIST FIELD CODE FOR (@(NAME,2,1)=@(LETTER+'BC',2,1))\n", {"         CODE", "      2   255"}},
  });
  // The engine's messages end the command at the first record.
  EXPECT_EQ(run("LIST FOR (XYZ=1)\nCOUNT FOR (NAME>1)\n"),
            (Lines{header, " Unknown identifier...(see XYZ)..",
                   " Types of operands missmatch...(see NAME,1)..."}));
  EXPECT_EQ(run("COUNT FOR NAME\n"), Lines{" FOR requires \"(\"..."});
  // A term failing further on (10/DELTA at record 5): the rows before it first.
  EXPECT_EQ(run("LIST FOR (10/DELTA>0) FIELD CODE\n"),
            (Lines{"         CODE", "      2   255", " Division by zero ...."}));
}

// A number beyond the 6-byte real can never be compared: the condition (or term)
// is refused when it is compiled, before a header or a record is written.
TEST_F(Listing, ANumberBeyondTheRealIsRefusedBeforeAnyOutput) {
  const Lines refusal = {" Number out of range...(See 1E39)"};
  check({
      {"LIST FOR (PRICE<1E39)\n", refusal},
      {"LIST FIELD CODE FOR (PRICE+1<1E39)\n", refusal},
      {"LIST FOR (CODE=1)OR(PRICE<1E39+1)\n", refusal},
      {"COUNT FOR (PRICE<1E39)\n", refusal},
      {"COPY TO C CSV FOR (1E39>PRICE)\n", refusal},
      {"REPLACE FIELD DELTA WITH DELTA+1E39\n", refusal},
      {"LIST FIELD CODE FOR (PRICE>1E38)\n", {"         CODE"}},  // within the real: no record
  });
  EXPECT_FALSE(std::filesystem::exists(dir.file("C.CSV")));
}

// A command whose condition fails, at its first record or further on, leaves the
// position where it was; here record 3. 10/DELTA divides by zero at record 5.
TEST_F(Listing, AFailedCommandLeavesThePositionAsItWas) {
  const std::string current = "      3     7";
  struct Failure {
    const char* command;
    const char* message;
  } failures[] = {
      {"LIST FOR (DELTA<-5) FIELD CODE", " Unknown identifier...(See )"},
      {"LIST FOR (10/DELTA>0) FIELD CODE", " Division by zero ...."},
      {"COUNT FOR (10/DELTA>0)", " Division by zero ...."},
      {"SUM FIELD CODE FOR (10/DELTA>0)", " Division by zero ...."},
      {"DELETE FOR (10/DELTA>0)", " Division by zero ...."},
      {"RECALL FOR (10/DELTA>0)", " Division by zero ...."},
      {"COPY TO C FOR (10/DELTA>0)", " Division by zero ...."},
      {"SORT TO S ON CODE FOR (10/DELTA>0)", " Division by zero ...."},
      {"TOTAL ON CODE TO T FOR (10/DELTA>0)", " Division by zero ...."},
      {"REPLACE FIELD CODE WITH 9 FOR (10/DELTA>0)", " Division by zero ...."},
  };
  for (const Failure& f : failures) {
    Lines lines = run(std::string("GO 3\n") + f.command + "\nDISPLAY FIELD CODE\n");
    ASSERT_GE(lines.size(), 3u) << f.command;
    EXPECT_EQ(lines[lines.size() - 3], f.message) << f.command;
    EXPECT_EQ(lines.back(), current) << f.command;
  }
}

TEST_F(Listing, ScopesAndWhereTheyLeaveThePosition) {
  check({
      // NEXT 3 on the second-to-last record lists two and stops at the end.
      {"GO 6\nLIST NEXT 3 FIELD CODE\nDISPLAY FIELD CODE\n",
       {"         CODE", "      6     3", "      7     4", " End of file...."}},
      // NEXT n leaves the position after the last record it read.
      {"GO 2\nLIST NEXT 2 FIELD CODE\nDISPLAY FIELD CODE\n",
       {"         CODE", "      2   255", "      3     7", "         CODE", "      4     1"}},
      {"GO 6\nCOUNT NEXT 5\n", {"2 records."}},
      // COUNT without a condition leaves the position, and so the record a term
      // reads, where a walk over every record of its scope would.
      {"GO 2\nCOUNT NEXT 2\n? CODE\nDISPLAY FIELD CODE\n", {"2 records.", "          1", "         CODE", "      4     1"}},
      {"GO 2\nCOUNT NEXT 2 FOR (CODE>=0)\n? CODE\n", {"2 records.", "          1"}},
      {"GO 2\nCOUNT\n? CODE\nDISPLAY FIELD CODE\n", {"7 records.", "          0", " End of file...."}},
      {"GO BOTT\nSKIP\nCOUNT NEXT 2\nCOUNT\n", {"0 records.", "7 records."}},
      {"GO BOTT\nSKIP\nLIST NEXT 2 FIELD CODE\n", {"         CODE"}},
  });
}

TEST_F(Listing, TotalsOfNumericFields) {
  check({
      {"SUM\n",
       {"CODE                            272", "DELTA                        -12347",
        "COUNT                        117886", "TOTAL                    -123456780",
        "PRICE                 10000123458.4"}},
      {"SUM FIELD PRICE FOR (PRICE>0)\n", {"PRICE                 10000123460.9"}},
      {"GO 2\nSUM FIELD DELTA,CODE NEXT 2\n",
       {"CODE                            262", "DELTA                         32766"}},
      {"SUM FIELD CODE,NAME\n", {" Not a numeric field..( see NAME..."}},
  });
}

TEST_F(Listing, TermsOnTheCurrentRecordAndConstants) {
  check({
      {"? 1+2\n? 10/4\n? 'ab'+'C'\n", {"          3", "        2.5", "abC"}},
      {"GO 2\n? NAME\n? CODE*2\n? @(NAME,2,2)\n", {"ABC", "        510", "BC"}},
      {"GO 3\n? PRICE\n", {"       -2.5"}},
      // At the end of the file there is no record: fields are empty and zero.
      {"GO BOTT\nSKIP\n? NAME+'!'\n? CODE+1\n", {"!", "          1"}},
      {"? 5/0\n", {" Division by zero ...."}},
      // An empty result is an empty line, so a script reading a line per "?" keeps step.
      {"? ''\n? @('AaBb',9,2)\n?\n? 1\n", {"", "", "", "          1"}},
      {"GO BOTT\nSKIP\n? NAME\n? 2\n", {"", "          2"}},
      {"? ''a)b'\n? )QTY'''\n", {" Unknown identifier...(See ''A)", " Unknown identifier...(See )"}},
  });
  EXPECT_EQ(records_fixture::stream_lines(dir.path(), "? 6*7\n"), Lines{"         42"});
}

// "?" reads the record the panel shows from the file, whatever the record buffer
// holds, and leaves the position where it was; at the end of the file it reads
// nothing.
TEST_F(Listing, QuestionReadsTheShownRecordFromTheFileInPlace) {
  support::fresh_console(true);
  ASSERT_TRUE(datafile::open_data_file(support::file_in_use(), dir.file("alltypes.dat"), dir.file("alltypes.str")));
  const int64_t length = support::file_in_use().table.record_length;
  datafile::set_data_position(support::file_in_use(), length);  // record 2
  std::memset(support::file_in_use().record, 0x55, sizeof support::file_in_use().record);
  for (const char* term : {"CODE*2", "@(NAME,1,2)+'!'"}) {
    records_fixture::run_command(records::print_command, term);
    EXPECT_EQ(datafile::data_position(support::file_in_use()), length) << term;
  }
  datafile::set_data_position(support::file_in_use(), 7 * length);
  records_fixture::run_command(records::print_command, "CODE+1");
  EXPECT_EQ(datafile::data_position(support::file_in_use()), 7 * length);
  EXPECT_FALSE(cmdline::is_error);
  datafile::file_closing(support::file_in_use());
  EXPECT_EQ(platform::virtual_console::lines(), (Lines{"        510", "AB!", "          1"}));
}

// A real whose shortest text needs more than LIST's 14 columns: LIST gives fewer
// digits, DISPLAY (one record, no column to keep) and "?" its exact text, which a
// FOR condition finds; DISPLAY's column grows to hold it, within a row and in its
// header alike.
TEST(ExactReals, DisplayAndQuestionShowWhatListMayShorten) {
  support::TempDir dir;
  records_fixture::write_data_file(dir, "E", {{"R", 'R', 6}, {"TINY", 'R', 6}, {"N", 'S', 4}},
                                   {{"-0.918703343982", "1.5E-12", "a"}, {"2.5", "0", "b"}});
  struct Case {
    const char* input;  // after USE E
    Lines lines;
  } cases[] = {
      {"LIST FIELD R\n", {"                      R", "      1  -0.91870334398", "      2             2.5"}},
      {"GO 1\nDISPLAY\n",
       {"                       R            TINY N", "      1  -0.918703343982 0.0000000000015 a"}},
      {"GO 2\nDISPLAY\n", {"                      R           TINY N", "      2             2.5              0 b"}},
      {"GO 1\n? R\n? TINY\n? R*2\n", {"-0.918703343982", "0.0000000000015", "-1.837406687964"}},
      {"COUNT FOR (R=0-0.918703343982)\n", {"1 records."}},
      {"COUNT FOR (TINY=0.0000000000015)\n", {"1 records."}},
      {"COUNT FOR (R=0-0.91870334398)\n", {"0 records."}},  // LIST's shorter text is another value
  };
  for (const Case& c : cases)
    EXPECT_EQ(records_fixture::stream_lines(dir.path(), std::string("USE E\n") + c.input), c.lines) << c.input;
}

TEST_F(Listing, GoAndSkipStayWithinTheFile) {
  const char* const show = "DISPLAY FIELD CODE\n";
  struct Move {
    std::string moves;
    Lines lines;  // what the moves say, then the record DISPLAY shows
  } moves[] = {
      {"GO 4\n", {"      4     1"}},
      {"GO $5\n", {"      5     2"}},
      {"GO 0\n", {" Record out of range....", "      1     0"}},
      {"GO 3\nGO 8\n", {" Record out of range....", "      3     7"}},
      {"GO -1\n", {" Record out of range....", "      1     0"}},
      {"GO BOTT\n", {"      7     4"}},
      {"GO BOTTOM\n", {"      7     4"}},
      {"GO BOT\n", {" Numeric data expected...(see BOT)...", "      1     0"}},
      {"GO 5\nGO TOP\n", {"      1     0"}},
      {"GO 4\nSKIP\n", {"      5     2"}},
      {"GO 4\nSKIP -2\n", {"      2   255"}},
      {"GO 4\nSKIP -99\n", {"      1     0"}},
      {"GO 4\nSKIP 3\n", {"      7     4"}},
      {"GO BOTT\nSKIP\nSKIP -1\n", {"      7     4"}},
      {"SKIP X\n", {" Numeric data expected...(see X)...", "      1     0"}},
  };
  for (const Move& m : moves) {
    Lines expected = m.lines;
    expected.insert(expected.end() - 1, "         CODE");
    EXPECT_EQ(run(m.moves + show), expected) << m.moves;
  }
  EXPECT_EQ(run("GO 4\nSKIP 4\n" + std::string(show)), Lines{" End of file...."});
}

TEST_F(Listing, RefusedClausesAndLeftoverText) {
  check({
      {"LIST NEXT X\n", {" Not Numeric Field Following 'NEXT'..."}},
      {"LIST NEXT 0\n", {" NEXT requires a number above 0..( see NEXT 0..."}},
      {"LIST NEXT\n", {" Sintax error..( see NEXT..."}},
      {"LIST CODE\n", {" Sintax error..( see CODE..."}},
      {"DISPLAY ALL\n", {" Sintax does not require \"ALL\"..."}},
      {"DISPLAY FOR (CODE=1)\n", {" Sintax does not require \"FOR\"..."}},
      {"COUNT FIELD CODE\n", {" Sintax does not require \"FIELD\"..."}},
  });
}

TEST(DataCommands, NeedAFileInUse) {
  support::TempDir dir;
  for (const char* line : {"LIST", "DISPLAY", "GO 1", "SKIP", "COUNT", "SUM"}) {
    EXPECT_EQ(records_fixture::stream_lines(dir.path(), std::string(line) + "\n"),
              Lines{" No file in use...."})
        << line;
  }
}

TEST_F(Listing, UseAloneClosesTheFile) {
  EXPECT_EQ(run("USE\nLIST\n"), Lines{" No file in use...."});
  EXPECT_FALSE(datafile::is_open(support::file_in_use()));
}

}  // namespace

// A real whose shortest exact text is wider than the 14 columns of its field is
// listed in as many digits as fit, so no row leaves the header's columns.
TEST(ListingReals, EveryValueStaysInItsColumn) {
  struct Case {
    std::string stored;  // the value written into the file
    std::string shown;   // as LIST shows it, right-aligned in 14 columns
  } cases[] = {
      {"0.3333333333333333", "0.333333333333"},
      {"-0.3333333333333333", "-0.33333333333"},
      {"1.234567890123E-30", "1.23456789E-30"},
      {"-1.7E38", "-1.7E38"},
      {"123456789012.5", "123456789012.5"},
      {"0.25", "0.25"},
  };
  support::TempDir dir;
  std::vector<std::vector<std::string>> rows;
  for (const Case& c : cases) rows.push_back({c.stored, "n"});
  records_fixture::write_data_file(dir, "R", {{"V", 'R', 6}, {"T", 'S', 2}}, rows);
  std::vector<std::string> expected = {"                      V T"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::string number = std::to_string(i + 1);
    expected.push_back(std::string(7 - number.size(), ' ') + number + "  " +
                       std::string(14 - cases[i].shown.size(), ' ') + cases[i].shown + " n");
  }
  EXPECT_EQ(records_fixture::stream_lines(dir.path(), "USE R\nLIST\n"), expected);
}
