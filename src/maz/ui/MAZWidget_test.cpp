// The character-creation panel widget over the published screen layout and
// the real layer: panels registered by age, each mode's tabs and buttons,
// a panel switch (lists of the shown panel only, packs, pooled items, the
// two-update input block), item ids, and the outfit the Zeb wears selected.
#include "maz/ui/MAZWidget.h"

#include "maz/ui/MAZLayerTestSupport.h"

#include "MessageBoxTestSupport.h"
#include "RecordingNotificationDirector.h"

#include "maz/MAZEditorUI.h"
#include "maz/ui/MAZListItemOutfit.h"
#include "maz/ui/MAZListItemPart.h"
#include "maz/ui/MAZPanelDNA.h"
#include "maz/ui/MAZPanelPersonality.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/scene2dnew/TextNode.h"
#include "toolkit/MAZPanel.h"
#include "toolkit/MAZPanelTab.h"
#include "toolkit/Scrollable.h"
#include "toolkit/UIList.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using MAZWidgetScreen = test::MAZLayerScreenFixture;

// A node that is missing and a node that is hidden both give false, so the callers can ask about a
// button without first checking that the layout has it.
bool Shown(MAZWidget& widget, const char* name)
{
    const auto node = widget.GetNode(CString(name));
    return node && node->GetVisible();
}

// The ids keep the order of the children, so comparing two results checks the order and the number
// of items as well as which ones are there.
std::vector<std::string> ItemIds(const UIList& list)
{
    std::vector<std::string> ids;
    for (const auto& child : list.GetChildren())
        ids.emplace_back(child->GetIdentifier().c_str());
    return ids;
}

// Null stands for an unregistered category, an unknown list id and a record without a list alike.
// The pointer is borrowed from the widget's record, so it must not be used once the widget is
// gone.
UIList* ListOf(const MAZWidget& widget, SymbolConstant category, SymbolConstant listId)
{
    const auto panel = widget.GetPanels().find(Symbol(category));
    if (panel == widget.GetPanels().end())
        return nullptr;
    MAZWidgetBase::ListData* record = panel->second.FindList(Symbol(listId));
    return record != nullptr ? record->m_List.get() : nullptr;
}

TEST(MAZWidget, AnItemIdIsThePartAndColourJoined)
{
    struct Case {
        const char* m_Part;
        const char* m_Color;
        const char* m_Id;
    };
    // The join has no separator: "tee" and "torso_white" give "teetorso_white". An empty colour
    // leaves the part's name alone, and two empty names give the empty id.
    const Case cases[] = {
        {"tee", "torso_white", "teetorso_white"},
        {"tee", "", "tee"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Id);
        EXPECT_EQ(MAZWidget::CreateButtonID(Symbol(c.m_Part), Symbol(c.m_Color)), Symbol(c.m_Id));
    }
}

