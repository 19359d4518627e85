// The data layer's event handler: events of the manager's requests turned
// into the screens' results, follow-up requests, server errors and server
// messages for the user.
#include "zorb/social/KOTAN_DataManager.h"

#include "zorb/core/ErrorMessageLog.h"
#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/overlay/KOTAN_PopupErrorMessageViewController.h"
#include "zorb/overlay/KOTAN_PopupMessageManager.h"
#include "zorb/overlay/KOTAN_NewsFeed.h"
#include "zorb/wire/ContentRecordArchive.h"

#include "DataManagerHarness.h"
#include "TestProcess.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "viewkit/Button.h"
#include "viewkit/Label.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <ctime>
#include <string>
#include <vector>

namespace {

using zorb::Value;
using zt::Json;

// The removal is registered with 213 as its error event, yet the answer here is the server error
// 37. Two posts must follow in this order: the general server error first, then the removal's own
// result "0".
TEST(DataEvent, AServerRejectionOfARemovalPostsTheServerErrorThenTheFailure)
{
    zt::DataManagerHarness h;
    // A completion posts only when a call of its function is recorded. Without this standing call
    // the server error would find none, and posted[1] below would not exist.
    h.manager().notifyServerError();
    zorb::SocialUser pal;
    pal.nodusId = "2";
    pal.vnmobileUserId = "20";
    h.manager().deleteFriend(pal);
    // The manager keeps the vnmobileUserId "20", while the request itself carries the nodusId "2".
    EXPECT_EQ(h.manager().getDeleteFriendConfluoId(), std::optional<std::string>("20"));
    const int requestId = h.sdk.IdOf("SBDeleteFriend");
    h.Answer(37, requestId);
    EXPECT_EQ(h.Names(), (std::vector<std::string>{"DM_SERVER_ERROR", "DM_DELETE_FRIEND_FETCHED"}));
    // Results sit in userInfo under the name of the recorded function, colon included.
    EXPECT_EQ(h.posted[1].userInfo.TextOf("deleteFriend:"), "0");
    EXPECT_FALSE(h.manager().getDeleteFriendConfluoId());
    EXPECT_TRUE(h.manager().getPendingRequests().empty());

    // A removal that succeeds drops the friend's news.
    h.manager().deleteFriend(pal);
    // The failed removal left with its batch, so the same friend can be removed again under a new
    // batch. 212 is the success answer of the request.
    h.Answer(212, h.sdk.IdOf("SBDeleteFriend"));
    // The news is dropped by the id "20" that deleteFriend held back, since the request carried
    // only "2".
    EXPECT_EQ(h.sdk.Last("DeleteNewsFeedsFromUser")->arguments, Json(R"({"userId": "20"})"));
    EXPECT_EQ(h.posted.back().userInfo.TextOf("deleteFriend:"), "1");
}

// Only the friend without an isAppUser entry is asked about: the check names 80, and the friend
// with the value 2 is left out of it. The list call stays open until the check has answered and a
// second list has come in.
TEST(DataEvent, AFriendWithAnUnknownAppFlagWaitsForTheCheckAndOneMoreList)
{
    zt::DataManagerHarness h;
    h.manager().fetchMyFriends();
    const Value unknown = Json(R"({"friendsList": [{"nodusId": "7", "vnmobileUserId": "70", "isAppUser": 2},
                                                   {"nodusId": "8", "vnmobileUserId": "80"}]})");
    h.Answer(104, h.sdk.IdOf("SBGetFriendList"), unknown);
    // Nothing may be posted yet, because completing the call here would hand the screen a list
    // that is still unsettled.
    EXPECT_TRUE(h.posted.empty());
    ASSERT_NE(h.sdk.Last("SBIsAppUser"), nullptr);
    EXPECT_EQ(h.sdk.Last("SBIsAppUser")->arguments, Json(R"({"userIds": ["80"]})"));
    // Both had no avatar: one request for the two.
    EXPECT_EQ(h.sdk.Last("SBGetAvatarsByUserIds")->arguments, Json(R"({"nodusIds": ["7", "8"]})"));

    // Emptying the record makes IdOf and Last see the follow-up requests only. The last
    // expectation of the test depends on it.
    h.sdk.sent.clear();
    h.Answer(107, h.sdk.nextRequestId);
    ASSERT_EQ(h.sdk.Functions()[0], "SBGetFriendList");
    // The second list is asked for without a forced refresh, just as fetchMyFriends asked for the
    // first.
    EXPECT_EQ(h.sdk.sent[0].arguments, Json(R"({"forceRefresh": false})"));
    // The check could not settle the flag: the list completes all the same.
    h.Answer(104, h.sdk.IdOf("SBGetFriendList"), unknown);
    ASSERT_EQ(h.Names(), std::vector<std::string>{"DM_MY_FRIENDS_DATA_RETRIEVED"});
    const Value* result = h.posted[0].userInfo.Find("fetchMyFriends");
    EXPECT_EQ(result->Find("resultHas")->Size(), 1u);
    EXPECT_EQ(result->Find("resultDontHave")->Size(), 1u);
    // The second list has the same missing flag but starts no further check. Otherwise check and
    // list would follow each other without end.
    EXPECT_EQ(h.sdk.Last("SBIsAppUser"), nullptr);
}

