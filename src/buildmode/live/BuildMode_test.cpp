// Build mode's controller: its life cycle, the state stack and what the
// screen shows for its top, payment with experience, tutorials, the pulse,
// the arc tool's reach and the placement tint.
#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeArcTool.h"
#include "buildmode/live/BuildModeHistory.h"
#include "buildmode/live/BuildModeTestSupport.h"
#include "buildmode/live/BuildModeOverlay.h"
#include "buildmode/live/BuildModeState.h"
#include "buildmode/live/states/StateBase.h"

#include "MessageBoxTestSupport.h"
#include "TestAppEngine.h"
#include "buildmode/ui/FloorSelectWidget.h"
#include "data/MetascoreData.h"
#include "data/Triggers.h"
#include "definitions/ZebObjectTestSupport.h"
#include "game/GameInputEventArg.h"
#include "game/ISceneGame.h"
#include "notifications/ui/GameLayer.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/layer/LayerStack.h"
#include "savegame/ObjectRecord.h"
#include "savegame/SaveGame.h"
#include "store/CurrencyValue.h"
#include "world/live/IPlacedObjectScene.h"
#include "worldgrid/Tile.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/IconLayer.h"
#include "zorb/LogTelemetry.h"

#include "world/live/MapObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// A plain game scene that is not also a placed-object scene. Camera input is noted as it arrives,
// and the remaining overrides answer with nothing.
class BuildModeRecordingScene : public ISceneGame {
public:
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }
    void ProcessInputCameraNavigation(int code, const GameInputEventArg& arg) override
    {
        m_Codes.push_back(code);
        // The address is kept, not a copy, so an entry may be followed only while the caller's
        // event still exists.
        m_Args.push_back(&arg);
    }
    std::vector<int> m_Codes;
    std::vector<const GameInputEventArg*> m_Args;
};

// The rows run in order on the same two objects, so each one starts from the marks the row before
// it left. That is how the test sees one mark replace the other.
TEST(BuildMode, PlacementFlagsMarkTheObjectAndItsBenchtop)
{
    // Written as literals instead of taken from BuildMode, so that a changed bit value there makes
    // this test fail.
    constexpr uint32_t kInvalid = 0x100000;
    constexpr uint32_t kValid = 0x200000;
    BuildMode mode;
    qf::Ref<MapObject> counter(new MapObject(Symbol("OBJECT_TEST_COUNTER"), Symbol()));
    qf::Ref<MapObject> kettle(new MapObject(Symbol("OBJECT_TEST_KETTLE"), Symbol()));
    // This flag is what lets a mark on the counter travel to the objects standing on it; the last
    // part of the test takes it away again.
    counter->SetFlag(ObjectType::BuildBenchtopCreate);
    counter->GetBenchtopChildren().push_back(kettle.get());
    // An unrelated bit, set before the first row, shows that the marks are changed bit by bit and
    // the rest of the flags is not overwritten.
    kettle->SetRuntimeFlag(0x1, true);
    struct Case {
        const char* what;
        int call;
        uint32_t flags;
    } cases[] = {
        {"valid", 1, kValid},
        {"invalid", 0, kInvalid},
        {"valid again", 1, kValid},
        {"cleared", -1, 0},
    };
    for (const Case& c : cases) {
        // A negative call clears, 1 marks valid and 0 marks invalid.
        if (c.call < 0)
            mode.ClearValidState(counter.get());
        else
            mode.SetValidState(counter.get(), c.call == 1);
        // Masking with both bits also checks that the opposite mark went: "invalid" after "valid"
        // must leave 0x100000, not 0x300000.
        EXPECT_EQ(counter->GetRuntimeFlags() & (kInvalid | kValid), c.flags) << c.what;
        EXPECT_EQ(kettle->GetRuntimeFlags() & (kInvalid | kValid), c.flags) << c.what;
        EXPECT_TRUE(kettle->GetRuntimeFlag(0x1)) << "other flags stay: " << c.what;
    }
    // Null is accepted by both calls; getting past these two lines is the whole check.
    mode.SetValidState(nullptr, true);
    mode.ClearValidState(nullptr);

    // An object that supplies no benchtop leaves what stands on it alone.
    counter->SetObjectFlags(0);
    mode.SetValidState(counter.get(), false);
    EXPECT_EQ(counter->GetRuntimeFlags() & (kInvalid | kValid), kInvalid);
    // The "cleared" row left the kettle without marks, so a zero here means the new mark never
    // reached it, not that one was taken off.
    EXPECT_EQ(kettle->GetRuntimeFlags() & (kInvalid | kValid), 0u);
    // The kettle is declared after the counter and so released before it. Emptying the list first
    // keeps the counter from still listing a child that has gone.
    counter->GetBenchtopChildren().clear();
}

// The full rule has tests with the house; here build mode answers with it.
TEST(BuildMode, AnObjectBesideAWallFacingAwayHangsOnIt)
{
    // No Init is called: the wall question is answered from the object and the two wall ends
    // alone, without a scene.
    const BuildMode mode;
    qf::Ref<MapObject> shelf(new MapObject(Symbol("OBJECT_TEST_SHELF"), Symbol()));
    shelf->SetFacing(0);
    shelf->SetPos(TileToWorld(Tile(0, 2, 0)));
    shelf->CenterObject();
    // The wall runs from 0 to 4 along the second coordinate and so passes the shelf, which stands
    // at 2. The next check swaps the ends, because the direction a wall was drawn in must not
    // matter.
    EXPECT_TRUE(mode.IsObjectOnWall(shelf.get(), Tile(0, 0, 0), Tile(0, 4, 0), true));
    EXPECT_TRUE(mode.IsObjectOnWall(shelf.get(), Tile(0, 4, 0), Tile(0, 0, 0), true));
    // This wall stops at 2, where the shelf's tile begins, so it does not run beside the shelf.
    // The check after it keeps the full length but moves the wall by one in the first coordinate.
    EXPECT_FALSE(mode.IsObjectOnWall(shelf.get(), Tile(0, 0, 0), Tile(0, 2, 0), true));
    EXPECT_FALSE(mode.IsObjectOnWall(shelf.get(), Tile(1, 0, 0), Tile(1, 4, 0), true));
    EXPECT_FALSE(mode.IsObjectOnWall(nullptr, Tile(0, 0, 0), Tile(0, 4, 0), true));
}

