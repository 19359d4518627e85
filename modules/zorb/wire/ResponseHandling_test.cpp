/*
 * Feeds scripted answers, failed connections and finished downloads straight into the handlers,
 * then checks the events and SDK state they leave behind. The controller, the request engine and
 * the user info are shared across tests, so the fixture puts the parts these tests rely on into a
 * known condition first. Events pile up in the harness's sink for the length of a test and are
 * told apart by request id, so a test gives each call an id of its own unless it wants several
 * calls judged together. A store and a module that merely record stand in for the real ones, which
 * lets a test see what was asked of them.
 */
#include "zorb/wire/ResponseHandling.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/ErrorMessageLog.h"
#include "zorb/core/ModuleRegistry.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/ZorbStore.h"
#include "zorb/wire/RequestEngine.h"

#include "ConsoleText.h"
#include "ScriptedZorbWire.h"

#include <gtest/gtest.h>

namespace {

using zorb::Value;

// A catalogue in memory and a record of what the badge count asked for.
class BadgeStore : public zorb::DefaultZorbStore {
public:
    // Keyed by the sell id as decimal text. The handler gets a pointer to this very map, so a test
    // can change the catalogue between two answers.
    std::map<std::string, zorb::MTXProduct> products;
    // False makes the badge count go out at once instead of waiting for product data.
    bool available = true;
    std::vector<std::string> askedBadges;
    std::vector<std::string> askedFree;
    std::map<std::string, zorb::MTXProduct>* mtxProdsList() override { return &products; }
    bool IsStoreAvailable() override { return available; }
    void requestProductData(int, const std::vector<std::string>& badges,
                            const std::vector<std::string>& freeItems) override
    {
        // Keeps the latest request's lists and sends nothing back, so a request that reaches this
        // point stays without an event.
        askedBadges = badges;
        askedFree = freeItems;
    }
};

class RecordingModule : public zorb::MTX_Module {
public:
    std::vector<Value> answers;
    // Holds the module state passed with the failure, not an error code.
    std::vector<int> errors;
    void OnNetworkDone(int, int, const Value& answer) override { answers.push_back(answer); }
    void OnNetworkError(int moduleState, int, const Value&) override { errors.push_back(moduleState); }
    void PrepareRequest(int, Value&) override {}
    std::string GetStateName(int) const override { return "recording"; }
};

class SdkResponseHandling : public ::testing::Test {
protected:
    // Declared first, so it is built before the store and destroyed after it; its sink collects
    // the events the helpers below search.
    zt::ZorbCoreHarness core;
    BadgeStore store;
    zorb::CoreController& controller = zorb::CoreController::Get();

    void SetUp() override
    {
        zorb::RequestEngine::Get().Reset();
        zorb::SetZorbStore(&store);
        // The list belongs to the SDK and outlives a test, so items left by an earlier one would
        // otherwise turn up in the next restore event.
        zorb::RestoredItemsList() = Value::MakeArray();
        controller.iReturnState = 0;
        controller.iTotalRestoredItems = 0;
        controller.requestsQ.clear();
        // The value expected as text "2001" wherever the app's sell id is reported.
        zorb::mtxUserInfo().m_iAppSellId = 2001;
    }
    void TearDown() override
    {
        // The store is a member of the fixture and dies with it, so the SDK must let go of its
        // address here.
        zorb::SetZorbStore(nullptr);
        zorb::RequestEngine::Get().Reset();
    }

