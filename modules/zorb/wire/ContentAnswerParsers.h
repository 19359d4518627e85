// The parsers that turn the content answers (optional registration fields,
// game info, games owned, logo messages, news and challenge feeds) into the
// content records and send each answer's done event with the result code as
// text. Records travel in events as dictionaries under the answer's own keys,
// their fields typed as the records hold them; a missing list is an empty
// one, and a missing or mistyped key leaves its field empty, 0 or false.
#pragma once

#include "zorb/core/Value.h"

namespace zorb {

// Event 244 to the owner with "optionalRegistrationFieldsData".
void FillOptionalRegistrationFields(const Value& answer, int requestId, int resultCode);
// Event 182 with "gamesData", keyed by the decimal sell id (a later entry of
// a sell id replaces an earlier one); each game's picture is fetched ahead.
void FillGetGameInfo(const Value& answer, int requestId, int resultCode);
// Event 180 with the answer's "games" as "uids".
void FillGetGamesOwned(const Value& answer, int requestId, int resultCode);
// Event 172 with "logoMessagesData", keyed by message type (the last of a
// type wins).
void FillLogoMessages(const Value& answer, int requestId, int resultCode);
// Merges a feed that is not empty into the social cache, drops former
// friends' feeds, then event 160 with "challengesFeedData" (this answer's
// list) or event 43 with "newsFeedData" (the cache's current page).
void FillFeedItems(const Value& answer, int requestId, int resultCode, bool challenges);

} // namespace zorb
