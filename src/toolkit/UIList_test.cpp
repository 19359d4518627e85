// The list widget: sorted insertion, unique identifiers, the four pack functions with their
// cross-axis actions, items that grow to their BOUNDING_RECT, and culling of children outside
// the parent.
#include "toolkit/UIList.h"

#include "toolkit/Scrollable.h"
#include "toolkit/TextBox.h"
#include "toolkit/UIListItem.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/Group.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "qf/scene2dnew/TextNode.h"

#include "ListTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using scene2d_new::NodePtr;
using scene2d_new::layouts::LayoutEntity;

std::shared_ptr<UIListItem> MakeListTestItem(const char* name, float width = 10.0f, float height = 10.0f)
{
    return zt::MakeTestListItem(name, width, height);
}

// Lists the children in child order, which is the order the pack functions place them in. A space
// follows each name, also the last.
std::string ListTestChildNames(const UIList& list)
{
    std::string names;
    for (const NodePtr& child : list.GetChildren())
        names += std::string(child->GetIdentifier().c_str()) + " ";
    return names;
}

TEST(UIList, SortedInsertionBisectsAndPutsTiesAfterTheFirstEqualMet)
{
    struct Case {
        std::vector<const char*> m_Added;
        std::string m_Order;
    };
    // In the second case the list is 1a 3a 3c 3b 5a when 3n arrives. The bisection meets the
    // middle item, 3c, first; it compares equal, so 3n goes right after it and before 3b. Equal
    // items therefore do not keep their order of insertion.
    const Case cases[] = {
        {{"5a", "1a", "3a", "9a", "0a"}, "0a 1a 3a 5a 9a "},
        // Each new 3 goes after the equal item that the bisection meets first.
        {{"1a", "3a", "3b", "3c", "5a", "3n"}, "1a 3a 3c 3n 3b 5a "},
    };
    for (const Case& c : cases) {
        UIList list(Symbol("LIST"));
        // Compares the first character alone, so 3a and 3b are equal while their identifiers still
        // differ. The sign of the result gives the order and 0 means a tie.
        list.SetSortFunction([](const NodePtr& a, const NodePtr& b) {
            return a->GetIdentifier().c_str()[0] - b->GetIdentifier().c_str()[0];
        });
        for (const char* name : c.m_Added)
            list.AddListItem(MakeListTestItem(name));
        EXPECT_EQ(ListTestChildNames(list), c.m_Order);
        EXPECT_EQ(list.GetItemCount(), c.m_Added.size());
        // Adding marks the list for a repack but does not pack it, so many items can be added for
        // the price of one pass.
        EXPECT_TRUE(list.IsRepackPending());
    }
}

TEST(UIList, UniqueIdentifiersCountFromZeroAndStopAtOneThousand)
{
    UIList list(Symbol("LIST"));
    // A name that no item has is returned as it stands, without a number.
    EXPECT_EQ(list.CreateUniqueIDForItem(Symbol("X")), Symbol("X"));
    list.AddListItem(MakeListTestItem("X"));
    list.AddListItem(MakeListTestItem("X_0"));
    EXPECT_EQ(list.CreateUniqueIDForItem(Symbol("X")), Symbol("X_1"));
    // Together with X and X_0 from above, this takes all names up to X_1000. The search ends at
    // that number, so the last expectation gets X_1000 although an item already has it.
    for (int n = 1; n <= 1000; ++n)
        list.AddListItem(MakeListTestItem(("X_" + std::to_string(n)).c_str()));
    EXPECT_EQ(list.CreateUniqueIDForItem(Symbol("X")), Symbol("X_1000"));
}

struct PackChild {
    float m_Width;
    float m_Height;
    // 'w' a visible widget, 'h' a hidden one, 't' a transparent one, 'n' a node that is not a
    // widget.
    char m_Kind = 'w';
};

struct PackCase {
    const char* m_Name;
    void (*m_Pack)(UIList&, float&, float&, int);
    int m_Action;
    float m_ListWidth;
    float m_ListHeight;
    std::vector<PackChild> m_Children;
    // The size that the pack function gives back through its references. The pack functions do not
    // resize the list themselves, so this can differ from the list's own box.
    float m_Width;
    float m_Height;
    // Each child's box afterwards: x, y, width, height. Children start at (0, 0).
    std::vector<std::array<float, 4>> m_Boxes;
};

