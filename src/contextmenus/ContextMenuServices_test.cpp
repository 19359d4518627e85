// What people and their menus ask of the context menus: whether a menu is
// open, the switch entry, an entry's colour and special-attention state, the
// pet relocation menu and the ring pick list built by their installed owners.
#include "contextmenus/CircularContextMenu.h"
#include "contextmenus/ContextMenuFactory.h"
#include "contextmenus/ContextMenuLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::app {
namespace {

// Checks what other code reads from or hangs on the context menus: the layer's open state, the
// looks and handler of single entries, and the factory's installable builders. The first two cases
// work on objects of their own. The builders belong to the factory's static interface and outlast
// a call, so the last case installs them, uses them and takes them out again.
TEST(ContextMenuServices, MenuOpenFollowsTheLayersOpenState)
{
    ContextMenuLayer layer;
    EXPECT_FALSE(layer.IsMenuOpen());
    auto menu = ContextMenuFactory::CreateCircularMenu(nullptr, false);
    menu->AddItem({}, Symbol("STRING_ACTION_POOL_SWIM"), Symbol(), false);
    layer.SetPreparedCircularMenu(menu);
    layer.OpenPreparedMenu(0, 0, 100, 100);
    EXPECT_TRUE(layer.IsMenuOpen());
    layer.CloseContextMenu();
    EXPECT_FALSE(layer.IsMenuOpen());
}

TEST(ContextMenuServices, SwitchEntryRunsItsHandlerAndKeepsItsLooks)
{
    auto menu = ContextMenuFactory::CreateCircularMenu(nullptr, false);
    int switches = 0;
    ContextMenuItem& plain = menu->AddItem({}, Symbol("STRING_ACTION_POOL_SWIM"), Symbol(), false);
    // The switch entry is appended like an ordinary one: after the plain entry it has index 1, and
    // choosing it there runs the handler given here.
    ContextMenuItem& entry = menu->AddSwitchZebItem([&] { ++switches; });
    EXPECT_FALSE(menu->IsEmpty());
    EXPECT_EQ(menu->GetItemCount(), 2);
    EXPECT_TRUE(entry.IsSwitchZeb());
    EXPECT_FALSE(plain.IsSwitchZeb());
    menu->GetItem(1)->Choose();
    EXPECT_EQ(switches, 1);

    // A new entry starts with empty symbols for both looks, so the values read back below can only
    // come from the setters.
    EXPECT_EQ(plain.GetColour(), Symbol());
    EXPECT_EQ(plain.GetSpecialAttentionState(), Symbol());
    plain.SetColour(Symbol("IDLE_PINK"));
    plain.SetSpecialAttentionState(Symbol("MARRIAGE_ATTENTION"));
    EXPECT_EQ(plain.GetColour(), Symbol("IDLE_PINK"));
    EXPECT_EQ(plain.GetSpecialAttentionState(), Symbol("MARRIAGE_ATTENTION"));
}

TEST(ContextMenuServices, PetAndProposeMenusOpenOnlyThroughTheirBuilders)
{
    std::vector<std::string> opened;
    // Without builders nothing opens.
    ContextMenuFactory::CreatePetRelocateMenu(nullptr);
    ContextMenuFactory::CreateProposeMenu(nullptr, nullptr);
    ContextMenuFactory::InstallPetRelocateMenu([&](ZebObject* pet) { opened.push_back(pet ? "pet" : "no pet"); });
    ContextMenuFactory::InstallProposeMenu(
        [&](ZebObject* proposer, ZebObject* partner) { opened.push_back(!proposer && !partner ? "ring" : "?"); });
    ContextMenuFactory::CreatePetRelocateMenu(nullptr);
    ContextMenuFactory::CreateProposeMenu(nullptr, nullptr);
    // An empty function takes the builder out again. That must happen before the test ends,
    // because the installed lambdas hold a reference to the local list.
    ContextMenuFactory::InstallPetRelocateMenu({});
    ContextMenuFactory::InstallProposeMenu({});
    ContextMenuFactory::CreatePetRelocateMenu(nullptr);
    ContextMenuFactory::CreateProposeMenu(nullptr, nullptr);
    // Six calls leave two entries: those before installing and after removal do nothing, and the
    // null arguments reach the builders unchanged.
    EXPECT_EQ(opened, (std::vector<std::string>{"no pet", "ring"}));
}

} // namespace
} // namespace qf::app
