// Repainting on the test lot: a room's floor or walls and the whole house's
// outer walls and roof as undoable steps with their prices; the rooms that a
// surface would change pulsing one after another; taps on floors and on
// either side of a wall picking the room to repaint, with the arc tool then
// open; notifications hiding the candidates, and a suspension taking an
// unconfirmed repaint back.
#include "SceneGameObjectEditTestLot.h"

#include "buildmode/live/BuildModeArcTool.h"
#include "buildmode/live/BuildModeMesh.h"
#include "buildmode/live/actions/ActionRepaint.h"
#include "buildmode/live/actions/ActionRepaintPools.h"
#include "buildmode/live/states/StateRepaint.h"
#include "buildmode/ui/FloorSelectWidget.h"
#include "data/DataTableTestSupport.h"
#include "definitions/StoredEnumTestSupport.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qf/serialization/Array.h"
#include "worldgrid/AttributeLayer.h"
#include "house/PoolRecord.h"
#include "savegame/HouseRecord.h"
#include "savegame/RoomRecord.h"
#include "savegame/SurfaceData.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qf::app::test {
namespace {

constexpr int kRepaintPress = 0;
constexpr int kRepaintMove = 1;
constexpr int kRepaintRelease = 2;
constexpr int kRepaintCancel = 3;

// The test's surfaces: two of each kind a room, the house or a pool wears,
// priced per tile.
struct RepaintSurface {
    const char* m_Id;
    int32_t m_Type;
    int32_t m_Zebcoins;
};
constexpr RepaintSurface kRepaintSurfaces[] = {
    {"SURFACE_REPAINT_FLOOR_OAK", Surface::Floor, 2},        {"SURFACE_REPAINT_FLOOR_TILE", Surface::Floor, 3},
    {"SURFACE_REPAINT_PAPER_BLUE", Surface::WallInterior, 1}, {"SURFACE_REPAINT_PAPER_GREEN", Surface::WallInterior, 4},
    {"SURFACE_REPAINT_BRICK", Surface::WallExterior, 5},     {"SURFACE_REPAINT_STUCCO", Surface::WallExterior, 6},
    {"SURFACE_REPAINT_ROOF_SLATE", Surface::Roof, 7},        {"SURFACE_REPAINT_ROOF_RED", Surface::Roof, 8},
    {"SURFACE_REPAINT_POOL_GREY", Surface::PoolInterior, 1}, {"SURFACE_REPAINT_POOL_BLUE", Surface::PoolInterior, 2},
    {"SURFACE_REPAINT_PAVING_SAND", Surface::PoolPaving, 1}, {"SURFACE_REPAINT_PAVING_STONE", Surface::PoolPaving, 3},
};

// The lot's scene with its clock and its camera gestures in the test's hands.
class RepaintLotScene : public ObjectEditLotScene {
public:
    using ObjectEditLotScene::ObjectEditLotScene;
    int64_t GetSceneClockMs() const override { return m_Clock; }
    void ProcessInputCameraNavigation(int code, const GameInputEventArg&) override { m_Camera.push_back(code); }

    int64_t m_Clock = 0;
    std::vector<int> m_Camera;
};

class RepaintTest : public SceneGameObjectEditTestLot<RepaintLotScene> {
protected:
    void SetUp() override
    {
        SceneGameObjectEditTestLot::SetUp();
        if (HasFatalFailure())
            return;
        serialization::Database database;
        AddStoredEnum(database, "SurfaceType",
                            {"WallExterior", "WallInterior", "Floor", "Roof", "PoolPaving", "PoolInterior",
                             "PaverWidth"});
        serialization::Array array = MakeRecords(database.GetRoot(), "surfaces", int(std::size(kRepaintSurfaces)));
        for (int i = 0; i < array.Size(); ++i) {
            serialization::Object entry = array.GetOrCreateObject(i);
            entry.Set("surfaceid", Symbol(kRepaintSurfaces[i].m_Id));
            entry.Set<int32_t>("type", kRepaintSurfaces[i].m_Type);
            entry.Set<int32_t>("price_zebcoins", kRepaintSurfaces[i].m_Zebcoins);
        }
        ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/repaint_surfaces.sb", DatabaseImage(database)));
        m_Surfaces = std::make_unique<SurfaceData>();
        m_Surfaces->AddDatabase(CString("/tmp/repaint_surfaces.sb"));
        ASSERT_EQ(Find("SURFACE_REPAINT_ROOF_RED")->m_Id, Symbol("SURFACE_REPAINT_ROOF_RED"));

        // Room A has oak and blue paper, room B tiles and green paper.
        Dress(m_RoomA, "SURFACE_REPAINT_FLOOR_OAK", "SURFACE_REPAINT_PAPER_BLUE");
        Dress(m_RoomB, "SURFACE_REPAINT_FLOOR_TILE", "SURFACE_REPAINT_PAPER_GREEN");
        m_House->GetRecord()->SetWallSurface(Symbol("SURFACE_REPAINT_BRICK"));
        m_House->GetRecord()->SetRoofSurface(Symbol("SURFACE_REPAINT_ROOF_SLATE"));
    }
    void TearDown() override
    {
        SceneGameObjectEditTestLot::TearDown();
        m_Surfaces.reset();
    }

