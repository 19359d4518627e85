// The info panel's tab row over pages made in the test: tabs from the pages'
// properties in child order, exactly one page shown, the selection kept valid
// as the tutorial enables and disables tabs, and scrolling to a person.
#include "worldview/ui/InfoPanelController.h"

#include "LayoutFactoryTestSupport.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "definitions/ZebObjectTestSupport.h"
#include "savegame/SaveGameZebsTestSupport.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/HUDTutorial.h"
#include "toolkit/MAZPanelTab.h"
#include "toolkit/Scrollable.h"
#include "toolkit/UITabList.h"
#include "worldview/ui/InfoPanel.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using scene2d_new::layouts::LayoutEntity;
using scene2d_new::layouts::SubLayoutEntity;

// A tutorial whose verdict the test sets per tab; it remembers the person
// it was last asked about.
class ScriptedTutorial final : public HUDTutorial {
public:
    // Tabs are compared by their text, and each call overwrites the remembered person, so only the
    // last question can be checked.
    bool IsInfoTabSelectable(const Symbol& tab, const IZebObject* zeb) const override
    {
        m_AskedFor = zeb;
        return m_Allowed.count(std::string(tab.c_str())) != 0;
    }
    // Empty at first: until a test fills it, no tab may be chosen.
    std::set<std::string> m_Allowed;
    // Mutable because the question it records arrives through a const method.
    mutable const IZebObject* m_AskedFor = nullptr;
};

// A page that remembers where it was asked to scroll.
class ScrollRecordingPanel final : public InfoPanel {
public:
    using InfoPanel::InfoPanel;
    // Notes the identifier and then runs the real scrolling, so the page's list is exercised as
    // well.
    void ScrollToItem(const Symbol& identifier) override
    {
        m_ScrolledTo.push_back(identifier.c_str());
        InfoPanel::ScrollToItem(identifier);
    }
    std::vector<std::string> m_ScrolledTo;
};

// Builds the properties a page is read for in AddPanel. A null category leaves "Category" unset;
// the label and the icon are set in either case.
std::shared_ptr<SubLayoutEntity> PageEntity(const char* category, const char* label, const char* icon)
{
    auto entity = std::make_shared<SubLayoutEntity>(LayoutEntity::EntityLayoutRoot);
    if (category != nullptr)
        entity->SetProperty(CString("Category"), CString(category));
    entity->SetProperty(CString("Label"), CString(label));
    entity->SetProperty(CString("Icon"), CString(icon));
    return entity;
}

// Builds controllers whose tab rules come from a scripted tutorial. The controller is never handed
// m_Tutorial; it asks HUDTutorial::GetInstance(). Fill m_Allowed before MakeController, because
// Init already applies the rules.
class InfoPanelControllerTest : public testing::Test {
public:
    // The tab layout "info_test_tab".
    static void SetUpTestSuite()
    {
        scene2d_new::layouts::LayoutTestLayouts db;
        serialization::Object tab = db.AddLayout("info_test_tab");
        // AddPanel asks the tab list for a MAZPanelTab, so the layout has to name that widget
        // class.
        tab.Set("widget_class", "MAZPanelTab");
        tab.Set("minimum_size", db.MakeSize(60, 30));
        tab.Set("maximum_size", db.MakeSize(100, 30));
        RegisterTestLayouts(scene2d_new::layouts::LayoutTestSave(db.GetDatabase(), "info_tabs.sb"));
    }

protected:

    // A controller over a "TABS" area naming the tab layout, and the pages
    // career, activities, relationships and tracker, with a plain widget
    // between them that is no page.
    std::shared_ptr<InfoPanelController> MakeController()
    {
        auto controller = std::make_shared<InfoPanelController>(nullptr);
        auto tabsEntity = std::make_shared<SubLayoutEntity>(LayoutEntity::EntityLayoutRoot);
        tabsEntity->SetProperty(CString("Tab"), CString("info_test_tab"));
        auto tabs = std::make_shared<Scrollable>(tabsEntity);
        // Init finds the area by this name, so the identifier has to match it exactly.
        tabs->SetIdentifier(qf::Symbol("TABS"));
        tabs->SetBox(0.0f, 0.0f, 400.0f, 30.0f, false);
        controller->AppendChild(tabs);
        const struct {
            const char* m_Category;
            const char* m_Label;
        } pages[] = {{"TAB_CAREER", "STRING_SHORTCUT_CAREER"},
                     {"TAB_ACTIVITIES", "STRING_SHORTCUT_ACTIVITIES"},
                     {"TAB_RELATIONSHIPS", "STRING_SHORTCUT_RELATIONSHIPS"},
                     {"TAB_ZEBTRACKER", "STRING_SHORTCUT_ZEBTRACKER"}};
        for (const auto& page : pages) {
            auto panel = std::make_shared<ScrollRecordingPanel>(PageEntity(page.m_Category, page.m_Label, "icon.png"));
            m_Pages.push_back(panel);
            controller->AppendChild(panel);
            // Placed after the second page, so the later pages would land at the wrong index if
            // Init took the plain widget for a page.
            if (m_Pages.size() == 2)
                controller->AppendChild(std::make_shared<LayoutWidget>());
        }
        // Last, because Init walks the children once; a page appended afterwards would get no tab
        // by itself.
        controller->Init();
        return controller;
    }

