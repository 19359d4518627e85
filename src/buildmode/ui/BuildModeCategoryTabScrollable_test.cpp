// The catalogue's strip of category buttons over a scripted screen: which
// tabs a menu tab shows, the category chosen (asked, first enabled, or the
// first button anyway), guide-disabled buttons, pulses, the inventory's
// categories, and what the screen hears.
#include "buildmode/ui/BuildModeCategoryTabScrollable.h"

#include "LayoutFactoryTestSupport.h"
#include "buildmode/ui/BuildModeDataTestSupport.h"
#include "buildmode/ui/IBuildModeTabLayer.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "symbols/DataSetFoldersTestSupport.h"
#include "qf/scene2dnew/Sprite.h"
#include "toolkit/Thumbnail.h"
#include "toolkit/UIList.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using scene2d_new::layouts::LayoutTestLayouts;
using scene2d_new::layouts::LayoutTestSave;

// Runs the strip against a small catalogue written for the test and a fake screen that records
// each category it is told. The fixture registers the button layouts, writes the catalogue, loads
// it into the fake screen and hands that screen to the strip; a test then sets guides, stored
// categories or pulsing and calls Populate. Results are read from the recorded clicks, the
// buttons' enabled and selected flags and their idle clips. The last tests need no catalogue: they
// check the choice of layout and a single button's Setup and Pulse directly.
const BuyCategory kStripKitchen(BuyCategory::Kitchen);
const BuyCategory kStripLiving(BuyCategory::Living);
const BuyCategory kStripSocial(BuyCategory::Social);
const BuyCategory kStripInventory(BuyCategory::Inventory);
const BuyCategory kStripFloors(BuyCategory::Floors);

// A screen whose guides and inventory the test sets; it records the
// categories it hears of.
class ScriptedTabLayer final : public IBuildModeTabLayer {
public:
    void OnCategoryClick(BuyCategory category) override { m_Clicks.push_back(category); }
    bool IsDisabled(const BuyCategory& category) const override
    {
        // An empty guide set disables nothing. Once it holds a category, all others but the
        // inventory are disabled, so guiding a category that the strip lacks disables every
        // ordinary button in it.
        return !m_Guided.empty() && category != kStripInventory && m_Guided.count(category.GetBits()) == 0;
    }
    bool HasInventoryItem(const BuyCategory& category) const override
    {
        return m_Stored.count(category.GetBits()) != 0;
    }
    bool ShouldPulseTabs() const override { return m_Pulse; }
    const BuildModeData& GetBuildModeData() const override { return *m_Data; }

    // Must be filled before the strip populates, as GetBuildModeData dereferences it.
    std::unique_ptr<BuildModeData> m_Data;
    // Guided and stored categories are kept as raw bits and looked up whole, so a combined
    // category matches only the same combination.
    std::set<uint64_t> m_Guided;
    std::set<uint64_t> m_Stored;
    bool m_Pulse = false;
    std::vector<BuyCategory> m_Clicks;
};

// A tab button that shows its state clips.
class ClipReader : public BuildModeCategoryTab {
public:
    static qf::Symbol IdleClip(const BuildModeCategoryTab& tab)
    {
        const auto& clips = static_cast<const ClipReader&>(tab).m_StateAnimations;
        const auto found = clips.find(ButtonStateIdle);
        // A null symbol tells a missing idle clip from the named ones the tests expect.
        return found != clips.end() ? found->second : qf::Symbol();
    }
};

class BuildModeCategoryTabStrip : public testing::Test {
protected:
    static void RegisterTabLayouts()
    {
        // These five names are all that TabLayoutName can return; each needs a layout here for the
        // factory to build its button from.
        LayoutTestLayouts db;
        for (const char* name : {"btn_hud_store_tab", "btn_hud_store_tab_social", "btn_hud_store_tab_bestseller",
                                 "btn_hud_store_tab_specials", "btn_hud_store_tab_action"})
            db.AddLayout(name).Set("widget_class", "ListItem");
        RegisterTestLayouts(LayoutTestSave(db.GetDatabase(), "category_tabs.sb"));
    }

