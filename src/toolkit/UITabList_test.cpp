// The tab list: its width rule with overlap, minimum, maximum and the widened
// selected tab; invisible and transparent tabs; repacking on selection; set-up
// from a scrolling area's properties; tabs built by AddTab from a tab layout.
#include "toolkit/UITabList.h"

#include "LayoutFactoryTestSupport.h"
#include "toolkit/Scrollable.h"
#include "toolkit/UIListItem.h"
#include "qf/math/Color.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/scene2dnew/LayoutTestFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using scene2d_new::layouts::LayoutEntity;
using scene2d_new::layouts::LayoutTestLayouts;
using scene2d_new::layouts::LayoutTestSave;
using scene2d_new::layouts::SubLayoutEntity;

// Registers "tablist_tab" (class "Tab", minimum 80, maximum 140 wide) once.
class UITabListTest : public testing::Test {
protected:
    // Checks the tab list against real tab layouts registered once for the suite. MakeList builds
    // the standard row of three tabs, and Lefts and Widths read back the boxes that packing gave
    // them. The tests then cover the width rule by calling the pack function directly, repacking
    // through SelectItem, the width limits across a second Setup, and set-up from a scrolling
    // area.
    static void SetUpTestSuite()
    {
        LayoutTestLayouts db;
        serialization::Object tab = db.AddLayout("tablist_tab");
        tab.Set("widget_class", "Tab");
        tab.Set("minimum_size", db.MakeSize(80, 30));
        tab.Set("maximum_size", db.MakeSize(140, 30));
        serialization::Object wide = db.AddLayout("tablist_wide_tab");
        wide.Set("widget_class", "Tab");
        // These limits lie wholly outside those of the first layout, so a list that wrongly took
        // them over would show it.
        wide.Set("minimum_size", db.MakeSize(10, 30));
        wide.Set("maximum_size", db.MakeSize(20, 30));
        RegisterTestLayouts(LayoutTestSave(db.GetDatabase(), "tablist.sb"));
    }

    // A list 300 x 40 with overlap 10 and three tabs "A", "B", "C".
    std::shared_ptr<UITabList> MakeList()
    {
        auto list = std::make_shared<UITabList>(Symbol("TABS"));
        // The box is set before the tabs are added, so the row already has its 300 to share out
        // when they arrive.
        list->SetBox(0.0f, 0.0f, 300.0f, 40.0f, false);
        list->Setup("tablist_tab", 10);
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which this
        // function, returning a list, cannot do.
        for (const char* name : {"A", "B", "C"})
            EXPECT_TRUE(list->AddTab<UIListItem>(Symbol(name))) << name;
        return list;
    }
    static std::vector<float> Lefts(const UITabList& list)
    {
        std::vector<float> lefts;
        // Children are read in list order and none is left out, so the index matches the tab even
        // when packing skipped it.
        for (const auto& child : list.GetChildren())
            lefts.push_back(child->GetLeft());
        return lefts;
    }
    static std::vector<float> Widths(const UITabList& list)
    {
        std::vector<float> widths;
        // Taken from the edges, so it measures the box a tab really has and not the width that was
        // asked for.
        for (const auto& child : list.GetChildren())
            widths.push_back(child->GetRight() - child->GetLeft());
        return widths;
    }

    LayoutFactoryTestApplication m_Application{std::initializer_list<UILayoutFactory::TypeName>{}};
};

