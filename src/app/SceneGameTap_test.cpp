// A tap on the test lot: the ground rules that walk the player's person or
// open the pool menu, the rules for a tapped object, and the context menu's
// opening, choice and closing.
#include "ContextMenuCloseTestSupport.h"
#include "app/SceneGameTestLot.h"

#include "RecordingIconLayer.h"
#include "TestProcess.h"

#include "contextmenus/ui/CircularContextMenu.h"
#include "contextmenus/ui/ContextMenuFactory.h"
#include "contextmenus/ui/ContextMenuLayer.h"
#include "definitions/ActionFactory.h"
#include "definitions/ActionTestSupport.h"
#include "savegame/Career.h"
#include "savegame/CareerFactory.h"
#include "savegame/HouseRecord.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstants.h"
#include "world/live/TownCarObject.h"
#include "worldview/ui/HUDLayer.h"
#include "worldview/ui/TownMapIconLayer.h"
#include "qf/Timestep.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qf::app::test {
namespace {

// The scene with what the tap asks of the player, camera and intro work
// written down in call order.
class TapScene : public TestLotScene {
public:
    using TestLotScene::TestLotScene;
    using SceneGame::GetFocusObject;

    // The overrides below append here instead of doing the real work, and tests compare the whole
    // vector, so an extra or reordered call fails a test just as a missing one does. Build empties
    // it after the lot's start.
    std::vector<std::string> m_Log;
    // The answer TickObjects gives. Setting it changes nothing until a game tick runs, so a case
    // that needs it calls UpdateGameTick before the tap.
    bool m_MinigameActor = false;
    bool m_IntroCamera = false;
    bool m_TransitionRunning = false;
    MapObject* m_LookAt = nullptr;

protected:
    bool TickObjects(int32_t) override { return m_MinigameActor; }
    // The base is not called: a switch is written down but the player stays who it was. The suffix
    // records the sound argument, so "switch:BOB:sound" and "switch:LAMP" are different
    // expectations.
    void SwitchPlayer(const Symbol& id, bool playSound) override
    {
        m_Log.push_back(std::string("switch:") + id.c_str() + (playSound ? ":sound" : ""));
    }
    // Null is a valid argument and is logged as "look-at:none", which is how a test sees the
    // camera being let go when a menu closes.
    void SetCameraLookAt(MapObject* object) override
    {
        m_LookAt = object;
        m_Log.push_back(std::string("look-at:") + (object ? object->GetID().c_str() : "none"));
    }
    void EndTownmapIntro() override { m_Log.push_back("end-intro"); }
    // Writes to the log only when it answers true. With m_IntroCamera off the scene may ask and
    // the log still stays empty.
    bool ContinueIntroCamera() override
    {
        if (m_IntroCamera)
            m_Log.push_back("continue-intro");
        return m_IntroCamera;
    }
    bool IsCameraTransitionRunning() const override { return m_TransitionRunning; }
    void FocusCameraOnPosition(const Vectormath::Aos::Point3&) override { m_Log.push_back("focus-camera"); }
    // Keeps the input code and drops the event, so a test can tell that navigation was reached and
    // by which code, but not with which finger positions.
    void ProcessInputCameraNavigation(int32_t code, const GameInputEventArg&) override
    {
        m_Log.push_back("navigate:" + std::to_string(code));
    }
};

// SetUp prepares the actions but no lot: a test calls Build first, and the table-driven ones call
// it again for each case. Taps are given as points on the lot and turned into screen positions, so
// picking is part of what is tested, except where a test hands an object straight to
// ProcessInputForMapObject.
class SceneGameTapTest : public SceneGameTestLot<TapScene> {
public:
    void SetUp() override
    {
        // Comes first so that the instance saved further down is the base's factory and not
        // whatever was there before it.
        SceneGameTestLot<TapScene>::SetUp();
        // The pool-cleaning action, its menu icon on its parent.
        ActionDatabaseBuilder actions;
        // The icon sits on the parent alone. ACTION_POOL_CLEAN is added with this parent and no
        // icon of its own, so the pool menu test can only find ICON_TEST_CLEANING by way of the
        // parent.
        serialization::Object parent = actions.Add("ACTION_TEST_CLEANING");
        serialization::Object extra = parent.GetOrCreateObject("extra");
        extra.Set("context_menu_icon", Symbol("ICON_TEST_CLEANING"));
        actions.Add("ACTION_POOL_CLEAN", "ACTION_TEST_CLEANING");
        actions.Add("ACTION_GOTOWORK");
        // Saved before the assertion below, which leaves SetUp when it fails. TearDown then still
        // has the right pointer to put back.
        m_PreviousActions = ActionFactory::m_Instance;
        m_Actions = std::make_unique<ActionFactory>();
        ASSERT_TRUE(m_Actions->ApplyDatabase(actions.Get()));
        // A plain pointer to what m_Actions owns, so it must be replaced before m_Actions is
        // reset.
        ActionFactory::m_Instance = m_Actions.get();
    }
    void TearDown() override
    {
        // Undone before the base's, which set up the factory saved here and
        // frees it: restored after, the instance would point at freed memory
        // for the next test.
        ActionFactory::m_Instance = m_PreviousActions;
        m_Actions.reset();
        SceneGameTestLot<TapScene>::TearDown();
    }

