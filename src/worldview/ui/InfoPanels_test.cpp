// The HUD's info panel over a household made in the save and the published
// row layouts: the tab row and its pages, the career and activities pages
// and the relationship page with its entries and bars.
#include "worldview/ui/CareerInfoPanel.h"
#include "worldview/ui/CareerItemSetup.h"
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

// A tutorial whose verdict the test sets per tab; it remembers the person
// it was last asked about.
class ScriptedTutorial final : public HUDTutorial {
public:
    bool IsInfoTabSelectable(const Symbol& tab, const IZebObject* zeb) const override
    {
        m_AskedFor = zeb;
        return m_Allowed.count(std::string(tab.c_str())) != 0;
    }
    std::set<std::string> m_Allowed;
    mutable const IZebObject* m_AskedFor = nullptr;
};

// A page that remembers where it was asked to scroll.
class ScrollRecordingPanel final : public InfoPanel {
public:
    using InfoPanel::InfoPanel;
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
    void Setup(const ICareerItemSetup& setup, IZebObject* zeb) override
    {
        m_Hobby = setup.IsHobby();
        m_Zeb = zeb;
    }
    bool m_Hobby = false;
    IZebObject* m_Zeb = nullptr;
};

// A person whose activity, business and control the test sets, and who
// counts the career selections offered to it.
class PageZeb final : public test::FakeZebObject {
public:
    using FakeZebObject::FakeZebObject;
    bool IsActive() const override { return m_Active; }
    bool IsBusy() const override { return m_Busy; }
    bool IsControllable() const override { return m_Controllable; }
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
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }
    void Save() override {}
    IZebObject* GetPlayerZeb() const override { return m_Player; }
    IZebObject* GetZeb(const Symbol& id) const override
    {
        const auto found = m_Zebs.find(std::string(id.c_str()));
        return found != m_Zebs.end() ? found->second : nullptr;
    }
    bool IsMapMode() const override { return m_MapMode; }
    bool IsHouseMode() const override { return true; }
    void ShowContextMenu(IZebObject* zeb) override { m_Menus.push_back(zeb); }

    std::map<std::string, IZebObject*> m_Zebs;
    IZebObject* m_Player = nullptr;
    bool m_MapMode = false;
    std::vector<IZebObject*> m_Menus;
};

std::shared_ptr<SubLayoutEntity> PageEntity(const char* category, const char* label = "", const char* icon = "")
{
    auto entity = std::make_shared<SubLayoutEntity>(LayoutEntity::EntityLayoutRoot);
    if (category != nullptr)
        entity->SetProperty(CString("Category"), CString(category));
    entity->SetProperty(CString("Label"), CString(label));
    entity->SetProperty(CString("Icon"), CString(icon));
    return entity;
}

template <class T>
std::shared_ptr<T> Named(const char* name, std::shared_ptr<LayoutEntity> entity = nullptr)
{
    auto node = std::make_shared<T>(entity);
    node->SetIdentifier(qf::Symbol(name));
    return node;
}

class InfoPanelsTest : public test::SaveGameZebsTest {
protected:
    void SetUp() override
    {
        SaveGameZebsTest::SetUp();
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts("/published/layouts/layouts.sb", false);
        RemoveAllZebs(Game());
        m_Engine.SetSaveGame(std::shared_ptr<SaveGame>(std::shared_ptr<SaveGame>(), &Game()));
        m_Engine.SetSceneGame(&m_Scene);
        m_Idiom = PlatformSettings::Get().m_Idiom;
    }
    void TearDown() override
    {
        PlatformSettings::Get().m_Idiom = m_Idiom;
        m_Engine.SetSceneGame(nullptr);
        m_Engine.SetSaveGame(nullptr);
        SaveGameZebsTest::TearDown();
    }
    static void UsePhone() { PlatformSettings::Get().m_Idiom = 0; }

