// The social screens' data manager: calls in batches, each batch posted
// once when complete, the standing notifications, cancelling, and each
// operation's requests.
#include "zorb/social/KOTAN_DataManager.h"

#include "DataManagerHarness.h"

#include "qf/NotificationCenter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using zorb::KOTAN_DataManager;
using zorb::Value;
using zt::Json;

// Runs the data manager against a harness that records the requests it sends and the notifications
// it posts, and hands SDK events back to it. A test starts an operation, finds the request's id by
// its SDK function, and passes an event number with that id to Answer. What the manager then posts
// is checked by name and by its results, which are keyed by the function names of the calls. The
// logout ids and the notification center are shared by the whole process, while the recorded calls
// belong to one manager, so the tests and table rows build their own harness.
zorb::SocialUser User(const std::string& nodusId, const std::string& userId, const std::string& name)
{
    zorb::SocialUser user;
    user.nodusId = nodusId;
    user.vnmobileUserId = userId;
    user.username = name;
    return user;
}

// A friend list whose members' app-user flags are all known.
Value KnownFriends()
{
    // The single friend has isAppUser 2, which the manager sorts into resultHas and leaves
    // resultDontHave empty. The tests that count one friend in resultHas depend on it.
    return Json(R"({"friendsList": [{"nodusId": "7", "vnmobileUserId": "70", "isAppUser": 2,
                                     "avatar": {"avatarId": 1, "imageUrl": "a"}}]})");
}

TEST(DataManager, NamesTheNotificationsAndCompletionsAsTheScreensKnowThem)
{
    struct Row {
        int type;
        const char* name;
    };
    // 41 is the first number past the table and -1 lies before it. Both must give an empty name
    // instead of reading outside the table.
    for (const Row& row : {Row{0, "DM_NEWS_UPDATES_DATA_RETRIEVED"}, Row{17, "DM_SAVE_SETTINGS_RETRIEVED"},
                           Row{29, "DM_USER_REPORTED"}, Row{40, "DM_GET_IT_INVITE_SENT"}, Row{41, ""},
                           Row{-1, ""}})
        EXPECT_EQ(KOTAN_DataManager::getNotificationTypeAsString(row.type), row.name) << row.type;
    struct Completion {
        const char* completion;
        const char* function;
    };
    // Completion names are matched letter for letter: DL_SAVE_SETTIGNS_RETRIEVED finds the save
    // call while DL_SAVE_SETTINGS_RETRIEVED finds nothing. Changing a letter on one side cuts the
    // completion off from its function.
    for (const Completion& row : {Completion{"DL_SAVE_SETTIGNS_RETRIEVED", "saveProfileSettings:values:"},
                                  Completion{"DL_USER_RERPORTED", "reportUser:withMessage:"},
                                  Completion{"DL_FRIENDS_RETRIEVED", "fetchMyFriends"},
                                  Completion{"DL_SAVE_SETTINGS_RETRIEVED", ""}, Completion{"", ""}})
        EXPECT_EQ(KOTAN_DataManager::getCallbackNameFromNotificationName(row.completion), row.function)
            << row.completion;
}

TEST(DataManager, OneAnswerCompletesTheFriendListCallsOfTwoScreens)
{
    zt::DataManagerHarness h;
    h.manager().fetchMyFriends();
    h.manager().fetchMyFriends();
    ASSERT_EQ(h.manager().calls().size(), 2u);
    // Each separate fetch takes the next batch number, starting at 0 in a new manager. Two fetches
    // of the same function are therefore two batches, and each owes its own post.
    EXPECT_EQ(h.manager().calls()[0].mBatchId, 0);
    EXPECT_EQ(h.manager().calls()[1].mBatchId, 1);
    const int first = h.sdk.sent[0].requestId;
    const int second = h.sdk.sent[1].requestId;
    EXPECT_EQ(h.sdk.sent[0].arguments, Json(R"({"forceRefresh": false})"));

    // The answer carries only the first request's id, yet it completes both calls, because a
    // completion is matched to calls by function name and not by request.
    h.Answer(104, first, KnownFriends());
    ASSERT_EQ(h.Names(), (std::vector<std::string>{"DM_MY_FRIENDS_DATA_RETRIEVED", "DM_MY_FRIENDS_DATA_RETRIEVED"}));
    // Both calls hold the one answer.
    for (size_t post = 0; post < 2; ++post) {
        const Value* result = h.posted[post].userInfo.Find("fetchMyFriends");
        ASSERT_NE(result, nullptr) << post;
        ASSERT_NE(result->Find("resultHas"), nullptr) << post;
        EXPECT_EQ(result->Find("resultHas")->Size(), 1u) << post;
        EXPECT_EQ(result->Find("resultDontHave")->Size(), 0u) << post;
    }
    EXPECT_TRUE(h.manager().calls().empty());
    EXPECT_EQ(h.manager().getPendingRequests().count(first), 0u);

    // The second request's answer finds no recorded call left, so the count stays at the two posts
    // made above.
    h.Answer(104, second, KnownFriends());
    EXPECT_EQ(h.posted.size(), 2u);
}

