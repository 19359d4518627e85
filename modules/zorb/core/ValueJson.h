// JSON text to the SDK's value type and back: server answers arrive as JSON
// and request bodies leave as it.
#pragma once

#include "zorb/core/Value.h"

#include <string>
#include <string_view>

namespace zorb {

// Arrays and objects nested deeper than this are refused: answers are shallow, and a deeper
// text is damaged or hostile.
inline constexpr int kMaxJsonDepth = 64;

// Parses `text` into `out`; false (and `out` null) when the text is not one
// well-formed JSON value or nests deeper than kMaxJsonDepth. Numbers become
// numbers; null becomes a null value.
bool ParseJson(std::string_view text, Value& out);

// The JSON text of `value`, keys in their sorted order. Bytes are written as
// their Base64 text; a number that is not finite as null.
std::string ToJson(const Value& value);

} // namespace zorb
