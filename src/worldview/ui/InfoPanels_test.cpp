// The HUD's info panel over a household made in the save and the published
// row layouts: the tab row and its pages, the career and activities pages
// and the relationship page with its entries and bars.
#include "worldview/ui/CareerInfoPanel.h"
#include "worldview/ui/CareerItemSetup.h"
#include "worldview/ui/HUDZebTrackerPanel.h"
#include "worldview/ui/InfoPanel.h"
#include "worldview/ui/InfoPanelController.h"
#include "worldview/ui/Portrait.h"
#include "worldview/ui/RelationshipInfoPanel.h"
#include "worldview/ui/RelationshipItem.h"
#include "worldview/ui/RelationshipProgressBar.h"

#include "LayoutFactoryTestSupport.h"
#include "definitions/ZebObjectTestSupport.h"
#include "game/ISceneGame.h"
#include "game/TownValueReward.h"
#include "worldgrid/Tile.h"
#include "qf/PlatformSettings.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/ObjectRecord.h"
#include "savegame/RelationshipTestSupport.h"
#include "savegame/SaveGameZebsTestSupport.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/HUDTutorial.h"
#include "toolkit/MAZPanelTab.h"
#include "toolkit/Scrollable.h"
#include "ui/StringHelper.h"
#include "toolkit/UIList.h"
#include "toolkit/UITabList.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using scene2d_new::layouts::LayoutEntity;
using scene2d_new::layouts::SubLayoutEntity;
using scene2d_new::NodePtr;

// A tutorial whose verdict the test sets per tab; it remembers the person
// it was last asked about.
class ScriptedTutorial final : public HUDTutorial {
public:
    // Answers from m_Allowed by the tab's text. The person does not influence the verdict; it is
    // only kept for the test to compare.
    bool IsInfoTabSelectable(const Symbol& tab, const IZebObject* zeb) const override
    {
        m_AskedFor = zeb;
        return m_Allowed.count(std::string(tab.c_str())) != 0;
    }
    // While this is empty the tutorial refuses all tabs, which the selection cases use to start
    // with nothing chosen.
    std::set<std::string> m_Allowed;
    // Written from a const method, hence mutable. It holds the last person asked about, which may
    // be null.
    mutable const IZebObject* m_AskedFor = nullptr;
};

// A page that remembers where it was asked to scroll.
class ScrollRecordingPanel final : public InfoPanel {
public:
    using InfoPanel::InfoPanel;
    // The identifier is stored before the call goes on to the base, so the list's own scrolling
    // still takes place.
    void ScrollToItem(const Symbol& identifier) override
    {
        m_ScrolledTo.push_back(identifier.c_str());
        InfoPanel::ScrollToItem(identifier);
    }
    std::vector<std::string> m_ScrolledTo;
};

// The career row as the page fills it (the real row lives above the world
// view).
class RecordingCareerRow final : public UIListItem, public ICareerItem {
public:
    using UIListItem::UIListItem;
    // Keeps only what the page passed in, so a test can tell which setup and which person a row
    // was made with.
    void Setup(const ICareerItemSetup& setup, IZebObject* zeb) override
    {
        m_Hobby = setup.IsHobby();
        m_Zeb = zeb;
    }
    // Starts false, so a true value shows that Setup ran with a hobby setup.
    bool m_Hobby = false;
    IZebObject* m_Zeb = nullptr;
};

// A person whose activity, business and control the test sets, and who
// counts the career selections offered to it.
class PageZeb final : public test::FakeZebObject {
public:
    using FakeZebObject::FakeZebObject;
    // The three answers default to an active, idle and controllable person, so a test changes only
    // the condition it is about.
    bool IsActive() const override { return m_Active; }
    bool IsBusy() const override { return m_Busy; }
    bool IsControllable() const override { return m_Controllable; }
    // Counts instead of opening anything, which lets a test tell one offer from none or several.
    void StartCareerSelection() override { ++m_CareerSelections; }
    bool m_Active = true;
    bool m_Busy = false;
    bool m_Controllable = true;
    int m_CareerSelections = 0;
};

// A scene holding the test's people; it records the menus it is asked to open.
class PageScene final : public ISceneGame {
public:
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    // The pages under test need no new world objects, so the scene makes none.
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }
    void Save() override {}
    IZebObject* GetPlayerZeb() const override { return m_Player; }
    // Answers null for an unknown id. Erasing an entry from m_Zebs therefore stands for a person
    // leaving the scene, while the person object itself lives on in the fixture.
    IZebObject* GetZeb(const Symbol& id) const override
    {
        const auto found = m_Zebs.find(std::string(id.c_str()));
        return found != m_Zebs.end() ? found->second : nullptr;
    }
    // Set by a test to check that the career page leaves its choice alone in map mode.
    bool IsMapMode() const override { return m_MapMode; }
    bool IsHouseMode() const override { return true; }
    // Appends on each call, so a test sees both for whom a menu was opened and how often.
    void ShowContextMenu(IZebObject* zeb) override { m_Menus.push_back(zeb); }

    // Raw pointers without ownership; the fixture's m_People owns the people.
    std::map<std::string, IZebObject*> m_Zebs;
    IZebObject* m_Player = nullptr;
    bool m_MapMode = false;
    std::vector<IZebObject*> m_Menus;
};

// Makes the layout entity a page reads its properties from. A null category leaves that property
// out, which is how the page without a category is made below.
std::shared_ptr<SubLayoutEntity> PageEntity(const char* category, const char* label = "", const char* icon = "")
{
    auto entity = std::make_shared<SubLayoutEntity>(LayoutEntity::EntityLayoutRoot);
    if (category != nullptr)
        entity->SetProperty(CString("Category"), CString(category));
    entity->SetProperty(CString("Label"), CString(label));
    entity->SetProperty(CString("Icon"), CString(icon));
    return entity;
}

// Makes a widget that can be found by name, as the code under test looks its children up by
// identifier. Without an entity the widget is constructed from null.
template <class T>
std::shared_ptr<T> Named(const char* name, std::shared_ptr<LayoutEntity> entity = nullptr)
{
    auto node = std::make_shared<T>(entity);
    node->SetIdentifier(qf::Symbol(name));
    return node;
}

// Shared ground for the page tests: a save emptied of its people, an engine that leads to that
// save and to a scripted scene, and the published layouts. People are added with AddPerson, which
// registers them in both the save and the scene. The device is switched through the platform
// idiom, which SetUp remembers and TearDown puts back.
class InfoPanelsTest : public test::SaveGameZebsTest {
protected:
    void SetUp() override
    {
        // The base goes first, since the following lines use the save through Game().
        SaveGameZebsTest::SetUp();
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts("/published/layouts/layouts.sb", false);
        // Starts from an empty household, so that the lists hold only people the test adds.
        RemoveAllZebs(Game());
        // A shared pointer with an empty owner: it points at the fixture's save but never deletes
        // it.
        m_Engine.SetSaveGame(std::shared_ptr<SaveGame>(std::shared_ptr<SaveGame>(), &Game()));
        m_Engine.SetSceneGame(&m_Scene);
        // Kept for two uses: TearDown restores it, and the tests set it again whenever they want
        // the tablet case.
        m_Idiom = PlatformSettings::Get().m_Idiom;
    }
    void TearDown() override
    {
        // Put back here because the setting is global and would otherwise carry a phone case over
        // to the next test.
        PlatformSettings::Get().m_Idiom = m_Idiom;
        // The engine lets go of the scene and the save before the base takes down its own state,
        // in the reverse order of SetUp.
        m_Engine.SetSceneGame(nullptr);
        m_Engine.SetSaveGame(nullptr);
        SaveGameZebsTest::TearDown();
    }
    static void UsePhone() { PlatformSettings::Get().m_Idiom = 0; }

