// The flat request functions as one table: each call, with its arguments,
// gives back a request id before any event for it, and queues its core
// state with the parameters it wrote, starts its chain (whose stand-in
// answers its error event) or answers at once on the next completion walk.
#include "zorb/core/FlatRequests.h"

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/OverlayEntries.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SocialEntries.h"
#include "zorb/core/ISocialInfo.h"
#include "zorb/core/ZorbSocial.h"

#include "ScriptedZorbWire.h"

#include "HeadlessOverlay.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using zorb::Value;

// Keeps the request parameters each queued state was built from.
class CapturingZorbWire : public zt::ScriptedZorbWire {
public:
    // One record per queued request. The tests check that a call queued exactly one record, then
    // compare its state, id and parameters with what they expect.
    struct Queued {
        int requestId;
        int state;
        Value params;
    };
    std::vector<Queued> queued;

    void PrepareAndQueueRequest(int requestId, const Value* parameters) override
    {
        // The state and the parameters live in process-wide objects and not in the arguments, so
        // they are copied here, before the base class runs. The record then shows what the entry
        // had written at the moment it queued, whatever the scripted wire or a later request does
        // to those objects.
        queued.push_back({requestId, zorb::CoreController::Get().iCurrState, zorb::GetGlobalRequestParams()});
        ScriptedZorbWire::PrepareAndQueueRequest(requestId, parameters);
    }
};

// A social module that has started and whose cache answers as the test says.
class FakeZorbSocial : public zorb::DefaultZorbSocial {
public:
    // Counts the calls of MTXKOTAN_Start. The tests look only at whether it is above zero, so an
    // entry may start the module more than once without failing a row.
    int starts = 0;
    // What MTXKOTAN_LogOut answers. With the default 0 an unforced LogOut ends in error event 113;
    // the row that sets it to 1 expects event 133 instead.
    int loggedOut = 0;
    // The fixed answer of compareLastUIDBySetOwnedGameWith, whatever user id it is asked about.
    // True means the owned game was already set for this user.
    bool ownedGameSet = false;
    bool friendListUpdated = false;
    std::vector<std::string> gamesOwnedCleared;
    // The users the lookup methods below search. An empty list stands for a cache that knows
    // nobody.
    std::vector<zorb::SocialUser> cachedUsers;
    std::vector<std::string> profilesCleared;
    // Users handed back to the cache, in order of arrival. They are kept apart from cachedUsers,
    // so a write does not change what a later lookup in the same test finds.
    std::vector<zorb::SocialUser> written;
    // What each module request answers, and the calls it heard as
    // "Name(arguments)".
    int moduleAnswer = 7;
    // The text form lets one comparison check the method chosen, the argument order and the
    // converted values together. Any extra call also fails it, because the tests compare the whole
    // list.
    std::vector<std::string> moduleCalls;
    bool loggedIn = false;
    std::optional<zorb::SocialUser> currentUser;
    std::optional<std::vector<std::string>> friendIds;
    std::optional<std::string> firstNewsFeed;
    // Counts lookups, so a test can tell a sell id turned away before the module from one the
    // module was asked about.
    int gameInfoAsked = 0;

    // Every recording override ends here: it notes the call and gives back moduleAnswer. Setting
    // that one field to a negative number therefore makes each of those requests refuse, without
    // scripting them one by one.
    int Heard(std::string call)
    {
        moduleCalls.push_back(std::move(call));
        return moduleAnswer;
    }
    // Writes a missing optional as "none", so it can be told from an empty text, which leaves
    // nothing between the commas. InviteFriend(5,,,none) thus means two empty texts followed by no
    // source at all.
    static std::string Source(const std::optional<std::string>& source) { return source ? *source : "none"; }

    bool MTXKOTAN_IsLoggedIn() override { return loggedIn; }
    std::optional<zorb::SocialUser> GetCurrentUser() override { return currentUser; }
    int MTXKOTAN_ReportUser(const std::string& id, const std::string& message, const std::string& details) override
    {
        return Heard("ReportUser(" + id + "," + message + "," + details + ")");
    }
    int MTXKOTAN_SetProfilePrivacy(int relation) override { return Heard("SetProfilePrivacy(" + std::to_string(relation) + ")"); }
    int MTXKOTAN_GetProfilePrivacy() override { return Heard("GetProfilePrivacy()"); }
    int MTXKOTAN_CheckProfileVisibility(const std::string& id) override { return Heard("CheckProfileVisibility(" + id + ")"); }
    int MTXKOTAN_ChangeEmailVisibility(int relation) override
    {
        return Heard("ChangeEmailVisibility(" + std::to_string(relation) + ")");
    }
    // The conditional supplies the closing parenthesis along with the digit, so true is recorded
    // as "ChangeDiscoverableByEmail(1)". The expected texts in ModuleRows rely on 1 and 0 rather
    // than true and false.
    int MTXKOTAN_ChangeDiscoverableByEmail(bool on) override { return Heard(std::string("ChangeDiscoverableByEmail(") + (on ? "1)" : "0)")); }
    int MTXKOTAN_GetEmailOptInStatus() override { return Heard("GetEmailOptInStatus()"); }
    int MTXKOTAN_GetFrontEndGalleries(const std::string& gallery) override { return Heard("GetFrontEndGalleries(" + gallery + ")"); }
    int MTXKOTAN_ChangeDiscoverableByFacebookStatus(bool on) override
    {
        return Heard(std::string("ChangeDiscoverableByFacebookStatus(") + (on ? "1)" : "0)"));
    }
    int MTXKOTAN_GetDiscoverableByFacebookStatus() override { return Heard("GetDiscoverableByFacebookStatus()"); }
    int MTXKOTAN_UnblockUser(const std::string& id) override { return Heard("UnblockUser(" + id + ")"); }
    int MTXKOTAN_BlockUser(const std::string& id) override { return Heard("BlockUser(" + id + ")"); }
    int MTXKOTAN_DeclineInvite(int64_t id) override { return Heard("DeclineInvite(" + std::to_string(id) + ")"); }
    int MTXKOTAN_AcceptInvite(int64_t id, const std::optional<std::string>& message) override
    {
        return Heard("AcceptInvite(" + std::to_string(id) + "," + Source(message) + ")");
    }
    int MTXKOTAN_GetPendingReceivedInvites() override { return Heard("GetPendingReceivedInvites()"); }
    int MTXKOTAN_GetPendingSentInvites() override { return Heard("GetPendingSentInvites()"); }
    int MTXKOTAN_DeleteFriend(int64_t id) override { return Heard("DeleteFriend(" + std::to_string(id) + ")"); }
    int MTXKOTAN_ChangePassword(const std::string& password) override { return Heard("ChangePassword(" + password + ")"); }
    int MTXKOTAN_InviteFriend(int64_t id, const std::string& a, const std::string& b,
                              const std::optional<std::string>& source) override
    {
        return Heard("InviteFriend(" + std::to_string(id) + "," + a + "," + b + "," + Source(source) + ")");
    }
    int MTXKOTAN_GetBlockedStatus(const std::string& own, const std::string& id, const std::string& token) override
    {
        return Heard("GetBlockedStatus(" + own + "," + id + "," + token + ")");
    }
    int MTXKOTAN_GetAvailableUsername(const std::string& name) override { return Heard("GetAvailableUsername(" + name + ")"); }
    int MTXKOTAN_GetFriendListWithVeloraInfo() override { return Heard("GetFriendListWithVeloraInfo()"); }
    int MTXKOTAN_AuthenticateNodusOnlyUser(const std::string& e, const std::string& p, const std::string& u) override
    {
        return Heard("AuthenticateNodusOnlyUser(" + e + "," + p + "," + u + ")");
    }
    // Only the first address is recorded, so a longer list would look the same as a list of one.
    // An empty list makes at(0) throw std::out_of_range, so a row must pass at least one entry.
    // The two GetRegisteredUsers overrides work the same way.
    int SearchUsersByEmail(const std::vector<std::string>& emails) override { return Heard("SearchUsersByEmail(" + emails.at(0) + ")"); }
    int ForgotPassword(const std::string& email) override { return Heard("ForgotPassword(" + email + ")"); }
    int SearchUser(const std::string& text, int page) override { return Heard("SearchUser(" + text + "," + std::to_string(page) + ")"); }
    int IsUsernameAvailable(const std::string& name, const std::string& space) override
    {
        return Heard("IsUsernameAvailable(" + name + "," + space + ")");
    }
    int GetDocument(const std::string& type, const std::string& language) override { return Heard("GetDocument(" + type + "," + language + ")"); }
    int GetRegisteredUsersByFacebookId(const std::vector<std::string>& ids) override
    {
        return Heard("GetRegisteredUsersByFacebookId(" + ids.at(0) + ")");
    }
    int GetRegisteredUsersByEmail(const std::vector<std::string>& emails) override
    {
        return Heard("GetRegisteredUsersByEmail(" + emails.at(0) + ")");
    }
    // Any sell id gets an answer built from its number, for example "game 31" for 31. A missing
    // result in a test therefore comes from the entry and not from this fake.
    std::optional<Value> getGameInfo(int sellId) override
    {
        ++gameInfoAsked;
        return Value::MakeText("game " + std::to_string(sellId));
    }
    std::optional<std::vector<std::string>> getFriendIdList() override { return friendIds; }
    // Either list may be null, and a list counts only when it holds exactly one id. A nodus id is
    // compared with nodusId and a confluo id with vnmobileUserId, so an id passed in the wrong
    // list finds nobody. With two ids in a list the result is empty even if both users are cached.
    std::vector<zorb::SocialUser> getFullSocialUserWithNodusIds(const std::vector<std::string>* nodusIds,
                                                                const std::vector<std::string>* confluoIds) override
    {
        std::vector<zorb::SocialUser> found;
        for (const zorb::SocialUser& user : cachedUsers)
            if ((nodusIds && nodusIds->size() == 1 && user.nodusId == nodusIds->front()) ||
                (confluoIds && confluoIds->size() == 1 && user.vnmobileUserId == confluoIds->front()))
                found.push_back(user);
        return found;
    }
    std::optional<std::string> getFirstNewsFeeds() override { return firstNewsFeed; }