    // Asks the pages themselves rather than the controller, and lists the categories in page
    // order. A correct panel gives exactly one name while a tab is chosen.
    std::vector<std::string> Visible() const
    {
        std::vector<std::string> shown;
        for (const auto& page : m_Pages) {
            if (page->GetVisible())
                shown.push_back(page->GetCustomPropertyString(CString("Category"), CString()).c_str());
        }
        return shown;
    }
    // Gives the chosen tab as text, with "none" for no choice, so that expectations can be written
    // as plain strings.
    static std::string Selected(const InfoPanelController& controller)
    {
        const auto tab = controller.GetTabs()->GetSelectedItem();
        return tab ? Symbol(tab->GetIdentifier()).c_str() : "none";
    }

    LayoutFactoryTestApplication m_Application{std::initializer_list<UILayoutFactory::TypeName>{}};
    ScriptedTutorial m_Tutorial;
    std::vector<std::shared_ptr<ScrollRecordingPanel>> m_Pages;
};

TEST_F(InfoPanelControllerTest, InitMakesATabPerPageInChildOrderAndShowsTheFirstAllowedPage)
{
    // Career is refused, activities is enabled while nothing is chosen and so takes the choice,
    // relationships is enabled without taking it over, and the tracker is refused.
    m_Tutorial.m_Allowed = {"TAB_ACTIVITIES", "TAB_RELATIONSHIPS"};
    auto controller = MakeController();
    const auto& panels = controller->GetPanels();
    // An assertion that stops the test, since the loop below indexes the four categories and pages
    // by panel position.
    ASSERT_EQ(panels.size(), 4u) << "the plain widget is no page";
    EXPECT_EQ(controller->GetTabs()->GetParent(), controller->GetNode(CString("TABS")).get());
    const char* const categories[] = {"TAB_CAREER", "TAB_ACTIVITIES", "TAB_RELATIONSHIPS", "TAB_ZEBTRACKER"};
    for (size_t index = 0; index < panels.size(); ++index) {
        SCOPED_TRACE(categories[index]);
        EXPECT_EQ(panels[index].m_ID, Symbol(categories[index]));
        EXPECT_EQ(panels[index].m_Panel, m_Pages[index]);
        EXPECT_EQ(Symbol(panels[index].m_Tab->GetIdentifier()), Symbol(categories[index]));
        EXPECT_EQ(panels[index].m_Tab->GetIconPath(), CString("icon.png"));
        EXPECT_EQ(panels[index].m_Tab->IsEnabled(), index == 1 || index == 2);
    }
    EXPECT_EQ(panels[2].m_Tab->GetTitleID(), Symbol("STRING_SHORTCUT_RELATIONSHIPS"));
    EXPECT_EQ(Selected(*controller), "TAB_ACTIVITIES");
    EXPECT_EQ(Visible(), (std::vector<std::string>{"TAB_ACTIVITIES"}));
}