TEST(BuildMode, IsTheWorldsBuildModeFromItsInitUntilItGoes)
{
    // The current build mode is global, so one left registered by an earlier test would make the
    // checks below meaningless.
    ASSERT_EQ(IBuildMode::GetCurrent(), nullptr);
    {
        // Declared before the controller so that it is destroyed after it; the controller holds a
        // pointer to this scene.
        BuildModeRecordingScene scene;
        BuildMode mode;
        EXPECT_EQ(IBuildMode::GetCurrent(), nullptr);
        mode.Init(&scene, nullptr);
        EXPECT_EQ(IBuildMode::GetCurrent(), &mode);
        EXPECT_EQ(IBuildMode::GetCurrent()->GetState(), BuildMode::kModeInactive);
        {
            // Another build mode that never registered leaves the first in place.
            BuildMode other;
        }
        // The unregistered controller has just been destroyed. Its destructor must give up the
        // registration only if it is its own.
        EXPECT_EQ(IBuildMode::GetCurrent(), &mode);
    }
    EXPECT_EQ(IBuildMode::GetCurrent(), nullptr);
}

TEST(BuildMode, EditsThePlacedObjectsOfItsOwnSceneElseOfTheRegisteredOne)
{
    test::QuietScene own;
    test::QuietScene registered;
    // Derives from the game scene interface alone, so a controller bound to it has no placed
    // objects of its own to offer.
    BuildModeRecordingScene gameOnly;
    // The registered scene is global; it is put back at the end because the rows point it at
    // locals of this test.
    IPlacedObjectScene* const before = IPlacedObjectScene::GetCurrent();
    // Each row gives the controller's scene, the registered scene and the one that must be
    // reached. The same object can stand in both columns because QuietScene converts to either
    // interface.
    const struct Case {
        const char* what;
        bool made;
        ISceneGame* scene;
        IPlacedObjectScene* current;
        const IPlacedObjectScene* reached;
    } cases[] = {
        {"its own scene, while another is registered", true, &own, &registered, &own},
        {"its own scene, while none is registered", true, &own, nullptr, &own},
        {"a scene that places no objects: the registered one", true, &gameOnly, &registered, &registered},
        {"no scene: the registered one", true, nullptr, &registered, &registered},
        {"no build mode: the registered one", false, nullptr, &registered, &registered},
        {"neither", true, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // Set anew for each row, together with a fresh controller, so no row inherits a scene from
        // the one before.
        IPlacedObjectScene::SetCurrent(c.current);
        BuildMode mode;
        mode.Init(c.scene, nullptr);
        // The "no build mode" row passes null here although a controller exists, which tests the
        // lookup's own null case.
        EXPECT_EQ(BuildMode::PlacedObjectSceneOf(c.made ? &mode : nullptr), c.reached) << c.what;
    }
    IPlacedObjectScene::SetCurrent(before);
}

// ---- the controller with a scene, a save and the game layer ----

// A scene that records what build mode asks of it.
class ControllerScene : public test::BuildModeSceneBase {
public:

    BuildMode* GetBuildMode() const override { return m_BuildMode; }
    IZebObject* GetPlayerZeb() const override { return m_Player; }
    void ProcessInputCameraNavigation(int code, const GameInputEventArg&) override
    {
        m_Log.push_back("camera:" + std::to_string(code));
    }
    // Goes into the same log as the camera calls, so a test that compares the whole log also
    // notices a call it did not expect, and the order of calls.
    void StateTransition(int32_t state) override { m_Log.push_back("scene-state:" + std::to_string(state)); }
    float GetZoom() const override { return m_Zoom; }
    void SetZoom(float zoom) override { m_Zoom = zoom; }
    float GetCameraMinZoom() const override { return m_MinZoom; }
    bool IsBuildModeCameraProfileCurrent() const override { return m_BuildProfile; }
    bool UsesLargeScreenZoomLevels() const override { return m_LargeScreen; }
    int64_t GetSceneClockMs() const override { return m_Clock; }
    // Walks the list a test filled, which is how the controller finds the objects whose marks it
    // must take off.
    void VisitMapObjects(const std::function<void(MapObject&)>& visit) const override
    {
        for (MapObject* object : m_Objects)
            visit(*object);
    }

    BuildMode* m_BuildMode = nullptr;
    IZebObject* m_Player = nullptr;
    std::vector<std::string> m_Log;
    float m_Zoom = 0.5f;
    // With the least zoom at 0 the default zoom of 0.5 is already high enough, so activation
    // leaves it alone unless a test raises this value.
    float m_MinZoom = 0.0f;
    bool m_BuildProfile = true;
    // True stands for a tablet. The screen test switches it off halfway to see the phone's refresh
    // rule.
    bool m_LargeScreen = true;
    int64_t m_Clock = 0;
    // Bare pointers: the test that adds an object holds the reference and must keep it through the
    // calls that visit the list.
    std::vector<MapObject*> m_Objects;
};

// The icons build mode changes and the floating values it shows.
class ControllerIcons final : public IconLayer {
public:
    void ToggleMapObjectIcons(int state) override { m_Log.push_back("icons:" + std::to_string(state)); }
    void HideObjectActionEffects(const Symbol&) override { m_Log.push_back("hide-effects"); }
    void ShowObjectActionEffects() override { m_Log.push_back("show-effects"); }
    // Logs the amount with the sign it is shown with, so a cost of 500 appears as "money:-500" and
    // a refund of 100 as "money:100".
    void AddMoneyEffect(const MapObject*, const Vectormath::Aos::Point3&, int amount, int) override
    {
        m_Log.push_back("money:" + std::to_string(amount));
    }
    void AddLifeStylePointEffect(const MapObject*, const Vectormath::Aos::Point3&, int amount, int) override
    {
        m_Log.push_back("lsp:" + std::to_string(amount));
    }
    void AddCurrency3Effect(const MapObject*, const Vectormath::Aos::Point3&, int amount, int) override
    {
        m_Log.push_back("c3:" + std::to_string(amount));
    }
    std::vector<std::string> m_Log;
};

// The player's Zeb: every experience award it is given.
class ControllerZeb final : public test::FakeZebObject {
public:
    void AdjustXP(int amount, const std::wstring* reason) override
    {
        // An award of 0 is recorded too, so a test can tell "awarded nothing" from "never asked".
        // The reasons are pushed in step with the awards, with "-" standing for a null reason.
        m_Awards.push_back(amount);
        m_Reasons.push_back(reason ? *reason : L"-");
    }
    std::vector<int> m_Awards;
    std::vector<std::wstring> m_Reasons;
};

// A state whose display queries a test sets; it logs its exposure, its
// input and its end into a shared log.
class ScriptedState final : public BuildModeState {
public:
    // The tests fill this by position: panel, phone list, overlay, categories. So {true, false,
    // false, true} shows the panel and lets categories change the floor, with neither list nor
    // overlay.
    struct Shows {
        bool m_Panel = false;
        bool m_PhoneList = false;
        bool m_Overlay = false;
        bool m_Categories = false;
    };
    ScriptedState(BuildMode* buildMode, const char* name, Shows shows, std::vector<std::string>& log)
        : BuildModeState(buildMode, name), m_Shows(shows), m_Log(log)
    {
    }
    // Writes to the shared log while being deleted, so the log must outlive the state. Its line
    // shows when the controller really deletes a state, as opposed to merely covering it.
    ~ScriptedState() override { m_Log.push_back(std::string("deleted:") + GetName()); }
    // True asks the controller to pop and delete this state, so a test ends it by setting the flag
    // before an update.
    bool Update(const Timestep&) override { return m_Finished; }
    // Does not call the base, which would pass the event on to the scene's camera; input seen here
    // therefore leaves the scene's log untouched.
    void ProcessInput(int type, const GameInputEventArg&) override
    {
        m_Log.push_back(std::string("input:") + GetName() + ":" + std::to_string(type));
    }
    void OnExpose() override { m_Log.push_back(std::string("expose:") + GetName()); }
    void OnUnexpose() override { m_Log.push_back(std::string("unexpose:") + GetName()); }
    void OnAppSuspension() override { m_Log.push_back(std::string("suspend:") + GetName()); }
    void OnHouseFloorChanged() override { m_Log.push_back(std::string("floor:") + GetName()); }
    bool DisplayMainUI() const override { return m_Shows.m_Panel; }
    bool DisplayMainUiIphone() const override { return m_Shows.m_PhoneList; }
    bool DisplayOverlay() const override { return m_Shows.m_Overlay; }
    bool CategoriesControlFloorSelect() const override { return m_Shows.m_Categories; }

    Shows m_Shows;
    bool m_Finished = false;
    std::vector<std::string>& m_Log;
};

// A step that counts its performs.
class CountedAction final : public BuildModeHistory::Action {
public:
    explicit CountedAction(BuildMode* buildMode) : Action(buildMode) {}
    // Performing is counted and rolling back does nothing, so steps can be pushed just to see
    // whether a history keeps or drops them.
    void Perform() override { ++m_Performs; }
    void Rollback() override {}
    int m_Performs = 0;
};

// Joins a controller to a save, a scene, a game layer and recording fakes. The order of the
// members matters: they are destroyed from the last to the first, so the controller goes before
// the scene, the log and the save it works with.
class BuildModeController : public ::testing::Test {
protected:
    BuildModeController()
    {
        // The save and the scene are put into the engine before Init, because the states look the
        // scene up through the engine when they are built.
        m_Engine.SetSaveGame(m_Save);
        m_Engine.SetSceneGame(&m_Scene);
        auto icons = std::make_unique<ControllerIcons>();
        // The bare pointer is taken before the move, since the game layer owns the icons
        // afterwards and the local pointer is empty.
        m_Icons = icons.get();
        m_GameLayer.SetIconLayer(std::move(icons));
        m_Scene.m_BuildMode = &m_Mode;
        m_Scene.m_Player = &m_Zeb;
        m_Mode.Init(&m_Scene, nullptr);
        // The sink captures this fixture and keeps a single field of each event, the one in which
        // the cost test looks for the step's name.
        zorb::InstallTelemetrySink([this](const zorb::TelemetryEvent& event) { m_Telemetry.push_back(event.m_Value2); });
    }
    ~BuildModeController() override
    {
        // The sink outlives the fixture unless it is taken out, and would then write into a
        // destroyed vector.
        zorb::InstallTelemetrySink(nullptr);
        // The states are deleted while the log, the scene and the engine still exist, because
        // their destructors write to the log and may close an arc tool.
        m_Mode.ClearStateStack();
        // The scene member is destroyed before the engine member, so the engine must let go of it
        // first.
        m_Engine.SetSceneGame(nullptr);
    }

    ScriptedState* MakeState(const char* name, ScriptedState::Shows shows)
    {
        // The caller owns the result until it is pushed; from then on the controller deletes it
        // when it is popped or the stack is cleared.
        return new ScriptedState(&m_Mode, name, shows, m_Log);
    }

    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save = std::make_shared<SaveGame>();
    // Texts show their marked string ids.
    MessageBoxTestApplication m_App { true, true };
    GameLayer m_GameLayer;
    ControllerIcons* m_Icons = nullptr;
    ControllerScene m_Scene;
    ControllerZeb m_Zeb;
    std::vector<std::string> m_Log;
    std::vector<std::wstring> m_Telemetry;
    // Kept last so that it is destroyed first. A member added below it would be gone before the
    // controller is.
    BuildMode m_Mode;
};

TEST_F(BuildModeController, ActivateAndDeactivateRunTheirStepsAndLeaveNothingBehind)
{
    // The zoom starts below the least zoom, 0.2 against 0.6, so activation has to raise it.
    m_Scene.m_MinZoom = 0.6f;
    m_Scene.m_Zoom = 0.2f;
    qf::Ref<MapObject> chair(new MapObject(Symbol("OBJECT_TEST_CHAIR"), Symbol()));
    m_Scene.m_Objects.push_back(chair.get());
    m_Mode.Activate();
    EXPECT_TRUE(m_Mode.IsActive());
    EXPECT_EQ(m_Mode.GetState(), IBuildMode::kStateActive);
    ASSERT_EQ(m_Mode.GetStateCount(), 1u);
    EXPECT_NE(dynamic_cast<StateBase*>(m_Mode.CurrentState()), nullptr);
    BuildModeHistory* first = m_Mode.GetHistory();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m_GameLayer.GetTargetGameMode(), BuildMode::kGameModeBuild);
    EXPECT_EQ(m_Icons->m_Log, (std::vector<std::string> {"hide-effects", "icons:2"}));
    // The camera is brought up to the scene's least zoom.
    EXPECT_FLOAT_EQ(m_Scene.m_Zoom, 0.6f);

    // A second activation replaces the history without a rollback and
    // pushes a second base state.
    CountedAction* step = first->PushAction(new CountedAction(&m_Mode));
    // Pushing performs the step once. The count is read now, because the step belongs to the
    // history that the next activation replaces.
    EXPECT_EQ(step->m_Performs, 1);
    m_Mode.Activate();
    EXPECT_EQ(m_Mode.GetStateCount(), 2u);
    ASSERT_NE(m_Mode.GetHistory(), nullptr);

    // Building the screen on the controller registers it there. It comes after both activations,
    // so those ran without a screen.
    test::ScriptedBuildModeScreen layer(&m_Mode);
    EXPECT_EQ(m_Mode.GetLayer(), &layer);
    // Sets two of build mode's marks plus the unrelated bit 0x4, which must be the one left after
    // deactivation.
    chair->SetRuntimeFlag(BuildMode::kFlagValidPlacement | BuildMode::kFlagInvalidatingHighlight | 0x4, true);
    m_Icons->m_Log.clear();
    m_Scene.m_Log.clear();
    m_Mode.Deactivate();
    EXPECT_FALSE(m_Mode.IsActive());
    // Two base states were pushed, and a single deactivation must remove both.
    EXPECT_EQ(m_Mode.GetStateCount(), 0u);
    EXPECT_EQ(m_Mode.GetHistory(), nullptr);
    EXPECT_EQ(m_Mode.GetLayer(), nullptr);
    EXPECT_EQ(m_GameLayer.GetTargetGameMode(), BuildMode::kGameModePlay);
    // The whole log is compared, so any further call to the scene's camera or state would fail
    // here too.
    EXPECT_EQ(m_Scene.m_Log, (std::vector<std::string> {"scene-state:6"}));
    EXPECT_EQ(m_Icons->m_Log, (std::vector<std::string> {"show-effects", "icons:0"}));
    // Build mode's marks leave every object; other flags stay.
    EXPECT_EQ(chair->GetRuntimeFlags() &
                  (BuildMode::kFlagValidPlacement | BuildMode::kFlagInvalidPlacement |
                   BuildMode::kFlagInvalidatingHighlight | 0x4),
              0x4u);
}