    // Answers the new count, so the first call gives 1 and the result is never 0 in these tests.
    int MTXKOTAN_Start() override { return ++starts; }
    int MTXKOTAN_LogOut() override { return loggedOut; }
    std::optional<std::string> MTXKOTAN_GetAuthTokenString() override { return "T0K"; }
    bool compareLastUIDBySetOwnedGameWith(const std::string&) override { return ownedGameSet; }
    void clearGamesOwned(const std::string& userId) override { gamesOwnedCleared.push_back(userId); }
    bool isFriendListUpdatedSinceLastNewsFeedUpdate() override { return friendListUpdated; }
    // Like the full lookup above, this answers for a list of exactly one id and gives an empty
    // result for any other length.
    std::vector<zorb::SocialUser> getBasicUserInfoWithConfluoIds(const std::vector<std::string>& ids) override
    {
        std::vector<zorb::SocialUser> found;
        for (const zorb::SocialUser& user : cachedUsers)
            if (ids.size() == 1 && user.vnmobileUserId == ids.front())
                found.push_back(user);
        return found;
    }
    void clearUserProfileCacheWithNodusId(const std::string& nodusId) override { profilesCleared.push_back(nodusId); }
    // Appends rather than replaces, so a second write back for the same user would show as a size
    // of 2 where the test asserts 1.
    void updateBasicUserInfoWithSocialUsers(const std::vector<zorb::SocialUser>& users) override
    {
        written.insert(written.end(), users.begin(), users.end());
    }
};

// The process's one lazy start has run before the harness makes the core
// fresh, so no row pays for it.
struct CoreStartedOnce {
    CoreStartedOnce() { zorb::CheckMTXController(); }
};

// A fresh core with a known user, the capturing wire and the fake module.
struct FlatCore {
    CapturingZorbWire wire;
    FakeZorbSocial social;
    CoreStartedOnce started;
    // Members are built in the order they are declared and destroyed in reverse. The harness
    // therefore comes after the one-time start, and it is torn down while the wire and the fake
    // module still exist. Keep it last.
    zt::ZorbCoreHarness core;

    FlatCore()
    {
        // These lines run once all members exist, the harness included, so the fakes are installed
        // on the fresh core. The setters receive plain pointers to members of this object, so a
        // FlatCore must stay where it was built and must not be copied.
        zorb::SetZorbWire(&wire);
        zorb::SetZorbSocial(&social);
        zorb::ResetDefensiveSwitches();
        zorb::CoreUserInfo& info = zorb::mtxUserInfo();
        // The rows spell these values out in the texts they expect: U9 as uid and actor, 55 as
        // sellId, 66 as productId, 1.2.3 as buildId and fr as langCode or locale. Changing one
        // here means changing those rows too.
        info.m_VNUID = "U9";
        info.m_iAppSellId = 55;
        info.m_iAppProdId = 66;
        info.m_AppVersion = "1.2.3";
        info.m_LangCode = "fr";
    }
    ~FlatCore()
    {
        // The destructor body runs before the members are destroyed, so the global pointer is
        // dropped while the fake is still alive. Without this it would dangle after the test.
        zorb::SetZorbSocial(nullptr);
        // A switch a row turned off stays off for no later test.
        zorb::ResetDefensiveSwitches();
    }
};

// Gives each parameter a text to compare, whether it was stored as text or as raw bytes. A missing
// key becomes "<absent>" and so differs from an empty one, which matters for rows such as
// RuckusGetTokenPrivate, where authParams must be present and empty.
std::string TextOrBytes(const Value* value)
{
    if (!value)
        return "<absent>";
    if (value->GetKind() == Value::Kind::Data)
        return std::string(value->AsData().begin(), value->AsData().end());
    return value->AsText();
}

// Rows are written before the call has given out an id, so they use this placeholder, which the
// test swaps for the real one. It cannot clash with a real id, which is asserted to be 0 or more,
// nor with the literal -1 that the event 133 rows expect.
constexpr int kReturnedId = -1000;

// One event the sink must have recorded. Event numbers and state numbers are separate sets: 47 is
// the state SetOwnedGamePrivate queues and also the event PostStoryPrivate answers with when it
// has no owner.
struct Expected {
    char route;
    int event;
    int requestId;  // kReturnedId: the id the call returned
};

// Fields left out of a row still assert something. No events means that none may arrive, an empty
// errorCode means that an event under the returned id must carry no code, and a false
// startsSocialModule means that the module must stay unstarted. Only params is partial: keys it
// does not list are not checked.
struct Row {
    const char* name;
    std::function<int()> call;
    int state;  // -1: nothing queued
    std::map<std::string, std::string> params = {};
    std::vector<Expected> events = {};  // after the next completion walk
    const char* errorCode = "";    // of the event under the returned id
    bool startsSocialModule = false;
    // Runs after the fixture is built and before the call, so it can override the fixture's
    // defaults, such as turning off the UseUdid switch or making the fake report a logged-in user.
    std::function<void(FlatCore&)> setUp = {};
};

Value Dictionary(std::initializer_list<std::pair<const char*, Value>> entries)
{
    Value dictionary = Value::MakeDictionary();
    for (const auto& [key, value] : entries)
        dictionary.Set(key, value);
    return dictionary;
}

// The expected JSON is compared as plain text, so the order of its keys matters, and it is
// alphabetical. These two fields can be shared only where no other key sorts between them. Rows
// with displayNameSwitch, firstName or gender fall in that gap and write their whole text out.
const char* const kCommon = R"("clientApiVersion":"1.0.2","hwId":"77")";