TEST(DataManager, ABatchPostsOnceAfterItsLastResultWithEveryResultUnderItsName)
{
    zt::DataManagerHarness h;
    // The current user must be set before the batch starts: its vnmobileUserId, 10, becomes the
    // userId of the challenges request.
    h.sdk.currentUser = User("1", "10", "me");
    h.manager().fetchNewsInvitesBatch(false);
    EXPECT_EQ(h.sdk.Functions(),
              (std::vector<std::string>{"SBGetPendingReceivedInvites", "SBGetFriendList", "SBGetChallenges"}));
    // Inside this batch the friend list is asked for with forceRefresh true, whereas a plain
    // fetchMyFriends sends false.
    EXPECT_EQ(h.sdk.Last("SBGetFriendList")->arguments, Json(R"({"forceRefresh": true})"));
    EXPECT_EQ(h.sdk.Last("SBGetChallenges")->arguments, Json(R"({"userId": "10"})"));

    // Two of the three answers leave the batch incomplete, so nothing may be posted yet. Only the
    // challenges answer, the third, releases the notification.
    h.Answer(176, h.sdk.IdOf("SBGetPendingReceivedInvites"), Json(R"({"invitations": []})"));
    h.Answer(104, h.sdk.IdOf("SBGetFriendList"), KnownFriends());
    EXPECT_TRUE(h.posted.empty());
    h.Answer(160, h.sdk.IdOf("SBGetChallenges"), Json(R"({"challengesFeedData": []})"));
    ASSERT_EQ(h.Names(), std::vector<std::string>{"DM_NEWS_INVITES_DATA_RETRIEVED"});
    const Value& info = h.posted[0].userInfo;
    EXPECT_EQ(info.Size(), 3u);
    for (const char* key : {"fetchNewsChallenges", "fetchReceivedInvites", "fetchMyFriends"})
        EXPECT_NE(info.Find(key), nullptr) << key;
}

TEST(DataManager, ABatchCompletedAgainWhileItsPostRunsPostsOnceWithItsResults)
{
    zt::DataManagerHarness h;
    h.sdk.currentUser = User("1", "10", "me");
    h.manager().fetchNewsInvitesBatch(false);
    const int challenges = h.sdk.IdOf("SBGetChallenges");
    int again = 0;
    // This observer feeds the challenges answer in again from inside the batch's own notification.
    // The manager must already count the batch as finished by then, or the nested answer would
    // complete and post it a second time.
    const qf::NotificationCenter::Token token = qf::NotificationCenter::defaultCenter().addObserver(
        "DM_NEWS_INVITES_DATA_RETRIEVED", [&](const qf::Notification&) {
            // Only the first run answers again. If the manager did post twice, the counter would
            // reach 2 and fail the check below instead of recursing without end.
            if (again++ == 0)
                h.Answer(160, challenges, Json(R"({"challengesFeedData": []})"));
        });
    h.Answer(176, h.sdk.IdOf("SBGetPendingReceivedInvites"), Json(R"({"invitations": []})"));
    h.Answer(104, h.sdk.IdOf("SBGetFriendList"), KnownFriends());
    h.Answer(160, challenges, Json(R"({"challengesFeedData": []})"));
    // The center outlives this test and the lambda refers to the test's locals, so it must be
    // removed before they go out of scope.
    qf::NotificationCenter::defaultCenter().removeObserver(token);
    ASSERT_EQ(h.Names(), std::vector<std::string>{"DM_NEWS_INVITES_DATA_RETRIEVED"});
    EXPECT_EQ(again, 1);
    const Value& info = h.posted[0].userInfo;
    // The nested answer must not have emptied or cut down the results of the post under way: all
    // three keys are there, and the friend list still holds its friend.
    EXPECT_EQ(info.Size(), 3u);
    ASSERT_NE(info.Find("fetchMyFriends"), nullptr);
    ASSERT_NE(info.Find("fetchMyFriends")->Find("resultHas"), nullptr);
    EXPECT_EQ(info.Find("fetchMyFriends")->Find("resultHas")->Size(), 1u);
    EXPECT_TRUE(h.manager().calls().empty());
}

