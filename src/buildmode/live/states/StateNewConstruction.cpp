// Dragging out a new space: the rectangle from the start tile to the tile
// under the finger, the camera following the finger, and the release.
#include "buildmode/live/states/StateNewConstruction.h"

#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeMesh.h"
#include "game/GameInputEventArg.h"
#include "qf/Timestep.h"
#include "qf/math/Saturate.h"
#include "world/live/ZebWorld.h"

#include <algorithm>

namespace qf::app {
namespace {

constexpr int kNewSpaceMove = 1;
constexpr int kNewSpaceRelease = 2;
constexpr int kNewSpaceCancel = 3;

// The tiles from `a` to `b`, both included, as a start and a count; a span
// wider than a 32-bit count allows is cut short rather than wrapped.
void SpanOf(int32_t a, int32_t b, int32_t& start, int32_t& count)
{
    start = std::min(a, b);
    const int64_t wide = int64_t(std::max(a, b)) + 1 - start;
    count = SaturateToInt32(wide);
}

} // namespace

StateNewConstruction::StateNewConstruction(BuildMode* buildMode, const char* name, const Tile& start)
    : StateEditHouse(buildMode, name), m_StartTile(start), m_CurrentTile(start)
{
}

StateNewConstruction::~StateNewConstruction() = default;

void StateNewConstruction::OnExpose()
{
    if (m_World && m_World->IsPointInBounds(m_StartTile) && OnBeginCreate()) {
        m_Rectangle = Footprint(m_StartTile.m_Floor, m_StartTile.m_X, m_StartTile.m_Z, 1, 1);
        UpdateMeshes();
    }
}

void StateNewConstruction::ClearMeshes()
{
    m_Mesh.reset();
}

void StateNewConstruction::ProcessInput(int type, const GameInputEventArg& arg)
{
    if (m_SkipExitCheck || m_ArcTool)
        return;
    const GameInputPointerTrack& track = arg.m_Tracks[0];
    // A second finger, or a touch taken away, ends the drag without an edit.
    if (track.m_Id != 0 || type == kNewSpaceCancel) {
        m_SkipExitCheck = true;
        m_MovePending = false;
        return;
    }
    if (type == kNewSpaceMove) {
        m_MovePending = true;
        m_LastX = int16_t(track.m_Points[2].m_X);
        m_LastY = int16_t(track.m_Points[2].m_Y);
    } else if (type == kNewSpaceRelease) {
        ValidateFootprint();
        if (HasValidFootprint() && m_Mesh)
            OnEndCreate();
        else
            m_SkipExitCheck = true;
    }
}

bool StateNewConstruction::Update(const Timestep& timestep)
{
    if (m_Mesh) {
        // Every frame while the finger is down, so that the rectangle follows
        // the panning camera even while the finger rests.
        if (m_MovePending && m_World && m_BuildMode) {
            m_BuildMode->MoveCameraTowardsInteractionPoint(timestep.GetMilliseconds(),
                                                           m_World->CoordScreenToWorld(m_LastX, m_LastY));
            UpdateCreate(m_LastX, m_LastY);
        }
        if (m_Mesh && m_BuildMode)
            m_Mesh->SetAlpha(m_BuildMode->GetPulseAlpha(0.0f));
    }
    UpdateRevalidate(timestep);
    return m_SkipExitCheck;
}

void StateNewConstruction::UpdateCreate(int x, int y)
{
    if (!m_Mesh || m_World == nullptr)
        return;
    m_CurrentTile = WorldToTile(m_World->CoordScreenToWorld(x, y));
    const Footprint before = m_Rectangle;
    const bool wasValid = HasValidFootprint();
    SpanOf(m_StartTile.m_X, m_CurrentTile.m_X, m_Rectangle.m_X, m_Rectangle.m_Width);
    SpanOf(m_StartTile.m_Z, m_CurrentTile.m_Z, m_Rectangle.m_Z, m_Rectangle.m_Depth);
    UpdateFootprint();
    if (!(before == m_Rectangle) || wasValid != HasValidFootprint())
        UpdateMeshes();
}

} // namespace qf::app
