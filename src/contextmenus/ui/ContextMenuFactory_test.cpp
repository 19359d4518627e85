// The factory's circular menu from its layout, the car menu it opens
// through what the world installs, and its centred rectangles.
#include "contextmenus/ui/CircularContextMenu.h"
#include "contextmenus/ui/ContextMenuFactory.h"

#include "ContextMenuLayoutsTestSupport.h"
#include "MessageBoxTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::app {
namespace {

TEST(ContextMenuFactory, CircularMenuComesFromItsLayoutWithItsLookAndTarget)
{
    MessageBoxTestApplication application;
    RegisterContextMenuTestLayouts(false);
    const auto menu = ContextMenuFactory::CreateCircularMenu(nullptr, true);
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->GetNode(CString("FINAL_BOUNDS")));
    EXPECT_TRUE(menu->GetAttentionMode());
    EXPECT_TRUE(menu->IsEmpty());
    EXPECT_EQ(menu->GetItemWidth(), 60);
    // Recorded from the final bounds (240 high) and the 40-pixel item; not enforced.
    EXPECT_EQ(menu->GetMaxItemCount(), 2 * int(240.0f / 48.0f));
    menu->AddItem(ButtonMethod(), String(L"Wave"), Symbol(), false);
    EXPECT_FALSE(menu->IsEmpty());
    menu->Empty();
    EXPECT_TRUE(menu->IsEmpty());
}

// The car's relocation menu is the world's: it opens through what the world
// installs, and nothing opens without it.
TEST(ContextMenuFactory, TheCarMenuOpensThroughWhatTheWorldInstalls)
{
    ContextMenuFactory::CreateCarRelocateMenu(nullptr);
    std::vector<std::string> opened;
    ContextMenuFactory::InstallCarRelocateMenu([&](MapObject*) { opened.push_back("car"); });
    ContextMenuFactory::CreateCarRelocateMenu(nullptr);
    ContextMenuFactory::InstallCarRelocateMenu({});
    ContextMenuFactory::CreateCarRelocateMenu(nullptr);
    EXPECT_EQ(opened, (std::vector<std::string> {"car"}));
}

// A rectangle of a size centred on the screen, the halves truncated.
TEST(ContextMenuFactory, CenterWidgetBoundsCentreTheSizeOnTheScreen)
{
    MessageBoxTestApplication application;
    const BaseRectangle<int> centred = ContextMenuFactory::GetCenterWidgetBounds(BaseRectangle<int> {7, 9, 101, 51});
    EXPECT_EQ(centred.x, int((MessageBoxTestApplication::kWidth - 101) * 0.5f));
    EXPECT_EQ(centred.y, int((MessageBoxTestApplication::kHeight - 51) * 0.5f));
    EXPECT_EQ(centred.width, 101);
    EXPECT_EQ(centred.height, 51);
}

} // namespace
} // namespace qf::app
