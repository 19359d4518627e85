// The seed, meal and ring pick lists: what an entry shows for its object type
// (owned count, price scaled by the fee of buying from home, the free label,
// the lock, the time by device, the planter's multiplier), the engagement
// tutorial's failsafe ring, what a choice queues, and the factory preparing
// the lists in their own rectangle with their back button and blocker.
#include "contextmenus/ui/ContextMenuFactory.h"
#include "contextmenus/ui/ContextMenuLayer.h"
#include "contextmenus/ui/ContextMenuListItem.h"
#include "contextmenus/ui/PlantSeedContextMenu.h"

#include "ContextMenuCloseTestSupport.h"
#include "MessageBoxTestSupport.h"
#include "PickListTestSupport.h"
#include "TestAppEngine.h"
#include "TestStringTable.h"
#include "definitions/ZebObjectTestSupport.h"
#include "game/ISceneGame.h"
#include "savegame/ObjectRecord.h"
#include "worldgrid/Tile.h"
#include "goals/IGoalKeeper.h"
#include "notifications/ui/GameLayer.h"
#include "qf/PlatformSettings.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/SaveGame.h"
#include "savegame/SaveGameTestSupport.h"
#include "symbols/Tweaks.h"
#include "symbols/UpdatableDatabase.h"
#include "qf/Timestep.h"
#include "toolkit/Scrollable.h"
#include "toolkit/Thumbnail.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIList.h"
#include "ui/StringHelper.h"
#include "world/IMapObject.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// The goals the pick lists ask about: which goals are held.
class PickGoals final : public IGoalKeeper {
public:
    void CheckGoalComplete(const Symbol&, GoalType) override {}
    bool IsTriggered(const Symbol&) const override { return false; }
    bool IsWithinFocusTime(const Goal&) const override { return false; }
    int GetWatcherSetupValue(const Watcher&) const override { return 0; }
    bool HasGoal(const Symbol& goal) const override { return m_Engaged && goal == Symbol("GOAL_TUTE_ZEBS_ENGAGED"); }
    bool m_Engaged = false;
};

// The scene: its goals, and the menus it was asked to open, by their object.
class PickScene final : public ISceneGame {
public:
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }
    IGoalKeeper* GetGoalKeeper() override { return &m_Goals; }
    void InitContextMenuLayer(IMapObject* object) override { m_Opened.push_back(object); }

    PickGoals m_Goals;
    std::vector<IMapObject*> m_Opened;
};

// A placed object (the planter, the stove, a partner) of a type.
class PickTarget final : public IMapObject {
public:
    PickTarget(const Symbol& id, const IObjectType* type) : m_ID(id), m_Type(type) {}
    Symbol GetID() const override { return m_ID; }
    const IObjectType* GetObjectType() const override { return m_Type; }

private:
    Symbol m_ID;
    const IObjectType* m_Type;
};

// A person: the actions queued with their argument, and its placed object.
class PickZeb final : public test::FakeZebObject {
public:
    using FakeZebObject::FakeZebObject;
    using FakeZebObject::QueueZebAction;
    void QueueZebAction(const Symbol& action, IMapObject* object, const Symbol& argument, int value) override
    {
        m_Queued.push_back({action, object, argument, value});
    }
    const IMapObject* GetPersonObject() const override { return m_Person; }

    struct Queued {
        Symbol m_Action;
        IMapObject* m_Object;
        Symbol m_Argument;
        int m_Value;
    };
    std::vector<Queued> m_Queued;
    const IMapObject* m_Person = nullptr;
};