    // Looked up at each call and not kept by the tests, because a loop that calls Build for each
    // case gets another scene each time.
    TapScene& Scene() { return *m_Scene; }
    // The lot in play, with what its start asked of the camera forgotten.
    void Build(int32_t request = 97, int32_t state = SceneGame::kStatePlaying)
    {
        // The requests used by the tests are 97 for play on the house lot, 98 for the town map and
        // 151 for the town-map intro. They pick the rules a tap meets, so the same object gives
        // different results under each.
        BuildLot(request, state);
        Scene().m_Log.clear();
    }
    // Goes the way of a real tap: the lot point becomes a screen point, and the scene has to find
    // again what lies under it. With second set the event carries another finger as well.
    void Tap(const LotPoint& at, bool second = false) { Scene().ProcessInput(Scene::kInputTap, TapAt(ScreenOf(at), second)); }
    void TapTile(const Tile& tile, bool second = false) { Tap(TileCentre(tile), second); }

    std::unique_ptr<ActionFactory> m_Actions;
    ActionFactory* m_PreviousActions = nullptr;
    // Set by a case's change function and read by the loop, since the loop sends the tap and the
    // case cannot pass the argument itself.
    bool m_SecondFinger = false;
};

TEST_F(SceneGameTapTest, GroundTapWalksTheIdlePlayerAndASecondTapRedirects)
{
    Build();
    TestLotZeb* ann = Zeb("ANN");
    ASSERT_NE(ann, nullptr);
    TapTile(kOpenGround);
    ASSERT_EQ(ann->GetQueuedCalls().size(), 1u);
    EXPECT_EQ(ann->GetQueuedCalls()[0].m_Action, Symbol(ACTION_WALKTO));
    EXPECT_EQ(ann->GetQueuedCalls()[0].m_ArgTile, kOpenGround);
    // A ground walk is aimed by its tile alone: the object argument is null and the symbol empty.
    // The last value is -1 here, while a walk chosen from the pool menu passes 0.
    EXPECT_EQ(ann->GetQueuedCalls()[0].m_Arg1.get(), nullptr);
    EXPECT_EQ(ann->GetQueuedCalls()[0].m_Arg4, Symbol());
    EXPECT_EQ(ann->GetQueuedCalls()[0].m_Arg6, -1);

    // While the walk runs, the next tap moves its goal.
    ann->m_ActionForUI = Symbol(ACTION_WALKTO);
    TapTile(kTapOnly);
    // Still the one call from the first tap: redirecting changes the goal and adds nothing to the
    // queue.
    EXPECT_EQ(ann->GetQueuedCalls().size(), 1u);
    EXPECT_EQ(ann->GetRedirectedTo(), kTapOnly);
}

TEST_F(SceneGameTapTest, GroundTapRules)
{
    struct Case {
        const char* m_Name;
        Tile m_Tile;
        // Runs after Build and before the tap, so it can change the people and the scene the tap
        // will meet.
        std::function<void(SceneGameTapTest&)> m_Change;
        bool m_Walks;
    };
    const Case cases[] = {
        { "open ground", kOpenGround, [](SceneGameTapTest&) {}, true },
        { "a tile that is not walkable", kBlocked, [](SceneGameTapTest&) {}, false },
        { "blocked but taking walk taps (0x800)", kTapOnly, [](SceneGameTapTest&) {}, true },
        { "a tile where a person stands who cannot be picked", kOpenGround,
          [](SceneGameTapTest& t) {
              // Out of view he cannot be picked, so the tap gets through to the ground rules, and
              // what refuses the walk is the person standing on the tile.
              t.PlaceZeb("BOB", kOpenGround.m_X, kOpenGround.m_Z)->SetInView(false);
          },
          false },
        { "a second finger down still walks", kOpenGround, [](SceneGameTapTest& t) { t.m_SecondFinger = true; },
          true },
        { "a busy player", kOpenGround, [](SceneGameTapTest& t) { t.Zeb("ANN")->SetBusy(true); }, false },
        { "a player who cannot be controlled", kOpenGround,
          [](SceneGameTapTest& t) { t.Zeb("ANN")->SetControllable(false); }, false },
        { "a player whose models are not in the scene", kOpenGround,
          [](SceneGameTapTest& t) { t.Zeb("ANN")->m_InScene = false; }, false },
        { "an infant player", kOpenGround, [](SceneGameTapTest& t) { t.m_Save->SetPlayerZeb(Symbol("BABY")); },
          false },
        { "minigame play (selection mask 8192)", kOpenGround,
          [](SceneGameTapTest& t) {
              // The flag alone does not change the selection mask. The tick that follows reads it
              // through TickObjects, and the assertion makes sure the mask is in place before the
              // tap.
              t.Scene().m_MinigameActor = true;
              t.Scene().UpdateGameTick(SceneGame::kTickMs);
              ASSERT_EQ(t.Scene().GetSelectionMask(), SceneGame::kSelectMinigameActor);
          },
          false },
        { "a swimmer on dry ground walks", kOpenGround, [](SceneGameTapTest& t) { t.Zeb("ANN")->m_CanSwim = true; },
          true },
        { "pool water by one who cannot swim walks", kPoolWater, [](SceneGameTapTest&) {}, true },
        { "pool water by a swimmer already in the pool walks", kPoolWater,
          [](SceneGameTapTest& t) {
              // Both flags are needed for this case. A swimmer who is not yet in the water gets
              // the pool menu, and one who cannot swim walks without it.
              t.Zeb("ANN")->m_CanSwim = true;
              t.Zeb("ANN")->m_InPool = true;
          },
          true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // The save is kept from case to case, and the infant case makes BABY its player, so the
        // player is put back before each Build.
        m_Save->SetPlayerZeb(Symbol("ANN"));
        m_SecondFinger = false;
        Build();
        c.m_Change(*this);
        // Read from the save after the change has run, so the infant case checks BABY's queue and
        // not ANN's.
        TestLotZeb* player = Zeb(m_Save->GetPlayerZeb().c_str());
        ASSERT_NE(player, nullptr);
        TapTile(c.m_Tile, m_SecondFinger);
        if (c.m_Walks) {
            ASSERT_EQ(player->GetQueuedCalls().size(), 1u);
            EXPECT_EQ(player->GetQueuedCalls()[0].m_Action, Symbol(ACTION_WALKTO));
            EXPECT_EQ(player->GetQueuedCalls()[0].m_ArgTile, c.m_Tile);
        } else {
            EXPECT_TRUE(player->GetQueuedCalls().empty());
        }
        // Holds for the pool water cases too: there the walk is queued directly, without a menu in
        // between.
        EXPECT_FALSE(Scene().IsContextMenuOpen());
    }
}

// The log line of a tap names the tile the finger meets, and no tile when a
// shown wall in front keeps it from meeting one.
TEST_F(SceneGameTapTest, TheTapsLogLineNamesTheTileItMeetsOrNone)
{
    struct Case {
        const char* m_Name;
        // Decides both the wall's appearance and the point tapped, so the two always belong
        // together.
        bool m_WallShown;
        const char* m_Line;
    };
    const Case cases[] = {
        { "open ground", false, " picks no object on tile 8,8,0\n" },
        { "a shown wall in front of the floor", true, " picks no object on no tile\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        Build();
        ASSERT_NE(m_FrontWall, nullptr);
        // Set in both cases, with 0 for the open ground, so neither depends on how the lot's start
        // leaves the wall.
        m_FrontWall->Show(BaseWall::WallAppearance(c.m_WallShown ? SceneGame::kWallAppearanceShown : 0));
        // Room A's last row, right behind the front wall, or the open ground.
        const LotPoint at = c.m_WallShown ? TileCentre(Tile(3, 5, 0)) + Vectormath::Aos::Vector3(0.0f, 32.0f, 0.0f)
                                          : TileCentre(kOpenGround);
        // Opened after Build and finished right after the tap, so the text searched holds none of
        // the output of setting up the lot.
        zt::StderrCapture capture;
        Tap(at);
        const std::string log = capture.Finish();
        EXPECT_NE(log.find(c.m_Line), std::string::npos) << log;
        // The largest 32-bit int. A tap that meets no tile has to be put in words and must not
        // print such a number as a coordinate.
        EXPECT_EQ(log.find("2147483647"), std::string::npos) << log;
    }
}

TEST_F(SceneGameTapTest, PoolWaterOpensThePoolMenuWithTheCleanItemOnlyForAdultsOnAPrivateLot)
{
    struct Case {
        const char* m_Name;
        bool m_HouseRecord;
        bool m_Community;
        // Also decides what gets chosen below, which is the last item: with 2 items index 1, the
        // cleaning, and with 1 item index 0, the swim.
        int m_Items;
    };
    const Case cases[] = {
        { "adult on the player's lot", true, false, 2 },
        { "adult on a community lot", true, true, 1 },
        { "a lot without a house record", false, false, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        std::shared_ptr<HouseRecord> record = m_Save->GetHouseRecord(Symbol(kHouse));
        ASSERT_NE(record, nullptr);
        serialization::Object object = record->GetRecordObject();
        // Written in each case, false included, because the record belongs to the save and would
        // keep the community flag of the case before.
        object.Set("community_lot", c.m_Community);
        ASSERT_EQ(record->IsCommunityLot(), c.m_Community);
        Build();
        // Done after Build, which puts up the usual house. The case needs a grid with pool water
        // but neither a house nor a record for the private-lot rule to read.
        if (!c.m_HouseRecord) {
            // A lot the save has no record of shows no house; the grid stays.
            m_World->PrepareWorldHouse(Symbol("HOUSE_BARE"));
            ASSERT_EQ(m_World->GetHouse(), nullptr);
            ASSERT_EQ(m_World->GetHouseRecord(), nullptr);
        }
        TestLotZeb* ann = Zeb("ANN");
        // Enough for the menu, as she is not in the pool. Without it the tap would queue a walk at
        // once.
        ann->m_CanSwim = true;
        TapTile(kPoolWater);

        ContextMenuLayer& layer = *Scene().GetContextMenuLayer();
        ASSERT_TRUE(Scene().IsContextMenuOpen());
        ASSERT_TRUE(layer.IsOpen());
        // The pool menu belongs to a place and not to an object. For the same reason the log shows
        // the camera focusing on a position and no look-at.
        EXPECT_EQ(Scene().GetContextMenuObject(), nullptr);
        EXPECT_EQ(Scene().m_Log, (std::vector<std::string> { "focus-camera" }));
        const std::shared_ptr<CircularContextMenu> menu = layer.GetPreparedMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->GetTitle(), Symbol(STRING_POOL_MENU_TITLE));
        ASSERT_EQ(menu->GetItemCount(), c.m_Items);
        EXPECT_EQ(menu->GetItem(0)->GetLabel(), Symbol("STRING_ACTION_POOL_SWIM"));
        // Opening the menu queues nothing. The call counted further down comes from the chosen
        // item alone.
        EXPECT_TRUE(ann->GetQueuedCalls().empty());
        const int chosen = c.m_Items - 1;
        // The swim item is a walk whose goal is the water tile, so its expected action is the walk
        // and not one named after swimming.
        const Symbol expected = chosen == 0 ? Symbol(ACTION_WALKTO) : Symbol(ACTION_POOL_CLEAN);
        if (chosen == 1) {
            // Compares pointers: the item must hold the very action of the factory installed in
            // SetUp, not another of the same name.
            EXPECT_EQ(menu->GetItem(1)->GetAction(), m_Actions->GetAction(Symbol(ACTION_POOL_CLEAN)));
            EXPECT_EQ(menu->GetItem(1)->GetMotive(), Symbol("ICON_TEST_CLEANING"));
        }
        ASSERT_TRUE(layer.ChooseItem(chosen));
        // The press runs at once; the menu closes from the next update on.
        layer.OnUpdate(Timestep(16));
        ASSERT_TRUE(FinishContextMenuClose(layer));
        ASSERT_EQ(ann->GetQueuedCalls().size(), 1u);
        EXPECT_EQ(ann->GetQueuedCalls()[0].m_Action, expected);
        EXPECT_EQ(ann->GetQueuedCalls()[0].m_ArgTile, kPoolWater);
        EXPECT_EQ(ann->GetQueuedCalls()[0].m_Arg1.get(), nullptr);
        EXPECT_EQ(ann->GetQueuedCalls()[0].m_Arg6, 0) << "the pool menu passes 0";
        EXPECT_FALSE(Scene().IsContextMenuOpen()) << "choosing closed the menu through the scene";
    }
}

// An object in the middle of the open ground, with a menu of one entry
// prepared when the scene asks for it.
TestLotObject* AddMenuObject(SceneGameTapTest& t, const char* id = "LAMP", const char* type = "OBJECT_TEST_LAMP")
{
    // With tiles of 32 units counted from the origin, this corner is at x 128, z 192. The box of
    // 32 by 40 by 32 then has its centre at (144, 20, 208), the point that the tests below tap.
    const LotPoint corner = SceneGameTapTest::TileCorner(Tile(4, 6, 0));
    auto* object = t.AddObject(new TestLotObject(type, id, corner, corner + Vectormath::Aos::Vector3(32.0f, 40.0f, 32.0f)));
    // Holds the fixture by reference and runs later, when the scene asks the object for its menu.
    // A case that wants an object without entries sets this callback to null afterwards.
    object->m_OnCreateMenu = [&t](ZebObject*, bool probe) {
        // A probe only asks whether a person could use the object, so it must leave the layer's
        // prepared menu alone.
        if (probe)
            return;
        auto menu = ContextMenuFactory::CreateCircularMenu(nullptr, false);
        // The item writes to the scene's log, so a test can see whether its action runs before or
        // after the camera calls.
        menu->AddItem([&t] { t.Scene().m_Log.push_back("chosen"); }, Symbol("STRING_TEST_ITEM"), Symbol(), false);
        t.Scene().GetContextMenuLayer()->SetPreparedCircularMenu(menu);
    };
    return object;
}

TEST_F(SceneGameTapTest, ObjectTapOpensTheMenuAndChoosingClosesItAndTheFocus)
{
    Build();
    m_GameLayer->GetHUDLayer();
    TestLotObject* lamp = AddMenuObject(*this);
    Tap(LotPoint(144.0f, 20.0f, 208.0f));
    ASSERT_TRUE(Scene().IsContextMenuOpen());
    EXPECT_EQ(Scene().GetContextMenuObject(), lamp);
    EXPECT_EQ(Scene().GetFocusObject(), lamp);
    EXPECT_EQ(Scene().m_Log, (std::vector<std::string> { "look-at:LAMP" }));
    HUDLayer* hud = m_GameLayer->GetHUDLayer();
    ASSERT_NE(hud, nullptr);
    // Masked, because the HUD may be hidden for other reasons as well. The flags of the menu must
    // all be set here and all be gone after the close.
    EXPECT_EQ(hud->GetHideFlags() & ContextMenuLayer::kCircularMenuHideFlags,
              uint32_t(ContextMenuLayer::kCircularMenuHideFlags)) << "the menu's hide flags";
    const GameLayer::Bounds bounds = m_GameLayer->GetEmptyScreenSpaceBounds();
    const BaseRectangle<int>& opened = Scene().GetContextMenuLayer()->GetOpenRectangle();
    // The rectangle stores a position and a size and the bounds store edges, so the far edges are
    // summed before they are compared.
    EXPECT_EQ(opened.x + opened.width, bounds.m_Right);
    EXPECT_EQ(opened.y + opened.height, bounds.m_Bottom);

    // A second tap while the menu is open asks for no new menu.
    Tap(LotPoint(144.0f, 20.0f, 208.0f));
    // Counts how often the object was asked for a menu, which shows that the second tap did not
    // prepare another one behind the open one.
    EXPECT_EQ(lamp->m_MenuAsked.size(), 1u);

    ASSERT_TRUE(Scene().GetContextMenuLayer()->ChooseItem(0));
    EXPECT_TRUE(Scene().IsContextMenuOpen()) << "the press runs at once, the close waits for the next update";
    Scene().GetContextMenuLayer()->OnUpdate(Timestep(16));
    ASSERT_TRUE(FinishContextMenuClose(*Scene().GetContextMenuLayer()));
    // The null look-at stands last: the camera lets go of the object only after the item's action
    // has run, in the update that closes the menu or later.
    EXPECT_EQ(Scene().m_Log, (std::vector<std::string> { "look-at:LAMP", "look-at:LAMP", "chosen", "look-at:none" }));
    EXPECT_FALSE(Scene().IsContextMenuOpen());
    EXPECT_EQ(Scene().GetContextMenuObject(), nullptr);
    EXPECT_EQ(Scene().GetFocusObject(), nullptr);
    EXPECT_EQ(hud->GetHideFlags() & ContextMenuLayer::kCircularMenuHideFlags, 0u)
        << "the menu's hide flags are shown again";
    EXPECT_EQ(lamp->m_Collected, 0);
}

TEST_F(SceneGameTapTest, RemovingTheObjectOfAnOpenMenuLeavesTheSceneNoPointerToIt)
{
    Build();
    TestLotObject* lamp = AddMenuObject(*this);
    Tap(LotPoint(144.0f, 20.0f, 208.0f));
    ASSERT_TRUE(Scene().IsContextMenuOpen());
    ASSERT_EQ(Scene().GetContextMenuObject(), lamp);

    // Another object's removal leaves the menu's object alone.
    Scene().RemoveObject(m_Table);
    EXPECT_EQ(Scene().GetContextMenuObject(), lamp);

    // The menu stays open after this. From here until it has closed, the scene has an open menu
    // with a null object, and the close has to work in that condition.
    Scene().RemoveObject(lamp);
    EXPECT_EQ(Scene().GetContextMenuObject(), nullptr);
    // The menu itself still closes through the scene.
    Scene().GetContextMenuLayer()->CloseContextMenu();
    EXPECT_TRUE(FinishContextMenuClose(*Scene().GetContextMenuLayer()));
    EXPECT_FALSE(Scene().IsContextMenuOpen());
}

TEST_F(SceneGameTapTest, ObjectRules)
{
    struct Case {
        const char* m_Name;
        int32_t m_Request;
        int32_t m_State;
        // Runs after Build, sets up what the case needs and returns the object to tap. The loop
        // hands it directly to the scene, so where it stands and whether it could be picked do not
        // matter.
        std::function<MapObject*(SceneGameTapTest&)> m_Make;
        std::vector<std::string> m_Log;
        bool m_MenuOpen;
    };
    const Case cases[] = {
        { "revenue is collected", 97, SceneGame::kStatePlaying,
          [](SceneGameTapTest& t) {
              TestLotObject* object = AddMenuObject(t);
              // Collecting ends the tap: the object has a menu ready, yet the case expects no
              // look-at and no open menu.
              object->m_Revenue = true;
              return object;
          },
          {}, false },
        { "the busy player shows its progress", 97, SceneGame::kStatePlaying,
          [](SceneGameTapTest& t) {
              t.Zeb("ANN")->SetBusy(true);
              return t.Zeb("ANN");
          },
          {}, false },
        { "a town car with a person switches to it", 98, SceneGame::kStatePlaying,
          [](SceneGameTapTest& t) {
              auto* car = new TownCarObject(nullptr, Symbol(OBJECT_ABSTRACT_TOWNMAP_CAR));
              // The person in the car is the one switched to. The next case leaves this out and
              // expects an empty log.
              car->SetZeb(t.Zeb("BOB"));
              t.m_Scene->AddObject(car, false);
              return car;
          },
          { "switch:BOB:sound" }, false },
        { "an empty town car does nothing", 98, SceneGame::kStatePlaying,
          [](SceneGameTapTest& t) {
              auto* car = new TownCarObject(nullptr, Symbol(OBJECT_ABSTRACT_TOWNMAP_CAR));
              t.m_Scene->AddObject(car, false);
              return car;
          },
          {}, false },
        { "during the town-map intro the tap ends it", 151, SceneGame::kStatePlaying,
          [](SceneGameTapTest& t) { return AddMenuObject(t); }, { "end-intro" }, false },
        { "on the town map while the camera moves nothing happens", 98, SceneGame::kStatePlaying,
          [](SceneGameTapTest& t) {
              t.Scene().m_TransitionRunning = true;
              TestLotObject* object = AddMenuObject(t);
              // Given revenue on purpose: a tap that got through would collect it, and the count
              // checked in the loop would be 1 instead of 0.
              object->m_Revenue = true;
              return object;
          },
          {}, false },
        { "on the town map the camera does not look at the object", 98, SceneGame::kStatePlaying,
          [](SceneGameTapTest& t) { return AddMenuObject(t); }, {}, true },
        { "a ghost is not looked at", 97, SceneGame::kStatePlaying,
          [](SceneGameTapTest& t) { return AddMenuObject(t, "GHOST", "OBJECT_ABSTRACT_GHOST"); }, {}, true },
        { "menu result 0 in house mode switches first", 97, SceneGame::kStatePlaying,
          [](SceneGameTapTest& t) {
              TestLotObject* object = AddMenuObject(t);
              // In house mode this result first switches to the tapped object's own id, without
              // the sound, and then still opens the menu. The case after it gives the same result
              // on the town map, where there is no switch.
              object->m_MenuResult = MapObject::kContextMenuSwitchZeb;
              return object;
          },
          { "look-at:LAMP", "switch:LAMP" }, true },
        { "menu result 0 on the town map opens the menu", 98, SceneGame::kStatePlaying,
          [](SceneGameTapTest& t) {
              TestLotObject* object = AddMenuObject(t);
              object->m_MenuResult = MapObject::kContextMenuSwitchZeb;
              return object;
          },
          {}, true },
        { "menu result 1 on the town map opens the prepared menu", 98, SceneGame::kStatePlaying,
          [](SceneGameTapTest& t) {
              TestLotObject* object = AddMenuObject(t);
              object->m_MenuResult = MapObject::kContextMenuNoActions;
              return object;
          },
          {}, true },
        { "menu result 1 in house mode closes and asks the player", 97, SceneGame::kStatePlaying,
          [](SceneGameTapTest& t) {
              TestLotObject* object = AddMenuObject(t);
              // No probe answers are set, so nobody else is found to take over. The log ends with
              // the look-at, and the player's report is not reset.
              object->m_MenuResult = MapObject::kContextMenuNoActions;
              return object;
          },
          { "look-at:LAMP" }, false },
        { "menu result 1: another person with actions takes control", 97, SceneGame::kStatePlaying,
          [](SceneGameTapTest& t) {
              TestLotObject* object = AddMenuObject(t);
              object->m_MenuResult = MapObject::kContextMenuNoActions;
              // This answer makes BOB the person the switch finds. It adds the second log entry,
              // which the loop uses to expect one reset of the player's report.
              object->m_ProbeAnswers[Symbol("BOB")] = MapObject::kContextMenuPrepared;
              t.Zeb("ANN")->SetAlreadyReported(true);
              return object;
          },
          { "look-at:LAMP", "switch:BOB:sound" }, false },
        { "an empty prepared menu stays closed", 97, SceneGame::kStatePlaying,
          [](SceneGameTapTest& t) {
              TestLotObject* object = AddMenuObject(t);
              // With no callback nothing is put into the layer. The camera has already turned to
              // the object by the time the scene finds no items to show.
              object->m_OnCreateMenu = nullptr;
              return object;
          },
          { "look-at:LAMP" }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        Build(c.m_Request, c.m_State);
        MapObject* object = c.m_Make(*this);
        // Making the object can itself reach the logged methods, so the log is emptied again and
        // holds the tap's calls alone.
        Scene().m_Log.clear();
        Scene().ProcessInputForMapObject(object);
        EXPECT_EQ(Scene().m_Log, c.m_Log);
        EXPECT_EQ(Scene().IsContextMenuOpen(), c.m_MenuOpen);
        // Null for the town cars, which have no collection count to check.
        if (auto* tested = dynamic_cast<TestLotObject*>(object)) {
            EXPECT_EQ(tested->m_Collected, tested->m_Revenue && !Scene().m_TransitionRunning ? 1 : 0);
        }
        // Cases are told apart by their name here and below, so a renamed case must be renamed in
        // these conditions too, or its extra checks no longer run.
        if (std::string(c.m_Name) == "the busy player shows its progress") {
            EXPECT_EQ(Zeb("ANN")->m_ProgressPanels, 1);
        }
        // The search from position 0 tests for a prefix. Together with request 97 it picks the two
        // house-mode cases and leaves out the town-map one, where the player is not asked.
        if (std::string(c.m_Name).rfind("menu result 1", 0) == 0 && c.m_Request == 97) {
            // The player is told once; the switch clears its report.
            EXPECT_EQ(Zeb("ANN")->GetNoActionsReports(), std::vector<MapObject*> { object });
            // Two log entries mean a look-at and a switch, so one reset is expected. A look-at
            // alone means no switch and 0 resets.
            EXPECT_EQ(Zeb("ANN")->GetNoActionsResets(), c.m_Log.size() == 2 ? 1 : 0);
        }
        // A menu this case opened has gone before the next case's scene.
        if (ContextMenuLayer* layer = Scene().GetContextMenuLayer(); layer != nullptr && layer->IsMenuOpen()) {
            layer->CloseContextMenu();
            EXPECT_TRUE(FinishContextMenuClose(*layer));
        }
    }
}

// A player on the way to work who taps the workplace sees the walk's
// progress; any other action opens the menu as usual.
TEST_F(SceneGameTapTest, PlayerGoingToWorkTappingTheWorkplaceSeesTheProgress)
{
    // Saved before the test makes its own factory, and put back as the last step, after that one
    // has been freed.
    CareerFactory* careersBefore = CareerFactory::m_Instance;
    auto careers = std::make_unique<CareerFactory>();
    Build();
    TestLotZeb* ann = Zeb("ANN");
    ann->GetZebRecord()->SetCareer(Symbol("CAREER_TEACHER"), 0, -1, true);
    const Career* career = ann->GetZebRecord()->GetCareer();
    ASSERT_NE(career, nullptr);
    const Symbol workplace = career->GetWorkplaceObjectType();
    ASSERT_NE(workplace, Symbol());
    // The type is taken from the career itself, so the match rests on the object's type and not on
    // its id or on a name repeated in the test.
    TestLotObject* school = AddMenuObject(*this, "SCHOOL", workplace.c_str());
    // Stands on the same spot as the school. That does no harm, as both are passed to the scene
    // directly and never picked by a point.
    TestLotObject* lamp = AddMenuObject(*this, "LAMP");

    ann->m_Action = m_Actions->GetAction(SYMBOL_ACTION_GOTOWORK);
    ASSERT_NE(ann->m_Action, nullptr);
    Scene().ProcessInputForMapObject(lamp);
    EXPECT_TRUE(Scene().IsContextMenuOpen()) << "not the workplace";
    // Closed before the workplace is tapped, so that the later check for no open menu cannot be
    // upset by the lamp's.
    Scene().GetContextMenuLayer()->CloseContextMenu();
    ASSERT_TRUE(FinishContextMenuClose(*Scene().GetContextMenuLayer()));
    EXPECT_EQ(ann->m_ProgressPanels, 0);
    Scene().ProcessInputForMapObject(school);
    EXPECT_EQ(ann->m_ProgressPanels, 1);
    EXPECT_FALSE(Scene().IsContextMenuOpen());

    ann->m_Action = nullptr;
    Scene().ProcessInputForMapObject(school);
    // Still 1 from the tap before: without the going-to-work action the workplace adds no progress
    // panel and opens its menu like any other object.
    EXPECT_EQ(ann->m_ProgressPanels, 1);
    EXPECT_TRUE(Scene().IsContextMenuOpen());
    careers.reset();
    CareerFactory::m_Instance = careersBefore;
}

TEST_F(SceneGameTapTest, ObjectTapCountsOnlyForALoneFirstFinger)
{
    Build();
    TestLotObject* lamp = AddMenuObject(*this);
    // On open ground a tap with a second finger still walks. Over an object it does nothing,
    // neither the menu nor a walk to the tile behind it.
    Tap(LotPoint(144.0f, 20.0f, 208.0f), true);
    EXPECT_TRUE(lamp->m_MenuAsked.empty());
    EXPECT_FALSE(Scene().IsContextMenuOpen());
    EXPECT_TRUE(Zeb("ANN")->GetQueuedCalls().empty()) << "an object under the finger is no ground tap";
    // The same point with one finger asks for the menu, which proves that the first tap did lie on
    // the lamp.
    Tap(LotPoint(144.0f, 20.0f, 208.0f));
    EXPECT_EQ(lamp->m_MenuAsked.size(), 1u);
}

// The person switch for an object without actions skips the player, busy
// people and ids of the house that have no live person.
TEST_F(SceneGameTapTest, SwitchToAPersonWithActionsSkipsIdsWithoutAPerson)
{
    Build();
    // A person of the household whose live object was never made.
    AddZeb(*m_Save, "LATE", "OBJECT_ADULT", kHouse, MAZDescription::AgeAdult);
    AddZeb(*m_Save, "LAST", "OBJECT_ADULT", kHouse, MAZDescription::AgeAdult);
    // LATE has a record in the house but no live object, so a search that goes through the house's
    // ids gets null for this one.
    ASSERT_EQ(Scene().GetZeb(Symbol("LATE")), nullptr);
    ASSERT_NE(Scene().InitZeb(m_Save->GetZebRecord(Symbol("LAST"))), nullptr);
    TestLotObject* lamp = AddMenuObject(*this);
    lamp->m_MenuResult = MapObject::kContextMenuNoActions;
    // LAST is the one person whose probe finds a menu, so the search has to pass all the others
    // before it ends.
    lamp->m_ProbeAnswers[Symbol("LAST")] = MapObject::kContextMenuPrepared;
    Zeb("BOB")->SetBusy(true);
    Zeb("ANN")->SetAlreadyReported(true);
    Scene().AttemptToSwitchToPlayerWithAvailableActions(lamp);
    EXPECT_EQ(Scene().m_Log, (std::vector<std::string> { "switch:LAST:sound" }));
    std::vector<std::string> asked;
    for (const TestLotObject::MenuAsk& ask : lamp->m_MenuAsked)
        asked.push_back(ask.m_Zeb.c_str());
    // ANN is left out as the player, BOB as busy and LATE for want of a live object. BABY is asked
    // but has no answer set, so the search goes on to LAST and stops there.
    EXPECT_EQ(asked, (std::vector<std::string> { "BABY", "LAST" }));
}

TEST_F(SceneGameTapTest, DispatchByStateAndGameModeChange)
{
    Build();
    GameInputEventArg drag = TapAt({ 10, 10 });
    // The second finger gets an id unlike the first one's 0, so the cancelled pointers show that
    // both fingers were handled.
    drag.m_Tracks[1].m_Id = 7;
    auto townIcons = std::make_unique<RecordingTownMapIconLayer>();
    // The layer's ownership moves to the game layer just below. This plain pointer is kept to read
    // the recorded calls and is good only while the game layer holds on to it.
    RecordingTownMapIconLayer* town = townIcons.get();
    m_GameLayer->SetTownMapIconLayer(std::move(townIcons));
    town->SetShown(true);
    Scene().ProcessInput(Scene::kInputTwoFingerDragStart, drag);
    Scene().ProcessInput(Scene::kInputTwoFingerDragUpdate, drag);
    // Two events were sent, yet each finger is cancelled once, and the navigation log likewise has
    // a single entry.
    EXPECT_EQ(town->m_CancelledPointers, (std::vector<int> { 0, 7 }));
    EXPECT_EQ(Scene().m_Log, (std::vector<std::string> { "navigate:10" }));

    // Nothing reaches the game while a game-mode change runs.
    Scene().m_Log.clear();
    // Any mode other than the current one will do. The change stays pending until the game layer's
    // next update, so the tap and the drag both fall within it.
    m_GameLayer->GoToGameMode(m_GameLayer->GetGameMode() + 2);
    TapTile(kOpenGround);
    Scene().ProcessInput(Scene::kInputTwoFingerDragUpdate, drag);
    EXPECT_TRUE(Zeb("ANN")->GetQueuedCalls().empty());
    EXPECT_TRUE(Scene().m_Log.empty());
    // Lets the mode change finish, so that the loading state alone holds back the next tap.
    m_GameLayer->OnUpdate(Timestep(16));

    // Nor while loading.
    Scene().StateTransition(SceneGame::kStateLoadingChange);
    TapTile(kOpenGround);
    EXPECT_TRUE(Zeb("ANN")->GetQueuedCalls().empty());
    Scene().StateTransition(SceneGame::kStatePlaying);
    // The same tile as in the two refused taps. That it walks now shows that the mode change and
    // the loading state stopped them, not the tile or the player.
    TapTile(kOpenGround);
    EXPECT_EQ(Zeb("ANN")->GetQueuedCalls().size(), 1u);
}

TEST_F(SceneGameTapTest, IntroTapContinuesThePausedIntroAndNothingElse)
{
    for (const bool camera : { true, false }) {
        SCOPED_TRACE(camera ? "with the intro camera" : "without it");
        Build(SceneGame::kStateTownmapIntro, SceneGame::kStateTownmapIntro);
        TestLotObject* lamp = AddMenuObject(*this);
        lamp->m_HasMacroBounds = true;
        // Set after Build, which makes the scene that holds the flag.
        Scene().m_IntroCamera = camera;
        Tap(LotPoint(144.0f, 0.0f, 208.0f));
        // Without the camera the tap picks, and ends there: the state is
        // not the main game's.
        EXPECT_EQ(Scene().m_Log, camera ? std::vector<std::string> { "continue-intro" } : std::vector<std::string> {});
        // Holds in both rounds: whether the intro goes on or the tap merely picks, the lamp under
        // the finger is not asked for a menu.
        EXPECT_TRUE(lamp->m_MenuAsked.empty());
    }
}

} // namespace
} // namespace qf::app::test
