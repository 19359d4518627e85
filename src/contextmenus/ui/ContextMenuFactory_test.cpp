// The factory's circular menu from its layout, and the pick lists and
// relocation menus it opens through what their owners install.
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

TEST(ContextMenuFactory, PickListsAndRelocationMenusOpenThroughWhatTheirOwnersInstall)
{
    // Nothing installed: nothing opens, nothing fails.
    ContextMenuFactory::CreateSeedMenu(nullptr, nullptr);
    ContextMenuFactory::CreateMealMenu(nullptr, nullptr);
    ContextMenuFactory::CreateCarRelocateMenu(nullptr);
    ContextMenuFactory::CreatePetRelocateMenu(nullptr);
    ContextMenuFactory::CreateProposeMenu(nullptr, nullptr);

    std::vector<std::string> opened;
    ContextMenuFactory::InstallSeedMenu([&](ZebObject*, MapObject*) { opened.push_back("seeds"); });
    ContextMenuFactory::InstallMealMenu([&](ZebObject*, MapObject*) { opened.push_back("meals"); });
    ContextMenuFactory::InstallCarRelocateMenu([&](MapObject*) { opened.push_back("car"); });
    ContextMenuFactory::InstallPetRelocateMenu([&](ZebObject*) { opened.push_back("pet"); });
    ContextMenuFactory::InstallProposeMenu([&](ZebObject*, ZebObject*) { opened.push_back("ring"); });
    ContextMenuFactory::CreateMealMenu(nullptr, nullptr);
    ContextMenuFactory::CreateSeedMenu(nullptr, nullptr);
    ContextMenuFactory::CreateCarRelocateMenu(nullptr);
    ContextMenuFactory::CreatePetRelocateMenu(nullptr);
    ContextMenuFactory::CreateProposeMenu(nullptr, nullptr);
    ContextMenuFactory::InstallSeedMenu({});
    ContextMenuFactory::InstallMealMenu({});
    ContextMenuFactory::InstallCarRelocateMenu({});
    ContextMenuFactory::InstallPetRelocateMenu({});
    ContextMenuFactory::InstallProposeMenu({});
    ContextMenuFactory::CreateSeedMenu(nullptr, nullptr);
    ContextMenuFactory::CreateProposeMenu(nullptr, nullptr);
    EXPECT_EQ(opened, (std::vector<std::string> {"meals", "seeds", "car", "pet", "ring"}));
}

} // namespace
} // namespace qf::app