TEST(DataManager, StandingNotificationsAnswerEveryEventAndSurviveCancelling)
{
    zt::DataManagerHarness h;
    h.manager().notifyServerError();
    h.manager().notifyServerError();
    h.manager().notifyCustomServerErrorMessage();
    // Three registrations leave two calls, since repeating notifyServerError adds nothing. A
    // duplicate would post every server error twice.
    EXPECT_EQ(h.manager().calls().size(), 2u);

    // The sent-invites call is there to give the cancelling something to remove: the count rises
    // to three and must fall back to the two standing ones.
    h.manager().fetchSentInvites();
    h.manager().cancelAllPendingNetworkRequests();
    EXPECT_EQ(h.manager().calls().size(), 2u);
    // No request was sent under 500 or 501, so these errors belong to no call of the manager. The
    // standing registration still answers each of them and is not used up by the first.
    for (int requestId : {500, 501}) {
        h.Answer(37, requestId);
        ASSERT_FALSE(h.posted.empty());
        EXPECT_EQ(h.posted.back().name, "DM_SERVER_ERROR");
        EXPECT_EQ(h.posted.back().userInfo.TextOf("notifyServerError"), "0");
    }
    // Two events give two posts, both DM_SERVER_ERROR: event 37 does not set off the
    // custom-message registration.
    EXPECT_EQ(h.posted.size(), 2u);
    EXPECT_EQ(h.manager().calls().size(), 2u);
}

TEST(DataManager, CancellingSparesTheLogoutsAndForgetsEveryOtherCall)
{
    zt::DataManagerHarness h;
    h.manager().fbLogout();
    h.manager().fetchMyFriends();
    h.manager().fetchSentInvites();
    h.manager().userLogout();
    // The ids are read now because the list of sent requests is cleared below, after which it
    // shows only what the cancelling sends.
    const int fbLogout = h.sdk.IdOf("SBFBLogout");
    const int logout = h.sdk.IdOf("SBLogOut");
    EXPECT_EQ(KOTAN_DataManager::s_FacebookLogoutRequestId, fbLogout);
    EXPECT_EQ(KOTAN_DataManager::s_AccountLogoutRequestId, logout);
    // The account logout is never pending.
    EXPECT_EQ(h.manager().getPendingRequests().count(logout), 0u);
    h.sdk.sent.clear();

    h.manager().cancelAllPendingNetworkRequests();
    std::vector<int> cancelled;
    for (const zt::DataSdkState::Sent& sent : h.sdk.sent) {
        ASSERT_EQ(sent.function, "SBCancelNetworkRequest");
        cancelled.push_back(sent.arguments.Find("requestId")->AsInt());
    }
    // Of the four operations only the friend list and the sent invites get a cancel request. The
    // Facebook logout runs on, although its call and its pending entry are dropped with the
    // others.
    EXPECT_EQ(cancelled.size(), 2u);
    EXPECT_EQ(std::count(cancelled.begin(), cancelled.end(), fbLogout), 0);
    EXPECT_TRUE(h.manager().calls().empty());
    EXPECT_TRUE(h.manager().getPendingRequests().empty());
    // The error events stay registered.
    EXPECT_EQ(h.manager().errorEventOf(fbLogout), std::optional<int>(72));

    // The spared logout can still finish: its answer sets the static id back to -1, and since its
    // call was forgotten, no notification follows.
    h.Answer(70, fbLogout);
    EXPECT_EQ(KOTAN_DataManager::s_FacebookLogoutRequestId, -1);
    EXPECT_TRUE(h.posted.empty());
}

