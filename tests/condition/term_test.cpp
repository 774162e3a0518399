// condition/term_test.cpp: arithmetic terms and the substring operator: the fixed
// order of operations, texts and numbers, the result text, long texts and many
// slots, every message, and what is left in the registers and the value area.
#include <string>

#include "cmdline/message.h"
#include "condition_fixture.h"
#include "condition/scan.h"
#include "platform/console.h"

namespace {

// One string carries either outcome, so a wrong type letter, a wrong text and an unexpected
// refusal all fail in the same comparison.
struct Case {
  const char* term;
  const char* expected;  // "R:<result text>", "S:<text>" or the message
};

// The results fix the order of work. "10-2-3" gives 5, so equal operators go left to right.
// "'XY'+'Z'-'YZ'" gives XYZ because the minus is worked out first: 'YZ' is not in 'Z', which stays
// Z and is then joined to XY; plus first would leave X. Number results fill 11 columns, whole ones
// without decimals and others with four. A leading minus has an empty operand on its left, hence
// the message with nothing after "See".
const Case cases[] = {
    {"10-2-3", "R:          5"},
    {"10+2-3", "R:          9"},
    {"2*3/4", "R:     1.5000"},
    {"8/4/2", "R:          1"},
    {"(1+2)*3", "R:          9"},
    {"7", "R:          7"},
    {"2.5", "R:     2.5000"},
    {"0-5", "R:         -5"},
    {"1/3", "R:     0.3333"},
    {"'XY'+'Z'-'YZ'", "S:XYZ"},
    {"'ABCB'-'B'", "S:ACB"},
    {"'AB'-''", "S:AB"},
    {"'it''s'", "S:its"},  // every quote goes
    {"NAME+'-'+CH", "S:AaBb-Q"},
    {"A*2+PRICE", "R:    10.2500"},
    {"L/A", "R:     2.5000"},
    {"BY-W", "R:        -70"},
    {"@(NAME,2,2)", "S:aB"},
    {"@(NAME,0,2)", "S:Aa"},
    {"@(NAME,9,2)", "S:"},
    {"@(@(NAME,2,3),2,1)", "S:B"},
    {"@('A,B',1,1)", "S:A"},
    {"@((NAME),2,2)", "S:aB"},  // a bracket inside the text argument is counted
    {"@(NAME+'xyz',4,3)", "S:bxy"},
    {"@(NAME,$2,2)", "S:aB"},
    {"'ABCDEFGHIJKLMNOPQRSTUVWXYZ'+'0123456789'", "S:ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"},
    // Messages.
    {"-5", "Unknown identifier...(See )"},
    {"1E-5", "Unknown identifier...(See 1E)"},
    {"5/0", "Division by zero ...."},
    {"5/(A-4)", "Division by zero ...."},
    {"NAME*2", "Cannot multiply a string or a char field .. (See NAME)"},
    {"2*NAME", "Cannot multiply to a string or char field .. (See NAME)"},
    {"CH/2", "Cannot divide a string or a char field .. (See CH)"},
    {"2/NAME", "Cannot divide to a string or char field .. (See NAME)"},
    // (these four end in a blank, which the stream output drops; see below)
    {"('A'+'B')*2", "Cannot multiply a string operand"},
    {"2*('A'+'B')", "Cannot multiply to a string operand"},
    {"('A'+'B')/2", "Cannot divide a string operand"},
    {"2/('A'+'B')", "Cannot divide to a string operand"},
    {"XYZ/2", "Unknown identifier...See (XYZ)"},
    {"XYZ*2", "Unknown identifier...(See XYZ)"},
    {"'A'*2", "Unknown identifier...(See 'A')"},
    {"XYZ+1", "Unknown identifier...(See XYZ)"},
    {"XYZ", "Unknown identifier...(See XYZ)"},
    {"()", "Unknown identifier...(See )"},
    {"5+'A'", "Type of operands missmatch..."},
    {"NAME-1", "Type of operands missmatch..."},
    {"(1+2))*3", "Too many \")\""},
    {"1)+(2", "Too many \")\""},
    // A ")" that closes the term's own outer bracket early: the sub-expressions are
    // still worked out, and the first that fails gives the answer.
    {"''A)B'", "Unknown identifier...(See ''A)"},
    {")QTY'''", "Unknown identifier...(See )"},
    {"1)+(XYZ", "Unknown identifier...(See XYZ)"},
    {"((1+2)*3", "\")\" required ..."},
    {"@(NAME,1)", "@ requires two commas"},
    {"@(NAME,1,2,3)", "@ requires two commas"},
    {"@NAME,1,2", "\")\" required ..."},  // the "@" takes the wrapping ")"
    {"@(NAME,X,2)", "Numeric data expected...(see X)..."},
    {"@(NAME,1,Y)", "Numeric data expected...(see Y)..."},
    {"@(NAME,1,256)", "Substring start or length out of range...(see 256)..."},
    {"@(NAME,-1,2)", "Substring start or length out of range...(see -1)..."},
    {"@(PRICE,1,2)", "\"@\" requires a string operand..."},
    {"@(XYZ,1,2)", "Unknown identifier...(See XYZ)"},
    {"1E38*10", "Numeric overflow ...."},
};

class TermTest : public fixture::ConditionTest {
 protected:
  // The base set-up runs first, then the record the table relies on is filled in: L/A is 10/4 and
  // BY-W is 30-100.
  void SetUp() override {
    ConditionTest::SetUp();
    fixture::set_record("A=4;L=10;BY=30;W=100;PRICE=2.25;NAME=AaBb;CH=Q");
  }
  // Clears the console lines and the error flag before each term, so that a message returned here
  // belongs to this term and not to the one before it.
  std::string evaluate_term(const std::string& term) {
    platform::virtual_console::clear_lines();
    cmdline::is_error = false;
    char type = ' ';
    Str result;
    condition::term_evaluation(term, false, type, result);
    // After a refusal the type and result mean nothing for the test, so the flag is looked at
    // before either is used.
    if (cmdline::is_error) return last_message();
    return std::string(1, type) + ":" + result.str();
  }
};

TEST_F(TermTest, EvaluatesOrRefusesEachTerm) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    EXPECT_EQ(evaluate_term(c.term), c.expected);
  }
}

