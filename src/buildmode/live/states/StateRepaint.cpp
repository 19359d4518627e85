// Picking the room or pool to repaint, the pulsing candidates, and the step
// handed to the arc tool.
#include "buildmode/live/states/StateRepaint.h"

#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeArcTool.h"
#include "buildmode/live/BuildModeMesh.h"
#include "buildmode/live/actions/ActionRepaint.h"
#include "buildmode/live/actions/ActionRepaintPools.h"
#include "game/GameInputEventArg.h"
#include "game/ISceneGame.h"
#include "house/CameraRay.h"
#include "house/PoolRecord.h"
#include "house/live/House.h"
#include "house/live/Pool.h"
#include "house/live/Room.h"
#include "house/live/RoomWall.h"
#include "savegame/RoomRecord.h"
#include "savegame/SurfaceData.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/ZebWorld.h"

#include <cfloat>

namespace qf::app {
namespace {

// Input kinds this state tells apart.
constexpr int kRepaintPress = 0;
constexpr int kRepaintRelease = 2;
constexpr int kRepaintCancel = 3;

} // namespace

StateRepaint::StateRepaint(BuildMode* buildMode, const Surface* surface)
    : BuildModeState(buildMode, "Repaint"),
      m_Surface(surface),
      m_Pressed(surface != nullptr && surface->m_Type == Surface::WallExterior)
{
}

StateRepaint::~StateRepaint()
{
    // A state deleted without being unexposed takes its step back as on a
    // suspension (the controller has usually cleared the history by then,
    // so the undo finds nothing).
    if (!m_SkipExitCheck) {
        StateRepaint::OnAppSuspension();
        ClearHighlightMeshes();
    }
    m_HighlightMeshes.clear();
    m_Room.reset();
    m_Pool.reset();
}

bool StateRepaint::IsPoolSurface() const
{
    return m_Surface != nullptr && (m_Surface->m_Type == Surface::PoolPaving ||
                                    m_Surface->m_Type == Surface::PoolInterior ||
                                    m_Surface->m_Type == Surface::PaverWidth);
}

bool StateRepaint::IsWallSurface() const
{
    return m_Surface != nullptr &&
           (m_Surface->m_Type == Surface::WallExterior || m_Surface->m_Type == Surface::WallInterior);
}

BuildModeMesh* StateRepaint::GetHighlight(const void* key) const
{
    for (const Highlight& highlight : m_HighlightMeshes)
        if (highlight.m_Key == key)
            return highlight.m_Mesh.get();
    return nullptr;
}

// ---- highlights ----

void StateRepaint::GenerateHighlightMeshes()
{
    ClearHighlightMeshes();
    const std::shared_ptr<House> house = m_BuildMode ? m_BuildMode->GetHouse() : nullptr;
    if (m_Surface != nullptr && house) {
        const Symbol& id = m_Surface->m_Id;
        if (IsPoolSurface()) {
            const bool interior = m_Surface->m_Type == Surface::PoolInterior;
            for (const std::shared_ptr<Pool>& pool : house->GetPools()) {
                const PoolRecord* record = pool ? pool->GetRecord().get() : nullptr;
                if (record == nullptr || record->GetPoolSurface() == id || record->GetPaverSurface() == id ||
                    record->GetPaverWidth() == id)
                    continue;
                m_HighlightMeshes.push_back(
                    {pool.get(), BuildModeMesh::CreatePoolMesh(pool->GetFootprint(), true, interior, !interior)});
            }
            m_BuildMode->SetFloorSelect(BuildMode::kFloorSelectGround);
        } else {
            const bool walls = IsWallSurface();
            const int32_t storey = m_World ? m_World->GetCurrentFloor() : 0;
            for (const std::shared_ptr<Room>& room : house->GetRooms()) {
                const RoomRecord* record = room ? room->GetRecord().get() : nullptr;
                if (record == nullptr || room->GetFootprint().m_Floor != storey)
                    continue;
                if ((walls ? record->GetWallSurface() : record->GetFloorSurface()) == id)
                    continue;
                m_HighlightMeshes.push_back(
                    {room.get(), BuildModeMesh::CreateRoomMesh(room->GetFootprint(), true, walls, !walls)});
            }
            m_BuildMode->SetFloorSelect(BuildMode::kFloorSelectEnabled);
        }
    }
    m_RegenerateHighlights = false;
}

void StateRepaint::ClearHighlightMeshes()
{
    m_HighlightMeshes.clear();
    m_ClearHighlights = false;
}

// ---- updates and events ----

bool StateRepaint::Update(const Timestep& timestep)
{
    (void)timestep;
    if (m_RegenerateHighlights)
        GenerateHighlightMeshes();
    if (m_ClearHighlights)
        ClearHighlightMeshes();
    // Each highlight is a step further through the pulse, so that the pulse
    // runs across them.
    const size_t count = m_HighlightMeshes.size();
    for (size_t i = 0; i < count && m_BuildMode; ++i)
        m_HighlightMeshes[i].m_Mesh->SetAlpha(m_BuildMode->GetPulseAlpha(float(i) / float(count)));
    return m_SkipExitCheck;
}

void StateRepaint::OnExpose()
{
    // Exposed again with its tool open or after it closed, the state must
    // not open a second tool.
    if (m_ArcTool || m_SkipExitCheck || m_Surface == nullptr)
        return;
    // The screen has already pushed the house-wide repaint of these.
    if (m_Surface->m_Type == Surface::WallExterior || m_Surface->m_Type == Surface::Roof)
        TriggerArcTool();
    else
        GenerateHighlightMeshes();
}

void StateRepaint::OnUnexpose()
{
    OnAppSuspension();
    ClearHighlightMeshes();
}

void StateRepaint::OnAppSuspension()
{
    if (m_ArcTool && !m_ArcTool->IsClosing()) {
        if (BuildModeHistory* history = m_BuildMode ? m_BuildMode->GetHistory() : nullptr)
            history->UndoLastStep();
        KillArcTool();
    }
    m_SkipExitCheck = true;
}

void StateRepaint::OnNotificationEvent(bool shown)
{
    BuildModeState::OnNotificationEvent(shown);
    if (m_ArcTool)
        return;
    m_RegenerateHighlights = !shown;
    m_ClearHighlights = shown;
}

void StateRepaint::OnHouseFloorChanged()
{
    GenerateHighlightMeshes();
}

void StateRepaint::OnArcToolCancel()
{
    m_SkipExitCheck = true;
}

void StateRepaint::OnArcToolConfirm()
{
    m_SkipExitCheck = true;
}

void StateRepaint::OnCreateArcTool()
{
    if (m_BuildMode)
        m_BuildMode->SetFloorSelect(m_Surface != nullptr && m_Surface->m_Type == Surface::Roof
                                        ? BuildMode::kFloorSelectTop
                                        : BuildMode::kFloorSelectKeep);
    if (m_ArcTool) {
        BuildModeArcTool::HouseTarget target;
        if (const std::shared_ptr<Pool> pool = m_Pool) {
            target.m_Position = pool->GetCentreInWorldSpace();
            target.m_CheckGoals = [pool](const BuildModeArcTool::HouseTarget& t) {
                BuildModeArcTool::CheckGoalsPoolTarget(t, pool.get());
            };
        } else if (const std::shared_ptr<Room> room = m_Room) {
            target.m_Position = room->GetCentreInWorldSpace();
            target.m_CheckGoals = [room](const BuildModeArcTool::HouseTarget& t) {
                BuildModeArcTool::CheckGoalsRoomTarget(t, room.get());
            };
        } else if (m_World) {
            const IPlacedObjectScene* scene = BuildMode::PlacedObjectSceneOf(m_BuildMode);
            const int32_t width = scene ? scene->GetGameLayerWidth() : 0;
            const int32_t height = scene ? scene->GetGameLayerHeight() : 0;
            target.m_Position = m_World->CoordScreenToWorld(width / 2, height / 2);
        }
        // The cost and free token shown are those of the last step.
        m_ArcTool->SetHouseTarget(target, true, true);
    }
    ClearHighlightMeshes();
}

// ---- picking ----

void StateRepaint::ProcessInput(int type, const GameInputEventArg& arg)
{
    const GameInputPointerTrack& track = arg.m_Tracks[0];
    if (track.m_Id != 0 || m_SkipExitCheck || m_ArcTool)
        return;
    if (type == kRepaintCancel) {
        m_SkipExitCheck = true;
    } else if (type == kRepaintPress) {
        m_Pressed = true;
    } else if (type == kRepaintRelease && m_Pressed && !m_HighlightMeshes.empty()) {
        // The press is never forgotten: every later release picks, also the
        // end of a camera drag (the arc tool still asks before paying).
        if (BuildModeHistory::Action* action = MakeActionAt(track.m_Points[2].m_X, track.m_Points[2].m_Y)) {
            if (!action->m_Effective) {
                // The part already wears the surface.
                delete action;
            } else if (PushAction(action)) {
                TriggerArcTool();
                return;
            }
        }
    }
    BuildModeState::ProcessInput(type, arg);
}

bool StateRepaint::PickWallRoom(int32_t x, int32_t y, std::shared_ptr<Room>& room) const
{
    if (m_Scene == nullptr || m_World == nullptr)
        return false;
    CameraRay ray = m_World->GetCameraPickingRay(x, y);
    ray.m_Near = 0.0f;
    ray.m_Far = FLT_MAX;
    Tile tile = Tile::NotSet;
    const std::shared_ptr<RoomWall> wall = m_Scene->FindWall(ISceneGame::PickWallFilter(), ray, tile, false);
    if (!wall || wall->GetFloor() != m_World->GetCurrentFloor())
        return false;
    if (wall->IsExterior()) {
        // An outer wall is repainted for the room of its first side.
        room = wall->GetRoom(0);
        return true;
    }
    // The side the camera looks at: the second when the wall's normal runs
    // along the ray's horizontal direction.
    const Vectormath::Aos::Vector3 normal = wall->Normal();
    const float along = normal.getX() * ray.m_Direction.getX() + normal.getZ() * ray.m_Direction.getZ();
    room = wall->GetRoom(along >= 0.0f ? 1 : 0);
    return true;
}

BuildModeHistory::Action* StateRepaint::MakeActionAt(int32_t x, int32_t y)
{
    if (m_World == nullptr || m_Surface == nullptr)
        return nullptr;
    const Tile tile = WorldToTile(m_World->CoordScreenToWorld(x, y));
    const int32_t type = m_Surface->m_Type;
    if (IsPoolSurface()) {
        m_Pool = m_World->GetPoolAt(tile);
        if (!m_Pool && type != Surface::PoolInterior)
            m_Pool = m_World->GetPoolWithPaversAt(tile);
        if (!m_Pool || GetHighlight(m_Pool.get()) == nullptr)
            return nullptr;
        return new ActionRepaintPools(m_BuildMode, m_Pool, m_Surface->m_Id, type);
    }
    if (IsWallSurface()) {
        std::shared_ptr<Room> room;
        if (PickWallRoom(x, y, room)) {
            // An outer wall whose first side is outdoors has no room to
            // repaint: a step without a room would repaint the whole
            // house's outer walls.
            if (!room)
                return nullptr;
            // No highlight is asked of a wall's room: one that already
            // wears the surface makes a step without effect.
            m_Room = room;
            return new ActionRepaint(m_BuildMode, m_Room, m_Surface->m_Id, type);
        }
    }
    m_Room = m_World->GetRoomAt(tile);
    if (!m_Room || GetHighlight(m_Room.get()) == nullptr)
        return nullptr;
    return new ActionRepaint(m_BuildMode, m_Room, m_Surface->m_Id, type);
}

} // namespace qf::app
