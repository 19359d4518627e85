// Build mode on the test lot: entered through the scene's build state, its
// states pushed and popped with the overlay following them, a step charged
// and left; the idle state's presses, drags and taps picking through the
// scene; the floor selection on a house with two storeys; what the screen
// knows of the house.
#include "SceneGameTestLot.h"

#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeHistory.h"
#include "buildmode/live/BuildModeTestSupport.h"
#include "buildmode/live/BuildModeOverlay.h"
#include "buildmode/live/BuildModeLayerIPad.h"
#include "buildmode/live/BuildModeState.h"
#include "buildmode/live/states/StateBase.h"
#include "buildmode/live/states/StateMove.h"
#include "buildmode/ui/FloorSelectWidget.h"
#include "goals/live/GoalKeeper.h"
#include "notifications/ui/HelpLayer.h"
#include "RecordingGoalKeeper.h"
#include "house/live/House.h"
#include "savegame/GoalList.h"
#include "savegame/HouseRecord.h"
#include "savegame/SurfaceData.h"
#include "savegame/SaveGame.h"
#include "qf/Event.h"
#include "qf/Timestep.h"
#include "qf/layer/LayerStack.h"
#include "savegame/ObjectType.h"
#include "store/CurrencyValue.h"
#include "zorb/LogTelemetry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qf::app::test {
namespace {

// The lot's scene seen through the build-mode camera (while the test says
// so), writing down what reaches its camera navigation.
class BuildModeLotScene : public TestLotScene {
public:
    using TestLotScene::TestLotScene;

    bool IsBuildModeCameraProfileCurrent() const override { return m_BuildProfile; }
    void ProcessInputCameraNavigation(int code, const GameInputEventArg&) override { m_Camera.push_back(code); }

    bool m_BuildProfile = true;
    std::vector<int> m_Camera;
};

// A state whose display queries the test sets.
class LotState final : public BuildModeState {
public:
    LotState(BuildMode* buildMode, bool panel, bool overlay)
        : BuildModeState(buildMode, "lot"), m_Panel(panel), m_Overlay(overlay)
    {
    }
    bool DisplayMainUI() const override { return m_Panel; }
    bool DisplayMainUiIphone() const override { return false; }
    bool DisplayOverlay() const override { return m_Overlay; }
    bool CategoriesControlFloorSelect() const override { return false; }

private:
    bool m_Panel;
    bool m_Overlay;
};

// A paid step: Zebcoins and lifestyle points, with its telemetry name.
class PaidStep final : public BuildModeHistory::Action {
public:
    PaidStep(BuildMode* buildMode, const CurrencyValue& cost) : Action(buildMode) { m_Cost = cost; }
    void Perform() override { ++m_Performs; }
    void Rollback() override { --m_Performs; }
    const std::wstring* GetTelemetryID() const override { return &m_Telemetry; }
    int m_Performs = 0;
    std::wstring m_Telemetry = L"BUILDMODE_TEST_STEP";
};

class SceneGameBuildModeTest : public SceneGameTestLot<BuildModeLotScene> {
protected:
    void SetUp() override
    {
        SceneGameTestLot::SetUp();
        BuildLot();
        BuildMode* mode = Mode();
        if (mode->GetWorld() != m_World.get())
            mode->Init(m_Scene.get(), m_World.get());
        m_Table->SetFlag(ObjectType::BuildSelectable);
        m_Table->SetInView(true);
        StateBase::SetPlacementFactory([this](BuildMode*, MapObject* object) -> BuildModeState* {
            m_Selected.push_back(object);
            return nullptr;
        });
    }
    void TearDown() override
    {
        StateBase::SetPlacementFactory(nullptr);
        SceneGameTestLot::TearDown();
    }

    BuildMode* Mode() const { return m_Scene->GetBuildMode(); }

