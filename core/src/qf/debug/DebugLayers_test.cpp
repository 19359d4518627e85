// The developer layers the application pushes: their names, their first
// visibility and the menu layer's registration with the menu.
#include "qf/debug/DebugGraphLayer.h"
#include "qf/debug/DebugMenu.h"
#include "qf/debug/DebugMenuLayer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using qf::debug::DebugMenu;

TEST(DebugLayers, MenuLayerStartsHiddenAndIsRegisteredWhileItLives)
{
    auto graph = std::make_unique<qf::debug::DebugGraphLayer>();
    EXPECT_STREQ(graph->GetName(), "DebugGraphLayer");
    EXPECT_TRUE(graph->IsVisible());

    auto menu = std::make_unique<qf::debug::DebugMenuLayer>();
    EXPECT_STREQ(menu->GetName(), "DebugMenuLayer");
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_EQ(DebugMenu::GetDebugMenuLayer(), menu.get());

    // A newer layer takes the registration; the older one leaves it alone.
    auto newer = std::make_unique<qf::debug::DebugMenuLayer>();
    menu.reset();
    EXPECT_EQ(DebugMenu::GetDebugMenuLayer(), newer.get());
    newer.reset();
    EXPECT_EQ(DebugMenu::GetDebugMenuLayer(), nullptr);
}

} // namespace
