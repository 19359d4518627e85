// The circular menu's entry forms, locks and emptying, the confirmation an
// entry may ask for before it runs, and the pick-lists the factory opens
// through what their owners install.
#include "contextmenus/CircularContextMenu.h"
#include "contextmenus/ContextMenuFactory.h"
#include "contextmenus/ContextMenuLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::app {
namespace {

// Checks entries by building them through the factory's menus and reading them back, then takes a
// confirmed entry through a layer in the order the layer needs: prepare, open, choose, answer. The
// last test routes the factory's pick-list calls to handlers that record a name each. Callbacks
// and handlers capture the tests' locals by reference, so they must not run after those locals are
// gone.
TEST(CircularContextMenu, EntryFormsKeepTheirLabelFlagLockAndConfirmation)
{
    auto menu = ContextMenuFactory::CreateCircularMenu(nullptr, false);
    EXPECT_TRUE(menu->IsEmpty());
    ContextMenuItem& text = menu->AddItem({}, String(L"Order a drink (12)"), Symbol("GROUP_FUN"), true);
    ContextMenuItem& byId = menu->AddItem({}, Symbol("STRING_JOIN_IN_ACTION"), Symbol(), false);
    // An empty callback and a null action are enough here, as the entry is only read and never
    // chosen.
    ContextMenuItem& confirmed =
        menu->AddItemWithConfirmation(Symbol("STRING_HEADER"), String(L"Change hobby?"), {}, nullptr);
    byId.Lock(7);

    EXPECT_EQ(text.GetLabelText(), String(L"Order a drink (12)"));
    EXPECT_EQ(int(text.GetLabel()), 0);
    EXPECT_TRUE(text.GetForceGroup());
    EXPECT_FALSE(text.IsLocked());
    EXPECT_FALSE(text.NeedsConfirmation());
    EXPECT_EQ(byId.GetLabel(), Symbol("STRING_JOIN_IN_ACTION"));
    EXPECT_TRUE(byId.IsLocked());
    EXPECT_EQ(byId.GetLockLevel(), 7);
    EXPECT_TRUE(confirmed.NeedsConfirmation());
    EXPECT_EQ(confirmed.GetConfirmationHeader(), Symbol("STRING_HEADER"));
    EXPECT_EQ(confirmed.GetConfirmationText(), String(L"Change hobby?"));

    menu->SetTitle(Symbol("STRING_HOUSE"));
    // Set after the string id because the text form is the one that clears the other title, which
    // the next check sees as 0.
    menu->SetTitle(String(L"The Smiths' house"));
    EXPECT_EQ(int(menu->GetTitle()), 0);
    EXPECT_EQ(menu->GetTitleText(), String(L"The Smiths' house"));
    EXPECT_FALSE(menu->IsEmpty());
    menu->Empty();
    EXPECT_TRUE(menu->IsEmpty());
    EXPECT_EQ(menu->GetItemCount(), 0);
}

TEST(CircularContextMenu, ConfirmedEntryRunsOnlyOnYes)
{
    // Each answer gets its own layer and counter, so the "no" pass starts without anything left
    // from "yes".
    for (const bool yes : { true, false }) {
        SCOPED_TRACE(yes ? "yes" : "no");
        ContextMenuLayer layer;
        int runs = 0;
        auto menu = ContextMenuFactory::CreateCircularMenu(nullptr, false);
        menu->AddItemWithConfirmation(Symbol("STRING_HEADER"), String(L"Sure?"), [&] { ++runs; }, nullptr);
        layer.SetPreparedCircularMenu(menu);
        layer.OpenPreparedMenu(0, 0, 10, 10);
        // Drops the test's own reference, so the layer's hold on the menu has to keep the entry
        // valid until the answer.
        menu.reset();

        EXPECT_TRUE(layer.ChooseItem(0));
        EXPECT_FALSE(layer.IsOpen());
        EXPECT_EQ(runs, 0) << "waits for the answer";
        ASSERT_TRUE(layer.HasPendingConfirmation());
        EXPECT_EQ(layer.GetPendingConfirmation()->GetConfirmationText(), String(L"Sure?"));
        EXPECT_TRUE(layer.AnswerConfirmation(yes));
        EXPECT_EQ(runs, yes ? 1 : 0);
        EXPECT_FALSE(layer.HasPendingConfirmation());
        // The question was used up by the first answer, so a late yes is refused and the count
        // stays at 1 after yes and 0 after no.
        EXPECT_FALSE(layer.AnswerConfirmation(true));
        EXPECT_EQ(runs, yes ? 1 : 0);
    }
}

TEST(ContextMenuFactory, PickListsAndCarMenuOpenThroughWhatTheirOwnersInstall)
{
    // Nothing installed: nothing opens, nothing fails.
    ContextMenuFactory::CreateSeedMenu(nullptr, nullptr);
    ContextMenuFactory::CreateMealMenu(nullptr, nullptr);
    ContextMenuFactory::CreateCarRelocateMenu(nullptr);

    std::vector<std::string> opened;
    ContextMenuFactory::InstallSeedMenu([&](ZebObject*, MapObject*) { opened.push_back("seeds"); });
    ContextMenuFactory::InstallMealMenu([&](ZebObject*, MapObject*) { opened.push_back("meals"); });
    ContextMenuFactory::InstallCarRelocateMenu([&](MapObject*) { opened.push_back("car"); });
    // Called in another order than they were installed, so the expected list also shows that each
    // call reaches its own handler.
    ContextMenuFactory::CreateMealMenu(nullptr, nullptr);
    ContextMenuFactory::CreateSeedMenu(nullptr, nullptr);
    ContextMenuFactory::CreateCarRelocateMenu(nullptr);
    // The handlers stay installed between calls and refer to the local list, so they are replaced
    // by empty ones before it goes away.
    ContextMenuFactory::InstallSeedMenu({});
    ContextMenuFactory::InstallMealMenu({});
    ContextMenuFactory::InstallCarRelocateMenu({});
    // Would add a fourth name to the list if the seed handler were still in place.
    ContextMenuFactory::CreateSeedMenu(nullptr, nullptr);
    EXPECT_EQ(opened, (std::vector<std::string> { "meals", "seeds", "car" }));
}

} // namespace
} // namespace qf::app
