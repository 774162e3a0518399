// tests/screen/field_editors_test.cpp: the six typed field editors driven by key
// scripts on the virtual console: values, redraws, range retries, navigation
// flags and the click. Fields sit at row 10, column 20 of the whole screen.
#include <gtest/gtest.h>

#include <string>

#include "cmdline/navigation.h"
#include "datafile/numbers.h"
#include "platform/console.h"
#include "platform/virtual_console.h"
#include "screen/field_editors.h"
#include "screen/field_editors_test_hooks.h"
#include "screen/screen_test.h"
#include "support/typed_values.h"
#include "support/virtual/kova_session.h"

namespace {

namespace vc = platform::virtual_console;
using screen_test::cells;
using screen_test::runs_to_return;

constexpr int row = 10, column = 20;

enum class Kind { integer, word, byte, whole_long };

const char* kind_name(Kind kind) {
  switch (kind) {
    case Kind::integer: return "integer";
    case Kind::word: return "word";
    case Kind::byte: return "byte";
    case Kind::whole_long: return "long";
  }
  return "?";
}

// The navigation flags as letters: E escape, B step back, F step forward.
std::string flags() {
  std::string letters;
  if (cmdline::navigation.is_escape) letters += 'E';
  if (cmdline::navigation.is_step_back) letters += 'B';
  if (cmdline::navigation.is_step_forward) letters += 'F';
  return letters;
}

class FieldEditors : public ::testing::Test {
 protected:
  void SetUp() override {
    support::fresh_console();
    platform::window(1, 1, platform::screen_columns, platform::screen_rows);
    // Every editor must clear what an earlier input left.
    cmdline::navigation = {true, true, true};
  }
};

template <typename Value>
int64_t run_editor(void (*editor)(Value, int, int, int, Value&), int64_t value, int width) {
  Value result = 0;
  editor(static_cast<Value>(value), row, column, width, result);
  return result;
}

int64_t run_whole(Kind kind, int64_t value, int width) {
  switch (kind) {
    case Kind::integer: return run_editor(screen::integer_editor, value, width);
    case Kind::word: return run_editor(screen::word_editor, value, width);
    case Kind::byte: return run_editor(screen::byte_editor, value, width);
    case Kind::whole_long: return run_editor(screen::long_editor, value, width);
  }
  return 0;
}

TEST_F(FieldEditors, WholeNumberFieldsLeftAndStored) {
  struct Case {
    Kind kind;
    int64_t value;
    int width;
    const char* keys;
    int64_t result;
    const char* flags;
    int bells;
    const char* shown;  // the field after return, from column 20
  } cases[] = {
      {Kind::integer, 42, 5, "7{Enter}", 7, "", 0, ":    7:"},
      {Kind::integer, 42, 5, "-5{Enter}", -5, "", 0, ":   -5:"},
      {Kind::integer, 42, 5, "5-3{Enter}{Enter}", 42, "", 1, ":   42:"},  // no number: rejected
      {Kind::byte, 10, 5, "+{Enter}7{Enter}", 7, "", 1, ":    7:"},
      {Kind::integer, 42, 5, "99999{Enter}", 42, "", 1, ":   42:"},  // rejected, from 42
      {Kind::integer, 42, 6, "-32768", -32768, "", 0, ":-32768:"},  // last cell finishes
      {Kind::integer, 42, 5, "123{Esc}", 123, "E", 0, ":  123:"},
      {Kind::integer, 42, 6, "40000{Esc}{Enter}", 42, "E", 1, ":    42:"},  // E stays
      {Kind::integer, 42, 5, "{Up}", 42, "B", 0, ":   42:"},
      {Kind::integer, 42, 5, "{Down}", 42, "F", 0, ":   42:"},
      {Kind::integer, 42, 5, "{Left}", 42, "B", 0, ":   42:"},
      {Kind::integer, 42, 5, "5{Left}{Left}", 5, "B", 0, ":    5:"},  // typing kept
      {Kind::integer, 42, 5, "{Right}{Right}{Right}{Right}{Right}", 42, "", 0, ":   42:"},
      {Kind::integer, 42, 5, "{x109}{x109}{x109}{x109}{x107}8{Enter}", 8, "", 0, ":    8:"},
      {Kind::integer, 42, 5, "{F5}1", 41, "", 0, ":   41:"},  // typed into the last cell
      {Kind::integer, 42, 5, "{F3}9{Enter}", 9, "", 0, ":    9:"},
      {Kind::integer, 42, 5, "{F7}{F2}7{Enter}", 7, "", 0, ":    7:"},  // F7 beyond w
      {Kind::integer, 42, 5, "a {BS}{Home}{Enter}", 42, "", 0, ":   42:"},  // ignored
      {Kind::word, 7, 5, "-1{Enter}{Enter}", 7, "", 1, ":    7:"},
      {Kind::word, 7, 5, "65535", 65535, "", 0, ":65535:"},
      {Kind::word, 7, 5, "65536{Enter}", 7, "", 1, ":    7:"},
      {Kind::byte, 10, 5, "300{Enter}{Enter}5{Enter}", 5, "", 2, ":    5:"},
      {Kind::byte, 10, 5, "255{Enter}", 255, "", 0, ":  255:"},
      {Kind::whole_long, 5, 12, "99999999999{Enter}1{Enter}", 1, "", 1, ":           1:"},
      {Kind::whole_long, 5, 12, "-2147483648{Enter}", -2147483648LL, "", 0,
       ": -2147483648:"},
  };
  for (const Case& c : cases) {
    SetUp();
    int64_t result = 0;
    ASSERT_TRUE(runs_to_return(c.keys, [&] { result = run_whole(c.kind, c.value, c.width); }))
        << kind_name(c.kind) << " " << c.keys;
    std::string label = std::string(kind_name(c.kind)) + " " + std::to_string(c.value) + " " +
                        c.keys;
    EXPECT_EQ(result, c.result) << label;
    EXPECT_EQ(flags(), c.flags) << label;
    EXPECT_EQ(vc::bell_count(), c.bells) << label;
    EXPECT_EQ(cells(row, column, std::string(c.shown).size()), c.shown) << label;
    EXPECT_EQ(vc::keys_left(), 0) << label;
  }
}

// The field while the editor still waits: what is drawn and where the cursor is.
TEST_F(FieldEditors, WholeNumberFieldsWhileTyping) {
  struct Case {
    Kind kind;
    int64_t value;
    int width;
    const char* keys;
    const char* shown;
    int cursor_column;
    int bells;
  } cases[] = {
      {Kind::integer, 42, 5, "", ":   42:", 21, 0},
      {Kind::integer, 42, 5, "7", ":7    :", 22, 0},        // the first key blanks the rest
      {Kind::integer, 42, 5, "{F3}", ":   42:", 23, 0},
      {Kind::integer, 42, 5, "{F3}9", ":  9  :", 24, 0},    // left of the cursor stays
      {Kind::integer, 42, 5, "99999", ":   42:", 21, 1},    // rejected: a new attempt
      {Kind::byte, 10, 5, "300{Enter}", ":  300:", 21, 1},  // starts from the rejected text
      {Kind::whole_long, 5, 12, "99999999999{Enter}", ": 99999999999:", 21, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_FALSE(runs_to_return(c.keys, [&] { run_whole(c.kind, c.value, c.width); }));
    std::string label = std::string(kind_name(c.kind)) + " " + c.keys;
    EXPECT_EQ(cells(row, column, std::string(c.shown).size()), c.shown) << label;
    EXPECT_EQ(vc::cursor_row(), row) << label;
    EXPECT_EQ(vc::cursor_column(), c.cursor_column) << label;
    EXPECT_EQ(vc::bell_count(), c.bells) << label;
  }
}

TEST_F(FieldEditors, WithoutDelimitersTheValueStartsAtTheColumn) {
  screen::is_delimited = false;
  EXPECT_FALSE(runs_to_return("", [] { run_whole(Kind::integer, 42, 5); }));
  EXPECT_EQ(cells(row, column, 7), "   42  ");
  EXPECT_EQ(vc::cursor_column(), 20);
  SetUp();
  screen::is_delimited = false;
  double result = 0;
  ASSERT_TRUE(
      runs_to_return("1{Enter}", [&] { screen::real_editor(3.14, row, column, 8, 2, result); }));
  EXPECT_EQ(cells(row, column, 9), "    1.00 ");
  // The string editor always shows its colons.
  SetUp();
  screen::is_delimited = false;
  Str text;
  ASSERT_TRUE(
      runs_to_return("{Enter}", [&] { screen::string_editor("AB", row, column, 2, text); }));
  EXPECT_EQ(cells(row, column, 4), ":AB:");
}

TEST_F(FieldEditors, EveryKeyClicksOnce) {
  ASSERT_TRUE(runs_to_return("{F3}9{Enter}", [] { run_whole(Kind::integer, 42, 5); }));
  const std::vector<int>& tones = vc::tones();
  ASSERT_EQ(tones.size(), 6u);  // an extended key clicks once, after its 0
  for (size_t i = 0; i < tones.size(); i += 2) {
    EXPECT_GE(tones[i], 0);
    EXPECT_LE(tones[i], 999);
    EXPECT_EQ(tones[i + 1], 0);
  }
}

// A typed real comes back as the 6-byte real holds it, as every number read from text.
double as_stored(double value) {
  double rounded = 0;
  EXPECT_TRUE(datafile::round_to_real48(value, rounded));
  return rounded;
}

TEST_F(FieldEditors, RealFields) {
  struct Case {
    double value;
    const char* keys;
    double result;
    const char* flags;
    const char* shown;
  } cases[] = {
      {3.14, "1{Enter}", 1, "", ":    1.00:"},
      {3.14, "12.5{Enter}", 12.5, "", ":   12.50:"},
      {3.14, "12{Right}{Right}{Right}.5{Enter}", 12, "", ":   12.00:"},  // cut at a blank
      {3.14, "12{Right}{Right}{Right}7{Enter}", 12, "", ":   12.00:"},  // point cell
      {3.14, "1.2.3{Enter}", as_stored(1.2), "", ":    1.20:"},  // a second point is dropped
      {3.14, ".5{Enter}", 0.5, "", ":    0.50:"},
      {3.14, "-{Enter}{Enter}", 3.14, "", ":    3.14:"},  // no number: a beep, then from 3.14
      {3.14, "7{Esc}", 7, "E", ":    7.00:"},
      {3.14, "{Right}{Right}{Right}{Right}{Right}{Esc}", 3.14, "E", ":    3.14:"},
      {3.14, "{Down}", 3.14, "F", ":    3.14:"},
      {3.14, "{Up}", 3.14, "B", ":    3.14:"},
      {3.14, "{Left}", 3.14, "B", ":    3.14:"},
      {3.14, "{F8}{Right}", 3.14, "", ":    3.14:"},  // Right on the last cell
      {3.14, "{F8}9", as_stored(3.19), "", ":    3.19:"},      // typed into the last cell
      // A value nobody typed in comes back exactly, not rounded by its display.
      {2.71828, "{Enter}", 2.71828, "", ":    2.72:"},
      {2.71828, "{Right}{Left}{Esc}", 2.71828, "E", ":    2.72:"},
  };
  for (const Case& c : cases) {
    SetUp();
    double result = -1;
    std::string label = std::to_string(c.value) + " " + c.keys;
    ASSERT_TRUE(
        runs_to_return(c.keys, [&] { screen::real_editor(c.value, row, column, 8, 2, result); }))
        << label;
    EXPECT_EQ(result, c.result) << label;
    EXPECT_EQ(flags(), c.flags) << label;
    EXPECT_EQ(cells(row, column, std::string(c.shown).size()), c.shown) << label;
  }
}

// The texts of the typed-value table the keys can type, each typed and then
// Enter: a value is stored as every other path stores it; a refused one beeps and
// the field starts again, where a 1 is then taken.
TEST_F(FieldEditors, TypedValuesReadAsEveryPathReadsThem) {
  for (const typed_values::TypedValue& typed : typed_values::table) {
    if (!typed_values::is_typable(typed)) continue;
    SetUp();
    const std::string label = typed_values::describe(typed);
    const bool is_refused = typed.reading != typed_values::number;
    const std::string keys = std::string(typed.text) + "{Enter}" + (is_refused ? "1{Enter}" : "");
    const int width = static_cast<int>(std::string_view(typed.text).size()) + 1;
    // The old letters through their one-call editors, every letter through the
    // editor of its field type; either way the value as the field would store it.
    uint8_t stored[16] = {};
    double result = -99;
    ASSERT_TRUE(runs_to_return(keys, [&] {
      switch (typed.type) {
        case 'I': result = static_cast<double>(run_whole(Kind::integer, 0, width)); break;
        case 'W': result = static_cast<double>(run_whole(Kind::word, 0, width)); break;
        case 'B': result = static_cast<double>(run_whole(Kind::byte, 0, width)); break;
        case 'L': result = static_cast<double>(run_whole(Kind::whole_long, 0, width)); break;
        case 'R': screen::real_editor(0, row, column, 12, 2, result); break;
        default: {
          screen::FieldEditor editor = screen::number_editor(typed.type, datafile::whole_number(0), row, column,
                                                             datafile::is_whole_type(typed.type) ? width : 12, 2);
          screen::edit_field(editor);
          ASSERT_TRUE(datafile::store_value(typed.type, editor.result, stored)) << label;
          return;
        }
      }
      ASSERT_TRUE(datafile::encode_number(typed.type, result, stored)) << label;
    })) << label;
    typed_values::TypedValue one{"1", typed.type, typed_values::number, typed.type == 'Y' ? 10000.0L : 1.0L};
    const std::string expected = typed_values::stored_bytes(is_refused ? one : typed);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored), expected.size()), expected) << label;
    EXPECT_EQ(vc::bell_count(), is_refused ? 1 : 0) << label;
    EXPECT_EQ(vc::keys_left(), 0) << label;
  }
}

