// The answers of the identity states (user ids, encrypted token, profile,
// device id): the ids taken, the requests that waited for them released or
// sent again, and the events their callers wait for.
#pragma once

#include "zorb/core/Value.h"

namespace zorb {

// Whether a state's answer is an identity answer (user ids, encrypted
// token, profile, device id) that HandleIdentityAnswer takes.
bool IsIdentityState(int state);
// The answer of an identity state: `answer` is the decoded body (null when
// it was not JSON), `code` its result code.
void HandleIdentityAnswer(int state, const Value* answer, int code, int requestId);

} // namespace zorb