void RunPackCase(const PackCase& c)
{
    SCOPED_TRACE(c.m_Name);
    UIList list(Symbol("LIST"));
    // The origin is off zero and differs in x and y, so a placement that forgets the list's
    // position or swaps the axes shows up in the boxes.
    list.SetBox(10.0f, 20.0f, c.m_ListWidth, c.m_ListHeight, false);
    std::vector<NodePtr> children;
    for (const PackChild& wanted : c.m_Children) {
        NodePtr child;
        // A group is a node but no LayoutWidget. A row or column counts its size without moving
        // it, and a grid passes over it.
        if (wanted.m_Kind == 'n')
            child = std::make_shared<scene2d_new::Group>();
        else
            child = std::make_shared<LayoutWidget>();
        // All children start at the origin, outside the list's box, so a child that was not placed
        // can be told by its (0, 0).
        child->SetBox(0.0f, 0.0f, wanted.m_Width, wanted.m_Height, false);
        child->SetVisible(wanted.m_Kind != 'h');
        if (wanted.m_Kind == 't')
            child->SetColor(Color(255, 255, 255, 0));
        list.AppendChild(child);
        // Kept in the order of the case, so that an index here matches the index of the expected
        // box.
        children.push_back(child);
    }
    // No case expects -1, so a pack function that fails to write one of the two is caught.
    float width = -1.0f;
    float height = -1.0f;
    c.m_Pack(list, width, height, c.m_Action);
    EXPECT_EQ(width, c.m_Width);
    EXPECT_EQ(height, c.m_Height);
    ASSERT_EQ(children.size(), c.m_Boxes.size());
    for (size_t i = 0; i < children.size(); ++i) {
        const auto& box = c.m_Boxes[i];
        EXPECT_EQ(children[i]->GetLeft(), box[0]) << "child " << i;
        EXPECT_EQ(children[i]->GetTop(), box[1]) << "child " << i;
        EXPECT_EQ(children[i]->GetRight() - children[i]->GetLeft(), box[2]) << "child " << i;
        EXPECT_EQ(children[i]->GetBottom() - children[i]->GetTop(), box[3]) << "child " << i;
    }
}

TEST(UIList, RowsAndColumnsPlaceByTheirCrossAxisAction)
{
    const auto row = &UIList::PackHorizontally;
    const auto column = &UIList::PackVertically;
    const std::vector<PackChild> two = {{30, 10}, {20, 40}};
    // The centred row has a cross extent of 60, the list's height: the first child, 10 high, sits
    // at 20 + (60 - 10) / 2 = 45, the second, 40 high, at 30. The far edge puts them at 20 + 60 -
    // 10 = 70 and at 40. From the far end the first child starts at 10 + 100 - 30 = 80 and the
    // next at 80 - 20 = 60. That flag is masked off before the cross action is read, so the packed
    // height stays that of the tallest child, 40.
    const PackCase cases[] = {
        {"row, near edge", row, 0, 0, 0, two, 50, 40, {{10, 20, 30, 10}, {40, 20, 20, 40}}},
        {"row, centred in the list's own height", row, 1, 100, 60, two, 50, 60, {{10, 45, 30, 10}, {40, 30, 20, 40}}},
        {"row, stretched", row, 2, 100, 60, two, 50, 60, {{10, 20, 30, 60}, {40, 20, 20, 60}}},
        {"row, far edge", row, 3, 100, 60, two, 50, 60, {{10, 70, 30, 10}, {40, 40, 20, 40}}},
        {"row from the far end: the first child ends at the list's right edge", row, 0x1000, 100, 60, two, 50, 40,
         {{80, 20, 30, 10}, {60, 20, 20, 40}}},
        {"row, an unknown action moves nothing", row, 7, 100, 60, two, 50, 60, {{0, 0, 30, 10}, {0, 0, 20, 40}}},
        {"row: hidden and transparent widgets take no space, other nodes take space unmoved", row, 0, 0, 0,
         {{30, 10}, {50, 50, 'h'}, {50, 50, 't'}, {15, 15, 'n'}, {20, 40}}, 65, 40,
         {{10, 20, 30, 10}, {0, 0, 50, 50}, {0, 0, 50, 50}, {0, 0, 15, 15}, {55, 20, 20, 40}}},
        {"column, near edge", column, 0, 0, 0, two, 30, 50, {{10, 20, 30, 10}, {10, 30, 20, 40}}},
        {"column, centred in the list's own width", column, 1, 100, 60, two, 100, 50,
         {{45, 20, 30, 10}, {50, 30, 20, 40}}},
        {"column, stretched", column, 2, 100, 60, two, 100, 50, {{10, 20, 100, 10}, {10, 30, 100, 40}}},
        {"column, action 3 leaves every child where it is", column, 3, 100, 60, two, 100, 50,
         {{0, 0, 30, 10}, {0, 0, 20, 40}}},
        {"column from the far end", column, 0x1000, 100, 60, two, 30, 50, {{10, 70, 30, 10}, {10, 30, 20, 40}}},
        {"column: hidden widgets take no space, other nodes take space unmoved", column, 0, 0, 0,
         {{30, 10}, {50, 50, 'h'}, {15, 15, 'n'}, {20, 40}}, 30, 65,
         {{10, 20, 30, 10}, {0, 0, 50, 50}, {0, 0, 15, 15}, {10, 45, 20, 40}}},
    };
    for (const PackCase& c : cases)
        RunPackCase(c);
}