    void Answer(int state, const std::string& body, int requestId, int moduleId = 0)
    {
        // The length is the body's own size, which a module sees as dataSize; "pack-1" is the item
        // identifier that download events must carry back.
        zorb::NetworkHandler_CallBack(state, body, body.size(), requestId, moduleId, 3, "pack-1");
    }
    std::vector<zt::RecordingZorbSink::Event> EventsOf(int requestId) const
    {
        std::vector<zt::RecordingZorbSink::Event> events;
        for (const auto& e : core.sink.events) {
            if (e.requestId == requestId)
                events.push_back(e);
        }
        return events;
    }
    // The one event of a request: its number and its data's text (under
    // `key` when the data is a dictionary).
    std::pair<int, std::string> OnlyEvent(int requestId, const char* key = nullptr) const
    {
        const auto events = EventsOf(requestId);
        // A wrong number of events comes back as its negative: none gives 0 and three give -3. A
        // failed comparison therefore prints how many there were.
        if (events.size() != 1)
            return {-static_cast<int>(events.size()), ""};
        return {events[0].event, key ? events[0].data.TextOf(key) : events[0].data.AsText()};
    }
    std::vector<int> QueuedStates() const
    {
        std::vector<int> states;
        for (const auto& request : controller.requestsQ)
            states.push_back(request.State());
        return states;
    }
};

TEST_F(SdkResponseHandling, EachStatesAnswerBecomesItsEventWithItsData)
{
    struct Row {
        int state;
        const char* body;
        int event;
        const char* key;  // null: the data is the text itself
        const char* text;
    };
    // The same kind of code ends differently by state: -5 under state 26 gives the generic 37,
    // while -3 under state 12 gives that state's own 42 and -7 under state 17 gives 51. The rows
    // with -9999 and -10000 pin the edge of the generic range. State 78 treats a positive 1 as a
    // failure too, state 25 accepts the result code as text, and state 69 passes a body that is
    // not JSON through unchanged.
    const Row rows[] = {
        // Generic failures reach the game as 37 where the state says so,
        // the state's own failures as its error event.
        {26, "{\"resultCode\":-5}", 37, nullptr, "-5"},
        {26, "{\"resultCode\":-10001}", 8, nullptr, "-10001"},
        {26, "not json", 37, nullptr, "-1"},
        {26, "[1,2]", 37, nullptr, "-1"},
        {26, "{\"resultCode\":-9999}", 37, nullptr, "-9999"},
        {26, "{\"resultCode\":-10000}", 8, nullptr, "-10000"},
        {12, "{\"resultCode\":0}", 41, nullptr, "2001"},
        {12, "{\"resultCode\":-3}", 42, nullptr, "-3"},
        {15, "{\"resultCode\":-10002}", 47, "errorCode", "-10002"},
        {15, "{\"resultCode\":-2}", 37, "errorCode", "-2"},
        {15, "{}", 46, "resultCode", "0"},
        {17, "{\"resultCode\":-7}", 51, "errorCode", "-7"},
        {21, "{\"resultCode\":0,\"purchased\":true}", 52, "purchased", "1"},
        {21, "{\"resultCode\":0}", 52, "purchased", "0"},
        {25, "{\"resultCode\":\"0\",\"enabled\":1}", 54, "enabled", "1"},
        {27, "{\"resultCode\":-20000}", 10, nullptr, "-20000"},
        {35, "{\"resultCode\":-4}", 25, nullptr, "-4"},
        {23, "{\"resultCode\":-4}", 27, nullptr, "-4"},
        {40, "{\"displayName\":\"x\"}", 251, nullptr, ""},
        {41, "{\"resultCode\":0,\"name\":\"n\"}", 252, "name", "n"},
        {47, "{\"resultCode\":-10003}", 255, "errorCode", "-10003"},
        {74, "{\"resultCode\":0,\"countryCode\":\"UNKNOWN\"}", 291, nullptr, "-1011"},
        {74, "{\"resultCode\":0,\"countryCode\":\"F\"}", 291, nullptr, "-1011"},
        {74, "{\"resultCode\":0,\"countryCode\":\"FR\"}", 290, nullptr, "FR"},
        {75, "{\"resultCode\":0}", 89, nullptr, ""},
        {76, "{\"resultCode\":0,\"message\":\"hi\"}", 96, "message", "hi"},
        {78, "{\"resultCode\":1}", 65, "errorCode", "1"},
        {78, "{\"resultCode\":0}", 64, "resultCode", "0"},
        {69, "<raw/>", 92, nullptr, "<raw/>"},
    };
    int requestId = 500;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.state) + " " + row.body);
        // Raised before use, so the first row runs as 501 and no row finds another's event.
        ++requestId;
        Answer(row.state, row.body, requestId);
        const auto [event, text] = OnlyEvent(requestId, row.key);
        EXPECT_EQ(event, row.event);
        // A null key with an empty text, as for states 40 and 75, leaves the data unchecked and
        // compares the event number alone.
        if (row.key || row.text[0]) {
            EXPECT_EQ(text, row.text);
        }
    }
    // The FR row follows the two refused codes and no later row carries a country, so its value is
    // the one left standing.
    EXPECT_EQ(zorb::mtxUserInfo().m_Country, "FR");
}