TEST_F(UITabListTest, TabsShareTheRowByTheWidthRule)
{
    // With no tab widened, three tabs share 300 plus two overlaps of 10, which is 320. Each start
    // then lies one third less 10 after the one before.
    constexpr float kThird = 320.0f / 3.0f;
    struct Case {
        const char* m_Name;
        const char* m_Selected; // empty: none
        bool m_Widen;
        int m_Hidden; // index of an invisible tab, or -1
        int m_Transparent; // index of a fully transparent tab, or -1
        std::vector<float> m_Widths;
        std::vector<float> m_Lefts;
        float m_RowWidth;
    };
    // The invisible case counts two tabs and one overlap: the selected tab could have 310 - 80 =
    // 230 and is cut to 140, the other could have 310 - 140 = 170 and is cut to 140 as well, so
    // the row is 140 + 140 - 10 = 270. The transparent case still counts three tabs, so the last
    // one is 90 wide and the reported width stays 300, though the last tab ends at 130 + 90 = 220.
    const Case cases[] = {
        {"first selected", "A", true, -1, -1, {140, 90, 90}, {0, 130, 210}, 300},
        {"middle selected", "B", true, -1, -1, {90, 140, 90}, {0, 80, 210}, 300},
        {"not widened", "A", false, -1, -1, {kThird, kThird, kThird}, {0, kThird - 10, 2 * kThird - 20}, 300},
        {"none selected", "", true, -1, -1, {kThird, kThird, kThird}, {0, kThird - 10, 2 * kThird - 20}, 300},
        // The hidden tab keeps its old box; the other two share the row.
        {"an invisible tab takes no room", "A", true, 1, -1, {140, 0, 140}, {0, 0, 130}, 270},
        // Counted, not placed: the row ends short by its share.
        {"a transparent tab", "A", true, 1, 1, {140, 0, 90}, {0, 0, 130}, 300},
    };
    for (const Case& c : cases) {
        // A new list for each case, so that no selection, colour or visibility carries over.
        std::shared_ptr<UITabList> list = MakeList();
        list->m_WidenSelectedTab = c.m_Widen;
        if (c.m_Selected[0] != '\0')
            list->SelectItem(Symbol(c.m_Selected));
        // A case with a transparent tab leaves that tab visible, because only then is it counted
        // but not placed.
        if (c.m_Hidden >= 0 && c.m_Transparent < 0)
            list->GetChildren()[static_cast<size_t>(c.m_Hidden)]->SetVisible(false);
        if (c.m_Transparent >= 0)
            list->GetChildren()[static_cast<size_t>(c.m_Transparent)]->SetColor(Color(255, 255, 255, 0));
        // Wipes the boxes from earlier packing. A tab that the call below skips then shows 0 for
        // both left and width instead of a stale place.
        for (const auto& child : list->GetChildren())
            child->SetBox(0.0f, 0.0f, 0.0f, 0.0f, false);
        float width = 0.0f;
        float height = 0.0f;
        // Called directly, because the row's width and height come back only through these two
        // arguments.
        list->HorizontalTabFill(*list, width, height);
        EXPECT_FLOAT_EQ(width, c.m_RowWidth) << c.m_Name;
        EXPECT_FLOAT_EQ(height, 40.0f) << c.m_Name;
        const std::vector<float> widths = Widths(*list);
        const std::vector<float> lefts = Lefts(*list);
        // The float comparison allows for rounding, which the cases with thirds need.
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(widths[i], c.m_Widths[i]) << c.m_Name << " tab " << i;
            EXPECT_FLOAT_EQ(lefts[i], c.m_Lefts[i]) << c.m_Name << " tab " << i;
        }
    }
}

TEST_F(UITabListTest, SelectingAnotherTabRepacksAtOnce)
{
    std::shared_ptr<UITabList> list = MakeList();
    list->SelectItem(Symbol("A"));
    // Whole numbers of this size are exact in a float, so the vectors can be compared with plain
    // equality.
    EXPECT_EQ(Widths(*list), (std::vector<float>{140, 90, 90}));
    list->SelectItem(Symbol("C"));
    EXPECT_EQ(Widths(*list), (std::vector<float>{90, 90, 140}));
    // The wide tab is now last: the starts are 0, 90 - 10 = 80 and 80 + 80 = 160, and the row ends
    // at 160 + 140 = 300.
    EXPECT_EQ(Lefts(*list), (std::vector<float>{0, 80, 160}));
}

