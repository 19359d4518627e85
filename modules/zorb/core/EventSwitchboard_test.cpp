// The switchboard: which owner hears each event of a request, and the
// owner-aware calls that record who asked.
#include "zorb/core/EventSwitchboard.h"

#include "zorb/core/CoreStates.h"
#include "zorb/core/ErrorMessageLog.h"
#include "zorb/core/SwitchboardCalls.h"

#include "ScriptedZorbWire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace event_switchboard_test {

using zorb::Value;

// One delivery as a callback saw it: {2, 22, 70} means that owner 2's callback heard event 22 for
// request 70. The event's data is not kept.
struct Heard {
    int owner;
    int event;
    int requestId;
    bool operator==(const Heard&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Heard for failures to print readable text.
void PrintTo(const Heard& heard, std::ostream* out)
{
    *out << "owner " << heard.owner << " event " << heard.event << " id " << heard.requestId;
}

// The core with the switchboard in the recorder's place, and owners 0, 1
// and 2 listening.
class Switchboard : public ::testing::Test {
protected:
    zt::ZorbCoreHarness core;
    std::vector<Heard> heard;

    void SetUp() override
    {
        // With a sink set, SBSendGameEvent and SBDispatchEventsToAll hand the event to it and
        // return before they reach the switchboard. The reset then clears owners and callbacks
        // left from before, as the switchboard lives as long as the process.
        zorb::SetZorbEventSink(nullptr);
        zorb::SBResetSwitchboard();
        for (int owner : {zorb::kSBOwnerGame, zorb::kSBOwnerStore, zorb::kSBOwnerSocial})
            zorb::SBRegisterHandler(
                [this, owner](int event, int requestId, const Value&) { heard.push_back({owner, event, requestId}); },
                owner);
    }
    // The callbacks capture this fixture, so they must be gone before it is destroyed.
    void TearDown() override { zorb::SBResetSwitchboard(); }
};

TEST_F(Switchboard, EachEventReachesItsRequestsOwnerAndOnlyABeginEventKeepsIt)
{
    struct Row {
        const char* what;
        int owner;  // -1: none recorded
        std::vector<int> events;
        std::vector<Heard> expected;
        // Whether id 70 still has an owner after the row's last event.
        bool ownerKept;
    };
    // In the last row owner 7 has no callback: the first event reaches nobody but takes the entry
    // away, so the second finds no owner and falls to the game, which makes one delivery out of
    // two events.
    const Row rows[] = {
        {"no owner: the game", -1, {zorb::Event_GetTickerDone}, {{0, 26, 70}}, false},
        {"a final event removes the owner, the next goes to the game", 2,
         {zorb::Event_GetBannerDone, zorb::Event_GetBannerDone}, {{2, 22, 70}, {0, 22, 70}}, false},
        {"a begin event keeps the owner for the final one", 1,
         {zorb::Event_DownloadItemBegin, zorb::Event_DownloadItemDone}, {{1, 11, 70}, {1, 12, 70}}, false},
        {"every begin event", 1,
         {zorb::Event_RegisterTokenBegin, zorb::Event_GetAvailableItemsBegin, zorb::Event_PurchaseItemBegin,
          zorb::Event_RestoreItemsBegin},
         {{1, 3, 70}, {1, 6, 70}, {1, 15, 70}, {1, 19, 70}}, true},
        {"an owner without a callback gets nothing and its entry still goes", 7,
         {zorb::Event_GetTickerDone, zorb::Event_GetTickerDone}, {{0, 26, 70}}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        heard.clear();
        if (row.owner >= 0)
            zorb::SBSetOwnerRequestId(row.owner, 70);
        for (int event : row.events)
            zorb::MTX_Events_Send(event, 70, Value());
        EXPECT_EQ(heard, row.expected);
        EXPECT_EQ(zorb::IsItSBRequest(70), row.ownerKept);
        // The row of begin events leaves id 70 owned, so each row ends with a reset. That also
        // drops the fixture's callbacks, and SetUp registers them again.
        zorb::SBResetSwitchboard();
        SetUp();
    }
}

TEST_F(Switchboard, TheGameAndEveryOwnerRoutesLeaveTheOwnersAlone)
{
    zorb::SBSetOwnerRequestId(2, 80);
    zorb::ErrorMessageLog::getInstance().logMessage(Value::MakeText("from the server"), 80);
    // This call goes straight to owner 0 without looking up who owns id 80, so owner 2's entry
    // stays. The message logged for the id is dropped all the same.
    zorb::SBSendGameEvent(zorb::Event_ServerError, 80, Value());
    EXPECT_EQ(heard, (std::vector<Heard>{{0, 37, 80}}));
    EXPECT_TRUE(zorb::IsItSBRequest(80));
    EXPECT_EQ(zorb::ErrorMessageLog::getInstance().getMessage(80), nullptr);

    heard.clear();
    zorb::SBDispatchEventsToAll(zorb::Event_ServerUnavailable, 80, Value());
    // One delivery for each registered callback, whoever owns the id.
    EXPECT_EQ(heard.size(), 3u);
    EXPECT_TRUE(zorb::IsItSBRequest(80));

    // A removed callback hears nothing more.
    heard.clear();
    zorb::SBUnRegisterHandler(2);
    zorb::SBDispatchEvents(zorb::Event_GetTickerDone, 80, Value());
    // Owner 2 still owned the id when the event came, so the event is not passed on to the game;
    // the entry is used up although nobody heard it.
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(zorb::IsItSBRequest(80));
}

// A callback may replace or remove itself, or send an event, as it runs.
TEST_F(Switchboard, ACallbackThatReplacesItselfFinishesAndTheNewOneHearsTheNextEvent)
{
    std::vector<std::string> said;
    zorb::SBRegisterHandler(
        [&said](int event, int requestId, const Value&) {
            // The word is a local made before the replacement and stored after it, through the
            // captured reference. That works because the switchboard keeps a replaced entry until
            // no callback is running.
            const std::string word = "first " + std::to_string(event);
            zorb::SBRegisterHandler([&said](int e, int, const Value&) { said.push_back("second " + std::to_string(e)); },
                                    zorb::kSBOwnerSocial);
            // Request 96 belongs to the same owner, so this nested event reaches the new callback
            // before the first one has finished.
            zorb::SBDispatchEvents(zorb::Event_ServerError, requestId + 1, Value());
            said.push_back(word);
        },
        zorb::kSBOwnerSocial);
    zorb::SBSetOwnerRequestId(zorb::kSBOwnerSocial, 95);
    zorb::SBSetOwnerRequestId(zorb::kSBOwnerSocial, 96);
    zorb::SBDispatchEvents(zorb::Event_GetTickerDone, 95, Value());
    // Id 97 has no owner, so this goes to the game's callback and adds nothing to the list.
    zorb::SBDispatchEvents(zorb::Event_GetTickerDone, 97, Value());
    // The callback refers to the local list, which dies before TearDown runs, so it is removed
    // here. The event for id 98 then shows that the owner is silent.
    zorb::SBUnRegisterHandler(zorb::kSBOwnerSocial);
    zorb::SBSetOwnerRequestId(zorb::kSBOwnerSocial, 98);
    zorb::SBDispatchEvents(zorb::Event_GetTickerDone, 98, Value());
    // The nested event 37 is said first, as the outer callback stores its own word last.
    EXPECT_EQ(said, (std::vector<std::string>{"second 37", "first 26"}));
}

// A wire whose cancel ends a running request with its error event at once,
// as the request engine does.
class CancellingWire : public zt::ScriptedZorbWire {
public:
    void CancelNetworkRequest(int requestId) override
    {
        // The base class is called first to record the id that the test reads back from its list
        // of cancelled ones.
        ScriptedZorbWire::CancelNetworkRequest(requestId);
        if (running)
            zorb::MTX_Events_Send_By_CRManager(zorb::Event_GetBannerError, requestId, Value::MakeText("-1111"), false);
    }
    // Whether the cancel should find a running request and raise its error event.
    bool running = true;
};

TEST_F(Switchboard, ACancelledRequestsOwnerHearsItsCancellationBeforeTheEntryGoes)
{
    CancellingWire wire;
    zorb::SetZorbWire(&wire);
    for (bool running : {true, false}) {
        SCOPED_TRACE(running ? "running: its error event" : "not running: no event");
        heard.clear();
        wire.running = running;
        zorb::SBSetOwnerRequestId(zorb::kSBOwnerSocial, 90);
        zorb::SBCancelNetworkRequest(90);
        // The event is raised inside the cancel call, so the owner hears it just if the entry is
        // erased afterwards. With nothing running there is no event, and the entry must still go.
        const std::vector<Heard> expected =
            running ? std::vector<Heard>{{zorb::kSBOwnerSocial, zorb::Event_GetBannerError, 90}} : std::vector<Heard>{};
        EXPECT_EQ(heard, expected);
        EXPECT_FALSE(zorb::IsItSBRequest(90));
        EXPECT_EQ(wire.cancelled.back(), 90);
    }
    // The scripted wire is a local of this test, so the harness's own wire is put back before it
    // goes out of scope.
    zorb::SetZorbWire(&core.wire);
}

TEST_F(Switchboard, OwnedCallsRecordTheirOwnerAndPassThroughsRecordNothing)
{
    zorb::mtxUserInfo().m_VNUID = "900";
    struct Row {
        const char* what;
        std::function<int(int owner)> call;
    };
    const Row rows[] = {
        {"disabled messages", [](int owner) { return zorb::SBGetVeloraDisabledMessages(owner); }},
        {"banner", [](int owner) { return zorb::SBGetBanner(1, owner); }},
        {"telemetry post", [](int owner) { return zorb::SBPostEventsData(owner); }},
        {"friend list", [](int owner) { return zorb::SBGetFriendList(false, owner); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const int requestId = row.call(zorb::kSBOwnerStore);
        EXPECT_TRUE(zorb::IsItSBRequest(requestId));
        heard.clear();
        // Event 37 is not a begin event, so it both proves who the recorded owner is and uses up
        // the entry before the next row.
        zorb::SBDispatchEvents(zorb::Event_ServerError, requestId, Value());
        EXPECT_EQ(heard, (std::vector<Heard>{{zorb::kSBOwnerStore, 37, requestId}}));
    }
}

} // namespace event_switchboard_test