    // Creates the record in the save and a matching person in the scene under the same id. The id
    // also serves as the first name, so names differ between people. The person is not made the
    // player; a test does that itself.
    PageZeb& AddPerson(const char* id, const char* type = "OBJECT_ADULT", const Symbol& age = MAZDescription::AgeAdult)
    {
        std::shared_ptr<ZebRecord> record = AddZeb(Game(), id, type, "HOUSE_PLAYER_HOME", age);
        record->SetFirstName(StringFromCString(id));
        // Each person is held by its own pointer, so the returned reference stays valid when the
        // vector grows with later people.
        m_People.push_back(std::make_unique<PageZeb>(Symbol(id), record.get()));
        m_Scene.m_Zebs[id] = m_People.back().get();
        return *m_People.back();
    }
    // The id has to belong to someone already added, because the result is dereferenced unchecked.
    ZebRecord& Record(const char* id) { return *Game().GetZebRecord(Symbol(id)); }

    // Maps the class names used in the layouts to widget types. "CareerItem" is mapped to the
    // recording row, so the career page fills a row that the test can read.
    LayoutFactoryTestApplication m_Application{{
        {"CareerItem", &UILayoutFactory::CreateWidgetOfType<RecordingCareerRow>},
        {"MAZPanelTab", &UILayoutFactory::CreateWidgetOfType<MAZPanelTab>},
        {"Portrait", &UILayoutFactory::CreateWidgetOfType<Portrait>},
        {"RelationshipItem", &UILayoutFactory::CreateWidgetOfType<RelationshipItem>},
        {"RelationshipProgressBar", &UILayoutFactory::CreateWidgetOfType<RelationshipProgressBar>},
    }};
    TestAppEngine m_Engine;
    PageScene m_Scene;
    ScriptedTutorial m_Tutorial;
    std::vector<std::unique_ptr<PageZeb>> m_People;
    // Only a placeholder until SetUp stores the real setting.
    int32_t m_Idiom = -1;
};

// ---- the tab row ----

class InfoPanelControllerTest : public InfoPanelsTest {
protected:
    // A controller over a "TABS" area naming the published tab layout, and
    // the pages career, activities, relationships and tracker, with a plain
    // widget between them that is no page.
    std::shared_ptr<InfoPanelController> MakeController()
    {
        // Lets a test call this once per case: without it the pages of earlier controllers would
        // still be counted.
        m_Pages.clear();
        auto controller = std::make_shared<InfoPanelController>(nullptr);
        auto tabsEntity = std::make_shared<SubLayoutEntity>(LayoutEntity::EntityLayoutRoot);
        // The area's "Tab" property tells the tab list which layout to build its tabs from.
        tabsEntity->SetProperty(CString("Tab"), CString("hud_info_tab"));
        auto tabs = Named<Scrollable>("TABS", tabsEntity);
        tabs->SetBox(0.0f, 0.0f, 400.0f, 30.0f, false);
        controller->AppendChild(tabs);
        for (const char* category : {"TAB_CAREER", "TAB_ACTIVITIES", "TAB_RELATIONSHIPS", "TAB_ZEBTRACKER"}) {
            // All four pages share one label, which is why the title check below expects the same
            // string for each tab.
            auto panel = std::make_shared<ScrollRecordingPanel>(PageEntity(category, "STRING_SHORTCUT_CAREER", "icon.png"));
            m_Pages.push_back(panel);
            controller->AppendChild(panel);
            // The widget sits between the second and the third page, so a wrongly accepted child
            // would show up as shifted indices as well as a wrong count.
            if (m_Pages.size() == 2)
                controller->AppendChild(std::make_shared<LayoutWidget>());
        }
        // The area and the pages have to be attached by now, as Init looks up the area and
        // collects the pages from the children.
        controller->Init();
        return controller;
    }
    // Collects the categories of all showing pages, so a comparison with a single name also proves
    // that the others are hidden.
    std::vector<std::string> Visible() const
    {
        std::vector<std::string> shown;
        for (const auto& page : m_Pages) {
            if (page->GetVisible())
                shown.push_back(page->GetCustomPropertyString(CString("Category"), CString()).c_str());
        }
        return shown;
    }
    // The identifier of a tab is its page's category, so the result can be compared with the
    // category names used throughout.
    static std::string Selected(const InfoPanelController& controller)
    {
        const auto tab = controller.GetTabs()->GetSelectedItem();
        return tab ? Symbol(tab->GetIdentifier()).c_str() : "none";
    }

    std::vector<std::shared_ptr<ScrollRecordingPanel>> m_Pages;
};