// Runs tables of steps against SetPanelEnabled. The steps of a case build on each other, while
// each case starts from a fresh controller whose tabs were set by its own m_Allowed.
TEST_F(InfoPanelControllerTest, TheSelectionStaysOnAnEnabledTabAsTabsAreEnabledAndDisabled)
{
    struct Step {
        const char* m_Category;
        bool m_Enabled;
        // The tab expected to be chosen after the step, or "none".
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
        {"disabling the last enabled tab leaves none chosen",
         {"TAB_ZEBTRACKER"},
         {{"TAB_ZEBTRACKER", false, "none"}}},
        {"enabling a tab while none is chosen chooses it; a second one does not take over",
         {},
         {{"TAB_RELATIONSHIPS", true, "TAB_RELATIONSHIPS"}, {"TAB_CAREER", true, "TAB_RELATIONSHIPS"}}},
        {"disabling a tab that is not chosen keeps the choice",
         {"TAB_CAREER", "TAB_ACTIVITIES"},
         {{"TAB_ACTIVITIES", false, "TAB_CAREER"}, {"TAB_UNKNOWN", false, "TAB_CAREER"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        // MakeController appends to m_Pages, so pages of the previous case would otherwise be
        // counted by Visible and shift the place of the plain widget.
        m_Pages.clear();
        m_Tutorial.m_Allowed = c.m_Allowed;
        auto controller = MakeController();
        for (const Step& step : c.m_Steps) {
            SCOPED_TRACE(step.m_Category);
            controller->SetPanelEnabled(Symbol(step.m_Category), step.m_Enabled);
            EXPECT_EQ(Selected(*controller), step.m_Selected);
            // Page visibility is compared only while a tab is chosen; with "none" there is no page
            // name to expect.
            if (std::string(step.m_Selected) != "none") {
                EXPECT_EQ(Visible(), (std::vector<std::string>{step.m_Selected}));
            }
        }
    }
}

TEST_F(InfoPanelControllerTest, SelectTabAppliesTheTutorialForThePersonAndScrollsToIt)
{
    m_Tutorial.m_Allowed = {"TAB_CAREER"};
    auto controller = MakeController();
    EXPECT_EQ(Selected(*controller), "TAB_CAREER");

    // The tutorial lets the tracker in later: a refresh applies the rules.
    m_Tutorial.m_Allowed = {"TAB_CAREER", "TAB_ZEBTRACKER"};
    // The tracker's tab was disabled by Init, so this works only if SelectTab applies the new
    // rules before it selects.
    controller->SelectTab(Symbol(TAB_ZEBTRACKER), nullptr);
    EXPECT_EQ(Selected(*controller), "TAB_ZEBTRACKER");
    EXPECT_EQ(Visible(), (std::vector<std::string>{"TAB_ZEBTRACKER"}));
    EXPECT_TRUE(m_Pages[3]->m_ScrolledTo.empty()) << "no person: the page keeps its place";

    // Career loses its permission while the tracker is chosen: the refresh has to disable career's
    // tab without moving the choice.
    m_Tutorial.m_Allowed = {"TAB_ZEBTRACKER"};
    controller->OnEvent(RefreshEvent(0));
    EXPECT_FALSE(controller->GetPanels()[0].m_Tab->IsEnabled());
    EXPECT_EQ(Selected(*controller), "TAB_ZEBTRACKER");
}

// The person's id comes from its record, so this case has a save.
class InfoPanelControllerPersonTest : public test::SaveGameZebsTest {
protected:
    // Reuses the other fixture's registration of "info_test_tab", which this fixture does not
    // inherit.
    static void SetUpTestSuite() { InfoPanelControllerTest::SetUpTestSuite(); }
};

TEST_F(InfoPanelControllerPersonTest, SelectTabWithAPersonScrollsThatPageToThePersonsItem)
{
    LayoutFactoryTestApplication application{std::initializer_list<UILayoutFactory::TypeName>{}};
    // Has to exist before Init, which already asks the tutorial about both tabs.
    ScriptedTutorial tutorial;
    tutorial.m_Allowed = {"TAB_CAREER", "TAB_RELATIONSHIPS"};
    std::shared_ptr<ZebRecord> record =
        AddZeb(Game(), "ZEB_A", "OBJECT_ADULT", "HOUSE_PLAYER_HOME", MAZDescription::AgeAdult);
    test::FakeZebObject zeb(Symbol("ZEB_A"), record.get());

    auto controller = std::make_shared<InfoPanelController>(nullptr);
    auto career = std::make_shared<ScrollRecordingPanel>(PageEntity("TAB_CAREER", "", ""));
    auto relationships = std::make_shared<ScrollRecordingPanel>(PageEntity("TAB_RELATIONSHIPS", "", ""));
    controller->AppendChild(career);
    controller->AppendChild(relationships);
    // This controller has no "TABS" child that could name the tab layout, so the list is given the
    // name directly, before Init adds the tabs.
    controller->GetTabs()->Setup("info_test_tab", 0);
    controller->Init();
    controller->SelectTab(Symbol(TAB_RELATIONSHIPS), &zeb);
    EXPECT_EQ(tutorial.m_AskedFor, &zeb);
    EXPECT_TRUE(relationships->GetVisible());
    EXPECT_FALSE(career->GetVisible());
    // Compares the whole list, so a second scroll or another identifier fails as well. The text is
    // the record's id, which SelectTab passes on.
    EXPECT_EQ(relationships->m_ScrolledTo, (std::vector<std::string>{"ZEB_A"}));
    EXPECT_TRUE(career->m_ScrolledTo.empty());
}

} // namespace
} // namespace qf::app