// Each operation's requests: the functions sent, the last one's arguments,
// and the error event it is registered with (0: not registered).
TEST(DataManager, EachOperationSendsItsRequestsWithTheirArguments)
{
    struct Row {
        const char* name;
        std::function<void(KOTAN_DataManager&)> operation;
        std::vector<std::string> functions;
        const char* arguments;
        int errorEvent;
    };
    // This entry has both a web-mail and a Facebook id and is expected to be sent as source 2, so
    // the web-mail id goes first. With a Facebook id alone the source is 3, with neither it is 1.
    zorb::KOTAN_SocialUserSearchResult gmail;
    gmail.mNodusId = "5";
    gmail.mGmailId = "g";
    gmail.mFacebookId = "f";
    zorb::KOTAN_SocialUserSearchResult facebook;
    facebook.mNodusId = "6";
    facebook.mFacebookId = "f";
    zorb::KOTAN_SocialUserSearchResult plain;
    plain.mNodusId = "8";
    // Only the last request's arguments are compared; for the earlier ones the function name and
    // the order count. Both profile batches end with SBGetGamesOwned, which lists the shown user
    // and then the current one: 20 and 10 for a friend, and 10 twice for the own profile, as equal
    // ids are not merged.
    const std::vector<Row> rows = {
        {"add a web-mail contact", [&](KOTAN_DataManager& m) { m.addFriend(gmail); }, {"SBInviteFriend"},
         R"({"nodusId": "5", "source": 2, "template": "velora_push_friendadd", "overrides": {"USERNAME": "me"},
             "custom": {"SOURCE": "Velora", "LANDING_PAGE": "vnvelora://feeds/invites"}})",
         102},
        {"add a Facebook friend", [&](KOTAN_DataManager& m) { m.addFriend(facebook); }, {"SBInviteFriend"},
         R"({"nodusId": "6", "source": 3, "template": "velora_push_friendadd", "overrides": {"USERNAME": "me"},
             "custom": {"SOURCE": "Velora", "LANDING_PAGE": "vnvelora://feeds/invites"}})",
         102},
        {"add a user", [&](KOTAN_DataManager& m) { m.addFriend(plain); }, {"SBInviteFriend"},
         R"({"nodusId": "8", "source": 1, "template": "velora_push_friendadd", "overrides": {"USERNAME": "me"},
             "custom": {"SOURCE": "Velora", "LANDING_PAGE": "vnvelora://feeds/invites"}})",
         102},
        {"accept", [](KOTAN_DataManager& m) { m.acceptFriend("9"); }, {"SBAcceptInvite"},
         R"({"nodusId": "9", "template": "velora_push_friendaccept", "overrides": {"USERNAME": "me"},
             "custom": {"LANDING_PAGE": "vnvelora://friends/myfriends"}})",
         209},
        {"reject", [](KOTAN_DataManager& m) { m.rejectFriend("9"); }, {"LogVNServer", "SBDeclineInvite"},
         R"({"nodusId": "9"})", 211},
        {"invite on Facebook", [&](KOTAN_DataManager& m) { m.inviteFacebookFriend(facebook); },
         {"SBPublishStreamPostFriend"},
         R"({"facebookId": "f", "template": "velora_invite_facebook",
             "overrides": {"USERNAME": "me", "GAMENAME": "Zebtown"}})",
         149},
        {"template with defaults", [](KOTAN_DataManager& m) { m.fetchTemplateMessage("t", std::nullopt); },
         {"SBGetMessageTemplate"}, R"({"label": "t", "values": {"USERNAME": "me", "GAMENAME": "Zebtown"}})", 97},
        {"report", [](KOTAN_DataManager& m) { m.reportUser("4", "rude"); }, {"SBReportUser"},
         R"({"nodusId": "4", "issue": 1, "message": "rude"})", 249},
        {"registration messages", [](KOTAN_DataManager& m) { m.fetchRegistrationMessage(); },
         {"SBGetRegistrationMessages"}, R"({"types": "10,11"})", 243},
        {"global logo message", [](KOTAN_DataManager& m) { m.fetchLogoMessage(std::nullopt, Value()); },
         {"SBGetGlobalLogoMessage"}, "{}", 173},
        {"news since the last update less 300 s",
         [](KOTAN_DataManager& m) {
             // With the last update at 1000 the request asks for news since 1000 - 300 = 700.
             m.setNewsFeedLastUpdateDate(1000);
             m.fetchNewsUpdates();
         },
         {"SBGetUserFeeds"}, R"({"page": 0, "pageSize": 20, "since": 700})", 44},
        {"more news", [](KOTAN_DataManager& m) { m.loadMoreNewsUpdates(); }, {"SBGetUserFeeds"},
         R"({"page": 1, "pageSize": 20})", 44},
        {"news batch", [](KOTAN_DataManager& m) { m.fetchNewsUpdatesBatch(); }, {"SBGetUserFeeds", "SBGetGamesOwned"},
         R"({"userIds": ["10"]})", 181},
        {"logout", [](KOTAN_DataManager& m) { m.userLogout(); },
         {"ClearCachedFriendsList", "LogVNServer", "SBLogOut"}, R"({"force": false, "updatePriority": true})", 0},
        {"friend's profile", [](KOTAN_DataManager& m) { m.fetchProfileBatch(User("2", "20", "pal")); },
         {"SBGetAvatarsByUserIds", "SBGetUserProfile", "SBGetGamesOwned"}, R"({"userIds": ["20", "10"]})", 181},
        {"own profile", [](KOTAN_DataManager& m) { m.fetchProfileBatch(User("1", "10", "me")); },
         {"SBGetDefaultAvatarGallery", "SBGetProfilePrivacy", "SBGetDiscoverableByEmail",
          "SBGetDiscoverableByFacebookStatus", "SBGetPostStoryPrivacySettings", "SBGetAvatarsByUserIds",
          "SBGetUserProfile", "SBGetGamesOwned"},
         R"({"userIds": ["10", "10"]})", 181},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A harness for each row keeps its list of sent requests free of those of the rows before.
        // The user set next supplies the name "me" and the id 10 that the expected arguments
        // contain.
        zt::DataManagerHarness h;
        h.sdk.currentUser = User("1", "10", "me");
        row.operation(h.manager());
        EXPECT_EQ(h.sdk.Functions(), row.functions);
        ASSERT_FALSE(h.sdk.sent.empty());
        const zt::DataSdkState::Sent& last = h.sdk.sent.back();
        EXPECT_EQ(last.arguments, Json(row.arguments)) << zorb::ToJson(last.arguments);
        // A request without an error event gives an empty optional, not 0, so the table's 0 has to
        // be turned into one.
        EXPECT_EQ(h.manager().errorEventOf(last.requestId),
                  row.errorEvent ? std::optional<int>(row.errorEvent) : std::nullopt);
    }
}

