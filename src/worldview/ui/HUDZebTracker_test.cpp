// The Zeb tracker over a household made in the save: which Zebs get a row,
// the rows' order and their reuse, and the expander's visibility and
// attention.
#include "worldview/ui/HUDZebTrackerExpander.h"
#include "worldview/ui/HUDZebTrackerItem.h"
#include "worldview/ui/HUDZebTrackerPanel.h"

#include "savegame/SaveGameZebsTestSupport.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/HUDTutorial.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace qf::app {
namespace zeb_tracker_test {

// Whether the help layer shows the whistle guide, as the test sets it.
bool s_WhistleGuide = false;
bool WhistleGuideShown(const Symbol& guide)
{
    return s_WhistleGuide && guide == Symbol(GUIDE_CALLOVER_ZEB);
}

class ZebTrackerTest : public test::SaveGameZebsTest {
protected:
    void SetUp() override
    {
        SaveGameZebsTest::SetUp();
        // The household's types and the live-event actors' type.
        test::ObjectsDatabaseBuilder types;
        types.AddType("OBJECT_ABSTRACT_ZEB");
        types.AddType("OBJECT_ADULT", "OBJECT_ABSTRACT_ZEB");
        types.AddType("OBJECT_SPECIAL_ZEB", "OBJECT_ABSTRACT_ZEB");
        types.AddType("OBJECT_POOL_CLEANER", "OBJECT_SPECIAL_ZEB");
        types.AddType("OBJECT_ABSTRACT_AUTONOMOUS_EVENT_ACTOR");
        types.AddType("OBJECT_SANTA", "OBJECT_ABSTRACT_AUTONOMOUS_EVENT_ACTOR");
        ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/tracker_types.sb", types.Image()));
        m_PreviousObjects = ObjectFactory::m_Instance;
        m_Objects = std::make_unique<ObjectFactory>();
        ASSERT_TRUE(m_Objects->GetObjectsDatabase().Reload("/tmp/tracker_types.sb"));
        ObjectFactory::m_Instance = m_Objects.get();

        RemoveAllZebs(Game());
        for (const auto& [house, building, state] : {std::tuple{"HOUSE_OPEN", "BLDG_OPEN", kUnlocked},
                                                     std::tuple{"HOUSE_SHUT", "BLDG_SHUT", kVacant}}) {
            AddHouse(Game(), house, building, state);
            serialization::Array houses = Game().GetRoot().GetArray("houses");
            Game().ModifyOrCreateHouseRecord(Symbol(house), houses.GetObject(houses.Size() - 1));
        }
        Game().CacheBuildingUnlocks();
        m_Engine.SetSaveGame(std::shared_ptr<SaveGame>(std::shared_ptr<SaveGame>(), &Game()));
    }
    void TearDown() override
    {
        m_Engine.SetSaveGame(nullptr);
        ObjectFactory::m_Instance = m_PreviousObjects;
        m_Objects.reset();
        SaveGameZebsTest::TearDown();
    }

    ZebRecord& Add(const char* id, const char* type, const char* home, bool dead = false)
    {
        std::shared_ptr<ZebRecord> record = AddZeb(Game(), id, type, home, MAZDescription::AgeAdult);
        record->SetDead(dead);
        return *record;
    }

    static std::vector<std::string> RowIds(const UIList& list)
    {
        std::vector<std::string> ids;
        for (const scene2d_new::NodePtr& child : list.GetChildren())
            if (auto row = std::dynamic_pointer_cast<HUDZebTrackerItem>(child))
                ids.emplace_back(row->GetRecord() ? row->GetRecord()->GetID().c_str() : "<none>");
        return ids;
    }

