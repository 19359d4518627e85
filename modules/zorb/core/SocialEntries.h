// The core's flat entries that talk to the social identity module rather
// than queuing core states: the module's requests (a refusal becomes an error
// event under a fresh id, so every caller gets an id and an answer), the
// log-in and log-out entries, and small readers of the social cache and the
// social info object. All run on the main thread, unless a comment says
// otherwise.
#pragma once

#include "zorb/core/SocialUser.h"
#include "zorb/core/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace zorb {

// Who may see a part of the profile: 0 nobody, 1 friends, 2 everybody.
using MTX_UserRelation = int;

// The code of the error event a refused module call answers with.
inline constexpr int kSocialModuleRefusedCode = -21003;

// Starts the social module when it is not running.
void CheckKOTANStarted();

// The module's requests. Each starts the module first (but
// `ReportUserPrivate`) and answers the module's request id; a refusal of the
// module (-1 not started, -2 nobody logged in) answers instead a fresh id
// whose error event (named by each) carries "-21003".
// 249; `issue` is not passed on.
int ReportUserPrivate(const std::string& nodusId, int issue, const std::string& message,
                      const std::string& details);
int SetProfilePrivacy(MTX_UserRelation relation);                 // 267
int GetProfilePrivacyPrivate();                                   // 185
int CheckProfileVisibilityPrivate(const std::string& nodusId);    // 265
int ChangeEmailVisibility(MTX_UserRelation relation);             // 237
int ChangeDiscoverableByEmail(bool discoverable);                 // 235
int GetEmailOptInStatus();                                        // 179
int GetFrontEndGalleries(const std::string& gallery);             // 231
int ChangeDiscoverableByFacebookStatus(bool discoverable);        // 227
int GetDiscoverableByFacebookStatus();                            // 225
int UnblockUser(const std::string& nodusId);                      // 219
int BlockUser(const std::string& nodusId);                        // 217
// Invitation and friend ids are decimal texts; text that is no number
// counts as 0, as the module reads it.
int DeclineInvite(const std::string& invitationId);               // 211
int AcceptInvitePrivate(const std::string& invitationId);         // 209
int GetPendingReceivedInvitesPrivate();                           // 177
int GetPendingSentInvitesPrivate();                               // 175
int DeleteFriendPrivate(const std::string& friendNodusId);        // 213
int ChangePasswordPrivate(const std::string& newPassword);        // 204
// 102; the source 1 "mobile", 2 "googlecontact", 3 "facebook", any other is
// logged and passed as none.
int InviteFriendPrivate(const std::string& friendNodusId, int friendSource);

// Module calls whose answer, negative ones included, is returned unchanged.
int GetBlockedStatus(const std::string& nodusId);
int GetAvailableUsername(const std::string& name);
int SearchUsersByEmail(const std::vector<std::string>& emails);
int ForgotPassword(const std::string& email);
int SearchUser(const std::string& text, int page);
int GetRegisteredUsersByFacebookId(const std::vector<std::string>& facebookIds);
int GetRegisteredUsersByEmail(const std::vector<std::string>& emails);
// In the name space "cem_vn_id".
int IsUsernameAvailable(const std::string& name);
// In the user info's language.
int GetDocument(const std::string& documentType);
int GetFriendListWithVeloraInfoPrivate();
int AuthenticateNodusOnlyUserPrivate(const std::string& email, const std::string& password,
                                     const std::string& username);

// Starts the module, keeps the flag as whether the game asked for the social
// log-in, and starts the automatic log-in unless one is running. Always 1.
int StartVelora(bool socialLoginRequested);
bool IsVeloraStarted();
bool IsLoggedIn();
std::optional<SocialUser> GetCurrentUser();
std::optional<std::string> GetNodusAuthToken();
// What the last `StartVelora` asked for; true before any.
bool IsSocialAuthenticationEnabled();
// After a log-in, with a logged-in current user: asks for the user's owned
// games unless they were fetched (the answer swallowed), and has an overlay
// that shows its logo or itself fetch the invitations.
void MakeDefaultPostLoginVeloraRequests();

// The social cache and the social info object, read without starting the
// module.
void DeleteNewsFeedsFromUser(const std::string& userId);
void ClearReceivedInvites();
void ClearCachedFriendsList();
// Nothing for a negative sell id (the cache is not asked).
std::optional<Value> GetGameInfoImmediate(int sellId);
bool HasFriendsImmediate();
// The cached user of the one id; nothing when the id is empty or no user is
// cached.
std::optional<SocialUser> GetUserImmediateByNodusId(const std::string& nodusId);
std::optional<SocialUser> GetUserImmediate(const std::string& userId);
void SetChallengesBadgeCount(int count);
int GetChallengesBadgeCount();
// Marks every challenge feed and invitation of the cache as displayed.
void ResetVeloraBadgesCount();
int GetVeloraBadgesCount();
// True when a feed (by its id) is given and is the cache's first news feed.
bool IsFeedEqualToFirstInCache(const std::optional<std::string>& newsFeedId);
bool IsSocialAuthenticated();
bool IsFBLoggedIn();
// The application resumed from a remote notification (its payload is not
// read): ad tracking hears of it.
void ZORBNotifyRemoteNotification(const void* notification);

// Tests: the social-login flag as at start.
void ResetSocialEntries();

} // namespace zorb