class PickListTest : public test::SaveGameTest {
protected:
    void SetUp() override
    {
        SaveGameTest::SetUp();
        MountPickListTestLayouts();
        m_Save = std::make_shared<SaveGame>();
        ASSERT_TRUE(m_Save->IsLoaded());
        // Entries read as on a phone unless a test says otherwise.
        m_Idiom = PlatformSettings::Get().m_Idiom;
        PlatformSettings::Get().m_Idiom = 0;
        test::LoadTestStringTable({ { "STRING_NUMBER_FORMAT", "{0}" },
                                    { "STRING_FREE", "Free" },
                                    { "STRING_LEVEL_NUM", "Level {0}" },
                                    { "STRING_TIMER_SINGLECHAR_S", "{0}s" },
                                    { "STRING_BUFF_MINUTES", "{0}m" },
                                    { "STRING_BUFF_HOURS", "{0}h" },
                                    { "STRING_PERCENT_FORMAT", "{0}%" },
                                    { "STRING_MENU_GARDEN_TITLE", "Garden" } },
                                  "pick_list_strings.sb");
        m_Engine.SetSaveGame(m_Save);
        m_Engine.SetSceneGame(&m_Scene);
        m_Save->SetMetascoreLevel(10);
        m_SavedFee = Tweaks::BUY_INGREDIENTS_FROM_HOME_FEE;
        Tweaks::BUY_INGREDIENTS_FROM_HOME_FEE = 1.5f;

        test::DefinitionsDatabaseBuilder types;
        types.DeclareEnum("ObjectFlags", { "Object" });
        for (const char* abstract : { "OBJECT_ABSTRACT_SEEDS", "OBJECT_ABSTRACT_MEAL", "OBJECT_ABSTRACT_RING" })
            Add(types, abstract, nullptr).Set("abstract", true);
        Add(types, "OBJECT_PLANTER", nullptr);
        Add(types, "OBJECT_PLANTER_DOUBLE", nullptr).Set<int32_t>("plant_reward_multiplier", 2);
        // Seeds: every field the entry reads, each seed telling one apart.
        const auto seed = [&](const char* id, int zebcoins, int seconds) {
            serialization::Object type = Add(types, id, "OBJECT_ABSTRACT_SEEDS");
            type.Set<int32_t>("buy_price_zebcoins", zebcoins);
            type.Set<int32_t>("time_to_maturity", seconds);
            type.Set<int32_t>("harvest_xp", 5);
            type.Set<uint32_t>("sale_reward", 7u);
            return type;
        };
        seed("OBJECT_SEED_TEN", 10, 59);
        seed("OBJECT_SEED_FREE", 0, 90);
        seed("OBJECT_SEED_LONG", 4, 7200);
        seed("OBJECT_SEED_LOCKED", 4, 60).Set<int32_t>("unlocked_at_level", 12);
        seed("OBJECT_SEED_LSP", 0, 60).Set<int32_t>("buy_price_lsp", 3);
        // A seed whose parent is a seed is no seed of the list.
        Add(types, "OBJECT_SEED_GRANDCHILD", "OBJECT_SEED_TEN");
        Add(types, "OBJECT_MEAL_SOUP", "OBJECT_ABSTRACT_MEAL").Set<int32_t>("buy_price_zebcoins", 10);
        serialization::Object ring = Add(types, "OBJECT_RING_TEN", "OBJECT_ABSTRACT_RING");
        ring.Set<int32_t>("buy_price_zebcoins", 10);
        ring.Set<int32_t>("success_rate", 40);
        ring.Set("ring_icon", CString("ring_ten.png"));
        Add(types, "OBJECT_RING_FAILSAFE", "OBJECT_ABSTRACT_RING").Set<int32_t>("buy_price_zebcoins", 1);
        {
            std::ofstream out(m_Root + "/tmp/pick_types.sb", std::ios::binary);
            out << types.Image("object_types", 1);
        }
        ASSERT_TRUE(m_Factory.GetObjectsDatabase().Reload(CString("/tmp/pick_types.sb")));
        m_Save->GetInventory().SetQuantity(Symbol("OBJECT_SEED_LONG"), 3);
        m_Zeb.m_Person = &m_ZebObject;
    }
    void TearDown() override
    {
        Tweaks::BUY_INGREDIENTS_FROM_HOME_FEE = m_SavedFee;
        PlatformSettings::Get().m_Idiom = m_Idiom;
        if (m_Layer.IsOpen())
            m_Layer.CloseContextMenu();
        m_Engine.SetSaveGame(nullptr);
        m_Engine.SetSceneGame(nullptr);
        SaveGameTest::TearDown();
    }
    static serialization::Object Add(test::DefinitionsDatabaseBuilder& types, const char* id, const char* supertype)
    {
        serialization::Object type = types.Add();
        type.Set("typeid", Symbol(id));
        if (supertype)
            type.Set("supertype", Symbol(supertype));
        type.Set("description", Symbol((std::string("STR_") + id).c_str()));
        return type;
    }
    const IObjectType* Type(const char* id) const { return m_Factory.GetObjectType(Symbol(id)); }

