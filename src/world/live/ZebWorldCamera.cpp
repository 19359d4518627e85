// The world's half of the game camera: the camera modes resolved from the
// camera's profiles and controllers, the dolly's box, the picking ray from
// the camera's own transform, screen points to floor points and back, and
// the per-frame follow-up of the camera position.
#include "world/live/ZebWorld.h"

#include "house/CameraRay.h"
#include "house/Intersection.h"
#include "house/live/House.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/World.h"
#include "qf/sound/SoundManager.h"
#include "savegame/HouseRecord.h"
#include "savegame/LocationData.h"
#include "world/model/AnimPlayer3D.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Vector4.h"
#include "world/live/IPlacedObjectScene.h"
#include "worldview/ui/gamecamera/BoomSplineController.h"
#include "worldview/ui/gamecamera/Camera.h"
#include "worldview/ui/gamecamera/DollyController.h"
#include "worldview/ui/gamecamera/FramingController.h"
#include "worldview/ui/gamecamera/OffsetController.h"
#include "worldview/ui/gamecamera/PerspectiveController.h"
#include "worldview/ui/gamecamera/PitchController.h"
#include "worldview/ui/gamecamera/YawController.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qf::app {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

namespace {

// The names each camera mode resolves: the profiles main, focus, talking
// and build, then the controllers dolly, yaw, build yaw, boom spline,
// offset, framing, pitch, build offset and perspective.
constexpr int kWorldCameraModeCount = 3;
// The row is the camera mode and the column order is fixed by the indices in ApplyCameraMode, so a
// name moved here must move there too. Rows 0 and 1 differ only in the main profile, the boom and
// the pitch, while the town row shares the house dolly.
constexpr const char* kWorldCameraModeNames[kWorldCameraModeCount][13] = {
    {"houseMode", "houseFocusMode", "zebsTalking", "buildMode", "dollyHouse", "yawHouse", "yawBuild",
     "boomSplineHouse", "offset", "zebTalkFraming", "pitchHouse", "buildOffset", "perspectiveHouse"},
    {"oldHouseMode", "houseFocusMode", "zebsTalking", "buildMode", "dollyHouse", "yawHouse", "yawBuild",
     "oldStyleZoom", "offset", "zebTalkFraming", "oldStylePitch", "buildOffset", "perspectiveHouse"},
    {"townMode", "townFocusMode", "zebsTalking", "buildMode", "dollyHouse", "yawTown", "yawBuild",
     "boomSplineTown", "offset", "zebTalkFraming", "pitchTown", "buildOffset", "perspectiveTown"},
};

// The camera box: half-sizes by place, the widening towards the closest
// zoom, and its reach above and below the storey's floor.
constexpr float kWorldCameraLakeBox = 800.0f;
// A widening is the fraction added to the half-size at the minimum zoom, shrinking to nothing at
// the maximum: the lake goes from 800 to 800 * 1.3 = 1040.
constexpr float kWorldCameraLakeWidening = 0.3f;
constexpr float kWorldCameraTownWidening = 0.1f;
constexpr float kWorldCameraClubBox = 170.0f;
constexpr float kWorldCameraLargeLotBox = 800.0f;
constexpr float kWorldCameraLotBox = 550.0f;
// The comparison is strict, so a lot of exactly 18 tiles still gets the ordinary box.
constexpr int32_t kWorldCameraLargeLotTiles = 18;
constexpr float kWorldCameraLargeLotCentreX = -288.0f;
constexpr float kWorldCameraBoxHeight = 32.0f;

// May be null. The callers below test for it and fall back to a zoom range of 0 to 1, the
// viewport's size or the world's own map flag.
const IPlacedObjectScene* WorldCameraScene()
{
    return IPlacedObjectScene::GetCurrent();
}

} // namespace

// ---- The camera and its modes -----------------------------------------------

