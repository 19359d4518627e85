// The parsers that turn the content answers (optional registration fields,
// game info, games owned, logo messages, news and challenge feeds) into the
// content records. The content parsers fill these; until then each answers
// its request with event 37 and "-1".
#pragma once

#include "zorb/core/Value.h"

namespace zorb {

void FillOptionalRegistrationFields(const Value& answer, int requestId, int resultCode);
void FillGetGameInfo(const Value& answer, int requestId, int resultCode);
void FillGetGamesOwned(const Value& answer, int requestId, int resultCode);
void FillLogoMessages(const Value& answer, int requestId, int resultCode);
void FillFeedItems(const Value& answer, int requestId, int resultCode, bool challenges);

} // namespace zorb
