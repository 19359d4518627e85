// The construction tools' shared states over a lot seen straight from above
// (screen pixel (x, y) lies over world (x, z = y)): the held press, taps on
// spaces and handles, the handles under notifications, the markers over the
// handles, dragging out a rectangle and dragging a wall, the half-second
// judgement while a Zeb walks away, and suspension with an open arc tool.
#include "buildmode/live/states/StateConstructionBase.h"
#include "buildmode/live/states/StateNewConstruction.h"
#include "buildmode/live/states/StateResizeConstruction.h"

#include "TestAppEngine.h"
#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeArcTool.h"
#include "buildmode/live/BuildModeConstructionLayer.h"
#include "buildmode/live/BuildModeHistory.h"
#include "buildmode/live/BuildModeLayer.h"
#include "buildmode/live/BuildModeTestSupport.h"
#include "buildmode/live/BuildModeMesh.h"
#include "buildmode/live/InvalidatingHighlight.h"
#include "definitions/ZebObjectTestSupport.h"
#include "game/GameInputEventArg.h"
#include "game/ISceneGame.h"
#include "house/CameraRay.h"
#include "qf/Timestep.h"
#include "savegame/ObjectRecord.h"
#include "world/live/CornerGridTestSupport.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/live/WorldCameraTestSupport.h"
#include "world/live/ZebWorld.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

// Drives the states with hand-built pointer events and explicit milliseconds, then compares a log
// of what happened. The scripted subclasses and the scene append to the same list, so one expected
// vector shows both who received an event and in what order. The fixture wires world, scene,
// screen and BuildMode together, and Take empties the log between cases. Most tests call a state
// directly on the C++ stack; only the suspension test pushes one onto BuildMode's own stack, and
// the marker test needs no state at all.
constexpr int kPress = 0;
constexpr int kMove = 1;
constexpr int kRelease = 2;
constexpr int kCancel = 3;
constexpr int kDrag = 6;

// Looks straight down: the ray through pixel (x, y) falls from high above
// world (x, z = y).
class TopDownWorld final : public ZebWorld {
public:
    CameraRay GetCameraPickingRay(int32_t x, int32_t y) const override
    {
        CameraRay ray;
        // The start lies above every box used here (the tallest ends at 500), so all are ahead of
        // the ray and a higher top is met sooner.
        ray.m_Start = Point3(float(x), 1000.0f, float(y));
        ray.m_Direction = Vector3(0.0f, -1.0f, 0.0f);
        return ray;
    }
};

// The pixel over a tile's centre.
int32_t PixelOf(int32_t tile)
{
    // A tile is 32 units wide: tile 2 covers 64 to 96, and its centre is 2 * 32 + 16 = 80.
    return tile * 32 + 16;
}

// Fills only point 2, the entry StateConstructionBase reads the position from. An id other than 0
// makes the touch a second finger.
GameInputEventArg Pointer(int32_t x, int32_t y, int32_t id = 0)
{
    GameInputEventArg arg;
    arg.m_Tracks[0].m_Id = id;
    arg.m_Tracks[0].m_PointCount = 3;
    arg.m_Tracks[0].m_Points[2] = GameInputPoint{x, y};
    return arg;
}

GameInputEventArg AtTile(int32_t x, int32_t z)
{
    return Pointer(PixelOf(x), PixelOf(z));
}

// Leaves the floor out, so log entries tell tiles apart by x and z only.
std::string Name(const Tile& tile)
{
    return std::to_string(tile.m_X) + "," + std::to_string(tile.m_Z);
}

// The scene: camera gestures logged, its people, a clock for the pulse.
class ConstructionScene final : public ISceneGame, public IPlacedObjectScene {
public:
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }
    // Records which events a state passed on to the camera: a press shows as "camera:0". An entry
    // that is absent means the state kept the event.
    void ProcessInputCameraNavigation(int code, const GameInputEventArg&) override
    {
        m_Log->push_back("camera:" + std::to_string(code));
    }
    bool IsTownMapView() const override { return false; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    ZebWorld* GetZebWorld() const override { return m_World; }
    std::vector<IZebObject*> GetActiveZebObjects() const override { return m_People; }
    // The scene clock stands still; time moves only by the milliseconds a test hands to Update.
    int64_t GetSceneClockMs() const override { return 0; }

    ZebWorld* m_World = nullptr;
    std::vector<IZebObject*> m_People;
    // Used without a null check, so it must be set before any input reaches the camera; SetUp does
    // this.
    std::vector<std::string>* m_Log = nullptr;
};

