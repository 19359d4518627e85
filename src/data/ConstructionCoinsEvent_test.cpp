// The construction-coins event as the game reads it: the clock's wait for the
// server's time and the event's trigger, over save games built in code.
#include "data/ConstructionCoinsEvent.h"

#include "TestAppEngine.h"
#include "data/Triggers.h"
#include "game/Time.h"
#include "save/TestSaveGame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace qf::app {
namespace {

using EventRecord = ISaveGame::TriggerData;

// Fixes the clock at 1000, so each trigger's window can be placed around, before or after that
// moment.
class ConstructionCoinsEvent : public ::testing::Test {
protected:
    void SetUp() override { Time::m_Time.SetFixedNowUTC(1000); }
    // The clock is shared by the whole process; a wait or a fixed time left behind would reach
    // later tests.
    void TearDown() override
    {
        Time::m_Time.SetWaitingForServer(false);
        Time::m_Time.ClearFixedNowUTC();
    }

    // Gives the engine a new save each time, so a case sees its own records and none from the case
    // before.
    void Load(const std::vector<EventRecord>& records)
    {
        auto save = std::make_shared<TestSaveGame>();
        for (const EventRecord& record : records)
            save->AddTrigger(record);
        m_Engine.SetSaveGame(save);
    }

    TestAppEngine m_Engine;
};

TEST_F(ConstructionCoinsEvent, RunsWhileItsTriggerIsActiveAndTheClockKnowsTheTime)
{
    const Symbol event("EVENT_CONSTRUCTION_COINS_TIMED");
    const Symbol other("EVENT_SOMETHING_ELSE");
    struct Case {
        const char* m_Name;
        std::vector<EventRecord> m_Records;
        bool m_Waiting;
        bool m_Running;
    };
    // At 1000 the window 500 to 2000 is open, 500 to 900 is over and 1500 to 2000 is still to
    // come.
    const Case cases[] = {
        {"no trigger", {}, false, false},
        {"active", {EventRecord(event, Symbol(), EventRecord::kLasting, 500, 2000)}, false, true},
        {"active, clock waiting", {EventRecord(event, Symbol(), EventRecord::kLasting, 500, 2000)}, true, false},
        {"ended", {EventRecord(event, Symbol(), EventRecord::kLasting, 500, 900)}, false, false},
        {"not begun", {EventRecord(event, Symbol(), EventRecord::kLasting, 1500, 2000)}, false, false},
        {"another event", {EventRecord(other, Symbol(), EventRecord::kLasting, 500, 2000)}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        Load(c.m_Records);
        // Set for every case, false included: the cases after the waiting one would otherwise keep
        // the wait and get their false answer from it, not from their trigger.
        Time::m_Time.SetWaitingForServer(c.m_Waiting);
        EXPECT_EQ(IsConstructionCoinsEventRunning(), c.m_Running);
    }
}

// Every price shown asks: a one-shot event trigger must not be used up by
// the first question.
TEST_F(ConstructionCoinsEvent, AskingDoesNotUseUpAOneShotTrigger)
{
    const Symbol event("EVENT_CONSTRUCTION_COINS_TIMED");
    Load({EventRecord(event, Symbol(), EventRecord::kOneShot, 500, 2000)});
    // The second question fails if the first used the trigger up, and the count then shows that
    // its record is still stored.
    EXPECT_TRUE(IsConstructionCoinsEventRunning());
    EXPECT_TRUE(IsConstructionCoinsEventRunning());
    EXPECT_EQ(Triggers::Get().GetRecords().size(), 1u);
}

} // namespace
} // namespace qf::app