// Besides the result text, the evaluation leaves its value in stored form in the value area: a
// number as a 6-byte real (4*2+0.5 is 8.5), a text as a length byte and its characters.
TEST_F(TermTest, ValueAreaHoldsTheResult) {
  EXPECT_EQ(evaluate_term("A*2+0.5"), "R:     8.5000");
  EXPECT_EQ(datafile::real48_decode(datafile::current.value), 8.5);
  EXPECT_EQ(evaluate_term("NAME+'x'"), "S:AaBbx");
  // The literal is split after \x05 because A is a hex digit and would otherwise be taken into the
  // escape.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(datafile::current.value), 6), "\x05" "AaBbx");
}

// The same string is passed as term and as result, so the evaluation must not write the result
// while it still needs the term.
TEST_F(TermTest, ResultTextMayBeTheTermItself) {
  Str text = "NAME+'!'";
  char type = ' ';
  condition::term_evaluation(text, false, type, text);
  EXPECT_EQ(text, "AaBb!");
}

// The working text holds slot references of any length: a one-character operand
// in brackets can be replaced by slot 10 and beyond, up to the hundredth slot.
TEST_F(TermTest, SlotsAndTablesUpToTheirSizes) {
  std::string sum = "0";
  // k % 10 keeps each bracket to one character. The digits 1 to 9 add up to 45, then 0, 1 and 2
  // follow, which makes 48.
  for (int k = 1; k <= 12; ++k) sum += "+(" + std::to_string(k % 10) + ")";
  EXPECT_EQ(evaluate_term(sum), "R:         48");
  // Each round adds four operations, so 25 rounds fill exactly 100 result slots and leave the
  // value at 1; one more operation is refused.
  std::string hundred = "1";  // 25 operations of each kind
  for (int k = 0; k < 25; ++k) hundred += "*1/1+1-1";
  EXPECT_EQ(evaluate_term(hundred), "R:          1");
  EXPECT_EQ(evaluate_term(hundred + "+1"), "Term too long (at most 100 results)....");
  // Thirty plus signs join 31 ones. The limit counts operators of one kind, not operands, so the
  // next plus is the first refused.
  std::string sums = "1";
  for (int k = 0; k < 30; ++k) sums += "+1";
  EXPECT_EQ(evaluate_term(sums), "R:         31");
  EXPECT_EQ(evaluate_term(sums + "+1"), "Too many operators in term (at most 30 of a kind)....");
  std::string brackets = "(1)";  // 29 in the term, 30 with the wrapping ones
  for (int k = 1; k < 29; ++k) brackets += "+(1)";
  EXPECT_EQ(evaluate_term(brackets), "R:         29");
  EXPECT_EQ(evaluate_term(brackets + "+(1)"), "Too many brackets in term (at most 30)....");
}