    void SetUp() override
    {
        test::DataSetFolders::Get().Reset();
        RegisterTabLayouts();
        // The order of the tabs below is the order the strip shows them in, and the expected lists
        // rely on it.
        test::BuildModeDatabaseBuilder builder;
        // Every tab opens through the null event.
        const std::vector<const char*> open{nullptr};
        // With an event listed, the unlock level and the search for object types are skipped, so
        // these tabs need neither a save nor any objects.
        builder.AddTabEverywhere({{"Kitchen"}, {}, {"Items"}, L"", L"", "STRING_KITCHEN", 0, open});
        builder.AddTabEverywhere({{"Living"}, {}, {"Items"}, L"", L"", "STRING_LIVING", 0, open});
        builder.AddTabEverywhere({{"Social"}, {}, {"Items"}, L"", L"", "STRING_SOCIAL", 0, open});
        builder.AddTabEverywhere({{}, {"Floors"}, {"House"}, L"", L"", "STRING_FLOORS", 0, open});
        builder.AddTabEverywhere({{}, {"Inventory"}, {"Inventory"}, L"", L"", "STRING_STORED", 0, open});
        // A second kitchen tab, of the inventory kind. The inventory strip goes by stored category
        // and not by kind, so storing kitchen items brings up this one and the one under "Items".
        builder.AddTabEverywhere({{"Kitchen"}, {}, {"Inventory"}, L"", L"", "STRING_KITCHEN_STORED", 0, open});
        // The only garden tab, and its event is not active here, so the garden strip comes out
        // empty.
        builder.AddTabEverywhere({{"Living"}, {}, {"Garden"}, L"", L"", "STRING_LOCKED", 0, {"EVENT_NEVER"}});
        ASSERT_TRUE(test::DataSetFolders::Get().WriteShipped("build_mode", builder.Image()));
        // Created after the file is written, because the constructor reads the catalogue at once.
        m_Layer.m_Data = std::make_unique<BuildModeData>();
        m_Strip = std::make_shared<BuildModeCategoryTabScrollable>(nullptr);
        m_Strip->SetLayer(&m_Layer);
    }
    void TearDown() override
    {
        // The strip goes first: it holds a plain pointer to the screen, whose data is dropped
        // next. The folders are reset only when nothing that was read from them is left.
        m_Strip.reset();
        m_Layer.m_Data.reset();
        test::DataSetFolders::Get().Reset();
    }

    std::vector<BuyCategory> Categories() const
    {
        std::vector<BuyCategory> categories;
        for (const auto& tab : m_Strip->GetTabs())
            categories.push_back(tab->GetCategory());
        return categories;
    }
    std::vector<bool> Selected() const
    {
        std::vector<bool> selected;
        for (const auto& tab : m_Strip->GetTabs())
            selected.push_back(tab->IsSelected());
        return selected;
    }

    // Declared first so that it is destroyed last, after the screen and the strip. The strip in
    // turn comes after the screen it points to and is destroyed before it.
    LayoutFactoryTestApplication m_Application{std::initializer_list<UILayoutFactory::TypeName>{}};
    ScriptedTabLayer m_Layer;
    std::shared_ptr<BuildModeCategoryTabScrollable> m_Strip;
};