TEST(UIList, GridsFillByColumnsOrRowsAndKeepTheListSizeWhenNoCellFits)
{
    const auto columns = &UIList::PackHorizontalGrid;
    const auto rows = &UIList::PackVerticalGrid;
    const std::vector<PackChild> five(5, PackChild{30, 30});
    // In the spread cases, 100 / 30 gives 3 cells to a line, and the 10 units left are shared by 4
    // gaps of 2.5. The cells start at 20 + 2.5 = 22.5, then 55 and 87.5, each step being 30 + 2.5.
    // Five cells need 2 lines, so the packed width is 60. Where no whole cell fits, as with a
    // height of 0.5 that rounds down to 0, the function returns early: the size is the list's own
    // and no child is moved.
    const PackCase cases[] = {
        {"columns top to bottom, spread", columns, 1, 100, 100, five, 60, 100,
         {{10, 22.5f, 30, 30}, {10, 55, 30, 30}, {10, 87.5f, 30, 30}, {40, 22.5f, 30, 30}, {40, 55, 30, 30}}},
        {"rows left to right, spread", rows, 1, 100, 100, five, 100, 60,
         {{12.5f, 20, 30, 30}, {45, 20, 30, 30}, {77.5f, 20, 30, 30}, {12.5f, 50, 30, 30}, {45, 50, 30, 30}}},
        {"columns, hidden and other nodes skipped", columns, 0, 100, 60,
         {{30, 30}, {30, 30, 'h'}, {30, 30}, {30, 30, 'n'}, {30, 30}}, 60, 60,
         {{10, 20, 30, 30}, {0, 0, 30, 30}, {10, 50, 30, 30}, {0, 0, 30, 30}, {40, 20, 30, 30}}},
        {"columns: a first child taller than the list", columns, 0, 100, 20, {{30, 30}}, 100, 20, {{0, 0, 30, 30}}},
        {"columns: a first child under one unit high", columns, 1, 100, 100, {{30, 0.5f}, {30, 30}}, 100, 100,
         {{0, 0, 30, 0.5f}, {0, 0, 30, 30}}},
        {"rows: a first child under one unit wide", rows, 1, 100, 100, {{0.5f, 30}, {30, 30}}, 100, 100,
         {{0, 0, 0.5f, 30}, {0, 0, 30, 30}}},
        {"columns: a list without height", columns, 0, 100, 0, {{30, 30}}, 100, 0, {{0, 0, 30, 30}}},
        {"rows: nothing counted", rows, 0, 100, 100, {{30, 30, 'h'}}, 100, 100, {{0, 0, 30, 30}}},
    };
    for (const PackCase& c : cases)
        RunPackCase(c);
}

TEST(UIList, RepackTakesThePackedSizeAndASelectedItemThatGrowsRepacksItsList)
{
    auto list = std::make_shared<UIList>(Symbol("LIST"));
    list->SetBox(0.0f, 0.0f, 0.0f, 0.0f, false);
    // The list calls a pack function without an action, so the lambda fixes it, here 0 for the
    // near edge.
    list->SetPackFunction([](UIList& l, float& w, float& h) { UIList::PackVertically(l, w, h, 0); });
    auto first = MakeListTestItem("A", 100.0f, 40.0f);
    auto bounds = std::make_shared<scene2d_new::Group>();
    // Must come before AppendChild: the item recognises the node by its name while it handles the
    // node-added event.
    bounds->SetIdentifier(qf::Symbol("BOUNDING_RECT"));
    bounds->SetBox(0.0f, 0.0f, 100.0f, 40.0f, false);
    first->AppendChild(bounds);
    ASSERT_EQ(first->GetBoundingRect(), bounds);
    auto second = MakeListTestItem("B", 100.0f, 40.0f);
    list->AddListItem(first);
    list->AddListItem(second);
    list->Repack();
    EXPECT_FALSE(list->IsRepackPending());
    // The list began with no size at all; both its height of 80 and this position come from
    // stacking two items 40 high.
    EXPECT_EQ(second->GetTop(), 40.0f);
    EXPECT_EQ(list->GetBottom(), 80.0f);

    // What the selected clip does to the bounding node: it grows.
    bounds->SetBox(0.0f, 0.0f, 100.0f, 80.0f, false);
    // No Repack call follows. The item takes the new height of its bounding node when its
    // selection changes, and that makes the list pack again: the second item moves to 80 and the
    // list ends at 80 + 40 = 120.
    list->SelectItem(Symbol("A"));
    EXPECT_TRUE(first->IsSelected());
    EXPECT_EQ(first->GetBottom() - first->GetTop(), 80.0f);
    EXPECT_EQ(second->GetTop(), 80.0f);
    EXPECT_EQ(list->GetBottom(), 120.0f);
    EXPECT_EQ(list->GetFirstListItem(), first);
}