// The messages about a text slot end in a blank: on the screen it is written in
// the message colour like the rest.
TEST_F(TermTest, TextSlotMessagesEndInABlank) {
  // This test needs the screen and not the line stream, since only screen cells keep the trailing
  // blank and its colour.
  support::fresh_console(false);
  char type = ' ';
  Str result;
  condition::term_evaluation("('A'+'B')*2", false, type, result);
  ASSERT_TRUE(cmdline::is_error);
  // The cursor has moved to the row below the message, so the message is one row up.
  int row = platform::virtual_console::cursor_row() - 1;
  std::string text = "Cannot multiply a string operand ";
  EXPECT_EQ(platform::virtual_console::row_bytes(row).substr(1, text.size()), text);
  uint8_t message_colour = platform::read_cell(row, 2).attribute;
  // Columns count from 1 and the message starts in column 2. Its 33 characters end in column 34,
  // which is the blank and must have the message colour; column 35 is the first beyond it and must
  // not.
  EXPECT_EQ(platform::read_cell(row, 1 + static_cast<int>(text.size())).attribute, message_colour);
  EXPECT_NE(platform::read_cell(row, 2 + static_cast<int>(text.size())).attribute, message_colour);
}

TEST_F(TermTest, NamesAreNoFieldsWithoutAFileInUse) {
  // Clearing the data name alone is enough to make NAME unknown, while terms made of numbers still
  // work.
  datafile::current.data_name = "";
  EXPECT_EQ(evaluate_term("NAME+'x'"), "Unknown identifier...(See NAME)");
  EXPECT_EQ(evaluate_term("2*3"), "R:          6");
}

// Side 1 fills the left register and side 2 the right one, and the other side must stay as it was.
// A length of 9 from position 3 of AaBb is cut to the two characters that are there.
TEST_F(TermTest, SubstringOperatorFillsTheRegisterOfItsSide) {
  Str result;
  condition::operands.left.text = "kept";
  condition::substring_operator("@(NAME,3,9)", 2, result);
  EXPECT_EQ(result, "Bb");
  EXPECT_EQ(condition::operands.right.type, 'S');
  EXPECT_EQ(condition::operands.right.text, "Bb");
  EXPECT_EQ(condition::operands.left.text, "kept");
  condition::substring_operator("@(NAME,1,1)", 1, result);
  EXPECT_EQ(condition::operands.left.text, "A");
}

// A quoted operand loses only its outer quotes here, so 'it''s' keeps its doubled quote; the
// whole-term evaluation drops every quote and gives its.
TEST_F(TermTest, OperandResolutionOfEachKind) {
  struct Resolution {
    const char* operand;
    char type;
    double number;
    const char* text;
  };
  const Resolution resolutions[] = {
      {"A", 'I', 4, ""},     {"W", 'W', 100, ""},  {"L", 'L', 10, ""},   {"BY", 'B', 30, ""},
      {"PRICE", 'R', 2.25, ""}, {"NAME", 'S', 0, "AaBb"}, {"CH", 'C', 0, "Q"},
      {"'it''s'", 'S', 0, "it''s"}, {"'", 'S', 0, ""}, {"1.5E2", 'R', 150, ""},
      {"@(NAME,2,1)", 'S', 0, "a"},
  };
  for (const Resolution& r : resolutions) {
    SCOPED_TRACE(r.operand);
    condition::operand_resolution(r.operand, 2);
    const condition::OperandRegister& reg = condition::operands.right;
    EXPECT_EQ(reg.type, r.type);
    // Only the member that goes with the type is compared; the 0 or empty text in the other column
    // is a filler.
    if (datafile::is_numeric_type(r.type)) EXPECT_EQ(reg.number, r.number);
    else EXPECT_EQ(reg.text, r.text);
  }
  struct Refusal {
    const char* operand;
    const char* message;
  };
  const Refusal refusals[] = {
      {"1.5.2", "Unknown identifier...(see 1.5.2).."},
      {"@NAME,1,2", "@ requires blanckets"},
      {"@(NAME,1)", "@ requires two commas"},
  };
  // Called directly, the resolver gives its own messages: "@NAME,1,2" is refused for its missing
  // brackets, where the full term evaluation reports a required ")".
  for (const Refusal& r : refusals) {
    platform::virtual_console::clear_lines();
    cmdline::is_error = false;
    condition::operand_resolution(r.operand, 1);
    EXPECT_EQ(last_message(), r.message);
  }
}

TEST(OperatorScan, FindsOperatorsOutsideQuotesAndSubstrings) {
  EXPECT_TRUE(condition::operator_scan("A+'x+y'+@(B+C,1,2)+D", '+'));
  const uint8_t* plus = condition::operator_positions.plus;
  // Positions count from 1. The plus signs at 5, inside the quotes, and at 12, inside the
  // substring brackets, are passed over.
  EXPECT_EQ(std::vector<int>(plus, plus + 3), (std::vector<int>{2, 8, 19}));
  EXPECT_FALSE(condition::operator_scan("'a-b'", '-'));
  EXPECT_FALSE(condition::operator_scan("@(A-B,1,2)", '-'));
  // The scan takes up again after the closing bracket, so an operator behind a substring still
  // counts.
  EXPECT_TRUE(condition::operator_scan("@(A,1,2)*2", '*'));
}

}  // namespace
