// The developer menu stand-in: registrations do nothing, and the layer is
// remembered until it is released.
#include "qf/debug/DebugMenu.h"

#include <gtest/gtest.h>

namespace {

using qf::debug::DebugMenu;
using qf::debug::DebugMenuLayer;

int s_Calls = 0;
void CountCall()
{
    ++s_Calls;
}
void CountCallWithContext(void* context)
{
    ++*static_cast<int*>(context);
}

TEST(DebugMenu, RegistrationsAndLoadsHaveNoEffect)
{
    int value = 7;
    int contextCalls = 0;
    DebugMenu::Add("Core/Value", &value, 0, 3);
    DebugMenu::Add("Core/Action", &CountCall);
    DebugMenu::Add("Core/Context", &CountCallWithContext, &contextCalls);
    DebugMenu::Add(nullptr, nullptr);
    DebugMenu::Load("Core");
    DebugMenu::Load(nullptr);
    DebugMenu::SaveAllAutosaveItems();
    EXPECT_EQ(value, 7);
    EXPECT_EQ(s_Calls, 0);
    EXPECT_EQ(contextCalls, 0);
}

TEST(DebugMenu, ReleaseForgetsTheLayerWithoutTouchingIt)
{
    // Only the address is kept; the layer itself is never used here.
    char storage = 'x';
    DebugMenuLayer* layer = reinterpret_cast<DebugMenuLayer*>(&storage);
    DebugMenu::SetDebugMenuLayer(layer);
    EXPECT_EQ(DebugMenu::GetDebugMenuLayer(), layer);
    DebugMenu::ReleaseDebugMenuLayer();
    EXPECT_EQ(DebugMenu::GetDebugMenuLayer(), nullptr);
    EXPECT_EQ(storage, 'x');
}

} // namespace