void ZebWorld::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // MapToScreen uses the whole rectangle, while picking uses only the size, and only when the
    // scene gives no usable one.
    m_ViewportX = x;
    m_ViewportY = y;
    m_ViewportWidth = width;
    m_ViewportHeight = height;
}

// Takes a share in the camera and caches its transforms. Profiles and controllers are not resolved
// here: ApplyCameraMode does that and returns early without a camera, so it has to come after this
// call.
void ZebWorld::SetGameCamera(const std::shared_ptr<gamecamera::Camera>& camera)
{
    // Drops everything resolved from the previous camera first, so its controllers cannot be
    // driven alongside the new camera. A null camera therefore simply detaches the world.
    if (m_GameCamera)
        ClearGameCamera();
    m_GameCamera = camera;
    if (!camera)
        return;
    m_Camera = camera->GetM3GCamera();
    m_CameraTransform = camera->GetWorldTransform();
    m_ListenerTransform = camera->GetWorldTransformCopy();
    m_CameraTransform3 = camera->GetViewTransform();
}

// Everything obtained from the camera goes together with it. The stored mode number stays, so the
// same mode can be applied again once another camera is set.
void ZebWorld::ClearGameCamera()
{
    if (!m_GameCamera)
        return;
    m_Camera = nullptr;
    m_CameraTransform = nullptr;
    m_ListenerTransform = nullptr;
    m_CameraTransform3 = nullptr;
    m_GameCamera.reset();
    m_ModeProfile.reset();
    m_FocusProfile.reset();
    m_TalkingProfile.reset();
    m_BuildProfile.reset();
    m_Dolly.reset();
    m_Yaw.reset();
    m_YawBuild.reset();
    m_BoomSpline.reset();
    m_Offset.reset();
    m_Framing.reset();
    m_Pitch.reset();
    m_BuildOffset.reset();
    m_Perspective.reset();
}

// Switches the camera to one row of the name table. A mode out of range, or a missing camera,
// leaves the present mode untouched. The profile and controller members are all replaced, so
// pointers to the old controllers kept elsewhere no longer match the world's.
void ZebWorld::ApplyCameraMode(int mode)
{
    if (mode < 0 || mode >= kWorldCameraModeCount || !m_GameCamera)
        return;
    const char* const* names = kWorldCameraModeNames[mode];
    gamecamera::Camera& camera = *m_GameCamera;
    m_ModeProfile = camera.ResolveProfile(names[0]);
    m_FocusProfile = camera.ResolveProfile(names[1]);
    m_TalkingProfile = camera.ResolveProfile(names[2]);
    m_BuildProfile = camera.ResolveProfile(names[3]);
    camera.SetProfile(m_ModeProfile, nullptr);
    m_Dolly = camera.ResolveController<gamecamera::DollyController>(names[4]);
    m_Yaw = camera.ResolveController<gamecamera::YawController>(names[5]);
    m_YawBuild = camera.ResolveController<gamecamera::YawController>(names[6]);
    m_BoomSpline = camera.ResolveController<gamecamera::BoomSplineController>(names[7]);
    m_Offset = camera.ResolveController<gamecamera::OffsetController>(names[8]);
    m_Framing = camera.ResolveController<gamecamera::FramingController>(names[9]);
    m_Pitch = camera.ResolveController<gamecamera::PitchController>(names[10]);
    m_BuildOffset = camera.ResolveController<gamecamera::OffsetController>(names[11]);
    m_Perspective = camera.ResolveController<gamecamera::PerspectiveController>(names[12]);
    m_StoredCameraMode = mode;
    // A camera file without the mode's boom is read as an empty controller:
    // the base height the scene restores every frame stays as it was.
    if (m_BoomSpline) {
        m_SavedBoomHeight = m_BoomSpline->m_Points[1].getY();
        const IPlacedObjectScene* scene = WorldCameraScene();
        const float minimum = scene ? scene->GetCameraMinZoom() : 0.0f;
        const float maximum = scene ? scene->GetCameraMaxZoom() : 1.0f;
        // A reference, so the clamp below writes straight into the controller. With limits 0.25
        // and 1.0, a spline time of 1.4 becomes 1.0 and 0.1 becomes 0.25. The minimum is tested
        // last and wins if the limits ever cross.
        float& zoom = m_BoomSpline->m_SplineTime;
        if (zoom > maximum)
            zoom = maximum;
        if (zoom < minimum)
            zoom = minimum;
    }
    const IPlacedObjectScene* scene = WorldCameraScene();
    const bool largeScreen = scene && scene->UsesLargeScreenZoomLevels();
    // Having no scene counts as a small screen, so the phone limits apply then too. On large
    // screens the controller keeps the values it was resolved with.
    if (!largeScreen && m_BuildOffset) {
        gamecamera::OffsetController& build = *m_BuildOffset;
        // The starting weight is the upper limit, so build mode begins at that end of its range.
        build.m_FileWeight = Tweaks::CAMERA_MAX_ZOOM_BUILD_MODE_IPHONE;
        build.m_FileMinWeight = Tweaks::CAMERA_MIN_ZOOM_BUILD_MODE_IPHONE;
        build.m_FileMaxWeight = Tweaks::CAMERA_MAX_ZOOM_BUILD_MODE_IPHONE;
        // The live values are copied from the file values just written, so the new limits hold at
        // once and both sets agree.
        build.m_Offset = build.m_FileOffset;
        build.m_Weight = build.m_FileWeight;
        build.m_MinWeight = build.m_FileMinWeight;
        build.m_MaxWeight = build.m_FileMaxWeight;
    }
}

