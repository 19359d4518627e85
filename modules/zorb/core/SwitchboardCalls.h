// The owner-aware front of the SDK's flat interface: each call with an
// owner (always its last argument) makes the plain call with the other
// arguments, records the owner of the request id it returns and returns
// it; each call without one returns the plain call's result. Main thread
// only.
#pragma once

#include "zorb/core/FlatRequests.h"
#include "zorb/core/PictureImageCache.h"
#include "zorb/core/SocialEntries.h"
#include "zorb/core/Value.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zorb {

// The request info says which user fields are wanted; one made by its init already asks for a
// basic set, without the avatar. Owner and request id are both ints: the owner goes in and the id
// comes out.
int SBGetFriendListWithInfo(const SocialUserInfoRequest& requestInfo, bool forceRefresh, int owner);
int SBGetBlockedStatus(const std::string& nodusId, int owner);
int SBGetVeloraDisabledMessages(int owner);
int SBGetIPLocation(int owner);
int SBGetPostStoryPrivacySettings(int owner);
// Takes a Value with the settings by category, not a single setting.
int SBChangePostStoryPrivacySettings(const Value& privacyByCategory, int owner);
int SBGetAvailableUsername(const std::string& name, int owner);
std::string SBGetHardwareVersion();
bool SBIsConnectedToNetwork();
bool SBIsLoggingIn();
int SBDeleteStory(const std::string& newsFeedId, int owner);
bool SBExitKotanUI();
// The last two Values differ only in their place: overrides for the template first, custom
// parameters second.
int SBSendChallenge(const std::string& targetConfluoId, const std::string& metadata,
                    const std::string& pushTemplateLabel, const Value& pushOverrideValues,
                    const Value& pushCustomParams, int owner);
int SBDeclineInvite(const std::string& invitationId, int owner);
int SBAcceptInvite(const std::string& friendNodusId, const std::string& pushTemplateLabel,
                   const Value& pushOverrideValues, const Value& pushCustomParams, int owner);
int SBDeleteFriend(const std::string& friendNodusId, int owner);
int SBSetUserAvatar(int avatarId, int owner);
// The result is the id of the request that makes the change, so it does not tell whether the
// change went through.
int SBChangeDiscoverableByFacebookStatus(bool discoverable, int owner);
int SBGetDiscoverableByEmail(int owner);
// Takes a relation, while the two discoverability changes take a bool.
int SBChangeEmailVisibility(MTX_UserRelation relation, int owner);
int SBChangeDiscoverableByEmail(bool discoverable, int owner);
int SBGetDiscoverableByFacebookStatus(int owner);
int SBGetDefaultAvatarGallery(int owner);
// May be empty, so test it before reading the name.
std::optional<std::string> SBGetGameName();
bool SBIsAppLaunchableOnDevice(int sellId, int productId);
bool SBIsCurrentApp(int sellId, int productId);
// The immediate calls return their answer directly and may return nothing; the calls with an owner
// return an id to match with a later answer.
std::optional<Value> SBGetGameInfoImmediate(int sellId);
int SBGetGameInfo(const std::vector<int>& sellIds, int owner);
int SBGetGamesOwned(const IdList& confluoIds, int owner);
std::optional<SocialUser> SBGetUserImmediateByNodusId(const std::string& nodusId);
std::optional<SocialUser> SBGetUserImmediate(const std::string& userId);
// The target is an untyped address that serves as the key for cancelling. Keep the pointer at hand
// for as long as the fetch may need to be cancelled.
void SBGetImageFromCache(const std::string& url, const void* target,
                         std::function<void(const PictureDelivery&)> action);