    TestAppEngine m_Engine;
    std::unique_ptr<ObjectFactory> m_Objects;
    ObjectFactory* m_PreviousObjects = nullptr;
};

TEST_F(ZebTrackerTest, OnlyLivingControllableZebsOfUnlockedHomesAndEventActorsGetARow)
{
    struct Row {
        const char* type;
        const char* home;
        bool dead;
        bool row;
    };
    const std::vector<Row> rows = {
        {"OBJECT_ADULT", "HOUSE_OPEN", false, true},
        {"OBJECT_ADULT", "HOUSE_OPEN", true, false},
        {"OBJECT_ADULT", "HOUSE_SHUT", false, false},
        {"OBJECT_ADULT", "LIMBO", false, false},
        {"OBJECT_POOL_CLEANER", "HOUSE_OPEN", false, false},
        {"OBJECT_SANTA", "LIMBO", false, true},
        {"OBJECT_SANTA", "HOUSE_SHUT", false, true},
        {"OBJECT_SANTA", "LIMBO", true, false},
    };
    int index = 0;
    for (const Row& row : rows) {
        const std::string id = "ZEB_" + std::to_string(index++);
        EXPECT_EQ(HUDZebTrackerPanel::CanAddZeb(Add(id.c_str(), row.type, row.home, row.dead)), row.row)
            << row.type << " at " << row.home << (row.dead ? ", dead" : "");
    }
}

TEST_F(ZebTrackerTest, EventActorsComeFirstThenTheHouseholdInSaveOrderAndRowsAreReusedLastInFirstOut)
{
    Add("ZEB_ANN", "OBJECT_ADULT", "HOUSE_OPEN");
    Add("ZEB_SANTA", "OBJECT_SANTA", "LIMBO");
    Add("ZEB_BOB", "OBJECT_ADULT", "HOUSE_OPEN");
    Add("ZEB_GONE", "OBJECT_ADULT", "HOUSE_OPEN", true);

    auto panel = std::make_shared<HUDZebTrackerPanel>(nullptr);
    panel->Init();
    // Three rows the list already shows; the pool hands the last out first.
    std::vector<std::shared_ptr<HUDZebTrackerItem>> made;
    for (const char* id : {"OLD_1", "OLD_2", "OLD_3"}) {
        made.push_back(std::make_shared<HUDZebTrackerItem>(Symbol(id), nullptr));
        panel->GetList()->AddListItem(made.back());
    }
    EXPECT_FALSE(panel->IsListBuilt());
    panel->OnEvent(RefreshEvent(0));
    ASSERT_TRUE(panel->IsListBuilt()) << "the first refresh builds the list";
    EXPECT_EQ(RowIds(*panel->GetList()), (std::vector<std::string>{"ZEB_SANTA", "ZEB_ANN", "ZEB_BOB"}));
    const auto& children = panel->GetList()->GetChildren();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0], made[2]);
    EXPECT_EQ(children[1], made[1]);
    EXPECT_EQ(children[2], made[0]);

    Add("ZEB_CAT", "OBJECT_ADULT", "HOUSE_OPEN");
    panel->OnEvent(RefreshEvent(0));
    EXPECT_EQ(RowIds(*panel->GetList()).size(), 3u) << "a plain refresh keeps a built list";
    panel->OnEvent(RefreshEvent(1));
    EXPECT_EQ(RowIds(*panel->GetList()), (std::vector<std::string>{"ZEB_SANTA", "ZEB_ANN", "ZEB_BOB"}))
        << "no row layout in this test: a fourth row cannot be made, the three are reused";
}

// A button that records the clips it plays.
class ClipButton final : public UIButton {
public:
    using UIButton::UIButton;
    bool SetAnimation(qf::Symbol name, float time, bool reversed, float speed) override
    {
        m_Clip = name.c_str();
        return UIButton::SetAnimation(name, time, reversed, speed);
    }
    std::string ClipOf(int state)
    {
        m_Clip.clear();
        UpdateAnimation(state);
        return m_Clip;
    }
    std::string m_Clip;
};

TEST_F(ZebTrackerTest, TheExpandButtonCallsForAttentionOnlyWhileCollapsedUnderTheWhistleGuide)
{
    HUDTutorial::InstallHelpGuideShown(&WhistleGuideShown);
    auto expander = std::make_shared<HUDZebTrackerExpander>(nullptr);
    auto button = std::make_shared<ClipButton>(nullptr);
    button->SetIdentifier(Symbol(BTN_EXPAND).GetSymbol());
    expander->AppendChild(button);
    expander->Init();
    ASSERT_EQ(expander->GetExpandButton(), button);

    struct Row {
        bool guide, expanded;
        const char* clip;
    };
    for (const Row& row : std::vector<Row>{{false, false, "IDLE"}, {true, false, "ATTENTION"}, {true, true, "IDLE"}}) {
        s_WhistleGuide = row.guide;
        if (row.expanded)
            expander->SetFlags(ExpandablePanel::kFlagUserExpanded);
        else
            expander->ClearExpandFlags();
        expander->CheckGuideExpandButton();
        EXPECT_EQ(button->ClipOf(UIButton::ButtonStateIdle), row.clip) << row.guide << row.expanded;
        EXPECT_EQ(button->ClipOf(UIButton::ButtonStateNotInside), row.clip);
    }
    HUDTutorial::InstallHelpGuideShown(nullptr);
    s_WhistleGuide = false;
}

} // namespace zeb_tracker_test
} // namespace qf::app
