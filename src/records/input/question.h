// records/input/question.h: the Y/N questions of the data commands.
#pragma once
#include <string>
#include <string_view>

namespace records {

// Shows question as one highlighted line and waits for Y or N (either case); Esc
// answers N, every other key is passed over. True for Y. In stream mode the answer
// is the next whole line: Y or N (either case), or Esc alone for N; any other line
// is taken as N with "Expected Y or N, got "LINE": taken as N...." (error flag set).
bool ask_yes_no(std::string_view question);

// The same with other answers: one of letters (upper case, typed in either case),
// returned upper case, or 0 for Esc. In stream mode any other line answers 0 with
// "Expected T, F or D, got "LINE": " + other + "...." (error flag set).
char ask_letter(std::string_view question, std::string_view letters, std::string_view other);

// "WHAT NAME exists. Overwrite it ? (Y/N)" (what: "File " or "Structure file ");
// true for Y.
bool ask_overwrite(std::string_view name, std::string_view what = "File ");
// True when nothing is at name, or the overwrite question is answered Y.
bool may_overwrite(const std::string& name, std::string_view what = "File ");

}  // namespace records