// The caller supplies the commas: before must end with one and after must begin with one, unless
// it is empty. before takes the keys that sort ahead of clientApiVersion, such as buildId, and
// after those behind hwId, such as langCode or uids.
std::string Json(const std::string& before, const std::string& after)
{
    return "{" + before + kCommon + after + "}";
}

// The calls are only stored here and run later, one by one, against a fresh FlatCore. Anything a
// lambda needs from this function is captured by value, because the locals are gone by the time
// the row is called.
std::vector<Row> Rows()
{
    // A default Value stands for no override values at all, unlike the dictionary below, whose
    // single entry must come out as a name and value pair in overrideValues.
    const Value none;
    const Value overrides = Dictionary({{"level", Value::MakeText("3")}});
    // Some entries choose their state by the number of ids: GetGameInfoPrivate sends one id as
    // bare text in state 45 but two as JSON in state 46, and GetGamesOwnedPrivate does the same
    // with 43 and 44. The feed rows show the cleaning of lists: owners "12,0,12,34" become
    // "12,34", and the time 1700000000.4 is sent as 1700000000.
    return {
        // The owned game and an uncached lookup ask the server and wait.
        {"SetOwnedGame", [] { return zorb::SetOwnedGame(); }, -1},
        // This fake's cache knows every user's id.
        {"GetConfluoIdsWithNodusIds", [] { return zorb::GetConfluoIdsWithNodusIds({"7"}); }, -1, {},
         {{'o', 306, kReturnedId}}},
        // This fake's cache knows every game.
        {"GetGameInfo", [] { return zorb::GetGameInfo({5}); }, -1, {}, {{'o', 182, kReturnedId}}},
        {"GetGamesOwned", [] { return zorb::GetGamesOwned({"7"}); }, -1},
        // The profile chains start and wait; their outcomes are their own
        // tests'.
        {"GetProfilePrivacy", [] { return zorb::GetProfilePrivacy(); }, -1},
        {"CheckProfileVisibility", [] { return zorb::CheckProfileVisibility("7"); }, -1},
        {"GetUserProfile", [] { return zorb::GetUserProfile("7"); }, -1},
        {"ReportUser", [] { return zorb::ReportUser("7", 2, "rude"); }, -1},
        {"IsAppUser", [] { return zorb::IsAppUser({"7"}); }, -1},
        {"GetRuckusIds", [] { return zorb::GetRuckusIds({"7"}); }, -1},
        // The platform messages ask the server and wait.
        {"GetLogoMessages", [none] { return zorb::GetLogoMessages("m", none); }, -1},
        {"GetVeloraDisabledMessage", [] { return zorb::GetVeloraDisabledMessage(); }, -1},
        // The invitation chains start and wait; their outcomes are their
        // own tests'.
        {"AcceptInvite", [none] { return zorb::AcceptInvite("7", "t", none, none); }, -1},
        {"GetPendingReceivedInvites", [] { return zorb::GetPendingReceivedInvites(); }, -1},
        {"GetPendingSentInvites", [] { return zorb::GetPendingSentInvites(); }, -1},
        {"InviteFriend", [none] { return zorb::InviteFriend("7", 1, "t", none, none); }, -1},
        // The password change asks the social module and waits.
        {"ChangePassword", [] { return zorb::ChangePassword("pw"); }, -1},
        // The challenge posts its story and waits; its outcomes are its own
        // tests'.
        {"SendChallenge", [none] { return zorb::SendChallenge("7", "m", "t", none, none); }, -1},
        // The news feed chains start and wait; their outcomes are their
        // own tests'.
        {"GetChallenges", [] { return zorb::GetChallenges("7", true, 1, 10, std::nullopt); }, -1},
        {"GetUserFeeds", [] { return zorb::GetUserFeeds("7", "", true, 1, 10, std::nullopt); }, -1},
        {"DeleteStory", [] { return zorb::DeleteStory("9"); }, -1},
        {"PostStory", [none] { return zorb::PostStory("7", "c", "t", none, "l", "m", "i"); }, -1},
        // The avatar chains ask the social module first; their outcomes
        // are the avatar chains' own tests.
        {"SetUserAvatar", [] { return zorb::SetUserAvatar(3); }, -1, {}, {}, "", true},
        {"GetAvatarsByUserIds", [] { return zorb::GetAvatarsByUserIds({"7"}); }, -1, {}, {}, "", true},
        {"GetDefaultAvatarGallery", [] { return zorb::GetDefaultAvatarGallery(); }, -1, {}, {}, "", true},
        {"DeleteFriend", [] { return zorb::DeleteFriend("7"); }, -1, {}, {}, "", true},
        // The friend list chains ask the social module first; their
        // outcomes are their own tests'.
        {"GetFriendListWithVeloraInfo", [] { return zorb::GetFriendListWithVeloraInfo(); }, -1, {}, {}, "", true},
        {"GetFriendListWithInfo", [] { return zorb::GetFriendListWithInfo({}, true); }, -1, {}, {}, "", true},
        {"GetFriendList", [] { return zorb::GetFriendList(false); }, -1, {}, {}, "", true},
        {"GetUserInfo", [] { return zorb::GetUserInfo({"7"}, {}); }, -1, {}, {}, "", true},
        // The log-ins ask the social module and wait; their outcomes are
        // their own tests'.
        {"AuthenticateNodusOnlyUser", [] { return zorb::AuthenticateNodusOnlyUser("e", "p", "u"); }, -1, {}, {}, "",
         true},
        // The automatic log-in then asks for the latest user id and waits.
        {"AutoLogin tells the game first", [] { return zorb::AutoLogin(); }, -1, {}, {{'g', 118, 0}}, "", true},
        {"AuthenticateEncryptedTokenPrivate", [] { return zorb::AuthenticateEncryptedTokenPrivate("U9", "x"); }, -1,
         {}, {}, "", true},
        {"RegisterKotanUser", [] { return zorb::RegisterKotanUser("u", "e", "p", "b", "1", "s", true, false); }, -1,
         {}, {}, "", true},
        {"AuthenticateKotanUser", [] { return zorb::AuthenticateKotanUser("e", "p"); }, -1, {}, {}, "", true},
        // The back-end log-in asks for its user and waits for the answer.
        {"AuthenticateSocialPrivate", [] { return zorb::AuthenticateSocialPrivate("U9", "fb", "tok"); }, -1},
        {"LogOut without a user answers 113 at once", [] { return zorb::LogOut(false); }, -1, {},
         {{'o', 113, kReturnedId}}, "-21003"},
        // The anonymous log-in then asks for its id and waits.
        {"LogOut forced starts the anonymous log-in", [] { return zorb::LogOut(true); }, -1, {}, {{'g', 133, -1}}},
        {"LogOut of a logged-in user", [] { return zorb::LogOut(false); }, -1, {}, {{'g', 133, -1}}, "", false,
         [](FlatCore& flat) { flat.social.loggedOut = 1; }},

        {"GetDirectionByBundle", [] { return zorb::GetDirectionByBundle(); }, 8, {}},
        {"GetVeloraDefensiveSwitches", [] { return zorb::GetVeloraDefensiveSwitches(); }, 52, {}},
        {"ValidateDeviceId", [] { return zorb::ValidateDeviceId("UD", "MH", "D1"); }, 81,
         {{"params", "&vndeviceid=D1&udid=UD&macHash=MH"}}},
        {"ValidateDeviceId without UseUdid", [] { return zorb::ValidateDeviceId("UD", "MH", "D1"); }, 81,
         {{"params", "&vndeviceid=D1&macHash=MH"}}, {}, "", false,
         [](FlatCore&) { zorb::UpdateIfNewer_GetUseUdid(false, 1.0); }},
        {"ValidateDeviceId without a device id answers 187", [] { return zorb::ValidateDeviceId("UD", "MH", ""); }, -1,
         {}, {{'o', 187, kReturnedId}}, "-2000"},
        {"GetRuckusIdsPrivate", [] { return zorb::GetRuckusIdsPrivate({"1", "2"}); }, 70, {{"confluoIds", "1,2"}}},
        {"SetOwnedGamePrivate", [] { return zorb::SetOwnedGamePrivate(); }, 47,
         {{"params", Json(R"("buildId":"1.2.3",)", R"(,"sellId":"55","uid":"U9")")}}},
        {"GetConfluoIdsWithNodusIdsPrivate", [] { return zorb::GetConfluoIdsWithNodusIdsPrivate({"4", "5"}); }, 51,
         {{"postData", Json("", R"(,"nodusIds":["4","5"])")}}},
        {"ChangePostStoryPrivacySettings",
         [] {
             // Flags and numbers both end up as a text status: true gives "1", false gives "0" and
             // the number 1 gives "1". The expected list has the labels in alphabetical order.
             return zorb::ChangePostStoryPrivacySettings(
                 Dictionary({{"news", Value::MakeBool(true)},
                             {"score", Value::MakeBool(false)},
                             {"tips", Value::MakeNumber(1)}}));
         },
         49,
         {{"params", R"({"feedsPrivacyData":[{"categoryLabel":"news","status":"1"},)"
                     R"({"categoryLabel":"score","status":"0"},{"categoryLabel":"tips","status":"1"}],)"
                     R"("userId":"U9"})"}}},
        {"GetPostStoryPrivacySettings", [] { return zorb::GetPostStoryPrivacySettings(); }, 48, {{"uid", "U9"}}},
        {"GetGameInfoPrivate one id", [] { return zorb::GetGameInfoPrivate({31}); }, 45, {{"params", "31"}}},
        {"GetGameInfoPrivate two ids", [] { return zorb::GetGameInfoPrivate({31, 32}); }, 46,
         {{"params", Json("", R"(,"langCode":"fr","sellIds":["31","32"])")}}},
        {"ChangeUserProfile every field",
         [] {
             // Sets each optional part once, to show which key it is sent under. The full-name
             // choice goes out as displayNameSwitch "1", and the authToken is the T0K that the
             // fake module answers.
             zorb::IdentityUserProfile profile;
             profile.firstName = "Ann";
             profile.lastName = "Lee";
             profile.gender = zorb::IdentityUserProfile::Female;
             profile.mobileNumber = "555";
             profile.useRealnameAsDisplayname = zorb::IdentityUserProfile::DisplayNameIsFullName;
             return zorb::ChangeUserProfile(profile);
         },
         41,
         {{"postData", R"({"authToken":"T0K","clientApiVersion":"1.0.2","displayNameSwitch":"1",)"
                       R"("firstName":"Ann","gender":"female","hwId":"77","lastName":"Lee","mobileNumber":"555",)"
                       R"("uid":"U9"})"}}},
        {"ChangeUserProfile gender 2 and switch 0 left out",
         [] {
             // Gender and display name choice keep their defaults here, and neither key may appear
             // in the text. This is what separates a choice left unchanged from the user name
             // choice, which is sent as "0".
             zorb::IdentityUserProfile profile;
             profile.lastName = "Lee";
             return zorb::ChangeUserProfile(profile);
         },
         41, {{"postData", R"({"authToken":"T0K",)" + std::string(kCommon) + R"(,"lastName":"Lee","uid":"U9"})"}}},
        {"ChangeUserProfile male, user name shown",
         [] {
             // The user name choice must be sent as "0" and not dropped as if it were unset. The
             // names are left unset, so firstName and lastName are absent from the expected text.
             zorb::IdentityUserProfile profile;
             profile.gender = zorb::IdentityUserProfile::Male;
             profile.useRealnameAsDisplayname = zorb::IdentityUserProfile::DisplayNameIsUsername;
             return zorb::ChangeUserProfile(profile);
         },
         41,
         {{"postData", R"({"authToken":"T0K","clientApiVersion":"1.0.2","displayNameSwitch":"0",)"
                       R"("gender":"male","hwId":"77","uid":"U9"})"}}},
        {"ChangeUserProfile of a profile read from the service keeps its gender",
         [] {
             // Takes the profile through initWithServerResponse instead of setting fields by hand.
             // The upper-case "MALE" must be understood and sent back as "male", and the numeric
             // switch 1 must come back as the text "1".
             zorb::Value answer = zorb::Value::MakeDictionary();
             answer.SetText("gender", "MALE");
             answer.SetNumber("displayNameSwitch", 1);
             return zorb::ChangeUserProfile(zorb::IdentityUserProfile::initWithServerResponse(&answer));
         },
         41,
         {{"postData", R"({"authToken":"T0K","clientApiVersion":"1.0.2","displayNameSwitch":"1",)"
                       R"("gender":"male","hwId":"77","uid":"U9"})"}}},
        {"GetUserProfilePrivate", [] { return zorb::GetUserProfilePrivate("7"); }, 40, {{"nodusId", "7"}}},
        {"IsAppUserPrivate", [] { return zorb::IsAppUserPrivate({"1", "2"}); }, 39,
         {{"postData", Json("", R"(,"productId":"66","uids":["1","2"])")}}},
        {"RuckusGetTokenPrivate", [] { return zorb::RuckusGetTokenPrivate("U9", "R1", "fb", ""); }, 57,
         {{"confluoUserId", "U9"}, {"ruckusUserId", "R1"}, {"authMethod", "fb"}, {"authParams", ""}}},
        {"RuckusPostUserPrivate", [] { return zorb::RuckusPostUserPrivate("app", "A1", "fb", "p"); }, 55,
         {{"application", "app"}, {"applicationUserId", "A1"}, {"authMethod", "fb"}, {"authParams", "p"}}},
        {"RuckusGetUserIndirectPrivate", [] { return zorb::RuckusGetUserIndirectPrivate("app", "A1"); }, 54,
         {{"application", "app"}, {"applicationUserId", "A1"}}},
        {"GetLogoMessagesPrivate", [none] { return zorb::GetLogoMessagesPrivate("logo", none); }, 20,
         {{"params", "messageType=logo"}}},
        {"GetOptionalRegistrationFields", [] { return zorb::GetOptionalRegistrationFields("a,b"); }, 19,
         {{"params", "screenType=a,b"}}},
        {"GetVeloraDisabledMessagePrivate", [] { return zorb::GetVeloraDisabledMessagePrivate(); }, 50,
         {{"params", "type=13"}}},
        {"GetRegistrationMessages", [] { return zorb::GetRegistrationMessages("r1,r2"); }, 18,
         {{"params", "type=r1,r2"}}},
        {"GetGamesOwnedPrivate one id", [] { return zorb::GetGamesOwnedPrivate({"8"}); }, 43, {{"params", "8"}}},
        {"GetGamesOwnedPrivate two ids", [] { return zorb::GetGamesOwnedPrivate({"8", "9"}); }, 44,
         {{"params", Json("", R"(,"uids":["8","9"])")}}},
        {"MTX_GetIPLocation", [] { return zorb::MTX_GetIPLocation(); }, 74, {}},
        {"GetFriendAchievementsByRuckusId without an id answers 86",
         [] { return zorb::GetFriendAchievementsByRuckusId(""); }, -1, {}, {{'o', 86, kReturnedId}}, "-2000"},
        {"DeleteStoryPrivate", [] { return zorb::DeleteStoryPrivate("n5"); }, 16, {{"params", "newsFeedId=n5"}}},
        {"PostStoryPrivate",
         [overrides] { return zorb::PostStoryPrivate("O1", "", "tpl", overrides, "go", "", "img"); }, 15,
         {{"params", R"({"actionLinks":[{"action":"goto","link":"go"}],"actor":"U9","authToken":"T0K",)"
                     R"("category":"",)" + std::string(kCommon) +
                         R"(,"imageUrl":"img","metadata":"","overrideValues":[{"name":"level","value":"3"}],)"
                         R"("owner":"O1","productId":"66","sellId":"55","storyTemplateLabel":"tpl"})"}}},
        {"PostStoryPrivate without an owner answers 47",
         [none] { return zorb::PostStoryPrivate("", "c", "t", none, "l", "m", "i"); }, -1, {},
         {{'o', 47, kReturnedId}}, "-2000"},
        {"GetUserFeedsPrivate owners once, no 0, default categories",
         [] { return zorb::GetUserFeedsPrivate("12,0,12,34", "", true, 2, 20, 1700000000.4); }, 14,
         {{"params", "owners=12,34&categories=velora_promotion,velora_score,velora_achievement,velora_news,"
                     "velora_info,velora_gameplay&includeGlobal=true&locale=fr&page=2&pageSize=20"
                     "&lastUpdatedTime=1700000000"}}},
        {"GetUserFeedsPrivate 12 and 1, categories once",
         [] { return zorb::GetUserFeedsPrivate("12,1", "a,b,a", false, 0, 5, std::nullopt); }, 14,
         {{"params", "owners=12,1&categories=a,b&includeGlobal=false&locale=fr&page=0&pageSize=5"}}},
        {"GetUserFeedsPrivate challenges, friend list changed",
         [] { return zorb::GetUserFeedsPrivate("12", "VELORA_CHALLENGE", false, 0, 5, 1700000000.0); }, 42,
         {{"params", "owners=12&categories=VELORA_CHALLENGE&includeGlobal=false&locale=fr&page=0&pageSize=5"}}, {},
         "", false, [](FlatCore& flat) { flat.social.friendListUpdated = true; }},

        // Caller and server texts never add a parameter of their own.
        {"owners escaped", [] { return zorb::GetUserFeedsPrivate("1&x=2", "c&x=1", false, 0, 5, std::nullopt); }, 14,
         {{"params", "owners=1%26x%3D2&categories=c%26x%3D1&includeGlobal=false&locale=fr&page=0&pageSize=5"}}},
        {"news feed id escaped", [] { return zorb::DeleteStoryPrivate("1&x=2"); }, 16,
         {{"params", "newsFeedId=1%26x%3D2"}}},
        {"message type escaped", [none] { return zorb::GetLogoMessagesPrivate("1&x=2", none); }, 20,
         {{"params", "messageType=1%26x%3D2"}}},
        {"types escaped", [] { return zorb::GetRegistrationMessages("1&x=2,b"); }, 18,
         {{"params", "type=1%26x%3D2,b"}}},
        {"screen types escaped", [] { return zorb::GetOptionalRegistrationFields("1&x=2"); }, 19,
         {{"params", "screenType=1%26x%3D2"}}},
        {"device id escaped", [] { return zorb::ValidateDeviceId("", "", "1&x=2"); }, 81,
         {{"params", "&vndeviceid=1%26x%3D2"}}},
    };
}

