// The flat request functions over the controller, the request parameters and
// the chain manager. Caller and server texts that go into a query fragment
// are percent-escaped, so a value can never add a parameter of its own.
#include "zorb/core/FlatRequests.h"

#include "zorb/core/AccountSocialChains.h"
#include "zorb/core/ChainedRequest.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ISocialInfo.h"
#include "zorb/core/ValueJson.h"
#include "zorb/core/ZorbEvents.h"
#include "zorb/core/ZorbSocial.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <utility>

namespace zorb {

namespace {

constexpr const char* kClientApiVersion = "1.0.2";
// Sent as the error code when a call lacks an id it cannot do without; such a call queues no
// state.
constexpr int kMissingArgumentCode = -2000;

// Hands `chain` the id and its two outcome events and gives it to the manager.
int StartChain(std::unique_ptr<ChainedRequest> chain, int successEvent, int errorEvent)
{
    // The chain gets its id and events before it moves into the manager, because the pointer here
    // is empty afterwards. Success comes before error in the arguments, whichever number is
    // higher.
    int requestId = CoreController::Get().getNextRequestId();
    chain->initOriginalRequestId(requestId, successEvent, errorEvent);
    ChainedRequestManager::getInstance().addChainedRequest(std::move(chain));
    return requestId;
}

// The calls that talk to the social module start it first.
void StartSocialModule()
{
    ZorbSocial().MTXKOTAN_Start();
}

// Callers put their inputs into the shared request parameters first and queue the state last, and
// the id returned is the one its events will carry.
int QueueState(int state)
{
    CoreController& controller = CoreController::Get();
    int requestId = controller.getNextRequestId();
    controller.addState(state, requestId);
    return requestId;
}

// A dictionary of the fields every JSON body carries besides its own.
Value JsonBody()
{
    Value body = Value::MakeDictionary();
    body.SetText("clientApiVersion", kClientApiVersion);
    // Numbers travel as text in these bodies, so an unknown hardware id goes out as "-1".
    body.SetText("hwId", std::to_string(mtxUserInfo().m_iHWID));
    return body;
}

// Order, repeats and empty texts are kept, and an empty list gives an empty array rather than
// null.
Value TextArray(const IdList& texts)
{
    Value array = Value::MakeArray();
    for (const std::string& text : texts)
        array.Append(Value::MakeText(text));
    return array;
}

// The comma goes in front of an entry once there is text before it, so {"a", "b"} gives "a,b"
// without a trailing comma and an empty list gives an empty text.
std::string Join(const IdList& texts)
{
    std::string joined;
    for (const std::string& text : texts) {
        if (!joined.empty())
            joined += ',';
        joined += text;
    }
    return joined;
}

IdList SplitAtCommas(const std::string& list)
{
    IdList entries;
    size_t start = 0;
    // The bound includes the end of the text so that a trailing comma yields a last empty entry:
    // "a," gives "a" and "", and an empty text gives one empty entry. Callers that want no blanks
    // use EscapedUniqueList.
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        entries.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

// The entries percent-escaped and joined with ",", so that the separators
// are the only commas left.
std::string EscapedList(const IdList& entries)
{
    IdList escaped;
    for (const std::string& entry : entries)
        escaped.push_back(stringURLEncode(entry));
    return Join(escaped);
}

std::string EscapedList(const std::string& list)
{
    // The split has to come before the escaping, which would otherwise take the separators too:
    // "a&b,c" becomes "a%26b,c".
    return EscapedList(SplitAtCommas(list));
}

// Each entry once, in its first order; empty and `drop` entries left out.
std::string EscapedUniqueList(const std::string& list, std::string_view drop = {})
{
    // With "0" as the entry to drop, "5,0,7,5," leaves "5,7". The comparison is made on the
    // unescaped texts.
    IdList taken;
    for (std::string& entry : SplitAtCommas(list))
        if (!entry.empty() && entry != drop && std::find(taken.begin(), taken.end(), entry) == taken.end())
            taken.push_back(std::move(entry));
    return EscapedList(taken);
}

void SetParams(std::string text)
{
    // There is one "params" slot for every request. Depending on the state queued next it holds a
    // query fragment, a JSON text or a single bare id, so text and state have to be changed
    // together.
    GetGlobalRequestParams().SetText("params", std::move(text));
}

void SetPostBody(const Value& body)
{
    // The body is stored as bytes under "postData", apart from the "params" text that other states
    // use.
    std::string bytes = MTX_DictionaryToPostData(body);
    GetGlobalRequestParams().Set("postData", Value::MakeData(Value::Bytes(bytes.begin(), bytes.end())));
}

// The overlay shows a changed profile at once: the current user's cached
// display name follows the switch before the server has answered.
void UpdateCachedUserWithProfile(const IdentityUserProfile& profile)
{
    IZorbSocial& social = ZorbSocial();
    std::vector<SocialUser> cached = social.getBasicUserInfoWithConfluoIds({mtxUserInfo().m_VNUID});
    if (cached.empty())
        return;
    SocialUser user = cached.front();
    // The cached profile is dropped even when the display name will not change, so this stands
    // before the early return below.
    social.clearUserProfileCacheWithNodusId(user.nodusId);
    const int displaySwitch = profile.useRealnameAsDisplayname;
    if (displaySwitch == IdentityUserProfile::DisplayNameUnchanged && !profile.firstName && !profile.lastName)
        return;
    // Names the caller did not give come from the cached user: cached "Ann Lee" with a new last
    // name "Ray" makes "Ann Ray".
    const std::string fullName =
        profile.firstName.value_or(user.firstName) + " " + profile.lastName.value_or(user.lastName);
    bool changed = false;
    if (displaySwitch == IdentityUserProfile::DisplayNameIsUsername && user.displayname != user.username) {
        user.displayname = user.username;
        changed = true;
    } else if (displaySwitch == IdentityUserProfile::DisplayNameIsFullName && user.displayname != fullName) {
        user.displayname = fullName;
        changed = true;
    }
    // The cache is written just when the display name really differs, so repeating the same choice
    // causes no update.
    if (changed)
        social.updateBasicUserInfoWithSocialUsers({user});
}

} // namespace

Value CreateStandardErrorDictionary(const std::string& type, const std::string& field, const std::string& code,
                                    const std::string& reason, const std::string& severity)
{
    // All five keys are set even when their texts are empty, so a receiver finds the same shape
    // for every error made here.
    Value error = Value::MakeDictionary();
    error.SetText("errorType", type);
    error.SetText("errorField", field);
    error.SetText("errorCode", code);
    error.SetText("errorReason", reason);
    error.SetText("errorSeverity", severity);
    return error;
}

int SendImmediateErrorEvent(int event, int code)
{
    // No state is queued: the caller gets an id as for a real request, and the error event for
    // that id goes through the delayed send. A code of -2000 travels as the text "-2000" under
    // "errorCode".
    int requestId = CoreController::Get().getNextRequestId();
    MTX_Events_Send_Delayed(event, requestId, CreateStandardErrorDictionary({}, {}, std::to_string(code)), false);
    return requestId;
}

void CheckAndSetOwnedGame()
{
    const std::string& userId = mtxUserInfo().m_VNUID;
    // The social module compares this user id with the one of the last run, so the request below
    // is skipped while the user stays the same.
    if (ZorbSocial().compareLastUIDBySetOwnedGameWith(userId))
        return;
    // Nobody waits for this answer. The two numbers are the outcome events SetOwnedGame gives its
    // chain, so they must be changed in both places.
    MTX_IgnoreResponse(SetOwnedGame(), 254, 255);
    ZorbSocial().clearGamesOwned(userId);
}

bool SortFriendByName(const std::string& a, const std::string& b)
{
    // Case is ignored, so "anna" and "Anna" count as equal in a sort and neither comes first. The
    // cast is needed because std::tolower is undefined for negative char values, which bytes above
    // 127 can be.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

// Chain starts.

int SetOwnedGame()
{
    return StartChain(std::make_unique<CRSetOwnedGame>(), 254, 255);
}

int GetConfluoIdsWithNodusIds(const IdList& nodusIds)
{
    // This and the starts below share one pattern: make the chain, give it its inputs while it is
    // still held here, then hand it over with its success and error events. A function of the same
    // name ending in Private queues the state itself.
    auto chain = std::make_unique<CRGetConfluoIdsWithNodusIds>();
    chain->initWithNodusIds(nodusIds);
    return StartChain(std::move(chain), 306, 307);
}

int GetGameInfo(const std::vector<int>& sellIds)
{
    auto chain = std::make_unique<CRGetGameInfo>();
    chain->initWithSellIds(sellIds);
    return StartChain(std::move(chain), 182, 183);
}

int GetGamesOwned(const IdList& confluoIds)
{
    auto chain = std::make_unique<CRGetGamesOwned>();
    chain->initWithConfluoIds(confluoIds);
    return StartChain(std::move(chain), 180, 181);
}

int GetProfilePrivacy()
{
    return StartChain(std::make_unique<CRGetProfilePrivacy>(), 184, 185);
}

int CheckProfileVisibility(const std::string& nodusId)
{
    auto chain = std::make_unique<CRCheckProfileVisibility>();
    chain->initWithNodusId(nodusId);
    return StartChain(std::move(chain), 264, 265);
}

int GetUserProfile(const std::string& nodusId)
{
    auto chain = std::make_unique<CRGetUserProfile>();
    chain->initWithNodusId(nodusId);
    return StartChain(std::move(chain), 250, 251);
}

int ReportUser(const std::string& nodusId, int issue, const std::string& message)
{
    auto chain = std::make_unique<CRReportUser>();
    chain->initWithNodusId(nodusId, issue, message);
    return StartChain(std::move(chain), 248, 249);
}

int IsAppUser(const IdList& confluoIds)
{
    // The return value is a request id, not a yes or no: the outcome comes as event 107, or 108 on
    // error.
    auto chain = std::make_unique<CRIsAppUser>();
    chain->initWithConfluoIds(confluoIds);
    return StartChain(std::move(chain), 107, 108);
}

int GetRuckusIds(const IdList& confluoIds)
{
    auto chain = std::make_unique<CRGetRuckusIds>();
    chain->initWithConfluoIds(confluoIds);
    return StartChain(std::move(chain), 105, 106);
}

int GetLogoMessages(const std::string& messageType, const Value& tokenReplacements)
{
    auto chain = std::make_unique<CRGetLogoMessages>();
    chain->initWithMessageType(messageType, tokenReplacements);
    return StartChain(std::move(chain), 172, 173);
}

int GetVeloraDisabledMessage()
{
    return StartChain(std::make_unique<CRGetVeloraDisabledMessage>(), 298, 299);
}

int AcceptInvite(const std::string& friendNodusId, const std::string& pushTemplateLabel,
                 const Value& pushOverrideValues, const Value& pushCustomParams)
{
    auto chain = std::make_unique<CRAcceptInvite>();
    chain->initWithFriendNodusId(friendNodusId, pushTemplateLabel, pushOverrideValues, pushCustomParams);
    return StartChain(std::move(chain), 208, 209);
}

int GetPendingReceivedInvites()
{
    return StartChain(std::make_unique<CRGetReceivedInvites>(), 176, 177);
}

int GetPendingSentInvites()
{
    return StartChain(std::make_unique<CRGetSentInvites>(), 174, 175);
}

int InviteFriend(const std::string& friendNodusId, int friendSource, const std::string& pushTemplateLabel,
                 const Value& pushOverrideValues, const Value& pushCustomParams)
{
    auto chain = std::make_unique<CRInviteFriend>();
    chain->initWithFriendNodusId(friendNodusId, friendSource, pushTemplateLabel, pushOverrideValues,
                                 pushCustomParams);
    return StartChain(std::move(chain), 101, 102);
}

int ChangePassword(const std::string& newPassword)
{
    auto chain = std::make_unique<CRChangePassword>();
    chain->initWithPassword(newPassword);
    // The success event is the higher number here, unlike 254 and 255 for SetOwnedGame. StartChain
    // takes success first, so the pair must not be sorted.
    return StartChain(std::move(chain), 205, 204);
}

int SendChallenge(const std::string& targetConfluoId, const std::string& metadata,
                  const std::string& pushTemplateLabel, const Value& pushOverrideValues,
                  const Value& pushCustomParams)
{
    auto chain = std::make_unique<CRSendChallenge>();
    chain->initWithTargetConfluoId(targetConfluoId, metadata, pushTemplateLabel, pushOverrideValues,
                                   pushCustomParams);
    return StartChain(std::move(chain), 98, 99);
}

int GetChallenges(const std::string& ownerIds, bool includeGlobal, int page, int pageSize,
                  std::optional<double> lastUpdate)
{
    // The same chain as GetUserFeeds with one fixed category, but with events 160 and 161 instead
    // of 43 and 44, so a receiver can tell challenges from other feeds.
    auto chain = std::make_unique<CRGetUserFeeds>();
    chain->initWithConfluoIdsString(ownerIds, "velora_challenge", includeGlobal, page, pageSize, lastUpdate);
    return StartChain(std::move(chain), 160, 161);
}

int GetUserFeeds(const std::string& ownerIds, const std::string& categories, bool includeGlobal, int page,
                 int pageSize, std::optional<double> lastUpdate)
{
    auto chain = std::make_unique<CRGetUserFeeds>();
    chain->initWithConfluoIdsString(ownerIds, categories, includeGlobal, page, pageSize, lastUpdate);
    return StartChain(std::move(chain), 43, 44);
}

int DeleteStory(const std::string& newsFeedId)
{
    auto chain = std::make_unique<CRDeleteStory>();
    chain->initWithNewsFeedId(newsFeedId);
    return StartChain(std::move(chain), 48, 49);
}

int PostStory(const std::string& ownerId, const std::string& category, const std::string& templateLabel,
              const Value& overrideValues, const std::string& actionLink, const std::string& metadata,
              const std::string& imageUrl)
{
    auto chain = std::make_unique<CRPostStory>();
    chain->initWithOwnerId(ownerId, category, templateLabel, overrideValues, actionLink, metadata, imageUrl);
    return StartChain(std::move(chain), 46, 47);
}

int SetUserAvatar(int avatarId)
{
    StartSocialModule();
    auto chain = std::make_unique<CRSetUserAvatar>();
    chain->initWithAvatarId(avatarId);
    return StartChain(std::move(chain), 246, 247);
}

int GetAvatarsByUserIds(const IdList& nodusIds)
{
    StartSocialModule();
    auto chain = std::make_unique<CRGetAvatarsByUserIds>();
    chain->initWithNodusIds(nodusIds);
    return StartChain(std::move(chain), 109, 110);
}

int GetDefaultAvatarGallery()
{
    StartSocialModule();
    auto chain = std::make_unique<CRGetDefaultAvatarGallery>();
    chain->initWithGalleryName("gallery.name.kotanmobile");
    return StartChain(std::move(chain), 228, 229);
}

int DeleteFriend(const std::string& friendNodusId)
{
    StartSocialModule();
    auto chain = std::make_unique<CRDeleteFriend>();
    chain->initWithFriendNodusId(friendNodusId);
    return StartChain(std::move(chain), 212, 213);
}

int GetFriendListWithVeloraInfo()
{
    StartSocialModule();
    return StartChain(std::make_unique<CRGetFriendListWithVeloraInfo>(), 304, 305);
}

int GetFriendListWithInfo(const SocialUserInfoRequest& requestInfo, bool forceRefresh)
{
    StartSocialModule();
    auto chain = std::make_unique<CRGetFriendList>();
    chain->initWithForceRefresh(forceRefresh, requestInfo);
    // Success is 104 and error 103. GetFriendList ends here too, so both calls report with the
    // same events.
    return StartChain(std::move(chain), 104, 103);
}

int GetFriendList(bool forceRefresh)
{
    // A default-made request stands for no special wishes about the user fields.
    return GetFriendListWithInfo(SocialUserInfoRequest(), forceRefresh);
}

int GetUserInfo(const IdList& nodusIds, const IdList& confluoIds)
{
    StartSocialModule();
    auto chain = std::make_unique<CRGetUserInfos>();
    chain->initWithNodusIds(nodusIds, confluoIds);
    return StartChain(std::move(chain), 171, 170);
}

int AuthenticateNodusOnlyUser(const std::string& email, const std::string& password, const std::string& username)
{
    StartSocialModule();
    auto chain = std::make_unique<CRAuthenticateNodusOnly>();
    chain->initWithEmail(email, password, username);
    // AuthenticateEncryptedTokenPrivate and AuthenticateKotanUser end in the same events 169 and
    // 168, so a receiver has to tell these logins apart by request id.
    return StartChain(std::move(chain), 169, 168);
}

int AutoLogin()
{
    StartSocialModule();
    // Sent to the game before the chain has an id, hence the 0; the outcome, 119 or 121, carries
    // the id returned below.
    SBSendGameEvent(Event_AutoLoginStarted, 0, Value());
    return StartChain(std::make_unique<CRAutoLogin>(), 119, 121);
}

int AuthenticateEncryptedTokenPrivate(const std::string& confluoId, const std::string& encryptedToken)
{
    StartSocialModule();
    auto chain = std::make_unique<CRAuthenticateEncryptedToken>();
    // The chain takes the token first and the user id second, the reverse of this function's own
    // parameters. Both are strings, so the compiler would not notice a swap.
    chain->initWithEncryptedToken(encryptedToken, confluoId);
    return StartChain(std::move(chain), 169, 168);
}

int RegisterKotanUser(const std::string& username, const std::string& email, const std::string& password,
                      const std::string& birthdate, const std::string& termsVersion, const std::string& status,
                      bool globalOptIn, bool secondOptIn)
{
    StartSocialModule();
    auto chain = std::make_unique<CRRegisterKotanUser>();
    // The language is the current one and not the caller's choice; it sits between the birth date
    // and the terms version.
    chain->initWithUsername(username, email, password, birthdate, GetLanguage(), termsVersion, status, globalOptIn,
                            secondOptIn);
    return StartChain(std::move(chain), 257, 256);
}

int AuthenticateKotanUser(const std::string& email, const std::string& password)
{
    StartSocialModule();
    const std::string& userId = mtxUserInfo().m_VNUID;
    PRINT_LOG("VN UID -- " + userId);
    auto chain = std::make_unique<CRAuthenticateManual>();
    // The login is tied to the user id held at this moment, which the chain takes ahead of the
    // email and password.
    chain->initWithConfluoId(userId, email, password);
    return StartChain(std::move(chain), 169, 168);
}

int AuthenticateSocialPrivate(const std::string& confluoId, const std::string& authMethod,
                              const std::string& authParams)
{
    // This start checks the core controller and does not start the social module, unlike the other
    // authentication calls here.
    CheckMTXController();
    auto chain = std::make_unique<CRAuthenticateRuckus>();
    chain->initWithConfluoId(confluoId, authMethod, authParams);
    return StartChain(std::move(chain), 94, 95);
}

int LogoutClearState()
{
    // The social network is told first, and just when it is connected. The result is the social
    // module's own, and LogOutPrivate reads 0 as a logout that did not happen.
    ISocialInfo* socialInfo = GetSocialInfo();
    if (socialInfo && socialInfo->isSocialNetworkConnected)
        socialInfo->didLogoutFromSocialNetwork();
    return ZorbSocial().MTXKOTAN_LogOut();
}

int LogOutPrivate(bool force, bool updatePriority)
{
    int loggedOut = LogoutClearState();
    // Without force a result of 0 ends the call with code -21003 and no anonymous login follows.
    // By then LogoutClearState has already told a connected social network about the logout.
    if (loggedOut == 0 && !force)
        return SendImmediateErrorEvent(Event_LogoutError, -21003);
    auto chain = std::make_unique<CRAnonymousLogin>();
    chain->initWithUpdatePriority(updatePriority);
    // The anonymous login that follows a logout reports as the logout itself: its success is the
    // logout's done event and its failure the logout's error.
    int requestId = StartChain(std::move(chain), Event_LogoutDone, Event_LogoutError);
    // This event belongs to no request and so carries -1. The chain's outcome comes separately
    // under the returned id.
    SBSendGameEvent(Event_UserLoggedOut, -1, Value());
    return requestId;
}

int LogOut(bool force)
{
    return LogOutPrivate(force, true);
}

// Core-state requests.

int GetDirectionByBundle()
{
    return QueueState(MTX_STATE_GETHWID);
}

int GetVeloraDefensiveSwitches()
{
    return QueueState(52);
}

int ValidateDeviceId(const std::string& udid, const std::string& macHash, const std::string& deviceId)
{
    CheckMTXController();
    // The device id is the one value this request cannot do without. The other two are optional
    // and are left out when empty or switched off.
    if (deviceId.empty()) {
        PRINT_LOG("ValidateDeviceId called but no VNDeviceID to validate.");
        return SendImmediateErrorEvent(Event_ValidateDeviceIdError, kMissingArgumentCode);
    }
    // With device id "d1", MAC hash "ab" and the UDID switched off the text is
    // "&vndeviceid=d1&macHash=ab". It starts with "&", unlike the other query fragments in this
    // file.
    std::string params = "&vndeviceid=" + stringURLEncode(deviceId);
    if (UseUdid() && !udid.empty())
        params += "&udid=" + stringURLEncode(udid);
    if (UseMacAddress() && !macHash.empty())
        params += "&macHash=" + stringURLEncode(macHash);
    SetParams(std::move(params));
    return QueueState(81);
}

int GetRuckusIdsPrivate(const IdList& confluoIds)
{
    // The list has a key of its own instead of "params": {"12", "34"} is stored as "12,34".
    GetGlobalRequestParams().SetText("confluoIds", Join(confluoIds));
    return QueueState(70);
}

int SetOwnedGamePrivate()
{
    CheckMTXController();
    const CoreUserInfo& info = mtxUserInfo();
    // The sell id is sent as text like the hardware id, while the app version goes out under
    // "buildId".
    Value body = JsonBody();
    body.SetText("uid", info.m_VNUID);
    body.SetText("sellId", std::to_string(info.m_iAppSellId));
    body.SetText("buildId", info.m_AppVersion);
    SetParams(ToJson(body));
    return QueueState(MTX_STATE_SETOWNEDGAME);
}

int GetConfluoIdsWithNodusIdsPrivate(const IdList& nodusIds)
{
    CheckMTXController();
    Value body = JsonBody();
    body.Set("nodusIds", TextArray(nodusIds));
    // This body goes out as post data, whereas SetOwnedGamePrivate puts its JSON into "params";
    // state 51 and the slot belong together.
    SetPostBody(body);
    return QueueState(51);
}

int ChangePostStoryPrivacySettings(const Value& privacyByCategory)
{
    CheckMTXController();
    // The one body without the client's version and hardware id.
    Value body = Value::MakeDictionary();
    body.SetText("userId", mtxUserInfo().m_VNUID);
    // The dictionary becomes a list of label and status pairs: "velora_score" with 0 gets status
    // "0", and "velora_news" with true gets "1".
    Value entries = Value::MakeArray();
    for (const auto& [label, shown] : privacyByCategory.Entries()) {
        Value entry = Value::MakeDictionary();
        entry.SetText("categoryLabel", label);
        // A switch read back from JSON may be a number.
        bool on = shown.IsNumber() ? shown.AsNumber() != 0 : shown.AsBool();
        entry.SetText("status", on ? "1" : "0");
        entries.Append(std::move(entry));
    }
    body.Set("feedsPrivacyData", std::move(entries));
    SetParams(ToJson(body));
    return QueueState(49);
}

int GetPostStoryPrivacySettings()
{
    CheckMTXController();
    GetGlobalRequestParams().SetText("uid", mtxUserInfo().m_VNUID);
    return QueueState(48);
}

int GetGameInfoPrivate(const std::vector<int>& sellIds)
{
    CheckMTXController();
    IdList texts;
    for (int sellId : sellIds)
        texts.push_back(std::to_string(sellId));
    PRINT_LOG("GetGameInfoPrivate = " + Join(texts));
    // A single id goes bare: {7} sets "7" with state 45. {7, 9} sends a JSON body with "sellIds"
    // of "7" and "9" under state 46, and an empty list takes that way too, with an empty array.
    if (texts.size() == 1) {
        SetParams(texts.front());
        return QueueState(45);
    }
    Value body = JsonBody();
    body.Set("sellIds", TextArray(texts));
    body.SetText("langCode", GetLanguage());
    SetParams(ToJson(body));
    return QueueState(46);
}

int ChangeUserProfile(const IdentityUserProfile& profile)
{
    CheckMTXController();
    Value body = JsonBody();
    body.SetText("uid", mtxUserInfo().m_VNUID);
    // Without a token the field is still sent, as an empty text.
    body.SetText("authToken", ZorbSocial().MTXKOTAN_GetAuthTokenString().value_or(""));
    // A field the caller did not set is left out of the body, which differs from one set to an
    // empty text: that one is sent.
    if (profile.firstName)
        body.SetText("firstName", *profile.firstName);
    if (profile.lastName)
        body.SetText("lastName", *profile.lastName);
    // Values other than male and female add no "gender" field at all.
    if (profile.gender == IdentityUserProfile::Female)
        body.SetText("gender", "female");
    else if (profile.gender == IdentityUserProfile::Male)
        body.SetText("gender", "male");
    if (profile.mobileNumber)
        body.SetText("mobileNumber", *profile.mobileNumber);
    // The switch is sent as "1" for the full name and "0" for the user name, and left out when it
    // is to stay as it is.
    if (profile.useRealnameAsDisplayname != IdentityUserProfile::DisplayNameUnchanged)
        body.SetText("displayNameSwitch",
                     profile.useRealnameAsDisplayname == IdentityUserProfile::DisplayNameIsFullName ? "1" : "0");
    SetPostBody(body);
    int requestId = QueueState(41);
    // The cache is changed once the request is queued and does not wait for the answer, so an
    // error event later does not undo it here.
    UpdateCachedUserWithProfile(profile);
    return requestId;
}

int GetUserProfilePrivate(const std::string& nodusId)
{
    CheckMTXController();
    GetGlobalRequestParams().SetText("nodusId", nodusId);
    return QueueState(40);
}

int IsAppUserPrivate(const IdList& confluoIds)
{
    CheckMTXController();
    Value body = JsonBody();
    // The question is about this app's product, so its id goes along with the users asked about.
    body.SetText("productId", std::to_string(mtxUserInfo().m_iAppProdId));
    body.Set("uids", TextArray(confluoIds));
    SetPostBody(body);
    return QueueState(39);
}

int RuckusGetTokenPrivate(const std::string& confluoUserId, const std::string& ruckusUserId,
                          const std::string& authMethod, const std::string& authParams)
{
    CheckMTXController();
    // Each value has a key of its own in the shared parameters. The two authentication keys are
    // also the ones RuckusPostUserPrivate fills for state 55.
    Value& params = GetGlobalRequestParams();
    params.SetText("confluoUserId", confluoUserId);
    params.SetText("ruckusUserId", ruckusUserId);
    params.SetText("authMethod", authMethod);
    params.SetText("authParams", authParams);
    return QueueState(57);
}

int RuckusPostUserPrivate(const std::string& application, const std::string& applicationUserId,
                          const std::string& authMethod, const std::string& authParams)
{
    CheckMTXController();
    Value& params = GetGlobalRequestParams();
    params.SetText("application", application);
    params.SetText("applicationUserId", applicationUserId);
    params.SetText("authMethod", authMethod);
    params.SetText("authParams", authParams);
    return QueueState(55);
}

int RuckusGetUserIndirectPrivate(const std::string& application, const std::string& applicationUserId)
{
    CheckMTXController();
    // The user is named by application and the id within it, the same two keys that
    // RuckusPostUserPrivate fills, but no authentication values are set for state 54.
    Value& params = GetGlobalRequestParams();
    params.SetText("application", application);
    params.SetText("applicationUserId", applicationUserId);
    return QueueState(54);
}

int GetLogoMessagesPrivate(const std::string& messageType, const Value& /*tokenReplacements*/)
{
    CheckMTXController();
    SetParams("messageType=" + stringURLEncode(messageType));
    return QueueState(20);
}

int GetOptionalRegistrationFields(const std::string& screenTypes)
{
    CheckMTXController();
    // Each entry is escaped by itself, so "a&b,c" gives "screenType=a%26b,c". Repeats and blanks
    // stay in, unlike in the lists of GetUserFeedsPrivate.
    SetParams("screenType=" + EscapedList(screenTypes));
    return QueueState(19);
}

int GetVeloraDisabledMessagePrivate()
{
    CheckMTXController();
    // The same parameter name as in GetRegistrationMessages, but with one fixed type and state 50
    // instead of 18.
    SetParams("type=13");
    return QueueState(50);
}

int GetRegistrationMessages(const std::string& messageTypes)
{
    CheckMTXController();
    SetParams("type=" + EscapedList(messageTypes));
    return QueueState(18);
}

int GetGamesOwnedPrivate(const IdList& confluoIds)
{
    CheckMTXController();
    PRINT_LOG("GetGamesOwnedPrivate = " + Join(confluoIds));
    // As in GetGameInfoPrivate, one id goes bare with its own state, 43, and any other count as a
    // JSON array with state 44. The bare id is escaped because no JSON quoting protects it.
    if (confluoIds.size() == 1) {
        SetParams(stringURLEncode(confluoIds.front()));
        return QueueState(43);
    }
    Value body = JsonBody();
    body.Set("uids", TextArray(confluoIds));
    SetParams(ToJson(body));
    return QueueState(44);
}

int MTX_GetIPLocation()
{
    CheckMTXController();
    return QueueState(74);
}

int GetFriendAchievementsByRuckusId(const std::string& ruckusId)
{
    CheckMTXController();
    // The request's address names the user through the social info object:
    // without one, or without an id, there is nobody to ask about.
    ISocialInfo* socialInfo = CheckSocialInfo();
    if (!socialInfo || ruckusId.empty())
        return SendImmediateErrorEvent(Event_GetAchievementsError, kMissingArgumentCode);
    // QueueState does not fit here: the social info object needs the request id and the user
    // before the state is added. State 67 is queued when no achievement types are held yet and 65
    // otherwise, under the same id.
    CoreController& controller = CoreController::Get();
    int requestId = controller.getNextRequestId();
    socialInfo->setRequestId(requestId);
    socialInfo->setAchievementsUserId(ruckusId);
    // Without the achievement types the list cannot be read: they come first.
    controller.addState(socialInfo->achievementTypes.IsNull() ? 67 : 65, requestId);
    return requestId;
}

int DeleteStoryPrivate(const std::string& newsFeedId)
{
    CheckMTXController();
    SetParams("newsFeedId=" + stringURLEncode(newsFeedId));
    return QueueState(16);
}

int PostStoryPrivate(const std::string& ownerId, const std::string& category, const std::string& templateLabel,
                     const Value& overrideValues, const std::string& actionLink, const std::string& metadata,
                     const std::string& imageUrl)
{
    CheckMTXController();
    // A story needs an owner. The event is sent from here rather than through
    // SendImmediateErrorEvent because the last argument of the delayed send is true here and false
    // there.
    if (ownerId.empty()) {
        int requestId = CoreController::Get().getNextRequestId();
        MTX_Events_Send_Delayed(Event_PostStoryError, requestId,
                                CreateStandardErrorDictionary({}, {}, std::to_string(kMissingArgumentCode)), true);
        return requestId;
    }
    const CoreUserInfo& info = mtxUserInfo();
    Value body = JsonBody();
    body.SetText("productId", std::to_string(info.m_iAppProdId));
    body.SetText("sellId", std::to_string(info.m_iAppSellId));
    body.SetText("actor", info.m_VNUID);
    body.SetText("owner", ownerId);
    body.SetText("category", category);
    body.SetText("storyTemplateLabel", templateLabel);
    Value link = Value::MakeDictionary();
    link.SetText("action", "goto");
    link.SetText("link", actionLink);
    // The field is a list, so the single link is wrapped in an array of one, even when the link
    // text is empty.
    Value links = Value::MakeArray();
    links.Append(std::move(link));
    body.Set("actionLinks", std::move(links));
    body.SetText("authToken", ZorbSocial().MTXKOTAN_GetAuthTokenString().value_or(""));
    body.SetText("metadata", metadata);
    body.SetText("imageUrl", imageUrl);
    // The dictionary is turned into a list of pairs: {"score": 10} becomes one entry with "name"
    // set to "score" and "value" to 10. The value keeps its type and is not made into text.
    Value overrides = Value::MakeArray();
    for (const auto& [name, value] : overrideValues.Entries()) {
        Value entry = Value::MakeDictionary();
        entry.SetText("name", name);
        entry.Set("value", value);
        overrides.Append(std::move(entry));
    }
    body.Set("overrideValues", std::move(overrides));
    SetParams(ToJson(body));
    return QueueState(15);
}

int GetUserFeedsPrivate(const std::string& ownerIds, const std::string& categories, bool includeGlobal, int page,
                        int pageSize, std::optional<double> lastUpdate)
{
    CheckMTXController();
    // Owner "0" is left out along with blanks and repeats, so "5,0,5" asks for owner 5 once.
    std::string owners = EscapedUniqueList(ownerIds, "0");
    // The default list is written out as it is, since it holds just letters, underscores and the
    // separating commas. A caller's list is escaped entry by entry.
    std::string categoryList = categories.empty()
                                   ? "velora_promotion,velora_score,velora_achievement,velora_news,velora_info,"
                                     "velora_gameplay"
                                   : EscapedUniqueList(categories);
    std::string params = "owners=" + owners + "&categories=" + categoryList +
                         "&includeGlobal=" + (includeGlobal ? "true" : "false") +
                         "&locale=" + stringURLEncode(GetLanguage()) + "&page=" + std::to_string(page) +
                         "&pageSize=" + std::to_string(pageSize);
    // A friend list changed since the last feed update overrides the caller's time: the parameter
    // is then left out even if one was given. With no time given it is left out as well.
    if (ZorbSocial().isFriendListUpdatedSinceLastNewsFeedUpdate()) {
        PRINT_LOG("Friend list updated since last newsfeed update. Omit lastUpdatedTime parameter in getUserFeeds "
                  "request.");
    } else if (lastUpdate) {
        char seconds[64];
        // The time is written in whole seconds without an exponent: 1700000000.4 gives
        // "1700000000", where std::to_string would add six decimals.
        std::snprintf(seconds, sizeof seconds, "%.0f", *lastUpdate);
        params += "&lastUpdatedTime=";
        params += seconds;
    }
    SetParams(std::move(params));
    // The whole text is compared, ignoring case, so the single category GetChallenges passes gets
    // state 42, while "velora_challenge,velora_news" goes with the ordinary feeds as state 14.
    return QueueState(EqualsIgnoringCase(categories, "velora_challenge") ? 42 : 14);
}

} // namespace zorb
