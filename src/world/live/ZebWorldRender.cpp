// The world's frame: which placed objects are in view, the render list
// collected from them, the town's house exteriors, the scenery and the house,
// drawn through the application's renderer; and the day-night tint blended
// from the location's fog stages and pushed to everything that takes it.
#include "world/live/ZebWorld.h"

#include "game/CameraAlignedGroup.h"
#include "house/live/House.h"
#include "house/live/HouseExternalMesh.h"
#include "house/live/MeshCompactor.h"
#include "savegame/LocationData.h"
#include "savegame/ObjectType.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/model/MeshUtil.h"
#include "world/model/Model.h"
#include "world/model/ModelManager.h"
#include "worldview/ui/gamecamera/Camera.h"
#include "worldview/ui/gamecamera/Frustum.h"

#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/NodeInstance.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/World.h"
#include "qf/debug/DebugMenu.h"
#include "qf/renderer/Renderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <typeinfo>

namespace qf::app {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

bool ZebWorld::s_DontRenderWorld3D = false;
bool ZebWorld::s_DebugWallOccusion = false;

namespace {

// Runtime bit: build mode is moving the object, which then stays culled by
// the frustum only whatever storey it is on.
constexpr uint32_t kZebWorldRuntimeBuildModeMoving = 0x800000;
// Night is minute 360 or earlier, or 1140 or later.
constexpr int kZebWorldNightEnds = 360;
constexpr int kZebWorldNightStarts = 1140;
constexpr int kZebWorldMinutesPerDay = 1440;
// The location whose stages tint both the lots and the town map.
constexpr const char* kZebWorldTintLocation = "LOCATION_BRIARCOMBE";
// Without fog stages the tint leaves every colour as it is.
constexpr uint32_t kZebWorldNeutralTint = 0xFFFFFFFFu;

// A model mesh's visibility through its line of ancestors, where the walk
// stops at the model's root: the root's own line is walked once per object
// (`rootVisible`), not again for every mesh below it.
bool ZebWorldIsMeshVisible(const ::m3g::Node* mesh, const ::m3g::Node* root, bool rootVisible)
{
    for (const ::m3g::Node* each = mesh; each; each = each->GetParent()) {
        if (each == root)
            return rootVisible;
        if (!each->GetRenderingEnable() || !each->GetParentVisibility())
            return false;
    }
    return true;
}

// Footprints smaller than one tile's diagonal radius are not frustum-tested:
// they keep their last decision.
float ZebWorldSmallestCulledRadius()
{
    static const float s_Radius = kTileSize * std::sqrt(2.0f);
    return s_Radius;
}

void ZebWorldRegisterDebugSwitch()
{
    static const bool s_Registered = [] {
        debug::DebugMenu::Add("Don't Render World 3D", &ZebWorld::s_DontRenderWorld3D);
        return true;
    }();
    (void)s_Registered;
}

// Each 8-bit channel of a moved x of the way towards b, truncated.
uint32_t ZebWorldBlend(uint32_t a, uint32_t b, float x)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float from = float((a >> shift) & 0xFFu);
        const float to = float((b >> shift) & 0xFFu);
        const int channel = int(from + x * (to - from));
        out |= uint32_t(std::clamp(channel, 0, 255)) << shift;
    }
    return out;
}

bool ZebWorldIsNight(int minute)
{
    return minute <= kZebWorldNightEnds || minute >= kZebWorldNightStarts;
}

} // namespace

// ---- Frame ------------------------------------------------------------------

void ZebWorld::UpdateHouseOrMap(int32_t ms)
{
    if (m_House)
        m_House->UpdateHaunting(ms);
    else if (m_Macromap)
        HouseExternalMesh::UpdateWaterScroll(ms, m_MeshBatcher);
}

void ZebWorld::RenderWorld()
{
    RenderWorld3D();
}