TEST(FlatRequests, EachCallQueuesItsStateStartsItsChainOrAnswersAfterReturning)
{
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        // Each row gets its own core, wire and fake module, so the queue, the counters and the
        // recorded events start afresh and the order of the rows does not matter.
        FlatCore flat;
        if (row.setUp)
            row.setUp(flat);
        // Marks where the call's own events begin, so the loop below looks only at what was
        // recorded during the call.
        const size_t eventsBefore = flat.core.sink.events.size();

        const int requestId = row.call();

        // A failed ASSERT returns from the whole test, so the rows after it are not run. The
        // EXPECT checks let the loop go on.
        ASSERT_GE(requestId, 0);
        // Events under other ids are allowed here: AutoLogin sends 118 under id 0 before it
        // returns. What must not happen is an event under the id the caller has not received yet,
        // since the caller could not match it to its request.
        for (size_t i = eventsBefore; i < flat.core.sink.events.size(); ++i)
            EXPECT_NE(flat.core.sink.events[i].requestId, requestId) << "answered before the id was returned";
        if (row.state < 0) {
            EXPECT_TRUE(flat.wire.queued.empty());
        } else {
            // Has to be an ASSERT, because front() on an empty vector is undefined.
            ASSERT_EQ(flat.wire.queued.size(), 1u);
            const CapturingZorbWire::Queued& queued = flat.wire.queued.front();
            EXPECT_EQ(queued.state, row.state);
            EXPECT_EQ(queued.requestId, requestId);
            // Find gives null for a key that was not written, which TextOrBytes turns into
            // "<absent>", so a missing parameter fails with a readable message that ends in its
            // key.
            for (const auto& [key, text] : row.params)
                EXPECT_EQ(TextOrBytes(queued.params.Find(key)), text) << key;
            // No text of the caller's ever adds a parameter.
            Value parsed = zorb::CoreParseUrlToDictionary("/path?" + queued.params.TextOf("params"));
            // The escaping rows pass texts like "1&x=2". Pasted in raw, "owners=1&x=2" would parse
            // into owners and a second parameter x. Escaped as "owners=1%26x%3D2" it stays one
            // value, and x is not found. The check runs for every row that queues, not just for
            // those.
            EXPECT_EQ(parsed.Find("x"), nullptr) << queued.params.TextOf("params");
        }
        // Compares both ways: the row also fails if the module is started when the row does not
        // expect it.
        EXPECT_EQ(flat.social.starts > 0, row.startsSocialModule);

        // Answers given at once are due only on the completion walk, so the events are compared
        // after this step and not straight after the call.
        flat.core.Advance(0.15);

        // The whole sink is compared, in order, so a row must also list events sent during the
        // call itself. The expected events hold an empty Value because their data is not spelled
        // out in the table; the loop below checks the error code on its own.
        std::vector<zt::RecordingZorbSink::Event> expected;
        for (const Expected& e : row.events)
            expected.push_back({e.route, e.event, e.requestId == kReturnedId ? requestId : e.requestId, Value()});
        EXPECT_EQ(flat.core.sink.events, expected);
        for (const auto& event : flat.core.sink.events) {
            // Covers successful answers too: for events 306 and 182 the row's errorCode is the
            // empty default, so the event must carry no code.
            if (event.requestId == requestId) {
                EXPECT_EQ(event.data.TextOf("errorCode"), row.errorCode);
            }
        }
    }
}