TEST(UIList, RepackSnapsTheScrollingAreaToTheSelectedItemAndScrollToSelectedAnimates)
{
    // Twenty items 50 high in an area 100 high; item 10 spans 500 to 550, so its centre, 525,
    // is centred by an offset of 475.
    auto area = std::make_shared<Scrollable>(nullptr, Scrollable::OptionVertical);
    area->SetBox(0.0f, 0.0f, 100.0f, 100.0f, false);
    auto list = std::make_shared<UIList>(Symbol("LIST"));
    area->SetScrolledNode(list);
    list->SetPackFunction([](UIList& l, float& w, float& h) { UIList::PackVertically(l, w, h, 0); });
    for (int i = 0; i < 20; ++i)
        list->AddListItem(MakeListTestItem(("I" + std::to_string(i)).c_str(), 100.0f, 50.0f));
    // Nothing is selected yet, so this pass leaves the offset at 0. The list becomes 1000 high
    // against an area of 100, which is what makes scrolling possible.
    list->Repack();
    ASSERT_TRUE(area->CanScrollY());
    EXPECT_EQ(area->GetScrollOffset(), 0.0f);

    list->SelectItem(Symbol("I10"));
    // The offset is read with no update in between, so the repack must jump there at once. The
    // expected value is the item's centre less half the area: 525 - 50 = 475.
    list->Repack();
    EXPECT_EQ(area->GetScrollOffset(), 475.0f);
    EXPECT_FALSE(area->IsMovingToTarget());

    // Animated: the target is set and the frames carry the offset there.
    area->SnapToOffset(0.0f);
    list->ScrollToSelected();
    EXPECT_EQ(area->GetScrollOffset(), 0.0f);
    EXPECT_TRUE(area->IsMovingToTarget());
    EXPECT_EQ(area->GetTargetOffset(), 475.0f);
    // The limit of 20 steps keeps the test from hanging if the movement never ends; the check
    // below then fails instead.
    for (int frame = 0; frame < 20 && area->IsMovingToTarget(); ++frame)
        area->OnUpdate(Timestep(16));
    // Compared exactly: the movement has to end on the target itself, not merely close to it.
    EXPECT_EQ(area->GetScrollOffset(), 475.0f);

    // A list outside any scrolling area, or an item it does not hold, moves nothing.
    UIList alone(Symbol("ALONE"));
    alone.ScrollToItem(MakeListTestItem("X"), true);
    list->ScrollToItem(Symbol("MISSING"), true);
    EXPECT_EQ(area->GetScrollOffset(), 475.0f);
}

TEST(UIListItem, NumberValueShowsOnlyAboveZero)
{
    // Covers a value on either side of the limit and 0 itself, which counts as nothing to show.
    for (int value : {5, 0, -3}) {
        auto item = MakeListTestItem("ITEM");
        // The value goes to a plain text node and to a TextBox, since the item accepts both kinds
        // and has to hide either one.
        auto text = std::make_shared<scene2d_new::Text>(std::shared_ptr<LayoutEntity>());
        text->SetIdentifier(qf::Symbol("NUMBER"));
        item->AppendChild(text);
        auto box = std::make_shared<TextBox>(std::shared_ptr<LayoutEntity>());
        box->SetIdentifier(qf::Symbol("COUNT"));
        item->AppendChild(box);
        item->SetNumberValue(Symbol("NUMBER"), value, Symbol("STRING_FORMAT_NUMBER"));
        item->SetNumberValue(Symbol("COUNT"), value, Symbol("STRING_FORMAT_NUMBER"));
        // No child has this name; the call has to return without disturbing the two nodes checked
        // below.
        item->SetNumberValue(Symbol("MISSING"), value, Symbol("STRING_FORMAT_NUMBER"));
        EXPECT_EQ(text->GetVisible(), value > 0) << value;
        EXPECT_EQ(box->GetVisible(), value > 0) << value;
    }
}