// Checks what Init builds from the published tab layout: one tab per page in child order, with
// label, icon and enabled state, and the choice on activities because career is refused.
TEST_F(InfoPanelControllerTest, InitMakesATabPerPageInChildOrderAndShowsTheFirstAllowedPage)
{
    m_Tutorial.m_Allowed = {"TAB_ACTIVITIES", "TAB_RELATIONSHIPS"};
    auto controller = MakeController();
    // A reference to the controller's own vector, not a copy.
    const auto& panels = controller->GetPanels();
    // Stops here on a wrong count, since the loop reads four categories and four pages by index.
    ASSERT_EQ(panels.size(), 4u) << "the plain widget is no page";
    EXPECT_EQ(controller->GetTabs()->GetParent(), controller->GetNode(CString("TABS")).get());
    const char* const categories[] = {"TAB_CAREER", "TAB_ACTIVITIES", "TAB_RELATIONSHIPS", "TAB_ZEBTRACKER"};
    for (size_t index = 0; index < panels.size(); ++index) {
        SCOPED_TRACE(categories[index]);
        EXPECT_EQ(panels[index].m_ID, Symbol(categories[index]));
        EXPECT_EQ(panels[index].m_Panel, m_Pages[index]);
        EXPECT_EQ(Symbol(panels[index].m_Tab->GetIdentifier()), Symbol(categories[index]));
        EXPECT_EQ(panels[index].m_Tab->GetTitleID(), Symbol("STRING_SHORTCUT_CAREER"));
        EXPECT_EQ(panels[index].m_Tab->GetIconPath(), CString("icon.png"));
        EXPECT_EQ(panels[index].m_Tab->IsEnabled(), index == 1 || index == 2);
    }
    // Looks inside the tab built from the published layout, so the label is checked as shown text
    // and not only as a stored id.
    const auto title = panels[0].m_Tab->GetCastNodeNoCreate<scene2d_new::Text>(CString("TITLE_ACTIVE"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->GetText(), StringHelper::GetInstance().GetLocalizedString(Symbol(STRING_SHORTCUT_CAREER)));
    EXPECT_EQ(Selected(*controller), "TAB_ACTIVITIES");
    EXPECT_EQ(Visible(), (std::vector<std::string>{"TAB_ACTIVITIES"}));

    // A page without a category gets a tab with the empty identifier.
    controller->AddPanel(std::make_shared<InfoPanel>(PageEntity(nullptr)));
    // Required before the new entry is read at index 4.
    ASSERT_EQ(controller->GetPanels().size(), 5u);
    EXPECT_EQ(controller->GetPanels()[4].m_ID, Symbol());
}

// Drives SetPanelEnabled through the four outcomes: the choice moves on, is lost, is taken up, or
// stays. The last case also names a category that has no page, which must change nothing.
TEST_F(InfoPanelControllerTest, TheSelectionStaysOnAnEnabledTabAsTabsAreEnabledAndDisabled)
{
    struct Step {
        const char* m_Category;
        bool m_Enabled;
        // What Selected should return after this step; "none" when no tab is left to choose.
        const char* m_Selected;
    };
    struct Case {
        const char* m_What;
        std::set<std::string> m_Allowed;
        std::vector<Step> m_Steps;
    } cases[] = {
        {"disabling the chosen tab moves to the first enabled in page order",
         {"TAB_CAREER", "TAB_RELATIONSHIPS", "TAB_ZEBTRACKER"},
         {{"TAB_CAREER", false, "TAB_RELATIONSHIPS"}, {"TAB_RELATIONSHIPS", false, "TAB_ZEBTRACKER"}}},
        {"disabling the last enabled tab leaves none chosen", {"TAB_ZEBTRACKER"}, {{"TAB_ZEBTRACKER", false, "none"}}},
        {"enabling a tab while none is chosen chooses it; a second one does not take over",
         {},
         {{"TAB_RELATIONSHIPS", true, "TAB_RELATIONSHIPS"}, {"TAB_CAREER", true, "TAB_RELATIONSHIPS"}}},
        {"disabling a tab that is not chosen keeps the choice",
         {"TAB_CAREER", "TAB_ACTIVITIES"},
         {{"TAB_ACTIVITIES", false, "TAB_CAREER"}, {"TAB_UNKNOWN", false, "TAB_CAREER"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        m_Tutorial.m_Allowed = c.m_Allowed;
        // A new controller for each case, built after m_Allowed is set, so the steps begin from
        // the state the tutorial gave and not from the previous case.
        auto controller = MakeController();
        for (const Step& step : c.m_Steps) {
            SCOPED_TRACE(step.m_Category);
            controller->SetPanelEnabled(Symbol(step.m_Category), step.m_Enabled);
            EXPECT_EQ(Selected(*controller), step.m_Selected);
            // The visible page has to follow the chosen tab; without a chosen tab there is no
            // category to compare with.
            if (std::string(step.m_Selected) != "none") {
                EXPECT_EQ(Visible(), (std::vector<std::string>{step.m_Selected}));
            }
        }
    }
}

// Follows SelectTab without a person, then a refresh, then SelectTab with a person, on one
// controller whose permissions change in between.
TEST_F(InfoPanelControllerTest, SelectTabAppliesTheTutorialForThePersonAndScrollsItsPageToThePerson)
{
    m_Tutorial.m_Allowed = {"TAB_CAREER"};
    auto controller = MakeController();
    EXPECT_EQ(Selected(*controller), "TAB_CAREER");

    // The tutorial lets the tracker in later; no person: no scrolling.
    m_Tutorial.m_Allowed = {"TAB_CAREER", "TAB_ZEBTRACKER"};
    // The tracker was refused during Init, so the call succeeds only because the rules are applied
    // again before the tab is selected.
    controller->SelectTab(Symbol(TAB_ZEBTRACKER), nullptr);
    EXPECT_EQ(Selected(*controller), "TAB_ZEBTRACKER");
    EXPECT_EQ(Visible(), (std::vector<std::string>{"TAB_ZEBTRACKER"}));
    // Index 3 is the tracker page: it is shown, but without a person there is nothing to scroll
    // to.
    EXPECT_TRUE(m_Pages[3]->m_ScrolledTo.empty());

    // A refresh applies the rules again.
    m_Tutorial.m_Allowed = {"TAB_ZEBTRACKER"};
    controller->OnEvent(RefreshEvent(0));
    EXPECT_FALSE(controller->GetPanels()[0].m_Tab->IsEnabled());

    // The chosen tracker is no longer allowed. Applying the rules enables career and relationships
    // and then disables the tracker, which moves the choice to career as the first enabled tab;
    // only then does SelectTab choose relationships.
    m_Tutorial.m_Allowed = {"TAB_CAREER", "TAB_RELATIONSHIPS"};
    PageZeb& zeb = AddPerson("ZEB_A");
    controller->SelectTab(Symbol(TAB_RELATIONSHIPS), &zeb);
    // The person has to travel from SelectTab through the rules to the tutorial, not only to the
    // page.
    EXPECT_EQ(m_Tutorial.m_AskedFor, &zeb);
    EXPECT_EQ(Visible(), (std::vector<std::string>{"TAB_RELATIONSHIPS"}));
    EXPECT_EQ(m_Pages[2]->m_ScrolledTo, (std::vector<std::string>{"ZEB_A"}));
    // Career was chosen for a moment while the rules were applied, yet only the requested page may
    // scroll.
    EXPECT_TRUE(m_Pages[0]->m_ScrolledTo.empty());
}

// The widget classes of the published info panel, registered while the
// result lives.
std::unique_ptr<LayoutFactoryTestApplication> PublishedInfoPanelClasses()
{
    return std::make_unique<LayoutFactoryTestApplication>(std::initializer_list<UILayoutFactory::TypeName>{
        {"CareerInfoPanel", &UILayoutFactory::CreateWidgetOfType<CareerInfoPanel>},
        {"HUDZebTrackerPanel", &UILayoutFactory::CreateWidgetOfType<HUDZebTrackerPanel>},
        {"InfoPanelController", &UILayoutFactory::CreateWidgetOfType<InfoPanelController>},
        {"MAZPanelTab", &UILayoutFactory::CreateWidgetOfType<MAZPanelTab>},
        {"Portrait", &UILayoutFactory::CreateWidgetOfType<Portrait>},
        {"RelationshipInfoPanel", &UILayoutFactory::CreateWidgetOfType<RelationshipInfoPanel>},
        {"ScrollH", &UILayoutFactory::ScrollerWidgetFactory},
    });
}

// Builds the whole panel from its published layout instead of by hand, so it checks that the
// layout's pages, categories and labels fit what the controller reads.
TEST_F(InfoPanelControllerTest, ThePublishedInfoPanelHasItsFourPagesBehindTabsAndShowsOne)
{
    m_Tutorial.m_Allowed = {"TAB_CAREER", "TAB_ACTIVITIES", "TAB_RELATIONSHIPS", "TAB_ZEBTRACKER"};
    // Held in a variable although nothing reads it: the classes have to stay registered while the
    // layout is created.
    const auto application = PublishedInfoPanelClasses();
    auto controller = UILayoutFactory::CreateLayoutOfType<InfoPanelController>(CString("hud_info_panel"));
    ASSERT_TRUE(controller);
    const auto& panels = controller->GetPanels();
    ASSERT_EQ(panels.size(), 4u);
    const char* const categories[] = {"TAB_CAREER", "TAB_ACTIVITIES", "TAB_RELATIONSHIPS", "TAB_ZEBTRACKER"};
    // Counts the visible pages, so that two pages showing at once would fail even if the first is
    // the right one.
    int visible = 0;
    for (size_t index = 0; index < panels.size(); ++index) {
        SCOPED_TRACE(categories[index]);
        EXPECT_EQ(panels[index].m_ID, Symbol(categories[index]));
        EXPECT_NE(panels[index].m_Tab->GetTitleID(), Symbol());
        visible += panels[index].m_Panel->GetVisible() ? 1 : 0;
    }
    // The activities page is of the same class as a career page; what tells it apart is the setup
    // it picked, compared here by address.
    EXPECT_TRUE(std::dynamic_pointer_cast<CareerInfoPanel>(panels[1].m_Panel));
    EXPECT_EQ(std::dynamic_pointer_cast<CareerInfoPanel>(panels[1].m_Panel)->GetSetup(),
              &TweenActivityPanelSetup::s_Instance);
    EXPECT_EQ(visible, 1);
    EXPECT_TRUE(panels[0].m_Panel->GetVisible());
    EXPECT_EQ(controller->GetTabs()->GetTabLayoutName(), "hud_info_tab");
    // The tabs share the row: the list spans its area and every tab has a width.
    const auto& tabs = *controller->GetTabs();
    const NodePtr area = controller->GetNode(CString("TABS"));
    EXPECT_FLOAT_EQ(tabs.GetRight() - tabs.GetLeft(), area->GetRight() - area->GetLeft());
    // A tab squeezed to nothing would still count as a child, so its width is checked too.
    for (const NodePtr& tab : tabs.GetChildren())
        EXPECT_GT(tab->GetRight() - tab->GetLeft(), 0.0f);
}

// Gives the published panel three boxes and checks that the tab row fills its area and never runs
// past it, with one tab widened on a tablet and equal tabs on a phone.
TEST_F(InfoPanelControllerTest, ThePublishedTabRowFitsTheBoxThePanelIsGiven)
{
    m_Tutorial.m_Allowed = {"TAB_CAREER", "TAB_ACTIVITIES", "TAB_RELATIONSHIPS", "TAB_ZEBTRACKER"};
    const auto application = PublishedInfoPanelClasses();
    // The panel's own width, and a phone's bar narrower than the tabs'
    // minimum allows for four. A tablet widens the chosen tab within the
    // tabs' limits; a phone shares the row equally.
    const struct {
        bool m_Phone;
        float m_Width;
    } cases[] = {{false, 400.0f}, {true, 400.0f}, {true, 252.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.m_Phone ? "phone " : "tablet ") << c.m_Width);
        // Set before the panel is created, because Init asks IsTablet once and stores the answer
        // in the tab list. The tablet case uses the idiom that SetUp found.
        PlatformSettings::Get().m_Idiom = c.m_Phone ? 0 : m_Idiom;
        auto controller = UILayoutFactory::CreateLayoutOfType<InfoPanelController>(CString("hud_info_panel"));
        ASSERT_TRUE(controller);
        // Giving the panel a box is what sets off the layout: CalculateChildLayouts then hands the
        // area's box to the tab list and places the tabs again.
        controller->SetBox(10.0f, 20.0f, c.m_Width, 186.0f, true);
        const UITabList& tabs = *controller->GetTabs();
        ASSERT_EQ(tabs.GetChildren().size(), 4u);
        const NodePtr area = controller->GetNode(CString("TABS"));
        EXPECT_FLOAT_EQ(area->GetRight() - area->GetLeft(), c.m_Width);
        EXPECT_FLOAT_EQ(tabs.GetRight() - tabs.GetLeft(), c.m_Width);
        EXPECT_EQ(tabs.m_WidenSelectedTab, !c.m_Phone);
        std::vector<float> widths;
        for (const NodePtr& tab : tabs.GetChildren()) {
            EXPECT_GE(tab->GetLeft(), area->GetLeft());
            // Half a unit is allowed for rounding when the widths are added up.
            EXPECT_LE(tab->GetRight(), area->GetRight() + 0.5f) << "the row runs past its area";
            widths.push_back(tab->GetRight() - tab->GetLeft());
        }
        if (c.m_Phone) {
            for (const float width : widths)
                EXPECT_FLOAT_EQ(width, widths.front());
        } else {
            // All tabs are allowed, so the first one is chosen and should have the greatest width
            // the list permits.
            EXPECT_FLOAT_EQ(widths.front(), tabs.GetMaxTabWidth()) << "the chosen tab is widened";
            EXPECT_GE(widths.back(), tabs.GetMinTabWidth());
        }
    }
}

// ---- the relationship page ----

TEST(RelationshipProgressBar, OneFillShowsTheStatesKind)
{
    // Only the four named fills are attached by hand; the bar needs no layout for this.
    auto bar = std::make_shared<RelationshipProgressBar>(nullptr);
    std::map<std::string, std::shared_ptr<LayoutWidget>> fills;
    // The bar tells its fills apart by these names, so each is created with the identifier the
    // table below expects.
    for (const char* name : {"FILLPINK_ROMANTIC", "FILLGREEN_POSITIVE", "FILLRED_NEGATIVE", "FILLBLUE_NEUTRAL"}) {
        fills[name] = Named<LayoutWidget>(name);
        bar->AppendChild(fills[name]);
    }
    const struct {
        const char* m_State;
        const char* m_Fill;
    } cases[] = {
        {"RELATIONSHIP_DATE", "FILLPINK_ROMANTIC"},      {"RELATIONSHIP_FIANCEE", "FILLPINK_ROMANTIC"},
        {"RELATIONSHIP_PARTNER", "FILLPINK_ROMANTIC"},   {"RELATIONSHIP_ROMANCE", "FILLPINK_ROMANTIC"},
        {"RELATIONSHIP_SPOUSE", "FILLPINK_ROMANTIC"},    {"RELATIONSHIP_BESTFRIEND", "FILLGREEN_POSITIVE"},
        {"RELATIONSHIP_FRIEND", "FILLGREEN_POSITIVE"},   {"RELATIONSHIP_GOODFRIEND", "FILLGREEN_POSITIVE"},
        {"RELATIONSHIP_DISLIKED", "FILLRED_NEGATIVE"},   {"RELATIONSHIP_ENEMY", "FILLRED_NEGATIVE"},
        {"RELATIONSHIP_NEMESIS", "FILLRED_NEGATIVE"},    {"RELATIONSHIP_ACQUAINTANCE", "FILLBLUE_NEUTRAL"},
        {"RELATIONSHIP_STRANGER", "FILLBLUE_NEUTRAL"},   {"NOT_A_RELATIONSHIP_STATE", "FILLBLUE_NEUTRAL"},
    };
    // One bar goes through all the states in turn, so each step also checks that the fill of the
    // previous state was hidden. A name that is no relationship state falls to the neutral fill.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_State);
        bar->SetRelationshipState(Symbol(c.m_State));
        EXPECT_EQ(bar->GetRelationshipState(), Symbol(c.m_State));
        for (const auto& [name, fill] : fills)
            EXPECT_EQ(fill->GetVisible(), name == c.m_Fill) << name;
    }
    // The same state again leaves the fills as they are.
    fills["FILLBLUE_NEUTRAL"]->SetVisible(false);
    // The loop ended on this very state, so nothing changes. The fill hidden by hand stays hidden,
    // which shows that the bar does not touch its fills when the state is the same.
    bar->SetRelationshipState(Symbol("NOT_A_RELATIONSHIP_STATE"));
    EXPECT_FALSE(fills["FILLBLUE_NEUTRAL"]->GetVisible());
}

// States with the flags and levels the order reads.
test::RelationshipDatabaseBuilder RelationshipStates()
{
    test::RelationshipDatabaseBuilder builder;
    const struct {
        const char* m_ID;
        std::initializer_list<const char*> m_Flags;
        int32_t m_Level;
    } states[] = {
        {"RELATIONSHIP_SPOUSE", {"Romantic", "Positive"}, 5},  {"RELATIONSHIP_DATE", {"Romantic", "Positive"}, 2},
        {"RELATIONSHIP_GOODFRIEND", {"Friend", "Positive"}, 3}, {"RELATIONSHIP_FRIEND", {"Friend", "Positive"}, 2},
        {"RELATIONSHIP_ENEMY", {"Enemy", "Negative"}, 2},        {"RELATIONSHIP_ACQUAINTANCE", {}, 1},
        {"RELATIONSHIP_STRANGER", {}, 0},
    };
    // A state whose progress moves in steps of 0.00001 per friendship unit.
    builder.AddState("RELATIONSHIP_FINE", {{100000, 0, nullptr, "RELATIONSHIP_FRIEND"}});
    // These states span 100 friendship units, so one unit moves the progress by 0.01 and a
    // friendship of 30 gives 0.3.
    for (const auto& state : states) {
        serialization::Object entry = builder.AddState(state.m_ID, {{100, 0, nullptr, "RELATIONSHIP_FRIEND"}});
        entry.Set<int32_t>("flags", builder.FlagBits(state.m_Flags));
        entry.Set<int32_t>("level", state.m_Level);
        // Built from the state's id, so no two of these states share a description.
        entry.Set("description", Symbol((std::string("DESC_") + state.m_ID).c_str()));
    }
    return builder;
}

// Checks the comparison pair by pair, from the strongest criterion to the weakest. Most pairs give
// the side that should lose a larger friendship value, so a comparison that looked at friendship
// too early would fail.
TEST(RelationshipInfoPanelOrder, RomanceThenFriendshipThenEnmityThenLevelThenTheSmallerMagnitude)
{
    const test::RelationshipDatabaseBuilder builder = RelationshipStates();
    const RelationshipData data(builder.Get());
    serialization::Database database;
    // Each relationship is made in a scratch database, so no save or household is needed.
    const auto make = [&database](const char* state, float friendship, float romance) {
        ZebRelationship relationship = test::MakeRelationship(database);
        relationship.SetRelationshipState(Symbol(state));
        test::StoreRelationshipLevels(relationship, friendship, romance);
        return relationship;
    };
    const struct {
        const char* m_What;
        ZebRelationship m_A;
        ZebRelationship m_B;
        bool m_ABeforeB;
    } cases[] = {
        {"romantic before friend", make("RELATIONSHIP_DATE", 0, 0), make("RELATIONSHIP_GOODFRIEND", 50, 0), true},
        {"friend before enemy", make("RELATIONSHIP_FRIEND", 0, 0), make("RELATIONSHIP_ENEMY", 0, 0), true},
        {"enemy before the rest", make("RELATIONSHIP_ENEMY", 0, 0), make("RELATIONSHIP_ACQUAINTANCE", 90, 0), true},
        {"the higher level among friends", make("RELATIONSHIP_FRIEND", 90, 0), make("RELATIONSHIP_GOODFRIEND", 0, 0),
         false},
        {"the higher level among the rest", make("RELATIONSHIP_ACQUAINTANCE", 0, 0),
         make("RELATIONSHIP_STRANGER", 90, 0), true},
        {"the same state: the smaller romance plus friendship", make("RELATIONSHIP_ACQUAINTANCE", 10, 5),
         make("RELATIONSHIP_ACQUAINTANCE", 12, 4), true},
        {"the same state and magnitude: neither first", make("RELATIONSHIP_ACQUAINTANCE", 10, 5),
         make("RELATIONSHIP_ACQUAINTANCE", 5, 10), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_What);
        // Friend at 90 against good friend at 0 is false, because level 3 beats level 2 before the
        // values count. For acquaintances 10 + 5 = 15 comes before 12 + 4 = 16, while 15 against
        // 15 puts neither first.
        EXPECT_EQ(RelationshipInfoPanel::SortByRelationshipStatus(data, c.m_A, c.m_B), c.m_ABeforeB);
        // A sort order may never hold both ways round, so each pair that is ordered is also asked
        // in reverse.
        if (c.m_ABeforeB) {
            EXPECT_FALSE(RelationshipInfoPanel::SortByRelationshipStatus(data, c.m_B, c.m_A));
        }
    }
}

// Adds relationship states and a player to the household. The relationships are written from the
// player's side, since the page lists those of the player.
class RelationshipInfoPanelTest : public InfoPanelsTest {
protected:
    void SetUp() override
    {
        // Runs first because AddPerson below needs the emptied save.
        InfoPanelsTest::SetUp();
        m_States = std::make_unique<RelationshipData>(RelationshipStates().Get());
        // Puts the test's state table in place for as long as this object lives. It is built on a
        // raw pointer, so m_States has to outlive it.
        m_ScopedStates = std::make_unique<test::ScopedRelationshipData>(m_States.get());
        m_Scene.m_Player = &AddPerson("ZEB_PLAYER");
    }
    void TearDown() override
    {
        // Released before the table it points to, in the reverse order of SetUp.
        m_ScopedStates.reset();
        m_States.reset();
        InfoPanelsTest::TearDown();
    }
    // Stores a relationship from the player to the target, who must already be in the save for the
    // page to list them. The returned relationship can be used to change the stored state or
    // levels later.
    ZebRelationship Relate(const char* target, const char* state, float friendship, float romance = 0.0f)
    {
        ZebRelationship relationship = Record("ZEB_PLAYER").GetRelationship(Symbol(target));
        relationship.SetRelationshipState(Symbol(state));
        test::StoreRelationshipLevels(relationship, friendship, romance);
        return relationship;
    }
    std::shared_ptr<RelationshipInfoPanel> MakePanel()
    {
        auto panel = std::make_shared<RelationshipInfoPanel>(nullptr);
        // Kept in the fixture, so a test can check whether the message shows after the page has
        // refreshed.
        m_EmptyMessage = Named<scene2d_new::Text>("LIST_EMPTY_MESSAGE");
        panel->AppendChild(m_EmptyMessage);
        panel->AppendChild(Named<LayoutWidget>("CONTENT"));
        // After the children are attached, since the page looks for them and filters out the
        // CONTENT child.
        panel->Init();
        return panel;
    }
    // Reads the entries in list order, so one comparison covers both who is listed and in which
    // order.
    static std::vector<std::string> Targets(const RelationshipInfoPanel& panel)
    {
        std::vector<std::string> targets;
        for (const auto& item : panel.GetItems())
            targets.push_back(item->GetTargetID().c_str());
        return targets;
    }

    std::unique_ptr<RelationshipData> m_States;
    std::unique_ptr<test::ScopedRelationshipData> m_ScopedStates;
    std::shared_ptr<scene2d_new::Text> m_EmptyMessage;
};

// Covers one page through two updates: the first checks filtering, order and the content of an
// entry, the second checks that entries are kept by position when the list shrinks.
TEST_F(RelationshipInfoPanelTest, ListsLivingPeopleInOrderWithTheirBarsAndReusesEntriesByPosition)
{
    for (const char* id : {"ZEB_SPOUSE", "ZEB_FRIEND", "ZEB_GOODFRIEND", "ZEB_ENEMY", "ZEB_GONE", "ZEB_ACQ"})
        AddPerson(id);
    // Added to the save only, without a person in the scene, and of a type the page must not list.
    AddZeb(Game(), "PET_CAT", "OBJECT_CAT", "HOUSE_PLAYER_HOME", MAZDescription::AgeAdult);
    // The relationships are stored in an order that differs from the expected one, so the result
    // has to come from sorting.
    Relate("ZEB_FRIEND", "RELATIONSHIP_FRIEND", 40);
    Relate("PET_CAT", "RELATIONSHIP_SPOUSE", 90);
    Relate("ZEB_ENEMY", "RELATIONSHIP_ENEMY", 0);
    // Holds the same romantic state as the living spouse, so if the dead were not filtered out
    // this one would appear near the top.
    Relate("ZEB_GONE", "RELATIONSHIP_SPOUSE", 90);
    Relate("ZEB_SPOUSE", "RELATIONSHIP_SPOUSE", 30, 20);
    Relate("ZEB_ACQ", "RELATIONSHIP_ACQUAINTANCE", 10);
    Relate("ZEB_GOODFRIEND", "RELATIONSHIP_GOODFRIEND", 10);
    Record("ZEB_GONE").SetDead(true);

    auto panel = MakePanel();
    EXPECT_FALSE(panel->GetNode(CString("CONTENT"))) << "the CONTENT child is not attached";
    panel->OnEvent(RefreshEvent(0));
    // Not the dead Zeb, nor the pet.
    EXPECT_EQ(Targets(*panel), (std::vector<std::string>{"ZEB_SPOUSE", "ZEB_GOODFRIEND", "ZEB_FRIEND", "ZEB_ENEMY",
                                                         "ZEB_ACQ"}));
    EXPECT_FALSE(m_EmptyMessage->GetVisible());
    EXPECT_EQ(panel->GetNameText()->GetText(), Record("ZEB_PLAYER").GetName());
    EXPECT_EQ(panel->GetPortrait()->GetZebID(), Symbol("ZEB_PLAYER"));
    const RelationshipItem& spouse = *panel->GetItems()[0];
    // An entry is named by its position and not by its person, which is what allows it to be given
    // to someone else later.
    EXPECT_EQ(Symbol(spouse.GetIdentifier()), Symbol("RelationshipInfoPanel 0"));
    EXPECT_EQ(spouse.GetNameText()->GetText(), Record("ZEB_SPOUSE").GetName());
    EXPECT_EQ(spouse.GetPortrait()->GetZebID(), Symbol("ZEB_SPOUSE"));
    ASSERT_TRUE(spouse.GetStatusBar());
    EXPECT_TRUE(spouse.GetStatusBar()->GetVisible());
    EXPECT_EQ(spouse.GetStatusBar()->GetRelationshipState(), Symbol("RELATIONSHIP_SPOUSE"));
    // Friendship 30 of 100 gives 0.3; the romance of 20 does not enter into it.
    EXPECT_FLOAT_EQ(spouse.GetStatusBar()->GetProgress(), 0.3f);
    EXPECT_EQ(Symbol(panel->GetItems()[4]->GetIdentifier()), Symbol("RelationshipInfoPanel 4"));

    // Two leave: the first three entries stay, reassigned where needed; the
    // entries made fourth and fifth go.
    const std::vector<std::shared_ptr<RelationshipItem>> before = panel->GetItems();
    Record("ZEB_SPOUSE").SetDead(true);
    Record("ZEB_ACQ").SetDead(true);
    // The second update arrives through a different event, so the page must rebuild its list on
    // this one too.
    panel->OnEvent(ZebChangedEvent());
    EXPECT_EQ(Targets(*panel), (std::vector<std::string>{"ZEB_GOODFRIEND", "ZEB_FRIEND", "ZEB_ENEMY"}));
    ASSERT_EQ(panel->GetItems().size(), 3u);
    for (size_t index = 0; index < 3; ++index)
        EXPECT_EQ(panel->GetItems()[index], before[index]) << index;
    // The third entry showed ZEB_FRIEND before and now stands for ZEB_ENEMY, so its bar has to
    // have taken over the new state.
    EXPECT_EQ(before[2]->GetStatusBar()->GetRelationshipState(), Symbol("RELATIONSHIP_ENEMY"));
}

// Checks that the message replaces the list and that its placeholder is filled with the name of
// the player, who has no relationships here.
TEST_F(RelationshipInfoPanelTest, AZebWithoutRelationshipsShowsTheEmptyMessageNamingIt)
{
    auto panel = MakePanel();
    panel->OnEvent(RefreshEvent(0));
    EXPECT_TRUE(panel->GetItems().empty());
    EXPECT_TRUE(m_EmptyMessage->GetVisible());
    String expected = StringHelper::GetInstance().GetLocalizedString(Symbol("STRING_LIST_EMPTY_RELATIONSHIPS"));
    // Makes sure the localized text contains the placeholder; otherwise there would be nothing to
    // replace in the next step.
    EXPECT_NE(expected.find(L"{0}"), String::npos);
    // The 3 is the length of "{0}".
    expected.replace(expected.find(L"{0}"), 3, Record("ZEB_PLAYER").GetName());
    EXPECT_EQ(m_EmptyMessage->GetText(), expected);
}

// Walks one entry through changes of different size to pin down what RefreshStatus reports. Each
// expectation depends on the status left by the step before, so the order of the steps matters.
TEST_F(RelationshipInfoPanelTest, AStatusCountsAsChangedOnlyWhenItsStateDescriptionOrProgressMoves)
{
    AddPerson("ZEB_OTHER");
    ZebRelationship relationship = Relate("ZEB_OTHER", "RELATIONSHIP_ACQUAINTANCE", 50);
    auto item = UILayoutFactory::CreateLayoutOfType<RelationshipItem>(Symbol("ITEM"),
                                                                      CString("hud_info_content3_relationships_zeb"));
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->RefreshStatus()) << "no relationship yet";
    item->SetRelationship(Symbol("ZEB_PLAYER"), relationship);
    // SetRelationship has already taken over the status, so asking again finds no difference.
    EXPECT_FALSE(item->RefreshStatus()) << "the same status again";
    // From 50 to 51 of 100, so the progress goes from 0.50 to 0.51.
    test::StoreRelationshipLevels(relationship, 51, 0);
    EXPECT_TRUE(item->RefreshStatus()) << "progress moved by 0.01";
    relationship.SetRelationshipState(Symbol("RELATIONSHIP_FINE"));
    // RELATIONSHIP_FINE spans 100000 units, so 50000 is a progress of 0.5 and the following steps
    // can move it by very small amounts.
    test::StoreRelationshipLevels(relationship, 50000, 0);
    EXPECT_TRUE(item->RefreshStatus()) << "another state";
    // 50005 of 100000 is 0.50005, too small a step from 0.5 to count.
    test::StoreRelationshipLevels(relationship, 50005, 0);
    EXPECT_FALSE(item->RefreshStatus()) << "progress moved by 0.00005";
    // 50020 is 0.5002, which lies 0.0002 from the last reported 0.5. Together with the step
    // before, this places the limit between 0.00005 and 0.0002.
    test::StoreRelationshipLevels(relationship, 50020, 0);
    EXPECT_TRUE(item->RefreshStatus()) << "progress moved by 0.0002";
    relationship.SetRelationshipState(Symbol("RELATIONSHIP_STRANGER"));
    EXPECT_TRUE(item->RefreshStatus()) << "another state";
    EXPECT_EQ(item->GetStatusBar()->GetRelationshipState(), Symbol("RELATIONSHIP_STRANGER"));
    relationship.SetRelationshipState(Symbol());
    // The return value is not checked here; only the hidden bar matters.
    item->RefreshStatus();
    EXPECT_FALSE(item->GetStatusBar()->GetVisible()) << "no state: no bar";
}

// The first case meets all conditions and opens the menu. Each later case breaks just one of them,
// so a failure points to the condition that is not honoured.
TEST_F(RelationshipInfoPanelTest, OnATabletChoosingAnEntryOpensTheMenuOfAnActiveIdlePerson)
{
    PageZeb& other = AddPerson("ZEB_OTHER");
    Relate("ZEB_OTHER", "RELATIONSHIP_FRIEND", 10);
    const struct {
        const char* m_What;
        bool m_Phone;
        bool m_Active;
        bool m_Busy;
        // Whether the scene can still find the person; the relationship stays in the save in
        // either case.
        bool m_InScene;
        bool m_Opens;
    } cases[] = {
        {"active and idle on a tablet", false, true, false, true, true},
        {"on a phone", true, true, false, true, false},
        {"not active", false, false, false, true, false},
        {"busy", false, true, true, true, false},
        {"gone from the scene", false, true, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_What);
        // Set before the page is made, so the page sees the same device from Init to the choice.
        PlatformSettings::Get().m_Idiom = c.m_Phone ? 0 : m_Idiom;
        other.m_Active = c.m_Active;
        other.m_Busy = c.m_Busy;
        if (c.m_InScene)
            m_Scene.m_Zebs["ZEB_OTHER"] = &other;
        else
            m_Scene.m_Zebs.erase("ZEB_OTHER");
        // The scene is shared by the cases, so a menu opened in an earlier one must not be counted
        // again.
        m_Scene.m_Menus.clear();
        auto panel = MakePanel();
        panel->OnEvent(RefreshEvent(0));
        // The entry is listed even when the person is gone from the scene, because the list comes
        // from the save. That makes the choice below possible in all cases.
        ASSERT_EQ(panel->GetItems().size(), 1u);
        panel->ListHandler(Symbol(), panel->GetItems()[0]);
        // Comparing the whole list also catches a menu opened twice or for someone else.
        EXPECT_EQ(m_Scene.m_Menus, c.m_Opens ? std::vector<IZebObject*>{&other} : std::vector<IZebObject*>{});
    }
}

// ---- the career and activities pages ----

class CareerInfoPanelTest : public InfoPanelsTest {
protected:
    // The category decides which setup the page works with: TAB_ACTIVITIES gives the activity
    // setup, and TAB_CAREER is the tab that offers careers.
    std::shared_ptr<CareerInfoPanel> MakePanel(const char* category)
    {
        auto panel = std::make_shared<CareerInfoPanel>(PageEntity(category));
        m_EmptyMessage = Named<scene2d_new::Text>("LIST_EMPTY_MESSAGE");
        panel->AppendChild(m_EmptyMessage);
        panel->Init();
        return panel;
    }
    // A row's identifier is the id of its person, so the result reads as the list of people in row
    // order.
    static std::vector<std::string> Rows(const CareerInfoPanel& panel)
    {
        std::vector<std::string> rows;
        for (const auto& child : panel.GetList()->GetChildren())
            rows.push_back(Symbol(child->GetIdentifier()).c_str());
        return rows;
    }
    // Returns the id of the person whose row is chosen, or "none".
    static std::string Selected(const CareerInfoPanel& panel)
    {
        const auto item = panel.GetList()->GetSelectedItem();
        return item ? Symbol(item->GetIdentifier()).c_str() : "none";
    }
    std::shared_ptr<scene2d_new::Text> m_EmptyMessage;
};

// Compares the two setups directly first, for row layout, valid people and the jobless handler,
// and then checks that a page on the activities tab really uses the activity setup.
TEST_F(CareerInfoPanelTest, EachTabAndDeviceGivesARowLayoutAndBothListControllableAdultsAndTweens)
{
    PageZeb& jobless = AddPerson("ZEB_JOBLESS");
    PageZeb& worker = AddPerson("ZEB_WORKER");
    // The career is what separates the worker from the jobless person in the layout and handler
    // checks.
    Record("ZEB_WORKER").SetCareer(Symbol("CAREER_TEST"), 1, 0, false);
    PageZeb& tween = AddPerson("ZEB_TWEEN", "OBJECT_TWEEN", MAZDescription::AgeTween);
    PageZeb& toddler = AddPerson("ZEB_TODDLER", "OBJECT_TODDLER", MAZDescription::AgeToddler);
    PageZeb& visitor = AddPerson("ZEB_VISITOR");
    // An adult like the others, so only the missing control can keep this person out of the lists.
    visitor.m_Controllable = false;

    // Both setups are single shared instances, so a page's choice can be compared by address.
    const IPanelSetup& career = CareerPanelSetup::s_Instance;
    const IPanelSetup& activity = TweenActivityPanelSetup::s_Instance;
    const struct {
        const char* m_What;
        const IPanelSetup& m_Setup;
        bool m_Phone;
        const PageZeb& m_Zeb;
        const char* m_Layout;
    } layouts[] = {
        {"jobless on a tablet", career, false, jobless, "hud_info_content4_career_zeb_min"},
        {"jobless on a phone", career, true, jobless, "hud_info_content4_career_zeb"},
        {"working on a tablet", career, false, worker, "hud_info_content4_career_zeb"},
        {"no hobby on a tablet", activity, false, tween, "hud_info_content4_career_zeb_min"},
        {"no hobby on a phone", activity, true, tween, "hud_info_content4_career_tween"},
    };
    for (const auto& c : layouts) {
        SCOPED_TRACE(c.m_What);
        // The layout name is worked out at the time of the call, so one setup can be asked for
        // both devices in turn.
        PlatformSettings::Get().m_Idiom = c.m_Phone ? 0 : m_Idiom;
        EXPECT_EQ(c.m_Setup.GetLayoutName(c.m_Zeb), CString(c.m_Layout));
    }
    // The last row of the table was a phone case; the page below is meant to be built for the
    // tablet.
    PlatformSettings::Get().m_Idiom = m_Idiom;
    // Both setups accept the same people: an adult also has a place on the activities tab, and a
    // tween on the career tab.
    for (const IPanelSetup* setup : {&career, &activity}) {
        EXPECT_TRUE(setup->IsValidZeb(jobless));
        EXPECT_TRUE(setup->IsValidZeb(tween));
        EXPECT_FALSE(setup->IsValidZeb(toddler));
        EXPECT_FALSE(setup->IsValidZeb(visitor));
    }
    EXPECT_TRUE(career.ShouldAddUnemployedHandler(jobless));
    EXPECT_FALSE(career.ShouldAddUnemployedHandler(worker));
    EXPECT_FALSE(activity.ShouldAddUnemployedHandler(jobless));
    EXPECT_FALSE(career.GetCareerItemSetup().IsHobby());
    EXPECT_TRUE(activity.GetCareerItemSetup().IsHobby());

    // Not the first person added, so the choice of this row cannot come from simply taking the
    // first.
    m_Scene.m_Player = &worker;
    auto page = MakePanel("TAB_ACTIVITIES");
    EXPECT_EQ(page->GetSetup(), &activity);
    page->OnEvent(RefreshEvent(3));
    // The rows follow the order in which the people were added; the toddler and the visitor are
    // left out.
    EXPECT_EQ(Rows(*page), (std::vector<std::string>{"ZEB_JOBLESS", "ZEB_WORKER", "ZEB_TWEEN"}));
    EXPECT_EQ(Selected(*page), "ZEB_WORKER") << "the player's row";
    // Index 2 is the tween's row, the last of the three expected above.
    const auto* row = dynamic_cast<const RecordingCareerRow*>(page->GetList()->GetChildren()[2].get());
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->m_Hobby);
    EXPECT_EQ(row->m_Zeb, &tween);
    EXPECT_FALSE(m_EmptyMessage->GetVisible());
}