    static void Dress(const std::shared_ptr<Room>& room, const char* floor, const char* walls)
    {
        room->GetRecord()->SetFloorSurface(Symbol(floor));
        room->GetRecord()->SetWallSurface(Symbol(walls));
    }
    const Surface* Find(const char* id) const { return m_Surfaces->GetSurface(Symbol(id)); }
    static Symbol FloorOf(const std::shared_ptr<Room>& room) { return room->GetRecord()->GetFloorSurface(); }
    static Symbol WallsOf(const std::shared_ptr<Room>& room) { return room->GetRecord()->GetWallSurface(); }

    StateRepaint* Repaint(const char* surface)
    {
        auto* state = new StateRepaint(Mode(), Find(surface));
        Mode()->PushState(state);
        return state;
    }
    using SceneGameObjectEditTestLot::Pointer;
    void Pointer(int type, const LotPoint& point) { Mode()->ProcessInput(type, TapAt(ScreenOf(point))); }
    void Tap(const LotPoint& point)
    {
        Pointer(kRepaintPress, point);
        Pointer(kRepaintRelease, point);
    }
    RepaintLotScene& Scene() { return *m_Scene; }

    // Half-way up the wall between the rooms, and along room A's front.
    static LotPoint BetweenRooms() { return LotPoint(192.0f, 48.0f, 96.0f); }
    static LotPoint Front() { return LotPoint(96.0f, 48.0f, 192.0f); }

