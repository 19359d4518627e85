/*
 * Turns the flat interface's plain calls into calls that remember who asked. Control runs straight
 * through: a wrapper makes the plain call first, and Owned then files the request id under the
 * owner and hands the id back. The wrappers keep no state and check no argument, so what happens
 * on bad input is up to the plain call. Calls that return no request id bypass Owned. An int
 * result alone does not decide this, since the badge count is an int too and must not be filed as
 * a request.
 */
#include "zorb/core/SwitchboardCalls.h"

#include "zorb/core/ContentRequests.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/EventSwitchboard.h"
#include "zorb/core/OverlayEntries.h"
#include "zorb/core/PushTemplateEntries.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ZorbStore.h"
#include "zorb/core/ZorbWire.h"

#include <utility>

namespace zorb {

namespace {

// Files the request under its owner and returns the id unchanged, so that a wrapper stays one
// expression. The id is not examined: whatever number the plain call returns is recorded. As the
// id is an argument here, the plain call has already returned by the time the owner is recorded.
int Owned(int requestId, int owner)
{
    // The order is reversed here: Owned(17, 4) calls SBSetOwnerRequestId(4, 17). Both are ints, so
    // the compiler would accept them swapped.
    SBSetOwnerRequestId(owner, requestId);
    return requestId;
}

} // namespace

int SBGetFriendListWithInfo(const SocialUserInfoRequest& requestInfo, bool forceRefresh, int owner)
{
    return Owned(GetFriendListWithInfo(requestInfo, forceRefresh), owner);
}

int SBGetBlockedStatus(const std::string& nodusId, int owner) { return Owned(GetBlockedStatus(nodusId), owner); }

// The plain call has the singular name, GetVeloraDisabledMessage.
int SBGetVeloraDisabledMessages(int owner) { return Owned(GetVeloraDisabledMessage(), owner); }

int SBGetIPLocation(int owner) { return Owned(MTX_GetIPLocation(), owner); }

int SBGetPostStoryPrivacySettings(int owner) { return Owned(GetPostStoryPrivacySettings(), owner); }

int SBChangePostStoryPrivacySettings(const Value& privacyByCategory, int owner)
{
    return Owned(ChangePostStoryPrivacySettings(privacyByCategory), owner);
}

int SBGetAvailableUsername(const std::string& name, int owner) { return Owned(GetAvailableUsername(name), owner); }

// The answer is there when the call returns, so there is no request to own.
std::string SBGetHardwareVersion() { return GetHardwareVersion(); }

bool SBIsConnectedToNetwork() { return IsConnectedToNetwork(); }

bool SBIsLoggingIn() { return IsLoggingIn(); }

int SBDeleteStory(const std::string& newsFeedId, int owner) { return Owned(DeleteStory(newsFeedId), owner); }

bool SBExitKotanUI() { return ExitKotanUI(); }

// The override values and the custom parameters are neighbours of the same type, here and in the
// invite calls. Their order must match the plain call's, as the compiler would not notice an
// exchange.
int SBSendChallenge(const std::string& targetConfluoId, const std::string& metadata,
                    const std::string& pushTemplateLabel, const Value& pushOverrideValues,
                    const Value& pushCustomParams, int owner)
{
    return Owned(SendChallenge(targetConfluoId, metadata, pushTemplateLabel, pushOverrideValues, pushCustomParams),
                 owner);
}

int SBDeclineInvite(const std::string& invitationId, int owner) { return Owned(DeclineInvite(invitationId), owner); }

// Takes the friend's nodus id, whereas declining, above, takes the id of the invitation.
int SBAcceptInvite(const std::string& friendNodusId, const std::string& pushTemplateLabel,
                   const Value& pushOverrideValues, const Value& pushCustomParams, int owner)
{
    return Owned(AcceptInvite(friendNodusId, pushTemplateLabel, pushOverrideValues, pushCustomParams), owner);
}

int SBDeleteFriend(const std::string& friendNodusId, int owner) { return Owned(DeleteFriend(friendNodusId), owner); }

int SBSetUserAvatar(int avatarId, int owner) { return Owned(SetUserAvatar(avatarId), owner); }

int SBChangeDiscoverableByFacebookStatus(bool discoverable, int owner)
{
    return Owned(ChangeDiscoverableByFacebookStatus(discoverable), owner);
}

// Answered by GetEmailOptInStatus, the one discoverability call here whose plain name differs from
// the wrapper's.
int SBGetDiscoverableByEmail(int owner) { return Owned(GetEmailOptInStatus(), owner); }

int SBChangeEmailVisibility(MTX_UserRelation relation, int owner)
{
    return Owned(ChangeEmailVisibility(relation), owner);
}

int SBChangeDiscoverableByEmail(bool discoverable, int owner)
{
    return Owned(ChangeDiscoverableByEmail(discoverable), owner);
}

int SBGetDiscoverableByFacebookStatus(int owner) { return Owned(GetDiscoverableByFacebookStatus(), owner); }

int SBGetDefaultAvatarGallery(int owner) { return Owned(GetDefaultAvatarGallery(), owner); }

std::optional<std::string> SBGetGameName() { return GetGameName(); }

// The sell id goes before the product id, here and in SBIsCurrentApp; both are ints, so an
// exchange would compile.
bool SBIsAppLaunchableOnDevice(int sellId, int productId) { return IsAppLaunchableOnDevice(sellId, productId); }

bool SBIsCurrentApp(int sellId, int productId) { return IsCurrentApp(sellId, productId); }

// Hands back the plain call's optional as it is, so the caller has to test it before use.
// SBGetGameInfo below starts a request instead and takes a list of sell ids.
std::optional<Value> SBGetGameInfoImmediate(int sellId) { return GetGameInfoImmediate(sellId); }

int SBGetGameInfo(const std::vector<int>& sellIds, int owner) { return Owned(GetGameInfo(sellIds), owner); }

int SBGetGamesOwned(const IdList& confluoIds, int owner) { return Owned(GetGamesOwned(confluoIds), owner); }

// Looks up by nodus id, while SBGetUserImmediate below takes another kind of user id. Both are
// strings, so mixing them up compiles.
std::optional<SocialUser> SBGetUserImmediateByNodusId(const std::string& nodusId)
{
    return GetUserImmediateByNodusId(nodusId);
}

std::optional<SocialUser> SBGetUserImmediate(const std::string& userId) { return GetUserImmediate(userId); }

// There is no request id to own here: the target pointer identifies the fetch, and the picture
// goes to the action. The action is taken by value and moved on, so it must not be used after this
// call.
void SBGetImageFromCache(const std::string& url, const void* target, std::function<void(const PictureDelivery&)> action)
{
    GetImageFromCache(url, target, std::move(action));
}

// Matches on the target alone, so it needs the same pointer that was given to SBGetImageFromCache.
void SBCancelGetImageFromCache(const void* target) { CancelGetImageFromCache(target); }

int SBIsAppUser(const IdList& confluoIds, int owner) { return Owned(IsAppUser(confluoIds), owner); }

std::optional<SocialUser> SBGetCurrentUser() { return GetCurrentUser(); }

int SBGetPendingSentInvites(int owner) { return Owned(GetPendingSentInvites(), owner); }

int SBGetPendingReceivedInvites(int owner) { return Owned(GetPendingReceivedInvites(), owner); }

int SBShowMoreGames(const std::string& context, int owner) { return Owned(ShowMoreGames(context), owner); }

int SBRestoreMTXItems(int owner) { return Owned(RestoreMTXItems(), owner); }

int SBPurchaseMTXItem(int sellId, int owner) { return Owned(PurchaseMTXItem(sellId), owner); }

int SBBlockUser(const std::string& nodusId, int owner) { return Owned(BlockUser(nodusId), owner); }

int SBGetFriendList(bool forceRefresh, int owner) { return Owned(GetFriendList(forceRefresh), owner); }

int SBGetBanner(int bannerType, int owner) { return Owned(GetBanner(bannerType), owner); }

int SBChangeUserProfile(const IdentityUserProfile& profile, int owner)
{
    return Owned(ChangeUserProfile(profile), owner);
}

// The plain call's argument is fixed to null; a caller that needs to pass something there cannot
// do it through this wrapper.
int SBGetGlobalLogoMessage(int owner) { return Owned(GetGlobalLogoMessage(nullptr), owner); }

void SBSetGlobalLogoMessageDisplayed() { SetGlobalLogoMessageDisplayed(); }

int SBGetLogoMessages(const std::string& messageType, const Value& tokenReplacements, int owner)
{
    return Owned(GetLogoMessages(messageType, tokenReplacements), owner);
}

// An empty lastUpdate is passed on as empty and not turned into a time such as 0.
int SBGetChallenges(const std::string& ownerIds, bool includeGlobal, int page, int pageSize,
                    std::optional<double> lastUpdate, int owner)
{
    return Owned(GetChallenges(ownerIds, includeGlobal, page, pageSize, lastUpdate), owner);
}

// Like SBGetChallenges, but with the categories as a second string right after the owner ids, so
// the two lists are easy to exchange.
int SBGetUserFeeds(const std::string& ownerIds, const std::string& categories, bool includeGlobal, int page,
                   int pageSize, std::optional<double> lastUpdate, int owner)
{
    return Owned(GetUserFeeds(ownerIds, categories, includeGlobal, page, pageSize, lastUpdate), owner);
}

int SBSetProfilePrivacy(MTX_UserRelation relation, int owner) { return Owned(SetProfilePrivacy(relation), owner); }

int SBGetProfilePrivacy(int owner) { return Owned(GetProfilePrivacy(), owner); }

int SBGetUserProfile(const std::string& nodusId, int owner) { return Owned(GetUserProfile(nodusId), owner); }

int SBReportUser(const std::string& nodusId, int issue, const std::string& message, int owner)
{
    return Owned(ReportUser(nodusId, issue, message), owner);
}

// Neither the optional code nor the overrides pointer is tested here; an empty code or a null
// pointer reaches the plain call as it is.
int SBGetMessageTemplate(const std::optional<std::string>& templateTypeCode, const Value* overrides, int owner)
{
    return Owned(GetMessageTemplate(templateTypeCode, overrides), owner);
}

int SBGetDocument(const std::string& documentType, int owner) { return Owned(GetDocument(documentType), owner); }

// A separate plain call from the one behind SBGetAvailableUsername, though both take just a name.
int SBIsUsernameAvailable(const std::string& name, int owner) { return Owned(IsUsernameAvailable(name), owner); }

int SBGetRegistrationMessages(const std::string& messageTypes, int owner)
{
    return Owned(GetRegistrationMessages(messageTypes), owner);
}

// Has the same parameters as SBSearchUsersByEmail but makes a different plain call, so the two
// cannot stand in for each other.
int SBGetRegisteredUsersByEmail(const std::vector<std::string>& emails, int owner)
{
    return Owned(GetRegisteredUsersByEmail(emails), owner);
}

int SBGetOptionalRegistrationFields(const std::string& screenTypes, int owner)
{
    return Owned(GetOptionalRegistrationFields(screenTypes), owner);
}

int SBChangePassword(const std::string& newPassword, int owner) { return Owned(ChangePassword(newPassword), owner); }

// Goes to LogOutPrivate, which takes both flags. They are neighbouring bools, so their order
// matters: force first.
int SBLogOut(bool force, bool updatePriority, int owner) { return Owned(LogOutPrivate(force, updatePriority), owner); }

int SBForgotPassword(const std::string& email, int owner) { return Owned(ForgotPassword(email), owner); }

// Six strings and then two bools go on in exactly this order, and the compiler would accept any
// exchange within either group.
int SBRegisterKotanUser(const std::string& username, const std::string& email, const std::string& password,
                        const std::string& birthdate, const std::string& termsVersion, const std::string& status,
                        bool globalOptIn, bool secondOptIn, int owner)
{
    return Owned(
        RegisterKotanUser(username, email, password, birthdate, termsVersion, status, globalOptIn, secondOptIn), owner);
}

// The user name comes last here, whereas SBRegisterKotanUser takes it first.
int SBAuthenticateNodusOnlyUser(const std::string& email, const std::string& password, const std::string& username,
                                int owner)
{
    return Owned(AuthenticateNodusOnlyUser(email, password, username), owner);
}

int SBAuthenticateKotanUser(const std::string& email, const std::string& password, int owner)
{
    return Owned(AuthenticateKotanUser(email, password), owner);
}

int SBSearchUsersByEmail(const std::vector<std::string>& emails, int owner)
{
    return Owned(SearchUsersByEmail(emails), owner);
}

int SBSearchUser(const std::string& text, int page, int owner) { return Owned(SearchUser(text, page), owner); }

int SBGetGoogleContacts(const std::string& accountName, const std::string& password, int owner)
{
    return Owned(GetGoogleContacts(accountName, password), owner);
}

int SBFBLogout(int owner) { return Owned(FBLogout(), owner); }

int SBFBLogin(int owner) { return Owned(FBLogin(), owner); }

// With both the friend id and the template code optional and of one type, an exchange would
// compile; the friend goes first.
int SBPublishStreamPostFriend(const std::optional<std::string>& friendId,
                              const std::optional<std::string>& templateTypeCode, const Value* overrides, int owner)
{
    return Owned(PublishStreamPostFriend(friendId, templateTypeCode, overrides), owner);
}

// The friend source is a plain int passed on without a range check.
int SBInviteFriend(const std::string& friendNodusId, int friendSource, const std::string& pushTemplateLabel,
                   const Value& pushOverrideValues, const Value& pushCustomParams, int owner)
{
    return Owned(InviteFriend(friendNodusId, friendSource, pushTemplateLabel, pushOverrideValues, pushCustomParams),
                 owner);
}

int SBGetAvatarsByUserIds(const IdList& nodusIds, int owner) { return Owned(GetAvatarsByUserIds(nodusIds), owner); }

int SBGetFacebookFriends(int owner) { return Owned(GetFacebookFriends(), owner); }

void SBSetChallengesBadgeCount(int count) { SetChallengesBadgeCount(count); }

// This int is a count, not a request id. Sending it through Owned would file an owner under an
// unrelated number.
int SBGetChallengesBadgeCount() { return GetChallengesBadgeCount(); }

// The Kotan badge calls, this one and the getter below, work on the plain interface's Velora badge
// count, so both sides must keep to the same pair.
void SBResetKotanBadgesCount() { ResetVeloraBadgesCount(); }

int SBGetKotanBadgesCount() { return GetVeloraBadgesCount(); }

bool SBIsFBLoggedIn() { return IsFBLoggedIn(); }

bool SBIsLoggedIn() { return IsLoggedIn(); }

} // namespace zorb