// Swaps modes 0 and 1 by resolving everything again. In the town mode it does nothing.
void ZebWorld::DebugToggleMode()
{
    if (m_StoredCameraMode == 0)
        ApplyCameraMode(1);
    else if (m_StoredCameraMode == 1)
        ApplyCameraMode(0);
}

// The scene's answer takes precedence; the world's own flag counts only when no scene is current.
bool ZebWorld::IsMapMode() const
{
    const IPlacedObjectScene* scene = WorldCameraScene();
    return scene ? scene->IsTownMapView() : m_Macromap;
}

// Tells whether the next zoom step leads to the street-level scene of this one town. Without a
// scene or loaded location data the answer is no.
bool ZebWorld::NextZoomMapIsStreetside() const
{
    const IPlacedObjectScene* scene = WorldCameraScene();
    if (!scene || !LocationData::m_Instance)
        return false;
    const std::string next = scene->GetNextZoomMapID();
    const LocationData::Location town = LocationData::m_Instance->GetLocation(SYMBOL_LOCATION_BRIARCOMBE);
    return next == town.m_StreetsideScene.c_str();
}

// Picks the centre that GetCurrentCameraBoundingBox builds its box around, so it must run again
// when the place changes. The centre is reset to the origin first, which keeps the previous
// place's offset from carrying over.
void ZebWorld::InitCamera()
{
    const IPlacedObjectScene* scene = WorldCameraScene();
    const bool lake = scene && scene->GetLocation() == Symbol("LAKE");
    m_CameraCentreX = 0.0f;
    m_CameraCentreZ = 0.0f;
    if (IsMapMode()) {
        ::m3g::Node* centre =
            m_TintedVisuals ? m_TintedVisuals->FindNode(int32_t(Symbol(USERID_LOCATOR_CAMERA_CENTRE))) : nullptr;
        // A map without the locator, or without its visuals loaded, stays centred on the origin.
        if (centre) {
            float xyz[3] = {0.0f, 0.0f, 0.0f};
            // This is the node's own translation, without its parents' transforms. The height is
            // ignored because the box takes its height from the floor.
            centre->GetTranslation(xyz);
            m_CameraCentreX = xyz[0];
            m_CameraCentreZ = xyz[2];
        }
        return;
    }
    if (lake || NextZoomMapIsStreetside())
        return;
    const std::shared_ptr<HouseRecord> record = GetHouseRecord();
    // Only the width moves the centre, though a large height also enlarges the box. A lot 20 tiles
    // wide spans x from -288 - 800 = -1088 to 512; an ordinary lot spans -550 to 550.
    if (record && record->GetLotWidth() > kWorldCameraLargeLotTiles)
        m_CameraCentreX = kWorldCameraLargeLotCentreX;
}