TEST(DataManager, TheTelemetryOfRejectingAndLoggingOut)
{
    zt::DataManagerHarness h;
    h.manager().setNewsFeedLastUpdateDate(5);
    h.manager().userLogout();
    EXPECT_EQ(h.sdk.Last("LogVNServer")->arguments,
              Json(R"({"event": 80054, "type1": 15, "value1": "Manual", "type2": 15, "value2": ""})"));
    // Logging out forgets the time of the last news update, so a later fetch does not start from
    // the time set before the logout.
    EXPECT_FALSE(h.manager().getNewsFeedLastUpdateDate());
    h.manager().rejectFriend("3");
    EXPECT_EQ(h.sdk.Last("LogVNServer")->arguments, Json(R"({"event": 80058})"));
}

TEST(DataManager, TheOwnProfileBatchPostsOnceWithSevenKeys)
{
    zt::DataManagerHarness h;
    h.sdk.currentUser = User("1", "10", "me");
    h.manager().fetchProfileBatch(User("1", "10", "me"));
    struct Answer {
        const char* function;
        int event;
        const char* payload;
    };
    // The batch sends eight requests but waits for seven results: SBGetAvatarsByUserIds is never
    // answered here and must not hold the post back. These six answers leave it one short, and the
    // games answer after the loop completes it.
    for (const Answer& a : {Answer{"SBGetDefaultAvatarGallery", 228, R"({"gallery": {"galleryId": 3, "avatars": []}})"},
                            Answer{"SBGetProfilePrivacy", 184, R"({"privacySetting": 4})"},
                            Answer{"SBGetDiscoverableByEmail", 178, R"({"status": {"discoverableByEmail": true}})"},
                            Answer{"SBGetDiscoverableByFacebookStatus", 224, R"({"facebookOptin": "EVERYONE"})"},
                            Answer{"SBGetPostStoryPrivacySettings", 292, R"({"velora_score": true})"},
                            Answer{"SBGetUserProfile", 250, R"({"userInfo": []})"}}) {
        EXPECT_TRUE(h.posted.empty()) << a.function;
        h.Answer(a.event, h.sdk.IdOf(a.function), Json(a.payload));
    }
    h.Answer(180, h.sdk.IdOf("SBGetGamesOwned"), Json(R"({"userInfo": [{"vnmobileUserId": "10"}]})"));
    ASSERT_EQ(h.Names(), std::vector<std::string>{"DM_PROFILE_DATA_RETRIEVED"});
    EXPECT_EQ(h.posted[0].userInfo.Size(), 7u);
    const zorb::KOTAN_MyProfile* profile = h.manager().getMyProfile();
    ASSERT_NE(profile, nullptr);
    // The service's privacySetting 4 is the profile's 0, the same pairing that saving a privacy of
    // 0 uses when it sends relation 4. "EVERYONE" likewise reads as 2.
    EXPECT_EQ(profile->getPrivacy(), 0);
    EXPECT_TRUE(profile->getEmailDiscoverable());
    EXPECT_EQ(profile->getFacebookDiscoverable(), 2);
    EXPECT_TRUE(profile->getScoresNewsEnabled());
    // The answer held velora_score alone, and a setting it does not mention reads as off.
    EXPECT_FALSE(profile->getGamesPlayedNewsEnabled());
    // SBGetUserProfile answered with an empty userInfo, yet its key carries a profile with the
    // requested user's id.
    EXPECT_EQ(h.posted[0].userInfo.Find("fetchUserProfile")->TextOf("nodusId"), "1");
}