TEST_F(BuildModeController, TheScreenFollowsTheTopStateAndEveryPopClearsTheHistory)
{
    test::ScriptedBuildModeScreen layer(&m_Mode);
    m_Mode.Activate();
    // The idle state shows the panel: the first one shown.
    const ScriptedState::Shows panel {true, false, false, true};
    const ScriptedState::Shows overlay {false, false, true, false};
    const ScriptedState::Shows phoneList {true, true, false, true};
    struct Case {
        const char* what;
        bool push;
        ScriptedState::Shows shows;
        int hides;
        int showings;
        bool refresh;
        bool historyKept;
        std::vector<std::string> log;
    };
    // The numbers are changes within a row, not totals. A panel over a panel asks nothing of the
    // screen, an overlay over a panel hides it once, and popping the overlay shows it once, asks
    // for a refresh and empties the history.
    const Case cases[] = {
        {"panel over panel", true, panel, 0, 0, false, true, {"expose:a"}},
        {"overlay over panel", true, overlay, 1, 0, false, true, {"unexpose:a", "expose:b"}},
        {"back to the panel", false, {}, 0, 1, true, false, {"unexpose:b", "expose:a", "deleted:b"}},
        {"phone list (tablet)", true, phoneList, 0, 0, false, true, {"unexpose:a", "expose:c"}},
    };
    // Runs parallel to the rows; the empty name belongs to the row that pops and is never used.
    const char* names[] = {"a", "b", "", "c"};
    m_Log.clear();
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Plays whatever transition is still waiting before the counts are taken, so that it is
        // not charged to this row.
        layer.UpdateTransitions();
        const int hides = layer.GetHideMainPanelCount();
        const int showings = layer.GetShowMainPanelCount();
        layer.m_RefreshPending = false;
        // Puts a step in the history for each row, so that an empty history afterwards can only
        // come from the row's own change.
        m_Mode.GetHistory()->PushAction(new CountedAction(&m_Mode));
        if (c.push)
            m_Mode.PushState(MakeState(names[index], c.shows));
        else
            m_Mode.PopState();
        // The screen does not play in steps here, so a single update carries a requested hide or
        // show to its end and counts it.
        layer.UpdateTransitions();
        EXPECT_EQ(layer.GetHideMainPanelCount() - hides, c.hides);
        EXPECT_EQ(layer.GetShowMainPanelCount() - showings, c.showings);
        EXPECT_EQ(layer.m_RefreshPending, c.refresh);
        EXPECT_EQ(m_Mode.GetHistory()->GetStepCount() > 0, c.historyKept);
        EXPECT_EQ(m_Log, c.log);
        // Every change enables the floor selector (a house with rooms keeps
        // the request).
        EXPECT_FALSE(FloorSelectWidget::s_FloorSelectDisabled);
        m_Log.clear();
        ++index;
    }

    // On a phone the list's going off asks nothing of the screen; its
    // coming on asks for a refresh.
    m_Scene.m_LargeScreen = false;
    layer.m_RefreshPending = false;
    // The state on top still shows the phone list, so this push turns the list off and the next
    // one turns it on again.
    m_Mode.PushState(MakeState("d", panel));
    EXPECT_FALSE(layer.m_RefreshPending);
    m_Mode.PushState(MakeState("e", phoneList));
    EXPECT_TRUE(layer.m_RefreshPending);

    // Popping the last state hides the panel and clears the history.
    m_Mode.ClearStateStack();
    m_Mode.PushState(MakeState("f", {true, false, true, false}));
    m_Mode.GetHistory()->PushAction(new CountedAction(&m_Mode));
    // Lets the panel finish appearing before the baseline is read; the pop below must then add
    // exactly one hide.
    layer.UpdateTransitions();
    const int hides = layer.GetHideMainPanelCount();
    m_Mode.PopState();
    layer.UpdateTransitions();
    EXPECT_EQ(m_Mode.GetStateCount(), 0u);
    EXPECT_EQ(layer.GetHideMainPanelCount(), hides + 1);
    EXPECT_EQ(m_Mode.GetHistory()->GetStepCount(), 0u);
    // With an empty stack nothing happens.
    m_Mode.PopState();
    // With no state there is nobody to filter, so even null is not refused. With a state on the
    // stack null is refused, as the last test checks.
    EXPECT_FALSE(m_Mode.ObjectFilter(nullptr));
    EXPECT_FALSE(m_Mode.IsArcToolActive());
}