TEST(DataEvent, ANewsAnswerCompletesStartsOwnedGamesAndMovesTheUpdateDate)
{
    // The creation date is written in local time. With the zone fixed, 1781524800, noon UTC on 15
    // June 2026, reads the same on each machine; tzset makes the C library take up the changed
    // variable.
    setenv("TZ", "UTC", 1);
    tzset();
    zt::DataManagerHarness h;
    h.sdk.currentUser = zorb::SocialUser();
    h.sdk.currentUser->vnmobileUserId = "10";
    zorb::SocialUser owner;
    owner.nodusId = "44";
    // The owner "40" resolves to the nodusId "44" through this table, which is why the avatar
    // request further down names 44 and not 40.
    h.sdk.usersById["40"] = owner;
    h.manager().fetchNewsUpdates();
    // sendUserFeeds notes the time of the request as pending. It becomes the last update date only
    // when the feed answer arrives.
    EXPECT_EQ(h.manager().getNewsFeedLastUpdateDatePending(), std::optional<double>(h.sdk.now));
    const Value feed = Json(R"({"newsFeedData": [
        {"m_newsFeedId": "n1", "m_title": "T", "m_message": "M", "m_createdDate": 1781524800,
         "m_categoryLabel": "velora_score", "m_owner": "40", "m_sellId": "7", "m_productId": "8",
         "m_actionLinks": [{"m_link": "L1"}, {"m_link": "L2"}]},
        {"m_newsFeedId": "n2", "m_categoryLabel": "other"}]})");
    h.Answer(43, h.sdk.IdOf("SBGetUserFeeds"), feed);
    ASSERT_EQ(h.Names(), std::vector<std::string>{"DM_NEWS_UPDATES_RETRIEVED"});
    const Value* items = h.posted[0].userInfo.Find("fetchNewsUpdates");
    ASSERT_TRUE(items && items->Size() == 2);
    const zorb::KOTAN_NewsFeed first = zorb::KOTAN_NewsFeed::fromValue(*items->At(0));
    EXPECT_EQ(first.mNewsFeedId, "n1");
    // The item labelled velora_score gets type 8, and the one labelled "other" gets 0 but is still
    // delivered.
    EXPECT_EQ(first.mFeedType, 8);
    EXPECT_EQ(zorb::KOTAN_NewsFeed::fromValue(*items->At(1)).mFeedType, 0);
    // With several action links the first one becomes the target.
    EXPECT_EQ(first.mTargetLink, "L1");
    EXPECT_EQ(first.mCreatedTime, "Jun 15, 2026");
    EXPECT_EQ(first.mSellId, "7");
    EXPECT_EQ(first.mConfluoId, "40");
    EXPECT_EQ(first.mTitle, "T");
    // A new call and request of its own, and the owner's avatar.
    EXPECT_EQ(h.manager().calls().size(), 1u);
    // The news call has left with its post, so the one remaining call is the owned games call that
    // the answer itself started for the current user.
    EXPECT_EQ(h.sdk.Last("SBGetGamesOwned")->arguments, Json(R"({"userIds": ["10"]})"));
    EXPECT_EQ(h.sdk.Last("SBGetAvatarsByUserIds")->arguments, Json(R"({"nodusIds": ["44"]})"));
    EXPECT_EQ(h.manager().getNewsFeedLastUpdateDate(), std::optional<double>(h.sdk.now));
    EXPECT_FALSE(h.manager().getNewsFeedLastUpdateDatePending());

    // This answer comes with no date pending. The empty pending date is taken over all the same,
    // so the last update date is unset and the next fetch would ask without a lower limit.
    h.Answer(43, 900, feed);
    EXPECT_FALSE(h.manager().getNewsFeedLastUpdateDate());
}

