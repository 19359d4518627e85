// The core's flat entries that carry a templated text or go to a social
// network: a templated push notification to another user, the two
// message-template requests, the contacts and friends lookups, the social
// network's log-in and log-out and the more-games panel. Each returns its
// request id before any event for it. Main thread only.
#pragma once

#include "zorb/core/Value.h"

#include <optional>
#include <string>

namespace zorb {

// Overrides (name to text) and custom entries may be absent (null). Without
// a target user nothing is sent and event 90 answers.
int SendPushNotification(const std::optional<std::string>& targetUserId, const std::optional<std::string>& templateCode,
                         const Value* overrides, const Value* customValues);
// A wall post on a friend's page; the body has "overrideValues" only when
// there are overrides.
int PublishStreamPostFriend(const std::optional<std::string>& friendId,
                            const std::optional<std::string>& templateTypeCode, const Value* overrides);
// Answers 96 or 97; "overrideValues" always present.
int GetMessageTemplate(const std::optional<std::string>& templateTypeCode, const Value* overrides);
int GetGoogleContacts(const std::string& accountName, const std::string& password);
// Without a connection or a social-network user: 66 with "-1001"; a fresh
// cached list: 79 with "friendsList"; else the agent fetches.
int GetFacebookFriends();
// Waits for the application id (asking the director once) when neither an
// agent nor the id exists yet.
int FBLogin();
// Without an agent: 70 at once.
int FBLogout();
int ShowMoreGames(const std::string& context);

// A social-network log-in waits for the application id from the director.
bool IsWaitingForFacebookLogin();
void SetWaitingForFacebookLogin(bool waiting);

} // namespace zorb
