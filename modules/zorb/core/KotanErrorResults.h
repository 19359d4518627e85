// Server error answers of the social services turned into the SDK's
// standard error object, so that every caller reads one shape of error.
#pragma once

#include "zorb/core/Value.h"

namespace zorb {

// Leaves nothing and a dictionary that already has "errorCode" as they
// are; any other answer becomes the standard error object whose code is
// the text of "error" when present, else of "resultCode", and whose reason
// is "message".
void AutoFormatKotanErrorResults(Value* results);
// The same, given the answer: the error object it formats to.
Value AutoFormatKotanErrorResults(const Value& answer);

} // namespace zorb