::m3g::Camera* ZebWorld::FrameCamera(::m3g::Transform& cameraToWorld, ::m3g::Transform& worldToCamera) const
{
    ::m3g::Camera* camera = nullptr;
    cameraToWorld.SetMatrix(FixedCameraToWorld());
    if (m_World && m_World->GetActiveCamera()) {
        camera = m_World->GetActiveCamera();
        if (!camera->GetTransformTo(m_World.get(), &cameraToWorld))
            cameraToWorld.SetIdentity();
    } else if (m_GameCamera && m_GameCamera->GetM3GCamera() && m_GameCamera->GetWorldTransform()) {
        camera = m_GameCamera->GetM3GCamera().get();
        cameraToWorld = *m_GameCamera->GetWorldTransform();
    }
    worldToCamera.SetMatrix(inverse(cameraToWorld.GetMatrix()));
    return camera;
}

void ZebWorld::RenderWorld3D()
{
    ZebWorldRegisterDebugSwitch();
    ::m3g::Renderer* renderer = ::m3g::Renderer::GetApplicationRenderer();
    // Until a preparation gives the world its background the lot's colour
    // stands in.
    ::m3g::Background* background = m_World ? m_World->GetBackground() : nullptr;
    if (!background) {
        if (!m_LotBackground) {
            m_LotBackground = new ::m3g::Background();
            m_LotBackground->SetColor(int(kLotColour));
        }
        background = m_LotBackground.get();
    }
    if (s_DontRenderWorld3D) {
        if (renderer)
            renderer->Clear(background);
        return;
    }

    if (m_House)
        m_House->DoRefreshWallGeometry();
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    const gamecamera::Frustum frustum = scene ? scene->GetCameraFrustum() : gamecamera::Frustum();
    NoteCullPlanes(frustum);
    ::m3g::Transform cameraToWorld;
    ::m3g::Transform worldToCamera;
    ::m3g::Camera* camera = FrameCamera(cameraToWorld, worldToCamera);
    if (renderer && camera)
        renderer->SetCamera(camera, &cameraToWorld);
    // Camera-facing parts turn before anything is collected.
    CameraAlignedGroup::PreRenderAll(&cameraToWorld, &worldToCamera);

    if (scene)
        scene->VisitMapObjects([&](MapObject& object) { CollectMapObject(object, frustum, renderer); });

    VisitTownHouseMeshes([&](HouseExternalMesh* exterior) {
        bool inView[2];
        for (int box = 0; box < 2; ++box) {
            const Vector3 minimum(exterior->GetBoxMin(box));
            const Vector3 maximum(exterior->GetBoxMax(box));
            const Vector3 centre = (minimum + maximum) * 0.5f;
            inView[box] = frustum.TestAABB(centre, maximum - centre);
        }
        exterior->SetVisible(inView[0], inView[1]);
        HouseFootPathMesh* footPath = exterior->GetFootPathMesh();
        if (renderer && footPath && footPath->GetMeshNode()) {
            ::m3g::Mesh* mesh = footPath->GetMeshNode();
            renderer->AddToRenderNodeList(m_RenderList, *mesh, mesh->CalculateWorldTransform()->GetMatrix(), 0,
                                          nullptr);
        }
    });

    m_MeshBatcher.OnRender(m_RenderList);
    if (m_MeshCompactor) {
        m_MeshCompactor->PerformVisibilityCulling(frustum);
        m_MeshCompactor->OnRender(m_RenderList);
    }
    if (m_House)
        m_House->OnRender(m_RenderList);
    if (m_Visuals) {
        MeshUtil::UpdateWorldTransform(m_Visuals.get(), Matrix4::identity());
        RenderNode(m_Visuals.get(), m_RenderList);
    }

    for (const ::m3g::SortedRenderNode& entry : m_RenderList)
        const_cast<::m3g::Mesh*>(entry.mesh)->PreRender(&cameraToWorld, &worldToCamera);
    if (renderer) {
        renderer->Clear(background);
        // Without a camera there is no view to draw the list through.
        if (camera)
            renderer->Render(m_RenderList);
    }
    m_RenderList.clear();
}

static_assert(gamecamera::Frustum::kPlaneCount == 6, "the world keeps six culling planes");

void ZebWorld::NoteCullPlanes(const gamecamera::Frustum& frustum)
{
    static std::atomic<uint64_t> s_LastStamp { 0 };
    bool same = m_CullStamp != 0;
    for (int i = 0; same && i < gamecamera::Frustum::kPlaneCount; ++i) {
        const Vectormath::Aos::Vector4& plane = frustum.GetPlane(i);
        const Vectormath::Aos::Vector4& kept = m_CullPlanes[i];
        same = plane.getX() == kept.getX() && plane.getY() == kept.getY() && plane.getZ() == kept.getZ() &&
               plane.getW() == kept.getW();
    }
    if (same)
        return;
    for (int i = 0; i < gamecamera::Frustum::kPlaneCount; ++i)
        m_CullPlanes[i] = frustum.GetPlane(i);
    m_CullStamp = ++s_LastStamp;
}