    std::unique_ptr<SurfaceData> m_Surfaces;
};

using ActionRepaintTest = RepaintTest;
using StateRepaintTest = RepaintTest;

TEST_F(ActionRepaintTest, AFloorRepaintCostsItsPriceAndItsUndoPaysForTheOldFloorAgain)
{
    auto* step = History()->PushAction(new ActionRepaint(Mode(), m_RoomA, Symbol("SURFACE_REPAINT_FLOOR_TILE"),
                                                         Surface::Floor));
    EXPECT_TRUE(step->m_Effective);
    EXPECT_EQ(step->GetTile(), Tile(0, 0, 0));
    EXPECT_EQ(step->GetPreviousSurface(), Symbol("SURFACE_REPAINT_FLOOR_OAK"));
    EXPECT_EQ(FloorOf(m_RoomA), Symbol("SURFACE_REPAINT_FLOOR_TILE"));
    EXPECT_EQ(step->m_Cost, Coins(36 * 3));
    EXPECT_EQ(*step->GetTelemetryID(), L"BM Repaint");
    EXPECT_EQ(step->GetFreeTokenID(), Symbol("SURFACE_REPAINT_FLOOR_TILE"));

    History()->UndoLastStep();
    EXPECT_EQ(FloorOf(m_RoomA), Symbol("SURFACE_REPAINT_FLOOR_OAK"));
    EXPECT_EQ(step->GetSurface(), Symbol("SURFACE_REPAINT_FLOOR_TILE"));
    // The cost now reads the repaint that put the oak back.
    EXPECT_EQ(step->m_Cost, Coins(36 * 2));
    History()->RedoLastStep();
    EXPECT_EQ(FloorOf(m_RoomA), Symbol("SURFACE_REPAINT_FLOOR_TILE"));
}

TEST_F(ActionRepaintTest, EachFormRepaintsItsPartAndASurfaceAlreadyThereMakesNoEffectiveStep)
{
    const int perimeter = m_House->GetExteriorPerimeter();
    const int area = m_House->GetFloorArea();
    ASSERT_GT(perimeter, 0);
    ASSERT_GT(area, 0);
    struct Case {
        const char* what;
        std::shared_ptr<Room> room;
        const char* surface;
        int32_t type;
        bool effective;
        int32_t cost;
        std::function<Symbol()> part;
        const char* before;
    };
    const std::shared_ptr<HouseRecord>& house = m_House->GetRecord();
    const Case cases[] = {
        {"outer walls", nullptr, "SURFACE_REPAINT_STUCCO", Surface::WallExterior, true, perimeter * 6,
         [&] { return house->GetWallSurface(); }, "SURFACE_REPAINT_BRICK"},
        {"outer walls again", nullptr, "SURFACE_REPAINT_BRICK", Surface::WallExterior, false, 0,
         [&] { return house->GetWallSurface(); }, "SURFACE_REPAINT_BRICK"},
        {"roof", nullptr, "SURFACE_REPAINT_ROOF_RED", Surface::Roof, true, area * 8,
         [&] { return house->GetRoofSurface(); }, "SURFACE_REPAINT_ROOF_SLATE"},
        {"roof again", nullptr, "SURFACE_REPAINT_ROOF_SLATE", Surface::Roof, false, 0,
         [&] { return house->GetRoofSurface(); }, "SURFACE_REPAINT_ROOF_SLATE"},
        {"room B's walls", m_RoomB, "SURFACE_REPAINT_PAPER_BLUE", Surface::WallInterior, true, 24 * 1,
         [&] { return WallsOf(m_RoomB); }, "SURFACE_REPAINT_PAPER_GREEN"},
        {"room A's walls again", m_RoomA, "SURFACE_REPAINT_PAPER_BLUE", Surface::WallInterior, false, 0,
         [&] { return WallsOf(m_RoomA); }, "SURFACE_REPAINT_PAPER_BLUE"},
        // A room has no roof of its own: nothing to do.
        {"a room's roof", m_RoomA, "SURFACE_REPAINT_ROOF_RED", Surface::Roof, false, 0,
         [&] { return house->GetRoofSurface(); }, "SURFACE_REPAINT_ROOF_SLATE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* step = c.room ? new ActionRepaint(Mode(), c.room, Symbol(c.surface), c.type)
                            : new ActionRepaint(Mode(), Symbol(c.surface), c.type);
        EXPECT_EQ(step->m_Effective, c.effective);
        EXPECT_EQ(step->IsHouseWide(), c.room == nullptr);
        History()->PushAction(step);
        EXPECT_EQ(step->m_Cost, Coins(c.cost));
        EXPECT_EQ(c.part(), Symbol(c.effective ? c.surface : c.before));
        History()->UndoLastStep();
        EXPECT_EQ(c.part(), Symbol(c.before));
        History()->Clear();
    }
}

TEST_F(StateRepaintTest, RoomsThatWouldChangePulseOneAfterAnotherAndHideUnderANotification)
{
    // A third room, on the storey above, is not shown while the ground is.
    auto upstairs = m_House->AddRoom(Footprint(1, 0, 0, 3, 3), Symbol("SURFACE_REPAINT_FLOOR_TILE"), Symbol(), true);
    ASSERT_NE(upstairs, nullptr);
    auto* state = Repaint("SURFACE_REPAINT_FLOOR_TILE");
    EXPECT_EQ(state->GetHighlightMeshes().size(), 1u);
    EXPECT_NE(state->GetHighlight(m_RoomA.get()), nullptr);
    EXPECT_EQ(state->GetHighlight(m_RoomB.get()), nullptr) << "room B already has tiles";
    EXPECT_FALSE(FloorSelectWidget::s_FloorSelectDisabled);

    // Three candidates: each a third of the pulse after the one before.
    Dress(m_RoomB, "SURFACE_REPAINT_FLOOR_OAK", "");
    Dress(upstairs, "SURFACE_REPAINT_FLOOR_OAK", "");
    m_World->SetCurrentFloor(1);
    ASSERT_EQ(state->GetHighlightMeshes().size(), 1u) << "the floor change shows the storey's rooms";
    m_World->SetCurrentFloor(0);
    ASSERT_EQ(state->GetHighlightMeshes().size(), 2u);
    ASSERT_NE(m_House->AddRoom(Footprint(0, 0, -4, 6, 4), Symbol("SURFACE_REPAINT_FLOOR_OAK"), Symbol(), true), nullptr);
    state->OnHouseFloorChanged();
    ASSERT_EQ(state->GetHighlightMeshes().size(), 3u);
    Scene().m_Clock = 200;
    Frame();
    const auto alpha = [](const StateRepaint::Highlight& highlight) {
        return highlight.m_Mesh->GetFloorMesh()->GetVertexBuffer()->GetDefaultColor() >> 24;
    };
    std::vector<uint32_t> alphas;
    for (int i = 0; i < 3; ++i) {
        const uint32_t expected = uint32_t(Mode()->GetPulseAlpha(float(i) / 3.0f) * 255.0f);
        EXPECT_EQ(alpha(state->GetHighlightMeshes()[size_t(i)]), expected) << i;
        alphas.push_back(expected);
    }
    EXPECT_NE(alphas[0], alphas[1]);
    EXPECT_NE(alphas[1], alphas[2]);

    // A notification takes them away at the next update, and its end
    // brings them back.
    state->OnNotificationEvent(true);
    Frame();
    EXPECT_TRUE(state->GetHighlightMeshes().empty());
    state->OnNotificationEvent(false);
    Frame();
    EXPECT_EQ(state->GetHighlightMeshes().size(), 3u);
}

TEST_F(StateRepaintTest, ATapOnAHighlightedFloorRepaintsItAndOpensTheArcToolOnTheRoom)
{
    auto* state = Repaint("SURFACE_REPAINT_FLOOR_TILE");
    // Room B has the surface already: its tap only moves the camera.
    Tap(TileCentre(kRoomB));
    EXPECT_EQ(History()->GetStepCount(), 0u);
    EXPECT_EQ(Scene().m_Camera, (std::vector<int>{kRepaintPress, kRepaintRelease}));
    EXPECT_EQ(state->GetArcTool(), nullptr);

    Scene().m_Camera.clear();
    Tap(TileCentre(kRoomA));
    EXPECT_EQ(Scene().m_Camera, std::vector<int>{kRepaintPress}) << "the picking release goes no further";
    auto* step = dynamic_cast<ActionRepaint*>(History()->GetLastStep());
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(FloorOf(m_RoomA), Symbol("SURFACE_REPAINT_FLOOR_TILE"));
    EXPECT_EQ(state->GetRoom(), m_RoomA);
    ASSERT_NE(state->GetArcTool(), nullptr);
    const BuildModeArcTool::HouseTarget& target = state->GetArcTool()->GetHouseTarget();
    EXPECT_NEAR(target.m_Position.getX(), m_RoomA->GetCentreInWorldSpace().getX(), 0.01f);
    EXPECT_NEAR(target.m_Position.getZ(), m_RoomA->GetCentreInWorldSpace().getZ(), 0.01f);
    EXPECT_TRUE(target.m_CheckGoals != nullptr);
    EXPECT_EQ(target.m_Cost, Coins(36 * 3)) << "the step's cost";
    EXPECT_TRUE(state->GetHighlightMeshes().empty());
    EXPECT_TRUE(FloorSelectWidget::s_FloorSelectDisabled);

    // While the tool is open the lot takes no taps at all.
    Scene().m_Camera.clear();
    Tap(TileCentre(kRoomB));
    EXPECT_TRUE(Scene().m_Camera.empty());
    EXPECT_EQ(History()->GetStepCount(), 1u);

    m_Save->SetMoney(1000);
    state->GetArcTool()->OnConfirm();
    EXPECT_TRUE(state->IsDone());
    EXPECT_EQ(m_Save->GetMoney(), 1000 - 36 * 3);
    Frame();
    EXPECT_EQ(Mode()->GetStateCount(), 1u);
    EXPECT_EQ(FloorOf(m_RoomA), Symbol("SURFACE_REPAINT_FLOOR_TILE"));
}

// The press is kept for ever: a release that ends a camera drag over a
// highlighted room repaints it too (the arc tool still asks before paying);
// a release with no press before it does nothing.
TEST_F(StateRepaintTest, AReleaseAfterACameraDragOverAHighlightedRoomIsAStep)
{
    auto* state = Repaint("SURFACE_REPAINT_FLOOR_TILE");
    Pointer(kRepaintRelease, kRoomA);
    EXPECT_EQ(History()->GetStepCount(), 0u);

    Pointer(kRepaintPress, kOpenGround);
    Pointer(kRepaintMove, kRoomA);
    Pointer(kRepaintRelease, kRoomA);
    EXPECT_EQ(History()->GetStepCount(), 1u);
    EXPECT_EQ(FloorOf(m_RoomA), Symbol("SURFACE_REPAINT_FLOOR_TILE"));
    EXPECT_NE(state->GetArcTool(), nullptr);
    EXPECT_EQ(Scene().m_Camera, (std::vector<int>{kRepaintRelease, kRepaintPress, kRepaintMove}));
}

// A wall is repainted for the room on the side the camera looks at; an outer
// wall for the room of its first side, and one whose first side is outdoors
// for no room at all: the tap then only moves the camera.
TEST_F(StateRepaintTest, AWallTapRepaintsTheRoomOnTheSideSeen)
{
    // One storey: the upper storey's walls would stand in front of the
    // ground floor's, and a wall of another storey is not picked.
    m_House->RemoveFloor(true);
    struct Case {
        const char* what;
        LotPoint eye;
        LotPoint wall;
        std::shared_ptr<Room> room;
    };
    const Case cases[] = {
        {"between the rooms from room A's side", LotPoint(0.0f, 640.0f, 640.0f), BetweenRooms(), m_RoomA},
        {"between the rooms from room B's side", LotPoint(600.0f, 640.0f, 640.0f), BetweenRooms(), m_RoomB},
        {"room B's outer east wall", LotPoint(0.0f, 640.0f, 640.0f), LotPoint(384.0f, 48.0f, 96.0f), m_RoomB},
        {"room A's front, outdoors on its first side", LotPoint(0.0f, 640.0f, 640.0f), Front(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dress(m_RoomA, "SURFACE_REPAINT_FLOOR_OAK", "SURFACE_REPAINT_PAPER_BLUE");
        Dress(m_RoomB, "SURFACE_REPAINT_FLOOR_TILE", "SURFACE_REPAINT_PAPER_BLUE");
        m_House->GetRecord()->SetWallSurface(Symbol("SURFACE_REPAINT_BRICK"));
        m_World->AimCamera(c.eye, LotPoint(192.0f, 0.0f, 96.0f));
        auto* state = Repaint("SURFACE_REPAINT_PAPER_GREEN");
        Scene().m_Camera.clear();
        Tap(c.wall);
        if (c.room) {
            EXPECT_EQ(state->GetRoom(), c.room);
            EXPECT_EQ(WallsOf(c.room), Symbol("SURFACE_REPAINT_PAPER_GREEN"));
            EXPECT_EQ(History()->GetStepCount(), 1u);
            EXPECT_NE(state->GetArcTool(), nullptr);
        } else {
            EXPECT_EQ(state->GetRoom(), nullptr);
            EXPECT_EQ(History()->GetStepCount(), 0u);
            EXPECT_EQ(state->GetArcTool(), nullptr);
            EXPECT_EQ(Scene().m_Camera, (std::vector<int>{kRepaintPress, kRepaintRelease}));
        }
        const std::shared_ptr<Room> other = c.room == m_RoomA ? m_RoomB : m_RoomA;
        EXPECT_EQ(WallsOf(other), Symbol("SURFACE_REPAINT_PAPER_BLUE"));
        EXPECT_EQ(m_House->GetRecord()->GetWallSurface(), Symbol("SURFACE_REPAINT_BRICK"));
        Mode()->PopState();
    }
}

// The screen repaints the outer walls and the roof at once; the state opens
// the arc tool on that step, and a suspension takes it back once and ends
// the state. Any other surface waits for a tap.
TEST_F(StateRepaintTest, TheScreenRepaintsTheWholeHouseAtOnceAndASuspensionTakesItBack)
{
    struct Case {
        const char* surface;
        std::function<Symbol()> part;
        const char* before;
        bool top;
    };
    const std::shared_ptr<HouseRecord>& house = m_House->GetRecord();
    const Case cases[] = {
        {"SURFACE_REPAINT_STUCCO", [&] { return house->GetWallSurface(); }, "SURFACE_REPAINT_BRICK", false},
        {"SURFACE_REPAINT_ROOF_RED", [&] { return house->GetRoofSurface(); }, "SURFACE_REPAINT_ROOF_SLATE", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.surface);
        m_World->SetCurrentFloor(0);
        m_Layer->UpdateTransitions();
        m_Layer->OnSurfaceClick(Find(c.surface));
        auto* state = dynamic_cast<StateRepaint*>(Mode()->CurrentState());
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(History()->GetStepCount(), 1u);
        EXPECT_EQ(c.part(), Symbol(c.surface));
        ASSERT_NE(state->GetArcTool(), nullptr);
        EXPECT_EQ(state->GetArcTool()->GetHouseTarget().m_Cost, History()->GetLastStep()->m_Cost);
        EXPECT_FALSE(state->GetArcTool()->GetHouseTarget().m_Cost == CurrencyValue::Free);
        EXPECT_TRUE(state->GetHighlightMeshes().empty());
        EXPECT_EQ(m_World->GetCurrentFloor(), c.top ? 1 : 0);

        Mode()->OnAppSuspension();
        EXPECT_EQ(c.part(), Symbol(c.before));
        EXPECT_EQ(state->GetArcTool(), nullptr);
        EXPECT_TRUE(state->IsDone());
        Frame();
        EXPECT_EQ(Mode()->GetStateCount(), 1u);
    }

    m_World->SetCurrentFloor(0);
    m_Layer->UpdateTransitions();
    m_Layer->OnSurfaceClick(Find("SURFACE_REPAINT_PAPER_GREEN"));
    auto* state = dynamic_cast<StateRepaint*>(Mode()->CurrentState());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(History()->GetStepCount(), 0u);
    EXPECT_EQ(state->GetArcTool(), nullptr);
    EXPECT_EQ(state->GetHighlightMeshes().size(), 1u) << "room B has the green paper";
    // A cancel ends the state, the camera still getting it.
    Scene().m_Camera.clear();
    Pointer(kRepaintCancel, kRoomA);
    EXPECT_TRUE(state->IsDone());
    EXPECT_EQ(Scene().m_Camera, std::vector<int>{kRepaintCancel});
}

// Pools: one whose surfaces all differ from the chosen one pulses, with the
// ground floor shown; its water picks it for every pool surface, its paving
// ring only for the paving.
TEST_F(StateRepaintTest, APoolIsPickedByItsWaterOrForItsPavingByItsPavers)
{
    const std::shared_ptr<Pool> pool = m_House->GetPools().front();
    pool->GetRecord()->SetPoolSurface(Symbol("SURFACE_REPAINT_POOL_GREY"));
    pool->GetRecord()->SetPaverSurface(Symbol("SURFACE_REPAINT_PAVING_SAND"));
    const Tile pavers(1, 8, 0);
    m_World->SetAttribute(pavers, ATTRIB_POOLSIDE);
    struct Case {
        const char* what;
        const char* surface;
        Tile tile;
        int32_t cost;
    };
    const Case cases[] = {
        {"the interior on the pavers", "SURFACE_REPAINT_POOL_BLUE", pavers, -1},
        {"the interior on the water", "SURFACE_REPAINT_POOL_BLUE", kPoolWater, 9 * 2},
        {"the paving on the pavers", "SURFACE_REPAINT_PAVING_STONE", pavers, 12 * 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_World->SetCurrentFloor(1);
        auto* state = Repaint(c.surface);
        EXPECT_EQ(state->GetHighlightMeshes().size(), 1u);
        EXPECT_NE(state->GetHighlight(pool.get()), nullptr);
        EXPECT_EQ(m_World->GetCurrentFloor(), 0);
        Tap(TileCentre(c.tile));
        auto* step = dynamic_cast<ActionRepaintPools*>(History()->GetLastStep());
        if (c.cost < 0) {
            EXPECT_EQ(step, nullptr);
            EXPECT_EQ(state->GetArcTool(), nullptr);
        } else {
            ASSERT_NE(step, nullptr);
            EXPECT_EQ(step->m_Cost, Coins(c.cost));
            EXPECT_EQ(state->GetPool(), pool);
            ASSERT_NE(state->GetArcTool(), nullptr);
            const Vectormath::Aos::Point3 centre = pool->GetCentreInWorldSpace();
            EXPECT_NEAR(state->GetArcTool()->GetHouseTarget().m_Position.getX(), centre.getX(), 0.01f);
            EXPECT_NEAR(state->GetArcTool()->GetHouseTarget().m_Position.getZ(), centre.getZ(), 0.01f);
        }
        Mode()->PopState();
        EXPECT_EQ(pool->GetRecord()->GetPoolSurface(), Symbol("SURFACE_REPAINT_POOL_GREY"));
        EXPECT_EQ(pool->GetRecord()->GetPaverSurface(), Symbol("SURFACE_REPAINT_PAVING_SAND"));
    }

    // Its own interior: nothing to highlight.
    pool->GetRecord()->SetPoolSurface(Symbol("SURFACE_REPAINT_POOL_BLUE"));
    EXPECT_TRUE(Repaint("SURFACE_REPAINT_POOL_BLUE")->GetHighlightMeshes().empty());
}

} // namespace
} // namespace qf::app::test
