// The marketing requests against the real answer handling: tickers and
// banners from their caches by type, language and age, server messages
// with their buttons, and the push token's request.
#include "zorb/core/ContentRequests.h"

#include "zorb/core/AccountRequests.h"
#include "zorb/core/BannerArchive.h"
#include "zorb/core/ContentRecords.h"
#include "zorb/core/ContentRequestSettings.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/wire/CoreUserInfoStore.h"
#include "zorb/wire/RequestEngine.h"
#include "zorb/wire/RequestPreparation.h"
#include "zorb/wire/ResponseHandling.h"

#include "ScriptedZorbWire.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>

namespace {

using zorb::Value;

// Drives the marketing calls end to end without a network. A test makes a request, looks in the
// controller's queue to see whether one would really go out, and hands a scripted answer for that
// id to NetworkHandler_CallBack. The outcome is then read from the events the harness's sink
// recorded. Answers from a cache or from the queued messages leave nothing in the request queue,
// and arrive only after the test has driven the harness's clock. The caches, settings and queue
// are global, so SetUp has to put them back.
class SdkMarketing : public ::testing::Test {
protected:
    zt::ZorbCoreHarness core;
    zorb::CoreController& controller = zorb::CoreController::Get();

    // Also called by hand from the cache test, so it must work on a used fixture and not only on a
    // new one.
    void SetUp() override
    {
        zorb::RequestEngine::Get().Reset();
        zorb::mtxUserInfo().m_VNUID = "900";
        zorb::SetLanguage("en");
        // The cached tickers and banners live here with their times; leftovers could answer a
        // request that a test expects to be queued.
        zorb::GetContentRecords() = zorb::ContentRecords();
        zorb::contentRequestSettings() = zorb::ContentRequestSettings();
        // QueuedState searches this list, so requests left by an earlier test must go.
        controller.requestsQ.clear();
    }
    void TearDown() override { zorb::RequestEngine::Get().Reset(); }

    // The state queued for `requestId`, -1 when none is.
    int QueuedState(int requestId) const
    {
        for (const zorb::QueuedRequest& queued : controller.requestsQ)
            if (queued.RequestId() == requestId)
                return queued.State();
        return -1;
    }
    std::vector<zt::RecordingZorbSink::Event> EventsOf(int requestId) const
    {
        // Events are copied out in the order they arrived, so back() is the latest one for that
        // request.
        std::vector<zt::RecordingZorbSink::Event> events;
        for (const auto& e : core.sink.events)
            if (e.requestId == requestId)
                events.push_back(e);
        return events;
    }
};

// Each kind is asked for, answered by the service, then asked again after
// one change: only the same type and language within the cache time are
// answered from the cache, a turn later and without a request.
TEST_F(SdkMarketing, TickersAndBannersComeFromTheCacheOnlyForTheSameTypeLanguageAndAge)
{
    // What differs between tickers and banners, so that one loop can put both through the same
    // changes.
    struct Kind {
        const char* name;
        int state;
        int doneEvent;
        std::function<int(int type)> ask;
        const char* answer;
        // Moves the stored time back instead of the clock forward, which makes the cache older
        // without running anything else.
        std::function<void(long long age)> age;
    };
    const Kind kinds[] = {
        {"Tickers", zorb::MTX_STATE_GETTICKER, zorb::Event_GetTickerDone,
         [](int type) { return zorb::GetTickers(type, 5); },
         R"({"resultCode":0,"tickers":[{"tickerId":7,"title":"Sale","url":"","type":"1","message":"Hats"}]})",
         [](long long age) { zorb::GetContentRecords().tickersUpdatedtime -= age; }},
        {"Banners", zorb::MTX_STATE_GETBANNER, zorb::Event_GetBannerDone, [](int type) { return zorb::GetBanner(type); },
         R"({"resultCode":0,"bannerId":9,"title":"Fair","url":"https://example.com/","type":"1","image":""})",
         [](long long age) { zorb::GetContentRecords().bannersUpdatedTime -= age; }},
    };
    struct Change {
        const char* what;
        int type;
        const char* language;
        long long age;
        bool cached;
    };
    // The first request is type 1 in "en" each time. The ages 3599 and 3600 pin the limit from
    // both sides: an answer is reused while younger than 3600 seconds and no longer at exactly
    // that age.
    const Change changes[] = {
        {"the same again", 1, "en", 0, true},
        {"just inside the cache time", 1, "en", 3599, true},
        {"as old as the cache time", 1, "en", 3600, false},
        {"another type", 2, "en", 0, false},
        {"another language", 1, "fr", 0, false},
    };
    for (const Kind& kind : kinds) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(kind.name) + ": " + change.what);
            // The framework runs this once per test, not per row. Without it the previous row's
            // cache and language would carry over.
            SetUp();
            const int first = kind.ask(1);
            // With the caches empty, the first request must really be queued; otherwise the second
            // proves nothing.
            ASSERT_EQ(QueuedState(first), kind.state);
            zorb::NetworkHandler_CallBack(kind.state, kind.answer, std::strlen(kind.answer), first, 0, 0, "");
            ASSERT_EQ(EventsOf(first).size(), 1u);
            const Value firstData = EventsOf(first)[0].data;