    std::vector<MapObject*> m_Selected;
};

TEST_F(SceneGameBuildModeTest, AHeadlessRunEntersPushesChargesAndLeaves)
{
    std::vector<std::wstring> telemetry;
    zorb::InstallTelemetrySink([&telemetry](const zorb::TelemetryEvent& event) { telemetry.push_back(event.m_Value2); });
    m_Save->SetMoney(5000);
    m_Save->SetLifestylePoints(20);
    m_Save->EnableMetascore(true);
    const int xpBefore = m_Save->GetMetascoreXP();

    m_Scene->GotoBuildMode();
    EXPECT_EQ(m_Scene->GetState(), SceneGame::kStateBuildMode);
    BuildMode* mode = Mode();
    ASSERT_TRUE(mode->IsActive());
    ASSERT_EQ(mode->GetStateCount(), 1u);
    EXPECT_NE(dynamic_cast<StateBase*>(mode->CurrentState()), nullptr);
    EXPECT_EQ(m_GameLayer->GetTargetGameMode(), BuildMode::kGameModeBuild);
    ScriptedBuildModeScreen layer(mode);
    // The screen comes in with its panel.
    layer.UpdateTransitions();
    EXPECT_EQ(layer.GetShowMainPanelCount(), 1);

    // A state that shows the overlay: the panel goes, the grid fades in.
    auto* editing = new LotState(mode, false, true);
    mode->PushState(editing);
    layer.UpdateTransitions();
    EXPECT_EQ(layer.GetHideMainPanelCount(), 1);
    EXPECT_TRUE(mode->GetOverlay()->IsVisible());
    // A notification hides it while it shows.
    editing->OnNotificationEvent(true);
    EXPECT_FALSE(mode->GetOverlay()->IsVisible());
    editing->OnNotificationEvent(false);
    EXPECT_TRUE(mode->GetOverlay()->IsVisible());

    // The step is performed when pushed and charged as the arc tool charges.
    auto* step = static_cast<PaidStep*>(editing->PushAction(new PaidStep(mode, {300, 2, 0})));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->m_Performs, 1);
    BuildMode::DisplayCost(m_Table->GetPos(), step->m_Cost, m_Table, step->GetTelemetryID());
    EXPECT_EQ(m_Save->GetMoney(), 4700);
    EXPECT_EQ(m_Save->GetLifestylePoints(), 18);
    // 300 x 0.01 = 3 gives nothing; 2 lifestyle points give 10.
    EXPECT_EQ(m_Save->GetMetascoreXP(), xpBefore + 10);
    EXPECT_NE(std::find(telemetry.begin(), telemetry.end(), L"BUILDMODE_TEST_STEP"), telemetry.end());

    // Popping back to the idle state forgets the step and shows the panel.
    mode->PopState();
    EXPECT_EQ(mode->GetHistory()->GetStepCount(), 0u);
    layer.UpdateTransitions();
    EXPECT_EQ(layer.GetShowMainPanelCount(), 2);
    EXPECT_TRUE(layer.m_RefreshPending);
    EXPECT_FALSE(mode->GetOverlay()->IsVisible());

    mode->Deactivate();
    EXPECT_FALSE(mode->IsActive());
    EXPECT_EQ(m_Scene->GetState(), SceneGame::kStatePlaying);
    EXPECT_EQ(m_GameLayer->GetTargetGameMode(), BuildMode::kGameModePlay);
    EXPECT_EQ(mode->GetStateCount(), 0u);
    // What was charged stays charged.
    EXPECT_EQ(m_Save->GetMoney(), 4700);
    zorb::InstallTelemetrySink(nullptr);
}

// Entering build mode through the scene shows the game layer's build-mode
// screen (a tablet's here) in its layer stack, built;
// its home button leaves build mode, and the screen leaves the stack once
// the game layer's change back to the play mode has ended.
TEST_F(SceneGameBuildModeTest, EnteringThroughTheSceneShowsTheInstalledScreenAndHomeTakesItAway)
{
    // The lot's scene is not the engine's: the screen is given its build mode.
    GameLayer::SetBuildModeLayerFactory([this] { return std::make_shared<BuildModeLayerIPad>(Mode()); });
    LayerStack stack;
    // The live game layer from here on, in a stack as the game's is.
    auto gameLayer = std::make_shared<GameLayer>();
    stack.Push(gameLayer);

    m_Scene->GotoBuildMode();
    ASSERT_TRUE(Mode()->IsActive());
    const std::shared_ptr<Layer> screen = gameLayer->GetBuildModeLayer();
    auto* tablet = dynamic_cast<BuildModeLayerIPad*>(screen.get());
    ASSERT_NE(tablet, nullptr);
    EXPECT_EQ(screen->GetStack(), &stack);
    EXPECT_NE(tablet->GetScreenWidget(), nullptr) << "the screen builds itself when it is inserted";
    EXPECT_EQ(Mode()->GetLayer(), tablet);
    stack.OnUpdate(Timestep(16));
    EXPECT_EQ(gameLayer->GetGameMode(), BuildMode::kGameModeBuild);
    EXPECT_EQ(screen->GetStack(), &stack);

    tablet->OnClose(false);
    EXPECT_FALSE(Mode()->IsActive());
    EXPECT_EQ(m_Scene->GetState(), SceneGame::kStatePlaying);
    EXPECT_EQ(gameLayer->GetBuildModeLayer(), nullptr);
    stack.OnUpdate(Timestep(16));
    EXPECT_EQ(gameLayer->GetGameMode(), BuildMode::kGameModePlay);
    EXPECT_EQ(screen->GetStack(), nullptr);
    GameLayer::SetBuildModeLayerFactory(nullptr);
}