// The achievement types have to be known before a friend's achievements are asked for. When they
// are missing, state 67 is queued first; when they are there, the call goes straight to 65. Either
// way the request runs under the id the caller got.
TEST(FlatRequests, FriendAchievementsFetchTheTypesFirstAndNameTheirUser)
{
    struct Case {
        bool typesKnown;
        int state;
    };
    for (const Case& c : {Case{false, 67}, Case{true, 65}}) {
        SCOPED_TRACE(c.typesKnown);
        FlatCore flat;
        zorb::ISocialInfo* socialInfo = zorb::CheckSocialInfo();
        ASSERT_NE(socialInfo, nullptr);
        // An empty array counts as known types, and a default Value as not fetched yet. The choice
        // between the two states depends on that difference and not on how many types there are.
        socialInfo->achievementTypes = c.typesKnown ? Value::MakeArray() : Value();

        const int requestId = zorb::GetFriendAchievementsByRuckusId("R7");

        ASSERT_EQ(flat.wire.queued.size(), 1u);
        EXPECT_EQ(flat.wire.queued.front().state, c.state);
        EXPECT_EQ(flat.wire.queued.front().requestId, requestId);
        // The request id and the friend's id are kept on the social info object, and they must be
        // set in both cases, also when the types are being fetched first.
        EXPECT_EQ(socialInfo->requestId, requestId);
        EXPECT_EQ(socialInfo->achievementsUserId, "R7");
        // Sets the types back to unknown, so the array stored above does not stay on the social
        // info object after the case.
        socialInfo->achievementTypes = Value();
    }
}

