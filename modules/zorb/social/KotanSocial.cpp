/*
 * Gives the core a single social object whose methods pass each call on to where the work is done.
 * Log-in, token and account requests go to the flat functions in namespace zorb, lookups and
 * updates of stored data go to the cache behind g_KOTANData, and a few searches go straight to
 * g_KOTANModule. The state used here is in those globals, so a start or log-out made through the
 * flat functions shows at once in the next call. What little logic there is converts types at the
 * border and decides what happens before the module is started.
 */
#include "zorb/social/KotanSocial.h"

#include "zorb/social/KOTAN_DataManager.h"

#include "zorb/core/KotanUserInfo.h"
#include "zorb/social/KotanFlatInterface.h"
#include "zorb/social/Social_Info.h"
#include "zorb/social/VNMTX_KOTANData.h"
#include "zorb/social/VNMTX_KOTANModule.h"
#include "zorb/wire/ContentRecordArchive.h"

namespace zorb {

// Makes a new object on each call and hands its ownership to the caller.
std::unique_ptr<ISocialInfo> KotanSocial::CreateSocialInfo()
{
    return std::make_unique<Social_Info>();
}

namespace {

// Before the module starts there is no cache: reads find nothing there.
VNMTX_KOTANData& Cache()
{
    // Gives callers a real object to work on, so that the many one-line methods below need no null
    // check of their own.
    static VNMTX_KOTANData s_Unstarted;
    // The pointer is looked up on each call, so the first call after a start already reaches the
    // real cache. Use the returned reference at once and do not store it, because the object
    // behind g_KOTANData can be deleted and replaced.
    return g_KOTANData ? *g_KOTANData : s_Unstarted;
}

// The module's own requests, which the core calls after starting it.
template <class Call>
int ModuleRequest(Call call)
{
    // Both the flag and the pointer must be set, since the call below dereferences the pointer.
    // Login and token are not looked at here, so this helper itself refuses only with -1 and never
    // with -2.
    if (!g_Initialized || !g_KOTANModule)
        return -1;
    return call(*g_KOTANModule);
}

} // namespace

// The object is built on the first call and lives until the program ends. Callers get a reference
// to it and may register its address, as SetZorbSocial does, but must not delete it.
KotanSocial& KotanSocial::Get()
{
    static KotanSocial s_Social;
    return s_Social;
}

// The zorb:: qualifier is essential here and in the forwards below. Inside the class the plain
// name finds the method itself, so without the qualifier the call would recurse without end
// instead of reaching the flat function.
bool KotanSocial::MTXKOTAN_IsStarted() { return zorb::MTXKOTAN_IsStarted(); }
bool KotanSocial::MTXKOTAN_IsLoggedIn() { return zorb::MTXKOTAN_IsLoggedIn(); }
// The flat function returns nothing, so the 0 carries no news of success or failure. Ask
// MTXKOTAN_IsStarted to learn the state.
int KotanSocial::MTXKOTAN_Start()
{
    zorb::MTXKOTAN_Start();
    return 0;
}
int KotanSocial::MTXKOTAN_LogOut() { return zorb::MTXKOTAN_LogOut(); }
// The flat function returns a reference to the global token, while this returns a copy. A caller's
// copy therefore keeps its text when a log-out resets the global.
std::optional<std::string> KotanSocial::MTXKOTAN_GetAuthTokenString() { return zorb::MTXKOTAN_GetAuthTokenString(); }
bool KotanSocial::compareLastUIDBySetOwnedGameWith(const std::string& userId)
{
    return Cache().compareLastUIDBySetOwnedGameWith(userId);
}
void KotanSocial::clearGamesOwned(const std::string& userId) { Cache().clearGamesOwned(userId); }
bool KotanSocial::isFriendListUpdatedSinceLastNewsFeedUpdate()
{
    return Cache().isFriendListUpdatedSinceLastNewsFeedUpdate();
}
std::vector<SocialUser> KotanSocial::getBasicUserInfoWithConfluoIds(const std::vector<std::string>& userIds)
{
    return Cache().getBasicUserInfoWithConfluoIds(userIds);
}
void KotanSocial::clearUserProfileCacheWithNodusId(const std::string& nodusId)
{
    Cache().clearUserProfileCacheWithNodusId(nodusId);
}
void KotanSocial::updateBasicUserInfoWithSocialUsers(const std::vector<SocialUser>& users)
{
    Cache().updateBasicUserInfoWithSocialUsers(users);
}
// Empty until a token has been set. A log-out drops the token but leaves this date, so a date
// alone does not prove that there is a token.
std::optional<double> KotanSocial::MTXKOTAN_GetAutoTokenLastUpdateDate()
{
    return zorb::MTXKOTAN_GetAutoTokenLastUpdateDate();
}
// In seconds, 1200 in all. The timer set by MTXKOTAN_ResetRenewAuthTokenTimer fires 60 seconds
// earlier, at 1140, which leaves time to renew before the interval ends.
double KotanSocial::MTXKOTAN_GetAuthTokenRenewInterval() { return zorb::MTXKOTAN_GetAuthTokenRenewInterval(); }
// Takes the delay from the caller, for a token that already has some age. With 1000 of its 1200
// seconds used up, for example, a resume needs a timer of 140 seconds and not a full new one.
void KotanSocial::MTXKOTAN_ResetRenewAuthTokenTimerWithInterval(double seconds)
{
    zorb::MTXKOTAN_ResetRenewAuthTokenTimerWithInterval(seconds);
}
// Uses g_KOTANData directly instead of Cache(), so that a load before the start reports false and
// does not fill the object that Cache() lends out until then.
bool KotanSocial::LoadSocialCache() { return g_KOTANData && g_KOTANData->load(); }
void KotanSocial::SaveSocialCache()
{
    // Before the start there is nothing worth saving. Going through Cache() here would write the
    // unstarted object over the file that the next start is to load.
    if (g_KOTANData)
        g_KOTANData->save();
}
std::optional<SocialUser> KotanSocial::GetCurrentUser()
{
    // The check is needed because the flat function returns a user even when nobody is logged in,
    // with nodusId "0" and an empty vnmobileUserId. Here that case becomes an empty optional. Only
    // the flag is tested, not the token.
    if (!g_LoggedIn)
        return std::nullopt;
    return zorb::MTXKOTAN_GetCurrentUser();
}

// As in the other request forwards, refusal codes pass through unchanged, so a caller must test
// for a negative result before using it as a request id.
int KotanSocial::MTXKOTAN_ReportUser(const std::string& nodusId, const std::string& message,
                                     const std::string& country)
{
    return zorb::MTXKOTAN_ReportUser(nodusId, message, country);
}
int KotanSocial::MTXKOTAN_SetProfilePrivacy(int relation) { return zorb::MTXKOTAN_SetProfilePrivacy(relation); }
int KotanSocial::MTXKOTAN_GetProfilePrivacy() { return zorb::MTXKOTAN_GetProfilePrivacy(); }
int KotanSocial::MTXKOTAN_CheckProfileVisibility(const std::string& nodusId)
{
    return zorb::MTXKOTAN_CheckProfileVisibility(nodusId);
}
int KotanSocial::MTXKOTAN_ChangeEmailVisibility(int relation) { return zorb::MTXKOTAN_ChangeEmailVisibility(relation); }
int KotanSocial::MTXKOTAN_ChangeDiscoverableByEmail(bool discoverable)
{
    return zorb::MTXKOTAN_ChangeDiscoverableByEmail(discoverable);
}
int KotanSocial::MTXKOTAN_GetEmailOptInStatus() { return zorb::MTXKOTAN_GetEmailOptInStatus(); }
int KotanSocial::MTXKOTAN_GetFrontEndGalleries(const std::string& locale)
{
    return zorb::MTXKOTAN_GetFrontEndGalleries(locale);
}
int KotanSocial::MTXKOTAN_ChangeDiscoverableByFacebookStatus(bool discoverable)
{
    return zorb::MTXKOTAN_ChangeDiscoverableByFacebookStatus(discoverable);
}
int KotanSocial::MTXKOTAN_GetDiscoverableByFacebookStatus() { return zorb::MTXKOTAN_GetDiscoverableByFacebookStatus(); }
int KotanSocial::MTXKOTAN_UnblockUser(const std::string& nodusId) { return zorb::MTXKOTAN_UnblockUser(nodusId); }
int KotanSocial::MTXKOTAN_BlockUser(const std::string& nodusId) { return zorb::MTXKOTAN_BlockUser(nodusId); }
// The accepted or declined inviter is also marked in the cache, one id at a time: a later accept
// or decline replaces the mark of the one before.
int KotanSocial::MTXKOTAN_DeclineInvite(int64_t inviterNodusId)
{
    // The core carries ids as signed numbers and the flat functions as unsigned ones. The cast
    // keeps all 64 bits, so an id above the signed range, which arrives here as a negative number,
    // regains its value: -1 becomes 18446744073709551615. The other invite and friend calls cast
    // for the same reason.
    return zorb::MTXKOTAN_DeclineInvite(static_cast<uint64_t>(inviterNodusId));
}
int KotanSocial::MTXKOTAN_AcceptInvite(int64_t inviterNodusId, const std::optional<std::string>& emailTemplate)
{
    return zorb::MTXKOTAN_AcceptInvite(static_cast<uint64_t>(inviterNodusId), emailTemplate);
}
int KotanSocial::MTXKOTAN_GetPendingReceivedInvites() { return zorb::MTXKOTAN_GetPendingReceivedInvites(); }
int KotanSocial::MTXKOTAN_GetPendingSentInvites() { return zorb::MTXKOTAN_GetPendingSentInvites(); }
int KotanSocial::MTXKOTAN_DeleteFriend(int64_t friendNodusId)
{
    return zorb::MTXKOTAN_DeleteFriend(static_cast<uint64_t>(friendNodusId));
}
// This request depends on the token alone and not on the logged-in flag, so -2 here means that no
// usable token is set.
int KotanSocial::MTXKOTAN_ChangePassword(const std::string& utf8Password)
{
    return zorb::MTXKOTAN_ChangePassword(utf8Password);
}
// A request that goes out also clears the cached sent invites, so getSentInvites finds nothing
// until updateSentInvites stores a new list.
int KotanSocial::MTXKOTAN_InviteFriend(int64_t friendNodusId, const std::string& comment,
                                       const std::string& emailTemplate, const std::optional<std::string>& source)
{
    return zorb::MTXKOTAN_InviteFriend(static_cast<uint64_t>(friendNodusId), comment, emailTemplate, source);
}
// The caller supplies the token as an argument, unlike the neighbouring requests, whose signatures
// have no place for one.
int KotanSocial::MTXKOTAN_GetBlockedStatus(const std::string& ownNodusId, const std::string& nodusId,
                                           const std::string& authToken)
{
    return zorb::MTXKOTAN_GetBlockedStatus(ownNodusId, nodusId, authToken);
}
// The argument called name here lands in the flat function's confluoId parameter.
int KotanSocial::MTXKOTAN_GetAvailableUsername(const std::string& name) { return zorb::MTXKOTAN_GetAvailableUsername(name); }
// Needs no start beforehand, because the flat function starts the module itself. With no login it
// still returns a valid id and reports the refusal later as event 305, so watch the events and not
// just the result.
int KotanSocial::MTXKOTAN_GetFriendListWithVeloraInfo() { return zorb::MTXKOTAN_GetFriendListWithVeloraInfo(); }
int KotanSocial::MTXKOTAN_AuthenticateNodusOnlyUser(const std::string& email, const std::string& password,
                                                    const std::string& username)
{
    return zorb::MTXKOTAN_AuthenticateNodusOnlyUser(email, password, username);
}
int KotanSocial::SearchUsersByEmail(const std::vector<std::string>& emails)
{
    // Capturing by reference is sound because ModuleRequest runs the lambda before it returns. If
    // the call were ever queued for later, emails would have to be captured by value, and the same
    // goes for the requests below.
    return ModuleRequest([&](VNMTX_KOTANModule& m) { return m.SearchUsersByEmail(emails); });
}
int KotanSocial::ForgotPassword(const std::string& email)
{
    return ModuleRequest([&](VNMTX_KOTANModule& m) { return m.ForgotPassword(email); });
}
int KotanSocial::SearchUser(const std::string& text, int page)
{
    return ModuleRequest([&](VNMTX_KOTANModule& m) { return m.SearchUser(text, page); });
}
int KotanSocial::IsUsernameAvailable(const std::string& name, const std::string& nameSpace)
{
    return ModuleRequest([&](VNMTX_KOTANModule& m) { return m.IsUsernameAvailable(name, nameSpace); });
}
int KotanSocial::GetDocument(const std::string& documentType, const std::string& languageCode)
{
    return ModuleRequest([&](VNMTX_KOTANModule& m) { return m.GetDocument(documentType, languageCode); });
}
int KotanSocial::GetRegisteredUsersByFacebookId(const std::vector<std::string>& facebookIds)
{
    return ModuleRequest([&](VNMTX_KOTANModule& m) { return m.GetRegisteredUsersByFacebookId(facebookIds); });
}
int KotanSocial::GetRegisteredUsersByEmail(const std::vector<std::string>& emails)
{
    return ModuleRequest([&](VNMTX_KOTANModule& m) { return m.GetRegisteredUsersByEmail(emails); });
}
int KotanSocial::GetUserInfo(const std::vector<std::string>& nodusIds, const std::vector<std::string>& confluoIds)
{
    return ModuleRequest([&](VNMTX_KOTANModule& m) { return m.GetUserInfo(nodusIds, confluoIds); });
}

void KotanSocial::deleteNewsFeedsFromUser(const std::string& userId) { Cache().deleteNewsFeedsFromUser(userId); }
void KotanSocial::clearReceivedInvites() { Cache().clearReceivedInvites(); }
void KotanSocial::clearCachedAllFriendsIds() { Cache().clearCachedAllFriendsIds(); }
std::optional<Value> KotanSocial::getGameInfo(int sellId) { return Cache().getGameInfo(sellId); }
// An empty optional means that no list is cached, which differs from a user with no friends. The
// list is among the data emptied at start, so it is missing after each start until
// setCachedAllFriendsIds is called.
std::optional<std::vector<std::string>> KotanSocial::getFriendIdList() { return Cache().getFriendIdList(); }
// Both pointers are handed on without a check or a copy, so the vectors must stay alive for the
// length of the call.
std::vector<SocialUser> KotanSocial::getFullSocialUserWithNodusIds(const std::vector<std::string>* nodusIds,
                                                                   const std::vector<std::string>* confluoIds)
{
    return Cache().getFullSocialUserWithNodusIds(nodusIds, confluoIds);
}
int KotanSocial::getChallengesBadgeCounter() { return Cache().getChallengesFeedsBadgeCounter(); }
void KotanSocial::setChallengesBadgeCounter(int count) { Cache().setChallengesFeedsBadgeCounter(count); }
void KotanSocial::setAllChallengesFeedsAlreadyDisplayed() { Cache().setAllChallengesFeedsAlreadyDisplayed(); }
void KotanSocial::setAllInvitesAlreadyDisplayed() { Cache().setAllInvitesAlreadyDisplayed(); }
int KotanSocial::getFriendsBadgeCounter() { return Cache().getFriendsBadgeCounter(); }
std::optional<std::string> KotanSocial::getFirstNewsFeeds()
{
    std::optional<NewsFeed_Content> first = Cache().getFirstNewsFeeds();
    // Passes out the id alone, copied before the local record is destroyed. The explicit optional
    // type is needed because a plain string and nullopt have no common type for the two branches.
    return first ? std::optional<std::string>(first->m_newsFeedId) : std::nullopt;
}

std::optional<std::string> KotanSocial::getConfluoIdRuckusIdMapping(const std::string& confluoId)
{
    return Cache().getConfluoIdRuckusIdMapping(confluoId);
}
void KotanSocial::updateConfluoIdRuckusIdMap(const std::string& confluoId, const std::string& ruckusId)
{
    Cache().updateConfluoIdRuckusIdMap(confluoId, ruckusId);
}
void KotanSocial::updateConfluoIdRuckusIdMapWithArray(const Value& idPairs)
{
    Cache().updateConfluoIdRuckusIdMapWithArray(idPairs);
}
void KotanSocial::updateChallengesFeedsDisplayed(const Value& newsFeed)
{
    // The core hands news over as a Value while the cache works with its own record type, so the
    // record is rebuilt first. updateNewsFeeds does the same, and getNewsFeeds converts the other
    // way.
    Cache().updateChallengesFeedsDisplayed(UnarchiveNewsFeed(newsFeed));
}
void KotanSocial::updateNewsFeeds(const Value& newsFeed) { Cache().updateNewsFeeds(UnarchiveNewsFeed(newsFeed)); }
void KotanSocial::deleteNewsFeedsFromRemovedFriends() { Cache().deleteNewsFeedsFromRemovedFriends(); }
Value KotanSocial::getNewsFeeds()
{
    // Starts as an array, so a cache without news gives an empty array and callers can loop over
    // the result without a special case.
    Value page = Value::MakeArray();
    // Records are archived one by one in the order the cache returns them, so the page keeps that
    // order.
    for (const NewsFeed_Content& item : Cache().getNewsFeeds())
        page.Append(ArchiveNewsFeedContent(item));
    return page;
}
int KotanSocial::MTXKOTAN_GetAuthToken(const std::string& confluoId, const std::string& encryptedToken)
{
    return zorb::MTXKOTAN_GetAuthToken(confluoId, encryptedToken);
}
// Also stamps the date that MTXKOTAN_GetAutoTokenLastUpdateDate returns, from which the age of the
// token is worked out.
void KotanSocial::MTXKOTAN_SetAuthTokenString(const std::string& authToken) { zorb::MTXKOTAN_SetAuthTokenString(authToken); }
// The timer fires once and then stops, so it has to be reset again for the token that follows.
void KotanSocial::MTXKOTAN_ResetRenewAuthTokenTimer() { zorb::MTXKOTAN_ResetRenewAuthTokenTimer(); }
void KotanSocial::updateGameInfoWithDictionary(const Value& gamesData) { Cache().updateGameInfoWithDictionary(gamesData); }
void KotanSocial::updateLastUIDBySetOwnedGame(const std::string& userId) { Cache().updateLastUIDBySetOwnedGame(userId); }
int KotanSocial::MTXKOTAN_AuthenticateKotanUser(const std::string& confluoId, const std::string& encryptedToken)
{
    return zorb::MTXKOTAN_AuthenticateKotanUser(confluoId, encryptedToken);
}
int KotanSocial::MTXKOTAN_AuthenticateKotanUserWithEmail(const std::string& confluoId, const std::string& email,
                                                         const std::string& password)
{
    // The flat function has two overloads of this name, and the three arguments select the one
    // with email and password. With two, the call would go to the encrypted token form.
    return zorb::MTXKOTAN_AuthenticateKotanUser(confluoId, email, password);
}
int KotanSocial::MTXKOTAN_MapFacebookUser(const std::string& facebookId) { return zorb::MTXKOTAN_MapFacebookUser(facebookId); }
void KotanSocial::MTXKOTAN_StopRenewAuthTokenTimer() { zorb::MTXKOTAN_StopRenewAuthTokenTimer(); }
// Changes the flag and nothing else: token, user ids and cache stay as they are. Setting it to
// false is therefore not a log-out, for which MTXKOTAN_LogOut exists, and setting it to true
// without a token leaves the login-bound requests refusing with -2.
void KotanSocial::SetLoggedIn(bool loggedIn) { g_LoggedIn = loggedIn; }
void KotanSocial::SetCurrentUserInfo(int64_t nodusId, const std::string& confluoId)
{
    // The two ids are set together so that they describe the same account. Other fields of
    // g_UserInfo keep their values.
    g_UserInfo.nodusId = nodusId;
    g_UserInfo.userId = confluoId;
}
std::optional<std::string> KotanSocial::vnMobileID() { return Cache().vnMobileID(); }
void KotanSocial::setVnMobileID(const std::string& confluoId) { Cache().setVnMobileID(confluoId); }
// The renewal timer starts a renewal only while an encrypted token is cached. A log-out clears it
// both in memory and in the saved file.
std::optional<std::string> KotanSocial::encryptedToken() { return Cache().encryptedToken(); }
void KotanSocial::setEncryptedToken(const std::string& encryptedToken) { Cache().setEncryptedToken(encryptedToken); }
void KotanSocial::setLoginTime() { Cache().setLoginTime(); }
std::optional<std::string> KotanSocial::getRegistrationCountry() { return Cache().getRegistrationCountry(); }
void KotanSocial::updateCountryCache(const std::string& country) { Cache().updateCountryCache(country); }
int KotanSocial::MTXKOTAN_RegisterKotanUser(const std::string& confluoId, const std::string& username,
                                            const std::string& email, const std::string& password,
                                            const std::string& birthdate, const std::string& country,
                                            const std::string& language, const std::string& termsVersion,
                                            const std::string& status, bool globalOptIn, bool partnerOptIn)
{
    // Nine strings in a row followed by two flags: swapping two neighbours still compiles, so keep
    // this order in step with the flat function's declaration.
    return zorb::MTXKOTAN_RegisterKotanUser(confluoId, username, email, password, birthdate, country, language,
                                            termsVersion, status, globalOptIn, partnerOptIn);
}
std::optional<RegistrationMessage> KotanSocial::getVeloraDisabledMessage() { return Cache().getVeloraDisabledMessage(); }
void KotanSocial::updateVeloraDisabledMessage(const RegistrationMessage& message)
{
    Cache().updateVeloraDisabledMessage(message);
}
Value KotanSocial::mGlobalLogoMessages() { return Cache().getGlobalLogoMessages(); }
Value KotanSocial::mGameLogoMessages() { return Cache().getGameLogoMessages(); }
bool KotanSocial::isGlobalLogoMessageUpdated() { return Cache().isGlobalLogoMessageUpdated(); }
bool KotanSocial::isGameLogoMessageUpdated() { return Cache().isGameLogoMessageUpdated(); }
// The id of the message last marked as shown, not of the one last received. Caching message 42
// with updateGlobalLogoMessages leaves it unchanged; SBSetGlobalLogoMessageDisplayed then sets it
// to 42.
int KotanSocial::mLastGlobalLogoMessageId() { return Cache().mLastGlobalLogoMessageId; }
void KotanSocial::updateGlobalLogoMessages(const Value& messages, const std::string& language)
{
    Cache().updateGlobalLogoMessages(messages, language);
}
void KotanSocial::updateGameLogoMessages(const Value& messages, const std::string& language)
{
    Cache().updateGameLogoMessages(messages, language);
}
std::optional<std::vector<int>> KotanSocial::getGamesOwned(const std::string& confluoId)
{
    return Cache().getGamesOwned(confluoId);
}
void KotanSocial::updateGamesOwnedWithArray(const Value& gamesOwnedByUser)
{
    Cache().updateGamesOwnedWithArray(gamesOwnedByUser);
}
std::optional<std::string> KotanSocial::getCountry() { return Cache().getCountry(); }
std::optional<IdentityAvatarGallery> KotanSocial::getDefaultAvatarGallery() { return Cache().getDefaultAvatarGallery(); }
void KotanSocial::setDefaultAvatarGallery(const IdentityAvatarGallery& gallery)
{
    Cache().setDefaultAvatarGallery(gallery);
}
// First half of a two-step lookup: this gives the avatar id for a user, and getAvatar gives the
// avatar for that id. The two are filled by separate updates, so either step can come back empty
// while the other succeeds.
std::optional<int> KotanSocial::getUserAvatarMapping(const std::string& nodusId)
{
    return Cache().getUserAvatarMapping(nodusId);
}
std::optional<IdentityAvatar> KotanSocial::getAvatar(int avatarId) { return Cache().getAvatar(avatarId); }
void KotanSocial::updateAvatarCacheWithAvatarArray(const std::vector<IdentityAvatar>& avatars)
{
    Cache().updateAvatarCacheWithAvatarArray(avatars);
}
void KotanSocial::updateUserAvatarMapWithArray(const std::vector<std::pair<std::string, int>>& pairs)
{
    Cache().updateUserAvatarMapWithArray(pairs);
}
void KotanSocial::updateUserAvatarMapWithNodusId(const std::string& nodusId, int avatarId)
{
    Cache().updateUserAvatarMapWithNodusId(nodusId, avatarId);
}
int KotanSocial::MTXKOTAN_GetAvatarsByUserIds(const std::vector<std::string>& nodusIds)
{
    return zorb::MTXKOTAN_GetAvatarsByUserIds(nodusIds);
}
int KotanSocial::MTXKOTAN_GetAvatarsByGalleryId(int galleryId)
{
    // The core's version has no size or status filter, so the null pointer and the empty optional
    // tell the flat function that none was given.
    return zorb::MTXKOTAN_GetAvatarsByGalleryId(galleryId, nullptr, std::nullopt);
}
int KotanSocial::MTXKOTAN_SetUserAvatar(int avatarId) { return zorb::MTXKOTAN_SetUserAvatar(avatarId); }
bool KotanSocial::isFriendListStale() { return Cache().isFriendListStale(); }
void KotanSocial::clearSentInvites() { Cache().clearSentInvites(); }
std::vector<SocialUser> KotanSocial::getBasicUserInfoWithNodusIds(const std::vector<std::string>& nodusIds)
{
    return Cache().getBasicUserInfoWithNodusIds(nodusIds);
}
// Like MTXKOTAN_GetFriendListWithVeloraInfo it starts the module itself and reports a refusal as
// an event under the returned id, here 280.
int KotanSocial::MTXKOTAN_GetFriendIdListPrivate() { return zorb::MTXKOTAN_GetFriendIdListPrivate(); }
// Three answers are possible: true, false, and empty when the cache has none. Testing the optional
// alone would take a cached false for a yes.
std::optional<bool> KotanSocial::getIsAppUserWithConfluoId(const std::string& confluoId)
{
    return Cache().getIsAppUserWithConfluoId(confluoId);
}
void KotanSocial::updateIsAppUserCacheWithAppUserConfluoIds(const std::vector<std::string>& appUsers,
                                                            const std::vector<std::string>& notAppUsers)
{
    // Both lists have the same type, so the order matters: users of the app first, the others
    // second. Swapping them compiles and inverts each answer.
    Cache().updateIsAppUserCacheWithAppUserConfluoIds(appUsers, notAppUsers);
}
void KotanSocial::setUserFeedsPaginationNum(int pageNum, int pageSize)
{
    Cache().setUserFeedsPaginationNum(pageNum, pageSize);
}
void KotanSocial::deleteNewsFeed(const std::string& newsFeedId) { Cache().deleteNewsFeed(newsFeedId); }
void KotanSocial::deleteChallengesFeedsDisplayed(const std::string& newsFeedId)
{
    Cache().deleteChallengesFeedsDisplayed(newsFeedId);
}
std::optional<Value> KotanSocial::getSentInvites() { return Cache().getSentInvites(); }
std::optional<Value> KotanSocial::getReceivedInvites() { return Cache().getReceivedInvites(); }
void KotanSocial::updateSentInvites(const Value& invitations) { Cache().updateSentInvites(invitations); }
void KotanSocial::updateReceivedInvites(const Value& invitations) { Cache().updateReceivedInvites(invitations); }
std::optional<bool> KotanSocial::getProfileVisibilityWithNodusId(const std::string& nodusId)
{
    std::optional<int> visible = Cache().getProfileVisibilityWithNodusId(nodusId);
    // The cache keeps visibility as a number. Only 1 counts as visible, 0 and other numbers become
    // false, and a missing entry stays empty so that unknown is not taken for hidden.
    return visible ? std::optional<bool>(*visible == 1) : std::nullopt;
}
void KotanSocial::updateProfileVisibilityCacheWithNodusId(const std::string& nodusId, bool visible)
{
    // Writes 1 or 0 to match the comparison with 1 in getProfileVisibilityWithNodusId; change the
    // two together.
    Cache().updateProfileVisibilityCacheWithNodusId(nodusId, visible ? 1 : 0);
}
std::optional<Value> KotanSocial::getUserProfile(const std::string& nodusId) { return Cache().getUserProfile(nodusId); }
void KotanSocial::updateUserProfileCache(const std::string& nodusId, const Value& userProfile)
{
    Cache().updateUserProfileCache(nodusId, userProfile);
}
bool KotanSocial::isIdInFriendsList(const std::string& nodusId) { return Cache().isIdInFriendsList(nodusId); }
void KotanSocial::setCachedAllFriendsIds(const std::vector<std::string>& nodusIds)
{
    Cache().setCachedAllFriendsIds(nodusIds);
}
void KotanSocial::updateInvites(const std::vector<std::string>& nodusIds) { Cache().updateInvites(nodusIds); }
void KotanSocial::removeCurrentInviter() { Cache().removeCurrentInviter(); }
void KotanSocial::cancelCurrentInviter() { Cache().cancelCurrentInviter(); }
void KotanSocial::setFeedsLanguage(const std::string& language) { Cache().setFeedsLanguage(language); }
// These dates belong to KOTAN_DataManager and not to the cache, so this method does not go through
// Cache() and works whether or not the module was started.
void KotanSocial::resetUpdateDates()
{
    // A manager not made yet holds no dates.
    if (KOTAN_DataManager* manager = KOTAN_DataManager::getSharedInstanceIfCreated())
        manager->resetUpdateDates();
}
void KotanSocial::setLogoMessageLanguage(const std::string& language) { Cache().setLogoMessageLanguage(language); }

} // namespace zorb
