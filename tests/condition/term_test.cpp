// condition/term_test.cpp: arithmetic terms and the substring operator through the
// term face: the fixed order of operations, texts and numbers, long texts and many
// slots, every message, and the operands a comparison resolves.
#include <cstring>
#include <string>

#include "cmdline/message.h"
#include "condition_fixture.h"
#include "datafile/numbers.h"
#include "platform/console.h"

namespace {

struct Case {
  const char* term;
  const char* expected;  // "R:<exact text of the number>", "S:<text>" or the message
};

const Case cases[] = {
    {"10-2-3", "R:5"},
    {"10+2-3", "R:9"},
    {"2*3/4", "R:1.5"},
    {"8/4/2", "R:1"},
    {"(1+2)*3", "R:9"},
    {"7", "R:7"},
    {"2.5", "R:2.5"},
    {"0-5", "R:-5"},
    {"1/3", "R:0.3333333333335"},  // rounded to the 6-byte real
    {"'XY'+'Z'-'YZ'", "S:XYZ"},
    {"'ABCB'-'B'", "S:ACB"},
    {"'AB'-''", "S:AB"},
    {"'it''s'", "S:its"},  // every quote goes
    {"NAME+'-'+CH", "S:AaBb-Q"},
    {"NAME+'x'", "S:AaBbx"},
    {"A*2+PRICE", "R:10.25"},
    {"A*2+0.5", "R:8.5"},
    {"L/A", "R:2.5"},
    {"BY-W", "R:-70"},
    {"@(NAME,2,2)", "S:aB"},
    {"@(NAME,3,9)", "S:Bb"},
    {"@(NAME,1,1)", "S:A"},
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
    {"A*10+@(NAME,2,1)*0", "Unknown identifier...(See @(NAME,2,1))"},  // "*" takes no substring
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
  void SetUp() override {
    ConditionTest::SetUp();
    fixture::set_record("A=4;L=10;BY=30;W=100;PRICE=2.25;NAME=AaBb;CH=Q");
  }
  // Compiled for the fields in use (none without a file in use) and evaluated on
  // the record buffer: "R:" or "S:" and the value, or the message shown.
  std::string evaluate_term(const std::string& text) {
    platform::virtual_console::clear_lines();
    cmdline::is_error = false;
    const datafile::FieldTable* table = datafile::is_open(support::file_in_use()) ? &support::file_in_use().table : nullptr;
    condition::Term term = condition::compile_term(text, table);
    EXPECT_FALSE(cmdline::is_error) << "compiling shows nothing";
    condition::RecordView view{table, support::file_in_use().record, 1, nullptr};
    condition::TermValue value;
    bool is_evaluated = condition::evaluate(term, view, value);
    EXPECT_EQ(is_evaluated, !cmdline::is_error);
    if (!is_evaluated) return last_message();
    EXPECT_EQ(value.type, condition::result_type(term));
    if (value.type == 'R') return "R:" + datafile::exact_real_text(value.number);
    return "S:" + std::string(value.text);
  }
};

TEST_F(TermTest, EvaluatesOrRefusesEachTerm) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    EXPECT_EQ(evaluate_term(c.term), c.expected);
  }
}

// The working text holds slot references of any length: a one-character operand
// in brackets can be replaced by slot 10 and beyond, up to the hundredth slot.
TEST_F(TermTest, SlotsAndTablesUpToTheirSizes) {
  std::string sum = "0";
  for (int k = 1; k <= 12; ++k) sum += "+(" + std::to_string(k % 10) + ")";
  EXPECT_EQ(evaluate_term(sum), "R:48");
  std::string hundred = "1";  // 25 operations of each kind
  for (int k = 0; k < 25; ++k) hundred += "*1/1+1-1";
  EXPECT_EQ(evaluate_term(hundred), "R:1");
  EXPECT_EQ(evaluate_term(hundred + "+1"), "Term too long (at most 100 results)....");
  std::string sums = "1";
  for (int k = 0; k < 30; ++k) sums += "+1";
  EXPECT_EQ(evaluate_term(sums), "R:31");
  EXPECT_EQ(evaluate_term(sums + "+1"), "Too many operators in term (at most 30 of a kind)....");
  std::string brackets = "(1)";  // 29 in the term, 30 with the wrapping ones
  for (int k = 1; k < 29; ++k) brackets += "+(1)";
  EXPECT_EQ(evaluate_term(brackets), "R:29");
  EXPECT_EQ(evaluate_term(brackets + "+(1)"), "Too many brackets in term (at most 30)....");
}