TEST(FlatRequests, OwnedGameIsSetOnceForAUserWithItsAnswerSwallowed)
{
    struct Case {
        bool alreadySet;
        size_t clearedEntries;
    };
    // Not yet set: the cached owned games of U9 are cleared once. Already set: nothing is cleared.
    // In both cases no event may reach the game and no chain may be left active.
    for (const Case& c : {Case{false, 1}, Case{true, 0}}) {
        SCOPED_TRACE(c.alreadySet);
        FlatCore flat;
        flat.social.ownedGameSet = c.alreadySet;
        // Scripts the wire's answer for state 47, the one SetOwnedGamePrivate queues, so the chain
        // meets a refusal instead of a success.
        flat.wire.answers[47] = {255, Value()};

        zorb::CheckAndSetOwnedGame();
        // Drives the core until no chain is active. The limit of 20 passes turns a chain that
        // never ends into a failure of the ActiveCount check below instead of a test that hangs.
        for (int pass = 0; pass < 20 && zorb::ChainedRequestManager::getInstance().ActiveCount() > 0; ++pass) {
            flat.core.Ticks(1);
            flat.core.Advance(0.15);
        }

        // The parentheses choose the vector constructor that takes a count: 1 gives one "U9" and 0
        // gives an empty list, so the same line serves both cases.
        EXPECT_EQ(flat.social.gamesOwnedCleared, std::vector<std::string>(c.clearedEntries, "U9"));
        // The set-owned-game outcome (here the server's refusal) reaches nobody.
        EXPECT_TRUE(flat.core.sink.events.empty());
        EXPECT_EQ(zorb::ChainedRequestManager::getInstance().ActiveCount(), 0u);
    }
}