    static std::string Text(LayoutWidget& widget, const char* node)
    {
        const auto text = widget.GetCastNodeNoCreate<scene2d_new::Text>(CString(node));
        if (!text)
            return "<none>";
        if (!text->GetVisible())
            return "<hidden>";
        const String& shown = text->GetText();
        return std::string(shown.begin(), shown.end());
    }
    static bool Shown(LayoutWidget& widget, const char* node)
    {
        const scene2d_new::NodePtr found = widget.GetNode(CString(node));
        return found && found->GetVisible();
    }
    std::shared_ptr<ContextMenuListItem> Item(const PlantSeedContextMenu& list, const char* id) const
    {
        return std::dynamic_pointer_cast<ContextMenuListItem>(list.GetList()->FindListItem(Symbol(id)));
    }
    std::vector<std::string> Ids(const PlantSeedContextMenu& list) const
    {
        std::vector<std::string> ids;
        for (const auto& child : list.GetList()->GetChildren())
            ids.push_back(child->GetIdentifier().c_str());
        return ids;
    }

    MessageBoxTestApplication m_Application { { { "UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton> },
                                                { "ScrollV", &UILayoutFactory::ScrollerWidgetFactory },
                                                { "Thumbnail", &UILayoutFactory::CreateWidgetOfType<Thumbnail> } },
                                              false };
    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save;
    int32_t m_Idiom = 0;
    PickScene m_Scene;
    ObjectFactory m_Factory;
    ContextMenuLayer m_Layer;
    float m_SavedFee = 0.0f;
    PickTarget m_ZebObject { Symbol("zeb_picker"), nullptr };
    PickZeb m_Zeb { Symbol("zeb_picker") };
};

// One row per seed: what its entry shows on a phone for a planter without a
// multiplier, with the player at level 10 owning three of the long seed.
TEST_F(PickListTest, AnEntryShowsOwnedCountOrPriceTheLockAndTheTimeByItsSize)
{
    struct Case {
        const char* m_Seed;
        std::string m_Inventory;
        std::string m_Zebcoins;
        std::string m_Lifestyle;
        std::string m_Time;
        bool m_Locked;
        bool m_Enabled;
    };
    const Case cases[] = {
        // Not owned, 10 Zebcoins times the fee of 1.5.
        { "OBJECT_SEED_TEN", "<hidden>", "15", "<hidden>", "59s", false, true },
        { "OBJECT_SEED_FREE", "<hidden>", "Free", "<hidden>", "1m", false, true },
        // Owned: the count, no price.
        { "OBJECT_SEED_LONG", "3", "<hidden>", "<hidden>", "2h", false, true },
        { "OBJECT_SEED_LOCKED", "<hidden>", "6", "<hidden>", "1m", true, false },
        { "OBJECT_SEED_LSP", "<hidden>", "<hidden>", "3", "1m", false, true },
    };
    PickTarget planter(Symbol("planter"), Type("OBJECT_PLANTER"));
    const auto list = ContextMenuFactory::CreateSeedMenu(&m_Zeb, &planter);
    ASSERT_TRUE(list);
    EXPECT_EQ(Text(*list, "HEADER"), "Garden");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Seed);
        const auto item = Item(*list, c.m_Seed);
        ASSERT_TRUE(item);
        EXPECT_EQ(Text(*item, "INVENTORY"), c.m_Inventory);
        EXPECT_EQ(Text(*item, "COST_ZEBCOINS"), c.m_Zebcoins);
        EXPECT_EQ(Text(*item, "COST_LIFEPOINTS"), c.m_Lifestyle);
        EXPECT_EQ(Text(*item, "TIME"), c.m_Time);
        EXPECT_EQ(Text(*item, "XP"), "5");
        EXPECT_EQ(Text(*item, "ZEBCOINS"), "7");
        EXPECT_EQ(Shown(*item, "LOCKED"), c.m_Locked);
        EXPECT_EQ(Text(*item, "LOCKED_TEXT"), c.m_Locked ? "Level 12" : "Level 0");
        EXPECT_EQ(item->IsEnabled(), c.m_Enabled);
        EXPECT_EQ(Shown(*item, "DISABLED"), !c.m_Enabled);
    }
    // Only the types whose parent is the seeds; unlocked ones first.
    EXPECT_EQ(Ids(*list).size(), 5u);
    EXPECT_EQ(Ids(*list).back(), "OBJECT_SEED_LOCKED");
    // A tablet shows the short timer.
    PlatformSettings::Get().m_Idiom = 1;
    const auto tablet = ContextMenuFactory::CreateSeedMenu(&m_Zeb, &planter);
    ASSERT_TRUE(tablet);
    const String shortTimer = StringHelper::GetInstance().TimerStringShort(7200);
    EXPECT_EQ(Text(*Item(*tablet, "OBJECT_SEED_LONG"), "TIME"), std::string(shortTimer.begin(), shortTimer.end()));
}