TEST_F(SceneGameBuildModeTest, TheIdleStateTellsTapsFromDragsAndPressesOnTheScreen)
{
    m_Scene->GotoBuildMode();
    BuildMode* mode = Mode();
    ScriptedBuildModeScreen layer(mode);
    // The screen has come in; its panel covers the screen's left quarter.
    layer.UpdateTransitions();
    layer.SetBlockedArea({0, 0, kViewportWidth / 4, kViewportHeight});
    // The middle of the table's box.
    const std::pair<int32_t, int32_t> table =
        ScreenOf(TileCorner(kTable) + Vectormath::Aos::Vector3(32.0f, 12.0f, 16.0f));
    ASSERT_GE(table.first, kViewportWidth / 4);
    const std::pair<int32_t, int32_t> panel {10, 10};
    struct Event {
        int type;
        std::pair<int32_t, int32_t> at;
    };
    struct Case {
        const char* what;
        std::vector<Event> events;
        bool selected;
        std::vector<int> camera;
    };
    const Case cases[] = {
        {"a tap on the table", {{0, table}, {2, table}}, true, {0, 2}},
        {"press, move and release on the table", {{0, table}, {1, table}, {2, table}}, false, {0, 1, 2}},
        // Only the release reaches the camera: nothing to pan with.
        {"a drag from the panel to the world", {{0, panel}, {1, table}, {6, table}, {2, table}}, false, {2}},
        {"a drag from the world over the panel", {{0, table}, {1, panel}, {2, panel}}, false, {0, 1, 2}},
        {"a tap on the panel", {{0, panel}, {2, panel}}, false, {}},
        {"movement without a press", {{1, table}, {6, table}}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_Selected.clear();
        m_Scene->m_Camera.clear();
        for (const Event& event : c.events)
            mode->ProcessInput(event.type, TapAt(event.at));
        EXPECT_EQ(m_Selected.size(), c.selected ? 1u : 0u);
        if (c.selected && !m_Selected.empty()) {
            EXPECT_EQ(m_Selected.front(), m_Table);
        }
        EXPECT_EQ(m_Scene->m_Camera, c.camera);
    }

    // A second finger is not the picking's, nor the camera's here.
    m_Scene->m_Camera.clear();
    GameInputEventArg second = TapAt(table);
    second.m_Tracks[0].m_Id = 1;
    mode->ProcessInput(0, second);
    mode->ProcessInput(2, second);
    EXPECT_TRUE(m_Scene->m_Camera.empty());
    EXPECT_TRUE(m_Selected.empty());

    // With the roof shown (not the build-mode camera) the idle state selects
    // nothing, the move state still does.
    m_Scene->m_BuildProfile = false;
    m_Selected.clear();
    mode->ProcessInput(0, TapAt(table));
    mode->ProcessInput(2, TapAt(table));
    EXPECT_TRUE(m_Selected.empty());
    mode->PushState(new StateMove(mode));
    mode->ProcessInput(0, TapAt(table));
    mode->ProcessInput(2, TapAt(table));
    EXPECT_EQ(m_Selected.size(), 1u);
    // The move state does not ask the screen either: a hidden screen
    // blocks nothing of it.
    layer.SetHidden(true);
    mode->ProcessInput(0, TapAt(table));
    mode->ProcessInput(2, TapAt(table));
    EXPECT_EQ(m_Selected.size(), 2u);
    mode->PopState();
    layer.SetHidden(false);
    m_Scene->m_BuildProfile = true;

    // An object flying to the inventory is passed through.
    m_Selected.clear();
    m_Table->SetRuntimeFlag(BuildMode::kFlagInterpolating, true);
    mode->ProcessInput(0, TapAt(table));
    mode->ProcessInput(2, TapAt(table));
    EXPECT_TRUE(std::find(m_Selected.begin(), m_Selected.end(), m_Table) == m_Selected.end());
    m_Table->SetRuntimeFlag(BuildMode::kFlagInterpolating, false);
    mode->Deactivate();
}

TEST_F(SceneGameBuildModeTest, ASinkWaitsForTheHandWashingGoal)
{
    const Tile at(10, 4, 0);
    TestLotObject* sink =
        AddObject(new TestLotObject("OBJECT_BENCHTOP_MEDIUM_SINK", "SINK", TileCorner(at),
                                    TileCorner(at) + Vectormath::Aos::Vector3(32.0f, 24.0f, 32.0f)));
    sink->SetFlag(ObjectType::BuildSelectable);
    sink->SetInView(true);
    m_Scene->GotoBuildMode();
    BuildMode* mode = Mode();
    auto* state = dynamic_cast<StateBase*>(mode->CurrentState());
    ASSERT_NE(state, nullptr);
    // The goal is active: the sink waits.
    auto* goals = dynamic_cast<GoalKeeper*>(m_Scene->GetGoalKeeper());
    ASSERT_NE(goals, nullptr);
    goals->GetSaveGame()->GetGoalList().GetMainGoalList().AddActiveGoal(Symbol("GOAL_WASHHANDSINSINK"), 0);
    state->OnObjectSelected(sink, at);
    EXPECT_TRUE(m_Selected.empty());
    CompleteTutorialGoal(*goals, Symbol("GOAL_WASHHANDSINSINK"));
    state->OnObjectSelected(sink, at);
    EXPECT_EQ(m_Selected, (std::vector<MapObject*> {sink}));
    // Through a tap as well.
    m_Selected.clear();
    const std::pair<int32_t, int32_t> point = ScreenOf(TileCorner(at) + Vectormath::Aos::Vector3(16.0f, 12.0f, 16.0f));
    mode->ProcessInput(0, TapAt(point));
    mode->ProcessInput(2, TapAt(point));
    EXPECT_EQ(m_Selected, (std::vector<MapObject*> {sink}));
    mode->Deactivate();
}

TEST_F(SceneGameBuildModeTest, TheFloorSelectionFollowsTheRequestAndAHouseWithoutRooms)
{
    m_Scene->GotoBuildMode();
    BuildMode* mode = Mode();
    // The game's screens hear of every change.
    // (The help layer listens, in a stack: a refresh reaches only layers
    // that are in one.)
    struct Listener final : HelpLayer {
        bool OnEvent(const qf::Event& event) override
        {
            m_Refreshes += event.m_Type == BuildMode::kFloorSelectRefreshEvent ? 1 : 0;
            return false;
        }
        int m_Refreshes = 0;
    };
    const auto listener = std::make_shared<Listener>();
    m_GameLayer->SetHelpLayer(listener);
    qf::LayerStack stack;
    stack.Push(listener);
    struct Case {
        BuildMode::FloorSelectState state;
        int32_t floorBefore;
        int32_t floorAfter;
        bool disabled;
    };
    const Case cases[] = {
        {BuildMode::kFloorSelectTop, 0, 1, true},
        {BuildMode::kFloorSelectGround, 1, 0, true},
        {BuildMode::kFloorSelectKeep, 1, 1, true},
        {BuildMode::kFloorSelectEnabled, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.state));
        m_World->SetCurrentFloor(c.floorBefore);
        mode->SetFloorSelect(c.state);
        EXPECT_EQ(m_World->GetCurrentFloor(), c.floorAfter);
        EXPECT_EQ(FloorSelectWidget::s_FloorSelectDisabled, c.disabled);
    }
    EXPECT_EQ(listener->m_Refreshes, 4);
    // The idle state lets a catalogue category choose: exterior items show
    // the top floor, pool items the ground.
    m_World->SetCurrentFloor(0);
    mode->SetFloorSelectForCategory(BuyCategory(BuyCategory::Roof));
    EXPECT_EQ(m_World->GetCurrentFloor(), m_World->GetTopFloor());
    mode->SetFloorSelectForCategory(BuyCategory(BuyCategory::Pool));
    EXPECT_EQ(m_World->GetCurrentFloor(), 0);

    // A house without rooms always shows its ground floor.
    const std::shared_ptr<HouseRecord> record = m_World->GetHouseRecord();
    ASSERT_NE(record, nullptr);
    while (record->GetRoomCount() > 0)
        record->RemoveRoom(record->GetRoom(0));
    m_World->SetCurrentFloor(1);
    mode->SetFloorSelect(BuildMode::kFloorSelectTop);
    EXPECT_EQ(m_World->GetCurrentFloor(), 0);
    EXPECT_TRUE(FloorSelectWidget::s_FloorSelectDisabled);
    mode->Deactivate();
    m_GameLayer->ClearMenuLayers();
}

