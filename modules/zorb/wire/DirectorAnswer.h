// The director's answers: the direction (service addresses, ids, upgrade
// switches), the sell-id status, the defensive switches and the ad-tracking
// answers.
#pragma once

#include "zorb/core/Value.h"

#include <optional>

namespace zorb {

bool IsDirectorState(int state);
// When the last direction was answered (the main thread's clock), none
// before the first.
std::optional<double>& LastDirectionAnswerTime();
// `answer` is the decoded body (null when it was not JSON), `code` its
// result code.
void HandleDirectorAnswer(int state, const Value* answer, int code, int requestId);

} // namespace zorb