// A handle: a preview that builds no mesh, with a picking box.
std::shared_ptr<BuildModeMesh> Handle(const Point3& low, const Point3& high)
{
    // A null wall is enough, since picking and markers only need the bounds set below.
    auto mesh = std::make_shared<BuildModeMesh>(std::shared_ptr<RoomWall>(), BuildModeMesh::RoomParameters{});
    mesh->m_BoundsMin = low;
    mesh->m_BoundsMax = high;
    return mesh;
}

// A tool whose spaces and handles the test sets; it logs what it is told.
class ScriptedTool final : public StateConstructionBase {
public:
    ScriptedTool(BuildMode* buildMode, std::vector<std::string>& log, bool overlay = false)
        : StateConstructionBase(buildMode, "tool", overlay), m_Log(log)
    {
    }
    // Appends without clearing, as CreateMeshes has emptied the list before. The counter lets
    // tests tell a rebuild from handles that simply stayed.
    void DoCreateMeshes() override
    {
        ++m_Builds;
        for (const auto& [low, high] : m_Boxes)
            m_Meshes.push_back(Handle(low, high));
    }
    // Finds the handle by identity, so the logged number is its position in m_Boxes. Two equal
    // boxes still give different numbers, which the tie case relies on.
    void OnMeshSelected(const std::shared_ptr<BuildModeMesh>& mesh) override
    {
        for (size_t i = 0; i < m_Meshes.size(); ++i) {
            if (m_Meshes[i] == mesh)
                m_Log.push_back("handle:" + std::to_string(i));
        }
    }
    void OnRegionSelected(const Tile& tile) override { m_Log.push_back("region:" + Name(tile)); }
    void OnAddRegion(const Tile& tile) override { m_Log.push_back("add:" + Name(tile)); }
    // The upper edges are exclusive: with x 6 and width 3, tiles 6, 7 and 8 belong to the space
    // and 9 does not. The floor is not compared.
    bool IsExistingRegion(const Tile& tile) const override
    {
        return tile.m_X >= m_Space.m_X && tile.m_X < m_Space.m_X + m_Space.m_Width && tile.m_Z >= m_Space.m_Z &&
               tile.m_Z < m_Space.m_Z + m_Space.m_Depth;
    }

    std::vector<std::pair<Point3, Point3>> m_Boxes;
    // The existing space: tiles (6..8, 6..8).
    Footprint m_Space{0, 6, 6, 3, 3};
    int m_Builds = 0;
    // Refers to the fixture's log, which therefore has to outlive the tool.
    std::vector<std::string>& m_Log;
};

// Drags out a rectangle; its edit is a real new room judged on the lot, or
// (m_Scripted) a verdict the test sets.
class ScriptedNewSpace final : public StateNewConstruction {
public:
    ScriptedNewSpace(BuildMode* buildMode, const Tile& start, std::vector<std::string>& log)
        : StateNewConstruction(buildMode, "new", start), m_Log(log)
    {
    }
    // False plays a tool that refuses to start at this tile.
    bool OnBeginCreate() override { return m_Accept; }
    // Opening the arc tool leads on to SetArcToolTarget, which is why "arc-target" follows
    // "end-create" in the expected logs.
    void OnEndCreate() override
    {
        m_Log.push_back("end-create");
        TriggerArcTool();
    }
    void UpdateFootprint() override
    {
        HouseEditFootprint edit;
        if (m_Scripted) {
            // The region follows the dragged rectangle while the verdict comes from the test, so
            // gestures can be checked apart from the house rules.
            edit.m_Region = m_Rectangle;
            edit.m_Valid = m_ScriptedValid;
        } else {
            edit.AddRoomFootprint(m_Rectangle);
        }
        SetFootprint(edit);
    }
    // Keeps the verdict as it was at the last rebuild. A test can thus see whether the preview was
    // refreshed after the verdict changed, not just that the footprint is valid.
    void UpdateMeshes() override
    {
        ++m_MeshUpdates;
        m_Mesh = Handle(Point3(0.0f), Point3(0.0f));
        m_PreviewValid = HasValidFootprint();
    }
    void SetArcToolTarget() override { m_Log.push_back("arc-target"); }

    bool m_Accept = true;
    bool m_Scripted = true;
    bool m_ScriptedValid = true;
    int m_MeshUpdates = 0;
    bool m_PreviewValid = false;
    std::vector<std::string>& m_Log;
};

// An edit step that records its rollback.
class LoggedStep final : public BuildModeHistory::Action {
public:
    LoggedStep(BuildMode* buildMode, std::vector<std::string>& log) : Action(buildMode), m_Log(log) {}
    // Pushing a step does not call this: the resize tests expect no "perform" in their logs.
    void Perform() override { m_Log.push_back("perform"); }
    void Rollback() override { m_Log.push_back("rollback"); }
    std::vector<std::string>& m_Log;
};

