// The social SDK's flat functions over the identity module, and the identity
// state they keep: whether the module was started, the auth token with the
// time it was set and its renewal. Each request function checks that state
// first and refuses with a negative code (-1 not started, -2 nobody logged
// in or no token) rather than queue a request the server would reject.
// Main thread only.
#pragma once

#include "zorb/core/SocialUser.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorb {

class VNMTX_KOTANModule;

// The identity state. The log-in chains set the logged-in flag and the user
// info block (g_LoggedIn, g_UserInfo) as they complete.
extern bool g_Initialized;
extern std::optional<std::string> g_AuthToken;
// When the token was last set, on the main thread queue's clock.
extern std::optional<double> g_AuthTokenLastUpdateDate;
extern VNMTX_KOTANModule* g_KOTANModule;

bool MTXKOTAN_IsStarted();
bool MTXKOTAN_IsLoggedIn();
const std::optional<std::string>& MTXKOTAN_GetAuthTokenString();
std::optional<double> MTXKOTAN_GetAutoTokenLastUpdateDate();
double MTXKOTAN_GetAuthTokenRenewInterval();
void MTXKOTAN_SetAuthTokenString(const std::string& token);
void MTXKOTAN_StopRenewAuthTokenTimer();
void MTXKOTAN_ResetRenewAuthTokenTimer();
void MTXKOTAN_ResetRenewAuthTokenTimerWithInterval(double seconds);
SocialUser MTXKOTAN_GetCurrentUser();

// Starts the module once: the module registered, the social cache loaded
// (saved at once when it did not read), its per-run caches cleared.
void MTXKOTAN_Start();
// 1 when a user was logged out, 0 (and nothing done) otherwise.
int MTXKOTAN_LogOut();

// The request functions: the request id, -1 or -2.
int MTXKOTAN_GetAuthToken(const std::string& confluoId, const std::string& encryptedToken);
int MTXKOTAN_AuthenticateKotanUser(const std::string& confluoId, const std::string& encryptedToken);
int MTXKOTAN_AuthenticateKotanUser(const std::string& confluoId, const std::string& email,
                                   const std::string& password);
int MTXKOTAN_AuthenticateNodusOnlyUser(const std::string& email, const std::string& password,
                                       const std::string& username);
int MTXKOTAN_RegisterKotanUser(const std::string& confluoId, const std::string& username, const std::string& email,
                               const std::string& password, const std::string& birthdate, const std::string& country,
                               const std::string& language, const std::string& termsVersion, const std::string& status,
                               bool globalOptIn, bool partnerOptIn);
int MTXKOTAN_GetBlockedStatus(const std::string& nodusId, const std::string& otherNodusId,
                              const std::string& authToken);
int MTXKOTAN_GetAvailableUsername(const std::string& confluoId);
int MTXKOTAN_ChangePassword(const std::string& utf8Password);
int MTXKOTAN_SetProfilePrivacy(int relation);
int MTXKOTAN_GetProfilePrivacy();
int MTXKOTAN_CheckProfileVisibility(const std::string& friendNodusId);
int MTXKOTAN_ReportUser(const std::string& targetNodusId, const std::string& message, const std::string& country);
int MTXKOTAN_ChangeEmailVisibility(int relation);
int MTXKOTAN_ChangeDiscoverableByEmail(bool discoverable);
int MTXKOTAN_GetEmailOptInStatus();
int MTXKOTAN_ChangeDiscoverableByFacebookStatus(bool discoverable);
int MTXKOTAN_GetDiscoverableByFacebookStatus();
int MTXKOTAN_SetUserAvatar(int avatarId);
int MTXKOTAN_GetAvatarsByUserIds(const std::vector<std::string>& nodusIds);
int MTXKOTAN_GetAvatarsByGalleryId(int galleryId, const std::vector<int>* sizes,
                                   const std::optional<std::string>& status);
int MTXKOTAN_GetFrontEndGalleries(const std::string& locale);
int MTXKOTAN_BlockUser(const std::string& otherNodusId);
int MTXKOTAN_UnblockUser(const std::string& otherNodusId);
int MTXKOTAN_MapFacebookUser(const std::string& facebookId);
int MTXKOTAN_GetPendingSentInvites();
int MTXKOTAN_GetPendingReceivedInvites();
int MTXKOTAN_DeclineInvite(uint64_t inviterNodusId);
int MTXKOTAN_AcceptInvite(uint64_t inviterNodusId, const std::optional<std::string>& emailTemplate);
int MTXKOTAN_InviteFriend(uint64_t friendNodusId, const std::string& comment, const std::string& emailTemplate,
                          const std::optional<std::string>& source);
int MTXKOTAN_DeleteFriend(uint64_t friendNodusId);
// These two start the module themselves and report a refusal as event 305
// or 280 (error -21003) under the request id they return.
int MTXKOTAN_GetFriendListWithVeloraInfo();
int MTXKOTAN_GetFriendIdListPrivate();

} // namespace zorb
