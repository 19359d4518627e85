// The social module's entries of the flat interface, its log-in and log-out,
// and the readers of the social cache and the social info object.
#include "zorb/core/SocialEntries.h"

#include "zorb/core/AdTracking.h"
#include "zorb/core/ChainedRequest.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/FlatRequests.h"
#include "zorb/core/OverlayEntries.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ISocialInfo.h"
#include "zorb/core/ZorbSocial.h"

#include "qf/LogBuffer.h"

#include <charconv>
#include <cstdint>

namespace zorb {

namespace {

// Forwards the flat calls to the social module that ZorbSocial() returns. Requests mostly go
// through StartedModule, which starts the module first; many then pass its answer through
// AnswerOrRefusal, which turns a negative number into an error event, while the others return the
// number as it came. Readers of the cache and of the log-in state ask ZorbSocial() directly, so
// that a question does not start the module. The one piece of state kept here is this flag:
// StartVelora writes it, IsSocialAuthenticationEnabled reads it and ResetSocialEntries sets it
// back to true.
bool s_SocialLoginRequested = true;

// The module's answer, or an error event under a fresh id when it refused,
// so that the caller always gets an id and an answer.
int AnswerOrRefusal(int moduleAnswer, int errorEvent)
{
    // Only a value below 0 is a refusal, so 0 passes as an id. If SetProfilePrivacy gets -2, event
    // 267 is sent with code -21003 and the caller receives the id of that event; an answer of 45
    // comes back as 45.
    if (moduleAnswer < 0)
        return SendImmediateErrorEvent(errorEvent, kSocialModuleRefusedCode);
    return moduleAnswer;
}

// Runs the start on each call, so an entry that takes its module from here needs no start check of
// its own, and MTXKOTAN_Start has to tolerate a module that is already running.
IZorbSocial& StartedModule()
{
    CheckKOTANStarted();
    return ZorbSocial();
}

// The leading decimal number of `text`, as the module reads an id given as
// text: 0 when there is none, the nearest 64-bit value when it is too large.
int64_t ReadLongLong(const std::string& text)
{
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // std::from_chars skips no white space and accepts no plus sign, so both are stepped over by
    // hand; without this " +12" would read as 0 instead of 12.
    while (begin != end && (*begin == ' ' || *begin == '\t' || *begin == '\n'))
        ++begin;
    if (begin != end && *begin == '+')
        ++begin;
    int64_t value = 0;
    // Parsing stops at the first character that is no digit, so "42abc" gives 42.
    const std::from_chars_result result = std::from_chars(begin, end, value);
    // On overflow from_chars leaves `value` untouched, so the limit is picked from the sign:
    // "9223372036854775808" gives INT64_MAX and "-9223372036854775809" gives INT64_MIN.
    if (result.ec == std::errc::result_out_of_range)
        return begin != end && *begin == '-' ? INT64_MIN : INT64_MAX;
    // Any error left here means that no number was found, as for "" or "abc". The callers pass the
    // resulting 0 on as an id without a check of their own.
    return result.ec == std::errc() ? value : 0;
}

std::optional<std::string> FriendSourceText(int friendSource)
{
    switch (friendSource) {
    case FriendSource_Mobile:
        return "mobile";
    case FriendSource_GoogleContact:
        return "googlecontact";
    case FriendSource_Facebook:
        return "facebook";
    default:
        PRINT_LOG("****** Friend source not specified in friend invitation ******");
        return std::nullopt;
    }
}

// The callers fill exactly one of the two lists and pass nullptr for the other. The result is a
// copy of the first record found, so assigning to its fields does not alter the cached one.
std::optional<SocialUser> FirstCachedUser(const std::vector<std::string>* nodusIds,
                                          const std::vector<std::string>* confluoIds)
{
    std::vector<SocialUser> users = ZorbSocial().getFullSocialUserWithNodusIds(nodusIds, confluoIds);
    if (users.empty())
        return std::nullopt;
    return users.front();
}

} // namespace

void CheckKOTANStarted()
{
    ZorbSocial().MTXKOTAN_Start();
}

int ReportUserPrivate(const std::string& nodusId, int /*issue*/, const std::string& message,
                      const std::string& details)
{
    // Uses ZorbSocial() and not StartedModule, so a report made before the start does not start
    // the module; the refusal comes back as event 249.
    return AnswerOrRefusal(ZorbSocial().MTXKOTAN_ReportUser(nodusId, message, details), 249);
}

int SetProfilePrivacy(MTX_UserRelation relation)
{
    return AnswerOrRefusal(StartedModule().MTXKOTAN_SetProfilePrivacy(relation), 267);
}

int GetProfilePrivacyPrivate()
{
    return AnswerOrRefusal(StartedModule().MTXKOTAN_GetProfilePrivacy(), 185);
}

int CheckProfileVisibilityPrivate(const std::string& nodusId)
{
    return AnswerOrRefusal(StartedModule().MTXKOTAN_CheckProfileVisibility(nodusId), 265);
}

int ChangeEmailVisibility(MTX_UserRelation relation)
{
    return AnswerOrRefusal(StartedModule().MTXKOTAN_ChangeEmailVisibility(relation), 237);
}

int ChangeDiscoverableByEmail(bool discoverable)
{
    return AnswerOrRefusal(StartedModule().MTXKOTAN_ChangeDiscoverableByEmail(discoverable), 235);
}

int GetEmailOptInStatus()
{
    return AnswerOrRefusal(StartedModule().MTXKOTAN_GetEmailOptInStatus(), 179);
}

int GetFrontEndGalleries(const std::string& gallery)
{
    return AnswerOrRefusal(StartedModule().MTXKOTAN_GetFrontEndGalleries(gallery), 231);
}

int ChangeDiscoverableByFacebookStatus(bool discoverable)
{
    return AnswerOrRefusal(StartedModule().MTXKOTAN_ChangeDiscoverableByFacebookStatus(discoverable), 227);
}

int GetDiscoverableByFacebookStatus()
{
    return AnswerOrRefusal(StartedModule().MTXKOTAN_GetDiscoverableByFacebookStatus(), 225);
}

int UnblockUser(const std::string& nodusId)
{
    return AnswerOrRefusal(StartedModule().MTXKOTAN_UnblockUser(nodusId), 219);
}

int BlockUser(const std::string& nodusId)
{
    return AnswerOrRefusal(StartedModule().MTXKOTAN_BlockUser(nodusId), 217);
}

int DeclineInvite(const std::string& invitationId)
{
    return AnswerOrRefusal(StartedModule().MTXKOTAN_DeclineInvite(ReadLongLong(invitationId)), 211);
}

int AcceptInvitePrivate(const std::string& invitationId)
{
    return AnswerOrRefusal(StartedModule().MTXKOTAN_AcceptInvite(ReadLongLong(invitationId), std::nullopt), 209);
}

int GetPendingReceivedInvitesPrivate()
{
    return AnswerOrRefusal(StartedModule().MTXKOTAN_GetPendingReceivedInvites(), 177);
}

int GetPendingSentInvitesPrivate()
{
    return AnswerOrRefusal(StartedModule().MTXKOTAN_GetPendingSentInvites(), 175);
}

int DeleteFriendPrivate(const std::string& friendNodusId)
{
    // The id travels as a 64-bit number here, whereas BlockUser and UnblockUser hand theirs on as
    // text. A text without a number therefore reaches the module as 0.
    return AnswerOrRefusal(StartedModule().MTXKOTAN_DeleteFriend(ReadLongLong(friendNodusId)), 213);
}

int ChangePasswordPrivate(const std::string& newPassword)
{
    return AnswerOrRefusal(StartedModule().MTXKOTAN_ChangePassword(newPassword), 204);
}

int InviteFriendPrivate(const std::string& friendNodusId, int friendSource)
{
    IZorbSocial& social = StartedModule();
    const int64_t friendId = ReadLongLong(friendNodusId);
    // An unknown source does not hold the invitation back: source 1 sends "mobile", while 7 logs a
    // line and sends no source at all.
    return AnswerOrRefusal(social.MTXKOTAN_InviteFriend(friendId, {}, {}, FriendSourceText(friendSource)), 102);
}

int GetBlockedStatus(const std::string& nodusId)
{
    IZorbSocial& social = StartedModule();
    const std::optional<SocialUser> user = social.GetCurrentUser();
    // Asks on behalf of the current user. Without a user or a token, empty texts take their place
    // and the module decides on the answer; a negative one is returned directly and no error event
    // is sent here.
    return social.MTXKOTAN_GetBlockedStatus(user ? user->nodusId : std::string(), nodusId,
                                            social.MTXKOTAN_GetAuthTokenString().value_or(std::string()));
}

int GetAvailableUsername(const std::string& name)
{
    return StartedModule().MTXKOTAN_GetAvailableUsername(name);
}

int SearchUsersByEmail(const std::vector<std::string>& emails)
{
    return StartedModule().SearchUsersByEmail(emails);
}

int ForgotPassword(const std::string& email)
{
    return StartedModule().ForgotPassword(email);
}

int SearchUser(const std::string& text, int page)
{
    return StartedModule().SearchUser(text, page);
}

int GetRegisteredUsersByFacebookId(const std::vector<std::string>& facebookIds)
{
    return StartedModule().GetRegisteredUsersByFacebookId(facebookIds);
}

int GetRegisteredUsersByEmail(const std::vector<std::string>& emails)
{
    return StartedModule().GetRegisteredUsersByEmail(emails);
}

int IsUsernameAvailable(const std::string& name)
{
    return StartedModule().IsUsernameAvailable(name, "cem_vn_id");
}

int GetDocument(const std::string& documentType)
{
    IZorbSocial& social = StartedModule();
    // The language is read at the moment of the call, so a later change of m_LangCode affects only
    // later requests.
    return social.GetDocument(documentType, mtxUserInfo().m_LangCode);
}

int GetFriendListWithVeloraInfoPrivate()
{
    return StartedModule().MTXKOTAN_GetFriendListWithVeloraInfo();
}

int AuthenticateNodusOnlyUserPrivate(const std::string& email, const std::string& password,
                                     const std::string& username)
{
    return StartedModule().MTXKOTAN_AuthenticateNodusOnlyUser(email, password, username);
}

int StartVelora(bool socialLoginRequested)
{
    CheckKOTANStarted();
    // Set before AutoLogin, so that whatever the log-in runs at once and asks
    // IsSocialAuthenticationEnabled sees the value of this call and not the previous one.
    s_SocialLoginRequested = socialLoginRequested;
    // A call made during a running log-in still replaces the flag but begins no second log-in.
    if (!IsLoggingIn())
        AutoLogin();
    return 1;
}

bool IsVeloraStarted()
{
    // Going through StartedModule would start the module and so change the very thing that is
    // asked.
    return ZorbSocial().MTXKOTAN_IsStarted();
}

bool IsLoggedIn()
{
    return ZorbSocial().MTXKOTAN_IsLoggedIn();
}

std::optional<SocialUser> GetCurrentUser()
{
    return ZorbSocial().GetCurrentUser();
}

std::optional<std::string> GetNodusAuthToken()
{
    return ZorbSocial().MTXKOTAN_GetAuthTokenString();
}

bool IsSocialAuthenticationEnabled()
{
    return s_SocialLoginRequested;
}

void MakeDefaultPostLoginVeloraRequests()
{
    IZorbSocial& social = ZorbSocial();
    if (!social.MTXKOTAN_IsLoggedIn())
        return;
    const std::optional<SocialUser> user = social.GetCurrentUser();
    if (!user)
        return;
    // Nothing in this method sets the flag, so a repeated call asks again for as long as the
    // current user's record has it false.
    if (!user->isGamesOwnedFetched)
        MTX_IgnoreResponse(GetGamesOwned({user->vnmobileUserId}), 180, 181);
    // The overlay may be null. Either the logo or the overlay itself being visible is enough; with
    // neither, no invitations are fetched from here.
    IZorbOverlay* overlay = GetKOTANUIMainViewController();
    if (overlay && (overlay->isLogoButtonShowing() || overlay->isOverlayShowing()))
        overlay->fetchInvites();
}

void DeleteNewsFeedsFromUser(const std::string& userId)
{
    ZorbSocial().deleteNewsFeedsFromUser(userId);
}

void ClearReceivedInvites()
{
    ZorbSocial().clearReceivedInvites();
}

void ClearCachedFriendsList()
{
    ZorbSocial().clearCachedAllFriendsIds();
}

std::optional<Value> GetGameInfoImmediate(int sellId)
{
    // Only negative ids are stopped; 0 is still looked up.
    if (sellId < 0)
        return std::nullopt;
    return ZorbSocial().getGameInfo(sellId);
}

bool HasFriendsImmediate()
{
    const std::optional<std::vector<std::string>> friends = ZorbSocial().getFriendIdList();
    // A list that is absent and a list that is empty both give false, so false does not prove that
    // the user has no friends.
    return friends && !friends->empty();
}

std::optional<SocialUser> GetUserImmediateByNodusId(const std::string& nodusId)
{
    // An empty text stands for an id that is not known, so it names nobody and is not looked up.
    if (nodusId.empty())
        return std::nullopt;
    const std::vector<std::string> ids {nodusId};
    return FirstCachedUser(&ids, nullptr);
}

std::optional<SocialUser> GetUserImmediate(const std::string& userId)
{
    if (userId.empty())
        return std::nullopt;
    const std::vector<std::string> ids {userId};
    // The id goes into the second list here and into the first in GetUserImmediateByNodusId.
    // Swapping the arguments would still compile but look the text up as the other kind of id.
    return FirstCachedUser(nullptr, &ids);
}

void SetChallengesBadgeCount(int count)
{
    ZorbSocial().setChallengesBadgeCounter(count);
}

int GetChallengesBadgeCount()
{
    return ZorbSocial().getChallengesBadgeCounter();
}

void ResetVeloraBadgesCount()
{
    IZorbSocial& social = ZorbSocial();
    // Marks the cached entries and sets no counter itself; the number given to
    // SetChallengesBadgeCount is not written here.
    social.setAllChallengesFeedsAlreadyDisplayed();
    social.setAllInvitesAlreadyDisplayed();
}

int GetVeloraBadgesCount()
{
    // Answers the friends counter alone; the challenges counter is not added and has its own
    // reader, GetChallengesBadgeCount.
    return ZorbSocial().getFriendsBadgeCounter();
}

bool IsFeedEqualToFirstInCache(const std::optional<std::string>& newsFeedId)
{
    // Needed because two absent optionals compare as equal: without an id the answer must be false
    // even when the cache has no first feed.
    if (!newsFeedId)
        return false;
    const std::optional<std::string> first = ZorbSocial().getFirstNewsFeeds();
    return first && *first == *newsFeedId;
}

bool IsSocialAuthenticated()
{
    const ISocialInfo* socialInfo = GetSocialInfo();
    // A missing info object reads as not authenticated. This flag is separate from the module's
    // own log-in, which IsLoggedIn asks for.
    return socialInfo && socialInfo->isRuckusAuthenticated;
}

bool IsFBLoggedIn()
{
    const ISocialInfo* socialInfo = GetSocialInfo();
    return socialInfo && socialInfo->isConnected;
}

void ZORBNotifyRemoteNotification(const void* /*notification*/)
{
    AdTracking::sharedInstance().trackAppResume("NotificationResume");
}

void ResetSocialEntries()
{
    // Only the flag is reset; the module, its cache and a running log-in stay as they are.
    s_SocialLoginRequested = true;
}

} // namespace zorb
