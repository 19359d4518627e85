// Dragging one wall of a space along its axis: the offsets in tiles, the
// footprint each side gives, and the release.
#include "buildmode/live/states/StateResizeConstruction.h"

#include "buildmode/live/BuildMode.h"
#include "game/GameInputEventArg.h"
#include "qf/Timestep.h"
#include "qf/math/Saturate.h"
#include "world/live/ZebWorld.h"

namespace qf::app {
namespace {

// Turns pointer input into a whole-tile offset of one wall along a single axis. ProcessInput only
// records a move; Update converts the last point to a tile, and a changed offset runs the derived
// class's OnUpdateResize and then UpdateMeshes. A release validates the edit, then either passes
// it to OnEndResize and the arc tool or sets m_SkipExitCheck, which Update returns.
constexpr int kResizeMove = 1;
constexpr int kResizeRelease = 2;
constexpr int kResizeCancel = 3;

} // namespace

StateResizeConstruction::StateResizeConstruction(BuildMode* buildMode, const char* name, const Tile& start,
                                                 bool dragAlongX)
    : StateEditHouse(buildMode, name), m_StartTile(start), m_DragAlongX(dragAlongX)
{
}

StateResizeConstruction::~StateResizeConstruction() = default;

void StateResizeConstruction::OnExpose()
{
    BeginResize();
}

void StateResizeConstruction::ProcessInput(int type, const GameInputEventArg& arg)
{
    const GameInputPointerTrack& track = arg.m_Tracks[0];
    // With the arc tool open the offsets must stay those of the pushed edit, so later input is
    // dropped.
    if (m_SkipExitCheck || m_ArcTool || track.m_Id != 0)
        return;
    switch (type) {
    case kResizeMove:
        m_MovePending = true;
        m_LastX = int16_t(track.m_Points[2].m_X);
        m_LastY = int16_t(track.m_Points[2].m_Y);
        break;
    case kResizeCancel:
        m_SkipExitCheck = true;
        m_MovePending = false;
        break;
    case kResizeRelease:
        // Otherwise Update would go on following the last point and shift the offsets under the
        // open arc tool.
        m_MovePending = false;
        // The release point itself is not read: the edit is judged at the offsets of the last
        // Update.
        ValidateFootprint();
        // A wall let go where it was grabbed changes nothing.
        if (HasValidFootprint() && (m_OffsetX != 0 || m_OffsetZ != 0)) {
            OnEndResize();
            TriggerArcTool();
        } else {
            m_SkipExitCheck = true;
        }
        break;
    default:
        break;
    }
}

bool StateResizeConstruction::Update(const Timestep& timestep)
{
    // The flag stays set between moves, so a pointer held still keeps steering the camera and the
    // wall follows the tile that comes under it.
    if (m_MovePending && m_World && m_BuildMode) {
        m_BuildMode->MoveCameraTowardsInteractionPoint(timestep.GetMilliseconds(),
                                                       m_World->CoordScreenToWorld(m_LastX, m_LastY));
        UpdateResize(m_LastX, m_LastY);
    }
    if (m_BuildMode)
        SetMeshAlpha(m_BuildMode->GetPulseAlpha(0.0f));
    UpdateRevalidate(timestep);
    return m_SkipExitCheck;
}

void StateResizeConstruction::UpdateResize(int x, int y)
{
    if (m_World == nullptr)
        return;
    const Tile tile = WorldToTile(m_World->CoordScreenToWorld(x, y));
    const int32_t oldX = m_OffsetX;
    const int32_t oldZ = m_OffsetZ;
    // Measured from the grabbed tile, not the last one, so offsets never accumulate: grabbed at x
    // 10, now over 13, gives 3.
    if (m_DragAlongX)
        m_OffsetX = SaturateToInt32(int64_t(tile.m_X) - m_StartTile.m_X);
    else
        m_OffsetZ = SaturateToInt32(int64_t(tile.m_Z) - m_StartTile.m_Z);
    if (m_OffsetX != oldX || m_OffsetZ != oldZ) {
        OnUpdateResize();
        UpdateMeshes();
    }
}

Footprint StateResizeConstruction::GetNewFootprint(DRAG_WALL wall, const Footprint& footprint) const
{
    Footprint moved = footprint;
    switch (wall) {
    case DRAG_WALL_LOW_Z:
        // Origin and depth change by opposite amounts to keep the far side in place: z 4, depth 6
        // and offset 2 give z 6, depth 4, still ending at 10.
        moved.m_Z = SaturateToInt32(int64_t(footprint.m_Z) + m_OffsetZ);
        moved.m_Depth = SaturateToInt32(int64_t(footprint.m_Depth) - m_OffsetZ);
        break;
    case DRAG_WALL_HIGH_Z:
        moved.m_Depth = SaturateToInt32(int64_t(footprint.m_Depth) + m_OffsetZ);
        break;
    case DRAG_WALL_LOW_X:
        moved.m_X = SaturateToInt32(int64_t(footprint.m_X) + m_OffsetX);
        moved.m_Width = SaturateToInt32(int64_t(footprint.m_Width) - m_OffsetX);
        break;
    case DRAG_WALL_HIGH_X:
        moved.m_Width = SaturateToInt32(int64_t(footprint.m_Width) + m_OffsetX);
        break;
    default:
        return footprint;
    }
    moved.m_FloorCount = 1;
    return moved;
}

} // namespace qf::app