// Drags one wall of the space (6..8, 6..8); the edit is scripted valid.
class ScriptedResize final : public StateResizeConstruction {
public:
    ScriptedResize(BuildMode* buildMode, const Tile& start, bool alongX, std::vector<std::string>& log)
        : StateResizeConstruction(buildMode, "resize", start, alongX), m_Log(log)
    {
    }
    void BeginResize() override { m_Log.push_back("begin"); }
    void OnUpdateResize() override
    {
        // Logged at each call, so the expected lists also show how often the state asked for an
        // update.
        m_Log.push_back("offsets:" + std::to_string(m_OffsetX) + "," + std::to_string(m_OffsetZ));
        HouseEditFootprint edit;
        // The dragged wall is the high side on the drag axis. An x offset of 2 turns the 3 x 3
        // space into one 5 wide and 3 deep.
        edit.m_Region = GetNewFootprint(m_DragAlongX ? DRAG_WALL_HIGH_X : DRAG_WALL_HIGH_Z, Footprint(0, 6, 6, 3, 3));
        edit.m_Valid = true;
        SetFootprint(edit);
    }
    void OnEndResize() override
    {
        m_Log.push_back("end-resize");
        // Gives the history a real step, which the suspension test then expects to be rolled back.
        PushAction(new LoggedStep(m_BuildMode, m_Log));
    }
    void SetMeshAlpha(float) override {}
    void UpdateMeshes() override { ++m_MeshUpdates; }
    void ClearMeshes() override { m_Log.push_back("clear-meshes"); }
    void SetArcToolTarget() override { m_Log.push_back("arc-target"); }

    int m_MeshUpdates = 0;
    std::vector<std::string>& m_Log;
};

// Member order matters: m_Mode comes after the world, scene and screen it is given pointers to, so
// it is destroyed before them. The log comes first because the scene and the states write to it.
class StateConstructionTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Two storeys of 16 by 16, so tiles such as 20 or 40 in the cases below lie outside the
        // lot.
        ASSERT_TRUE(test::SetCornerAttributeLayer(m_World, 0, 16, 16));
        ASSERT_TRUE(test::SetCornerAttributeLayer(m_World, 1, 16, 16));
        m_Scene.m_World = &m_World;
        m_Scene.m_Log = &m_Log;
        // The current scene is global, so the previous one is kept and put back in TearDown;
        // otherwise later tests would find a pointer to a destroyed scene.
        m_Before = IPlacedObjectScene::GetCurrent();
        IPlacedObjectScene::SetCurrent(&m_Scene);
        m_Engine.SetSceneGame(&m_Scene);
        m_Mode.Init(&m_Scene, &m_World);
        m_Mode.SetLayer(&m_Layer);
        // A new screen stays hidden, blocking nothing, until its in-transition plays.
        m_Layer.UpdateTransitions();
    }
    void TearDown() override
    {
        // States go first, while the scene and world they may still use are in place.
        m_Mode.ClearStateStack();
        m_Engine.SetSceneGame(nullptr);
        IPlacedObjectScene::SetCurrent(m_Before);
    }

    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        // Swapping empties m_Log but keeps the object itself, to which the tools hold references.
        // The next case starts with an empty log.
        taken.swap(m_Log);
        return taken;
    }

    std::vector<std::string> m_Log;
    TestAppEngine m_Engine;
    TopDownWorld m_World;
    ConstructionScene m_Scene;
    test::ScriptedBuildModeScreen m_Layer;
    BuildMode m_Mode;
    IPlacedObjectScene* m_Before = nullptr;
};

using StateConstructionBaseTest = StateConstructionTest;