TEST_F(SceneGameBuildModeTest, TheFloorSelectorChangesTheStoreyOfTheLotThroughTheScene)
{
    ISceneGame& scene = *m_Scene;
    EXPECT_EQ(scene.GetViewedTopFloor(), m_World->GetTopFloor());
    ASSERT_EQ(scene.GetViewedTopFloor(), 1);
    EXPECT_TRUE(scene.ViewedHouseHasRooms());
    EXPECT_FALSE(scene.IsBuildModeActive());
    m_Scene->GotoBuildMode();
    EXPECT_TRUE(scene.IsBuildModeActive());
    struct Step {
        const char* m_What;
        std::function<void()> m_Do;
        int32_t m_Floor;
    };
    const Step steps[] = {
        {"up", [&] { scene.ViewFloorAbove(); }, 1},
        {"up at the top", [&] { scene.ViewFloorAbove(); }, 1},
        {"down", [&] { scene.ViewFloorBelow(); }, 0},
        {"down at the ground", [&] { scene.ViewFloorBelow(); }, 0},
        {"set", [&] { scene.SetViewedFloor(1); }, 1},
    };
    m_World->SetCurrentFloor(0);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.m_What);
        step.m_Do();
        EXPECT_EQ(m_World->GetCurrentFloor(), step.m_Floor);
        EXPECT_EQ(scene.GetViewedFloor(), std::optional<int32_t>(step.m_Floor));
    }
    Mode()->Deactivate();
    EXPECT_FALSE(scene.IsBuildModeActive());
}