// A setting: its request and error event, what the profile holds at once,
// and the result a failure delivers.
TEST(DataManager, SavingASettingChangesTheProfileAndSendsItsRequest)
{
    struct Row {
        int type;
        const char* values;
        std::vector<std::string> functions;
        const char* arguments;
        int errorEvent;
        std::function<void(const zorb::KOTAN_MyProfile&)> check;
    };
    // A profile change sends the whole profile, so the fields that were not edited come from the
    // one held. Privacy is translated on its way out: 0 is sent as relation 4 and 2 as relation 1.
    // It needs two requests, of which only the last one's arguments are compared.
    const std::vector<Row> rows = {
        {0, R"({"password": "s3cret"})", {"SBChangePassword"}, R"({"password": "s3cret"})", 204,
         [](const zorb::KOTAN_MyProfile& p) { EXPECT_EQ(p.getPassword(), "s3cret"); }},
        {1, R"({"avatar": {"avatarId": 12, "imageUrl": "u"}})", {"SBSetUserAvatar"}, R"({"avatarId": 12})", 247,
         [](const zorb::KOTAN_MyProfile& p) { EXPECT_EQ(p.avatar.avatarId, 12); }},
        {2, R"({"firstnameType": "Ann"})", {"SBChangeUserProfile"},
         R"({"profile": {"firstname": "Ann", "lastname": "", "gender": 1, "mobileNumber": "555",
                         "useRealnameAsDisplayname": 0}})",
         253,
         [](const zorb::KOTAN_MyProfile& p) {
             // The values hold only firstnameType, yet both names are replaced: "Old" becomes
             // "Ann" and "Name" becomes empty. The gender row below leaves both names as they
             // were.
             EXPECT_EQ(p.firstName, "Ann");
             EXPECT_EQ(p.lastName, "");
         }},
        {4, R"({"gender": 0})", {"SBChangeUserProfile"},
         R"({"profile": {"firstname": "Old", "lastname": "Name", "gender": 0, "mobileNumber": "555",
                         "useRealnameAsDisplayname": 0}})",
         253, [](const zorb::KOTAN_MyProfile& p) { EXPECT_EQ(p.gender, 0); }},
        {6, R"({"emailDiscoverable": true})", {"SBChangeDiscoverableByEmail"}, R"({"discoverable": true})", 235,
         [](const zorb::KOTAN_MyProfile& p) { EXPECT_TRUE(p.getEmailDiscoverable()); }},
        {8, R"({"privacy": 0})", {"SBSetProfilePrivacy", "SBChangeEmailVisibility"}, R"({"relation": 4})", 237,
         [](const zorb::KOTAN_MyProfile& p) { EXPECT_EQ(p.getPrivacy(), 0); }},
        {8, R"({"privacy": 2})", {"SBSetProfilePrivacy", "SBChangeEmailVisibility"}, R"({"relation": 1})", 237,
         [](const zorb::KOTAN_MyProfile& p) { EXPECT_EQ(p.getPrivacy(), 2); }},
        {9, R"({"fbDiscoverable": 2})", {"SBChangeDiscoverableByFacebookStatus"}, R"({"discoverable": true})", 227,
         [](const zorb::KOTAN_MyProfile& p) { EXPECT_EQ(p.getFacebookDiscoverable(), 2); }},
        {12, R"({"scoresPosting": true, "achievementsPosting": false, "gamesPlayedPosting": true})",
         {"SBChangePostStoryPrivacySettings"},
         R"({"settings": {"velora_score": true, "velora_achievement": false, "velora_gameplay": true}})", 295,
         [](const zorb::KOTAN_MyProfile& p) {
             EXPECT_TRUE(p.getScoresNewsEnabled());
             EXPECT_FALSE(p.getAchievementsNewsEnabled());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        zt::DataManagerHarness h;
        // The held profile is filled with recognisable values first, so that a request which loses
        // an unedited field, such as the number 555, fails the comparison.
        zorb::KOTAN_MyProfile held;
        held.nodusId = "1";
        zorb::IdentityUserProfile profile;
        profile.firstName = "Old";
        profile.lastName = "Name";
        profile.gender = 1;
        profile.mobileNumber = "555";
        held.setProfile(profile);
        h.manager().setMyProfile(held);
        h.manager().saveProfileSettings(row.type, Json(row.values));
        EXPECT_EQ(h.sdk.Functions(), row.functions);
        const zt::DataSdkState::Sent& last = h.sdk.sent.back();
        EXPECT_EQ(last.arguments, Json(row.arguments)) << zorb::ToJson(last.arguments);
        EXPECT_EQ(h.manager().errorEventOf(last.requestId), std::optional<int>(row.errorEvent));
        // A refusal through the server error keeps the new value.
        h.Answer(37, last.requestId);
        ASSERT_EQ(h.Names(), std::vector<std::string>{"DM_SAVE_SETTINGS_RETRIEVED"});
        // Event 37 came without a code, so the call completes with an empty list. The key is
        // present, unlike in calls that complete with no result at all.
        EXPECT_EQ(*h.posted[0].userInfo.Find("saveProfileSettings:values:"), Value::MakeArray());
        row.check(*h.manager().getMyProfile());
    }
}