void ZebWorld::CollectMapObject(MapObject& object, const gamecamera::Frustum& frustum, ::m3g::Renderer* renderer)
{
    if (object.HasObjectFlag(MapObject::AtmosphereLayer))
        return;
    Model* model = object.GetModel();
    // Town-map buildings assembled from the scene are drawn with the
    // compacted scenery, which culls itself.
    if (model && model->IsMacromapAssembled()) {
        object.SetInView(true);
        return;
    }

    // The storey of the kept tile is the floor of the same scaled height
    // that IsAboveFloor compares, so it answers as that test would.
    if (object.HasObjectFlag(MapObject::NoCull)) {
        object.SetInView(true);
    } else if (object.GetTilePosition().m_Floor > m_CurrentFloor && !object.HasObjectFlag(MapObject::ObjectZeb) &&
               !(m_House && m_House->GetWallMode() == House::kWallModeForceShow) &&
               !object.GetRuntimeFlag(kZebWorldRuntimeBuildModeMoving)) {
        object.SetInView(false);
    } else if (!model) {
        return;
    } else if (model->GetAssemblyKind() == Model::KIND_ZEB) {
        object.UpdateInView();
    } else if (model->IsMeshBoxValid()) {
        // Most objects stand still under a still camera: their last answer
        // holds.
        bool inView = false;
        if (!object.RecallInViewTest(m_CullStamp, inView)) {
            Point3 centre;
            Vector3 halfSize;
            object.GetWorldAABB(centre, halfSize);
            inView = frustum.TestAABB(Vector3(centre), halfSize);
            object.KeepInViewTest(m_CullStamp, inView);
        }
        object.SetInView(inView);
    } else {
        // The type's own sizes: a side of 0 (a door's depth) is not widened
        // to a tile here, so such an object keeps its decision.
        const ObjectType* type = dynamic_cast<const ObjectType*>(object.GetObjectType());
        const float width = kTileSize * float(type ? type->m_FootprintWidth : object.GetFootprint().m_Width);
        const float depth = kTileSize * float(type ? type->m_FootprintHeight : object.GetFootprint().m_Depth);
        const float radius = std::sqrt(width * width + depth * depth);
        if (radius >= ZebWorldSmallestCulledRadius())
            object.SetInView(frustum.TestPoint(object.GetPos(), radius));
    }

    ::m3g::NodeInstance* instance = object.GetModelInstance();
    if (object.IsInView() || (object.IsModelAssembled() && instance))
        object.UpdateModel();

    model = object.GetModel();
    instance = object.GetModelInstance();
    if (!renderer || !object.IsInView() || !model || (instance && !MeshUtil::IsVisible(instance)))
        return;
    const Matrix4* instanceMatrix = instance ? &instance->GetWorldTransform()->GetMatrix() : nullptr;
    const ::m3g::Node* root = model->GetNode();
    const bool rootVisible = root && MeshUtil::IsVisible(root);
    for (::m3g::Mesh* mesh : model->GetMeshes())
        if (mesh && ZebWorldIsMeshVisible(mesh, root, rootVisible))
            renderer->AddToRenderNodeList(m_RenderList, *mesh, mesh->GetWorldTransform()->GetMatrix(), 0,
                                          instanceMatrix);
}

void ZebWorld::RenderNode(::m3g::Node* node, ::m3g::RenderNodeList& list) const
{
    if (!node || !node->GetRenderingEnable() || !node->GetParentVisibility())
        return;
    if (::m3g::Group* group = node->AsGroup()) {
        for (int i = 0; i < group->GetChildCount(); ++i)
            RenderNode(group->GetChild(i), list);
        return;
    }
    // Only the plain mesh class: skinned meshes and effects draw otherwise.
    if (typeid(*node) != typeid(::m3g::Mesh))
        return;
    if (::m3g::Renderer* renderer = ::m3g::Renderer::GetApplicationRenderer())
        renderer->AddToRenderNodeList(list, *node->AsMesh(), node->GetWorldTransform()->GetMatrix(), 0, nullptr);
}