TEST_F(BuildModeCategoryTabStrip, AMenuTabChoosesTheAskedCategoryElseTheFirstEnabledOne)
{
    // m_Enabled lists the expected flags in strip order: kitchen, living, social.
    struct Case {
        const char* m_Name;
        std::set<uint64_t> m_Guided;
        BuyCategory m_Asked;
        BuyCategory m_Chosen;
        std::vector<bool> m_Enabled;
    };
    const Case cases[] = {
        {"the asked category", {}, kStripLiving, kStripLiving, {true, true, true}},
        {"not in the strip: the first", {}, kStripFloors, kStripKitchen, {true, true, true}},
        {"a guide wins over the asked", {kStripSocial.GetBits()}, kStripKitchen, kStripSocial, {false, false, true}},
        {"two guides, the asked one", {kStripKitchen.GetBits(), kStripSocial.GetBits()}, kStripSocial, kStripSocial, {true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        m_Layer.m_Guided = c.m_Guided;
        // One strip serves all the cases, so the clicks of the case before must be dropped for the
        // exact comparison below.
        m_Layer.m_Clicks.clear();
        ASSERT_TRUE(m_Strip->Populate(Symbol("BUTTON_TAB_ITEMS"), c.m_Asked));
        EXPECT_EQ(Categories(), (std::vector<BuyCategory>{kStripKitchen, kStripLiving, kStripSocial}));
        std::vector<bool> enabled;
        for (const auto& tab : m_Strip->GetTabs())
            enabled.push_back(tab->IsEnabled());
        EXPECT_EQ(enabled, c.m_Enabled);
        // Exactly one click: Populate presses the chosen button itself, and the screen hears of it
        // once.
        EXPECT_EQ(m_Layer.m_Clicks, std::vector<BuyCategory>{c.m_Chosen});
        EXPECT_EQ(m_Strip->GetSelectedCategory(), c.m_Chosen);
        for (const auto& tab : m_Strip->GetTabs())
            EXPECT_EQ(tab->IsSelected(), tab->GetCategory() == c.m_Chosen);
        // Still three after each case, which shows that Populate clears the list and does not add
        // to it.
        EXPECT_EQ(m_Strip->GetList()->GetItemCount(), 3u);
        // The scrolled node is set by the first Populate only; later ones refill the same list.
        EXPECT_EQ(m_Strip->GetScrolledNode(), m_Strip->GetList());
    }
    // Tabs are named by their titles and take their layout by category.
    EXPECT_STREQ(m_Strip->GetTabs()[2]->GetIdentifier().c_str(), "STRING_SOCIAL");
    EXPECT_EQ(m_Strip->GetTabs()[2]->GetTitle(), Symbol("STRING_SOCIAL"));
}

TEST_F(BuildModeCategoryTabStrip, WithNothingEnabledTheFirstButtonIsPressedAnywayAndNeverSelected)
{
    // Floors is a house tab, so under "Items" the guide leaves kitchen, living and social all
    // disabled and no category can be chosen.
    m_Layer.m_Guided = {kStripFloors.GetBits()};
    ASSERT_TRUE(m_Strip->Populate(Symbol("BUTTON_TAB_ITEMS"), kStripLiving));
    EXPECT_EQ(m_Layer.m_Clicks, std::vector<BuyCategory>{kStripKitchen}) << "the screen hears the first category";
    // The press skips disabled buttons when it sets the selection, so even the pressed kitchen
    // button stays unselected.
    EXPECT_EQ(Selected(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(m_Strip->GetSelectedCategory(), kStripLiving) << "the asked one stays recorded";

    m_Layer.m_Clicks.clear();
    // With no buttons there is nothing to press, so Populate returns false and the screen hears
    // nothing.
    EXPECT_FALSE(m_Strip->Populate(Symbol("BUTTON_TAB_GARDEN"), kStripLiving)) << "only a locked tab";
    EXPECT_TRUE(m_Strip->GetTabs().empty());
    EXPECT_EQ(m_Strip->GetList()->GetItemCount(), 0u);
    EXPECT_TRUE(m_Layer.m_Clicks.empty());
}

TEST_F(BuildModeCategoryTabStrip, TheInventoryListsStoredCategoriesIgnoresGuidesAndNeverPulsesItsOwnTab)
{
    m_Layer.m_Stored = {kStripKitchen.GetBits(), kStripInventory.GetBits()};
    // This guide would disable both kitchen tabs under any other menu tab; the inventory does not
    // ask IsDisabled at all.
    m_Layer.m_Guided = {kStripFloors.GetBits()};
    m_Layer.m_Pulse = true;
    ASSERT_TRUE(m_Strip->Populate(Symbol("BUTTON_TAB_INVENTORY"), kStripInventory));
    // Both kitchen tabs hold stored items, whatever their kind.
    EXPECT_EQ(Categories(), (std::vector<BuyCategory>{kStripKitchen, kStripInventory, kStripKitchen}));
    for (const auto& tab : m_Strip->GetTabs())
        EXPECT_TRUE(tab->IsEnabled());
    // Only the inventory's own tab matches the asked category, so the kitchen tabs before and
    // after it are not pressed.
    EXPECT_EQ(m_Layer.m_Clicks, std::vector<BuyCategory>{kStripInventory});
    EXPECT_EQ(ClipReader::IdleClip(*m_Strip->GetTabs()[0]), qf::Symbol("ATTENTION"));
    EXPECT_EQ(ClipReader::IdleClip(*m_Strip->GetTabs()[2]), qf::Symbol("ATTENTION"));
    EXPECT_EQ(ClipReader::IdleClip(*m_Strip->GetTabs()[1]), qf::Symbol("ACTIVE")) << "selected, never pulsed";
    // While the tab is selected its active clip hides whether it was pulsed. Moving the selection
    // away brings back the unselected look, and "IDLE" instead of "ATTENTION" proves that it was
    // not.
    m_Strip->SetCategorySelected(kStripKitchen);
    EXPECT_EQ(ClipReader::IdleClip(*m_Strip->GetTabs()[1]), qf::Symbol("IDLE"));
}

TEST_F(BuildModeCategoryTabStrip, TwoTabsOfOneCategoryAreBothPressedAndPulsesSkipDisabledButtons)
{
    m_Layer.m_Stored = {kStripKitchen.GetBits()};
    ASSERT_TRUE(m_Strip->Populate(Symbol("BUTTON_TAB_INVENTORY"), kStripKitchen));
    // One click for each of the two kitchen tabs. The first press selects tab 0; the second
    // deselects it and selects tab 1.
    EXPECT_EQ(m_Layer.m_Clicks, (std::vector<BuyCategory>{kStripKitchen, kStripKitchen}));
    EXPECT_EQ(Selected(), (std::vector<bool>{false, true})) << "the last press wins the selection";

    m_Layer.m_Clicks.clear();
    m_Layer.m_Stored.clear();
    // Under "Items" this leaves living as the only enabled button: kitchen at 0 is disabled and
    // must not pulse, living at 1 is pulsed and then selected.
    m_Layer.m_Guided = {kStripLiving.GetBits()};
    m_Layer.m_Pulse = true;
    ASSERT_TRUE(m_Strip->Populate(Symbol("BUTTON_TAB_ITEMS"), kStripLiving));
    EXPECT_EQ(ClipReader::IdleClip(*m_Strip->GetTabs()[0]), qf::Symbol("IDLE")) << "disabled: no pulse";
    EXPECT_EQ(ClipReader::IdleClip(*m_Strip->GetTabs()[1]), qf::Symbol("ACTIVE"));
    // A disabled button reaches the screen but never gets selected.
    m_Strip->OnTabPressed(m_Strip->GetTabs()[0]);
    // Living comes from Populate, kitchen from the press on the disabled button.
    EXPECT_EQ(m_Layer.m_Clicks, (std::vector<BuyCategory>{kStripLiving, kStripKitchen}));
    // That press also took the selection from living, the one enabled button, while the recorded
    // category below stays living.
    EXPECT_EQ(Selected(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(m_Strip->GetSelectedCategory(), kStripLiving);
    // Without a screen a press only moves the selection.
    m_Strip->SetLayer(nullptr);
    m_Strip->OnTabPressed(m_Strip->GetTabs()[1]);
    // Still the two clicks from before: the third press had no screen to go to.
    EXPECT_EQ(m_Layer.m_Clicks.size(), 2u);
    EXPECT_EQ(Selected(), (std::vector<bool>{false, true, false}));
}

TEST(BuildModeCategoryTabLayout, TheLayoutFollowsTheCategory)
{
    // Covers the three exact matches, three categories caught by BuildModeDummyMask, and plain
    // ones. Social with kitchen shows that an exact match is needed: it contains the social bits
    // but does not equal social.
    struct Case {
        BuyCategory m_Category;
        const char* m_Layout;
    } cases[] = {
        {kStripSocial, "btn_hud_store_tab_social"},
        {BuyCategory(BuyCategory::BestSellers), "btn_hud_store_tab_bestseller"},
        {BuyCategory(BuyCategory::Specials), "btn_hud_store_tab_specials"},
        {BuyCategory(BuyCategory::Construction), "btn_hud_store_tab_action"},
        {kStripInventory, "btn_hud_store_tab_action"},
        {BuyCategory(BuyCategory::Move), "btn_hud_store_tab_action"},
        {kStripSocial | kStripKitchen, "btn_hud_store_tab"},
        {kStripFloors, "btn_hud_store_tab"},
        {kStripKitchen, "btn_hud_store_tab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Layout);
        EXPECT_STREQ(BuildModeCategoryTabScrollable::TabLayoutName(c.m_Category).c_str(), c.m_Layout);
    }
}

TEST(BuildModeCategoryTabSetup, ATabTakesItsCategoryTitleAndClipsAndPulsesOnlyWhileUnselected)
{
    // Built without a layout and without a thumbnail child, so Setup must manage with an icon name
    // and nowhere to show it.
    auto tab = std::make_shared<BuildModeCategoryTab>(Symbol("TAB"), nullptr);
    BuildModeData::CategoryTabData data;
    data.m_Category = kStripLiving;
    data.m_Title = Symbol("STRING_LIVING");
    data.m_Icon = "icon_living";
    tab->Setup(data);
    EXPECT_EQ(tab->GetCategory(), kStripLiving);
    EXPECT_EQ(tab->GetTitle(), Symbol("STRING_LIVING"));
    EXPECT_EQ(ClipReader::IdleClip(*tab), qf::Symbol("IDLE"));
    tab->SetSelected(true);
    // Pulsing a selected tab changes only the look it will have once deselected, so the active
    // clip is still there on the next line and "ATTENTION" appears after SetSelected(false).
    tab->Pulse();
    EXPECT_EQ(ClipReader::IdleClip(*tab), qf::Symbol("ACTIVE"));
    tab->SetSelected(false);
    EXPECT_EQ(ClipReader::IdleClip(*tab), qf::Symbol("ATTENTION"));
}

} // namespace
} // namespace qf::app

namespace qf::app {
namespace {

TEST(BuildModeCategoryTabSetup, OnlyANamedIconOfAnOrdinaryCategoryReplacesTheLayoutsPicture)
{
    // The icon name belongs to no pack, so the cases test whether Setup touches the picture and
    // not whether an icon can be loaded.
    struct Case {
        const char* m_Name;
        BuyCategory m_Category;
        const char* m_Icon;
        bool m_LayoutPictureKept;
    } cases[] = {
        {"an ordinary category with an icon", kStripKitchen, "icon_not_in_any_pack", false},
        {"no icon name", kStripKitchen, "", true},
        {"the specials", BuyCategory(BuyCategory::Specials), "icon_not_in_any_pack", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        auto tab = std::make_shared<BuildModeCategoryTab>(Symbol("TAB"), nullptr);
        auto thumbnail = std::make_shared<Thumbnail>(nullptr);
        // The identifiers matter: the thumbnail and its picture are found by name, as in a real
        // layout.
        thumbnail->SetIdentifier(qf::Symbol("THUMBNAIL"));
        auto picture = std::make_shared<scene2d_new::Sprite>(nullptr);
        picture->SetIdentifier(qf::Symbol("IMAGE"));
        thumbnail->AppendChild(picture);
        tab->AppendChild(thumbnail);
        // Makes sure that the thumbnail has taken the sprite as its icon; otherwise the check
        // after Setup would say nothing.
        ASSERT_EQ(thumbnail->GetIcon(), picture);
        BuildModeData::CategoryTabData data;
        data.m_Category = c.m_Category;
        data.m_Icon = c.m_Icon;
        tab->Setup(data);
        // Kept means the same sprite and still visible; either swapping it or hiding it counts as
        // replaced.
        EXPECT_EQ(thumbnail->GetIcon() == picture && picture->GetVisible(), c.m_LayoutPictureKept);
    }
}

} // namespace
} // namespace qf::app