TEST_F(SdkResponseHandling, AFailedPushTokenAnswerForgetsTheStoredToken)
{
    // The token is held twice, as bytes in the user info and as a cached value. Both are filled
    // first so that clearing either one shows.
    zorb::mtxUserInfo().m_DeviceToken = {1, 2, 3};
    zorb::SetCachedDeviceToken(Value::MakeText("abc"));
    Answer(zorb::MTX_STATE_REGISTERTOKEN, "{\"resultCode\":-10004}", 61);
    EXPECT_EQ(OnlyEvent(61), std::make_pair(int(zorb::Event_RegisterTokenError), std::string("-10004")));
    EXPECT_TRUE(zorb::mtxUserInfo().m_DeviceToken.empty());
    EXPECT_TRUE(zorb::GetCachedDeviceToken().IsNull());
}

TEST_F(SdkResponseHandling, TheBadgeCountReportsAtMostTenProductsTheCatalogueLacks)
{
    Value sellIds = Value::MakeArray();
    for (int id = 1; id <= 12; ++id)
        sellIds.Append(Value::MakeNumber(id));
    Value answer = Value::MakeDictionary();
    answer.SetNumber("resultCode", 0);
    answer.Set("sellId", sellIds);
    // Twelve ids, of which the catalogue has only 2, leave eleven missing; the cut to ten keeps 1
    // and 3 to 11.
    std::string body = "{\"resultCode\":0,\"sellId\":[1,2,3,4,5,6,7,8,9,10,11,12],\"sellIdFree\":[3,40]}";
    store.products["2"] = zorb::MTXProduct();
    Answer(zorb::MTX_STATE_GETSELLIDS, body, 71);
    // The store reports the count once it has the products' data.
    EXPECT_TRUE(EventsOf(71).empty());
    EXPECT_EQ(store.askedBadges.size(), 10u);
    EXPECT_EQ(store.askedBadges.front(), "1");
    EXPECT_EQ(store.askedBadges[1], "3");
    // The free items travel in their own list: 3 stays in it although it is among the badges as
    // well.
    EXPECT_EQ(store.askedFree, (std::vector<std::string>{"3", "40"}));

    // With the twelve products known nothing is left to ask the store, so the count 0 goes out at
    // once, even though free id 40 is still absent from the catalogue.
    for (int id = 1; id <= 12; ++id)
        store.products[std::to_string(id)] = zorb::MTXProduct();
    Answer(zorb::MTX_STATE_GETSELLIDS, body, 72);
    EXPECT_EQ(OnlyEvent(72), std::make_pair(int(zorb::Event_GetStoreBadgesCountDone), std::string("0")));

    store.products.clear();
    // With the store closed no product data can be awaited, so the one missing id is counted
    // directly as 1.
    store.available = false;
    Answer(zorb::MTX_STATE_GETSELLIDS, "{\"resultCode\":0,\"sellId\":[5]}", 73);
    EXPECT_EQ(OnlyEvent(73), std::make_pair(int(zorb::Event_GetStoreBadgesCountDone), std::string("1")));
}

TEST_F(SdkResponseHandling, ADownloadAddressAnswerQueuesTheDownloadUnderTheSameRequest)
{
    zorb::RequestEngine::Get().iItemSellId = 9;
    // The result code is 0 but there is no fileURL, which ends the request as a download error
    // with -9999 and the engine's current sell id, and queues nothing.
    Answer(zorb::MTX_STATE_DOWNLOADITEM_GETURL, "{\"resultCode\":0,\"infoData\":{\"fileSize\":100}}", 81);
    EXPECT_EQ(OnlyEvent(81, "resultCode"), std::make_pair(int(zorb::Event_DownloadItemError), std::string("-9999")));
    EXPECT_EQ(EventsOf(81)[0].data.TextOf("itemSellId"), "9");
    EXPECT_TRUE(QueuedStates().empty());

    Answer(zorb::MTX_STATE_DOWNLOADITEM_GETURL,
           "{\"resultCode\":0,\"infoData\":{\"fileSize\":100,\"productName\":\"Sofa\","
           "\"fileURL\":[\"https://cdn.test/a.pack\",\"https://cdn.test/b.pack\"]}}",
           82);
    EXPECT_TRUE(EventsOf(82).empty());
    // Must stop the test on a mismatch, since the next line indexes the queue. Two addresses still
    // make one queued download, and it keeps request id 82 so that its outcome reaches the same
    // owner.
    ASSERT_EQ(QueuedStates(), std::vector<int>{zorb::MTX_STATE_DOWNLOADITEM});
    EXPECT_EQ(controller.requestsQ[0].RequestId(), 82);
}