// The messages about a text slot end in a blank: on the screen it is written in
// the message colour like the rest.
TEST_F(TermTest, TextSlotMessagesEndInABlank) {
  support::fresh_console(false);
  condition::Term term = condition::compile_term("('A'+'B')*2", &support::file_in_use().table);
  condition::RecordView view{&support::file_in_use().table, support::file_in_use().record, 1, nullptr};
  condition::TermValue value;
  EXPECT_FALSE(condition::evaluate(term, view, value));
  ASSERT_TRUE(cmdline::is_error);
  int row = platform::virtual_console::cursor_row() - 1;
  std::string text = "Cannot multiply a string operand ";
  EXPECT_EQ(platform::virtual_console::row_bytes(row).substr(1, text.size()), text);
  uint8_t message_colour = platform::read_cell(row, 2).attribute;
  EXPECT_EQ(platform::read_cell(row, 1 + static_cast<int>(text.size())).attribute, message_colour);
  EXPECT_NE(platform::read_cell(row, 2 + static_cast<int>(text.size())).attribute, message_colour);
}

TEST_F(TermTest, NamesAreNoFieldsWithoutAFileInUse) {
  support::file_in_use().data_name = "";
  EXPECT_EQ(evaluate_term("NAME+'x'"), "Unknown identifier...(See NAME)");
  EXPECT_EQ(evaluate_term("2*3"), "R:6");
}

// The operand a comparison side resolves to: a field (its stored value), a quoted
// text (its outer quotes dropped), a number or a substring operator; and the
// refusal of a text that is none of them.
TEST_F(TermTest, ComparisonOperandsOfEachKind) {
  fixture::set_record("C=it''s");
  struct Row {
    const char* condition;
    const char* answer;
  };
  const Row rows[] = {
      {"(A=4)", "true"},
      {"(W=100)", "true"},
      {"(L=10)", "true"},
      {"(BY=30)", "true"},
      {"(PRICE=2.25)", "true"},
      {"(NAME='AaBb')", "true"},
      {"(CH='Q')", "true"},
      {"(C='it''s')", "true"},  // the inner quotes stay
      {"(PRICE<1.5E2)", "true"},
      {"(1.5E2=150)", "true"},
      {"(@(NAME,2,1)='a')", "true"},
      {"(A=5)", "false"},
      {"(A=1.5.2)", "Unknown identifier...(see 1.5.2).."},
      {"(NAME=@(NAME,1))", "@ requires two commas"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.condition);
    EXPECT_EQ(check(row.condition), "");
    EXPECT_EQ(evaluate(), row.answer);
  }
}

// One term evaluated on two records reads each view's own bytes, and only them.
TEST_F(TermTest, ReadsTheRecordOfItsView) {
  condition::Term text_term = condition::compile_term("NAME+'!'", &support::file_in_use().table);
  uint8_t other[datafile::max_record_length];
  std::memcpy(other, support::file_in_use().record, sizeof other);
  fixture::set_record("NAME=Zz");
  condition::TermValue value;
  condition::RecordView view{&support::file_in_use().table, support::file_in_use().record, 1, nullptr};
  ASSERT_TRUE(condition::evaluate(text_term, view, value));
  EXPECT_EQ(value.text, "Zz!");
  condition::RecordView other_view{&support::file_in_use().table, other, 2, nullptr};
  ASSERT_TRUE(condition::evaluate(text_term, other_view, value));
  EXPECT_EQ(value.text, "AaBb!");
  condition::Term number_term = condition::compile_term("A*10", &support::file_in_use().table);
  ASSERT_TRUE(condition::evaluate(number_term, other_view, value));
  EXPECT_EQ(value.number, 40);
}

}  // namespace
