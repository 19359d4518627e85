// The construction tools' resting state: handles, their markers, and the
// press, tap and hold gestures that start the tools' edits.
#include "buildmode/live/states/StateConstructionBase.h"

#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeArcTool.h"
#include "buildmode/live/BuildModeConstructionLayer.h"
#include "buildmode/live/BuildModeLayer.h"
#include "buildmode/live/BuildModeMesh.h"
#include "game/GameInputEventArg.h"
#include "house/CameraRay.h"
#include "house/Intersection.h"
#include "notifications/ui/GameLayer.h"
#include "qf/Timestep.h"
#include "qf/debug/DebugGraphics.h"
#include "qf/layer/LayerStack.h"
#include "world/live/ZebWorld.h"

#include <cfloat>

namespace qf::app {
namespace {

// Turns touches into tool events and keeps the handles in step with what is shown. ProcessInput
// sorts a press into a handle, an existing region or free ground; a handle answers at once, a
// region on release, and free ground only once Update has counted enough time. Most other input
// goes on to BuildModeState. Notifications and floor changes only set m_RebuildMeshes or
// m_DestroyMeshes, which the next Update carries out, whereas expose and the arc tool's answers
// rebuild directly. CreateMeshes starts with DestroyMeshes, so handles and markers never pile up.
constexpr int kConstructionPress = 0;
constexpr int kConstructionRelease = 2;
constexpr int kConstructionCancel = 3;
constexpr int kConstructionDragUpdate = 6;

// Rounding at a box's edge must not lose a handle under the finger.
constexpr float kHandlePickTolerance = 0.01f;

Vectormath::Aos::Vector3 AsVector(const Vectormath::Aos::Point3& point)
{
    return Vectormath::Aos::Vector3(point.getX(), point.getY(), point.getZ());
}

} // namespace

StateConstructionBase::StateConstructionBase(BuildMode* buildMode, const char* name, bool showOverlay)
    : BuildModeState(buildMode, name), m_ShowOverlay(showOverlay)
{
    m_SkipExitCheck = true;
}

StateConstructionBase::~StateConstructionBase()
{
    DestroyMeshes();
}

void StateConstructionBase::CreateMeshes()
{
    DestroyMeshes();
    DoCreateMeshes();
    if (m_ShowOverlay) {
        // Built after DoCreateMeshes because it takes the finished handle list.
        m_ConstructionLayer = std::make_shared<BuildModeConstructionLayer>(m_Meshes);
        // The markers lie over the lot, as low as a layer can: the HUD draws
        // with the game layer, so directly above it.
        GameLayer* gameLayer = GameLayer::GetInstance();
        if (gameLayer && gameLayer->GetStack())
            gameLayer->GetStack()->InsertAbove(*gameLayer, m_ConstructionLayer);
    }
    m_RebuildMeshes = false;
}

void StateConstructionBase::DestroyMeshes()
{
    m_Meshes.clear();
    if (m_ConstructionLayer) {
        // The local pointer keeps the layer alive through Remove while the member is already null.
        const std::shared_ptr<BuildModeConstructionLayer> layer = std::move(m_ConstructionLayer);
        m_ConstructionLayer.reset();
        if (LayerStack* stack = layer->GetStack())
            stack->Remove(*layer);
    }
    m_DestroyMeshes = false;
}

// Tests the ray against each handle's bounding box, not its drawn shape.
std::shared_ptr<BuildModeMesh> StateConstructionBase::PickHandle(int32_t x, int32_t y) const
{
    if (m_World == nullptr || m_Meshes.empty())
        return nullptr;
    const CameraRay ray = m_World->GetCameraPickingRay(x, y);
    std::shared_ptr<BuildModeMesh> nearest;
    float nearestDistance = FLT_MAX;
    for (const std::shared_ptr<BuildModeMesh>& mesh : m_Meshes) {
        if (!mesh)
            continue;
        float distance = 0.0f;
        if (!Intersection(ray, AsVector(mesh->m_BoundsMin), AsVector(mesh->m_BoundsMax), distance,
                          kHandlePickTolerance))
            continue;
        // Only a strictly nearer handle replaces an earlier one.
        if (!nearest || distance < nearestDistance) {
            nearest = mesh;
            nearestDistance = distance;
        }
    }
    return nearest;
}

void StateConstructionBase::ProcessInput(int type, const GameInputEventArg& arg)
{
    const GameInputPointerTrack& track = arg.m_Tracks[0];
    // A second finger belongs to the camera's gestures, not to the tool.
    if (track.m_Id != 0)
        return;
    // An open arc tool swallows the touch. A closing one is removed here and the same touch
    // carries on as normal input.
    if (m_ArcTool) {
        if (!m_ArcTool->IsClosing())
            return;
        KillArcTool();
    }
    const int32_t x = track.m_Points[2].m_X;
    const int32_t y = track.m_Points[2].m_Y;
    const BuildModeLayer* layer = m_BuildMode ? m_BuildMode->GetLayer() : nullptr;
    if (layer && layer->BlockInput(x, y))
        return;

    switch (type) {
    case kConstructionPress: {
        m_PressedInWorld = true;
        m_PressTile = m_World ? WorldToTile(m_World->CoordScreenToWorld(x, y)) : Tile::NotSet;
        // Asked even when a handle is hit below, so a tool that records its selection in this
        // query is always up to date.
        m_PressOnRegion = IsExistingRegion(m_PressTile);
        // A handle wins over the region behind it, and the return keeps the press from the camera.
        if (const std::shared_ptr<BuildModeMesh> handle = PickHandle(x, y)) {
            OnMeshSelected(handle);
            return;
        }
        // Only free ground inside the lot starts the hold; a press outside still reaches the
        // camera.
        if (!m_PressOnRegion && m_World && m_World->IsPointInBounds(m_PressTile)) {
            m_PressTime = 0;
            m_PressPending = true;
            m_Moved = false;
        }
        break;
    }
    case kConstructionRelease:
        // A tap needs press and release without a drag update between. Clearing both flags stops a
        // second release from selecting again.
        if (!m_Moved && m_PressOnRegion && m_PressedInWorld) {
            m_PressOnRegion = false;
            m_PressedInWorld = false;
            OnRegionSelected(m_PressTile);
            return;
        }
        m_PressPending = false;
        m_Moved = false;
        break;
    case kConstructionCancel:
        m_PressPending = false;
        m_Moved = false;
        m_PressedInWorld = false;
        break;
    case kConstructionDragUpdate:
        // One drag update rules out both the hold and the tap until the finger lifts.
        m_PressPending = false;
        m_Moved = true;
        break;
    default:
        break;
    }
    BuildModeState::ProcessInput(type, arg);
}

bool StateConstructionBase::Update(const Timestep& timestep)
{
    // Runs on without a press too, which is why each hold starts by zeroing it. Frames of 60 and
    // 60 ms give 120, more than 100, so the space starts on the second.
    m_PressTime += timestep.GetMilliseconds();
    if (m_BuildMode) {
        const float alpha = m_BuildMode->GetPulseAlpha(0.0f);
        for (const std::shared_ptr<BuildModeMesh>& mesh : m_Meshes) {
            if (mesh)
                mesh->SetAlpha(alpha);
        }
    }
    if (m_PressPending && m_PressTime > kHoldToAddMs) {
        // Cleared before the call, so a finger that stays down adds one space only.
        m_PressPending = false;
        OnAddRegion(m_PressTile);
    }
    // The rebuild passes through DestroyMeshes, which clears m_DestroyMeshes; with both flags set
    // the handles end up shown.
    if (m_RebuildMeshes)
        CreateMeshes();
    if (m_DestroyMeshes)
        DestroyMeshes();
    return false;
}

void StateConstructionBase::OnNotificationEvent(bool shown)
{
    BuildModeState::OnNotificationEvent(shown);
    if (m_ArcTool)
        return;
    // Opposite values, so the latest notification event replaces a request not yet carried out.
    m_RebuildMeshes = !shown;
    m_DestroyMeshes = shown;
}

void StateConstructionBase::OnExpose()
{
    CreateMeshes();
}

void StateConstructionBase::OnUnexpose()
{
    DestroyMeshes();
}

// Forgets the press, so a hold begun on one storey cannot start a space on another.
void StateConstructionBase::OnHouseFloorChanged()
{
    m_PressTime = 0;
    m_PressPending = false;
    m_Moved = false;
    m_PressedInWorld = false;
    m_RebuildMeshes = true;
}

void StateConstructionBase::OnArcToolCancel()
{
    CreateMeshes();
}

void StateConstructionBase::OnArcToolConfirm()
{
    CreateMeshes();
}

void StateConstructionBase::DebugDraw(debug::DebugGraphics& graphics) const
{
    const Color magenta(255, 0, 255, 255);
    for (const std::shared_ptr<BuildModeMesh>& mesh : m_Meshes) {
        if (mesh)
            graphics.DrawAABB(mesh->m_BoundsMin, mesh->m_BoundsMax, magenta);
    }
}

} // namespace qf::app