TEST(DataManager, TheFailuresOfASettingCarryTheServersCode)
{
    struct Row {
        int type;
        int event;
        const char* payload;
        const char* result;
    };
    // A password failure with a code becomes the text passwordFailure, while a failure of setting
    // 7 passes the number on, as with -20086. A payload that is null or has no errorCode gives an
    // empty list, and so does event 252, which is not the registered error event. An empty list
    // therefore does not tell a listener that the save succeeded.
    for (const Row& row : {Row{0, 204, R"({"errorCode": -20020})", R"(["passwordFailure"])"},
                           Row{0, 204, "null", "[]"},
                           Row{7, 253, R"({"errorCode": -20086})", "[-20086]"},
                           Row{7, 253, "{}", "[]"},
                           Row{7, 252, "{}", "[]"}}) {
        SCOPED_TRACE(row.event);
        zt::DataManagerHarness h;
        h.manager().saveProfileSettings(row.type, Json(R"({"password": "x", "mobile": "1"})"));
        h.Answer(row.event, h.sdk.sent.back().requestId, Json(row.payload));
        ASSERT_EQ(h.posted.size(), 1u);
        EXPECT_EQ(*h.posted[0].userInfo.Find("saveProfileSettings:values:"), Json(row.result));
    }
}

TEST(DataManager, ThePrivacySavePostsOnceOnTheFirstOfItsTwoAnswers)
{
    zt::DataManagerHarness h;
    h.manager().saveProfileSettings(8, Json(R"({"privacy": 1})"));
    // Either answer completes the one recorded save. The first posts, and the second finds no call
    // left and is dropped.
    h.Answer(266, h.sdk.IdOf("SBSetProfilePrivacy"));
    h.Answer(236, h.sdk.IdOf("SBChangeEmailVisibility"));
    EXPECT_EQ(h.Names(), std::vector<std::string>{"DM_SAVE_SETTINGS_RETRIEVED"});
}

