// The goal keeper the scene drives, the goals a single person completes, and
// the live-event singletons: what they hold.
#include "goals/live/GoalKeeper.h"

#include "definitions/Phase.h"
#include "goals/live/TimeTabler.h"
#include "goals/live/TimedEventData.h"
#include "goals/live/UnlockData.h"
#include "goals/live/WhatsNew.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

Goal MakeGoal(const char* id, GoalType type, int price = 0)
{
    Goal goal;
    goal.m_ID = Symbol(id);
    goal.m_GoalType = type;
    goal.m_ZebcoinReward = price;
    return goal;
}

TEST(Goal, ZebCompletableTypesAreTheSinglePersonOnes)
{
    struct Case {
        GoalType type;
        bool completable;
    };
    const Case cases[] = {{UseObject, true}, {GainSkill, true}, {GrowSeed, true}, {Bake, true},
                          {DoAction, false}, {Photo, false}, {BuyObject, false}, {GoalTypeNone, false}};
    for (const Case& c : cases)
        EXPECT_EQ(MakeGoal("GOAL", c.type).IsZebCompletable(), c.completable) << c.type;
}

TEST(LiveEvents, TheSingletonsKeepTheirStateAndInstances)
{
    EXPECT_FALSE(TimeTabler::Get()->CanSpawnEventActor(nullptr));

    // Without a save game nothing is processed, so the request stays.
    TimedEventData::Get()->m_ReprocessTriggers = true;
    TimedEventData::Get()->ProcessEventTriggers();
    EXPECT_TRUE(TimedEventData::Get()->m_ReprocessTriggers);
    TimedEventData::Get()->m_ReprocessTriggers = false;

    WhatsNew whatsNew("/published/data/whatsnew.sb");
    EXPECT_EQ(WhatsNew::GetInstance(), &whatsNew);

    UnlockData::InitialiseInstance("unlock_data");
    EXPECT_EQ(UnlockData::GetInstance()->GetDatabaseName(), CString("unlock_data"));
    UnlockData::DestroyInstance();
    EXPECT_EQ(UnlockData::GetInstance(), nullptr);
}

} // namespace
} // namespace qf::app

// ---- What the placed objects and town-map buildings ask of goals ----
namespace qf::app {
namespace {

TEST(TimedEventData, TheDataInPlaceIsRegistered)
{
    struct TestEvents final : TimedEventData {};
    TimedEventData* game = TimedEventData::Get();
    EXPECT_EQ(ITimedEventData::GetCurrent(), game);
    {
        TestEvents events;
        TimedEventData::Install(&events);
        EXPECT_EQ(ITimedEventData::GetCurrent(), &events);
        EXPECT_EQ(TimedEventData::Get(), &events);
        TimedEventData::Install(nullptr);
    }
    EXPECT_EQ(ITimedEventData::GetCurrent(), game);
}

} // namespace
} // namespace qf::app