// Computes the box from the current place, zoom and storey on each call, so a result kept across a
// zoom or floor change is stale. The first matching place wins: a large lot at the lake or the
// club still gets that place's size.
math::AABB ZebWorld::GetCurrentCameraBoundingBox() const
{
    const IPlacedObjectScene* scene = WorldCameraScene();
    float half = kWorldCameraLotBox;
    float widening = 0.0f;
    const std::shared_ptr<HouseRecord> record = GetHouseRecord();
    if (IsMapMode()) {
        half = Tweaks::CAMERA_MAP_HARD_LIMIT;
        widening = kWorldCameraTownWidening;
    } else if (scene && scene->GetLocation() == Symbol("LAKE")) {
        half = kWorldCameraLakeBox;
        widening = kWorldCameraLakeWidening;
    } else if (GetHouseID() == Symbol("CLUB")) {
        half = kWorldCameraClubBox;
    } else if (record && (record->GetLotWidth() > kWorldCameraLargeLotTiles ||
                          record->GetLotHeight() > kWorldCameraLargeLotTiles)) {
        half = kWorldCameraLargeLotBox;
    }
    const float minimum = scene ? scene->GetCameraMinZoom() : 0.0f;
    const float maximum = scene ? scene->GetCameraMaxZoom() : 1.0f;
    // Without a boom the camera counts as at its farthest; equal limits
    // leave no range to widen over, and give the farthest zoom's box.
    const float zoom = m_BoomSpline ? m_BoomSpline->m_SplineTime : maximum;
    // Halfway through the zoom range the lake's half-size is 800 * (1 + 0.3 * 0.5) = 920. Places
    // with no widening keep their size at every zoom.
    if (maximum != minimum)
        half *= 1.0f + widening * (1.0f - (zoom - minimum) / (maximum - minimum));
    const float floorY = FloorToWorldY(m_CurrentFloor);
    return math::AABB(Vector3(m_CameraCentreX - half, floorY - kWorldCameraBoxHeight, m_CameraCentreZ - half),
                      Vector3(m_CameraCentreX + half, floorY + kWorldCameraBoxHeight, m_CameraCentreZ + half));
}

// ---- Picking and screen conversion ------------------------------------------

