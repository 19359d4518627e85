// The context-menu layer's prepared menu, its opening and closing, and the
// choice of an entry.
#include "contextmenus/CircularContextMenu.h"
#include "contextmenus/ContextMenuFactory.h"
#include "contextmenus/ContextMenuLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::app {
namespace {

// Walks a ContextMenuLayer through its life: the factory makes a menu, entries are added, the
// layer takes it as its prepared menu, opens it with a rectangle, and closes it or has an entry
// chosen. The order matters, since opening needs a prepared menu with entries and choosing needs
// an open one. Each case builds its own layer, so no state passes between them.
TEST(ContextMenuLayer, EmptyPreparedMenuDoesNotOpen)
{
    ContextMenuLayer layer;
    EXPECT_TRUE(layer.IsPreparedMenuEmpty());
    layer.SetPreparedCircularMenu(ContextMenuFactory::CreateCircularMenu(nullptr, false));
    EXPECT_TRUE(layer.IsPreparedMenuEmpty());
    // The factory's menu has no entries yet, so this call must leave the layer closed, and index 0
    // has nothing to choose.
    layer.OpenPreparedMenu(1, 2, 3, 4);
    EXPECT_FALSE(layer.IsOpen());
    EXPECT_FALSE(layer.ChooseItem(0));
}

TEST(ContextMenuLayer, OpenRecordsRectangleAndCloseRunsHandlerOnlyWhenOpen)
{
    ContextMenuLayer layer;
    int closes = 0;
    layer.SetCloseHandler([&] { ++closes; });
    // Closing a layer that was never opened must not reach the handler, so the count stays 0.
    layer.CloseContextMenu();
    EXPECT_EQ(closes, 0);

    auto menu = ContextMenuFactory::CreateCircularMenu(nullptr, true);
    menu->SetTitle(Symbol("STRING_POOL_MENU_TITLE"));
    menu->AddItem({}, Symbol("STRING_ACTION_POOL_SWIM"), Symbol(), false);
    layer.SetPreparedCircularMenu(menu);
    EXPECT_FALSE(layer.IsPreparedMenuEmpty());
    layer.OpenPreparedMenu(10, 20, 300, 400);
    ASSERT_TRUE(layer.IsOpen());
    EXPECT_EQ(layer.GetOpenRectangle().m_Left, 10);
    EXPECT_EQ(layer.GetOpenRectangle().m_Top, 20);
    EXPECT_EQ(layer.GetOpenRectangle().m_Right, 300);
    EXPECT_EQ(layer.GetOpenRectangle().m_Bottom, 400);
    EXPECT_TRUE(layer.GetPreparedMenu()->IsPlatinum());

    layer.CloseContextMenu();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(layer.IsOpen());
    // After closing, the layer counts as having no prepared menu, so a menu must be set again
    // before the next opening.
    EXPECT_TRUE(layer.IsPreparedMenuEmpty());
}

TEST(ContextMenuLayer, ChoosingAnItemClosesTheMenuThenRunsItsCallback)
{
    ContextMenuLayer layer;
    std::vector<std::string> log;
    layer.SetCloseHandler([&] { log.push_back("close"); });
    auto menu = ContextMenuFactory::CreateCircularMenu(nullptr, false);
    menu->AddItem([&] { log.push_back("first"); }, Symbol("A"), Symbol(), false);
    ContextMenuItem& second = menu->AddItem([&] { log.push_back("second"); }, nullptr);
    second.SetTime(30);
    second.SetXP(5);
    second.SetMotive(Symbol("MOTIVE_HYGIENE"));
    layer.SetPreparedCircularMenu(menu);
    layer.OpenPreparedMenu(0, 0, 100, 100);

    // Two entries take the indexes 0 and 1, so 2 is one past the end: it is refused, nothing is
    // logged and the menu stays open for the choice below.
    EXPECT_FALSE(layer.ChooseItem(2));
    EXPECT_TRUE(log.empty());
    ASSERT_EQ(menu->GetItemCount(), 2);
    EXPECT_EQ(menu->GetItem(1)->GetTime(), 30);
    EXPECT_EQ(menu->GetItem(1)->GetXP(), 5);
    EXPECT_EQ(menu->GetItem(1)->GetMotive(), Symbol("MOTIVE_HYGIENE"));
    EXPECT_EQ(menu->GetItem(-1), nullptr);

    EXPECT_TRUE(layer.ChooseItem(1));
    EXPECT_EQ(log, (std::vector<std::string> { "close", "second" }));
    // Index 0 was a valid entry while the menu was open; it is refused now because the choice
    // above closed the layer.
    EXPECT_FALSE(layer.ChooseItem(0));
}

} // namespace
} // namespace qf::app