// A profile change is sent to the server, but the cached user is corrected straight away. The
// checks follow the call without advancing the core, so both the clearing and the write back must
// happen inside ChangeUserProfile.
TEST(FlatRequests, AChangedProfileShowsInTheCachedDisplayNameAtOnce)
{
    using Profile = zorb::IdentityUserProfile;
    struct Case {
        const char* name;
        bool cached;
        int displaySwitch;
        std::optional<std::string> firstName;
        std::optional<std::string> lastName;
        const char* cachedDisplayName;
        // Nothing here means that no user may be written back, even though the cached profile is
        // still cleared.
        std::optional<std::string> written;  // the display name written back, if any
    };
    // The cached user is Ann Lee with the user name annie. Choosing the full name with only the
    // first name Bo given joins it with the cached last name into "Bo Lee". Choosing the user name
    // turns "Ann Lee" into "annie". Where the result equals the name already cached, or the choice
    // is left unchanged, nothing is written.
    const Case cases[] = {
        {"no cached user", false, Profile::DisplayNameIsFullName, "Bo", {}, "annie", {}},
        {"nothing to show changed", true, Profile::DisplayNameUnchanged, {}, {}, "annie", {}},
        {"names alone change no display name", true, Profile::DisplayNameUnchanged, "Bo", {}, "annie", {}},
        {"user name shown", true, Profile::DisplayNameIsUsername, {}, {}, "Ann Lee", "annie"},
        {"user name already shown", true, Profile::DisplayNameIsUsername, {}, {}, "annie", {}},
        {"full name from new and cached parts", true, Profile::DisplayNameIsFullName, "Bo", {}, "annie", "Bo Lee"},
        {"full name already shown", true, Profile::DisplayNameIsFullName, {}, {}, "Ann Lee", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlatCore flat;
        if (c.cached) {
            zorb::SocialUser user;
            user.nodusId = "N4";
            // Must equal the m_VNUID that FlatCore sets, since the entry looks up the current user
            // by it. Clearing then uses the other id, N4.
            user.vnmobileUserId = "U9";
            user.username = "annie";
            user.displayname = c.cachedDisplayName;
            user.firstName = "Ann";
            user.lastName = "Lee";
            flat.social.cachedUsers.push_back(user);
        }
        Profile profile;
        profile.useRealnameAsDisplayname = c.displaySwitch;
        profile.firstName = c.firstName;
        profile.lastName = c.lastName;

        zorb::ChangeUserProfile(profile);

        // The count is 1 for every case with a cached user, also when the display name stays as it
        // was, and 0 when nobody is cached.
        EXPECT_EQ(flat.social.profilesCleared, std::vector<std::string>(c.cached ? 1 : 0, "N4"));
        if (c.written) {
            // Guards the indexing below: with nothing written, element 0 would not exist.
            ASSERT_EQ(flat.social.written.size(), 1u);
            EXPECT_EQ(flat.social.written[0].displayname, *c.written);
            EXPECT_EQ(flat.social.written[0].nodusId, "N4");
        } else {
            EXPECT_TRUE(flat.social.written.empty());
        }
    }
}

TEST(FlatRequests, ARefusedCallsErrorCarriesTheCodeAndEmptyFields)
{
    FlatCore flat;
    // The first number is the event to answer with and the second the error code. The code goes in
    // as a number and comes out in the event's data as the text "-21003".
    const int requestId = zorb::SendImmediateErrorEvent(217, -21003);
    flat.core.Advance(0.15);

    ASSERT_EQ(flat.core.sink.events.size(), 1u);
    EXPECT_EQ(flat.core.sink.events[0].requestId, requestId);
    EXPECT_EQ(flat.core.sink.events[0].data, zorb::CreateStandardErrorDictionary("", "", "-21003"));
    // A code alone is not enough: the dictionary has five entries, so a receiver finds the other
    // fields present even when there is nothing to put in them.
    EXPECT_EQ(flat.core.sink.events[0].data.Size(), 5u);
    // The id stays in use for its caller to free.
    EXPECT_TRUE(zorb::CoreController::Get().IsRequestIdInUse(requestId));
}

TEST(FlatRequests, FriendsSortByDisplayNameWithoutRegardToCase)
{
    std::vector<std::string> names = {"bob", "Alice", "carl", "ALAN"};
    // std::sort needs a strict ordering, so SortFriendByName must answer false for two equal
    // names. ALAN and Alice agree in their first two letters once case is ignored, and the third,
    // a before i, decides.
    std::sort(names.begin(), names.end(), zorb::SortFriendByName);
    EXPECT_EQ(names, (std::vector<std::string>{"ALAN", "Alice", "bob", "carl"}));
}

// One entry that hands its work to the social module. heard is the exact text the fake must
// record, so it pins down how the arguments were converted as well as which method was called.
struct ModuleRow {
    const char* name;
    std::function<int()> call;
    const char* heard;
    int errorEvent;  // 0: a plain call, the module's answer unchanged
    // Whether the entry must start the module before using it. False is checked as strictly as
    // true: ReportUserPrivate must leave it unstarted.
    bool started = true;
};

// The ids show how text becomes a 64-bit number. "9007199254740993" is 2 to the 53rd plus 1, which
// a double cannot hold, so it must not pass through one. "12x" reads as 12, "abc" as 0, and
// "99999999999999999999" stops at 9223372036854775807, the largest signed 64-bit value.
std::vector<ModuleRow> ModuleRows()
{
    // InviteFriendPrivate turns its second argument into a source name: 1 is mobile, 2 is
    // googlecontact, 3 is facebook, and 0 passes no source at all. ReportUserPrivate takes the
    // number 3 but passes only the id and the two texts on. The password row uses UTF-8 bytes,
    // which must arrive unchanged.
    return {
        {"ReportUserPrivate", [] { return zorb::ReportUserPrivate("41", 3, "rude", "x"); }, "ReportUser(41,rude,x)", 249,
         false},
        {"SetProfilePrivacy", [] { return zorb::SetProfilePrivacy(2); }, "SetProfilePrivacy(2)", 267},
        {"GetProfilePrivacyPrivate", [] { return zorb::GetProfilePrivacyPrivate(); }, "GetProfilePrivacy()", 185},
        {"CheckProfileVisibilityPrivate", [] { return zorb::CheckProfileVisibilityPrivate("41"); },
         "CheckProfileVisibility(41)", 265},
        {"ChangeEmailVisibility", [] { return zorb::ChangeEmailVisibility(1); }, "ChangeEmailVisibility(1)", 237},
        {"ChangeDiscoverableByEmail", [] { return zorb::ChangeDiscoverableByEmail(true); },
         "ChangeDiscoverableByEmail(1)", 235},
        {"GetEmailOptInStatus", [] { return zorb::GetEmailOptInStatus(); }, "GetEmailOptInStatus()", 179},
        {"GetFrontEndGalleries", [] { return zorb::GetFrontEndGalleries("pets"); }, "GetFrontEndGalleries(pets)", 231},
        {"ChangeDiscoverableByFacebookStatus", [] { return zorb::ChangeDiscoverableByFacebookStatus(false); },
         "ChangeDiscoverableByFacebookStatus(0)", 227},
        {"GetDiscoverableByFacebookStatus", [] { return zorb::GetDiscoverableByFacebookStatus(); },
         "GetDiscoverableByFacebookStatus()", 225},
        {"UnblockUser", [] { return zorb::UnblockUser("41"); }, "UnblockUser(41)", 219},
        {"BlockUser", [] { return zorb::BlockUser("41"); }, "BlockUser(41)", 217},
        {"DeclineInvite", [] { return zorb::DeclineInvite("9007199254740993"); }, "DeclineInvite(9007199254740993)",
         211},
        {"DeclineInvite of no number", [] { return zorb::DeclineInvite("abc"); }, "DeclineInvite(0)", 211},
        {"AcceptInvitePrivate", [] { return zorb::AcceptInvitePrivate("12x"); }, "AcceptInvite(12,none)", 209},
        {"GetPendingReceivedInvitesPrivate", [] { return zorb::GetPendingReceivedInvitesPrivate(); },
         "GetPendingReceivedInvites()", 177},
        {"GetPendingSentInvitesPrivate", [] { return zorb::GetPendingSentInvitesPrivate(); },
         "GetPendingSentInvites()", 175},
        {"DeleteFriendPrivate", [] { return zorb::DeleteFriendPrivate("99999999999999999999"); },
         "DeleteFriend(9223372036854775807)", 213},
        {"ChangePasswordPrivate", [] { return zorb::ChangePasswordPrivate("p\xC3\xA9"); }, "ChangePassword(p\xC3\xA9)",
         204},
        {"InviteFriendPrivate mobile", [] { return zorb::InviteFriendPrivate("5", 1); }, "InviteFriend(5,,,mobile)", 102},
        {"InviteFriendPrivate google", [] { return zorb::InviteFriendPrivate("5", 2); },
         "InviteFriend(5,,,googlecontact)", 102},
        {"InviteFriendPrivate facebook", [] { return zorb::InviteFriendPrivate("5", 3); }, "InviteFriend(5,,,facebook)",
         102},
        {"InviteFriendPrivate without a source", [] { return zorb::InviteFriendPrivate("5", 0); },
         "InviteFriend(5,,,none)", 102},

        {"GetBlockedStatus", [] { return zorb::GetBlockedStatus("41"); }, "GetBlockedStatus(,41,T0K)", 0},
        {"GetAvailableUsername", [] { return zorb::GetAvailableUsername("zed"); }, "GetAvailableUsername(zed)", 0},
        {"SearchUsersByEmail", [] { return zorb::SearchUsersByEmail({"a@b"}); }, "SearchUsersByEmail(a@b)", 0},
        {"ForgotPassword", [] { return zorb::ForgotPassword("a@b"); }, "ForgotPassword(a@b)", 0},
        {"SearchUser", [] { return zorb::SearchUser("zed", 2); }, "SearchUser(zed,2)", 0},
        {"GetRegisteredUsersByFacebookId", [] { return zorb::GetRegisteredUsersByFacebookId({"f1"}); },
         "GetRegisteredUsersByFacebookId(f1)", 0},
        {"GetRegisteredUsersByEmail", [] { return zorb::GetRegisteredUsersByEmail({"a@b"}); },
         "GetRegisteredUsersByEmail(a@b)", 0},
        {"IsUsernameAvailable", [] { return zorb::IsUsernameAvailable("zed"); }, "IsUsernameAvailable(zed,cem_vn_id)", 0},
        {"GetDocument", [] { return zorb::GetDocument("terms"); }, "GetDocument(terms,fr)", 0},
        {"GetFriendListWithVeloraInfoPrivate", [] { return zorb::GetFriendListWithVeloraInfoPrivate(); },
         "GetFriendListWithVeloraInfo()", 0},
        {"AuthenticateNodusOnlyUserPrivate", [] { return zorb::AuthenticateNodusOnlyUserPrivate("e", "p", "u"); },
         "AuthenticateNodusOnlyUser(e,p,u)", 0},
    };
}

TEST(SocialEntries, RefusalsBecomeErrorEventsUnderAFreshIdAndPlainCallsPassTheModulesAnswer)
{
    for (const ModuleRow& row : ModuleRows()) {
        SCOPED_TRACE(row.name);
        // Two answers the module accepts and two it refuses. 0 belongs with the accepted ones, and
        // -1 and -2 must be treated alike.
        for (const int answer : {7, 0, -1, -2}) {
            SCOPED_TRACE(answer);
            FlatCore flat;
            flat.social.moduleAnswer = answer;
            const size_t eventsBefore = flat.core.sink.events.size();

            const int requestId = row.call();

            // A list with exactly this one text, so asking the module twice fails as well.
            EXPECT_EQ(flat.social.moduleCalls, std::vector<std::string>{row.heard});
            EXPECT_EQ(flat.social.starts > 0, row.started);
            EXPECT_TRUE(flat.wire.queued.empty());
            flat.core.Advance(0.15);
            // Only the events since the call are kept, so anything recorded while the fixture was
            // set up does not count against the row.
            const std::vector<zt::RecordingZorbSink::Event> events(flat.core.sink.events.begin() + eventsBefore,
                                                                   flat.core.sink.events.end());
            // An accepted answer is itself the request id and goes to the caller unchanged. For a
            // plain call the same holds for refusals, so the caller sees -1 or -2 directly and no
            // event follows.
            if (answer >= 0 || row.errorEvent == 0) {
                EXPECT_EQ(requestId, answer);
                EXPECT_TRUE(events.empty());
                continue;
            }
            ASSERT_GE(requestId, 0);
            EXPECT_NE(requestId, 7);
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events.front(), (zt::RecordingZorbSink::Event{'o', row.errorEvent, requestId, Value()}));
            // The module's own number is not passed on: -1 and -2 both become the same code. The
            // caller learns of the refusal through the event, under an id that looks like that of
            // any accepted request.
            EXPECT_EQ(events.front().data.TextOf("errorCode"), "-21003");
        }
    }
}

// The fake has a current user here, so its nodusId goes in as the first argument. In the table
// above nobody is current, and the same call is recorded with that argument empty.
TEST(SocialEntries, BlockedStatusAsksWithTheCurrentUsersIdAndToken)
{
    FlatCore flat;
    zorb::SocialUser user;
    user.nodusId = "1001";
    flat.social.currentUser = user;
    zorb::GetBlockedStatus("41");
    EXPECT_EQ(flat.social.moduleCalls, std::vector<std::string>{"GetBlockedStatus(1001,41,T0K)"});
}