// The zone is a setting of the whole process, so the rows run in a child and leave the other
// tests' zone alone.
TEST(DataEvent, ANewsItemsCreationDateReadsMonthDayYearInTheDevicesZone)
{
    zt::RunInChildProcess([] {
        struct Row {
            const char* zone;
            double created;
            const char* text;
        };
        // EST5 has no daylight saving rule, so it is five hours behind UTC in June too. The third
        // instant is 03:00 UTC on 1 January 2026, which is 22:00 on 31 December there.
        const Row rows[] = {
            {"UTC", 1780619400, "Jun 05, 2026"},   // 00:30 UTC: the day is written with two digits
            {"EST5", 1780619400, "Jun 04, 2026"},  // five hours west it is the evening before
            {"EST5", 1767236400, "Dec 31, 2025"},  // and so the year before
            {"UTC", 1e300, ""},                    // no calendar holds it
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.zone + std::string(" ") + std::to_string(row.created));
            setenv("TZ", row.zone, 1);
            tzset();
            zt::DataManagerHarness h;
            h.sdk.currentUser = zorb::SocialUser();
            h.sdk.currentUser->vnmobileUserId = "10";
            h.manager().fetchNewsUpdates();
            Value item = Value::MakeDictionary();
            item.SetText("m_newsFeedId", "n1");
            item.SetNumber("m_createdDate", row.created);
            Value items = Value::MakeArray();
            items.Append(std::move(item));
            Value feed = Value::MakeDictionary();
            feed.Set("newsFeedData", std::move(items));
            h.Answer(43, h.sdk.IdOf("SBGetUserFeeds"), feed);
            ASSERT_EQ(h.Names(), std::vector<std::string>{"DM_NEWS_UPDATES_RETRIEVED"});
            const Value* posted = h.posted[0].userInfo.Find("fetchNewsUpdates");
            // An item whose date cannot be written is still posted, with an empty text in place of
            // the date.
            ASSERT_TRUE(posted && posted->Size() == 1);
            EXPECT_EQ(zorb::KOTAN_NewsFeed::fromValue(*posted->At(0)).mCreatedTime, row.text);
        }
    });
}