TEST_F(FieldEditors, RealFieldWhileTyping) {
  struct Case {
    const char* keys;
    const char* shown;
    int cursor_column;
  } cases[] = {
      {"", ":    3.14:", 21},
      {"1", ":1    .  :", 22},  // the point stands in its cell after the first key
      {"12{Right}{Right}{Right}", ":12   .  :", 26},
      {"12{Right}{Right}{Right}7", ":12   .  :", 26},  // a digit on the point cell: nothing
      {"12{Right}{Right}{Right}.5", ":12   .5 :", 28},
  };
  for (const Case& c : cases) {
    SetUp();
    double result = 0;
    EXPECT_FALSE(
        runs_to_return(c.keys, [&] { screen::real_editor(3.14, row, column, 8, 2, result); }));
    EXPECT_EQ(cells(row, column, 10), c.shown) << c.keys;
    EXPECT_EQ(vc::cursor_column(), c.cursor_column) << c.keys;
  }
}

TEST_F(FieldEditors, StringFields) {
  struct Case {
    const char* keys;
    const char* result;
    const char* flags;
    const char* shown;
  } cases[] = {
      {"{Right}{Right}{BS}{Enter}", "ACDE ", "", ":ACDE :"},
      {"{BS}{Enter}", "ABCDE", "", ":ABCDE:"},  // nothing before the first place
      {"{Right}{Right}{^G}{Enter}", "ABDE ", "", ":ABDE :"},
      {"{^V}{Right}{Right}X{Enter}", "ABXCD", "", ":ABXCD:"},  // insert mode
      {"{Right}{Right}X{Enter}", "ABXDE", "", ":ABXDE:"},      // overwrite mode
      {"{F3}Q{Enter}", "ABQDE", "", ":ABQDE:"},
      {"{F5}Z", "ABCDZ", "", ":ABCDZ:"},  // typed into the last cell
      {"{F5}{Right}", "ABCDE", "", ":ABCDE:"},
      {"{F6}{F10}{Enter}", "ABCDE", "", ":ABCDE:"},  // places beyond the width: nothing
      {"{Right}X{Esc}", "AXCDE", "E", ":AXCDE:"},
      {"{Right}{Up}", "ABCDE", "B", ":ABCDE:"},
      {"{Right}{Left}{Left}", "ABCDE", "B", ":ABCDE:"},
      {"{Down}", "ABCDE", "F", ":ABCDE:"},
  };
  for (const Case& c : cases) {
    SetUp();
    Str result;
    ASSERT_TRUE(
        runs_to_return(c.keys, [&] { screen::string_editor("ABCDE", row, column, 5, result); }))
        << c.keys;
    EXPECT_EQ(result.str(), c.result) << c.keys;
    EXPECT_EQ(flags(), c.flags) << c.keys;
    EXPECT_EQ(cells(row, column, 7), c.shown) << c.keys;
    EXPECT_EQ(vc::keys_left(), 0) << c.keys;
  }
}