TEST_F(UITabListTest, TheFirstTabFixesTheWidthsAndTabsGetTheirClips)
{
    std::shared_ptr<UITabList> list = MakeList();
    EXPECT_FLOAT_EQ(list->GetMinTabWidth(), 80.0f);
    EXPECT_FLOAT_EQ(list->GetMaxTabWidth(), 140.0f);
    // A later tab of another layout changes nothing; Setup keeps the widths.
    list->Setup("tablist_wide_tab", 4);
    // Setup clears the list, so the three tabs from MakeList are gone while the limits they
    // brought remain.
    EXPECT_EQ(list->GetItemCount(), 0u);
    auto tab = list->AddTab<UIListItem>(Symbol("D"));
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->GetIdentifier(), qf::Symbol("D"));
    // Tab D comes from the layout with limits 10 to 20, but the minimum is no longer negative, so
    // UpdateWidths returns early.
    EXPECT_FLOAT_EQ(list->GetMinTabWidth(), 80.0f);
    EXPECT_FLOAT_EQ(list->GetMaxTabWidth(), 140.0f);
    EXPECT_FLOAT_EQ(list->GetTabOverlap(), 4.0f);
    EXPECT_TRUE(list->HasItem(Symbol("D")));

    // A tab layout that does not exist: nothing is added.
    list->Setup("tablist_missing", 0);
    // The factory gives no tab, and AddTab returns before it touches the limits or the list.
    EXPECT_FALSE(list->AddTab<UIListItem>(Symbol("E")));
    EXPECT_EQ(list->GetItemCount(), 0u);
    EXPECT_TRUE(list->GetChildren().empty());
}

TEST_F(UITabListTest, SetupReadsTheScrollingAreasProperties)
{
    struct Case {
        const char* m_Name;
        const char* m_Tab; // null: absent
        const char* m_Overlap;
        const char* m_Layout;
        float m_TabOverlap;
    };
    // The last case has text that does not parse as a number, which must give an overlap of 0 and
    // still keep the layout name.
    const Case cases[] = {
        {"both", "tablist_tab", "12", "tablist_tab", 12.0f},
        {"no properties", nullptr, nullptr, "", 0.0f},
        {"an overlap that is no number", "tablist_tab", "wide", "tablist_tab", 0.0f},
    };
    for (const Case& c : cases) {
        auto entity = std::make_shared<SubLayoutEntity>(LayoutEntity::EntitySubLayout);
        // A null leaves the property out altogether, so the default passed to
        // GetCustomPropertyString is what Setup gets.
        if (c.m_Tab != nullptr)
            entity->SetProperty("Tab", c.m_Tab);
        if (c.m_Overlap != nullptr)
            entity->SetProperty("Overlap", c.m_Overlap);
        auto area = std::make_shared<Scrollable>(entity);
        auto list = std::make_shared<UITabList>(Symbol("TABS"));
        UITabList::Setup(list, area);
        EXPECT_EQ(list->GetTabLayoutName(), c.m_Layout) << c.m_Name;
        EXPECT_FLOAT_EQ(list->GetTabOverlap(), c.m_TabOverlap) << c.m_Name;
        // A parent shows that the list was handed to the area as its scrolled node, even when the
        // area has no properties.
        EXPECT_NE(list->GetParent(), nullptr) << c.m_Name;
    }
    // A node that is no scrolling area changes nothing.
    auto list = std::make_shared<UITabList>(Symbol("TABS"));
    list->Setup("kept", 3);
    // A plain widget fails the cast to Scrollable, so the static Setup returns before the other
    // overload can clear the list or replace its values.
    UITabList::Setup(list, std::make_shared<LayoutWidget>());
    EXPECT_EQ(list->GetTabLayoutName(), "kept");
    EXPECT_FLOAT_EQ(list->GetTabOverlap(), 3.0f);
}

} // namespace
} // namespace qf::app
