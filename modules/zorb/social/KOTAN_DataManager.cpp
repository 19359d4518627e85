// The social screens' data layer: calls, batches and the SDK requests that
// answer them.
#include "zorb/social/KOTAN_DataManager.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/EventSwitchboard.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/SocialChainValues.h"
#include "zorb/core/SocialEntries.h"
#include "zorb/core/SwitchboardCalls.h"
#include "zorb/core/TelemetryRecording.h"
#include "platform/linux/AddressBook.h"
#include "qf/MainThreadQueue.h"
#include "qf/NotificationCenter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <fstream>
#include <unordered_map>
#include <utility>

namespace zorb {

// Ids of the two logout requests, -1 while none has been sent. cancelAllPendingNetworkRequests
// passes over them, so leaving a screen does not stop a logout under way.
int KOTAN_DataManager::s_FacebookLogoutRequestId = -1;
int KOTAN_DataManager::s_AccountLogoutRequestId = -1;

namespace {

// The position is the notification type that record receives: type 6 gives
// DM_MY_FRIENDS_DATA_RETRIEVED. A name put in the middle would shift the types after it and send
// results to the wrong screens.
constexpr const char* kDataNotificationNames[] = {
    "DM_NEWS_UPDATES_DATA_RETRIEVED",
    "DM_NEWS_UPDATES_RETRIEVED",
    "DM_BANNER_RETRIEVED",
    "DM_NEWS_INVITES_DATA_RETRIEVED",
    "DM_NEWS_CHALLENGES_RETRIEVED",
    "DM_FRIENDS_RECEIVED_INVITES_RETRIEVED",
    "DM_MY_FRIENDS_DATA_RETRIEVED",
    "DM_MY_FRIENDS_RETRIEVED",
    "DM_FRIENDS_SENT_INVITES_RETRIEVED",
    "DM_PROFILE_DATA_RETRIEVED",
    "DM_USER_PROFILE_RETRIEVED",
    "DM_OWNED_GAMES_RETRIEVED",
    "DM_AVATAR_GALLERY_RETRIEVED",
    "DM_PROFILE_PRIVACY_RETRIEVED",
    "DM_EMAIL_DISCOVERABLE_RETRIEVED",
    "DM_FACEBOOK_DISCOVERABLE_RETRIEVED",
    "DM_NEWS_AUTOPOST_RETRIEVED",
    "DM_SAVE_SETTINGS_RETRIEVED",
    "DM_FRIENDS_SEARCH_RETRIEVED",
    "DM_FRIENDS_GAMES_RETRIEVED",
    "DM_GET_TEMPLATE_MESSAGE",
    "DM_GET_LOGO_MESSAGE",
    "DM_DELETE_FRIEND_FETCHED",
    "DM_ADD_FRIEND_FETCHED",
    "DM_ACCEPT_FRIEND_FETCHED",
    "DM_REJECT_FRIEND_FETCHED",
    "DM_NEWS_STORY_DELETED",
    "DM_FETCH_HTML_DOCUMENT",
    "DM_USER_BLOCKED",
    "DM_USER_REPORTED",
    "DM_AUTO_LOGIN",
    "DM_FB_LOGIN",
    "DM_FB_LOGOUT",
    "DM_LOAD_AVATARS",
    "DM_FACEBOOK_INVITE",
    "DM_USER_LOGOUT",
    "DM_SERVER_ERROR",
    "DM_CUSTOM_SERVER_ERROR_MSG",
    "DM_FETCH_REGISTRATION_MSG",
    "DM_FETCH_VELORA_DISABLED_MSG",
    "DM_GET_IT_INVITE_SENT",
};

// The names stay as the screens observe them, misspellings included.
constexpr std::pair<const char*, const char*> kDataCompletions[] = {
    {"DL_NEWS_UPDATES_RETRIEVED", "fetchNewsUpdates"},
    {"DL_BANNER_RETRIEVED", "fetchBanner:"},
    {"DL_NEWS_CHALLENGES_RETRIEVED", "fetchNewsChallenges"},
    {"DL_FRIENDS_SENT_INVITES_RETRIEVED", "fetchSentInvites"},
    {"DL_FRIENDS_RECEIVED_INVITES_RETRIEVED", "fetchReceivedInvites"},
    {"DL_FRIENDS_RETRIEVED", "fetchMyFriends"},
    {"DL_FRIENDS_SEARCH_RETRIEVED", "fetchSearchFriendsResult:parameters:"},
    {"DL_USER_PROFILE_RETRIEVED", "fetchUserProfile"},
    {"DL_OWNED_GAMES_RETRIEVED", "fetchOwnedGames"},
    {"DL_AVATAR_GALLERY_RETRIEVED", "fetchAvatarGallery"},
    {"DL_SAVE_SETTIGNS_RETRIEVED", "saveProfileSettings:values:"},
    {"DL_GET_TEMPLATE_MESSAGE", "fetchTemplateMessage:parameters:"},
    {"DL_GET_LOGO_MESSAGE", "fetchLogoMessage:overrideValues:"},
    {"DL_PROFILE_PRIVACY_RETRIEVED", "fetchProfilePrivacy"},
    {"DL_EMAIL_DISCOVERABLE_RETRIEVED", "fetchEmailDiscoverable"},
    {"DL_FACEBOOK_DISCOVERABLE_RETRIEVED", "fetchFBDiscoverable"},
    {"DL_NEWS_AUTOPOST_RETRIEVED", "fetchPostStoryPrivacySettings"},
    {"DL_DELETE_FRIEND_FETCHED", "deleteFriend:"},
    {"DL_ADD_FRIEND_FETCHED", "addFriend:"},
    {"DL_ACCEPT_FRIEND_FETCHED", "acceptFriend:"},
    {"DL_REJECT_FRIEND_FETCHED", "rejectFriend:"},
    {"DL_NEWS_STORY_DELETED", "deleteStory:"},
    {"DL_FETCH_HTML_DOCUMENT", "fetchDocument:"},
    {"DL_USER_BLOCKED", "blockUser:"},
    {"DL_USER_RERPORTED", "reportUser:withMessage:"},
    {"DL_AUTO_LOGIN", "notifyAutoLoginDone"},
    {"DL_FB_LOGIN", "fbLogin"},
    {"DL_FB_LOGOUT", "fbLogout"},
    {"DL_LOAD_AVATARS", "notifyAvatarsLoaded"},
    {"DL_FACEBOOK_INVITE", "inviteFacebookFriend:"},
    {"DL_USER_LOGOUT", "userLogout"},
    {"DL_SERVER_ERROR", "notifyServerError"},
    {"DL_CUSTOM_SERVER_ERROR_MSG", "notifyCustomServerErrorMessage"},
    {"DL_FETCH_REGISTRATION_MSG", "fetchRegistrationMessage"},
    {"DL_FETCH_VELORA_DISABLED_MSG", "fetchVeloraDisabledMessage"},
    {"DL_GET_IT_INVITE_SENT", "sendGetItInvite:"},
};

Value DataTextList(const std::vector<std::string>& texts)
{
    Value list = Value::MakeArray();
    for (const std::string& text : texts)
        list.Append(Value::MakeText(text));
    return list;
}

// A missing list gives an empty one, so a caller may pass the result of Find straight in.
IdList DataIdsOf(const Value* list)
{
    IdList ids;
    if (list)
        for (const Value& id : list->Elements())
            ids.push_back(id.AsText());
    return ids;
}

// A key that is absent reads as false, and as 0 in DataIntOf. A misspelled key therefore changes a
// request silently instead of failing.
bool DataFlagOf(const Value& arguments, const char* key)
{
    const Value* found = arguments.Find(key);
    return found && found->AsBool();
}

int DataIntOf(const Value& arguments, const char* key)
{
    const Value* found = arguments.Find(key);
    return found ? found->AsInt() : 0;
}

// Returns a reference into the arguments, or to one shared empty dictionary when the key is
// absent. It must not outlive the arguments it came from.
const Value& DataValueOf(const Value& arguments, const char* key)
{
    static const Value s_Empty = Value::MakeDictionary();
    const Value* found = arguments.Find(key);
    return found ? *found : s_Empty;
}

// The slot lives inside a function, so it is built on first use and does not depend on the order
// in which other static objects are set up.
std::unique_ptr<KOTAN_DataManager>& DataSharedSlot()
{
    static std::unique_ptr<KOTAN_DataManager> s_Manager;
    return s_Manager;
}

} // namespace

// The SDK itself.

int KOTAN_DataSdk::Call(const std::string& function, const Value& a)
{
    // The same owner is given to SBRegisterHandler in init. It ties the answers of these requests
    // to VNMTX_EventHandler.
    const int owner = kSBOwnerSocial;
    const std::string& text = a.TextOf("text");
    // Requests are chosen by name, and their arguments are read by key. The keys here and those
    // written by the manager's methods have to be changed together, as the compiler checks
    // neither.
    if (function == "SBGetUserFeeds") {
        // An absent date stays absent and is not turned into 0, so a first fetch is told apart
        // from one with a lower limit.
        std::optional<double> since;
        if (const Value* date = a.Find("since"))
            since = date->AsNumber();
        return SBGetUserFeeds("", "", true, DataIntOf(a, "page"), DataIntOf(a, "pageSize"), since, owner);
    }
    if (function == "SBGetGamesOwned")
        return SBGetGamesOwned(DataIdsOf(a.Find("userIds")), owner);
    if (function == "SBGetBanner")
        return SBGetBanner(DataIntOf(a, "banner"), owner);
    if (function == "SBGetFriendList")
        return SBGetFriendList(DataFlagOf(a, "forceRefresh"), owner);
    if (function == "SBGetFriendListWithInfo") {
        // The record is cleared before its fields are set, so exactly these three are asked for.
        SocialUserInfoRequest info;
        info.clear();
        info.username = info.vnmobileUserId = info.is_app_user = true;
        return SBGetFriendListWithInfo(info, DataFlagOf(a, "forceRefresh"), owner);
    }
    if (function == "SBGetChallenges")
        return SBGetChallenges(a.TextOf("userId"), true, -1, -1, std::nullopt, owner);
    if (function == "SBGetPendingReceivedInvites")
        return SBGetPendingReceivedInvites(owner);
    if (function == "SBGetPendingSentInvites")
        return SBGetPendingSentInvites(owner);
    if (function == "SBGetUserProfile")
        return SBGetUserProfile(a.TextOf("nodusId"), owner);
    if (function == "SBGetDefaultAvatarGallery")
        return SBGetDefaultAvatarGallery(owner);
    if (function == "SBGetProfilePrivacy")
        return SBGetProfilePrivacy(owner);
    if (function == "SBGetDiscoverableByEmail")
        return SBGetDiscoverableByEmail(owner);
    if (function == "SBGetDiscoverableByFacebookStatus")
        return SBGetDiscoverableByFacebookStatus(owner);
    if (function == "SBGetPostStoryPrivacySettings")
        return SBGetPostStoryPrivacySettings(owner);
    if (function == "SBInviteFriend")
        return SBInviteFriend(a.TextOf("nodusId"), DataIntOf(a, "source"), a.TextOf("template"),
                              DataValueOf(a, "overrides"), DataValueOf(a, "custom"), owner);
    if (function == "SBAcceptInvite")
        return SBAcceptInvite(a.TextOf("nodusId"), a.TextOf("template"), DataValueOf(a, "overrides"),
                              DataValueOf(a, "custom"), owner);
    if (function == "SBDeclineInvite")
        return SBDeclineInvite(a.TextOf("nodusId"), owner);
    if (function == "SBDeleteFriend")
        return SBDeleteFriend(a.TextOf("nodusId"), owner);
    if (function == "SBDeleteStory")
        return SBDeleteStory(a.TextOf("storyId"), owner);
    if (function == "SBSendChallenge")
        return SBSendChallenge(a.TextOf("target"), "", "", Value(), Value(), owner);
    if (function == "SBBlockUser")
        return SBBlockUser(a.TextOf("nodusId"), owner);
    if (function == "SBReportUser")
        return SBReportUser(a.TextOf("nodusId"), DataIntOf(a, "issue"), a.TextOf("message"), owner);
    // Find hands on a null pointer when no overrides were given, unlike DataValueOf, which would
    // give an empty dictionary.
    if (function == "SBPublishStreamPostFriend")
        return SBPublishStreamPostFriend(a.TextOf("facebookId"), a.TextOf("template"), a.Find("overrides"), owner);
    if (function == "SBFBLogin")
        return SBFBLogin(owner);
    if (function == "SBFBLogout")
        return SBFBLogout(owner);
    if (function == "SBLogOut")
        return SBLogOut(DataFlagOf(a, "force"), DataFlagOf(a, "updatePriority"), owner);
    if (function == "SBGetDocument")
        return SBGetDocument(a.TextOf("name"), owner);
    if (function == "SBGetMessageTemplate")
        return SBGetMessageTemplate(a.TextOf("label"), a.Find("values"), owner);
    if (function == "SBGetLogoMessages")
        return SBGetLogoMessages(a.TextOf("type"), DataValueOf(a, "values"), owner);
    if (function == "SBGetGlobalLogoMessage")
        return SBGetGlobalLogoMessage(owner);
    if (function == "SBGetRegistrationMessages")
        return SBGetRegistrationMessages(a.TextOf("types"), owner);
    if (function == "SBGetVeloraDisabledMessages")
        return SBGetVeloraDisabledMessages(owner);
    if (function == "SBChangePassword")
        return SBChangePassword(a.TextOf("password"), owner);
    if (function == "SBSetUserAvatar")
        return SBSetUserAvatar(DataIntOf(a, "avatarId"), owner);
    // The profile travels as the value that encodeWithCoder wrote in saveProfileSettings and is
    // rebuilt here, so both coders must agree on its keys.
    if (function == "SBChangeUserProfile")
        return SBChangeUserProfile(IdentityUserProfile::initWithCoder(DataValueOf(a, "profile")), owner);
    if (function == "SBChangeDiscoverableByEmail")
        return SBChangeDiscoverableByEmail(DataFlagOf(a, "discoverable"), owner);
    if (function == "SBSetProfilePrivacy")
        return SBSetProfilePrivacy(DataIntOf(a, "relation"), owner);
    if (function == "SBChangeEmailVisibility")
        return SBChangeEmailVisibility(DataIntOf(a, "relation"), owner);
    if (function == "SBChangeDiscoverableByFacebookStatus")
        return SBChangeDiscoverableByFacebookStatus(DataFlagOf(a, "discoverable"), owner);
    if (function == "SBChangePostStoryPrivacySettings")
        return SBChangePostStoryPrivacySettings(DataValueOf(a, "settings"), owner);
    if (function == "SBGetAvatarsByUserIds")
        return SBGetAvatarsByUserIds(DataIdsOf(a.Find("nodusIds")), owner);
    if (function == "SBSearchUsersByEmail")
        return SBSearchUsersByEmail(DataIdsOf(a.Find("emails")), owner);
    if (function == "SBSearchUser")
        return SBSearchUser(a.TextOf("username"), DataIntOf(a, "page"), owner);
    if (function == "SBGetFacebookFriends")
        return SBGetFacebookFriends(owner);
    if (function == "SBGetGoogleContacts")
        return SBGetGoogleContacts(a.TextOf("username"), a.TextOf("password"), owner);
    if (function == "SBIsAppUser")
        return SBIsAppUser(DataIdsOf(a.Find("userIds")), owner);
    if (function == "SBGetGameInfo") {
        // The ids arrive as texts: "7" becomes 7, and a text that does not begin with a number
        // becomes 0.
        std::vector<int> sellIds;
        if (const Value* ids = a.Find("sellIds"))
            for (const Value& id : ids->Elements())
                sellIds.push_back(std::atoi(id.AsText().c_str()));
        return SBGetGameInfo(sellIds, owner);
    }
    // A cancel is not a request of its own and has no answer, so 0 is returned. The manager calls
    // such functions directly on the SDK and not through send, which could register the 0 as
    // pending.
    if (function == "SBCancelNetworkRequest") {
        SBCancelNetworkRequest(DataIntOf(a, "requestId"));
        return 0;
    }
    // The time is added here, so callers give only the event and its values, and keys they leave
    // out go as 0 or an empty text.
    if (function == "LogVNServer")
        return LogVNServer(DataIntOf(a, "event"), DataIntOf(a, "type1"), a.TextOf("value1"), DataIntOf(a, "type2"),
                           a.TextOf("value2"), Now());
    if (function == "ClearCachedFriendsList") {
        ClearCachedFriendsList();
        return 0;
    }
    if (function == "DeleteNewsFeedsFromUser") {
        DeleteNewsFeedsFromUser(a.TextOf("userId"));
        return 0;
    }
    if (function == "SBSetChallengesBadgeCount") {
        SBSetChallengesBadgeCount(DataIntOf(a, "count"));
        return 0;
    }
    if (function == "SBResetKotanBadgesCount") {
        SBResetKotanBadgesCount();
        return 0;
    }
    // An unknown name starts no request. The call that was recorded for it stays open, and the log
    // line is the only sign of it.
    PRINT_LOG("KOTAN_DataSdk: no such call " + function + text);
    return -1;
}

std::optional<SocialUser> KOTAN_DataSdk::CurrentUser() { return SBGetCurrentUser(); }
bool KOTAN_DataSdk::IsLoggedIn() { return SBIsLoggedIn(); }
bool KOTAN_DataSdk::IsFBLoggedIn() { return SBIsFBLoggedIn(); }
std::string KOTAN_DataSdk::HardwareVersion() { return SBGetHardwareVersion(); }
std::optional<std::string> KOTAN_DataSdk::GameName() { return SBGetGameName(); }
std::optional<SocialUser> KOTAN_DataSdk::UserImmediate(const std::string& userId) { return SBGetUserImmediate(userId); }
std::optional<SocialUser> KOTAN_DataSdk::UserImmediateByNodusId(const std::string& nodusId)
{
    return SBGetUserImmediateByNodusId(nodusId);
}
std::optional<Value> KOTAN_DataSdk::GameInfoImmediate(int sellId) { return SBGetGameInfoImmediate(sellId); }
int KOTAN_DataSdk::AppSellId() { return GetAppSellIdImmediate(); }
bool KOTAN_DataSdk::IsAppLaunchableOnDevice(int sellId, int productId)
{
    return SBIsAppLaunchableOnDevice(sellId, productId);
}
bool KOTAN_DataSdk::IsCurrentApp(int sellId, int productId) { return SBIsCurrentApp(sellId, productId); }
std::string KOTAN_DataSdk::Language() { return GetLanguage(); }
std::string KOTAN_DataSdk::Property(const char* key) { return ApplicationProperty(key); }
// Seconds since the Unix epoch with fractions, the unit in which the news feed dates are kept and
// in which fetchNewsUpdates subtracts its 300.
double KOTAN_DataSdk::Now()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

int KOTAN_DataSdk::AddressBookAuthorization() { return static_cast<int>(qf::AddressBook::GetAuthorizationStatus()); }

// The user's decision is dropped: the callback learns only that there was an answer, and
// AddressBookAuthorization tells which. The return value says that the question was put, not that
// access was given.
bool KOTAN_DataSdk::RequestAddressBookAccess(std::function<void()> answered)
{
    qf::AddressBook::RequestAccess([answered = std::move(answered)](bool) { answered(); });
    return true;
}

namespace {

// A contact's picture is a small image; a larger file is not one.
constexpr std::streamsize kMaxContactPictureBytes = 4 << 20;

// Reads a picture whole or not at all. No path, an unreadable file and one above the limit give
// empty bytes, so a contact without a usable picture is still listed.
Value::Bytes DataPictureBytes(const std::string& file)
{
    Value::Bytes bytes;
    if (file.empty())
        return bytes;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return bytes;
    // One byte more than the limit is asked for, which tells a file of exactly 4194304 bytes,
    // which is kept, from a larger one, which is not.
    bytes.resize(size_t(kMaxContactPictureBytes) + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), kMaxContactPictureBytes + 1);
    // A short file ends the read early and sets the stream's fail state, so the byte count decides
    // here and not the state.
    if (in.gcount() > kMaxContactPictureBytes)
        return {};
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

} // namespace

std::optional<std::vector<KOTAN_AddressBookPerson>> KOTAN_DataSdk::AddressBookPeople()
{
    return AddressBookPeopleOf(qf::AddressBook::CopyAllPeople());
}

// Takes the list by value so that names, emails and phones can be moved out. Only the picture
// needs work: the path becomes the bytes of the file. The order of the people is kept.
std::vector<KOTAN_AddressBookPerson> KOTAN_DataSdk::AddressBookPeopleOf(std::vector<qf::AddressBookPerson> all)
{
    std::vector<KOTAN_AddressBookPerson> people;
    for (qf::AddressBookPerson& person : all) {
        KOTAN_AddressBookPerson copy;
        copy.firstName = std::move(person.m_FirstName);
        copy.lastName = std::move(person.m_LastName);
        copy.emails = std::move(person.m_Emails);
        copy.phones = std::move(person.m_Phones);
        copy.picture = DataPictureBytes(person.m_Picture);
        people.push_back(std::move(copy));
    }
    return people;
}

// Calls.

KOTAN_DataCall KOTAN_DataCall::dataCallForFunction(const std::string& functionName, int batchId,
                                                   const std::string& notificationName)
{
    KOTAN_DataCall call;
    call.mFunctionName = functionName;
    call.mBatchId = batchId;
    call.mNotificationName = notificationName;
    return call;
}

// The manager.

KOTAN_DataManager::KOTAN_DataManager(std::unique_ptr<KOTAN_DataSdk> sdk) : mSdk(std::move(sdk))
{
    // Without an SDK given, the real one is made, so mSdk is set from here on and the methods use
    // it without a check.
    if (!mSdk)
        mSdk = std::make_unique<KOTAN_DataSdk>();
}

KOTAN_DataManager* KOTAN_DataManager::getSharedInstance()
{
    std::unique_ptr<KOTAN_DataManager>& slot = DataSharedSlot();
    // The manager is in the slot before init runs, so code that asks for the shared instance
    // during init gets this one and does not build another.
    if (!slot) {
        slot.reset(new KOTAN_DataManager(nullptr));
        slot->init();
    }
    return slot.get();
}

// Gives null while no manager exists, for callers that must not create one by asking.
KOTAN_DataManager* KOTAN_DataManager::getSharedInstanceIfCreated() { return DataSharedSlot().get(); }

// Destroys the former manager, so pointers obtained from getSharedInstance before are no longer
// valid.
void KOTAN_DataManager::resetSharedInstance(std::unique_ptr<KOTAN_DataSdk> sdk)
{
    std::unique_ptr<KOTAN_DataManager>& slot = DataSharedSlot();
    slot.reset(new KOTAN_DataManager(std::move(sdk)));
    // The ids belong to requests of the former SDK. If they were kept, a request of the new one
    // with the same number would be passed over when all are cancelled.
    s_FacebookLogoutRequestId = -1;
    s_AccountLogoutRequestId = -1;
    // The event handler's own state is put back before init registers the handler again, so the
    // new manager does not start with what the former one left.
    VNMTX_ResetEventHandler();
    slot->init();
}

// Has to follow construction: until the handler is registered, answers have no way to reach the
// manager.
void KOTAN_DataManager::init()
{
    mBatchIncrementer = 0;
    mCalls.clear();
    mPendingRequests.clear();
    mNewsfeedsCurrentPage = 0;
    SBRegisterHandler(VNMTX_EventHandler, kSBOwnerSocial);
    // The device type is 1 when the hardware name contains "iPad" at any position, else 0.
    mDeviceType = mSdk->HardwareVersion().find("iPad") != std::string::npos ? 1 : 0;
}

// A number outside the table gives an empty name instead of reading past its end.
std::string KOTAN_DataManager::getNotificationTypeAsString(int type)
{
    if (type < 0 || type >= static_cast<int>(std::size(kDataNotificationNames)))
        return {};
    return kDataNotificationNames[type];
}

// Links the event side to the screens' side: an event names its completion, and the result belongs
// to the function the call was recorded under. An unlisted name gives an empty text, which the
// callers treat as no match. The map is built once, on the first lookup.
std::string KOTAN_DataManager::getCallbackNameFromNotificationName(const std::string& completionName)
{
    static const std::unordered_map<std::string, std::string> s_Functions = [] {
        std::unordered_map<std::string, std::string> functions;
        for (const auto& [name, function] : kDataCompletions)
            functions.emplace(name, function);
        return functions;
    }();
    auto found = s_Functions.find(completionName);
    return found == s_Functions.end() ? std::string() : found->second;
}

// These four announce events that can come again, such as a server error, and not the answer to
// one request. Their calls survive a post and also cancelAllPendingNetworkRequests.
bool KOTAN_DataManager::isStandingNotification(const std::string& name)
{
    for (int type : {kAutoLoginType, kLoadAvatarsType, kServerErrorType, kCustomServerErrorType})
        if (name == kDataNotificationNames[type])
            return true;
    return false;
}

// Keeps the id as pending for a later cancel, and beside it the event that stands for this
// request's failure. Registering the same id again replaces that event.
void KOTAN_DataManager::registerRequestWithErrorCallback(int requestId, int errorEvent)
{
    mPendingRequests.insert(requestId);
    mRequestIdCallbacks[requestId] = errorEvent;
}

void KOTAN_DataManager::removePendingRequest(int requestId) { mPendingRequests.erase(requestId); }

// Gives one result to each recorded call of the function, whichever request brought it. If batch 4
// waits for fetchMyFriends and batch 5 for fetchNewsChallenges and fetchMyFriends, one friend list
// completes the call in both: 4 is posted, 5 goes on waiting. An absent result still completes the
// calls.
void KOTAN_DataManager::handleDataLayerCallCompleted(const std::string& completionName, std::optional<Value> result)
{
    const std::string function = getCallbackNameFromNotificationName(completionName);
    // The batch ids are gathered first because a dispatch erases calls, and its observers may
    // record new ones. Either would break a loop over mCalls that is still running, and the
    // pointer to the last call too.
    std::vector<int> batches;
    // Every call of the function gets the result; the last one takes it.
    KOTAN_DataCall* last = nullptr;
    for (KOTAN_DataCall& call : mCalls) {
        // An unlisted completion has an empty function name and must match no call.
        if (function.empty() || call.mFunctionName != function)
            continue;
        // When a further call turns up, the one before gets a copy. Three calls thus cost two
        // copies and one move, and the usual single call costs no copy.
        if (last)
            last->mData = result;
        last = &call;
        call.mIsComplete = true;
        if (IsDebugOutputEnabled())
            PRINT_LOG("Handle: Call: " + call.mFunctionName + " ::: Complete: 1");
        batches.push_back(call.mBatchId);
    }
    if (last)
        last->mData = std::move(result);
    // A batch that still has an open call returns without a post, so asking for each one touched
    // is enough.
    for (int batch : batches)
        dispatchEventIfBatchComplete(batch);
}

// Posts one notification for a batch once its calls are all complete. For fetchNewsChallenges the
// friend list may arrive first: its call is complete but the challenges are open, so the scan
// returns early. The challenges then complete the batch, and one post carries both results.
void KOTAN_DataManager::dispatchEventIfBatchComplete(int batchId)
{
    std::string notification;
    bool any = false;
    for (const KOTAN_DataCall& call : mCalls) {
        if (call.mBatchId != batchId)
            continue;
        if (IsDebugOutputEnabled())
            PRINT_LOG("Dispatch: Call: " + call.mFunctionName + " ::: Complete: " + (call.mIsComplete ? "1" : "0") +
                  " ::: BatchId: " + std::to_string(batchId) + " Notification: " + call.mNotificationName);
        if (!call.mIsComplete)
            return;
        any = true;
        // The calls of a batch are recorded with one notification type, so the name of the last
        // one seen holds for all of them.
        notification = call.mNotificationName;
    }
    // The batch has already been posted and removed. Without this check a post with an empty name
    // would go out.
    if (!any)
        return;
    // The results are gathered only for a batch that is complete: each of a
    // batch's answers asks, and all but the last find a call still open.
    // A standing batch keeps its calls and so copies its results; any other
    // batch leaves before its post, its results moved into the post (a copy
    // of every answer, the held profile's several times, was most of the
    // post), so an observer that completes one of its functions again while
    // the post runs finds no call and the batch posts once. Observers may
    // record calls during the post: those are other batches'.
    const bool standing = isStandingNotification(notification);
    // Results are keyed by function name. A call completed without a result leaves its key out, so
    // an observer has to expect that a key is missing.
    Value userInfo = Value::MakeDictionary();
    for (KOTAN_DataCall& call : mCalls) {
        if (call.mBatchId == batchId && call.mData)
            userInfo.Set(call.mFunctionName, standing ? *call.mData : std::move(*call.mData));
    }
    if (!standing) {
        std::erase_if(mCalls, [&](const KOTAN_DataCall& call) {
            if (call.mBatchId != batchId)
                return false;
            if (IsDebugOutputEnabled())
                PRINT_LOG("Removing: Call: " + call.mFunctionName + " ::: Complete: " + (call.mIsComplete ? "1" : "0") +
                          " ::: BatchId: " + std::to_string(batchId) + " Notification: " + call.mNotificationName);
            return true;
        });
    }
    PRINT_LOG("Dispatching notification: " + notification + " ::: batch complete: 1");
    // The results are owned by the post from here on, and nothing touches the batch's calls
    // afterwards, since an observer may have changed mCalls.
    qf::NotificationCenter::defaultCenter().postNotification(notification, this, std::move(userInfo));
}

// Removes the first call of the function and no further one. It returns straight after the erase
// because the iterator is then invalid. Nothing is posted for the call.
void KOTAN_DataManager::checkAndRemoveNotification(const std::string& completionName)
{
    const std::string function = getCallbackNameFromNotificationName(completionName);
    if (function.empty())
        return;
    for (auto it = mCalls.begin(); it != mCalls.end(); ++it) {
        if (it->mFunctionName == function) {
            PRINT_LOG("Removing Call: " + it->mNotificationName + " ::: Function: " + function);
            mCalls.erase(it);
            return;
        }
    }
}

// Cancels what is pending and forgets the calls that waited for it, so a closing screen gets no
// late notification. Standing calls stay recorded.
void KOTAN_DataManager::cancelAllPendingNetworkRequests()
{
    // The loop walks a copy, which stays valid even if a cancel leads to a change of
    // mPendingRequests on the way.
    const std::set<int> snapshot = mPendingRequests;
    for (int requestId : snapshot) {
        // A logout goes on at the SDK. Its call is still dropped below, as it is not a standing
        // one, so its answer later finds nothing to complete.
        if (requestId == s_FacebookLogoutRequestId || requestId == s_AccountLogoutRequestId)
            continue;
        Value arguments = Value::MakeDictionary();
        arguments.SetNumber("requestId", requestId);
        mSdk->Call("SBCancelNetworkRequest", arguments);
    }
    mPendingRequests.clear();
    mSearchFacebookLoginRequestId.reset();
    std::erase_if(mCalls, [](const KOTAN_DataCall& call) { return !isStandingNotification(call.mNotificationName); });
}

// Puts the functions under one new batch id, so that they share a single notification. With the
// counter at 7, both functions of fetchNewsUpdatesBatch get batch 7 and the counter moves to 8. It
// has to run before the requests are sent, or an early answer would find no call.
int KOTAN_DataManager::record(const std::vector<std::string>& functions, int notificationType)
{
    const int batch = mBatchIncrementer++;
    for (const std::string& function : functions)
        recordInBatch(function, batch, notificationType);
    return batch;
}

// The type becomes its name here. From this point calls are compared by name, as
// isStandingNotification does.
void KOTAN_DataManager::recordInBatch(const std::string& function, int batchId, int notificationType)
{
    mCalls.push_back(
        KOTAN_DataCall::dataCallForFunction(function, batchId, getNotificationTypeAsString(notificationType)));
}

// Sends a request and, when an error event is given, registers it as pending. The id exists only
// once the SDK has returned, so registering cannot come earlier. A request without an error event
// is unknown to cancelAllPendingNetworkRequests.
int KOTAN_DataManager::send(const std::string& function, Value arguments, std::optional<int> errorEvent)
{
    // Callers without arguments pass an empty Value, which is made a dictionary so that the
    // lookups in the SDK call find one.
    if (!arguments.IsDictionary())
        arguments = Value::MakeDictionary();
    const int requestId = mSdk->Call(function, arguments);
    if (errorEvent)
        registerRequestWithErrorCallback(requestId, *errorEvent);
    return requestId;
}

// Without a current user the id is an empty text, and callers pass it on as it is.
std::string KOTAN_DataManager::currentUserId()
{
    std::optional<SocialUser> user = mSdk->CurrentUser();
    return user ? user->vnmobileUserId : std::string();
}

std::string KOTAN_DataManager::currentUserDisplayName()
{
    std::optional<SocialUser> user = mSdk->CurrentUser();
    return user ? user->getDisplayname() : std::string();
}

// News.

void KOTAN_DataManager::sendUserFeeds(int page, std::optional<double> since)
{
    Value arguments = Value::MakeDictionary();
    arguments.SetNumber("page", page);
    arguments.SetNumber("pageSize", 20);
    // The limit is written only when there is one; the SDK call takes a missing key as no limit.
    if (since)
        arguments.SetNumber("since", *since);
    send("SBGetUserFeeds", std::move(arguments), 44);
    // The time of the request is noted, not that of the answer, so news created while the request
    // is under way falls after it and is not skipped by the next fetch.
    newsFeedLastUpdateDatePending = mSdk->Now();
}

void KOTAN_DataManager::fetchNewsUpdates()
{
    record({"fetchNewsUpdates"}, 1);
    // Asks from five minutes before the last update, so the two periods overlap: a last update at
    // 10000 gives 9700. Items of those minutes can come twice. The first fetch has no limit.
    sendUserFeeds(0, newsFeedLastUpdateDate ? std::optional<double>(*newsFeedLastUpdateDate - 300) : std::nullopt);
}

// The feed and the user's own games share one batch, so DM_NEWS_UPDATES_DATA_RETRIEVED waits for
// both, whichever comes first.
void KOTAN_DataManager::fetchNewsUpdatesBatch()
{
    record({"fetchNewsUpdates", "fetchOwnedGames"}, 0);
    sendUserFeeds(0, newsFeedLastUpdateDate ? std::optional<double>(*newsFeedLastUpdateDate - 300) : std::nullopt);
    Value arguments = Value::MakeDictionary();
    arguments.Set("userIds", DataTextList({currentUserId()}));
    send("SBGetGamesOwned", std::move(arguments), 181);
}

void KOTAN_DataManager::loadMoreNewsUpdates()
{
    // Counts up before sending. Init sets 0, the page fetchNewsUpdates asks for, so the first call
    // here asks for page 1.
    mNewsfeedsCurrentPage += 1;
    // Uses the notification of the combined batch, but records the news alone. Its post therefore
    // has no entry for the owned games.
    record({"fetchNewsUpdates"}, 0);
    sendUserFeeds(mNewsfeedsCurrentPage, std::nullopt);
}

void KOTAN_DataManager::fetchBanner(int banner)
{
    record({"fetchBanner:"}, 2);
    Value arguments = Value::MakeDictionary();
    arguments.SetNumber("banner", banner);
    send("SBGetBanner", std::move(arguments), 23);
}

void KOTAN_DataManager::fetchNewsChallenges()
{
    // The challenges are posted only together with a friend list, which is refreshed for it.
    record({"fetchNewsChallenges", "fetchMyFriends"}, 4);
    Value friends = Value::MakeDictionary();
    friends.Set("forceRefresh", Value::MakeBool(true));
    send("SBGetFriendList", std::move(friends), 103);
    Value challenges = Value::MakeDictionary();
    challenges.SetText("userId", "");
    send("SBGetChallenges", std::move(challenges), 161);
}

void KOTAN_DataManager::fetchNewsInvitesBatch(bool badgesOnly)
{
    // The flag is not part of a request. It is held here for the time when the answers come in, so
    // it must be set before the first one is sent.
    mBadgesOnlyRequest = badgesOnly;
    record({"fetchNewsChallenges", "fetchReceivedInvites", "fetchMyFriends"}, 3);
    send("SBGetPendingReceivedInvites", Value(), 177);
    Value friends = Value::MakeDictionary();
    // For the badges alone the friend list need not be refreshed; the full screen asks for a
    // forced one.
    friends.Set("forceRefresh", Value::MakeBool(!badgesOnly));
    send("SBGetFriendList", std::move(friends), 103);
    Value challenges = Value::MakeDictionary();
    challenges.SetText("userId", currentUserId());
    send("SBGetChallenges", std::move(challenges), 161);
}

void KOTAN_DataManager::fetchReceivedInvites()
{
    record({"fetchReceivedInvites"}, 5);
    send("SBGetPendingReceivedInvites", Value(), 177);
}

void KOTAN_DataManager::fetchSentInvites()
{
    record({"fetchSentInvites"}, 8);
    send("SBGetPendingSentInvites", Value(), 175);
}

void KOTAN_DataManager::fetchMyFriends()
{
    record({"fetchMyFriends"}, 6);
    Value arguments = Value::MakeDictionary();
    arguments.Set("forceRefresh", Value::MakeBool(false));
    send("SBGetFriendList", std::move(arguments), 103);
}

void KOTAN_DataManager::fetchMyFriendsBatch()
{
    // Recorded under the same function and notification as in fetchMyFriends. An answer to either
    // request completes the open calls of both.
    record({"fetchMyFriends"}, 6);
    Value arguments = Value::MakeDictionary();
    arguments.Set("forceRefresh", Value::MakeBool(false));
    arguments.Set("info", DataTextList({"username", "vnmobileUserId", "is_app_user"}));
    send("SBGetFriendListWithInfo", std::move(arguments), 103);
}

// Profile.

void KOTAN_DataManager::fetchUserProfile()
{
    record({"fetchUserProfile"}, 10);
    std::optional<SocialUser> user = mSdk->CurrentUser();
    Value arguments = Value::MakeDictionary();
    arguments.SetText("nodusId", user ? user->nodusId : std::string());
    send("SBGetUserProfile", std::move(arguments), 251);
}

void KOTAN_DataManager::fetchOwnedGames()
{
    record({"fetchOwnedGames"}, 11);
    Value arguments = Value::MakeDictionary();
    arguments.Set("userIds", DataTextList({currentUserId()}));
    send("SBGetGamesOwned", std::move(arguments), 181);
}

void KOTAN_DataManager::fetchAvatarGallery()
{
    record({"fetchAvatarGallery"}, 12);
    send("SBGetDefaultAvatarGallery", Value(), 229);
}

void KOTAN_DataManager::fetchProfilePrivacy()
{
    record({"fetchProfilePrivacy"}, 13);
    send("SBGetProfilePrivacy", Value(), 185);
}

void KOTAN_DataManager::fetchEmailDiscoverable()
{
    record({"fetchEmailDiscoverable"}, 14);
    send("SBGetDiscoverableByEmail", Value(), 179);
}

void KOTAN_DataManager::fetchFBDiscoverable()
{
    record({"fetchFBDiscoverable"}, 15);
    send("SBGetDiscoverableByFacebookStatus", Value(), 225);
}

void KOTAN_DataManager::fetchPostStoryPrivacySettings()
{
    record({"fetchPostStoryPrivacySettings"}, 16);
    send("SBGetPostStoryPrivacySettings", Value(), 293);
}

// Fills the profile screen with one notification. Another user's profile needs two calls, profile
// and games; the user's own adds avatar gallery, privacy, both discoverable settings and news
// posting, seven in all.
void KOTAN_DataManager::fetchProfileBatch(const SocialUser& user)
{
    // The id is taken without counting up, because the number of calls is not known yet. The
    // counter moves on once the last call is recorded.
    const int batch = mBatchIncrementer;
    recordInBatch("fetchUserProfile", batch, 9);
    recordInBatch("fetchOwnedGames", batch, 9);
    const std::string ownId = currentUserId();
    if (ownId == user.vnmobileUserId) {
        // The calls are all recorded before the first request of the batch goes out. An answer
        // that came at once could otherwise find the batch complete too early and post half a
        // profile.
        for (const char* function : {"fetchAvatarGallery", "fetchProfilePrivacy", "fetchEmailDiscoverable",
                                     "fetchFBDiscoverable", "fetchPostStoryPrivacySettings"})
            recordInBatch(function, batch, 9);
        send("SBGetDefaultAvatarGallery", Value(), 229);
        send("SBGetProfilePrivacy", Value(), 185);
        send("SBGetDiscoverableByEmail", Value(), 179);
        send("SBGetDiscoverableByFacebookStatus", Value(), 225);
        send("SBGetPostStoryPrivacySettings", Value(), 293);
    }
    mBatchIncrementer += 1;
    // The held profile has to be that of the shown user before the profile is requested, since
    // setProfileData ignores a profile when none is held. This can also send a request for the
    // avatar.
    setUser(user);
    Value profile = Value::MakeDictionary();
    profile.SetText("nodusId", user.nodusId);
    send("SBGetUserProfile", std::move(profile), 251);
    Value games = Value::MakeDictionary();
    // The games of both users are asked for in one request. On the user's own profile the same id
    // stands in the list twice.
    games.Set("userIds", DataTextList({user.vnmobileUserId, ownId}));
    send("SBGetGamesOwned", std::move(games), 181);
}

// Records one call, changes the held profile at once without waiting for the server, and sends the
// request that fits the setting type. Without a held profile the request still goes out. The cases
// that change names, gender or mobile number share one request and the error event 253.
void KOTAN_DataManager::saveProfileSettings(int settingType, const Value& values)
{
    record({"saveProfileSettings:values:"}, 17);
    // A value that is there but is not a text counts as missing.
    auto text = [&values](const char* key) -> std::optional<std::string> {
        const Value* found = values.Find(key);
        if (!found || !found->IsText())
            return std::nullopt;
        return found->AsText();
    };
    // Takes a number as well as a boolean: 1 and true both mean on, and a missing key means off.
    auto flag = [&values](const char* key) {
        const Value* found = values.Find(key);
        if (!found)
            return false;
        return found->IsNumber() ? found->AsNumber() != 0 : found->AsBool();
    };
    // Takes a number written as text too: "2" gives 2, and a missing key gives 0.
    auto number = [&values](const char* key) {
        const Value* found = values.Find(key);
        if (!found)
            return 0;
        return found->IsText() ? std::atoi(found->AsText().c_str()) : found->AsInt();
    };
    // The profile as held, the base of every profile change.
    IdentityUserProfile held = mMyProfile && mMyProfile->profile ? *mMyProfile->profile : IdentityUserProfile();
    auto storeProfile = [this](const IdentityUserProfile& profile) {
        if (mMyProfile)
            mMyProfile->setProfile(profile);
    };
    auto sendProfile = [this](const IdentityUserProfile& profile) {
        Value arguments = Value::MakeDictionary();
        arguments.Set("profile", profile.encodeWithCoder());
        send("SBChangeUserProfile", std::move(arguments), 253);
    };
    Value arguments = Value::MakeDictionary();
    switch (settingType) {
    case 0: {
        const std::string password = text("password").value_or(std::string());
        if (mMyProfile)
            mMyProfile->setPassword(password);
        arguments.SetText("password", password);
        send("SBChangePassword", std::move(arguments), 204);
        return;
    }
    case 1: {
        // When the avatar is missing or cannot be read, the default one is stored and its id is
        // sent.
        IdentityAvatar avatar;
        if (const Value* given = values.Find("avatar"))
            if (std::optional<IdentityAvatar> parsed = AvatarOf(*given))
                avatar = *parsed;
        setUserAvatar(avatar);
        arguments.SetNumber("avatarId", avatar.avatarId);
        send("SBSetUserAvatar", std::move(arguments), 247);
        return;
    }
    case 2: {
        // The two names are treated differently. A missing first name leaves the held one as it
        // is, while a missing last name empties it.
        const std::optional<std::string> first = text("firstnameType");
        if (first)
            held.firstName = first;
        held.lastName = text("lastnameType").value_or(std::string());
        storeProfile(held);
        // The request carries four fields and not the whole held profile. Its first name is the
        // given one, so it stays unset when none was given.
        IdentityUserProfile sent;
        sent.firstName = first;
        sent.lastName = held.lastName;
        sent.mobileNumber = held.mobileNumber;
        sent.gender = held.gender;
        sendProfile(sent);
        return;
    }
    case 3:
        // Sends an empty profile and leaves the held one unchanged.
        sendProfile(IdentityUserProfile());
        return;
    case 4: {
        // Any number other than 0 is stored and sent as 1.
        held.gender = number("gender") != 0 ? 1 : 0;
        storeProfile(held);
        IdentityUserProfile sent;
        sent.gender = held.gender;
        sent.mobileNumber = held.mobileNumber;
        sent.firstName = held.firstName;
        sent.lastName = held.lastName;
        sendProfile(sent);
        return;
    }
    case 6: {
        const bool discoverable = flag("emailDiscoverable");
        if (mMyProfile)
            mMyProfile->setEmailDiscoverable(discoverable);
        arguments.Set("discoverable", Value::MakeBool(discoverable));
        send("SBChangeDiscoverableByEmail", std::move(arguments), 235);
        return;
    }
    case 7: {
        held.mobileNumber = text("mobile").value_or(std::string());
        storeProfile(held);
        // The names and the gender go along unchanged with the new number.
        IdentityUserProfile sent;
        sent.mobileNumber = held.mobileNumber;
        sent.firstName = held.firstName;
        sent.lastName = held.lastName;
        sent.gender = held.gender;
        sendProfile(sent);
        return;
    }
    case 8: {
        const int privacy = number("privacy");
        if (mMyProfile)
            mMyProfile->setPrivacy(privacy);
        // The held profile keeps the screen's own value; the server gets the relation it
        // translates to.
        const int relation = translatePrivacyToDataLayer(privacy);
        arguments.SetNumber("relation", relation);
        // The one setting covers the profile and the visibility of the email address, with the
        // same relation. The first request gets a copy because the second still needs the
        // arguments.
        send("SBSetProfilePrivacy", arguments, 267);
        send("SBChangeEmailVisibility", std::move(arguments), 237);
        return;
    }
    case 9: {
        const int value = number("fbDiscoverable");
        if (mMyProfile)
            mMyProfile->setFacebookDiscoverable(value);
        // Only the value 2 means discoverable. 0, 1 or 3 is held as given but sent as false.
        arguments.Set("discoverable", Value::MakeBool(value == 2));
        send("SBChangeDiscoverableByFacebookStatus", std::move(arguments), 227);
        return;
    }
    case 12: {
        if (mMyProfile) {
            mMyProfile->setScoresNewsEnabled(flag("scoresPosting"));
            mMyProfile->setAchievementsNewsEnabled(flag("achievementsPosting"));
            mMyProfile->setGamesPlayedNewsEnabled(flag("gamesPlayedPosting"));
        }
        Value settings = Value::MakeDictionary();
        // Only the settings that were given are sent. With scoresPosting alone the request has
        // velora_score and neither of the others, while the held profile reads the two missing
        // ones as off.
        for (auto [key, given] : {std::pair{"velora_score", "scoresPosting"},
                                  std::pair{"velora_achievement", "achievementsPosting"},
                                  std::pair{"velora_gameplay", "gamesPlayedPosting"}})
            if (const Value* found = values.Find(given))
                settings.Set(key, *found);
        arguments.Set("settings", std::move(settings));
        send("SBChangePostStoryPrivacySettings", std::move(arguments), 295);
        return;
    }
    default:
        // No request answers this type: its call completes at once with an
        // absent result, so the waiting screen still gets its notification.
        handleDataLayerCallCompleted("DL_SAVE_SETTIGNS_RETRIEVED", std::nullopt);
        return;
    }
}

// Friends and actions.

void KOTAN_DataManager::addFriend(const KOTAN_SocialUserSearchResult& result)
{
    record({"addFriend:"}, 23);
    Value arguments = Value::MakeDictionary();
    arguments.SetText("nodusId", result.mNodusId);
    // Tells where the person was found: 2 with a Gmail id, 3 with a Facebook id, else 1. An entry
    // with both ids counts as 2.
    arguments.SetNumber("source", !result.mGmailId.empty() ? 2 : !result.mFacebookId.empty() ? 3 : 1);
    arguments.SetText("template", "velora_push_friendadd");
    Value overrides = Value::MakeDictionary();
    // The display name goes along as USERNAME, and is empty when there is no current user.
    overrides.SetText("USERNAME", currentUserDisplayName());
    arguments.Set("overrides", std::move(overrides));
    Value custom = Value::MakeDictionary();
    custom.SetText("SOURCE", "Velora");
    custom.SetText("LANDING_PAGE", "vnvelora://feeds/invites");
    arguments.Set("custom", std::move(custom));
    send("SBInviteFriend", std::move(arguments), 102);
}

void KOTAN_DataManager::acceptFriend(const std::string& inviterNodusId)
{
    record({"acceptFriend:"}, 24);
    Value arguments = Value::MakeDictionary();
    arguments.SetText("nodusId", inviterNodusId);
    arguments.SetText("template", "velora_push_friendaccept");
    Value overrides = Value::MakeDictionary();
    overrides.SetText("USERNAME", currentUserDisplayName());
    arguments.Set("overrides", std::move(overrides));
    Value custom = Value::MakeDictionary();
    custom.SetText("LANDING_PAGE", "vnvelora://friends/myfriends");
    arguments.Set("custom", std::move(custom));
    send("SBAcceptInvite", std::move(arguments), 209);
}

void KOTAN_DataManager::rejectFriend(const std::string& inviterNodusId)
{
    record({"rejectFriend:"}, 25);
    Value telemetry = Value::MakeDictionary();
    telemetry.SetNumber("event", 80058);
    // Telemetry goes straight to the SDK, since no call waits for it and it has no error event to
    // register.
    mSdk->Call("LogVNServer", telemetry);
    Value arguments = Value::MakeDictionary();
    arguments.SetText("nodusId", inviterNodusId);
    send("SBDeclineInvite", std::move(arguments), 211);
}

void KOTAN_DataManager::deleteFriend(const SocialUser& user)
{
    record({"deleteFriend:"}, 22);
    // Held because the request names the friend by nodusId, while the friend's news has to be
    // dropped by this other id once the removal has succeeded. A second removal before the answer
    // replaces it.
    mDeleteFriendConfluoId = user.vnmobileUserId;
    Value arguments = Value::MakeDictionary();
    arguments.SetText("nodusId", user.nodusId);
    send("SBDeleteFriend", std::move(arguments), 213);
}

void KOTAN_DataManager::deleteStory(const std::string& storyId)
{
    record({"deleteStory:"}, 26);
    Value arguments = Value::MakeDictionary();
    arguments.SetText("storyId", storyId);
    send("SBDeleteStory", std::move(arguments), 49);
}

void KOTAN_DataManager::sendGetItInvite(const std::string& targetUserId)
{
    record({"sendGetItInvite:"}, 40);
    Value arguments = Value::MakeDictionary();
    arguments.SetText("target", targetUserId);
    // Goes out as a challenge with nothing but its target, so its failure is the challenge event
    // 99.
    send("SBSendChallenge", std::move(arguments), 99);
}

void KOTAN_DataManager::blockUser(const std::string& nodusId)
{
    record({"blockUser:"}, 28);
    Value arguments = Value::MakeDictionary();
    arguments.SetText("nodusId", nodusId);
    send("SBBlockUser", std::move(arguments), 217);
}

void KOTAN_DataManager::reportUser(const std::string& nodusId, const std::string& message)
{
    record({"reportUser:withMessage:"}, 29);
    Value arguments = Value::MakeDictionary();
    arguments.SetText("nodusId", nodusId);
    arguments.SetNumber("issue", 1);
    arguments.SetText("message", message);
    send("SBReportUser", std::move(arguments), 249);
}

void KOTAN_DataManager::inviteFacebookFriend(const KOTAN_SocialUserSearchResult& result)
{
    record({"inviteFacebookFriend:"}, 34);
    Value arguments = Value::MakeDictionary();
    arguments.SetText("facebookId", result.mFacebookId);
    arguments.SetText("template", "velora_invite_facebook");
    Value overrides = Value::MakeDictionary();
    overrides.SetText("USERNAME", currentUserDisplayName());
    // A game without a name gives an empty text, so the key is present either way.
    overrides.SetText("GAMENAME", mSdk->GameName().value_or(std::string()));
    arguments.Set("overrides", std::move(overrides));
    send("SBPublishStreamPostFriend", std::move(arguments), 149);
}

void KOTAN_DataManager::fbLogin()
{
    record({"fbLogin"}, 31);
    send("SBFBLogin", Value(), 69);
}

void KOTAN_DataManager::fbLogout()
{
    record({"fbLogout"}, 32);
    // The id is kept so that a cancel of all requests leaves this one running. It is known only
    // after the request was sent.
    s_FacebookLogoutRequestId = send("SBFBLogout", Value(), 72);
}

void KOTAN_DataManager::userLogout()
{
    record({"userLogout"}, 35);
    // Without this the next user's first news fetch would ask only for items newer than this
    // user's last update.
    resetUpdateDates();
    // The cached friends belong to the user who is leaving, so they are cleared before the logout
    // is sent.
    mSdk->Call("ClearCachedFriendsList", Value::MakeDictionary());
    Value telemetry = Value::MakeDictionary();
    telemetry.SetNumber("event", 80054);
    telemetry.SetNumber("type1", 15);
    telemetry.SetText("value1", "Manual");
    telemetry.SetNumber("type2", 15);
    telemetry.SetText("value2", "");
    mSdk->Call("LogVNServer", telemetry);
    Value arguments = Value::MakeDictionary();
    arguments.Set("force", Value::MakeBool(false));
    arguments.Set("updatePriority", Value::MakeBool(true));
    // Sent without an error event, so the request is not registered as pending. The static id
    // still marks it as a logout.
    s_AccountLogoutRequestId = send("SBLogOut", std::move(arguments), std::nullopt);
}

void KOTAN_DataManager::fetchDocument(const std::string& documentName)
{
    record({"fetchDocument:"}, 27);
    Value arguments = Value::MakeDictionary();
    arguments.SetText("name", documentName);
    send("SBGetDocument", std::move(arguments), 206);
}

// Given values replace the defaults entirely, even when the dictionary is empty. Only when none
// are given are the user's and the game's names filled in.
void KOTAN_DataManager::fetchTemplateMessage(const std::string& templateLabel, const std::optional<Value>& values)
{
    record({"fetchTemplateMessage:parameters:"}, 20);
    Value arguments = Value::MakeDictionary();
    arguments.SetText("label", templateLabel);
    if (values) {
        arguments.Set("values", *values);
    } else {
        Value defaults = Value::MakeDictionary();
        defaults.SetText("USERNAME", currentUserDisplayName());
        defaults.SetText("GAMENAME", mSdk->GameName().value_or(std::string()));
        arguments.Set("values", std::move(defaults));
    }
    send("SBGetMessageTemplate", std::move(arguments), 97);
}

void KOTAN_DataManager::fetchLogoMessage(const std::optional<std::string>& logoMessageType,
                                         const Value& overrideValues)
{
    record({"fetchLogoMessage:overrideValues:"}, 21);
    // Without a type the global message is asked for, and the override values are not used. Both
    // requests share the error event 173.
    if (logoMessageType) {
        Value arguments = Value::MakeDictionary();
        arguments.SetText("type", *logoMessageType);
        arguments.Set("values", overrideValues);
        send("SBGetLogoMessages", std::move(arguments), 173);
    } else {
        send("SBGetGlobalLogoMessage", Value(), 173);
    }
}

void KOTAN_DataManager::fetchRegistrationMessage()
{
    record({"fetchRegistrationMessage"}, 38);
    Value arguments = Value::MakeDictionary();
    // Gives the text "10,11", so one request covers both message types.
    arguments.SetText("types", std::to_string(10) + "," + std::to_string(11));
    send("SBGetRegistrationMessages", std::move(arguments), 243);
}

void KOTAN_DataManager::fetchVeloraDisabledMessage()
{
    record({"fetchVeloraDisabledMessage"}, 39);
    send("SBGetVeloraDisabledMessages", Value(), 299);
}

// Records a call that waits for an event and not for a request, so nothing is sent. An earlier
// call of the function is removed first; otherwise a screen that registers twice would get each
// event twice.
void KOTAN_DataManager::standingCall(const std::string& completionName, const std::string& function, int type)
{
    checkAndRemoveNotification(completionName);
    record({function}, type);
}

void KOTAN_DataManager::notifyAutoLoginDone() { standingCall("DL_AUTO_LOGIN", "notifyAutoLoginDone", kAutoLoginType); }
void KOTAN_DataManager::notifyAvatarsLoaded()
{
    standingCall("DL_LOAD_AVATARS", "notifyAvatarsLoaded", kLoadAvatarsType);
}
void KOTAN_DataManager::notifyServerError()
{
    standingCall("DL_SERVER_ERROR", "notifyServerError", kServerErrorType);
}
void KOTAN_DataManager::notifyCustomServerErrorMessage()
{
    standingCall("DL_CUSTOM_SERVER_ERROR_MSG", "notifyCustomServerErrorMessage", kCustomServerErrorType);
}

// Search results.

Value KOTAN_SearchResultLists::toValue() const
{
    Value result = Value::MakeDictionary();
    // Both keys are written even when a list is empty, so readers find an array under each.
    for (auto [key, entries] : {std::pair{"resultInKotan", &inKotan}, std::pair{"resultNotInKotan", &notInKotan}}) {
        Value list = Value::MakeArray();
        for (const KOTAN_SocialUserSearchResult& entry : *entries)
            list.Append(entry.toValue());
        result.Set(key, std::move(list));
    }
    return result;
}

// Orders the entries by display name without regard to case, then splits them by friend status, 1
// going to notInKotan. "bob" with 1, "Al" with 2 and "al" with 1 give inKotan "Al" and notInKotan
// "al", "bob". The stable sort keeps equal names in the order they came in.
KOTAN_SearchResultLists KOTAN_DataManager::splitSearchResults(std::vector<KOTAN_SocialUserSearchResult> entries)
{
    // Sort indices, then move each entry once.
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&entries](size_t a, size_t b) {
        const std::string& left = entries[a].mDisplayName;
        const std::string& right = entries[b].mDisplayName;
        return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(), [](char x, char y) {
            // tolower is undefined for negative values, which a plain char can have for bytes
            // outside ASCII, hence the casts.
            return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
        });
    });
    KOTAN_SearchResultLists lists;
    // Counting first lets both lists be reserved at their exact size. The counting and the sort
    // have to come before the moves below, which empty the entries.
    const size_t notInKotan = static_cast<size_t>(std::count_if(
        entries.begin(), entries.end(), [](const KOTAN_SocialUserSearchResult& entry) { return entry.mFriendStatus == 1; }));
    lists.notInKotan.reserve(notInKotan);
    lists.inKotan.reserve(entries.size() - notInKotan);
    for (size_t index : order)
        (entries[index].mFriendStatus == 1 ? lists.notInKotan : lists.inKotan).push_back(std::move(entries[index]));
    return lists;
}