// Tells an ordinary refresh, which must keep the row widgets, from one that has to make them anew,
// by comparing the address of the first row before and after each step.
TEST_F(CareerInfoPanelTest, RowsAreRebuiltOnASceneLoadOrANewCountOnly)
{
    PageZeb& first = AddPerson("ZEB_A");
    m_Scene.m_Player = &first;
    auto page = MakePanel("TAB_CAREER");
    // The page has no rows yet, so even this ordinary refresh fills it.
    page->OnEvent(RefreshEvent(0));
    EXPECT_EQ(Rows(*page), (std::vector<std::string>{"ZEB_A"}));
    const NodePtr row = page->GetList()->GetChildren()[0];

    const struct {
        const char* m_What;
        // Passed to RefreshEvent as bits. The value 3 sets both 1 and 2; of the two, 2 alone
        // rebuilds the rows and 1 alone does not.
        uint8_t m_Kind;
        bool m_NewZeb;
        bool m_Rebuilt;
    } steps[] = {
        {"an ordinary refresh after a career change", 0, false, false},
        {"a refresh after the Zebs changed but not their count", 1, false, false},
        {"a Zeb moves in", 0, true, true},
        {"the scene-load refresh", 3, false, true},
        {"the rebuild bit alone", 2, false, true},
    };
    // A changed career does not alter the number of people, so the first step must leave the row
    // in place.
    Record("ZEB_A").SetCareer(Symbol("CAREER_TEST"), 1, 0, false);
    // Holds the row of the previous step. As a shared pointer it also keeps that row alive, so a
    // new row cannot take the same address and pass for the old one.
    NodePtr last = row;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.m_What);
        if (step.m_NewZeb)
            AddPerson("ZEB_B");
        page->OnEvent(RefreshEvent(step.m_Kind));
        EXPECT_EQ(page->GetList()->GetChildren()[0] != last, step.m_Rebuilt);
        last = page->GetList()->GetChildren()[0];
        // The player stays the same throughout, so a rebuild must choose that row again.
        EXPECT_EQ(Selected(*page), "ZEB_A");
    }
    // ZEB_A and ZEB_B; the count the page compares with on its next refresh.
    EXPECT_EQ(page->GetZebCount(), 2);

    // Outside the town map the Zeb-changed event chooses the player's row.
    m_Scene.m_Player = m_Scene.GetZeb(Symbol("ZEB_B"));
    page->OnEvent(ZebChangedEvent());
    EXPECT_EQ(Selected(*page), "ZEB_B");
    m_Scene.m_MapMode = true;
    m_Scene.m_Player = &first;
    page->OnEvent(ZebChangedEvent());
    // In map mode the event is not followed, so the row stays on ZEB_B although the player is
    // ZEB_A again.
    EXPECT_EQ(Selected(*page), "ZEB_B");
}

