// records/question.h: the Y/N questions of the data commands.
#pragma once
#include <string_view>

namespace records {

// Shows question as one highlighted line and waits for Y or N (either case); Esc
// answers N, every other key is passed over. True for Y.
bool ask_yes_no(std::string_view question);

}  // namespace records