// Profile state and pass-through queries.

void KOTAN_DataManager::setUser(const SocialUser& user)
{
    // Replaces the held profile entirely, so changes made to the former one are gone from here on.
    // The avatar is requested only when the user did not bring one.
    mMyProfile = KOTAN_MyProfile::initWithSocialUser(user);
    if (!mMyProfile->isAvatarFetched) {
        Value arguments = Value::MakeDictionary();
        arguments.Set("nodusIds", DataTextList({mMyProfile->nodusId}));
        send("SBGetAvatarsByUserIds", std::move(arguments), 110);
    }
}

void KOTAN_DataManager::setProfileData(const IdentityUserProfile& profile)
{
    // Without a held profile there is nothing to update, and the given one is dropped.
    if (mMyProfile)
        mMyProfile->setProfile(profile);
}

void KOTAN_DataManager::setUserAvatar(const IdentityAvatar& avatar)
{
    if (mMyProfile)
        mMyProfile->avatar = avatar;
}

void KOTAN_DataManager::resetUpdateDates()
{
    newsFeedLastUpdateDate.reset();
    // The pending date goes too. Otherwise a feed answer still under way would set the last update
    // date again after the reset.
    newsFeedLastUpdateDatePending.reset();
}

bool KOTAN_DataManager::isUserLoggedIn() { return mSdk->IsLoggedIn(); }
bool KOTAN_DataManager::isFBLoggedIn() { return mSdk->IsFBLoggedIn(); }
std::optional<SocialUser> KOTAN_DataManager::getUserImmediate(const std::string& userId)
{
    return mSdk->UserImmediate(userId);
}
std::optional<SocialUser> KOTAN_DataManager::getUserImmediateByNodusId(const std::string& nodusId)
{
    return mSdk->UserImmediateByNodusId(nodusId);
}
std::optional<Value> KOTAN_DataManager::getGameInfoImmediate(int sellId) { return mSdk->GameInfoImmediate(sellId); }
void KOTAN_DataManager::setChallengesBadgeCount(int count)
{
    Value arguments = Value::MakeDictionary();
    arguments.SetNumber("count", count);
    // Called directly, as it sets a count and returns no request to wait for.
    mSdk->Call("SBSetChallengesBadgeCount", arguments);
}
// Both badge counts are read from the SB functions and not through mSdk, so an SDK given to
// resetSharedInstance has no influence on them.
int KOTAN_DataManager::getChallengesBadgeCount() { return SBGetChallengesBadgeCount(); }
int KOTAN_DataManager::fetchNewsInvitesBadgeCount() { return SBGetKotanBadgesCount(); }
void KOTAN_DataManager::resetNewsInvitesBadgeCount() { mSdk->Call("SBResetKotanBadgesCount", Value::MakeDictionary()); }
std::optional<std::string> KOTAN_DataManager::gameName() { return mSdk->GameName(); }
std::string KOTAN_DataManager::getCurrentLanguage() { return mSdk->Language(); }

} // namespace zorb
