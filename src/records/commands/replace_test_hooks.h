// records/commands/replace_test_hooks.h: the plain twin of REPLACE's block write, for the tests
// that hold the two equal; no command calls it.
#pragma once
#include "records/commands/commands.h"

namespace records {

// REPLACE as replace_command does it, but with each replaced record written on
// its own as soon as it is replaced, instead of a block's records in one write.
void replace_record_by_record(session::Session& session, const Arguments& arguments);

}  // namespace records