// The screen on the lot: the surfaces on the roof and the outer walls are
// the ones already applied to the whole house; the exterior categories show
// the roof and every wall, the others take them away again; the storey
// hints know that the lot has rooms.
TEST_F(SceneGameBuildModeTest, TheBuildModeLayerKnowsTheHousesSurfacesRoofAndRooms)
{
    m_Scene->GotoBuildMode();
    ScriptedBuildModeScreen layer(Mode());
    ASSERT_NE(m_House, nullptr);
    m_House->GetRecord()->SetRoofSurface(Symbol("SURFACE_LOT_ROOF"));
    m_House->GetRecord()->SetWallSurface(Symbol("SURFACE_LOT_BRICK"));
    const char* surfaces[][2] = {{"SURFACE_LOT_ROOF", "disabled"}, {"SURFACE_LOT_BRICK", "disabled"},
                                 {"SURFACE_LOT_TILES", ""}};
    for (const auto& [id, disabled] : surfaces) {
        Surface surface;
        surface.m_Id = Symbol(id);
        EXPECT_EQ(layer.IsDisabled(&surface), *disabled != 0) << id;
    }

    struct Case {
        BuyCategory category;
        bool exterior;
    };
    const Case cases[] = {
        {BuyCategory(BuyCategory::Roof), true},        {BuyCategory(BuyCategory::Floors), false},
        {BuyCategory(BuyCategory::WallsExterior), true}, {BuyCategory(BuyCategory::Kitchen), false},
        {BuyCategory(BuyCategory::FloorConstruction), true}, {BuyCategory(BuyCategory::Construction), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category.GetBits());
        layer.SetupHouseAndCamera(c.category);
        EXPECT_EQ(m_House->RoofVisible(), c.exterior);
        EXPECT_EQ(m_House->GetWallMode() == House::kWallModeForceShow, c.exterior);
    }

    Symbol first;
    Symbol second;
    layer.GetConstructionHints(BuyCategory(BuyCategory::FloorConstruction), first, second);
    EXPECT_EQ(first, Symbol("STRING_INSTRUCTIONS_BUILDMODE_FLOORS"));
    EXPECT_EQ(second, Symbol("STRING_INSTRUCTIONS_BUILDMODE_FLOORS2"));
}

} // namespace
} // namespace qf::app::test
