// The SDK's flat request functions: each returns a request id at once and
// either queues one core state with its parameters, starts a chained request,
// or answers with an event on the chain manager's next completion walk, so
// that no answer ever arrives before its caller has the id.
#pragma once

#include "zorb/core/IdentityUserProfile.h"
#include "zorb/core/SocialUserInfoRequest.h"
#include "zorb/core/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace zorb {

using IdList = std::vector<std::string>;

// Where an invited friend was found.
enum MTX_FriendSource { FriendSource_None = 0, FriendSource_Mobile = 1, FriendSource_GoogleContact = 2, FriendSource_Facebook = 3 };

// The SDK's standard error object: the five text keys, empty for each value
// not given.
Value CreateStandardErrorDictionary(const std::string& type = {}, const std::string& field = {},
                                    const std::string& code = {}, const std::string& reason = {},
                                    const std::string& severity = {});
// A fresh request id answered with `event` and a standard error object whose
// "errorCode" is `code`; the id stays in use after the answer.
int SendImmediateErrorEvent(int event, int code);

void CheckAndSetOwnedGame();
// Display names without regard to case: true when `a` sorts before `b`.
bool SortFriendByName(const std::string& a, const std::string& b);

// Chain starts.
int SetOwnedGame();
int GetConfluoIdsWithNodusIds(const IdList& nodusIds);
int GetGameInfo(const std::vector<int>& sellIds);
int GetGamesOwned(const IdList& confluoIds);
int GetProfilePrivacy();
int CheckProfileVisibility(const std::string& nodusId);
int GetUserProfile(const std::string& nodusId);
int ReportUser(const std::string& nodusId, int issue, const std::string& message);
int IsAppUser(const IdList& confluoIds);
int GetRuckusIds(const IdList& confluoIds);
int GetLogoMessages(const std::string& messageType, const Value& tokenReplacements);
int GetVeloraDisabledMessage();
int AcceptInvite(const std::string& friendNodusId, const std::string& pushTemplateLabel,
                 const Value& pushOverrideValues, const Value& pushCustomParams);
int GetPendingReceivedInvites();
int GetPendingSentInvites();
int InviteFriend(const std::string& friendNodusId, int friendSource, const std::string& pushTemplateLabel,
                 const Value& pushOverrideValues, const Value& pushCustomParams);
int ChangePassword(const std::string& newPassword);
int SendChallenge(const std::string& targetConfluoId, const std::string& metadata,
                  const std::string& pushTemplateLabel, const Value& pushOverrideValues,
                  const Value& pushCustomParams);
// `lastUpdate` in seconds since 1970.
int GetChallenges(const std::string& ownerIds, bool includeGlobal, int page, int pageSize,
                  std::optional<double> lastUpdate);
int GetUserFeeds(const std::string& ownerIds, const std::string& categories, bool includeGlobal, int page,
                 int pageSize, std::optional<double> lastUpdate);
int DeleteStory(const std::string& newsFeedId);
int PostStory(const std::string& ownerId, const std::string& category, const std::string& templateLabel,
              const Value& overrideValues, const std::string& actionLink, const std::string& metadata,
              const std::string& imageUrl);
int SetUserAvatar(int avatarId);
int GetAvatarsByUserIds(const IdList& nodusIds);
int GetDefaultAvatarGallery();
int DeleteFriend(const std::string& friendNodusId);
int GetFriendListWithVeloraInfo();
int GetFriendListWithInfo(const SocialUserInfoRequest& requestInfo, bool forceRefresh);
int GetFriendList(bool forceRefresh);
int GetUserInfo(const IdList& nodusIds, const IdList& confluoIds);
int AuthenticateNodusOnlyUser(const std::string& email, const std::string& password, const std::string& username);
// The game hears event 118 under id 0 before the log-in chain starts.
int AutoLogin();
int AuthenticateEncryptedTokenPrivate(const std::string& confluoId, const std::string& encryptedToken);
int RegisterKotanUser(const std::string& username, const std::string& email, const std::string& password,
                      const std::string& birthdate, const std::string& termsVersion, const std::string& status,
                      bool globalOptIn, bool secondOptIn);
int AuthenticateKotanUser(const std::string& email, const std::string& password);
int AuthenticateSocialPrivate(const std::string& confluoId, const std::string& authMethod,
                              const std::string& authParams);

// Log-out through the social module: 1 when a user was logged out.
int LogoutClearState();
// Without a logged-in user and without `force`: event 113 at once.
// Otherwise the anonymous log-in chain, and the game hears 133 under id -1.
int LogOutPrivate(bool force, bool updatePriority);
int LogOut(bool force);

// Core-state requests.
int GetDirectionByBundle();
int GetVeloraDefensiveSwitches();
// Without a device id nothing is queued and event 187 answers at once.
int ValidateDeviceId(const std::string& udid, const std::string& macHash, const std::string& deviceId);
int GetRuckusIdsPrivate(const IdList& confluoIds);
int SetOwnedGamePrivate();
int GetConfluoIdsWithNodusIdsPrivate(const IdList& nodusIds);
// Category label → whether stories of it are shown.
int ChangePostStoryPrivacySettings(const Value& privacyByCategory);
int GetPostStoryPrivacySettings();
int GetGameInfoPrivate(const std::vector<int>& sellIds);
// Also brings the current user's cached display name in line with the
// profile's display-name switch, so the overlay shows it at once.
int ChangeUserProfile(const IdentityUserProfile& profile);
int GetUserProfilePrivate(const std::string& nodusId);
int IsAppUserPrivate(const IdList& confluoIds);
int RuckusGetTokenPrivate(const std::string& confluoUserId, const std::string& ruckusUserId,
                          const std::string& authMethod, const std::string& authParams);
int RuckusPostUserPrivate(const std::string& application, const std::string& applicationUserId,
                          const std::string& authMethod, const std::string& authParams);
int RuckusGetUserIndirectPrivate(const std::string& application, const std::string& applicationUserId);
int GetLogoMessagesPrivate(const std::string& messageType, const Value& tokenReplacements);
int GetOptionalRegistrationFields(const std::string& screenTypes);
int GetVeloraDisabledMessagePrivate();
int GetRegistrationMessages(const std::string& messageTypes);
int GetGamesOwnedPrivate(const IdList& confluoIds);
int MTX_GetIPLocation();
// Without a back-end id or a social configuration nothing is queued and
// event 86 answers at once with "-2000".
int GetFriendAchievementsByRuckusId(const std::string& ruckusId);
int DeleteStoryPrivate(const std::string& newsFeedId);
// Without an owner nothing is queued and event 47 answers at once with "-2000".
int PostStoryPrivate(const std::string& ownerId, const std::string& category, const std::string& templateLabel,
                     const Value& overrideValues, const std::string& actionLink, const std::string& metadata,
                     const std::string& imageUrl);
int GetUserFeedsPrivate(const std::string& ownerIds, const std::string& categories, bool includeGlobal, int page,
                        int pageSize, std::optional<double> lastUpdate);

} // namespace zorb