CameraRay ZebWorld::GetCameraPickingRay(int32_t x, int32_t y) const
{
    CameraRay ray;
    ray.m_Near = 0.0f;
    ray.m_Far = std::numeric_limits<float>::max();
    if (!m_Camera || !m_CameraTransform)
        return ray;
    // The game layer's size; a world without a scene picks over its viewport.
    const IPlacedObjectScene* scene = WorldCameraScene();
    int32_t width = scene ? scene->GetGameLayerWidth() : 0;
    int32_t height = scene ? scene->GetGameLayerHeight() : 0;
    // Either dimension being unusable replaces both, so width and height always come from the same
    // source.
    if (width <= 0 || height <= 0) {
        width = m_ViewportWidth;
        height = m_ViewportHeight;
    }
    // Maps pixels to -1..1: in a width of 800, x = 200 gives 2 * 200 / 800 - 1 = -0.5. The
    // vertical formula is flipped because screen y grows downwards, so the top row gives 1. An
    // empty size yields 0, the centre of the view.
    const float ndcX = width > 0 ? 2.0f * float(x) / float(width) - 1.0f : 0.0f;
    const float ndcY = height > 0 ? 1.0f - 2.0f * float(y) / float(height) : 0.0f;
    ::m3g::Transform projectionTransform;
    m_Camera->GetProjection(&projectionTransform);
    const Matrix4& projection = projectionTransform.GetMatrix();
    // P(r, c) is row r of column c: P(0, 0), P(1, 1) and P(3, 2).
    const float p00 = projection.getCol0().getX();
    const float p11 = projection.getCol1().getY();
    const float p32 = projection.getCol2().getW();
    // Undoes the projection's scale to get the sideways slope at unit depth. A usual perspective
    // matrix has -1 in P(3, 2), and the negation in the direction below cancels that sign.
    const float a = p00 != 0.0f ? ndcX * p32 / p00 : 0.0f;
    const float b = p11 != 0.0f ? ndcY * p32 / p11 : 0.0f;
    const Matrix4& cameraToWorld = m_CameraTransform->GetMatrix();
    const Vector3 axisX = cameraToWorld.getCol0().getXYZ();
    const Vector3 axisY = cameraToWorld.getCol1().getXYZ();
    const Vector3 axisZ = cameraToWorld.getCol2().getXYZ();
    ray.m_Start = Point3(cameraToWorld.getCol3().getXYZ());
    // The camera looks along its negative Z axis, hence the minus. The vector is not normalised:
    // its length grows towards the screen edges.
    ray.m_Direction = -(axisX * a + axisY * b + axisZ);
    return ray;
}

// Shared by the CoordScreenToWorld variants. The distance is the ray parameter that GetPoint
// takes, and since the direction is not normalised it need not be a length in world units.
Point3 ZebWorld::FloorPointOnRay(float& distance, int32_t x, int32_t y, int32_t storey) const
{
    const CameraRay ray = GetCameraPickingRay(x, y);
    const float floorY = FloorToWorldY(storey);
    float t = 0.0f;
    if (!Intersection(ray, Vector3(0.0f, 1.0f, 0.0f), floorY, t)) {
        // A ray level with the floor meets it nowhere near: the point under
        // the camera stands in, at no distance along the ray.
        distance = 0.0f;
        return Point3(ray.m_Start.getX(), floorY, ray.m_Start.getZ());
    }
    distance = t;
    return ray.GetPoint(t);
}

Point3 ZebWorld::CoordScreenToWorld(int32_t x, int32_t y) const
{
    float distance = 0.0f;
    return FloorPointOnRay(distance, x, y, m_CurrentFloor);
}

// Also reports how far along the ray the floor was met; 0 can mean that the ray missed it.
Point3 ZebWorld::CoordScreenToWorld(float& distance, int32_t x, int32_t y) const
{
    return FloorPointOnRay(distance, x, y, m_CurrentFloor);
}

// Takes the storey explicitly, for points on a floor other than the current one.
Point3 ZebWorld::CoordScreenToWorldAtFloor(int32_t x, int32_t y, int32_t storey) const
{
    float distance = 0.0f;
    return FloorPointOnRay(distance, x, y, storey);
}

// Gathers the mapping anew for each point. To convert many points in one frame, call
// GetScreenMapping once and pass the result to MapToScreen.
Point3 ZebWorld::CoordWorldToScreen(const Point3& point) const
{
    return MapToScreen(GetScreenMapping(), point);
}