TEST_F(SdkResponseHandling, TheLastOutstandingRestoreAnswerSendsTheRestoredItemsOnce)
{
    // Three answers are owed: a success, a server failure and a lost connection. Each counts down
    // by one, but only the success adds an item, so the event comes with the third and lists one.
    controller.iTotalRestoredItems = 3;
    Answer(zorb::MTX_STATE_RESTOREITEMS, "{\"resultCode\":0,\"itemSellId\":4,\"granted\":1}", 91);
    Answer(zorb::MTX_STATE_RESTOREITEMS, "{\"resultCode\":-10005}", 91);
    EXPECT_TRUE(EventsOf(91).empty());
    zorb::NetworkHandler_ErrorCallBack(zorb::MTX_STATE_RESTOREITEMS, 91, 0, 0);
    const auto events = EventsOf(91);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, zorb::Event_RestoreItemsDone);
    ASSERT_EQ(events[0].data.Size(), 1u);
    EXPECT_EQ(events[0].data.At(0)->TextOf("itemSellId"), "4");
    // The shared list is empty while the recorded event still holds its item, so the event must
    // carry data of its own and not refer to the list.
    EXPECT_EQ(zorb::RestoredItemsList().Size(), 0u);
    // A stray answer after the last sends nothing again.
    Answer(zorb::MTX_STATE_RESTOREITEMS, "{\"resultCode\":0}", 91);
    EXPECT_EQ(EventsOf(91).size(), 1u);
}

TEST_F(SdkResponseHandling, AModuleGetsItsAnswerAndAnXmlBodyAsDataWithItsSize)
{
    // Static because the registry is handed its address and nothing here takes it out again; a
    // local object would leave that address dangling after the test.
    static RecordingModule module;
    zorb::MTX_AddModule(&module);
    module.answers.clear();
    const int moduleId = module.m_ModuleId;
    // Not a JSON object, so the text arrives wrapped under "data" with its length, 8 characters;
    // the JSON body after it arrives as it is, with "x" at the top level.
    Answer(zorb::MTX_STATE_MODULE, "<a>1</a>", 95, moduleId);
    Answer(zorb::MTX_STATE_MODULE, "{\"x\":2}", 96, moduleId);
    ASSERT_EQ(module.answers.size(), 2u);
    EXPECT_EQ(module.answers[0].TextOf("data"), "<a>1</a>");
    EXPECT_EQ(module.answers[0].Find("dataSize")->AsNumber(), 8);
    EXPECT_EQ(module.answers[1].Find("x")->AsNumber(), 2);
    zorb::NetworkHandler_ErrorCallBack(zorb::MTX_STATE_MODULE, 97, moduleId, 3);
    EXPECT_EQ(module.errors, std::vector<int>{3});
    // An id without a module is dropped.
    Answer(zorb::MTX_STATE_MODULE, "{}", 98, 5);
    EXPECT_EQ(module.answers.size(), 2u);
}

TEST_F(SdkResponseHandling, AUserMessageIsKeptUnderTheRequestUntilItsEventIsDelivered)
{
    // The log outlives the test, so id 99 is cleared before and after; a leftover message could
    // otherwise pass for this answer's.
    zorb::ErrorMessageLog::getInstance().removeMessage(99);
    Answer(zorb::MTX_STATE_POST_STORY, "{\"resultCode\":-10002,\"userMessage\":\"Try later\"}", 99);
    const Value* message = zorb::ErrorMessageLog::getInstance().getMessage(99);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->AsText(), "Try later");
    zorb::ErrorMessageLog::getInstance().removeMessage(99);
}