TEST_F(PickListTest, APlanterMultiplierScalesTheHarvestAndARingKeepsItsPriceAndShowsItsRate)
{
    PickTarget planter(Symbol("planter"), Type("OBJECT_PLANTER_DOUBLE"));
    const auto seeds = ContextMenuFactory::CreateSeedMenu(&m_Zeb, &planter);
    ASSERT_TRUE(seeds);
    const auto ten = Item(*seeds, "OBJECT_SEED_TEN");
    ASSERT_TRUE(ten);
    EXPECT_EQ(Text(*ten, "XP"), "10");
    EXPECT_EQ(Text(*ten, "ZEBCOINS"), "14");

    PickTarget partner(Symbol("partner"), nullptr);
    m_Zeb.m_Person = &m_ZebObject;
    PickZeb partnerZeb(Symbol("zeb_partner"));
    partnerZeb.m_Person = &partner;
    const auto rings = ContextMenuFactory::CreateProposeMenu(&m_Zeb, &partnerZeb);
    ASSERT_TRUE(rings);
    const auto ring = Item(*rings, "OBJECT_RING_TEN");
    ASSERT_TRUE(ring);
    EXPECT_EQ(Text(*ring, "COST_ZEBCOINS"), "10");
    EXPECT_EQ(Text(*ring, "SUCCESS_RATE"), "40%");
    EXPECT_EQ(ring->GetInventoryIcon(), "ring_ten.png");
    // The ring list opens at once, for the partner.
    EXPECT_EQ(m_Scene.m_Opened, (std::vector<IMapObject*> { &partner }));
}

// During the engagement tutorial every ring but the failsafe one is off, and
// the list is told to open at the failsafe ring.
TEST_F(PickListTest, TheEngagementTutorialLeavesOnlyTheFailsafeRing)
{
    GameLayer game;
    for (const bool engaged : { false, true }) {
        SCOPED_TRACE(engaged ? "engaged" : "not engaged");
        m_Scene.m_Goals.m_Engaged = engaged;
        game.GetUIListOffsets().clear();
        PickZeb partner(Symbol("zeb_partner"));
        const auto rings = ContextMenuFactory::CreateProposeMenu(&m_Zeb, &partner);
        ASSERT_TRUE(rings);
        EXPECT_TRUE(Item(*rings, "OBJECT_RING_FAILSAFE")->IsEnabled());
        EXPECT_EQ(Item(*rings, "OBJECT_RING_TEN")->IsEnabled(), !engaged);
        EXPECT_EQ(game.GetUIListOffsets().count(Symbol("UILIST_DATA_RINGCONTEXT")), engaged ? 1u : 0u);
    }
}