// Takes a snapshot of the camera and viewport, which goes stale when either changes. It reads the
// world's active camera, whereas picking reads the game camera, so the two conversions are inverse
// only while these and their screen sizes agree.
ZebWorld::ScreenMapping ZebWorld::GetScreenMapping() const
{
    // MapToScreen depends on this struct staying plain data; the build stops if its size departs
    // from two matrices, a pointer and six floats.
    static_assert(sizeof(ScreenMapping) == 2 * sizeof(Matrix4) + sizeof(void*) + 6 * sizeof(float));
    ScreenMapping mapping;
    ::m3g::Camera* camera = m_World ? m_World->GetActiveCamera() : nullptr;
    ::m3g::Transform worldToCamera;
    // With no active camera, or none reachable from the world's root, the mapping is returned as
    // constructed.
    if (!camera || !m_World->GetTransformTo(camera, &worldToCamera))
        return mapping;
    ::m3g::Transform projection;
    camera->GetProjection(&projection);
    float parameters[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    camera->GetProjection(parameters);
    mapping.m_WorldToCamera = worldToCamera.GetMatrix();
    mapping.m_Projection = projection.GetMatrix();
    mapping.m_Camera = camera;
    // The third parameter of a perspective camera is its near distance. Clip z equals minus that
    // distance at the near plane, so adding it makes depth start from 0 there.
    mapping.m_DepthOffset = parameters[2];
    mapping.m_Viewport[0] = m_ViewportX;
    mapping.m_Viewport[1] = m_ViewportY;
    mapping.m_Viewport[2] = m_ViewportWidth;
    mapping.m_Viewport[3] = m_ViewportHeight;
    return mapping;
}

Point3 ZebWorld::MapToScreen(const ScreenMapping& mapping, const Point3& point)
{
    // A mapping without a camera sends every point to the origin, which callers cannot tell from a
    // real position at the top left corner.
    if (mapping.m_Camera == nullptr)
        return Point3(0.0f, 0.0f, 0.0f);
    const Vector4 clip = mapping.m_Projection * (mapping.m_WorldToCamera * Vector4(point));
    // A point in the camera's own plane has no screen position; it lands on
    // the centre rather than dividing by zero.
    const float w = clip.getW() != 0.0f ? clip.getW() : 1.0f;
    const int32_t x = mapping.m_Viewport[0];
    const int32_t y = mapping.m_Viewport[1];
    const int32_t width = mapping.m_Viewport[2];
    const int32_t height = mapping.m_Viewport[3];
    // In an 800 by 600 viewport at the origin, a point at 0.5, 0.5 after the division lands at x =
    // 400 + 200 = 600 and y = 300 - 150 = 150. The halves are integer divisions, so an odd size
    // rounds the centre down.
    const float screenX = float(x + width / 2) + float(width) * (clip.getX() / w) * 0.5f;
    const float screenY = float(y + height / 2) - float(height) * (clip.getY() / w) * 0.5f;
    // Depth is left undivided by w, so it grows linearly with distance from the camera.
    return Point3(screenX, screenY, clip.getZ() + mapping.m_DepthOffset);
}

// ---- The frame's follow-up --------------------------------------------------

void ZebWorld::FollowCamera(int32_t ms)
{
    if (m_House && m_GameCamera) {
        const gamecamera::CameraData& data = m_GameCamera->GetCurrentData();
        m_House->UpdateCameraPos(data.m_Position.getX(), data.m_Position.getZ(), data.GetYaw(), data.GetPitch(), ms);
    }
    // The dome moves with the dolly's point rather than the camera itself, so zooming or turning
    // around that point does not shift the sky.
    if (m_SkyDome && m_Dolly) {
        const Point3& position = m_Dolly->m_Position;
        m_SkyDome->SetTranslation(position.getX(), position.getY(), position.getZ());
    }
    if (m_AmbientAnimPlayer)
        m_AmbientAnimPlayer->UpdateAnim(ms, false);
    // The listener sits at the camera and faces along its negative Z axis, with the camera's Y
    // axis as up, so sounds pan with the view.
    if (m_ListenerTransform) {
        const Matrix4& listener = m_ListenerTransform->GetMatrix();
        qf::sound::SoundManager::GetSoundManager()->SetListenerAttributes(
            listener.getCol3().getXYZ(), Vector3(0.0f, 0.0f, 0.0f), -listener.getCol2().getXYZ(),
            listener.getCol1().getXYZ());
    }
}

} // namespace qf::app
