// The game's log channels: their names in order, all off and all feeding
// the engine's trace channel.
#include "game/GameLogChannels.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Walks a table that pairs each channel's address with its expected name and checks four
// properties per row: name, enabled state, break state and listener. The table holds addresses, so
// the checks read the real global objects and not copies. Each failed check is reported without
// ending the loop, so one run shows all the rows that differ.
TEST(GameLogChannels, TwentyFiveNamedChannelsStartOffAndFeedTheTraceChannel)
{
    struct Case {
        const qf::log::LogBuffer* m_Channel;
        const char* m_Name;
    };
    const Case cases[] = {
        { &qf::app::traceActions, "actions" },
        { &qf::app::traceApplication, "application" },
        { &qf::app::traceBuildMode, "buildmode" },
        { &qf::app::traceMAZ, "maz" },
        { &qf::app::traceCareer, "career" },
        { &qf::app::traceGhosts, "ghosts" },
        { &qf::app::traceGoals, "goals" },
        { &qf::app::traceLoading, "loading" },
        { &qf::app::traceLocation, "locationai" },
        { &qf::app::traceMTX, "MTX" },
        { &qf::app::traceNetwork, "network" },
        { &qf::app::traceObjects, "objects" },
        { &qf::app::traceOccupied, "occupied" },
        { &qf::app::tracePathfinding, "pathfinding" },
        { &qf::app::tracePointers, "pointers" },
        { &qf::app::tracePortrait, "Portrait" },
        { &qf::app::traceRelationshipAction, "relationshipAction" },
        { &qf::app::traceRelationships, "relationships" },
        { &qf::app::traceShop, "shop" },
        { &qf::app::traceSerialization, "serialization" },
        { &qf::app::traceSound, "sound" },
        { &qf::app::traceTraits, "traits" },
        { &qf::app::traceUI, "ui" },
        { &qf::app::traceUpdater, "updater" },
        { &qf::app::traceWatchers, "watchers" },
    };
    // Fixes the row count at compile time, so a dropped or extra row stops the build. A channel
    // defined without a row here goes unnoticed.
    static_assert(sizeof(cases) / sizeof(cases[0]) == 25);
    for (const Case& c : cases) {
        // Wrapping one side in std::string compares characters; two plain C pointers would compare
        // addresses.
        EXPECT_EQ(std::string(c.m_Channel->GetName().c_str()), c.m_Name);
        EXPECT_FALSE(c.m_Channel->IsEnabled()) << c.m_Name;
        EXPECT_FALSE(c.m_Channel->AreBreaksEnabled()) << c.m_Name;
        EXPECT_EQ(c.m_Channel->GetListener(), &qf::log::trace) << c.m_Name;
    }
}

} // namespace
