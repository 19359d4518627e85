// The in-app message answer (state 24): the message is queued in the user
// info with its buttons in the user's language, then shown or handed to
// the caller.
#pragma once

#include "zorb/core/Value.h"

#include <string>

namespace zorb {

void HandleMessageAnswer(const Value* answer, int resultCode, int requestId);

// The message buttons' words in a language (its two-letter code); a code
// without its own words gets the English ones.
struct MessageButtonWords {
    const char* m_Yes;
    const char* m_No;
    const char* m_Cancel;
};
MessageButtonWords MessageButtonWordsFor(const std::string& languageCode);

} // namespace zorb