TEST_F(FieldEditors, StringFieldCursorFollowsTheEdit) {
  Str result;
  EXPECT_FALSE(runs_to_return("{Right}{Right}{BS}",
                              [&] { screen::string_editor("ABCDE", row, column, 5, result); }));
  EXPECT_EQ(cells(row, column, 7), ":ACDE :");
  EXPECT_EQ(vc::cursor_column(), 22);  // on the C
  EXPECT_EQ(result.str(), "ACDE ");
}

TEST_F(FieldEditors, SameVariableAsValueAndResult) {
  int16_t number = 42;
  ASSERT_TRUE(
      runs_to_return("{Enter}", [&] { screen::integer_editor(number, row, column, 5, number); }));
  EXPECT_EQ(number, 42);
  double real = 2.71828;
  ASSERT_TRUE(
      runs_to_return("{Enter}", [&] { screen::real_editor(real, row, column, 8, 2, real); }));
  EXPECT_EQ(real, 2.71828);
  Str text = "ABC";
  ASSERT_TRUE(
      runs_to_return("X{Enter}", [&] { screen::string_editor(text, row, column, 3, text); }));
  EXPECT_EQ(text.str(), "XBC");
}

// The editors one key at a time, as the grid of BROWSE drives them: what each key
// did (g go on, d done, m moved, c cancelled), the flags and the value the field
// was left with. A key after the field was left changes nothing.
TEST_F(FieldEditors, KeyHandlersTellWhatEachKeyDid) {
  using screen::EditorType;
  struct Case {
    EditorType type;
    const char* keys;
    const char* outcomes;
    const char* flags;
    const char* value;  // the result as text
  } cases[] = {
      {EditorType::integer, "7{Enter}", "gd", "", "7"},
      {EditorType::integer, "99999{Enter}{Enter}", "ggggg" "g" "d", "", "42"},  // refused: a new attempt
      {EditorType::integer, "40000{Esc}{Enter}", "ggggg" "g" "c", "E", "42"},  // Esc outlives the attempt
      {EditorType::integer, "12{Up}", "ggm", "B", "12"},
      {EditorType::integer, "{Down}", "m", "F", "42"},
      {EditorType::integer, "{Left}", "m", "B", "42"},
      {EditorType::integer, "3{Esc}", "gc", "E", "3"},
      {EditorType::integer, "{F6}1", "gd", "", "41"},  // typed into the last cell
      {EditorType::integer, "7{Enter}8", "gdd", "", "7"},  // left: the 8 does nothing
      {EditorType::byte, "300{Enter}{Enter}5{Enter}", "ggg" "g" "g" "gd", "", "5"},
      {EditorType::real, "1.5{Enter}", "gggd", "", "1.5"},
      {EditorType::real, "{Right}{Left}{Left}", "ggm", "B", "3.14"},
      {EditorType::string, "XY{Enter}", "ggd", "", "XYCDE"},
      {EditorType::string, "{F5}Z", "gd", "", "ABCDZ"},
      {EditorType::string, "X{Esc}", "gc", "E", "XBCDE"},
      {EditorType::string, "{Down}", "m", "F", "ABCDE"},
  };
  for (const Case& c : cases) {
    SetUp();
    screen::FieldEditor editor =
        c.type == EditorType::string ? screen::string_field_editor("ABCDE", row, column, 5)
        : c.type == EditorType::real ? screen::real_number_editor(3.14, row, column, 8, 2)
                                     : screen::whole_number_editor(c.type, c.type == EditorType::byte ? 10 : 42, row,
                                                                   column, 6);
    screen::draw(editor);
    screen_test::push_script(c.keys);
    std::string outcomes;
    while (vc::keys_left() > 0) {
      screen::EditOutcome outcome = screen::handle_key(editor, screen::read_whole_key());
      outcomes += "gdmc"[static_cast<int>(outcome)];
    }
    cmdline::navigation = editor.left_with;
    std::string value = c.type == EditorType::string ? editor.text.str()
                        : c.type == EditorType::real ? std::to_string(editor.real_result)
                                                     : std::to_string(editor.whole_result);
    std::string expected = c.type == EditorType::real ? std::to_string(std::stod(c.value)) : c.value;
    EXPECT_EQ(outcomes, c.outcomes) << c.keys;
    EXPECT_EQ(flags(), c.flags) << c.keys;
    EXPECT_EQ(value, expected) << c.keys;
    EXPECT_EQ(editor.is_left, std::string(c.outcomes).back() != 'g') << c.keys;
  }
}