void SBCancelGetImageFromCache(const void* target);
// In spite of its name this gives a request id, not a yes or no. Testing the int as a condition
// says nothing about the users.
int SBIsAppUser(const IdList& confluoIds, int owner);
// Empty when the plain call has no user to give, so check it before use.
std::optional<SocialUser> SBGetCurrentUser();
int SBGetPendingSentInvites(int owner);
int SBGetPendingReceivedInvites(int owner);
int SBShowMoreGames(const std::string& context, int owner);
int SBRestoreMTXItems(int owner);
int SBPurchaseMTXItem(int sellId, int owner);
int SBBlockUser(const std::string& nodusId, int owner);
int SBGetFriendList(bool forceRefresh, int owner);
int SBGetBanner(int bannerType, int owner);
int SBChangeUserProfile(const IdentityUserProfile& profile, int owner);
int SBGetGlobalLogoMessage(int owner);
void SBSetGlobalLogoMessageDisplayed();
int SBGetLogoMessages(const std::string& messageType, const Value& tokenReplacements, int owner);
// The optional time lets a caller leave out the last update; page and page size are neighbouring
// ints, page first.
int SBGetChallenges(const std::string& ownerIds, bool includeGlobal, int page, int pageSize,
                    std::optional<double> lastUpdate, int owner);
int SBGetUserFeeds(const std::string& ownerIds, const std::string& categories, bool includeGlobal, int page,
                   int pageSize, std::optional<double> lastUpdate, int owner);
int SBSetProfilePrivacy(MTX_UserRelation relation, int owner);
int SBGetProfilePrivacy(int owner);
int SBGetUserProfile(const std::string& nodusId, int owner);
int SBReportUser(const std::string& nodusId, int issue, const std::string& message, int owner);
// Overrides come by pointer, unlike the other Values here, so a caller can pass null for none.
int SBGetMessageTemplate(const std::optional<std::string>& templateTypeCode, const Value* overrides, int owner);
int SBGetDocument(const std::string& documentType, int owner);
// The int is a request id here too, not whether the name is free.
int SBIsUsernameAvailable(const std::string& name, int owner);
int SBGetRegistrationMessages(const std::string& messageTypes, int owner);
int SBGetRegisteredUsersByEmail(const std::vector<std::string>& emails, int owner);
int SBGetOptionalRegistrationFields(const std::string& screenTypes, int owner);
int SBChangePassword(const std::string& newPassword, int owner);
// Both flags must be given, as there are no defaults; the owner is the third argument and not one
// of them.
int SBLogOut(bool force, bool updatePriority, int owner);
int SBForgotPassword(const std::string& email, int owner);
// The birth date, terms version and status are plain strings, and nothing at this level checks
// their format.
int SBRegisterKotanUser(const std::string& username, const std::string& email, const std::string& password,
                        const std::string& birthdate, const std::string& termsVersion, const std::string& status,
                        bool globalOptIn, bool secondOptIn, int owner);
// Email, password, then user name: not the order of the registration call above.
int SBAuthenticateNodusOnlyUser(const std::string& email, const std::string& password, const std::string& username,
                                int owner);
int SBAuthenticateKotanUser(const std::string& email, const std::string& password, int owner);
int SBSearchUsersByEmail(const std::vector<std::string>& emails, int owner);
int SBSearchUser(const std::string& text, int page, int owner);
int SBGetGoogleContacts(const std::string& accountName, const std::string& password, int owner);
int SBFBLogout(int owner);
int SBFBLogin(int owner);
// The friend id may be left out by passing an empty optional, which is not the same as passing an
// empty string.
int SBPublishStreamPostFriend(const std::optional<std::string>& friendId,
                              const std::optional<std::string>& templateTypeCode, const Value* overrides, int owner);
int SBInviteFriend(const std::string& friendNodusId, int friendSource, const std::string& pushTemplateLabel,
                   const Value& pushOverrideValues, const Value& pushCustomParams, int owner);
// Takes a list of nodus ids, where SBIsAppUser and SBGetGamesOwned take confluo ids in the same
// list type.
int SBGetAvatarsByUserIds(const IdList& nodusIds, int owner);
int SBGetFacebookFriends(int owner);
// The badge calls have no owner, as they deal in counts and not in requests.
void SBSetChallengesBadgeCount(int count);
int SBGetChallengesBadgeCount();
void SBResetKotanBadgesCount();
int SBGetKotanBadgesCount();
// This and SBIsLoggedIn ask two separate questions, the Facebook log-in and the general one, so
// neither result should be taken for the other.
bool SBIsFBLoggedIn();
bool SBIsLoggedIn();

} // namespace zorb
