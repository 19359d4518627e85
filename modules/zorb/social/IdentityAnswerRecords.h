// The small readings the identity answers share: the numbers, truth values
// and dates of XML texts, and the records the results carry.
#pragma once

#include "zorb/core/IdentityAvatar.h"
#include "zorb/core/IdentityEmailOptInStatus.h"
#include "zorb/core/SocialUser.h"
#include "zorb/core/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorb {

// A text's leading integer (blanks, then a sign and digits), 0 without one.
int TextIntValue(std::string_view text);
int64_t TextLongLongValue(std::string_view text);
// True when the text starts (after blanks, a sign and zeros) with "Y", "y",
// "T", "t" or a digit 1 to 9.
bool TextBoolValue(std::string_view text);
// "EEE MMM d HH:mm:ss zzz yyyy" (English names; the zone "UTC", "GMT" with
// or without an offset, or one of the American zones), seconds since 1970;
// none when the text does not match.
std::optional<double> ParseGalleryDate(std::string_view text);

// The records as results carry them: a social user in the form the chains
// read, with its friend flag; the e-mail opt-in status.
Value AnswerUserValue(const SocialUser& user);
Value EmailOptInValue(const IdentityEmailOptInStatus& status);

} // namespace zorb