// ---- Day-night tint -----------------------------------------------------------

bool ZebWorld::CalcDayNightTint()
{
    const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    const int minute = scene ? scene->GetGameTime() : 0;
    uint32_t tint = kZebWorldNeutralTint;
    uint32_t colour = m_StageColour;
    LocationData::Location location;
    if (LocationData::m_Instance)
        location = LocationData::m_Instance->GetLocation(Symbol(kZebWorldTintLocation));
    const auto& stages = location.m_FogStages;
    if (!stages.empty()) {
        const size_t n = stages.size();
        size_t i = 0;
        while (i < n && stages[i].m_Time <= minute)
            ++i;
        const auto& next = stages[i % n];
        const auto& prev = stages[i == 0 ? n - 1 : i - 1];
        // In 64 bits: stage times come from data and may lie anywhere.
        int64_t tp = prev.m_Time;
        int64_t tn = next.m_Time;
        if (i % n == 0) {
            // The blend wraps past midnight.
            if (minute >= tp)
                tn += kZebWorldMinutesPerDay;
            else
                tp -= kZebWorldMinutesPerDay;
        }
        // Stages out of order or out of the day could leave no span or a
        // point outside it: the blend stays between its two stages.
        const float x = tn != tp ? std::clamp(float(minute - tp) / float(tn - tp), 0.0f, 1.0f) : 0.0f;
        colour = ZebWorldBlend(uint32_t(prev.m_Colour), uint32_t(next.m_Colour), x);
        tint = ZebWorldBlend(uint32_t(prev.m_Tint), uint32_t(next.m_Tint), x);
    }
    const bool night = ZebWorldIsNight(minute);
    const bool changed = tint != m_Tint || colour != m_StageColour || night != m_IsNight;
    m_Tint = tint;
    m_StageColour = colour;
    m_IsNight = night;
    return changed;
}

void ZebWorld::RefreshDayNightTint()
{
    m_TintTimer = kTintPeriodMs;
    const bool changed = CalcDayNightTint();
    if (changed || m_ForceTint)
        ApplyDayNightTint();
    m_ForceTint = false;
}

void ZebWorld::VisitTownHouseMeshes(const std::function<void(HouseExternalMesh*)>& visit) const
{
    // The exteriors that town-map preparation made from the save's houses,
    // then those the town's list brings with its houses.
    for (const auto& [record, exterior] : m_TownHouseMeshes)
        if (exterior)
            visit(exterior.get());
    for (const TownHouse& townHouse : m_TownHouses)
        if (townHouse.m_ExternalMesh)
            visit(townHouse.m_ExternalMesh.get());
}

void ZebWorld::ApplyDayNightTint()
{
    // The house and the town's exteriors take ARGB; the world's tint keeps
    // red in the low byte.
    const uint32_t argb = (m_Tint & 0xFF00FF00u) | ((m_Tint & 0xFFu) << 16) | ((m_Tint >> 16) & 0xFFu);
    if (m_House) {
        m_House->ApplyDayNightTint(argb);
    } else if (m_Macromap) {
        VisitTownHouseMeshes([&](HouseExternalMesh* exterior) { exterior->ApplyDayNightTint(argb, &m_MeshBatcher); });
    }
    ApplyMapObjectTint();
    if (m_TintedVisuals)
        ModelManager::ApplyTintColor(m_TintedVisuals.get(), m_Tint);
    if (m_MeshCompactor) {
        m_MeshCompactor->ApplyTintColour(m_Tint);
        m_MeshCompactor->SetMeshVisibility(m_AdditiveSubMeshes, m_IsNight);
    }
    if (ModelManager* models = ModelManager::GetInstance())
        models->SetNightTextures(m_IsNight);
    if (m_AdditiveVisuals)
        m_AdditiveVisuals->SetRenderingEnable(m_IsNight);
}

void ZebWorld::ApplyMapObjectTint()
{
    if (IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent())
        scene->VisitMapObjects([](MapObject& object) { object.UpdateTint(); });
}

} // namespace qf::app