            // Changed only after the first answer has been stored, so the cache holds "en" while
            // the second request may ask in "fr".
            zorb::SetLanguage(change.language);
            kind.age(change.age);
            const int second = kind.ask(change.type);
            // Never inside the call: a turn of the main thread later.
            EXPECT_TRUE(EventsOf(second).empty());
            // Looked up by the second request's own id, so the first one cannot be mistaken for
            // it.
            EXPECT_EQ(QueuedState(second), change.cached ? -1 : kind.state);
            // No second answer is scripted for a request that was queued, so there is no event to
            // wait for.
            if (!change.cached)
                continue;
            // Runs the postponed delivery; before this the event list was still empty.
            core.Ticks(2);
            core.Advance(1);
            ASSERT_EQ(EventsOf(second).size(), 1u);
            EXPECT_EQ(EventsOf(second)[0].event, kind.doneEvent);
            EXPECT_EQ(zorb::ReadTickerList(EventsOf(second)[0].data).size(),
                      zorb::ReadTickerList(firstData).size());
            if (kind.state == zorb::MTX_STATE_GETBANNER) {
                // Id 9 comes from the scripted answer, so the event carries the cached banner
                // itself and not just a matching event code.
                EXPECT_EQ(zorb::UnarchiveBanner(EventsOf(second)[0].data).m_iBannerId, 9);
            }
        }
    }
}

// A banner request that cannot use the cache drops it: asked again before
// its answer, the other type's banner is not what comes back.
TEST_F(SdkMarketing, BannersOfAnotherTypeNeverAnswerWithTheOldOne)
{
    const std::string answer = R"({"resultCode":0,"bannerId":9,"title":"Fair","url":"","type":"1","image":""})";
    const int first = zorb::GetBanner(1);
    zorb::NetworkHandler_CallBack(zorb::MTX_STATE_GETBANNER, answer, answer.size(), first, 0, 0, "");
    // Makes sure there is an old banner to be handed out by mistake.
    ASSERT_TRUE(zorb::GetContentRecords().mCachedBanner);
    const int other = zorb::GetBanner(2);
    EXPECT_EQ(QueuedState(other), zorb::MTX_STATE_GETBANNER);
    // Asked while the second request is still unanswered. A result of -1 here would mean banner 9
    // of type 1 had been served for type 2.
    const int again = zorb::GetBanner(2);
    EXPECT_EQ(QueuedState(again), zorb::MTX_STATE_GETBANNER);
}

TEST_F(SdkMarketing, AMessagesButtonsAreInTheUsersLanguageAndALinkGetsTwo)
{
    struct Row {
        const char* language;
        const char* url;
        const char* first;
        const char* second;
    };
    // An empty url gives a single cancel button and an empty second title; a url gives a refusal
    // and an acceptance. "sv" has no texts of its own and gets the English ones, checked in both
    // shapes.
    const Row rows[] = {
        {"it", "", "ANNULLA", ""},
        {"it", "https://example.com/", "No, grazie", "S\u00ec"},
        {"de", "https://example.com/", "Nein, danke", "Ja"},
        {"pt", "https://example.com/", "N\u00e3o, obrigado", "Sim"},
        {"ja", "", "\u30ad\u30e3\u30f3\u30bb\u30eb", ""},
        {"sv", "https://example.com/", "No, Thanks", "YES"},
        {"sv", "", "Cancel", ""},
    };
    // Raised before use, so the first message is 601 and each row has its own id. An answer left
    // from an earlier row would fail the id check.
    int id = 600;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.language) + " " + row.url);
        // Set before the request is made, so the whole exchange runs in the row's language.
        zorb::SetLanguage(row.language);
        const int requestId = zorb::GetMessage(4, false);
        ASSERT_EQ(QueuedState(requestId), zorb::MTX_STATE_GETMESSAGE);
        const std::string answer = R"({"resultCode":0,"messageId":)" + std::to_string(++id) +
                                   R"(,"title":"T","message":"M","url":")" + row.url + "\"}";
        zorb::NetworkHandler_CallBack(zorb::MTX_STATE_GETMESSAGE, answer, answer.size(), requestId, 0, 0, "");
        ASSERT_EQ(EventsOf(requestId).size(), 1u);
        EXPECT_EQ(EventsOf(requestId)[0].event, zorb::Event_GetMessageDone);
        const zorb::IAMessage message = zorb::UnarchiveIAMessage(EventsOf(requestId)[0].data);
        EXPECT_EQ(message.mID, id);
        EXPECT_EQ(message.mBut1Title, row.first);
        EXPECT_EQ(message.mBut2Title, row.second);
        // Queued for the alert; the next request answers from the queue.
        zorb::mtxUserInfo().m_Messages = Value::MakeArray();
    }

    const std::string failed = R"({"resultCode":-10001})";
    const int requestId = zorb::GetMessage(4, false);
    // Works because the loop emptied the message queue after its last row; a waiting message would
    // have answered instead.
    ASSERT_EQ(QueuedState(requestId), zorb::MTX_STATE_GETMESSAGE);
    zorb::NetworkHandler_CallBack(zorb::MTX_STATE_GETMESSAGE, failed, failed.size(), requestId, 0, 0, "");
    ASSERT_FALSE(EventsOf(requestId).empty());
    // Only the last event is checked, so others may come before the error.
    EXPECT_EQ(EventsOf(requestId).back().event, zorb::Event_GetMessageError);
}