// The shipped object types fill the lists the starter lot reaches: the
// garden patch's seeds show their times and rewards,
// and the rings hold the engagement tutorial's failsafe ring, free, sure and
// with a picture of its own, left on alone while the tutorial runs.
TEST_F(PickListTest, TheShippedTypesFillTheSeedAndRingLists)
{
    ASSERT_TRUE(m_Factory.GetObjectsDatabase().Reload(CString("/published/data/objects.sb")));
    const IObjectType* stake = Type("OBJECT_GARDEN_STAKE");
    ASSERT_NE(stake, nullptr);
    ASSERT_TRUE(stake->IsType(Symbol("OBJECT_ABSTRACT_GARDEN_STAKE")));

    PickTarget planter(Symbol("planter"), stake);
    const auto seeds = ContextMenuFactory::CreateSeedMenu(&m_Zeb, &planter);
    ASSERT_TRUE(seeds);
    struct SeedCase {
        const char* m_Id;
        const char* m_Time;
        bool m_Locked;
    };
    const SeedCase seedCases[] = {
        { "OBJECT_SEEDS_STRAWBERRY", "1m", false },
        { "OBJECT_SEEDS_SUNFLOWER", "2h", false },
    };
    for (const SeedCase& c : seedCases) {
        SCOPED_TRACE(c.m_Id);
        const auto seed = Item(*seeds, c.m_Id);
        ASSERT_TRUE(seed);
        EXPECT_EQ(Text(*seed, "TIME"), c.m_Time);
        EXPECT_NE(Text(*seed, "XP"), "<hidden>");
        EXPECT_NE(Text(*seed, "ZEBCOINS"), "<hidden>");
        EXPECT_EQ(Shown(*seed, "LOCKED"), c.m_Locked);
    }

    for (const bool engaged : { false, true }) {
        SCOPED_TRACE(engaged ? "engaged" : "not engaged");
        m_Scene.m_Goals.m_Engaged = engaged;
        PickZeb partner(Symbol("zeb_partner"));
        const auto rings = ContextMenuFactory::CreateProposeMenu(&m_Zeb, &partner);
        ASSERT_TRUE(rings);
        const auto failsafe = Item(*rings, "OBJECT_RING_FAILSAFE");
        ASSERT_TRUE(failsafe);
        EXPECT_TRUE(failsafe->IsEnabled());
        EXPECT_EQ(Text(*failsafe, "COST_ZEBCOINS"), "Free");
        EXPECT_EQ(Text(*failsafe, "SUCCESS_RATE"), "100%");
        EXPECT_EQ(failsafe->GetInventoryIcon(), "hud_icons/icon_ring_failsafe.tif");
        const auto silver = Item(*rings, "OBJECT_RING_SILVER");
        ASSERT_TRUE(silver);
        EXPECT_EQ(silver->IsEnabled(), !engaged);
        EXPECT_FALSE(silver->GetInventoryIcon().empty());
    }
}

// A choice queues the kind's action on the Zeb with the target and the
// chosen type (no tile, the integer -1) and closes the list.
TEST_F(PickListTest, AChoiceQueuesTheKindsActionWithTheChosenTypeAndCloses)
{
    struct Case {
        const char* m_Kind;
        const char* m_Choice;
        const char* m_Action;
    };
    const Case cases[] = {
        { "seeds", "OBJECT_SEED_TEN", "ACTION_PLANT" },
        { "meals", "OBJECT_MEAL_SOUP", "ACTION_MAKEMEAL" },
    };
    PickTarget target(Symbol("target"), Type("OBJECT_PLANTER"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Kind);
        m_Zeb.m_Queued.clear();
        const auto list = std::string(c.m_Kind) == "seeds" ? ContextMenuFactory::CreateSeedMenu(&m_Zeb, &target)
                                                            : ContextMenuFactory::CreateMealMenu(&m_Zeb, &target);
        ASSERT_TRUE(list);
        // Prepared only; the tap that asked opens it.
        EXPECT_TRUE(m_Scene.m_Opened.empty());
        m_Layer.OpenPreparedMenu(BaseRectangle<int> { 0, 0, -1, -1 });
        ASSERT_TRUE(m_Layer.IsOpen());
        const auto item = Item(*list, c.m_Choice);
        ASSERT_TRUE(item);
        list->OnListItemClicked(item.get());
        ASSERT_EQ(m_Zeb.m_Queued.size(), 1u);
        EXPECT_EQ(m_Zeb.m_Queued[0].m_Action, Symbol(c.m_Action));
        EXPECT_EQ(m_Zeb.m_Queued[0].m_Object, &target);
        EXPECT_EQ(m_Zeb.m_Queued[0].m_Argument, Symbol(c.m_Choice));
        EXPECT_EQ(m_Zeb.m_Queued[0].m_Value, -1);
        EXPECT_TRUE(FinishContextMenuClose(m_Layer));
    }
}

