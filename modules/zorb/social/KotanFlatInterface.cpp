/*
 * Offers the identity module as free functions over global state: one module, one cache, one token
 * and a logged-in flag. MTXKOTAN_Start creates the module and cache and must come first, as the
 * request functions otherwise refuse. A request passes Refusal, adds the user's own ids and the
 * token, and returns what the module returns; a refusal gives a negative code, or an error event
 * for the two friend-list calls. Answers come back later through MTXKOTAN_HandleEvent, which Start
 * installs. MTXKOTAN_LogOut empties the user's state but leaves the module started.
 */
#include "zorb/social/KotanFlatInterface.h"

#include "zorb/core/AuthTokenRenewer.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/FlatRequests.h"
#include "zorb/core/FriendListChains.h"
#include "zorb/core/KotanUserInfo.h"
#include "zorb/core/ModuleRegistry.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/SocialEntries.h"
#include "zorb/core/ISocialInfo.h"
#include "zorb/core/TelemetryRecording.h"
#include "zorb/social/KotanEvents.h"
#include "zorb/social/VNMTX_KOTANData.h"
#include "zorb/social/VNMTX_KOTANModule.h"

#include "qf/LogBuffer.h"
#include "qf/MainThreadQueue.h"

namespace zorb {

// Becomes true near the end of MTXKOTAN_Start, when the module and the cache exist. The request
// functions rely on it before they use either pointer, so it must not be set earlier.
bool g_Initialized = false;
// Without a value there is no token, which is what HasToken asks; the text itself is not examined
// there.
std::optional<std::string> g_AuthToken;
std::optional<double> g_AuthTokenLastUpdateDate;
// Made once and handed to the module registry, which keeps it; nothing here deletes it.
VNMTX_KOTANModule* g_KOTANModule = nullptr;

namespace {

// The module's start and its cache's file show in every run's log.
qf::log::LogBuffer s_SocialLog("zorb/social", nullptr, true, false);

constexpr double kAuthTokenRenewInterval = 1200.0;
constexpr int kNewsSinceLoginEvent = 80049;
constexpr int kCountKeyType = 8;

bool HasToken()
{
    return g_AuthToken.has_value();
}

// Returns a reference even when there is no token, which is why the empty text is static. The
// reference points into g_AuthToken, so it must not be kept across a token change or a log-out.
const std::string& Token()
{
    static const std::string kNone;
    return g_AuthToken ? *g_AuthToken : kNone;
}

// The numeric identity of the logged-in user. It goes back to the default value of KotanUserInfo
// at start and at log-out, so it means something only between a log-in and a log-out.
uint64_t OwnId()
{
    return static_cast<uint64_t>(g_UserInfo.nodusId);
}

std::string OwnIdText()
{
    return std::to_string(OwnId());
}

// A different id from OwnId: it comes from the core's user info and not from the identity log-in,
// so it can be used before there is a token. The two must not be swapped in a request.
const std::string& UserId()
{
    return mtxUserInfo().m_VNUID;
}

// -1 before start, -2 without a user or a token; 0 lets the call through.
int Refusal(bool needsLogin)
{
    // The start is checked first, so a call before it gets -1 even if the log-in is missing too.
    if (!g_Initialized)
        return -1;
    // Flag and token are both required, because setting a token does not set the flag. With
    // needsLogin false this step is skipped and a started module is enough.
    if (needsLogin && (!g_LoggedIn || !HasToken()))
        return -2;
    return 0;
}

// Reads leading digits: "12ab" gives 12, text without a number gives 0, and a number too large for
// the type gives its largest value. None of these is reported to the caller.
uint64_t UnsignedIdOf(const std::string& text)
{
    return std::strtoull(text.c_str(), nullptr, 10);
}

} // namespace

bool MTXKOTAN_IsStarted()
{
    return g_Initialized;
}

bool MTXKOTAN_IsLoggedIn()
{
    return g_LoggedIn;
}

// Hands out the global itself and not a copy, so the result changes with the next token or
// log-out. Copy it to keep it.
const std::optional<std::string>& MTXKOTAN_GetAuthTokenString()
{
    return g_AuthToken;
}

std::optional<double> MTXKOTAN_GetAutoTokenLastUpdateDate()
{
    return g_AuthTokenLastUpdateDate;
}

double MTXKOTAN_GetAuthTokenRenewInterval()
{
    return kAuthTokenRenewInterval;
}

// Sets the token and its time together, so the age of a token can be worked out from the same
// main-thread clock. The renewal timer and the logged-in flag are left as they are.
void MTXKOTAN_SetAuthTokenString(const std::string& token)
{
    g_AuthToken = token;
    g_AuthTokenLastUpdateDate = qf::MainThreadQueue::Get().Now();
}

void MTXKOTAN_StopRenewAuthTokenTimer()
{
    AuthTokenRenewer::StopTimer();
}

void MTXKOTAN_ResetRenewAuthTokenTimer()
{
    AuthTokenRenewer::ResetTimer();
}

void MTXKOTAN_ResetRenewAuthTokenTimerWithInterval(double seconds)
{
    AuthTokenRenewer::ResetTimerWithInterval(seconds);
}

// Starts from the cached user, if there is one, and fills the ids it lacks, so a result is
// returned even before the start or with an empty cache. The nodusId is never empty: without a
// log-in it is the number in g_UserInfo as text.
SocialUser MTXKOTAN_GetCurrentUser()
{
    SocialUser user;
    if (!UserId().empty() && g_KOTANData) {
        const std::vector<std::string> ids = {UserId()};
        // The lookup goes by the core's user id, so that list is passed second and the first one
        // is null.
        std::vector<SocialUser> full = g_KOTANData->getFullSocialUserWithNodusIds(nullptr, &ids);
        if (!full.empty())
            user = std::move(full.front());
    }
    // A cached id wins over the one from the log-in, which is just the fallback.
    if (user.nodusId.empty())
        user.nodusId = OwnIdText();
    if (user.vnmobileUserId.empty())
        user.vnmobileUserId = UserId();
    if (user.ruckusUserId.empty())
        if (ISocialInfo* info = GetSocialInfo())
            user.ruckusUserId = info->getSocialCurrentUserRuckusId();
    // Set outside the conditions, so it also overrides what the cache said.
    user.is_app_user = SocialFlagYes;
    return user;
}

// Can be called repeatedly: once started it returns at once, which the friend-list calls below
// depend on. The flag is raised after the module, cache and event handler are in place.
void MTXKOTAN_Start()
{
    if (g_Initialized)
        return;
    g_UserInfo = KotanUserInfo();
    // The registry keeps a module for the process's life, so a start after a
    // reset of the flat state takes up the module made before.
    if (!g_KOTANModule) {
        g_KOTANModule = new VNMTX_KOTANModule();
        MTX_AddModule(g_KOTANModule);
    }
    // Outside the condition above, so a module taken over from before gets the callback as well.
    g_KOTANModule->m_EventCallback = MTXKOTAN_HandleEvent;
    g_KOTANData = new VNMTX_KOTANData();
    // A cache that cannot be loaded is written anew. If that fails too, it is logged and the start
    // goes on with the cache in memory.
    if (g_KOTANData->load()) {
        s_SocialLog.GetStream() << "ZORB::KOTAN: \"kotanCache\" loaded\n";
    } else {
        const bool saved = g_KOTANData->save();
        s_SocialLog.GetStream() << "ZORB::KOTAN: \"kotanCache\" " << (saved ? "created" : "could not be written") << '\n';
    }
    // Must follow the load, since what the file brought in would otherwise keep its session part.
    g_KOTANData->clearSessionCache();
    // Replayed parked requests then take the same path as the module's own events.
    FriendListDependentRequestMgr::getInstance().setEventHandler(MTXKOTAN_HandleEvent);
    g_Initialized = true;
    ResetIsLoggingIn();
    s_SocialLog.GetStream() << "ZORB::KOTAN: the identity module started\n";
}

// Returns 1 when a user was logged out and 0 when there was nobody to log out. The module stays
// started, so a new log-in needs no new start, while calls that need a user are refused with -2
// from here on.
int MTXKOTAN_LogOut()
{
    if (!g_Initialized || !g_LoggedIn)
        return 0;
    // The news count is read from the cache, so it has to be logged before the clear below.
    LogVNServer(kNewsSinceLoginEvent, kCountKeyType, std::to_string(g_KOTANData->getNewsFeedsCountNewerThanLoginTime()),
                0, std::string(), VNMTX_KOTANData::Now());
    g_KOTANData->clear();
    // Writes the emptied cache, so the next start does not load the former user's data.
    g_KOTANData->save();
    g_LoggedIn = false;
    g_AuthToken.reset();
    g_UserInfo = KotanUserInfo();
    // Without a token there is nothing to renew, so the timer must not go on.
    AuthTokenRenewer::StopTimer();
    return 1;
}

// Asks for a started module and no log-in, like the authentication and registration calls after
// it: they are used before there is a token.
int MTXKOTAN_GetAuthToken(const std::string& confluoId, const std::string& encryptedToken)
{
    if (int refused = Refusal(false))
        return refused;
    return g_KOTANModule->GetAuthToken(confluoId, encryptedToken);
}

int MTXKOTAN_AuthenticateKotanUser(const std::string& confluoId, const std::string& encryptedToken)
{
    if (int refused = Refusal(false))
        return refused;
    return g_KOTANModule->AuthenticateKotanUser(confluoId, encryptedToken);
}

int MTXKOTAN_AuthenticateKotanUser(const std::string& confluoId, const std::string& email,
                                   const std::string& password)
{
    if (int refused = Refusal(false))
        return refused;
    return g_KOTANModule->AuthenticateKotanUser(confluoId, email, password);
}

// The core's user id is added here as the first argument, so the caller gives just the account
// data.
int MTXKOTAN_AuthenticateNodusOnlyUser(const std::string& email, const std::string& password,
                                       const std::string& username)
{
    if (int refused = Refusal(false))
        return refused;
    return g_KOTANModule->AuthenticateNodusOnlyUser(UserId(), email, password, username);
}

int MTXKOTAN_RegisterKotanUser(const std::string& confluoId, const std::string& username, const std::string& email,
                               const std::string& password, const std::string& birthdate, const std::string& country,
                               const std::string& language, const std::string& termsVersion, const std::string& status,
                               bool globalOptIn, bool partnerOptIn)
{
    if (int refused = Refusal(false))
        return refused;
    // The module takes username last, while this function takes it second. The text arguments have
    // the same type, so the compiler would not notice a swap.
    return g_KOTANModule->RegisterKotanUser(confluoId, email, password, birthdate, country, language, termsVersion,
                                            status, globalOptIn, partnerOptIn, username);
}

// The caller brings the token and both ids, so no log-in is asked for and the stored token is not
// used.
int MTXKOTAN_GetBlockedStatus(const std::string& nodusId, const std::string& otherNodusId,
                              const std::string& authToken)
{
    if (int refused = Refusal(false))
        return refused;
    return g_KOTANModule->GetBlockedStatus(nodusId, otherNodusId, authToken);
}

int MTXKOTAN_GetAvailableUsername(const std::string& confluoId)
{
    if (int refused = Refusal(false))
        return refused;
    return g_KOTANModule->GetAvailableUsername(confluoId);
}

int MTXKOTAN_ChangePassword(const std::string& utf8Password)
{
    if (!g_Initialized)
        return -1;
    // The logged-in flag is not asked: a missing or empty token alone refuses.
    if (Token().empty())
        return -2;
    // Identifies the user by the core's id, unlike the profile calls below, which send the
    // identity id.
    return g_KOTANModule->ChangePassword(UserId(), utf8Password, Token());
}

int MTXKOTAN_SetProfilePrivacy(int relation)
{
    if (int refused = Refusal(true))
        return refused;
    // The identity id goes out as text here and in the next two calls; the settings calls further
    // down pass it as a number. Follow the module method's parameter when adding one.
    return g_KOTANModule->SetProfilePrivacy(OwnIdText(), relation, Token());
}

int MTXKOTAN_GetProfilePrivacy()
{
    if (int refused = Refusal(true))
        return refused;
    return g_KOTANModule->GetProfilePrivacy(OwnIdText(), Token());
}

int MTXKOTAN_CheckProfileVisibility(const std::string& friendNodusId)
{
    if (int refused = Refusal(true))
        return refused;
    return g_KOTANModule->CheckProfileVisibility(OwnIdText(), friendNodusId, Token());
}

int MTXKOTAN_ReportUser(const std::string& targetNodusId, const std::string& message, const std::string& country)
{
    if (int refused = Refusal(true))
        return refused;
    // The reporter's id comes from MTXKOTAN_GetCurrentUser, so a cached identity is preferred to
    // the log-in's. The country also goes ahead of the message here, the reverse of this
    // function's own order.
    return g_KOTANModule->ReportUser(MTXKOTAN_GetCurrentUser().nodusId, targetNodusId, country,
                                     mtxUserInfo().m_LangCode, message, Token());
}

int MTXKOTAN_ChangeEmailVisibility(int relation)
{
    if (int refused = Refusal(true))
        return refused;
    return g_KOTANModule->ChangeEmailVisibility(OwnId(), relation, Token());
}

int MTXKOTAN_ChangeDiscoverableByEmail(bool discoverable)
{
    if (int refused = Refusal(true))
        return refused;
    return g_KOTANModule->ChangeDiscoverableByEmail(OwnId(), discoverable, Token());
}

// Needs a log-in although no token is sent, because the request is about OwnId, which has no
// meaning without one.
int MTXKOTAN_GetEmailOptInStatus()
{
    if (int refused = Refusal(true))
        return refused;
    return g_KOTANModule->GetEmailOptInStatus(OwnId());
}

int MTXKOTAN_ChangeDiscoverableByFacebookStatus(bool discoverable)
{
    if (int refused = Refusal(true))
        return refused;
    return g_KOTANModule->ChangeDiscoverableByFacebookStatus(OwnId(), discoverable, Token());
}

int MTXKOTAN_GetDiscoverableByFacebookStatus()
{
    if (int refused = Refusal(true))
        return refused;
    return g_KOTANModule->GetDiscoverableByFacebookStatus(OwnId());
}

int MTXKOTAN_SetUserAvatar(int avatarId)
{
    if (int refused = Refusal(true))
        return refused;
    return g_KOTANModule->SetUserAvatar(MTXKOTAN_GetCurrentUser().nodusId, avatarId, Token());
}

int MTXKOTAN_GetAvatarsByUserIds(const std::vector<std::string>& nodusIds)
{
    if (int refused = Refusal(true))
        return refused;
    return g_KOTANModule->GetAvatarsByUserIds(nodusIds, Token());
}

int MTXKOTAN_GetAvatarsByGalleryId(int galleryId, const std::vector<int>* sizes,
                                   const std::optional<std::string>& status)
{
    if (int refused = Refusal(true))
        return refused;
    // Keeps two cases apart: a null pointer becomes no value, while an empty vector stays a
    // present but empty list.
    const std::optional<std::vector<int>> askedSizes =
        sizes ? std::optional<std::vector<int>>(*sizes) : std::nullopt;
    return g_KOTANModule->GetAvatarsByGalleryId(galleryId, Token(), askedSizes, status);
}

int MTXKOTAN_GetFrontEndGalleries(const std::string& locale)
{
    if (int refused = Refusal(true))
        return refused;
    return g_KOTANModule->GetFrontEndGalleries(locale, Token());
}

// The other user's id comes as text and is converted by UnsignedIdOf, so "abc" would be sent as 0.
// Check the text before calling; the same holds for the unblock call.
int MTXKOTAN_BlockUser(const std::string& otherNodusId)
{
    if (int refused = Refusal(true))
        return refused;
    return g_KOTANModule->BlockUser(OwnId(), UnsignedIdOf(otherNodusId), Token());
}

int MTXKOTAN_UnblockUser(const std::string& otherNodusId)
{
    if (int refused = Refusal(true))
        return refused;
    return g_KOTANModule->UnblockUser(OwnId(), UnsignedIdOf(otherNodusId), Token());
}

int MTXKOTAN_MapFacebookUser(const std::string& facebookId)
{
    if (int refused = Refusal(true))
        return refused;
    // The Facebook id is tied to the core's user id, not to the identity id.
    return g_KOTANModule->MapFacebookUser(UserId(), facebookId, Token());
}

int MTXKOTAN_GetPendingSentInvites()
{
    if (int refused = Refusal(true))
        return refused;
    return g_KOTANModule->GetPendingSentInvites(OwnId(), Token());
}

int MTXKOTAN_GetPendingReceivedInvites()
{
    if (int refused = Refusal(true))
        return refused;
    return g_KOTANModule->GetPendingReceivedInvites(OwnId(), Token());
}

int MTXKOTAN_DeclineInvite(uint64_t inviterNodusId)
{
    if (int refused = Refusal(true))
        return refused;
    // Noted before the request goes out, because the accept and decline answers are followed by
    // removing or cancelling the current inviter. It stands after the refusal check, so a refused
    // call leaves the former inviter in place.
    g_KOTANData->setCurrentInviter(std::to_string(inviterNodusId));
    return g_KOTANModule->DeclineInvite(OwnId(), inviterNodusId, Token());
}

int MTXKOTAN_AcceptInvite(uint64_t inviterNodusId, const std::optional<std::string>& emailTemplate)
{
    if (int refused = Refusal(true))
        return refused;
    g_KOTANData->setCurrentInviter(std::to_string(inviterNodusId));
    // A missing template is sent as empty text, so the module cannot tell it from an empty one.
    return g_KOTANModule->AcceptInvite(OwnId(), inviterNodusId, emailTemplate.value_or(std::string()), Token());
}

int MTXKOTAN_InviteFriend(uint64_t friendNodusId, const std::string& comment, const std::string& emailTemplate,
                          const std::optional<std::string>& source)
{
    if (int refused = Refusal(true))
        return refused;
    // Drops the cached sent invitations, which the new one would make out of date. This happens
    // before the request, so they are gone even if the invitation fails.
    g_KOTANData->clearSentInvites();
    return g_KOTANModule->InviteFriend(OwnId(), friendNodusId, comment, emailTemplate, source, Token());
}

int MTXKOTAN_DeleteFriend(uint64_t friendNodusId)
{
    if (int refused = Refusal(true))
        return refused;
    return g_KOTANModule->DeleteFriend(OwnId(), friendNodusId, Token());
}

// Starts the module if needed, so the one refusal left is the missing log-in or token. It is
// reported as an error event and not as -2: a caller that waits for the event then gets an answer
// in either case.
int MTXKOTAN_GetFriendListWithVeloraInfo()
{
    MTXKOTAN_Start();
    if (Refusal(true) != 0)
        return SendImmediateErrorEvent(Event_GetFriendListWithVeloraInfoError, kSocialModuleRefusedCode);
    return g_KOTANModule->GetFriendListWithVeloraInfo(MTXKOTAN_GetCurrentUser().nodusId, Token());
}

// Follows the same pattern as the call above. The error event matters here because answers parked
// for a friend list are replayed on its success or failure; a bare negative return would give them
// neither.
int MTXKOTAN_GetFriendIdListPrivate()
{
    MTXKOTAN_Start();
    if (Refusal(true) != 0)
        return SendImmediateErrorEvent(Event_GetFriendIdListError, kSocialModuleRefusedCode);
    return g_KOTANModule->GetFriendIdListPrivate(OwnId(), Token());
}

} // namespace zorb