// Each row starts one operation, answers it with one event and compares the single post. A row
// without a key expects no post, which means its call is still open after the answer.
TEST(DataEvent, ResultsOfSingleAnswers)
{
    struct Row {
        const char* name;
        std::function<void(zorb::KOTAN_DataManager&)> operation;
        int event;
        const char* payload;
        const char* key;
        // The result as JSON; none: nothing is posted.
        const char* result;
    };
    // Event 173 is the error event of both logo message requests, yet a payload that comes with it
    // is still delivered; only without one is nothing posted. In the registration row the message
    // of type 10 wins, although type 11 comes first.
    const std::vector<Row> rows = {
        {"badges-only challenges", [](zorb::KOTAN_DataManager& m) { m.fetchNewsInvitesBatch(true); }, 160,
         R"({"challengesFeedData": [{"m_newsFeedId": "c"}]})", nullptr, nullptr},
        {"logo-messages error with a payload",
         [](zorb::KOTAN_DataManager& m) { m.fetchLogoMessage(std::string("1"), Value()); }, 173,
         R"({"logoMessagesData": {"1": {"title": "t"}}})", "fetchLogoMessage:overrideValues:",
         R"({"1": {"title": "t"}})"},
        {"logo-messages error without one",
         [](zorb::KOTAN_DataManager& m) { m.fetchLogoMessage(std::string("1"), Value()); }, 173, "null", nullptr,
         nullptr},
        {"owned games of the current user twice", [](zorb::KOTAN_DataManager& m) { m.fetchOwnedGames(); }, 180,
         R"({"userInfo": [{"vnmobileUserId": "10", "gamesOwned": [1]}, {"vnmobileUserId": "10"}]})", nullptr,
         nullptr},
        {"a friend's owned games", [](zorb::KOTAN_DataManager& m) { m.fetchOwnedGames(); }, 180,
         R"({"userInfo": [{"vnmobileUserId": "10", "gamesOwned": [1]}, {"vnmobileUserId": "20", "gamesOwned": [5]}]})",
         "fetchOwnedGames", nullptr},
        {"logout failed", [](zorb::KOTAN_DataManager& m) { m.userLogout(); }, 113, "null", "userLogout", R"("0")"},
        {"logout done", [](zorb::KOTAN_DataManager& m) { m.userLogout(); }, 112, "null", "userLogout", R"("1")"},
        {"terms", [](zorb::KOTAN_DataManager& m) { m.fetchDocument("terms"); }, 207,
         R"({"content": "T", "version": "webterms/3"})", "fetchDocument:", R"("T")"},
        {"disabled-platform message", [](zorb::KOTAN_DataManager& m) { m.fetchVeloraDisabledMessage(); }, 298,
         R"({"registrationMessagesData": [{"message": "off"}]})", "fetchVeloraDisabledMessage", R"("off")"},
        {"registration message", [](zorb::KOTAN_DataManager& m) { m.fetchRegistrationMessage(); }, 242,
         R"({"registrationMessagesData": [{"type": 11, "message": "no"}, {"type": 10, "message": "hi",
            "messageId": 4}]})",
         "fetchRegistrationMessage", R"("hi")"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        zt::DataManagerHarness h;
        h.sdk.currentUser = zorb::SocialUser();
        h.sdk.currentUser->vnmobileUserId = "10";
        row.operation(h.manager());
        // The last request sent is the one to answer, because each operation here sends it last:
        // userLogout sends its telemetry before, and the invites batch ends with the challenges.
        h.Answer(row.event, h.sdk.sent.back().requestId, Json(row.payload));
        if (row.name == std::string("badges-only challenges")) {
            // The two other calls of the batch answer too.
            h.Answer(176, h.sdk.IdOf("SBGetPendingReceivedInvites"), Json(R"({"invitations": []})"));
            h.Answer(104, h.sdk.IdOf("SBGetFriendList"), Json(R"({"friendsList": []})"));
            ASSERT_EQ(h.posted.size(), 1u);
            // With badgesOnly set the challenge "c" is not handed on: the result is an empty list,
            // but it is present and completes the call.
            EXPECT_EQ(*h.posted[0].userInfo.Find("fetchNewsChallenges"), Value::MakeArray());
            continue;
        }
        if (!row.key) {
            EXPECT_TRUE(h.posted.empty());
            continue;
        }
        ASSERT_EQ(h.posted.size(), 1u);
        const Value* result = h.posted[0].userInfo.Find(row.key);
        ASSERT_NE(result, nullptr);
        // A row with a key but no JSON is the friend's games. Its result is archived game info, so
        // it is unpacked and checked for 5, the friend's game, and not the current user's 1.
        if (row.result)
            EXPECT_EQ(*result, Json(row.result)) << zorb::ToJson(*result);
        else
            EXPECT_EQ(zorb::UnarchiveGameInfo(*result->At(0)).m_sellId, 5);
    }
}

// The part of the version before the slash decides where the text is kept, not the requested name,
// which is "x" for each row.
TEST(DataEvent, LegalDocumentsAreStoredByTheirVersionsName)
{
    struct Row {
        const char* version;
        const char* terms;
        const char* privacy;
    };
    // "webtermsx/1" begins like "webterms" but is stored nowhere, so the whole name has to match
    // and a common beginning is not enough.
    for (const Row& row : {Row{"webterms/1.2", "D", ""}, Row{"termsandconditions", "D", ""},
                           Row{"webprivacy/2", "", "D"}, Row{"webtermsx/1", "", ""}, Row{"", "", ""}}) {
        SCOPED_TRACE(row.version);
        zt::DataManagerHarness h;
        h.manager().fetchDocument("x");
        Value payload = Value::MakeDictionary();
        payload.SetText("content", "D");
        payload.SetText("version", row.version);
        h.Answer(207, h.sdk.sent.back().requestId, payload);
        EXPECT_EQ(h.manager().getMTOSText(), row.terms);
        EXPECT_EQ(h.manager().getMPrivacyText(), row.privacy);
        // The document is delivered to the screen even when its version fits neither store.
        EXPECT_EQ(h.posted.at(0).userInfo.TextOf("fetchDocument:"), "D");
    }
}