// The list opens in its own rectangle (the screen's), not the one the scene
// passes; its back button and a press outside its blocker close it; the
// scroll position survives to the next list of the kind.
TEST_F(PickListTest, AListOpensInItsOwnRectangleClosesByBackOrOutsideAndKeepsItsScroll)
{
    GameLayer game;
    PickTarget planter(Symbol("planter"), Type("OBJECT_PLANTER"));
    const auto list = ContextMenuFactory::CreateSeedMenu(&m_Zeb, &planter);
    ASSERT_TRUE(list);
    const ContextMenuData& prepared = m_Layer.GetPreparedData();
    EXPECT_EQ(prepared.m_Menu, list);
    EXPECT_EQ(prepared.m_HideFlags, ContextMenuLayer::kListMenuHideFlags);
    ASSERT_TRUE(prepared.m_BlockerHitTest);
    EXPECT_TRUE(prepared.m_BlockerHitTest(60, 60));
    EXPECT_FALSE(prepared.m_BlockerHitTest(10, 10));
    EXPECT_FALSE(prepared.m_IsEmpty());
    m_Layer.OpenPreparedMenu(BaseRectangle<int> { 5, 5, 20, 20 });
    EXPECT_EQ(m_Layer.GetOpenRectangle().width, MessageBoxTestApplication::kWidth);
    EXPECT_EQ(m_Layer.GetOpenRectangle().height, MessageBoxTestApplication::kHeight);
    // It settles once its opening clip has played.
    for (int i = 0; i < 60 && m_Layer.GetCurrentData().m_State != ContextMenuLayer::kStateOpen; ++i)
        m_Layer.OnUpdate(Timestep(16));
    EXPECT_EQ(m_Layer.GetCurrentData().m_State, ContextMenuLayer::kStateOpen);

    const auto home = list->GetCastNodeNoCreate<UIButton>(CString("BTN_HOME"));
    ASSERT_TRUE(home);
    ASSERT_FALSE(home->GetHandlers().empty());
    home->GetHandlers().front().m_Handler(home.get(), 0);
    EXPECT_TRUE(FinishContextMenuClose(m_Layer));

    // The offset the list scrolled to comes back with the next one.
    game.GetUIListOffsets()[Symbol("UILIST_DATA_PLANTSEEDCONTEXT")] = 30.0f;
    const auto again = ContextMenuFactory::CreateSeedMenu(&m_Zeb, &planter);
    ASSERT_TRUE(again);
    m_Layer.OpenPreparedMenu(BaseRectangle<int> { 0, 0, -1, -1 });
    again->OnUpdate(Timestep(16));
    const auto area = again->GetCastNodeNoCreate<Scrollable>(CString("SCROLL_BUY"));
    ASSERT_TRUE(area);
    EXPECT_FLOAT_EQ(area->GetScrollOffset(), 30.0f);
    // Where the player scrolls it is remembered each frame.
    area->SnapToOffset(50.0f);
    again->OnUpdate(Timestep(16));
    EXPECT_FLOAT_EQ(game.GetUIListOffset(Symbol("UILIST_DATA_PLANTSEEDCONTEXT")), 50.0f);
}

} // namespace
} // namespace qf::app