TEST_F(SdkResponseHandling, FailedConnectionsEndEachStateAsItsTableSays)
{
    struct Row {
        int state;
        int event;
        const char* key;
        const char* text;
    };
    const Row rows[] = {
        {zorb::MTX_STATE_GETLATESTVNUID, zorb::Event_GetLatestVNMobileIdError, "resultCode", "-1"},
        {zorb::MTX_STATE_CUSTOM_RUCKUS_REQUEST, zorb::Event_CustomRuckusRequestError, nullptr, "-1000"},
        {zorb::MTX_STATE_GET_STATS, zorb::Event_SocialServerError, nullptr, ""},
        {zorb::MTX_STATE_VALIDATE_DEVICEID, zorb::Event_ServerError, "resultCode", "-1"},
        {zorb::MTX_STATE_GETBANNER, zorb::Event_ServerError, nullptr, ""},
        {zorb::MTX_STATE_GETVNUID, zorb::Event_ServerError, nullptr, ""},
    };
    int requestId = 300;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        ++requestId;
        zorb::NetworkHandler_ErrorCallBack(row.state, requestId, 0, 0);
        const auto [event, text] = OnlyEvent(requestId, row.key);
        EXPECT_EQ(event, row.event);
        // Unlike in the table of answers, an empty text is compared here too: such a row demands
        // an event whose data has no text.
        EXPECT_EQ(text, row.text);
    }
    // The three states share one id because none may send an event; the state printed on failure
    // tells which one did.
    for (int quiet : {zorb::MTX_STATE_REGISTERTOKEN, zorb::MTX_STATE_GETREVOKEDLIST, zorb::MTX_STATE_GETPROFILE}) {
        zorb::NetworkHandler_ErrorCallBack(quiet, 350, 0, 0);
        EXPECT_TRUE(EventsOf(350).empty()) << quiet;
    }
}

TEST_F(SdkResponseHandling, AFailedDirectionConnectionEmptiesTheQueueAsServerUnavailable)
{
    // Two requests wait under ids of their own. When the direction request 400 fails, each of them
    // must end with its own event, or its owner would wait for an answer that cannot come; 400
    // itself gets the plain server error.
    controller.addState(zorb::MTX_STATE_GETITEMS, 401);
    controller.addState(zorb::MTX_STATE_GETTICKER, 402);
    zorb::mtxUserInfo().m_iHWID = 77;
    // Cleared beforehand, as the hardware id is set to 77, so that the values found afterwards can
    // only come from the handler.
    zorb::SetDirectorUnavailable(false);
    zorb::NetworkHandler_ErrorCallBack(zorb::MTX_STATE_GETHWID, 400, 0, 0);
    EXPECT_EQ(zorb::mtxUserInfo().m_iHWID, -1);
    EXPECT_TRUE(zorb::IsDirectorUnavailable());
    EXPECT_TRUE(controller.requestsQ.empty());
    EXPECT_EQ(OnlyEvent(401).first, zorb::Event_ServerUnavailable);
    EXPECT_EQ(OnlyEvent(402).first, zorb::Event_ServerUnavailable);
    EXPECT_EQ(OnlyEvent(400).first, zorb::Event_ServerError);
}

TEST_F(SdkResponseHandling, AFinishedDownloadIsReportedByItsDownloadType)
{
    zorb::RequestEngine& engine = zorb::RequestEngine::Get();
    engine.m_iDSellId = 9;
    // Null data and empty data are different cases: null ends as a general server error and resets
    // m_iDSellId to -1, while the empty bytes further down give the error event of the download's
    // type.
    zorb::NetworkHandler_DownloadCallBack(nullptr, 0, 0, 110, "");
    EXPECT_EQ(OnlyEvent(110).first, zorb::Event_ServerError);
    EXPECT_EQ(engine.m_iDSellId, -1);

    const Value::Bytes pack = {'P', 'K'};
    const Value::Bytes none;
    struct Row {
        int type;
        const Value::Bytes* data;
        int event;
        const char* key;
        const char* text;
    };
    engine.iItemSellId = 12;
    // Types 2 and 1 are reported by item identifier, type 0 by the engine's sell id, here 12.
    const Row rows[] = {
        {2, &pack, zorb::Event_DownloadDescPackDone, "itemIdentifier", "pack-1"},
        {2, &none, zorb::Event_DownloadDescPackError, "itemIdentifier", "pack-1"},
        {1, &pack, zorb::Event_DownloadAssetDone, "itemIdentifier", "pack-1"},
        {1, &none, zorb::Event_DownloadAssetError, "itemIdentifier", "pack-1"},
        {0, &pack, zorb::Event_DownloadItemDone, "itemSellId", "12"},
        {0, &none, zorb::Event_DownloadItemError, "itemSellId", "12"},
    };
    int requestId = 120;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.event);
        ++requestId;
        // The type has to be recorded before the download ends, since the handler picks the event
        // by it.
        zorb::SetDownloadTypeForRequestId(requestId, row.type);
        zorb::NetworkHandler_DownloadCallBack(row.data, row.data->size(), row.data->size(), requestId, "pack-1");
        EXPECT_EQ(OnlyEvent(requestId, row.key), std::make_pair(row.event, std::string(row.text)));
        // Error rows carry "content" as well, as empty bytes.
        EXPECT_EQ(EventsOf(requestId)[0].data.Find("content")->AsData(), *row.data);
        // Reading -1 shows the type was forgotten with the download, so a later use of the id
        // starts without one.
        EXPECT_EQ(zorb::GetDownloadTypeForRequestId(requestId), -1);
    }
}

