// The in-app message answer (state 24): the message kept and shown, or
// reported. The in-app message handling fills this; until then it answers
// with event 37 and "-1".
#pragma once

#include "zorb/core/Value.h"

namespace zorb {

void HandleMessageAnswer(const Value* answer, int resultCode, int requestId);

} // namespace zorb