// Calls that no answer completes otherwise still post, with the key left
// out.
TEST(DataManager, CallsWhoseAnswerHasNothingForThemStillPost)
{
    struct Row {
        const char* name;
        std::function<void(KOTAN_DataManager&)> operation;
        int event;
        const char* notification;
    };
    // Event 0 marks a row that needs no answer: setting 5 sends nothing to wait for, so the save
    // has to post by itself. The other rows are answered with an empty dictionary, as an error or
    // as an answer lacking the expected entry.
    const std::vector<Row> rows = {
        {"registration messages failed", [](KOTAN_DataManager& m) { m.fetchRegistrationMessage(); }, 243,
         "DM_FETCH_REGISTRATION_MSG"},
        {"disabled-platform message failed", [](KOTAN_DataManager& m) { m.fetchVeloraDisabledMessage(); }, 299,
         "DM_FETCH_VELORA_DISABLED_MSG"},
        {"registration messages without one for the screen",
         [](KOTAN_DataManager& m) { m.fetchRegistrationMessage(); }, 242, "DM_FETCH_REGISTRATION_MSG"},
        {"an unknown setting", [](KOTAN_DataManager& m) { m.saveProfileSettings(5, Value()); }, 0,
         "DM_SAVE_SETTINGS_RETRIEVED"},
        {"a template answer without its text",
         [](KOTAN_DataManager& m) { m.fetchTemplateMessage("t", Value::MakeDictionary()); }, 96,
         "DM_GET_TEMPLATE_MESSAGE"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        zt::DataManagerHarness h;
        row.operation(h.manager());
        if (row.event)
            h.Answer(row.event, h.sdk.sent.back().requestId, Value::MakeDictionary());
        EXPECT_EQ(h.Names(), std::vector<std::string>{row.notification});
        // The check above does not stop the test when it fails, so an empty list must be skipped
        // here before its first element is read. The remaining rows still run.
        if (h.posted.empty())
            continue;
        EXPECT_EQ(h.posted[0].userInfo, Value::MakeDictionary());
        EXPECT_TRUE(h.manager().calls().empty());
    }
}

TEST(DataManager, TheDeviceTypeComesFromTheHardwareText)
{
    for (const auto& [hardware, type] : {std::pair{"iPad2,1", 1}, std::pair{"Linux x86_64", 0}}) {
        zt::DataSdkState state;
        // The hardware text is set before the manager is created, which is why this test builds
        // the shared instance itself instead of using the harness.
        state.hardware = hardware;
        zorb::KOTAN_DataManager::resetSharedInstance(std::make_unique<zt::RecordingDataSdk>(state));
        EXPECT_EQ(zorb::KOTAN_DataManager::getSharedInstance()->getDeviceType(), type) << hardware;
        zorb::KOTAN_DataManager::resetSharedInstance(nullptr);
    }
}

} // namespace

namespace {

TEST(DataManager, SearchResultsSplitByStatusAndSortWithoutCase)
{
    std::vector<zorb::KOTAN_SocialUserSearchResult> entries;
    // Status 1 alone means a person to invite; 0, 3 and 4 all belong to people already on the
    // platform.
    for (const auto& [name, status] : {std::pair{"bob", 1}, std::pair{"Carl", 3}, std::pair{"alice", 1},
                                       std::pair{"Bob", 1}, std::pair{"amy", 0}, std::pair{"Ann", 4}}) {
        zorb::KOTAN_SocialUserSearchResult entry;
        entry.mDisplayName = name;
        entry.mFriendStatus = status;
        entries.push_back(entry);
    }
    const zorb::KOTAN_SearchResultLists lists = zorb::KOTAN_DataManager::splitSearchResults(entries);
    auto names = [](const std::vector<zorb::KOTAN_SocialUserSearchResult>& list) {
        std::vector<std::string> out;
        for (const zorb::KOTAN_SocialUserSearchResult& entry : list)
            out.push_back(entry.mDisplayName);
        return out;
    };
    // Comparing raw bytes would put "Ann" before "amy" and "Bob" before "bob". Without case, "amy"
    // comes first, and the equal names "bob" and "Bob" keep the order in which they were entered.
    EXPECT_EQ(names(lists.inKotan), (std::vector<std::string>{"amy", "Ann", "Carl"}));
    EXPECT_EQ(names(lists.notInKotan), (std::vector<std::string>{"alice", "bob", "Bob"}));
    EXPECT_EQ(lists.toValue().Find("resultNotInKotan")->Size(), 3u);
}

} // namespace
