// The scrolling area's content and arrows, and binding them from a screen.
#include "Scrollable.h"

#include "qf/scene2dnew/Group.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qf::app {
namespace {

using scene2d_new::NodePtr;
using scene2d_new::layouts::LayoutEntity;

// Builds named nodes without a layout entity and checks how an area places its content and
// resolves its arrows. The tests compare whole child lists, so the order among siblings counts as
// well as presence. The last test goes through a screen, which looks up the area and the arrows by
// the names given here.
template <class T>
std::shared_ptr<T> MakeScrollNode(const char* name)
{
    auto node = std::make_shared<T>(std::shared_ptr<LayoutEntity>());
    node->SetIdentifier(qf::Symbol(name));
    return node;
}

TEST(Scrollable, OptionsDefaultToBothAxes)
{
    // 3 is horizontal (1) plus vertical (2). 22 is 2 + 4 + 16: vertical, centred when it fits, and
    // always centred horizontally.
    EXPECT_EQ(Scrollable(nullptr).GetOptions(), 3);
    EXPECT_EQ(Scrollable(nullptr, 22).GetOptions(), 22);
}

TEST(Scrollable, NewContentTakesTheOldContentsPlaceOrGoesFirst)
{
    auto area = std::make_shared<Scrollable>(nullptr);
    auto bar = MakeScrollNode<scene2d_new::Group>("BAR");
    area->AppendChild(bar);
    auto first = MakeScrollNode<scene2d_new::Group>("FIRST");
    auto second = MakeScrollNode<scene2d_new::Group>("SECOND");

    // BAR is already a child, so the content must go in front of it and not to the end.
    area->SetScrolledNode(first);
    EXPECT_EQ(area->GetChildren(), (std::vector<NodePtr>{first, bar}));
    area->SetScrolledNode(first);
    EXPECT_EQ(area->GetChildren(), (std::vector<NodePtr>{first, bar}));
    area->SetScrolledNode(second);
    EXPECT_EQ(area->GetChildren(), (std::vector<NodePtr>{second, bar}));
    EXPECT_EQ(area->GetScrolledNode(), second);
    // Null takes the content out and leaves the other children alone.
    area->SetScrolledNode(nullptr);
    EXPECT_EQ(area->GetChildren(), (std::vector<NodePtr>{bar}));

    // With no children there is nothing to insert before, so this covers the branch that appends.
    auto empty = std::make_shared<Scrollable>(nullptr);
    empty->SetScrolledNode(first);
    EXPECT_EQ(empty->GetChildren(), (std::vector<NodePtr>{first}));
}

TEST(Scrollable, AnArrowsTouchRegionIsItsTouchRegionNodeOrTheArrow)
{
    auto area = std::make_shared<Scrollable>(nullptr);
    auto left = MakeScrollNode<scene2d_new::Group>("ARROW_LEFT");
    // The region sits two levels below the arrow, so a search of direct children alone would miss
    // it. The right arrow has no such node and serves as its own region.
    auto inner = MakeScrollNode<scene2d_new::Group>("INNER");
    auto region = MakeScrollNode<scene2d_new::Group>("TOUCHREGION");
    inner->AppendChild(region);
    left->AppendChild(inner);
    auto right = MakeScrollNode<scene2d_new::Group>("ARROW_RIGHT");
    area->SetArrowLeft(left);
    area->SetArrowRight(right);
    EXPECT_EQ(area->GetArrowLeft(), left);
    EXPECT_EQ(area->GetLeadingTouchRegion(), region);
    EXPECT_EQ(area->GetArrowRight(), right);
    EXPECT_EQ(area->GetTrailingTouchRegion(), right);
}

TEST(Scrollable, AScreenBindsContentAndArrowsByName)
{
    auto screen = std::make_shared<LayoutWidget>();
    auto area = MakeScrollNode<Scrollable>("ITEMS");
    auto right = MakeScrollNode<scene2d_new::Group>("ARROW_ITEMS_RIGHT");
    screen->AppendChild(area);
    screen->AppendChild(right);
    auto content = MakeScrollNode<LayoutWidget>("LIST");
    // No area of that name: nothing happens.
    screen->AssignWidgetToScroller("OTHER", content, "ARROW_ITEMS_RIGHT", "ARROW_ITEMS_LEFT");
    EXPECT_EQ(area->GetScrolledNode(), nullptr);
    screen->AssignWidgetToScroller("ITEMS", content, "ARROW_ITEMS_RIGHT", "ARROW_ITEMS_LEFT");
    EXPECT_EQ(area->GetScrolledNode(), content);
    EXPECT_EQ(area->GetArrowRight(), right);
    // An arrow that is not found is not set.
    EXPECT_EQ(area->GetArrowLeft(), nullptr);
}

} // namespace
} // namespace qf::app