// Runs all four combinations, because the two inputs act separately. The requested flag decides
// what IsSocialAuthenticationEnabled says afterwards, and only a log-in already under way holds
// back the automatic one. Asking with false still starts the log-in.
TEST(SocialEntries, StartVeloraStoresTheFlagAndStartsOneAutoLogin)
{
    for (const bool loggingIn : {false, true}) {
        for (const bool requested : {false, true}) {
            SCOPED_TRACE(std::to_string(loggingIn) + " " + std::to_string(requested));
            FlatCore flat;
            // The flag outlives a FlatCore, so it is put back before each pass. The check that
            // follows relies on this: after a reset, social authentication is enabled.
            zorb::ResetSocialEntries();
            EXPECT_TRUE(zorb::IsSocialAuthenticationEnabled());
            if (loggingIn)
                zorb::SetIsLoggingIn(true);
            const size_t eventsBefore = flat.core.sink.events.size();

            EXPECT_EQ(zorb::StartVelora(requested), 1);

            EXPECT_GT(flat.social.starts, 0);
            EXPECT_EQ(zorb::IsSocialAuthenticationEnabled(), requested);
            // The automatic log-in tells the game it started (118).
            size_t autoLogins = 0;
            // Counts by event number alone, so a second automatic log-in would give 2 and fail,
            // whatever id it was sent under.
            for (size_t i = eventsBefore; i < flat.core.sink.events.size(); ++i)
                autoLogins += flat.core.sink.events[i].event == 118 ? 1 : 0;
            EXPECT_EQ(autoLogins, loggingIn ? 0u : 1u);
            zorb::ResetSocialEntries();
        }
    }
}

TEST(SocialEntries, LogOutClearsTheSocialNetworksLogInFirst)
{
    FlatCore flat;
    zorb::CoreUserInfo& info = zorb::mtxUserInfo();
    // These two values and the two connection flags below make up the logged-in state this test
    // starts from. The EXPECT_TRUE proves that it holds, since otherwise the check after LogOut
    // could pass without anything having been cleared.
    info.m_RuckusGameCode = "zebtown";
    info.m_FacebookAppId = "42";
    zorb::ISocialInfo* socialInfo = zorb::CheckSocialInfo();
    ASSERT_NE(socialInfo, nullptr);
    socialInfo->isSocialNetworkConnected = true;
    socialInfo->isConnected = true;
    EXPECT_TRUE(zorb::IsFBLoggedIn());

    // The fake reports 0 for its own log-out here, the case that ends in error event 113. The
    // social network's state has to be cleared even then.
    zorb::LogOut(false);

    EXPECT_FALSE(socialInfo->isSocialNetworkConnected);
    EXPECT_FALSE(zorb::IsFBLoggedIn());
}

TEST(SocialEntries, CacheReadersAnswerNothingForMissingIdsAndNegativeSellIds)
{
    FlatCore flat;
    // A negative sell id is turned away before the module is asked, which the counter shows. 0 is
    // a valid id, so the limit lies below it.
    EXPECT_EQ(zorb::GetGameInfoImmediate(-1), std::nullopt);
    EXPECT_EQ(flat.social.gameInfoAsked, 0);
    ASSERT_TRUE(zorb::GetGameInfoImmediate(0).has_value());
    EXPECT_EQ(zorb::GetGameInfoImmediate(31)->AsText(), "game 31");

    struct FriendCase {
        std::optional<std::vector<std::string>> ids;
        bool hasFriends;
    };
    // A list that was not fetched and a list that is empty both mean no friends; one id is enough
    // for true.
    for (const FriendCase& c : {FriendCase{std::nullopt, false}, FriendCase{std::vector<std::string>{}, false},
                                FriendCase{std::vector<std::string>{"3"}, true}}) {
        flat.social.friendIds = c.ids;
        EXPECT_EQ(zorb::HasFriendsImmediate(), c.hasFriends);
    }

    zorb::SocialUser ann;
    ann.nodusId = "1001";
    ann.vnmobileUserId = "U1";
    ann.displayname = "Ann";
    EXPECT_EQ(zorb::GetUserImmediateByNodusId("1001"), std::nullopt);
    flat.social.cachedUsers = {ann};
    // The two readers search by different ids of the same user: GetUserImmediateByNodusId by 1001
    // and GetUserImmediate by U1. Passing 1001 to the second finds nobody.
    EXPECT_EQ(zorb::GetUserImmediateByNodusId("1001")->displayname, "Ann");
    EXPECT_EQ(zorb::GetUserImmediate("U1")->displayname, "Ann");
    EXPECT_EQ(zorb::GetUserImmediate("1001"), std::nullopt);
    EXPECT_EQ(zorb::GetUserImmediateByNodusId(""), std::nullopt);

    struct FeedCase {
        std::optional<std::string> given;
        std::optional<std::string> first;
        bool equal;
    };
    // Both sides must be present and equal. A missing id does not match, whether it is the
    // caller's or the cache's.
    for (const FeedCase& c : {FeedCase{std::nullopt, "n1", false}, FeedCase{"n1", std::nullopt, false},
                              FeedCase{"n1", "n2", false}, FeedCase{"n1", "n1", true}}) {
        flat.social.firstNewsFeed = c.first;
        EXPECT_EQ(zorb::IsFeedEqualToFirstInCache(c.given), c.equal);
    }
    EXPECT_EQ(flat.social.starts, 0) << "the readers never start the module";
}

// An overlay that counts the invitation fetches it is asked for.
class InviteCountingOverlay : public zt::HeadlessOverlay {
public:
    // Static because the overlay is created through the factory and the test reads the count
    // without holding the object. It carries over from one case to the next, so each case sets it
    // to 0.
    static inline int s_Fetches = 0;
    void fetchInvites() override { ++s_Fetches; }
};

// After a log-in two things are decided separately. Owned games are asked for when a user is
// logged in and current and the games are not fetched yet. Invitations are fetched when such a
// user is there and the logo shows. The fourth case has only the second, which proves that neither
// depends on the other.
TEST(SocialEntries, AfterALogInOwnedGamesAreAskedForOnceAndAShowingOverlayFetchesInvites)
{
    struct Case {
        const char* name;
        bool loggedIn;
        bool hasUser;
        bool gamesFetched;
        bool logoShown;
        bool gamesAsked;
        int fetches;
    };
    const Case cases[] = {
        {"nobody logged in", false, true, false, true, false, 0},
        {"no current user", true, false, false, true, false, 0},
        {"games not fetched, logo shown", true, true, false, true, true, 1},
        {"games fetched, logo shown", true, true, true, true, false, 1},
        {"games fetched, no logo", true, true, true, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlatCore flat;
        zorb::ResetOverlayEntries();
        // The factory has to be in place before CheckKOTANUIViewController runs. The static_cast
        // below is not checked at run time and is valid only because the controller was made here.
        zorb::SetOverlayFactory([]() -> zorb::IZorbOverlay* { return new InviteCountingOverlay; });
        zorb::CheckKOTANUIViewController();
        static_cast<InviteCountingOverlay*>(zorb::GetKOTANUIMainViewController())->m_LogoShown = c.logoShown;
        // Zeroed after the overlay exists and just before the scenario, so a fetch during creation
        // would not be counted.
        InviteCountingOverlay::s_Fetches = 0;
        flat.social.loggedIn = c.loggedIn;
        if (c.hasUser) {
            zorb::SocialUser user;
            // The same id as the fixture's m_VNUID, so the current user of the module and that of
            // the core agree.
            user.vnmobileUserId = "U9";
            user.isGamesOwnedFetched = c.gamesFetched;
            flat.social.currentUser = user;
        }

        zorb::MakeDefaultPostLoginVeloraRequests();

        // The request's chain (and the one that swallows its answer).
        EXPECT_EQ(zorb::ChainedRequestManager::getInstance().ActiveCount() > 0, c.gamesAsked);
        EXPECT_EQ(InviteCountingOverlay::s_Fetches, c.fetches);
        flat.core.Advance(0.15);
        // A second step gives whatever the first one set off the chance to reach the sink before
        // it is checked to be empty.
        flat.core.Advance(0.15);
        // The owned games' answer (here its stand-in's error) reaches nobody.
        EXPECT_TRUE(flat.core.sink.events.empty());
        // Both are process-wide, so they are put back for each case; otherwise a later test would
        // get the counting overlay from this one.
        zorb::SetOverlayFactory(nullptr);
        zorb::ResetOverlayEntries();
    }
}

} // namespace