// A list item that counts its updates and draws.
class ListCountingItem : public UIListItem {
public:
    using UIListItem::UIListItem;
    // Counts the call and then passes it on, so the item still behaves as a list item while it is
    // measured.
    void OnUpdate(const Timestep& timestep) override
    {
        ++m_Updates;
        UIListItem::OnUpdate(timestep);
    }
    void OnDraw(SpriteGraphics& graphics) override
    {
        ++m_Draws;
        UIListItem::OnDraw(graphics);
    }
    int m_Updates = 0;
    int m_Draws = 0;
};

TEST(UIList, ChildrenOutsideTheParentAreNeitherUpdatedNorDrawn)
{
    struct Case {
        const char* m_Name;
        float m_TranslationY;
        bool m_Culling;
        // One digit for each item, in list order: 1 for an item that is updated and drawn, 0 for
        // one that is left out.
        std::string m_Counted;
    };
    // Six items 50 high under a parent 100 high; edges that touch count as inside.
    const Case cases[] = {
        {"unscrolled", 0.0f, true, "111000"},
        {"scrolled by 120", -120.0f, true, "001110"},
        {"scrolled by 100: touching edges", -100.0f, true, "011110"},
        {"culling off", -120.0f, false, "111111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        auto parent = std::make_shared<scene2d_new::Group>();
        parent->SetBox(0.0f, 0.0f, 100.0f, 100.0f, false);
        auto list = std::make_shared<UIList>(Symbol("LIST"));
        parent->AppendChild(list);
        list->SetPackFunction([](UIList& l, float& w, float& h) { UIList::PackVertically(l, w, h, 0); });
        std::vector<std::shared_ptr<ListCountingItem>> items;
        for (int i = 0; i < 6; ++i) {
            items.push_back(std::make_shared<ListCountingItem>(Symbol(("I" + std::to_string(i)).c_str()), nullptr));
            // All items begin at the same place; they get their separate positions from the list's
            // packing, and culling has to work on those.
            items.back()->SetBox(0.0f, 0.0f, 100.0f, 50.0f, false);
            list->AddListItem(items.back());
        }
        list->SetCulling(c.m_Culling);
        list->SetTranslation(0.0f, c.m_TranslationY);
        SpriteGraphics graphics;
        // Drawn before any update on purpose: the draw itself has to carry out the pending repack,
        // or culling would judge six items lying on top of each other.
        list->OnDraw(graphics);
        EXPECT_FALSE(list->IsRepackPending());
        list->OnUpdate(Timestep(16));
        std::string updated;
        std::string drawn;
        for (const auto& item : items) {
            // A count other than 0 or 1 becomes "?", which matches no expected string, so an item
            // handled twice in one pass also fails.
            updated += item->m_Updates == 1 ? "1" : (item->m_Updates == 0 ? "0" : "?");
            drawn += item->m_Draws == 1 ? "1" : (item->m_Draws == 0 ? "0" : "?");
        }
        EXPECT_EQ(updated, c.m_Counted);
        EXPECT_EQ(drawn, c.m_Counted);
    }
}

TEST(UIList, RemovalAndClearingForgetItemsAndMarkARepack)
{
    UIList list(Symbol("LIST"));
    auto a = MakeListTestItem("A");
    auto b = MakeListTestItem("B");
    list.AddListItem(a);
    list.AddListItem(b);
    list.SelectItem(Symbol("B"));
    // Clears the pending mark that adding the items has set, so the mark found after the removal
    // can come from nothing else.
    list.Repack();
    list.RemoveListItem(Symbol("B"));
    EXPECT_TRUE(list.IsRepackPending());
    EXPECT_FALSE(list.HasItem(Symbol("B")));
    EXPECT_FALSE(list.HasSelectedItem());
    // Removal through the list also resets the item's own flag, so B can be used elsewhere in its
    // unselected look.
    EXPECT_FALSE(b->IsSelected());
    // An unknown name is ignored, and the count shows that A is still held.
    list.RemoveListItem(Symbol("MISSING"));
    EXPECT_EQ(list.GetItemCount(), 1u);

    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    // The items are also the list's child nodes, so clearing has to empty both the record of items
    // and the children.
    EXPECT_TRUE(list.GetChildren().empty());
    EXPECT_FALSE(list.GetFirstListItem());
    // The removed children are let go at the list's next update, as by any group.
    EXPECT_FALSE(list.GetKeptAlive().empty());
    list.OnUpdate(Timestep(16));
    EXPECT_TRUE(list.GetKeptAlive().empty());
}

} // namespace
} // namespace qf::app