TEST_F(BuildModeController, InputAndUpdatesGoToTheTopStateOrTheCamera)
{
    GameInputEventArg arg;
    // Nothing has been activated yet, so there is no top state and the event goes straight to the
    // scene's camera.
    m_Mode.ProcessInput(6, arg);
    EXPECT_EQ(m_Scene.m_Log, (std::vector<std::string> {"camera:6"}));
    m_Mode.Activate();
    ScriptedState* top = MakeState("top", {true, false, false, true});
    m_Mode.PushState(top);
    m_Log.clear();
    m_Mode.ProcessInput(2, arg);
    m_Mode.OnAppSuspension();
    m_Mode.OnHouseFloorChanged();
    // The state has not finished, so this update adds nothing to the log and leaves the stack as
    // it is.
    m_Mode.Update(16);
    EXPECT_EQ(m_Log, (std::vector<std::string> {"input:top:2", "suspend:top", "floor:top"}));
    // A state whose update reports its end is popped and deleted.
    m_Log.clear();
    top->m_Finished = true;
    // The controller deletes the state in this call; the pointer must not be used afterwards.
    m_Mode.Update(16);
    // The state is told it is covered before it is deleted. The base state exposed underneath is
    // no scripted one and so writes nothing.
    EXPECT_EQ(m_Log, (std::vector<std::string> {"unexpose:top", "deleted:top"}));
    EXPECT_EQ(m_Mode.GetStateCount(), 1u);

    // Flights end in the update and are completed by a clear.
    qf::Ref<MapObject> lamp(new MapObject(Symbol("OBJECT_TEST_LAMP"), Symbol()));
    m_Mode.AddInterpolator(lamp.get());
    EXPECT_TRUE(m_Mode.IsAnythingInterpolating());
    EXPECT_TRUE(m_Mode.IsInterpolating(lamp.get()));
    // Ends the flight without a single update having run.
    m_Mode.ClearInterpolators();
    EXPECT_FALSE(m_Mode.IsAnythingInterpolating());
    m_Mode.AddInterpolator(lamp.get());
    // The limit of 100 frames keeps a flight that never ends from hanging the test; the check
    // after the loop then fails instead.
    for (int frame = 0; frame < 100 && m_Mode.IsAnythingInterpolating(); ++frame)
        m_Mode.Update(100);
    EXPECT_FALSE(m_Mode.IsInterpolating(lamp.get()));
}