    PageZeb& AddPerson(const char* id, const char* type = "OBJECT_ADULT", const Symbol& age = MAZDescription::AgeAdult)
    {
        std::shared_ptr<ZebRecord> record = AddZeb(Game(), id, type, "HOUSE_PLAYER_HOME", age);
        record->SetFirstName(StringFromCString(id));
        m_People.push_back(std::make_unique<PageZeb>(Symbol(id), record.get()));
        m_Scene.m_Zebs[id] = m_People.back().get();
        return *m_People.back();
    }
    ZebRecord& Record(const char* id) { return *Game().GetZebRecord(Symbol(id)); }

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
        m_Pages.clear();
        auto controller = std::make_shared<InfoPanelController>(nullptr);
        auto tabsEntity = std::make_shared<SubLayoutEntity>(LayoutEntity::EntityLayoutRoot);
        tabsEntity->SetProperty(CString("Tab"), CString("hud_info_tab"));
        auto tabs = Named<Scrollable>("TABS", tabsEntity);
        tabs->SetBox(0.0f, 0.0f, 400.0f, 30.0f, false);
        controller->AppendChild(tabs);
        for (const char* category : {"TAB_CAREER", "TAB_ACTIVITIES", "TAB_RELATIONSHIPS", "TAB_ZEBTRACKER"}) {
            auto panel = std::make_shared<ScrollRecordingPanel>(PageEntity(category, "STRING_SHORTCUT_CAREER", "icon.png"));
            m_Pages.push_back(panel);
            controller->AppendChild(panel);
            if (m_Pages.size() == 2)
                controller->AppendChild(std::make_shared<LayoutWidget>());
        }
        controller->Init();
        return controller;
    }
    std::vector<std::string> Visible() const
    {
        std::vector<std::string> shown;
        for (const auto& page : m_Pages) {
            if (page->GetVisible())
                shown.push_back(page->GetCustomPropertyString(CString("Category"), CString()).c_str());
        }
        return shown;
    }
    static std::string Selected(const InfoPanelController& controller)
    {
        const auto tab = controller.GetTabs()->GetSelectedItem();
        return tab ? Symbol(tab->GetIdentifier()).c_str() : "none";
    }

    std::vector<std::shared_ptr<ScrollRecordingPanel>> m_Pages;
};

TEST_F(InfoPanelControllerTest, InitMakesATabPerPageInChildOrderAndShowsTheFirstAllowedPage)
{
    m_Tutorial.m_Allowed = {"TAB_ACTIVITIES", "TAB_RELATIONSHIPS"};
    auto controller = MakeController();
    const auto& panels = controller->GetPanels();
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
    const auto title = panels[0].m_Tab->GetCastNodeNoCreate<scene2d_new::Text>(CString("TEXT"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->GetText(), StringHelper::GetInstance().GetLocalizedString(Symbol(STRING_SHORTCUT_CAREER)));
    EXPECT_EQ(Selected(*controller), "TAB_ACTIVITIES");
    EXPECT_EQ(Visible(), (std::vector<std::string>{"TAB_ACTIVITIES"}));

    // A page without a category gets a tab with the empty identifier.
    controller->AddPanel(std::make_shared<InfoPanel>(PageEntity(nullptr)));
    ASSERT_EQ(controller->GetPanels().size(), 5u);
    EXPECT_EQ(controller->GetPanels()[4].m_ID, Symbol());
}

TEST_F(InfoPanelControllerTest, TheSelectionStaysOnAnEnabledTabAsTabsAreEnabledAndDisabled)
{
    struct Step {
        const char* m_Category;
        bool m_Enabled;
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
        auto controller = MakeController();
        for (const Step& step : c.m_Steps) {
            SCOPED_TRACE(step.m_Category);
            controller->SetPanelEnabled(Symbol(step.m_Category), step.m_Enabled);
            EXPECT_EQ(Selected(*controller), step.m_Selected);
            if (std::string(step.m_Selected) != "none") {
                EXPECT_EQ(Visible(), (std::vector<std::string>{step.m_Selected}));
            }
        }
    }
}

TEST_F(InfoPanelControllerTest, SelectTabAppliesTheTutorialForThePersonAndScrollsItsPageToThePerson)
{
    m_Tutorial.m_Allowed = {"TAB_CAREER"};
    auto controller = MakeController();
    EXPECT_EQ(Selected(*controller), "TAB_CAREER");

    // The tutorial lets the tracker in later; no person: no scrolling.
    m_Tutorial.m_Allowed = {"TAB_CAREER", "TAB_ZEBTRACKER"};
    controller->SelectTab(Symbol(TAB_ZEBTRACKER), nullptr);
    EXPECT_EQ(Selected(*controller), "TAB_ZEBTRACKER");
    EXPECT_EQ(Visible(), (std::vector<std::string>{"TAB_ZEBTRACKER"}));
    EXPECT_TRUE(m_Pages[3]->m_ScrolledTo.empty());

    // A refresh applies the rules again.
    m_Tutorial.m_Allowed = {"TAB_ZEBTRACKER"};
    controller->OnEvent(RefreshEvent(0));
    EXPECT_FALSE(controller->GetPanels()[0].m_Tab->IsEnabled());

    m_Tutorial.m_Allowed = {"TAB_CAREER", "TAB_RELATIONSHIPS"};
    PageZeb& zeb = AddPerson("ZEB_A");
    controller->SelectTab(Symbol(TAB_RELATIONSHIPS), &zeb);
    EXPECT_EQ(m_Tutorial.m_AskedFor, &zeb);
    EXPECT_EQ(Visible(), (std::vector<std::string>{"TAB_RELATIONSHIPS"}));
    EXPECT_EQ(m_Pages[2]->m_ScrolledTo, (std::vector<std::string>{"ZEB_A"}));
    EXPECT_TRUE(m_Pages[0]->m_ScrolledTo.empty());
}

} // namespace
} // namespace qf::app
