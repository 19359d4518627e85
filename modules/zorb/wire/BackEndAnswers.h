// The game back-end's answers (back-end users and tokens, leaderboards,
// friends' stats, achievements, back-end ids): XML read by node path, and the
// stream-post template, which is JSON.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorb {

// Handles the answer of a back-end state (54 to 70 but 69) and returns 0.
// The friends' stats by list answer (state 60) releases the response queue
// its dispatch held, whatever the answer holds.
int SocialResponse_CallBack(int state, const std::string& body, int unused, int requestId);

// The seconds an expiration text "d:h:mm:ss" stands for (blanks around it
// cut), read by its separators: none for a text shorter than 9 characters (the answer then
// names no expiry), 0 for one that is not four whole numbers, so that the
// token counts as expiring now.
std::optional<long long> SecondsToExpiration(std::string_view expiration);

// The back-end user id of a resource path: the path without its "/users/"
// prefix; none when nothing is left after it.
std::optional<std::string> BackEndUserIdOfUri(const std::string& uri);

} // namespace zorb