// The only person is a toddler, whom neither setup accepts, so the household is not empty but the
// page is.
TEST_F(CareerInfoPanelTest, AHouseholdWithoutAdultsOrTweensShowsOnlyTheEmptyMessage)
{
    m_Scene.m_Player = &AddPerson("ZEB_TODDLER", "OBJECT_TODDLER", MAZDescription::AgeToddler);
    auto page = MakePanel("TAB_CAREER");
    page->OnEvent(RefreshEvent(3));
    EXPECT_TRUE(Rows(*page).empty());
    EXPECT_TRUE(m_EmptyMessage->GetVisible());
}

// Clicks the same jobless person's row on both tabs, as only the career setup asks for the jobless
// handler.
TEST_F(CareerInfoPanelTest, TappingAJoblessZebsRowOffersCareersOnTheCareerTabOnly)
{
    PageZeb& jobless = AddPerson("ZEB_JOBLESS");
    m_Scene.m_Player = &jobless;
    for (const char* category : {"TAB_CAREER", "TAB_ACTIVITIES"}) {
        SCOPED_TRACE(category);
        // The person is shared by both rounds, so the count starts again before each page is made.
        jobless.m_CareerSelections = 0;
        auto page = MakePanel(category);
        page->OnEvent(RefreshEvent(3));
        auto row = std::dynamic_pointer_cast<UIListItem>(page->GetList()->GetChildren()[0]);
        ASSERT_TRUE(row);
        // Goes through the row itself rather than the page's handler, so the link between the two
        // is part of the check.
        row->OnClick();
        EXPECT_EQ(page->GetSelectedZeb(), &jobless);
        // Exactly one offer on the career tab also means that the refresh, which chooses this row
        // on its own, offers nothing. The category is compared as a string to compare the text and
        // not the pointers.
        EXPECT_EQ(jobless.m_CareerSelections, category == std::string("TAB_CAREER") ? 1 : 0);
    }
}

// The page has to look the chosen person up in the scene each time it needs them, instead of
// holding on to a pointer from an earlier refresh.
TEST_F(CareerInfoPanelTest, AChosenZebThatLeftTheSceneIsNeverReached)
{
    PageZeb& jobless = AddPerson("ZEB_JOBLESS");
    m_Scene.m_Player = &jobless;
    auto page = MakePanel("TAB_CAREER");
    page->OnEvent(RefreshEvent(3));
    EXPECT_EQ(page->GetSelectedZeb(), &jobless);
    // The person leaves the scene; the page still shows its row.
    m_Scene.m_Zebs.erase("ZEB_JOBLESS");
    // Called directly, because the row still exists and could still be tapped at this point.
    page->UnemployedHandler();
    EXPECT_EQ(page->GetSelectedZeb(), nullptr);
    // The person object is still owned by the fixture, so its count can be read after it has left
    // the scene.
    EXPECT_EQ(jobless.m_CareerSelections, 0);
}

} // namespace
} // namespace qf::app