TEST_F(SdkResponseHandling, TheJsonFormOfAnItemDownloadDecodesItsPack)
{
    zorb::SetDownloadTypeForRequestId(131, 1);
    // The pack arrives as text inside the JSON; its four characters must come out as two bytes and
    // be reported like a direct download of type 1.
    Answer(zorb::MTX_STATE_DOWNLOADITEM, "{\"resultCode\":0,\"binaryPack\":\"UEs=\"}", 131);
    const auto events = EventsOf(131);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, zorb::Event_DownloadAssetDone);
    EXPECT_EQ(events[0].data.Find("content")->AsData(), (Value::Bytes{'P', 'K'}));
    EXPECT_EQ(events[0].data.TextOf("itemIdentifier"), "pack-1");
    zorb::SetDownloadTypeForRequestId(132, 2);
    Answer(zorb::MTX_STATE_DOWNLOADITEM, "{\"resultCode\":-10006}", 132);
    EXPECT_EQ(OnlyEvent(132, "resultCode"), std::make_pair(int(zorb::Event_DownloadDescPackError), std::string("-10006")));
}

TEST_F(SdkResponseHandling, TheAnswersDebugLineMasksTheSecretsItCarries)
{
    zorb::SetDebugOutputEnabled(true);
    zt::ConsoleText console;
    Answer(21, "{\"resultCode\":0,\"purchased\":true,\"receipt\":\"R-SECRET\",\"transactionId\":\"T-SECRET\","
               "\"rux_session_key\":\"K-SECRET\"}",
           133);
    // The switch is global, so it is turned off again before other tests run.
    zorb::SetDebugOutputEnabled(false);
    // Proves the debug line was printed at all; without it the search for absent secrets would
    // pass on an empty console.
    EXPECT_NE(console.m_Text.find("cpData"), std::string::npos) << console.m_Text;
    EXPECT_NE(console.m_Text.find("\"purchased\":true"), std::string::npos) << console.m_Text;
    for (const char* secret : {"R-SECRET", "T-SECRET", "K-SECRET"})
        EXPECT_EQ(console.m_Text.find(secret), std::string::npos) << secret << " in " << console.m_Text;
    EXPECT_EQ(OnlyEvent(133, "purchased"), std::make_pair(52, std::string("1"))) << "only the log hides them";
}

TEST_F(SdkResponseHandling, TheAppsSellIdAnsweredLocallyIsASuccess)
{
    zorb::RequestEngine& engine = zorb::RequestEngine::Get();
    // The engine itself takes the place of the harness's wire here, so that its own local answer
    // is exercised; the harness's wire is put back at the end.
    zorb::SetZorbWire(&engine);
    Value record = Value::MakeDictionary();
    record.SetText("currState", "12");
    record.SetText("requestId", "141");
    // State 12 gets its answer placed in the controller's response queue, with no server body
    // supplied by the test.
    ASSERT_TRUE(engine.SendQueuedRequest(record));
    ASSERT_EQ(controller.responseQ.size(), 1u);
    // Copied out before the queue is cleared, because a reference to its front would not survive
    // the clearing.
    Value response = controller.responseQ.front();
    controller.responseQ.clear();
    engine.SendQueuedResponse(response);
    EXPECT_EQ(OnlyEvent(141), std::make_pair(int(zorb::Event_GetAppSellIdDone), std::string("2001")));
    zorb::SetZorbWire(&core.wire);
}

} // namespace
