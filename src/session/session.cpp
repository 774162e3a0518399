// session/session.cpp: the one pointer to the session of this kova.
#include "session/session.h"

#include <cassert>

namespace session {
namespace {

// The one global of the session: a pointer, so that the shell owns the session
// itself and the commands cannot outlive it unnoticed (see the invariant at
// active()).
Session* attached = nullptr;

}  // namespace

void attach(Session& session) { attached = &session; }

void detach() { attached = nullptr; }

Session& active() {
  assert(attached != nullptr && "a command ran without a session");
  return *attached;
}

}  // namespace session