TEST_F(MAZWidgetScreen, EachModeGetsItsTabsButtonsAndFirstPanel)
{
    const char* const allTabs[] = {"CATEGORY_HAIR_AND_FACE", "CATEGORY_TOPS", "CATEGORY_PANTS", "CATEGORY_SHOES",
                                   "CATEGORY_OUTFIT"};
    struct Case {
        const char* m_Name;
        int m_Mode;
        bool m_Shop;
        bool m_Delete;
        bool m_Back;
        const char* m_FirstPanel;
    };
    // The modes are flags that combine. Coming from the game brings the back button, the new-Zeb
    // flag takes the delete button away again, and the clothes-only flag keeps both but swaps the
    // first panel from DNA to tops.
    const Case cases[] = {
        {"a new game's first Zeb", MAZLayer::kModeFirstZeb, false, false, false, "CATEGORY_DNA"},
        {"an edit from the game", MAZLayer::kModeFromGame, false, true, true, "CATEGORY_DNA"},
        {"a new household member", MAZLayer::kModeFromGame | MAZLayer::kModeNewZeb, false, false, true,
         "CATEGORY_DNA"},
        {"the clothes shop", MAZLayer::kModeFromGame | MAZLayer::kModeClothesOnly, true, true, true, "CATEGORY_TOPS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // The fixture's stack outlives each pass, so the screen of the previous case is removed
        // before the next one opens.
        m_Stack.Clear();
        const std::shared_ptr<MAZLayer> screen = Open(c.m_Mode);
        const std::shared_ptr<MAZWidget> widget = screen->GetMAZWidget();
        ASSERT_TRUE(widget);
        UIListSelector& tabs = widget->GetTabSelector();
        for (const char* tab : allTabs)
            EXPECT_TRUE(tabs.HasItem(Symbol(tab))) << tab;
        // The DNA tab is there in the shop too, disabled and not selectable.
        const auto dnaTab = widget->GetCastNodeNoCreate<MAZPanelTab>(CString("CATEGORY_DNA"));
        ASSERT_TRUE(dnaTab);
        EXPECT_EQ(dnaTab->IsEnabled(), !c.m_Shop);
        // The tab's node and the selector's item are separate things: in the shop the node is
        // still found above, while the selector must not know the DNA category, and no DNA panel
        // may exist.
        EXPECT_EQ(tabs.HasItem(Symbol(CATEGORY_DNA)), !c.m_Shop);
        EXPECT_EQ(widget->GetDNAPanel() != nullptr, !c.m_Shop);
        EXPECT_EQ(widget->GetCurrentPanel(), Symbol(c.m_FirstPanel));

        // The shop shows the Zeb's name in place of the random and personality buttons, so these
        // three expectations turn on the same flag in opposite directions.
        EXPECT_EQ(Shown(*widget, "BUTTON_RANDOM"), !c.m_Shop);
        EXPECT_EQ(Shown(*widget, "ZEB_NAME"), c.m_Shop);
        EXPECT_EQ(Shown(*widget, "BTN_PERSONALITY"), !c.m_Shop);
        EXPECT_EQ(Shown(*widget, "BTN_DELETE"), c.m_Delete);
        EXPECT_EQ(Shown(*widget, "BTN_BACK"), c.m_Back);
        // The back key presses the back shown (the silent one too).
        const auto back = widget->GetCastNodeNoCreate<UIButton>(CString("BTN_BACK"));
        EXPECT_EQ(back && back->IsBackButton(), c.m_Back);
        EXPECT_TRUE(Shown(*widget, "BTN_ACCEPT"));

        // Exactly the current panel shows; every panel blocks the touches it takes.
        for (const auto& entry : widget->GetPanels()) {
            // A category can have an entry in the map without a panel of its own; there is nothing
            // to show or block then.
            if (!entry.second.m_Panel)
                continue;
            SCOPED_TRACE(entry.first.c_str());
            EXPECT_EQ(entry.second.m_Panel->GetVisible(), entry.first == Symbol(c.m_FirstPanel));
            const auto panel = std::dynamic_pointer_cast<LayoutWidget>(entry.second.m_Panel);
            ASSERT_TRUE(panel);
            EXPECT_TRUE(panel->IsBlocking());
        }
    }
}

// The rows of a list's items, by their tops, and whether every item lies
// inside the scroller that shows the list.
struct ListRows {
    // Items of one row share the same top, and a set keeps equal values once, so its size is the
    // number of rows: tops of 0, 0, 80 and 80 count as two.
    std::set<float> m_Tops;
    bool m_InsideScroller = true;
};

// An empty list gives no rows and still counts as inside its scroller, so a caller has to check
// the number of rows too.
ListRows RowsOf(const UIList& list)
{
    ListRows rows;
    const scene2d_new::Node* viewport = list.GetParent();
    // A list without a parent gets a height of zero, so an item reaching more than half a unit
    // below the list's top is then reported as outside.
    const float height = viewport != nullptr ? viewport->GetBottom() - viewport->GetTop() : 0.0f;
    for (const auto& child : list.GetChildren()) {
        rows.m_Tops.insert(child->GetTop());
        // The bottom is measured from the list's own top, so where the list stands on the screen
        // does not matter. The half unit absorbs rounding: in a scroller 200 high, a bottom at
        // 200.4 passes and one at 200.6 does not.
        if (child->GetBottom() - list.GetTop() > height + 0.5f)
            rows.m_InsideScroller = false;
    }
    return rows;
}

// Each age has its own screen: a tween's head panel sets the head row and
// the eye colours side by side over a hair grid two items high, all inside
// the panel (the grown-ups' panel had no room for the grid's second row); a
// toddler's hair-and-face panel is the hair grid, two items high (a toddler has one face; the grown-ups' head row and
// one-row hair list read as one picture and then three), a baby has four
// tabs and chooses its eye colour beside its outfits.
TEST_F(MAZWidgetScreen, EachAgeGetsItsOwnTabsAndPanels)
{
    struct Case {
        const char* m_Name;
        // The age is kept as a pointer to the shared constant because the check of the head
        // panel's id further down compares addresses, not names.
        const Symbol* m_Age;
        const Symbol* m_Sex;
        std::vector<const char*> m_Tabs;
        // Where the eye colours are chosen.
        const char* m_EyePanel;
        bool m_HeadListShown;
        size_t m_HairRows;
    };
    const std::vector<const char*> six = {"CATEGORY_DNA", "CATEGORY_HAIR_AND_FACE", "CATEGORY_TOPS",
                                          "CATEGORY_PANTS", "CATEGORY_SHOES", "CATEGORY_OUTFIT"};
    // The last three columns are the panel with the eye colours, whether the head list is shown,
    // and the rows of the hair list. The baby's row differs most: no pants or shoes tab, and the
    // eyes on the outfit panel.
    const Case cases[] = {
        {"a grown-up", &MAZDescription::AgeAdult, &MAZDescription::SexFemale, six, "CATEGORY_HAIR_AND_FACE", true, 1},
        {"a tween", &MAZDescription::AgeTween, &MAZDescription::SexMale, six, "CATEGORY_HAIR_AND_FACE", true, 2},
        {"a toddler", &MAZDescription::AgeToddler, &MAZDescription::SexMale, six, "CATEGORY_HAIR_AND_FACE", false, 2},
        {"a baby", &MAZDescription::AgeInfant, &MAZDescription::SexFemale,
         {"CATEGORY_DNA", "CATEGORY_HAIR_AND_FACE", "CATEGORY_TOPS", "CATEGORY_OUTFIT"}, "CATEGORY_OUTFIT", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        m_Stack.Clear();
        const std::shared_ptr<MAZLayer> screen = Open(MAZLayer::kModeFromGame, *c.m_Age, *c.m_Sex);
        const std::shared_ptr<MAZWidget> widget = screen->GetMAZWidget();
        ASSERT_TRUE(widget);
        // All six names are tried for each age and the hits compared as a set, so a tab too many
        // fails just like one missing: a baby must not have CATEGORY_PANTS or CATEGORY_SHOES.
        std::set<std::string> tabs;
        for (const char* tab : six) {
            if (widget->GetTabSelector().HasItem(Symbol(tab)))
                tabs.insert(tab);
        }
        EXPECT_EQ(tabs, std::set<std::string>(c.m_Tabs.begin(), c.m_Tabs.end()));

        // Lists are filled only while their panel is shown, so the panel with the eye colours has
        // to be opened before the swatches can be counted.
        widget->ShowPanel(Symbol(c.m_EyePanel));
        const std::shared_ptr<UIList>& eyes = widget->GetEyeColorList();
        ASSERT_TRUE(eyes);
        EXPECT_FALSE(eyes->GetChildren().empty());
        const auto eyePanel = widget->GetPanels().find(Symbol(c.m_EyePanel));
        ASSERT_NE(eyePanel, widget->GetPanels().end());
        bool eyesInPanel = false;
        // The list sits inside a scroller, not directly on the panel, so the walk climbs through
        // all the parents and accepts the panel at any height above the list.
        for (const scene2d_new::Node* node = eyes.get(); node != nullptr; node = node->GetParent())
            eyesInPanel = eyesInPanel || node == eyePanel->second.m_Panel.get();
        EXPECT_TRUE(eyesInPanel) << "the eye colours sit on " << c.m_EyePanel;

        // For the baby this leaves the outfit panel; for the other ages it is the panel already
        // opened for the eye colours.
        widget->ShowPanel(Symbol(CATEGORY_HAIR_AND_FACE));
        UIList* head = ListOf(*widget, CATEGORY_HAIR_AND_FACE, LIST_HEAD);
        UIList* hair = ListOf(*widget, CATEGORY_HAIR_AND_FACE, LIST_HAIR);
        ASSERT_TRUE(head && hair);
        // The head list exists for every age, as the assertion above demands. Where it is not
        // shown it hangs under no parent, and that is what tells the two cases apart.
        EXPECT_EQ(head->GetParent() != nullptr, c.m_HeadListShown);
        ASSERT_NE(hair->GetParent(), nullptr);
        // As its draw does, the scroller gives the list its extent and packs it.
        const auto scroller = widget->GetCastNodeNoCreate<Scrollable>(CString("LIST_HAIR"));
        ASSERT_TRUE(scroller);
        scroller->Repack();
        const ListRows rows = RowsOf(*hair);
        // The number of items is printed on failure because a wrong row count can come from too
        // few items as well as from wrong packing.
        EXPECT_EQ(rows.m_Tops.size(), c.m_HairRows) << hair->GetChildren().size() << " hair items";
        EXPECT_TRUE(rows.m_InsideScroller);
        // Every list of the panel lies inside it.
        const auto panel =
            std::dynamic_pointer_cast<LayoutWidget>(widget->GetPanels().at(Symbol(CATEGORY_HAIR_AND_FACE)).m_Panel);
        ASSERT_TRUE(panel);
        EXPECT_EQ(Symbol(panel->GetIdentifier()), Symbol(c.m_Age == &MAZDescription::AgeTween ? "MAZ_PANEL_HEAD_TWEEN" : "MAZ_PANEL_HEAD"));
        for (const char* name : {"LIST_HEAD", "LIST_HAIR", "LIST_EYECOLOR"}) {
            const auto list = panel->GetCastNodeNoCreate<Scrollable>(CString(name));
            // The panel of an age need not hold all three lists: a baby's eye colours, for one,
            // are on the outfit panel. Only the lists found here have to fit.
            if (!list)
                continue;
            SCOPED_TRACE(name);
            EXPECT_GE(list->GetTop(), panel->GetTop());
            EXPECT_LE(list->GetBottom(), panel->GetBottom());
            EXPECT_GE(list->GetLeft(), panel->GetLeft());
            EXPECT_LE(list->GetRight(), panel->GetRight());
        }
    }
}

// The tab strip is too narrow for every title at once: only the active tab
// shows its title, on one line (a wrapped "Outfits" spilled out of its tab),
// and the screen has no strip of its own across its foot.
TEST_F(MAZWidgetScreen, OnlyTheActiveTabShowsItsTitleOnOneLine)
{
    const std::shared_ptr<MAZLayer> screen = Open(MAZLayer::kModeFromGame);
    const std::shared_ptr<MAZWidget> widget = screen->GetMAZWidget();
    ASSERT_TRUE(widget);
    EXPECT_FALSE(widget->GetCastNodeNoCreate<scene2d_new::Node>(CString("LISTS")));

    const char* const tabs[] = {"CATEGORY_DNA",   "CATEGORY_HAIR_AND_FACE", "CATEGORY_TOPS",
                                "CATEGORY_PANTS", "CATEGORY_SHOES",         "CATEGORY_OUTFIT"};
    // The title is looked up inside its own tab, since every tab has a node called TITLE_ACTIVE. A
    // missing tab and a missing title both give null, which the callers assert against.
    auto titleOf = [&widget](const char* tab) -> std::shared_ptr<scene2d_new::Text> {
        const auto node = widget->GetCastNodeNoCreate<MAZPanelTab>(CString(tab));
        return node ? node->GetCastNodeNoCreate<scene2d_new::Text>(CString("TITLE_ACTIVE")) : nullptr;
    };
    // A tap on the outfit tab, as the tab strip takes it.
    const auto outfitTab = widget->GetCastNodeNoCreate<MAZPanelTab>(CString("CATEGORY_OUTFIT"));
    ASSERT_TRUE(outfitTab);
    // The click goes through the selector instead of ShowPanel, so the test covers the path from
    // the tab to the panel as well as the change of the active tab.
    widget->GetTabSelector().ItemClicked(outfitTab.get());
    EXPECT_EQ(widget->GetCurrentPanel(), Symbol(CATEGORY_OUTFIT));
    const std::shared_ptr<scene2d_new::Text> outfitTitle = titleOf("CATEGORY_OUTFIT");
    ASSERT_TRUE(outfitTitle);
    // The title fades in over several updates. The loop stops at full opacity and gives up after
    // 200 steps of 16, 3200 in all; a title that never gets there then fails the alpha check
    // below.
    for (int frame = 0; frame < 200 && outfitTitle->GetColor().m_A != 255; ++frame)
        m_Stack.OnUpdate(Timestep(16));
    for (const char* tab : tabs) {
        SCOPED_TRACE(tab);
        const std::shared_ptr<scene2d_new::Text> title = titleOf(tab);
        ASSERT_TRUE(title);
        EXPECT_EQ(title->GetOverflow(), scene2d_new::Text::OverflowNone);
        // By the time the outfit title is fully opaque the others must be fully transparent,
        // including that of the DNA tab, which was active when the screen opened.
        EXPECT_EQ(title->GetColor().m_A, std::string(tab) == "CATEGORY_OUTFIT" ? 255 : 0);
    }
}

TEST_F(MAZWidgetScreen, OnlyPanelsOfTheZebsAgeAreAppendedAndTheKeyFallsBackToTheId)
{
    const std::shared_ptr<MAZLayer> screen = Open(MAZLayer::kModeFromGame);
    // A widget without a layout starts with no panels, so the map afterwards holds only what the
    // four appended children put there.
    MAZWidget widget(nullptr);
    // Appending compares a panel's age with that of the edited Zeb, so the editor has to be in
    // place before the first child is added.
    widget.SetEditor(screen->GetMAZEditor());
    using scene2d_new::layouts::LayoutEntity;
    using scene2d_new::layouts::SubLayoutEntity;
    // A null category or age leaves that property unset on the entity, which is different from
    // setting it to an empty text. The properties are written before the panel is built from the
    // entity.
    const auto panel = [](const char* id, const char* category, const char* age) {
        auto entity = std::make_shared<SubLayoutEntity>(LayoutEntity::EntityLayoutRoot);
        if (category != nullptr)
            entity->SetProperty(CString("Category"), CString(category));
        if (age != nullptr)
            entity->SetProperty(CString("Age"), CString(age));
        auto made = std::make_shared<MAZPanel>(entity);
        made->SetIdentifier(qf::Symbol(id));
        return made;
    };
    const auto childHead = panel("MAZ_PANEL_HEAD_TWEEN", "CATEGORY_HAIR_AND_FACE", "child");
    const auto adultHead = panel("MAZ_PANEL_HEAD", "CATEGORY_HAIR_AND_FACE", "adult");
    const auto tops = panel("MAZ_PANEL_TOPS", nullptr, nullptr);
    const auto plain = panel("SOMETHING_ELSE", "CATEGORY_PANTS", nullptr);
    for (const auto& child : {childHead, adultHead, tops, plain})
        widget.AppendChild(child);

    // The two head panels share one category, so refusing the child's is what keeps the category
    // free for the adult's; the map must end up with the adult's panel under it.
    EXPECT_EQ(childHead->GetParent(), nullptr) << "another age's panel is not appended";
    EXPECT_EQ(adultHead->GetParent(), &widget);
    EXPECT_EQ(plain->GetParent(), &widget);
    const MAZWidget::PanelMap& panels = widget.GetPanels();
    ASSERT_EQ(panels.count(Symbol(CATEGORY_HAIR_AND_FACE)), 1u);
    EXPECT_EQ(panels.at(Symbol(CATEGORY_HAIR_AND_FACE)).m_Panel, adultHead);
    ASSERT_EQ(panels.count(Symbol(MAZ_PANEL_TOPS)), 1u) << "no Category: the panel's own id";
    EXPECT_EQ(panels.count(Symbol(CATEGORY_PANTS)), 0u) << "only the panel ids register";
    EXPECT_FALSE(adultHead->GetVisible());
    EXPECT_TRUE(adultHead->IsBlocking());
    // This panel has a Category but not one of the known panel ids, so it is treated as an
    // ordinary child: appended, left visible and not registered.
    EXPECT_TRUE(plain->GetVisible());

    // A category without panel changes nothing.
    widget.ShowPanel(Symbol(CATEGORY_PANTS));
    // With no panel registered for the category, the switch must stop before it changes anything:
    // the current panel stays empty and the touch block is not started.
    EXPECT_EQ(widget.GetCurrentPanel(), Symbol());
    EXPECT_EQ(widget.GetPanelSwitchCounter(), 0);
}

TEST_F(MAZWidgetScreen, APanelSwitchFillsOnlyTheShownListsWithPooledItemsAndHoldsTouchesForTwoUpdates)
{
    const std::shared_ptr<MAZLayer> screen = Open(MAZLayer::kModeFromGame);
    const std::shared_ptr<MAZWidget> widget = screen->GetMAZWidget();
    ASSERT_TRUE(widget);
    // Opening the screen may already have cleared the object cache, so the count is taken here and
    // the switch is expected to add exactly one.
    const int clears = m_Application.m_ObjectCacheClears;
    widget->ShowPanel(Symbol(CATEGORY_TOPS));
    EXPECT_EQ(widget->GetCurrentPanel(), Symbol(CATEGORY_TOPS));
    EXPECT_EQ(m_Application.m_ObjectCacheClears, clears + 1);
    const std::string root = screen->GetMAZLayerSetup().GetTexturePackRoot().c_str();
    // Only the pack of the panel now shown may be loaded. Its name is built from the texture pack
    // root and the body part, so the tops panel asks for the one ending in _torso.
    ASSERT_EQ(widget->GetLoadedThumbnailPacks().size(), 1u);
    EXPECT_EQ(std::string(widget->GetLoadedThumbnailPacks()[0].c_str()),
              "/published/texturepacks_thumbnails/maz_" + root + "_torso.m3g");

    UIList* torso = ListOf(*widget, CATEGORY_TOPS, LIST_TORSO);
    UIList* legs = ListOf(*widget, CATEGORY_PANTS, LIST_LEGS);
    ASSERT_TRUE(torso && legs);
    EXPECT_TRUE(legs->GetChildren().empty()) << "a hidden panel's list stays empty";
    // The torso list: exactly the user-selectable shop items without a
    // pending unlock event, in table order, each a part-and-colour id.
    std::vector<std::string> expected;
    // The expected list is built from the layer's own item table with the same three conditions,
    // so the test does not depend on which items the published data holds.
    for (const MAZItem& item : *screen->GetItemList(MAZDescription::TorsoType)) {
        if (item.m_UserSelectable && item.m_UnlockEvent.IsEmpty() && MAZWidget::IsFromShop(item, Symbol(SHOP_MAZ)))
            expected.emplace_back(MAZWidget::CreateButtonID(item.m_Name, item.m_Color).c_str());
    }
    // Without this, a table with no matching item would compare equal to an empty list and the
    // test would prove nothing.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(ItemIds(*torso), expected);
    // What the Zeb wears is selected.
    const Symbol worn = MAZWidget::CreateButtonID(screen->GetSelectedPart(MAZDescription::TorsoType),
                                                  screen->GetPartSelectedColor(MAZDescription::TorsoType));
    ASSERT_TRUE(torso->GetSelectedItem());
    EXPECT_EQ(Symbol(torso->GetSelectedItem()->GetIdentifier()), worn);
    // A tap tries the part on: of the item's click handlers, one is the
    // widget's and none the item's own (the list's selection keeps its own).
    for (const auto& child : torso->GetChildren()) {
        const auto item = std::dynamic_pointer_cast<MAZListItemPart>(child);
        ASSERT_TRUE(item);
        int widgets = 0;
        for (const UIButton::ButtonEventHandler& handler : item->GetHandlers()) {
            // Handlers are told apart by their owner. Items come from a pool and are set up
            // repeatedly, so a count above one would mean that a tap tries the part on more than
            // once.
            widgets += handler.m_Owner == widget.get() ? 1 : 0;
            EXPECT_NE(handler.m_Owner, item.get());
        }
        EXPECT_EQ(widgets, 1);
        EXPECT_EQ(item->GetList().get(), torso);
    }

    // Touches wait two updates.
    EXPECT_EQ(widget->GetPanelSwitchCounter(), MAZWidget::kPanelSwitchUpdates);
    // The counter starts at kPanelSwitchUpdates and goes 1, 0, 0: two updates lift the block, and
    // the third shows that it stays at zero instead of going negative.
    widget->OnUpdate(Timestep(16));
    EXPECT_EQ(widget->GetPanelSwitchCounter(), 1);
    widget->OnUpdate(Timestep(16));
    EXPECT_EQ(widget->GetPanelSwitchCounter(), 0);
    widget->OnUpdate(Timestep(16));
    EXPECT_EQ(widget->GetPanelSwitchCounter(), 0);

    // Switching away returns the items to the pool; switching back takes them again.
    const size_t items = torso->GetChildren().size();
    // The number of tops is read before this switch because the switch empties the list.
    widget->ShowPanel(Symbol(CATEGORY_SHOES));
    EXPECT_TRUE(torso->GetChildren().empty());
    // With 12 tops handed back and 5 shoes taken out, 7 items stay free. The sum only works out if
    // nothing was free before and the shoes reuse returned items instead of making new ones.
    EXPECT_EQ(widget->GetItemPool().GetFreeCount(),
              items - ListOf(*widget, CATEGORY_SHOES, LIST_FEET)->GetChildren().size());
    EXPECT_EQ(std::string(widget->GetLoadedThumbnailPacks().back().c_str()),
              "/published/texturepacks_thumbnails/maz_" + root + "_feet.m3g");
    // Pooled items carry the ids of their last use, so getting the same ids in the same order
    // shows that each item was set up afresh.
    widget->ShowPanel(Symbol(CATEGORY_TOPS));
    EXPECT_EQ(ItemIds(*torso), expected);
}

TEST_F(MAZWidgetScreen, TheHeadPanelHasAnEyeSwatchPerChoosableEyeWithTheWornOneSelected)
{
    const std::shared_ptr<MAZLayer> screen = Open(MAZLayer::kModeFromGame);
    const std::shared_ptr<MAZWidget> widget = screen->GetMAZWidget();
    ASSERT_TRUE(widget);
    widget->ShowPanel(Symbol(CATEGORY_HAIR_AND_FACE));
    const std::shared_ptr<UIList>& eyes = widget->GetEyeColorList();
    ASSERT_TRUE(eyes);
    EXPECT_FALSE(eyes->GetChildren().empty());
    EXPECT_NE(eyes->GetParent(), nullptr) << "the swatches sit in LIST_EYECOLOR";
    ASSERT_TRUE(eyes->GetSelectedItem());
    // The worn eye is read from the left eye's type, and a swatch's id is the part's name alone,
    // unlike the torso items, whose ids have the colour appended.
    EXPECT_EQ(Symbol(eyes->GetSelectedItem()->GetIdentifier()), screen->GetSelectedPart(MAZDescription::LeftEyeType));
    EXPECT_FALSE(ItemIds(*ListOf(*widget, CATEGORY_HAIR_AND_FACE, LIST_HAIR)).empty());
    EXPECT_FALSE(ItemIds(*ListOf(*widget, CATEGORY_HAIR_AND_FACE, LIST_HEAD)).empty());
}

TEST_F(MAZWidgetScreen, TheOutfitListSelectsTheOutfitTheZebWearsCompletely)
{
    const std::shared_ptr<MAZLayer> screen = Open(MAZLayer::kModeFromGame);
    const std::shared_ptr<MAZWidget> widget = screen->GetMAZWidget();
    ASSERT_TRUE(widget);
    widget->ShowPanel(Symbol(CATEGORY_OUTFIT));
    const std::shared_ptr<UIList>& outfits = widget->GetOutfitList();
    ASSERT_TRUE(outfits);
    // This is a copy of the children, so the loop at the end walks the items as they were even
    // though a refresh runs in between.
    const auto children = outfits->GetChildren();
    ASSERT_FALSE(children.empty());
    // The last outfit is put on, not the first, so in a list of several a selection that merely
    // fell on the first item would not pass.
    const auto last = std::dynamic_pointer_cast<MAZListItemOutfit>(children.back());
    ASSERT_TRUE(last);
    // Wearing an outfit selects its item; the ids follow the outfit numbers.
    screen->SetOutfit(last->GetDescription());
    // The refresh is called directly, so the new selection can be read at once, without running an
    // update first.
    widget->RefreshSelections(MAZWidget::kUpdateSelectionSnap);
    ASSERT_TRUE(outfits->GetSelectedItem());
    const std::string base = screen->GetMAZLayerSetup().GetOutfitsBaseModel().c_str();
    // The id is the base model between fixed parts, followed by the outfit's number: index 3 gives
    // an id ending in _outfits_3.
    EXPECT_EQ(std::string(outfits->GetSelectedItem()->GetIdentifier().c_str()),
              "maz_" + base + "_outfits_" + std::to_string(last->GetDescription().m_ListIndex));
    // Starting at -1 lets an outfit with index 0 pass as the first. Equal neighbours are accepted
    // too; only a step down breaks the order.
    int previous = -1;
    for (const auto& child : children) {
        const auto outfit = std::dynamic_pointer_cast<MAZListItemOutfit>(child);
        ASSERT_TRUE(outfit);
        EXPECT_GE(outfit->GetDescription().m_ListIndex, previous) << "sorted by outfit number";
        previous = outfit->GetDescription().m_ListIndex;
    }
}

TEST_F(MAZWidgetScreen, ThePersonalityMenuListsThePersonasAndBackKeepsTheAcceptedOne)
{
    // The test needs a persona to switch to besides the accepted one, so at least two must be
    // defined.
    ASSERT_GE(m_Application.m_Traits.GetPersonas().size(), 2u);
    const std::shared_ptr<MAZLayer> screen = Open(MAZLayer::kModeFromGame);
    const std::shared_ptr<MAZWidget> widget = screen->GetMAZWidget();
    ASSERT_TRUE(widget);
    const std::shared_ptr<MAZPanelPersonality>& menu = widget->GetPersonalityPanel();
    ASSERT_TRUE(menu);
    const std::shared_ptr<UIList>& personas = menu->GetPersonaList();
    ASSERT_TRUE(personas);
    EXPECT_EQ(personas->GetChildren().size(), m_Application.m_Traits.GetPersonas().size());
    const Symbol accepted = menu->GetSelectedPersona();
    ASSERT_FALSE(accepted.IsEmpty());

    screen->StartPersonalityMenu();
    EXPECT_TRUE(menu->GetVisible());
    Symbol other;
    // The loop runs to its end, so the last persona that is not accepted wins: with A, B and C and
    // A accepted, the test goes on with C.
    for (const Persona& persona : m_Application.m_Traits.GetPersonas()) {
        if (persona.m_ID != accepted)
            other = persona.m_ID;
    }
    // Selecting in the list is only a proposal. Cancelling must close the menu, leave the accepted
    // persona as it was and move the list's selection back to it.
    personas->SelectItem(other);
    menu->CancelPersona();
    EXPECT_FALSE(menu->GetVisible());
    EXPECT_EQ(menu->GetSelectedPersona(), accepted);
    ASSERT_TRUE(personas->GetSelectedItem());
    EXPECT_EQ(Symbol(personas->GetSelectedItem()->GetIdentifier()), accepted);

    // Accept takes the list's selection and the button shows its name.
    personas->SelectItem(other);
    menu->AcceptPersona();
    EXPECT_EQ(menu->GetSelectedPersona(), other);
    // Accepting also has to reach the layer's trait keeper, not just the menu's own idea of the
    // selected persona.
    EXPECT_EQ(screen->GetTraitKeeper()->GetPersona(), other);
    EXPECT_TRUE(Shown(*widget, "BTN_PERSONALITY"));
}


TEST_F(MAZWidgetScreen, AContentUpdateRebuildsTheListsSoNoItemOutlivesItsRecord)
{
    const std::shared_ptr<MAZLayer> screen = Open(MAZLayer::kModeFromGame);
    const std::shared_ptr<MAZWidget> widget = screen->GetMAZWidget();
    ASSERT_TRUE(widget);
    widget->ShowPanel(Symbol(CATEGORY_TOPS));
    UIList* torso = ListOf(*widget, CATEGORY_TOPS, LIST_TORSO);
    ASSERT_TRUE(torso);
    const std::vector<std::string> before = ItemIds(*torso);
    ASSERT_FALSE(before.empty());

    // The update frees the items the list was made from.
    m_Application.m_Factory.ApplyDatabaseUpdate("/published/data/maz_modifications.sb");
    // A part put on reads every shown item's picture: from live records.
    screen->SetColoredPartType(MAZDescription::TorsoType, screen->GetSelectedPart(MAZDescription::TorsoType),
                               screen->GetPartSelectedColor(MAZDescription::TorsoType));
    // One update is all the widget gets to finish the rebuild; after it the list must show the
    // same ids as before.
    widget->OnUpdate(Timestep(16));
    EXPECT_EQ(ItemIds(*torso), before);
    // The table is fetched again here because the update replaced its records, so a pointer taken
    // earlier could not be used for the comparison.
    const vnstl::vector<MAZItem>* items = screen->GetItemList(MAZDescription::TorsoType);
    ASSERT_TRUE(items && !items->empty());
    for (const auto& child : torso->GetChildren()) {
        const auto item = std::dynamic_pointer_cast<MAZListItemPart>(child);
        ASSERT_TRUE(item);
        const MAZItem* record = item->GetMAZItem();
        // Equal ids cannot reveal a stale item, so the record's address is checked: it has to lie
        // within the live table's storage, from its first element up to but not including its end.
        // A null record fails as well.
        EXPECT_TRUE(record >= items->data() && record < items->data() + items->size())
            << child->GetIdentifier().c_str() << " points at a record the update freed";
    }
}

// A priced part asks before it is bought: no puts back what was worn and
// selects it again, even when the list was rebuilt or the screen closed
// while the box was open; yes buys it.
class MAZWidgetPurchase : public MAZWidgetScreen {
protected:
    // The recording director takes its place after the base fixture has set up and before a test
    // opens a screen, so each message box a test raises is recorded.
    void SetUp() override
    {
        MAZWidgetScreen::SetUp();
        m_Director = std::make_shared<RecordingNotificationDirector>();
        m_Application.m_Director = m_Director;
    }
    void TearDown() override { m_Application.m_Director.reset(); }

    std::shared_ptr<MessageBoxDialog> LastBox() const
    {
        // The newest box is the last one recorded. The static cast relies on the recorded boxes
        // being MessageBoxDialog objects, and null means that no box has been raised yet.
        const auto boxes = m_Director->GetMessageBoxes();
        return boxes.empty() ? nullptr : std::static_pointer_cast<MessageBoxDialog>(boxes.back());
    }
    // A torso item other than the one worn.
    static std::shared_ptr<MAZListItemPart> OtherTop(const MAZLayer& screen, UIList& torso)
    {
        const Symbol worn = MAZWidget::CreateButtonID(screen.GetSelectedPart(MAZDescription::TorsoType),
                                                      screen.GetPartSelectedColor(MAZDescription::TorsoType));
        // The first item in list order whose id differs from the worn one is taken. If only the
        // worn part is listed the result is null, which the callers assert against.
        for (const auto& child : torso.GetChildren()) {
            if (Symbol(child->GetIdentifier()) != worn)
                return std::dynamic_pointer_cast<MAZListItemPart>(child);
        }
        return nullptr;
    }

    std::shared_ptr<RecordingNotificationDirector> m_Director;
};

TEST_F(MAZWidgetPurchase, NoPutsBackTheWornPartEvenAfterTheListWasRebuilt)
{
    for (const bool rebuild : {false, true}) {
        SCOPED_TRACE(rebuild ? "the list rebuilt while the box was open" : "the same list");
        m_Stack.Clear();
        const std::shared_ptr<MAZLayer> screen = Open(MAZLayer::kModeFromGame);
        const std::shared_ptr<MAZWidget> widget = screen->GetMAZWidget();
        ASSERT_TRUE(widget);
        widget->ShowPanel(Symbol(CATEGORY_TOPS));
        UIList* torso = ListOf(*widget, CATEGORY_TOPS, LIST_TORSO);
        ASSERT_TRUE(torso);
        // Part and colour are copied before anything is tried on, since the layer's selection
        // changes during the test and these are the values that no has to bring back.
        const Symbol wornPart = screen->GetSelectedPart(MAZDescription::TorsoType);
        const Symbol wornColor = screen->GetPartSelectedColor(MAZDescription::TorsoType);
        const std::shared_ptr<MAZListItemPart> item = OtherTop(*screen, *torso);
        ASSERT_TRUE(item && item->GetMAZItem());
        const MAZItem& tried = *item->GetMAZItem();

        // The box is raised while the old part is still worn, and the new one is put on only
        // afterwards. What no restores must therefore be what was worn at the time of this call.
        widget->TryPurchasePart(item, MAZDescription::TorsoType, tried.m_Name, tried.m_Color);
        const std::shared_ptr<MessageBoxDialog> box = LastBox();
        ASSERT_TRUE(box);
        screen->SetColoredPartType(MAZDescription::TorsoType, tried.m_Name, tried.m_Color);
        // This makes sure the new part is really on; otherwise no would have nothing to undo and
        // the checks after it would pass by themselves.
        ASSERT_EQ(screen->GetSelectedPart(MAZDescription::TorsoType), tried.m_Name);
        if (rebuild) {
            // Leaving the panel returns the items to the pool and coming back takes them out
            // again, so the item the box was raised for may by now show another part.
            widget->ShowPanel(Symbol(CATEGORY_SHOES));
            widget->ShowPanel(Symbol(CATEGORY_TOPS));
        }
        ASSERT_TRUE(MessageBoxTestApplication::Click(*box, "BTN_NO"));
        EXPECT_EQ(screen->GetSelectedPart(MAZDescription::TorsoType), wornPart);
        EXPECT_EQ(screen->GetPartSelectedColor(MAZDescription::TorsoType), wornColor);
        // The list object itself survives the rebuild and only its children change, so the pointer
        // taken before the switch can still be used here.
        ASSERT_TRUE(torso->GetSelectedItem());
        EXPECT_EQ(Symbol(torso->GetSelectedItem()->GetIdentifier()), MAZWidget::CreateButtonID(wornPart, wornColor));
    }
}

TEST_F(MAZWidgetPurchase, YesBuysThePartAndANoAfterTheScreenClosedDoesNothing)
{
    std::shared_ptr<MAZLayer> screen = Open(MAZLayer::kModeFromGame);
    std::shared_ptr<MAZWidget> widget = screen->GetMAZWidget();
    ASSERT_TRUE(widget);
    widget->ShowPanel(Symbol(CATEGORY_TOPS));
    UIList* torso = ListOf(*widget, CATEGORY_TOPS, LIST_TORSO);
    ASSERT_TRUE(torso);
    std::shared_ptr<MAZListItemPart> item = OtherTop(*screen, *torso);
    ASSERT_TRUE(item && item->GetMAZItem());
    // A copy this time, so the names and prices used below do not depend on the item or its
    // record, while the test above only holds a reference.
    const MAZItem tried = *item->GetMAZItem();
    // Both balances are raised by the price plus 10, so the purchase is affordable whichever
    // currency the part is priced in and whatever the save held: a price of 50 adds 60.
    m_Save->SetMoney(m_Save->GetMoney() + tried.m_ZebcoinPrice + 10);
    m_Save->SetLifestylePoints(m_Save->GetLifestylePoints() + tried.m_LifestylePointPrice + 10);

    widget->TryPurchasePart(item, MAZDescription::TorsoType, tried.m_Name, tried.m_Color);
    std::shared_ptr<MessageBoxDialog> box = LastBox();
    ASSERT_TRUE(box);
    ASSERT_TRUE(MessageBoxTestApplication::Click(*box, "BTN_YES"));
    EXPECT_TRUE(item->IsAvailable()) << "a bought part shows owned";
    // Ownership is looked up by the type's name, the part and the colour together, so the part in
    // another colour would not satisfy this.
    EXPECT_TRUE(m_Save->GetInventory().HasClothing(MAZDescription::TorsoType.GetName(), tried.m_Name, tried.m_Color));

    widget->TryPurchasePart(item, MAZDescription::TorsoType, tried.m_Name, tried.m_Color);
    box = LastBox();
    ASSERT_TRUE(box);
    // The screen closes with the box still open; its no finds no widget.
    item.reset();
    // Every strong reference has to go, those to the item and the widget as well as the stack's
    // and the screen's, or the layer would live on. The torso pointer must not be used after this.
    widget.reset();
    m_Stack.Clear();
    screen.reset();
    // The cleared singleton shows that the layer is really gone, so the click below meets the
    // closed screen and not one kept alive by the test.
    ASSERT_EQ(MAZLayer::s_Singeton, nullptr);
    // The box is kept alive by the test's own pointer. Its button must still be found and pressed,
    // with the handler coping without the widget it was made for.
    EXPECT_TRUE(MessageBoxTestApplication::Click(*box, "BTN_NO"));
}

} // namespace
} // namespace qf::app