// draw() shows the field as it stands, so a view that was drawn over (a resize)
// can show a field again mid-edit; place_cursor() puts the cursor where the next
// key acts.
TEST_F(FieldEditors, DrawShowsTheFieldAsItStands) {
  struct Case {
    bool is_string;
    const char* keys;
    const char* shown;
    int cursor_column;
  } cases[] = {
      {false, "", ":    42:", 21},
      {false, "7", ":7     :", 22},
      {false, "{F3}9", ":  9   :", 24},
      {true, "", ":ABCDE:", 21},
      {true, "{Right}Q", ":AQCDE:", 23},
  };
  for (const Case& c : cases) {
    SetUp();
    screen::FieldEditor editor = c.is_string
                                     ? screen::string_field_editor("ABCDE", row, column, 5)
                                     : screen::whole_number_editor(screen::EditorType::integer, 42, row, column, 6);
    screen_test::push_script(c.keys);
    while (vc::keys_left() > 0) screen::handle_key(editor, screen::read_whole_key());
    platform::window(1, 1, platform::screen_columns, platform::screen_rows);
    platform::clear_window();
    screen::draw(editor);
    screen::place_cursor(editor);
    EXPECT_EQ(cells(row, column, std::string(c.shown).size()), c.shown) << c.keys;
    EXPECT_EQ(vc::cursor_column(), c.cursor_column) << c.keys;
    EXPECT_EQ(vc::cursor_row(), row) << c.keys;
  }
}

}  // namespace