// Each step sends its event and then lets its wait pass in a single Update; type -1 sends nothing
// and only waits. Held 60 ms, then 60 more, the press reaches 120 and adds the space, and the
// further 200 ms add nothing because the pending flag is gone.
TEST_F(StateConstructionBaseTest, AStillPressOnFreeGroundStartsASpaceAfterAHundredMilliseconds)
{
    struct Step {
        int m_Type;
        int32_t m_X;
        int32_t m_Z;
        int32_t m_WaitMs;
    };
    struct Case {
        const char* m_What;
        std::vector<Step> m_Steps;
        std::vector<std::string> m_Log;
    };
    // A tap on a space has no "camera:2", as the release that becomes a tap is not passed on. The
    // same case waits 200 ms first, which shows that a hold over an existing space adds nothing.
    // Exactly 100 ms is not enough, since the limit must be exceeded.
    const Case cases[] = {
        {"released after 80 ms", {{kPress, 2, 3, 80}, {kRelease, 2, 3, 200}}, {"camera:0", "camera:2"}},
        {"held 120 ms, once", {{kPress, 2, 3, 60}, {-1, 0, 0, 60}, {-1, 0, 0, 200}},
         {"camera:0", "add:2,3"}},
        {"held exactly 100 ms, then 1 more", {{kPress, 2, 3, 100}, {-1, 0, 0, 1}}, {"camera:0", "add:2,3"}},
        {"held exactly 100 ms", {{kPress, 2, 3, 100}}, {"camera:0"}},
        {"moved before 100 ms pans", {{kPress, 2, 3, 50}, {kDrag, 3, 3, 100}, {kRelease, 3, 3, 0}},
         {"camera:0", "camera:6", "camera:2"}},
        {"cancelled", {{kPress, 2, 3, 50}, {kCancel, 2, 3, 100}}, {"camera:0", "camera:3"}},
        {"outside the lot", {{kPress, 20, 3, 200}}, {"camera:0"}},
        {"tap on a space", {{kPress, 7, 7, 200}, {kRelease, 7, 7, 0}}, {"camera:0", "region:7,7"}},
        {"drag from a space", {{kPress, 7, 7, 10}, {kDrag, 2, 2, 10}, {kRelease, 2, 2, 0}},
         {"camera:0", "camera:6", "camera:2"}},
        {"second finger", {{kPress, 2, 3, 200}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        ScriptedTool tool(&m_Mode, m_Log);
        tool.OnExpose();
        // Picked by the case's text, so renaming that case needs the same change here.
        const bool secondFinger = std::string(c.m_What) == "second finger";
        for (const Step& step : c.m_Steps) {
            if (step.m_Type >= 0) {
                GameInputEventArg arg = AtTile(step.m_X, step.m_Z);
                if (secondFinger)
                    arg.m_Tracks[0].m_Id = 1;
                tool.ProcessInput(step.m_Type, arg);
            }
            // The resting state never asks to be removed, whatever the input.
            EXPECT_FALSE(tool.Update(Timestep(step.m_WaitMs)));
        }
        EXPECT_EQ(Take(), c.m_Log);
    }
}

// Tile (1, 1) is pixel (48, 48), inside the blocked square. The press is dropped before it can
// start a hold or reach the camera, so neither the 200 ms wait nor the release leaves an entry.
TEST_F(StateConstructionBaseTest, InputOverTheScreensPanelsIsIgnoredEntirely)
{
    ScriptedTool tool(&m_Mode, m_Log);
    tool.OnExpose();
    m_Layer.SetBlockedArea({0, 0, 100, 100});
    tool.ProcessInput(kPress, AtTile(1, 1));
    tool.Update(Timestep(200));
    tool.ProcessInput(kRelease, AtTile(1, 1));
    EXPECT_TRUE(Take().empty());
}

TEST_F(StateConstructionBaseTest, TheNearestHandleAlongThePickingRayIsSelected)
{
    // Three boxes over the tile (2, 2) at different heights, and one beside.
    const std::pair<Point3, Point3> low{Point3(64.0f, 0.0f, 64.0f), Point3(96.0f, 96.0f, 96.0f)};
    // Its top at 196 is nearer to the ray's start than the top at 96, so this box must win
    // wherever it stands in the list. The box beside is taller than both but lies off the ray.
    const std::pair<Point3, Point3> high{Point3(64.0f, 100.0f, 64.0f), Point3(96.0f, 196.0f, 96.0f)};
    const std::pair<Point3, Point3> beside{Point3(200.0f, 0.0f, 200.0f), Point3(230.0f, 500.0f, 230.0f)};
    struct Case {
        const char* m_What;
        std::vector<std::pair<Point3, Point3>> m_Boxes;
        std::vector<std::string> m_Log;
    };
    const Case cases[] = {
        {"the higher box first", {high, low}, {"handle:0"}},
        {"the higher box later", {low, beside, high}, {"handle:2"}},
        {"equally near: the first", {low, low}, {"handle:0"}},
        // No handle: the press goes on to the camera.
        {"none under the finger", {beside}, {"camera:0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        ScriptedTool tool(&m_Mode, m_Log);
        tool.m_Boxes = c.m_Boxes;
        tool.OnExpose();
        // Pixel (80, 80) is the centre of tile (2, 2). No Update or release follows: a handle is
        // selected by the press alone.
        tool.ProcessInput(kPress, Pointer(80, 80));
        EXPECT_EQ(Take(), c.m_Log);
    }
}

// Notification events only set flags, so each one needs an Update before the handles are counted.
// ScriptedTool does not remove its handles when the arc tool opens, which lets the test show that
// an open tool shields them from the notification.
TEST_F(StateConstructionBaseTest, HandlesLeaveUnderANotificationUnlessAnArcToolIsOpen)
{
    ScriptedTool tool(&m_Mode, m_Log);
    tool.m_Boxes = {{Point3(0.0f), Point3(32.0f)}, {Point3(64.0f), Point3(96.0f)}};
    tool.OnExpose();
    ASSERT_EQ(tool.GetMeshes().size(), 2u);
    tool.OnNotificationEvent(true);
    tool.Update(Timestep(16));
    EXPECT_TRUE(tool.GetMeshes().empty());
    tool.OnNotificationEvent(false);
    tool.Update(Timestep(16));
    EXPECT_EQ(tool.GetMeshes().size(), 2u);

    tool.TriggerArcTool();
    ASSERT_TRUE(tool.GetArcTool());
    tool.OnNotificationEvent(true);
    tool.Update(Timestep(16));
    EXPECT_EQ(tool.GetMeshes().size(), 2u);
    // A press while the tool is open is the tool's.
    tool.ProcessInput(kPress, AtTile(2, 2));
    tool.Update(Timestep(200));
    EXPECT_TRUE(Take().empty());
    // A floor change forgets the press and rebuilds.
    const int builds = tool.m_Builds;
    // Unlike a notification, a floor change requests a rebuild even with the arc tool open.
    tool.OnHouseFloorChanged();
    tool.Update(Timestep(16));
    EXPECT_EQ(tool.m_Builds, builds + 1);
    tool.OnUnexpose();
    EXPECT_TRUE(tool.GetMeshes().empty());

    // With the overlay, a marker labels each handle while they are shown.
    ScriptedTool labelled(&m_Mode, m_Log, true);
    labelled.m_Boxes = tool.m_Boxes;
    EXPECT_TRUE(labelled.DisplayOverlay());
    labelled.OnExpose();
    ASSERT_TRUE(labelled.GetConstructionLayer());
    EXPECT_EQ(labelled.GetConstructionLayer()->GetMarkers().size(), 2u);
    // The marker layer has to go with the handles, or the markers would label walls that no longer
    // show one.
    labelled.OnNotificationEvent(true);
    labelled.Update(Timestep(16));
    EXPECT_FALSE(labelled.GetConstructionLayer());
}

TEST_F(StateConstructionBaseTest, TheArcToolsAnswerRebuildsTheHandlesAndTheNextTouchRemovesTheClosingTool)
{
    ScriptedTool tool(&m_Mode, m_Log);
    tool.m_Boxes = {{Point3(0.0f), Point3(32.0f)}};
    tool.OnExpose();
    tool.TriggerArcTool();
    ASSERT_TRUE(tool.GetArcTool());
    const int builds = tool.m_Builds;
    tool.OnArcToolCancel();
    tool.OnArcToolConfirm();
    // Cancel and confirm rebuild at once, without an Update, one build each.
    EXPECT_EQ(tool.m_Builds, builds + 2);
    // Set by hand to reach the closing phase. The press that follows both removes the tool and
    // starts a hold, which 120 ms then complete.
    tool.GetArcTool()->SetClosing();
    tool.ProcessInput(kPress, AtTile(2, 2));
    EXPECT_FALSE(tool.GetArcTool());
    tool.Update(Timestep(120));
    EXPECT_EQ(Take(), std::vector<std::string>({"camera:0", "add:2,2"}));
}

// The marker lies along the longer horizontal side of its box. The first box is 96 long in x and 0
// in z and stays unturned; the second is 128 long in z and gets a quarter turn; the empty one,
// with equal sides, stays unturned.
TEST_F(StateConstructionBaseTest, MarkersSitTurnedOverTheTopCentreOfTheirHandles)
{
    // A wall along x, one along z, and an empty box.
    const std::vector<std::shared_ptr<BuildModeMesh>> meshes = {
        Handle(Point3(0.0f, 0.0f, 64.0f), Point3(96.0f, 97.0f, 64.0f)),
        Handle(Point3(32.0f, 96.0f, 0.0f), Point3(32.0f, 193.0f, 128.0f)),
        Handle(Point3(5.0f), Point3(5.0f)),
    };
    BuildModeConstructionLayer layer(meshes);
    const auto& markers = layer.GetMarkers();
    ASSERT_EQ(markers.size(), 3u);
    EXPECT_FLOAT_EQ(markers[0].first->GetRotation(), 0.0f);
    EXPECT_FLOAT_EQ(markers[1].first->GetRotation(), BuildModeConstructionLayer::kQuarterTurn);
    EXPECT_FLOAT_EQ(markers[2].first->GetRotation(), 0.0f);
    // Each anchor is the middle in x and z at the box's top: for the first, (0 + 96) / 2 = 48, top
    // 97, z 64.
    const Point3 anchors[] = {Point3(48.0f, 97.0f, 64.0f), Point3(32.0f, 193.0f, 64.0f), Point3(5.0f)};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(markers[i].second.getX(), anchors[i].getX());
        EXPECT_FLOAT_EQ(markers[i].second.getY(), anchors[i].getY());
        EXPECT_FLOAT_EQ(markers[i].second.getZ(), anchors[i].getZ());
    }

    // The camera pans and zooms: each marker stays centred on its anchor.
    AimedCameraWorld world;
    world.SetViewport(0, 0, 1024, 768);
    // Both eyes look at the ground below the first anchor, one straight along z and one from the
    // side and lower, so the anchors land on different pixels and a marker left in place would be
    // noticed.
    const Point3 eyes[] = {Point3(48.0f, 600.0f, 464.0f), Point3(300.0f, 300.0f, 400.0f)};
    for (const Point3& eye : eyes) {
        world.AimCamera(eye, Point3(48.0f, 0.0f, 64.0f));
        layer.PlaceMarkers(world);
        for (const auto& [marker, anchor] : markers) {
            const Point3 screen = world.CoordWorldToScreen(anchor);
            float x = 0.0f;
            float y = 0.0f;
            marker->GetTranslation(x, y);
            const BaseRectangle<int> bounds = marker->GetBounds();
            // The translation is the marker's corner, so half its size is added to compare
            // centres.
            EXPECT_NEAR(x + 0.5f * float(bounds.width), screen.getX(), 1e-3f);
            EXPECT_NEAR(y + 0.5f * float(bounds.height), screen.getY(), 1e-3f);
        }
    }
}

using StateConstructionNewSpaceTest = StateConstructionTest;

// Both end tiles count: from x 2 to 5 gives 5 - 2 + 1 = 4 tiles. Dragging back from (5, 5) to (3,
// 4) moves the origin to the smaller tile and gives 3 x 2. Before any move the rectangle is the
// start tile alone.
TEST_F(StateConstructionNewSpaceTest, TheRectangleHoldsBothEndTiles)
{
    struct Case {
        Tile m_Start;
        Tile m_End;
        Footprint m_Expected;
    };
    const Case cases[] = {
        {Tile(2, 3, 0), Tile(5, 3, 0), Footprint(0, 2, 3, 4, 1)},
        {Tile(5, 5, 0), Tile(3, 4, 0), Footprint(0, 3, 4, 3, 2)},
        {Tile(4, 4, 0), Tile(4, 4, 0), Footprint(0, 4, 4, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Name(c.m_Start) + " to " + Name(c.m_End));
        ScriptedNewSpace state(&m_Mode, c.m_Start, m_Log);
        state.OnExpose();
        ASSERT_TRUE(state.GetMesh());
        EXPECT_EQ(state.GetRectangle(), Footprint(0, c.m_Start.m_X, c.m_Start.m_Z, 1, 1));
        state.ProcessInput(kMove, AtTile(c.m_End.m_X, c.m_End.m_Z));
        EXPECT_FALSE(state.Update(Timestep(16)));
        EXPECT_EQ(state.GetRectangle(), c.m_Expected);
        EXPECT_EQ(state.GetCurrentTile(), c.m_End);
        // The world marks the edit's tiles.
        EXPECT_EQ(m_World.GetBuildEdit(), c.m_Expected);
    }
}

// m_Ends is what the next Update returns after the finger lifts. Only the valid release opens the
// arc tool and keeps the state; a bad verdict, a refused start, a start off the lot or a cancel
// ends it with an empty log.
TEST_F(StateConstructionNewSpaceTest, OnlyAValidReleaseOfAPreviewPushesTheEdit)
{
    struct Case {
        const char* m_What;
        Tile m_Start;
        bool m_Accept;
        bool m_Valid;
        int m_EndType;
        std::vector<std::string> m_Log;
        bool m_Ends;
    };
    const Case cases[] = {
        {"valid", Tile(2, 2, 0), true, true, kRelease, {"end-create", "arc-target"}, false},
        {"invalid", Tile(2, 2, 0), true, false, kRelease, {}, true},
        {"refused start", Tile(2, 2, 0), false, true, kRelease, {}, true},
        {"start outside the lot", Tile(40, 2, 0), true, true, kRelease, {}, true},
        {"cancelled", Tile(2, 2, 0), true, true, kCancel, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        ScriptedNewSpace state(&m_Mode, c.m_Start, m_Log);
        state.m_Accept = c.m_Accept;
        state.m_ScriptedValid = c.m_Valid;
        state.OnExpose();
        state.ProcessInput(kMove, AtTile(c.m_Start.m_X + 3, c.m_Start.m_Z + 3));
        state.Update(Timestep(16));
        state.ProcessInput(c.m_EndType, AtTile(c.m_Start.m_X + 3, c.m_Start.m_Z + 3));
        EXPECT_EQ(Take(), c.m_Log);
        EXPECT_EQ(state.Update(Timestep(16)), c.m_Ends);
        EXPECT_EQ(bool(state.GetArcTool()), !c.m_Ends);
        if (state.GetArcTool()) {
            // The tool took the edit and the preview; its confirm ends the state.
            EXPECT_FALSE(state.HasFootprint());
            EXPECT_FALSE(state.GetMesh());
            // Called directly in place of a tap on the tool; the state then ends at its next
            // Update.
            state.OnArcToolConfirm();
            EXPECT_TRUE(state.Update(Timestep(16)));
        }
    }
}

// The first wait of 300 ms stays below half a second, so the old verdict must remain; 250 more
// make 550 and bring the new judgement. The mesh counter checks that the preview is rebuilt
// exactly once for the change.
TEST_F(StateConstructionNewSpaceTest, AnEditBlockedByAZebTurnsValidWithinHalfASecondAfterItLeaves)
{
    // A Zeb lying on a bed at the tile (4, 4).
    class Person final : public MapObject, public test::FakeZebObject {
    public:
        Person() : MapObject(Symbol("OBJECT_CONSTRUCTIONTEST_ADULT"), Symbol())
        {
            SetPos(TileToWorld(Tile(4, 4, 0)));
        }
    };
    qf::Ref<MapObject> bed(new MapObject(Symbol("OBJECT_CONSTRUCTIONTEST_BED"), Symbol()));
    bed->SetPos(TileToWorld(Tile(4, 4, 0)));
    qf::Ref<MapObject> person(new Person());
    // Ties the person to the bed, which is why two objects are highlighted below: the Zeb itself
    // and what it lies on.
    static_cast<Person*>(person.get())->m_Posture = bed.get();
    m_Scene.m_People = {static_cast<Person*>(person.get())};

    ScriptedNewSpace state(&m_Mode, Tile(2, 2, 0), m_Log);
    state.OnExpose();
    HouseEditFootprint edit;
    edit.AddRoomFootprint(Footprint(0, 2, 2, 4, 4));
    // The blocked start is asserted first; without it the later change to valid would prove
    // nothing.
    ASSERT_FALSE(edit.m_Valid);
    ASSERT_EQ(edit.m_InvalidatingObject, person.get());
    state.SetFootprint(edit);
    EXPECT_EQ(state.GetHighlightedObject(), person.get());
    ASSERT_EQ(state.GetHighlights().size(), 2u);
    EXPECT_EQ(state.GetHighlights()[1]->GetObject(), bed.get());
    EXPECT_EQ(m_World.GetBuildEdit(), edit.m_Region);
    const int updates = state.m_MeshUpdates;

    // The finger rests; the Zeb walks away.
    m_Scene.m_People.clear();
    state.Update(Timestep(300));
    EXPECT_FALSE(state.GetFootprint().m_Valid);
    state.Update(Timestep(250));
    EXPECT_TRUE(state.GetFootprint().m_Valid);
    EXPECT_EQ(state.m_MeshUpdates, updates + 1);
    EXPECT_TRUE(state.m_PreviewValid);
    EXPECT_EQ(state.GetHighlightedObject(), nullptr);
    EXPECT_TRUE(state.GetHighlights().empty());
    // A resting valid edit is judged again without changing the preview.
    state.Update(Timestep(600));
    EXPECT_EQ(state.m_MeshUpdates, updates + 1);
}

using StateConstructionResizeTest = StateConstructionTest;

// A low side moves the origin and the size in opposite ways, a high side only the size. With x
// offset 2 the low wall gives x 2 + 2 = 4 and width 4 - 2 = 2, the high wall width 6. With z
// offset -1 the low wall gives z 2 and depth 6, the high wall depth 4.
TEST_F(StateConstructionResizeTest, EachSideMovesByItsOffset)
{
    std::vector<std::string> log;
    struct Case {
        StateResizeConstruction::DRAG_WALL m_Wall;
        Footprint m_Expected;
    };
    // The footprint (2, 3) 4 x 5 on storey 1 over two levels, moved by 2 along
    // x and -1 along z.
    const Case cases[] = {
        {StateResizeConstruction::DRAG_WALL_LOW_Z, Footprint(1, 2, 2, 4, 6)},
        {StateResizeConstruction::DRAG_WALL_HIGH_Z, Footprint(1, 2, 3, 4, 4)},
        {StateResizeConstruction::DRAG_WALL_LOW_X, Footprint(1, 4, 3, 2, 5)},
        {StateResizeConstruction::DRAG_WALL_HIGH_X, Footprint(1, 2, 3, 6, 5)},
    };
    ScriptedResize alongX(&m_Mode, Tile(5, 3, 1), true, log);
    ScriptedResize alongZ(&m_Mode, Tile(5, 3, 1), false, log);
    // The pointer also strays on the other axis, which must not count: from tile (5, 3) to (7, 0)
    // gives offsets 2 and 0.
    alongX.UpdateResize(PixelOf(7), PixelOf(0));
    alongZ.UpdateResize(PixelOf(0), PixelOf(2));
    ASSERT_EQ(alongX.GetOffsetX(), 2);
    ASSERT_EQ(alongX.GetOffsetZ(), 0);
    ASSERT_EQ(alongZ.GetOffsetX(), 0);
    ASSERT_EQ(alongZ.GetOffsetZ(), -1);
    Footprint footprint(1, 2, 3, 4, 5);
    footprint.m_FloorCount = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.m_Wall));
        // Relies on the enum listing both z walls before the x walls.
        const ScriptedResize& mover = c.m_Wall >= StateResizeConstruction::DRAG_WALL_LOW_X ? alongX : alongZ;
        EXPECT_EQ(mover.GetNewFootprint(c.m_Wall, footprint), c.m_Expected);
    }
    // A value that names no wall leaves the footprint as it was.
    EXPECT_EQ(alongX.GetNewFootprint(StateResizeConstruction::DRAG_WALL(7), footprint), footprint);
    // A footprint at the edge of the tile range saturates instead of wrapping.
    const Footprint edge(0, std::numeric_limits<int32_t>::max() - 1, 0, std::numeric_limits<int32_t>::min() + 1, 3);
    const Footprint moved = alongX.GetNewFootprint(StateResizeConstruction::DRAG_WALL_LOW_X, edge);
    EXPECT_EQ(moved.m_X, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(moved.m_Width, std::numeric_limits<int32_t>::min());
}

// Dragging along x from tile 8 to 10 gives offset 2. The second move of the first case changes z
// only, so no further offsets are logged. Back at tile 8 the offsets return to 0,0 and the release
// ends the state without an edit, just as if the wall had never moved.
TEST_F(StateConstructionResizeTest, AWallLetGoWhereItWasGrabbedChangesNothing)
{
    struct Case {
        const char* m_What;
        std::vector<Tile> m_Moves;
        int m_EndType;
        std::vector<std::string> m_Log;
        bool m_Ends;
    };
    const Case cases[] = {
        {"moved out", {Tile(10, 9, 0), Tile(10, 3, 0)}, kRelease,
         {"begin", "offsets:2,0", "end-resize", "arc-target", "clear-meshes"}, false},
        {"moved back", {Tile(10, 9, 0), Tile(8, 9, 0)}, kRelease, {"begin", "offsets:2,0", "offsets:0,0"}, true},
        {"never moved", {}, kRelease, {"begin"}, true},
        {"cancelled", {Tile(10, 9, 0)}, kCancel, {"begin", "offsets:2,0"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        ScriptedResize state(&m_Mode, Tile(8, 7, 0), true, m_Log);
        state.OnExpose();
        for (const Tile& tile : c.m_Moves) {
            state.ProcessInput(kMove, AtTile(tile.m_X, tile.m_Z));
            EXPECT_FALSE(state.Update(Timestep(16)));
        }
        // The finger is lifted over the grabbed tile in each case, yet "moved out" still keeps its
        // edit: the last move decides the offset, not the place of the release.
        state.ProcessInput(c.m_EndType, AtTile(8, 7));
        EXPECT_EQ(state.Update(Timestep(16)), c.m_Ends);
        EXPECT_EQ(Take(), c.m_Log);
    }
}

TEST_F(StateConstructionResizeTest, SuspensionTakesAnUnconfirmedStepBack)
{
    m_Mode.Activate();
    // Allocated with new because it goes onto the mode's stack, which TearDown clears; the other
    // tests keep their states as locals.
    auto* state = new ScriptedResize(&m_Mode, Tile(8, 7, 0), true, m_Log);
    m_Mode.PushState(state);
    state->ProcessInput(kMove, AtTile(10, 7));
    m_Mode.Update(16);
    state->ProcessInput(kRelease, AtTile(10, 7));
    ASSERT_TRUE(state->GetArcTool());
    // Drops the entries of the drag and release, so the next check sees only what the suspension
    // does.
    Take();
    // Sent to the mode, not the state, to check that it is passed down the stack. The pushed step
    // was never confirmed, so it is rolled back, and the tool, the footprint and the world's
    // marked tiles go with it.
    m_Mode.OnAppSuspension();
    EXPECT_EQ(Take(), std::vector<std::string>({"rollback"}));
    EXPECT_FALSE(state->GetArcTool());
    EXPECT_FALSE(state->HasFootprint());
    EXPECT_TRUE(m_World.GetBuildEdit().IsEmpty());
    EXPECT_TRUE(state->GetSkipExitCheck());
    // A second suspension has nothing left to take back.
    state->OnAppSuspension();
    EXPECT_TRUE(Take().empty());
}

} // namespace
} // namespace qf::app