// Stands in for the alert on screen: the test sets whether it is visible and counts how often it
// is told to show.
class CountingAlert : public zorb::IZorbMessageAlert {
public:
    bool visible = false;
    int shown = 0;
    bool IsAlertVisible() override { return visible; }
    void DismissAlert() override {}
    void showMessages() override { ++shown; }
};

TEST_F(SdkMarketing, QueuedMessagesAnswerWithoutARequest)
{
    zorb::IAMessage queued;
    queued.mID = 41;
    queued.mTitle = "Queued";
    // The message must really be in the queue, or the calls below would turn into ordinary
    // requests.
    ASSERT_TRUE(zorb::AddMessage(zorb::mtxUserInfo(), queued));
    CountingAlert alert;
    zorb::SetZorbMessageAlert(&alert);

    // Without the show flag: the first queued message, a turn later.
    const int handed = zorb::GetMessage(4, false);
    // Nothing is queued for the service, since the waiting message answers.
    EXPECT_EQ(QueuedState(handed), -1);
    core.Ticks(2);
    core.Advance(1);
    ASSERT_EQ(EventsOf(handed).size(), 1u);
    EXPECT_EQ(EventsOf(handed)[0].event, zorb::Event_GetMessageDone);
    EXPECT_EQ(zorb::UnarchiveIAMessage(EventsOf(handed)[0].data).mID, 41);
    EXPECT_EQ(alert.shown, 0);

    // With it: shown, unless the alert is on screen already.
    const int shown = zorb::GetMessage(4, true);
    EXPECT_EQ(QueuedState(shown), -1);
    // Counted before the clock is driven: showing happens inside the call, unlike the event of the
    // other path.
    EXPECT_EQ(alert.shown, 1);
    alert.visible = true;
    zorb::GetMessage(4, true);
    // The count stays at 1, so a visible alert is not shown a second time.
    EXPECT_EQ(alert.shown, 1);
    core.Ticks(2);
    core.Advance(1);
    // A message shown by the alert is not reported as an event as well.
    EXPECT_TRUE(EventsOf(shown).empty());
    // The alert is a local object, so the registered pointer has to be cleared before it goes out
    // of scope.
    zorb::SetZorbMessageAlert(nullptr);
}

// The token's text and the user to revoke reach the request the service
// gets.
TEST_F(SdkMarketing, ThePushTokenRequestCarriesTheTokenAndTheUserToRevoke)
{
    // Six bytes, so the text form has one full group of four and a shorter one: "<0a1b2c3d 4e5f>".
    // The request carries the same digits without brackets or space.
    const Value token = Value::MakeData({0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f});
    struct Row {
        const char* what;
        std::optional<std::string> revoke;
        const char* revokePart;
    };
    const Row rows[] = {
        {"a user to revoke", std::string("20"), "&revokeId=20"},
        {"none", std::nullopt, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const int requestId = zorb::RegisterDeviceTokenPrivate(token, row.revoke);
        EXPECT_EQ(zorb::contentRequestSettings().tempDevToken, "<0a1b2c3d 4e5f>");
        EXPECT_EQ(zorb::GetCachedDeviceToken(), token);
        ASSERT_EQ(QueuedState(requestId), zorb::MTX_STATE_REGISTERTOKEN);
        // Builds the request from the global parameters, where the call above left its values, so
        // the test sees the url the service would get.
        const std::optional<zorb::PreparedRequest> request =
            zorb::BuildRequest(zorb::MTX_STATE_REGISTERTOKEN, zorb::GetGlobalRequestParams(), nullptr);
        ASSERT_TRUE(request);
        // The closing ampersand is part of the search, so extra characters after the last digit
        // would fail.
        EXPECT_NE(request->url.find("&token=0a1b2c3d4e5f&"), std::string::npos) << request->url;
        // Checks both directions at once: the parameter is there with a user to revoke and absent
        // without one.
        EXPECT_EQ(request->url.find("revokeId") != std::string::npos, row.revoke.has_value()) << request->url;
        // The row without a user has an empty revokePart, which find would match in any url.
        if (row.revoke) {
            EXPECT_NE(request->url.find(row.revokePart), std::string::npos) << request->url;
        }
        // Keeps the first row's parameters, its user to revoke among them, out of the second row's
        // request.
        zorb::GetGlobalRequestParams() = Value::MakeDictionary();
    }
}

} // namespace