TEST(DataEvent, AServerMessageForTheUserPostsItsOwnNotification)
{
    zt::DataManagerHarness h;
    h.manager().notifyCustomServerErrorMessage();
    // The text waits in the log under the request id 321, and the event with the same id picks it
    // up.
    zorb::ErrorMessageLog::getInstance().logMessage(Value::MakeText("Come back later"), 321);
    h.Answer(111, 321);
    ASSERT_EQ(h.Names(), std::vector<std::string>{"DM_CUSTOM_SERVER_ERROR_MSG"});
    EXPECT_EQ(*h.posted[0].userInfo.Find("notifyCustomServerErrorMessage"),
              Json(R"({"userMessage": "Come back later", "requestId": 321})"));
    // Posting takes the message out of the log, so it is shown once.
    EXPECT_EQ(zorb::ErrorMessageLog::getInstance().getMessage(321), nullptr);
}

// Here the request's own error event is the server error. Passing the failure on as that event
// would post DM_SERVER_ERROR a second time.
TEST(DataEvent, ARequestRegisteredWithTheServerErrorItselfRaisesItOnce)
{
    zt::DataManagerHarness h;
    h.manager().notifyServerError();
    h.manager().registerRequestWithErrorCallback(77, 37);
    h.Answer(37, 77);
    EXPECT_EQ(h.Names(), std::vector<std::string>{"DM_SERVER_ERROR"});
}

// Mounted content, language and popup list belong to shared objects, so the test changes them in a
// child process.
TEST(DataEvent, AFailedAutomaticLoginShowsItsPopupInTheOverlaysTexts)
{
    zt::RunInChildProcess([] {
        qf::VFS* vfs = qf::VFS::GetVFS();
        vfs->Clear();
        vfs->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        zorb::KOTAN_StringManager* strings = zorb::KOTAN_StringManager::getSharedInstance();
        strings->setLanguage(2);
        // Dropping the old popup manager makes the count of one below mean this popup alone.
        zorb::KOTAN_PopupMessageManager::freeSharedInstance();
        zt::DataManagerHarness h;
        h.manager().notifyAutoLoginDone();
        h.Answer(121, 721);

        const auto& popups = zorb::KOTAN_PopupMessageManager::getSharedInstance()->errors();
        ASSERT_EQ(popups.size(), 1u);
        const zorb::KOTAN_PopupErrorMessageViewController& popup = *popups.front();
        const auto wide = [](const std::string& text) { return qf::StringFromCString(qf::CString(text.c_str())); };
        ASSERT_FALSE(strings->getStringWithKey(78).empty()) << "the overlay's texts are not mounted";
        EXPECT_EQ(popup.getPopupTitle(), strings->getStringWithKey(78));
        EXPECT_EQ(popup.messageLabel()->text(), wide(strings->getStringWithKey(422)));
        EXPECT_EQ(popup.button1()->titleForState(qf::ui::ControlState::Normal), wide(strings->getStringWithKey(60)));
        EXPECT_EQ(popup.errorPriority(), 1);
        EXPECT_EQ(h.posted.back().userInfo.TextOf("notifyAutoLoginDone"), "0");
    });
}

// One notifyAutoLoginDone serves all three events, because a standing call stays recorded after
// its post. The results are "1", "2" and "0", and the failed login, 121, asks for no game info.
TEST(DataEvent, AnAutoLoginAsksForThisGamesInfo)
{
    zt::DataManagerHarness h;
    h.manager().notifyAutoLoginDone();
    for (const auto& [event, result] : {std::pair{119, "1"}, std::pair{120, "2"}, std::pair{121, "0"}}) {
        // Functions must show only what this event sends, so the requests of the event before are
        // dropped.
        h.sdk.sent.clear();
        h.Answer(event, 600 + event);
        ASSERT_FALSE(h.posted.empty());
        EXPECT_EQ(h.posted.back().userInfo.TextOf("notifyAutoLoginDone"), result);
        EXPECT_EQ(h.sdk.Functions(), event == 121 ? std::vector<std::string>{} : std::vector<std::string>{"SBGetGameInfo"});
    }
    EXPECT_EQ(h.posted.size(), 3u);
}

} // namespace
