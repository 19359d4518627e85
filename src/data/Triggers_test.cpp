// Tests of the trigger store over a save game.
#include "data/Triggers.h"

#include "game/AppEngine.h"
#include "game/Time.h"

#include <gtest/gtest.h>

namespace {

using qf::app::AppEngine;
using qf::app::SaveGame;
using qf::app::Symbol;
using qf::app::Time;
using qf::app::Triggers;

TEST(Triggers, PermanentTriggerIsActiveAndHasNoEnd)
{
    AppEngine engine;
    engine.SetSaveGame(std::make_shared<SaveGame>());
    Time::m_Time.SetFixedNowUTC(1000);
    Triggers& triggers = Triggers::Get();
    triggers.AddPermanent(Symbol("TRIGGER_TEST_PERMANENT"));
    Symbol value;
    EXPECT_TRUE(triggers.IsTriggered(Symbol("TRIGGER_TEST_PERMANENT"), value));
    EXPECT_EQ(triggers.GetEndTime(Symbol("TRIGGER_TEST_PERMANENT")), -1);
    Time::m_Time.ClearFixedNowUTC();
}

} // namespace