TEST_F(BuildModeController, DisplayCostChargesShowsAndRewardsPerCurrency)
{
    // The balances carry over from row to row, so each expected balance is the one above it less
    // the row's cost.
    m_Save->SetMoney(1000);
    m_Save->SetLifestylePoints(50);
    m_Save->GetProgress().SetCurrency3(40);
    const std::wstring telemetry = L"BUILD_STEP";
    struct Case {
        const char* what;
        CurrencyValue cost;
        bool withTelemetry;
        std::vector<std::string> shown;
        int money;
        int lifestylePoints;
        int currency3;
        std::vector<int> awards;
    };
    // Each spent lifestyle point or unit of the third currency gives 5 experience. In "every
    // currency" the 120 coins give 120 x 0.01 = 1.2, cut to a multiple of five: an award of 0 that
    // is still made. The 2 points then give 10 and the 4 units 20. A refund makes no award at all.
    const Case cases[] = {
        // 0.01 experience per Zebcoin, to the power 1.
        {"a purchase", {500, 0, 0}, false, {"money:-500"}, 500, 50, 40, {5}},
        {"a refund", {-100, 0, 0}, true, {"money:100"}, 600, 50, 40, {}},
        {"three lifestyle points", {0, 3, 0}, true, {"lsp:-3"}, 600, 47, 40, {15}},
        {"one lifestyle point", {0, 1, 0}, false, {"lsp:-1"}, 600, 46, 40, {5}},
        {"every currency", {120, 2, 4}, true, {"money:-120", "lsp:-2", "c3:-4"}, 480, 44, 36, {0, 10, 20}},
        {"nothing", {0, 0, 0}, true, {}, 480, 44, 36, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_Icons->m_Log.clear();
        m_Zeb.m_Awards.clear();
        m_Zeb.m_Reasons.clear();
        m_Telemetry.clear();
        BuildMode::DisplayCost(Vectormath::Aos::Point3(0.0f), c.cost, nullptr, c.withTelemetry ? &telemetry : nullptr);
        EXPECT_EQ(m_Icons->m_Log, c.shown);
        EXPECT_EQ(m_Save->GetMoney(), c.money);
        EXPECT_EQ(m_Save->GetLifestylePoints(), c.lifestylePoints);
        EXPECT_EQ(m_Save->GetCurrency3(), c.currency3);
        EXPECT_EQ(m_Zeb.m_Awards, c.awards);
        // Where telemetry is named, the same text serves as the reason for each award; otherwise
        // the reason is null, logged as "-".
        for (const std::wstring& reason : m_Zeb.m_Reasons)
            EXPECT_EQ(reason, c.withTelemetry ? telemetry : L"-");
        // Telemetry hears of the step exactly when it is named.
        const bool heard = std::find(m_Telemetry.begin(), m_Telemetry.end(), telemetry) != m_Telemetry.end();
        // The refund is heard although it awards nothing, while the row with no cost stays silent
        // although it names the step.
        EXPECT_EQ(heard, c.withTelemetry && !c.shown.empty());
    }

    // The curve in double precision: (1000 x 0.5)^1.5 = 11180.3...; a power
    // the library cannot take awards nothing.
    serialization::Object metascore = m_Save->GetDatabase().GetRoot().GetOrCreateObject("metascore");
    metascore.Set("xp_ratio_for_purchases", 0.5f);
    metascore.Set("xp_ratio_curve_factor", 1.5f);
    m_Zeb.m_Awards.clear();
    BuildMode::DisplayCost(Vectormath::Aos::Point3(0.0f), {1000, 0, 0}, nullptr);
    // A negative base raised to 1.5 has no real result, so this call must add no award.
    metascore.Set("xp_ratio_for_purchases", -0.5f);
    BuildMode::DisplayCost(Vectormath::Aos::Point3(0.0f), {1000, 0, 0}, nullptr);
    // Now 1000 to the power 400 is 10 to the 1200, far beyond the largest double of about 1.8 x 10
    // to the 308.
    metascore.Set("xp_ratio_for_purchases", 1.0f);
    metascore.Set("xp_ratio_curve_factor", 400.0f);
    BuildMode::DisplayCost(Vectormath::Aos::Point3(0.0f), {1000, 0, 0}, nullptr);
    // Without a level curve every level counts as maxed: no cap. The
    // overflowing power is a range error: nothing.
    EXPECT_EQ(m_Zeb.m_Awards, (std::vector<int> {11180}));
}

// A spend whose experience would not fit an int is held at the int's range
// (no level curve: no cap), never wrapped into a negative award.
TEST_F(BuildModeController, AHugeSpendAwardsTheLargestAwardNotANegativeOne)
{
    m_Save->SetLifestylePoints(std::numeric_limits<int>::max());
    // At five per point the award would be about 10.7 thousand million, more than an int can hold.
    BuildMode::DisplayCost(Vectormath::Aos::Point3(0.0f), {0, std::numeric_limits<int>::max(), 0}, nullptr);
    // The int's limit 2147483647 is itself cut to a multiple of five, which gives 2147483645.
    EXPECT_EQ(m_Zeb.m_Awards, (std::vector<int> {std::numeric_limits<int>::max() / 5 * 5}));
    EXPECT_EQ(m_Save->GetLifestylePoints(), 0);

    // The most negative refund is paid as the largest amount, not negated
    // past the range.
    m_Zeb.m_Awards.clear();
    m_Icons->m_Log.clear();
    m_Save->SetMoney(0);
    // Negating the smallest int would need 2147483648, one more than fits, so the amount shown is
    // 2147483647.
    BuildMode::DisplayCost(Vectormath::Aos::Point3(0.0f), {std::numeric_limits<int>::min(), 0, 0}, nullptr);
    EXPECT_EQ(m_Icons->m_Log, (std::vector<std::string> {"money:" + std::to_string(std::numeric_limits<int>::max())}));
    // Asks just for a positive balance and leaves open how much of the refund the save keeps.
    EXPECT_GT(m_Save->GetMoney(), 0);
    EXPECT_TRUE(m_Zeb.m_Awards.empty());
}

// The screen lets go of the controller when it goes first.
TEST_F(BuildModeController, AScreenThatGoesIsNoLongerTheControllers)
{
    {
        test::ScriptedBuildModeScreen layer(&m_Mode);
        EXPECT_EQ(m_Mode.GetLayer(), &layer);
    }
    EXPECT_EQ(m_Mode.GetLayer(), nullptr);
    // A screen that outlives its controller does not reach back into it.
    {
        // Held by pointer so that it can be destroyed while the screen built on it is still alive.
        auto mode = std::make_unique<BuildMode>();
        mode->Init(&m_Scene, nullptr);
        test::ScriptedBuildModeScreen layer(mode.get());
        mode.reset();
        // The temporary controller registered itself in its Init, so the fixture's controller is
        // made the current one again. The old screen is destroyed right after this, with its own
        // controller already gone.
        m_Mode.Init(&m_Scene, nullptr);
    }
    // No screen is attached any more, so this activation and the push below must cope with a null
    // layer.
    m_Mode.Activate();
    // Flights and screen refreshes still find no screen.
    m_Mode.PushState(MakeState("after", {false, false, false, false}));
    EXPECT_EQ(m_Mode.GetStateCount(), 2u);
}

// A state that pushes another in its update and asks to end is the one
// removed; the state it pushed stays on top.
TEST_F(BuildModeController, TheStateThatAsksToEndIsTheOneRemoved)
{
    m_Mode.Activate();
    class Handing final : public BuildModeState {
    public:
        Handing(BuildMode* buildMode, ScriptedState* next) : BuildModeState(buildMode, "handing"), m_Next(next) {}
        bool Update(const Timestep&) override
        {
            // When this returns, the top of the stack is no longer the state being updated. A
            // controller that simply popped the top would delete the new state and keep this one.
            m_BuildMode->PushState(m_Next);
            return true;
        }
        bool DisplayMainUI() const override { return false; }
        bool DisplayMainUiIphone() const override { return false; }
        bool DisplayOverlay() const override { return false; }
        bool CategoriesControlFloorSelect() const override { return false; }
        ScriptedState* m_Next;
    };
    ScriptedState* next = MakeState("next", {false, false, false, false});
    m_Mode.PushState(new Handing(&m_Mode, next));
    m_Mode.Update(16);
    // The two left are the base state from the activation and the pushed state.
    EXPECT_EQ(m_Mode.GetStateCount(), 2u);
    EXPECT_EQ(m_Mode.CurrentState(), next);
}

TEST_F(BuildModeController, AwardsAreCappedAtOneLevelAndTruncatedToFives)
{
    // The level curve is read from the published content, which has to be mounted before it is
    // loaded.
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
    MetascoreData curve;
    curve.LoadMetascoreData();
    // The curve is a local put behind a global pointer, so the earlier pointer is restored at the
    // end.
    MetascoreData* before = MetascoreData::m_Instance;
    MetascoreData::m_Instance = &curve;
    // Level 1 must not be the last level, since the cap is lifted there.
    ASSERT_GT(curve.GetMaxLevel(), 2u);
    // The experience that lies between levels 1 and 2, which is the most a single award may give
    // at level 1.
    const int span = m_Save->GetXPRequiredForLevel(2) - m_Save->GetXPRequiredForLevel(1);
    // Keeps the small rows, such as 12, clear of the cap, so that they test the rounding alone.
    ASSERT_GT(span, 20);
    struct Case {
        int level;
        int xp;
        int awarded;
    };
    // Rounding goes toward zero: 12 gives 10 and -7 gives -5, not -10. If the span were 100, then
    // 103 at level 1 would be capped to 100, while 203 at the last level would give 200 because no
    // cap applies.
    const Case cases[] = {
        {1, 12, 10},
        {1, 4, 0},
        {1, 0, 0},
        {1, -7, -5},
        {1, span + 3, span / 5 * 5},
        {1, std::numeric_limits<int>::max(), span / 5 * 5},
        {int(curve.GetMaxLevel()), 2 * span + 3, (2 * span + 3) / 5 * 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xp);
        m_Save->SetMetascoreLevel(c.level);
        m_Zeb.m_Awards.clear();
        BuildMode::AwardXP(c.xp);
        // Exactly one award is expected in each row, including those of 0: the Zeb is called even
        // when nothing is left after rounding.
        EXPECT_EQ(m_Zeb.m_Awards, (std::vector<int> {c.awarded}));
    }
    MetascoreData::m_Instance = before;
}

TEST_F(BuildModeController, ATutorialMessageShowsOncePerSave)
{
    const Symbol tutorial("TUTORIAL_BUILDMODE_TEST");
    BuildMode::DisplayTutorialMessage(tutorial, Symbol("STRING_BUILDMODE"), Symbol("STRING_TUTORIAL_UNCOMMITTEDFURN"));
    EXPECT_EQ(m_App.Boxes().size(), 1u);
    // The mark that stops a repeat is kept in the save, which is why a fresh save below shows the
    // message again.
    EXPECT_TRUE(m_Save->IsTutorialDisabled(tutorial));
    BuildMode::DisplayTutorialMessage(tutorial, Symbol("STRING_BUILDMODE"), Symbol("STRING_TUTORIAL_UNCOMMITTEDFURN"));
    EXPECT_EQ(m_App.Boxes().size(), 1u);
    // Another save shows it again.
    m_Engine.SetSaveGame(std::make_shared<SaveGame>());
    BuildMode::DisplayTutorialMessage(tutorial, Symbol("STRING_BUILDMODE"), Symbol("STRING_TUTORIAL_UNCOMMITTEDFURN"));
    EXPECT_EQ(m_App.Boxes().size(), 2u);
    m_App.ClearBoxes();
}

// Once the pet store is built, entering build mode tells of the rabbits,
// once per save.
TEST_F(BuildModeController, ThePetStoresTutorialShowsOnTheFirstEntryAfterItIsBuilt)
{
    // A first visit before the event shows nothing, and must not use up the tutorial either.
    m_Mode.Activate();
    m_Mode.Deactivate();
    EXPECT_TRUE(m_App.Boxes().empty());
    Triggers::Get().AddPermanent(Symbol("EVENT_PETSTORE_BUILT"));
    m_Mode.Activate();
    EXPECT_EQ(m_App.Boxes().size(), 1u);
    // The event's name also serves as the tutorial's key in the save.
    EXPECT_TRUE(m_Save->IsTutorialDisabled(Symbol("EVENT_PETSTORE_BUILT")));
    m_Mode.Deactivate();
    m_Mode.Activate();
    EXPECT_EQ(m_App.Boxes().size(), 1u);
    m_Mode.Deactivate();
    m_App.ClearBoxes();
}

TEST_F(BuildModeController, ThePulseEasesFromOneToSevenTenthsAndBackEveryTwoSeconds)
{
    struct Case {
        int64_t clock;
        float phase;
        float alpha;
    };
    // A phase is a share of the 2000 ms period: 0.5 at clock 0 equals clock 1000 and gives 0.7. A
    // phase of -0.25 wraps to 1500 ms, which is half way back up: 1 - 0.3 x 0.5 = 0.85. A phase
    // that is not a number counts as 0.
    const Case cases[] = {
        {0, 0.0f, 1.0f},
        {1000, 0.0f, 0.7f},
        {2000, 0.0f, 1.0f},
        {6000, 0.0f, 1.0f},
        {7000, 0.0f, 0.7f},
        {500, 0.0f, 0.85f},
        {1500, 0.0f, 0.85f},
        // The quintic ease at a quarter of the fall: 1 - 0.3 x 0.103515625.
        {250, 0.0f, 1.0f - 0.3f * 0.103515625f},
        {0, 0.5f, 0.7f},
        {0, 0.25f, 0.85f},
        {0, -0.25f, 0.85f},
        {0, std::nanf(""), 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        SCOPED_TRACE(c.phase);
        m_Scene.m_Clock = c.clock;
        EXPECT_NEAR(m_Mode.GetPulseAlpha(c.phase), c.alpha, 1e-5f);
    }
    // A phase far out of range still lands inside the pulse.
    for (const float phase : {1e30f, -1e30f, std::numeric_limits<float>::infinity()}) {
        const float alpha = m_Mode.GetPulseAlpha(phase);
        // The small margin allows for float rounding. A result that is not a number fails both
        // comparisons, so it is caught as well.
        EXPECT_TRUE(alpha >= 0.7f - 1e-6f && alpha <= 1.0f + 1e-6f) << phase;
    }
}

TEST_F(BuildModeController, TheArcToolIsReachedOnlyWhileItIsOpen)
{
    LayerStack stack;
    // The stack wants shared ownership, but the layer is a member of the fixture; the empty
    // deleter keeps the pointer from deleting it.
    std::shared_ptr<GameLayer> gameLayer(&m_GameLayer, [](GameLayer*) {});
    stack.Push(gameLayer);
    m_Mode.Activate();
    ScriptedState* state = MakeState("tool", {false, false, true, false});
    m_Mode.PushState(state);
    // No tool is open yet, so the call must be dropped instead of reaching a null tool.
    BuildMode::WithCurrentArcTool(&BuildModeArcTool::SetClosing);
    EXPECT_FALSE(m_Mode.IsArcToolActive());

    // The tool is inserted directly above the game layer, which is why that layer had to be pushed
    // on a stack first.
    state->TriggerArcTool();
    ASSERT_TRUE(m_Mode.IsArcToolActive());
    // A reference of the test's own keeps the tool alive after the state drops it, so that its
    // stack can still be checked.
    const std::shared_ptr<BuildModeArcTool> tool = state->GetArcTool();
    EXPECT_EQ(tool->GetStack(), &stack);
    // A notification is told to the tool, which hides its ring meanwhile
    // (the overlay's part is tested on a lot).
    ASSERT_NE(tool->GetRing(), nullptr) << "the insertion built the ring";
    state->OnNotificationEvent(true);
    EXPECT_FALSE(tool->GetRing()->GetVisible());
    state->OnNotificationEvent(false);
    EXPECT_TRUE(tool->GetRing()->GetVisible());

    // Through the controller the open tool is reached.
    BuildMode::WithCurrentArcTool(&BuildModeArcTool::SetClosing);
    EXPECT_TRUE(tool->IsClosing());
    // A closing tool already counts as inactive, although the state still holds it until it is
    // killed.
    EXPECT_FALSE(m_Mode.IsArcToolActive());
    state->KillArcTool();
    EXPECT_EQ(state->GetArcTool(), nullptr);
    EXPECT_EQ(tool->GetStack(), nullptr);
    // Without a tool nothing happens.
    state->KillArcTool();
    state->OnNotificationEvent(true);
    // The layer belongs to the fixture and outlives this local stack, so it is taken off before
    // the stack goes.
    stack.Remove(*gameLayer);
}

TEST_F(BuildModeController, BuildModeNeverPicksWhatIsBusyBurningFlyingOrNotSelectable)
{
    m_Mode.Activate();
    qf::Ref<MapObject> object(new MapObject(Symbol("OBJECT_TEST_CHAIR"), Symbol()));
    serialization::Database records;
    object->SetRecord(ObjectRecord(records.CreateObject()));
    struct Case {
        const char* what;
        uint32_t objectFlags;
        uint32_t runtimeFlags;
        bool burning;
        bool filtered;
    };
    // The first row is the one object that may be picked, and each later row changes one thing
    // about it. Being selectable in ordinary play is not enough: the build flag itself is needed.
    const Case cases[] = {
        {"selectable", ObjectType::BuildSelectable, 0, false, false},
        {"not build-selectable", ObjectType::Selectable, 0, false, true},
        {"flying to the inventory", ObjectType::BuildSelectable, BuildMode::kFlagInterpolating, false, true},
        {"burning", ObjectType::BuildSelectable, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        object->SetObjectFlags(c.objectFlags);
        // Cleared first because setting a flag value of 0 changes nothing; otherwise the flying
        // row's flag would stay and the burning row would pass for the wrong reason.
        object->SetRuntimeFlag(BuildMode::kFlagInterpolating, false);
        object->SetRuntimeFlag(c.runtimeFlags, true);
        object->SetPersistentValue("burning", c.burning);
        EXPECT_EQ(m_Mode.ObjectFilter(object.get()), c.filtered);
    }
    EXPECT_TRUE(m_Mode.ObjectFilter(nullptr));
}

} // namespace
} // namespace qf::app
