// The live world's stand-in: the houses of the town, the attribute grid that
// tests paint, the camera modes over the game camera, picking through a fixed
// camera.
#include "worldgrid/ZebWorld.h"

#include "house/CameraRay.h"
#include "house/live/House.h"
#include "house/live/MeshCompactor.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/World.h"
#include "house/live/Pool.h"
#include "house/live/Room.h"
#include "savegame/HouseRecord.h"
#include "microedition/m3g/Transform.h"
#include "vectormath/Matrix4.h"
#include "world/live/Pathfinding.h"
#include "world/live/TownmapRoadHelper.h"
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
constexpr int kZebWorldCameraModeCount = 3;
constexpr const char* kZebWorldCameraModeNames[kZebWorldCameraModeCount][13] = {
    {"houseMode", "houseFocusMode", "zebsTalking", "buildMode", "dollyHouse", "yawHouse", "yawBuild",
     "boomSplineHouse", "offset", "zebTalkFraming", "pitchHouse", "buildOffset", "perspectiveHouse"},
    {"oldHouseMode", "houseFocusMode", "zebsTalking", "buildMode", "dollyHouse", "yawHouse", "yawBuild",
     "oldStyleZoom", "offset", "zebTalkFraming", "oldStylePitch", "buildOffset", "perspectiveHouse"},
    {"townMode", "townFocusMode", "zebsTalking", "buildMode", "dollyHouse", "yawTown", "yawBuild",
     "boomSplineTown", "offset", "zebTalkFraming", "pitchTown", "buildOffset", "perspectiveTown"},
};

// The fixed camera that picking looks through.
const Point3 kZebWorldCameraEye(0.0f, 640.0f, 640.0f);
const Point3 kZebWorldCameraTarget(0.0f, 0.0f, 0.0f);
constexpr float kZebWorldCameraFovY = 0.785398163f;
constexpr float kZebWorldCameraNear = 10.0f;
constexpr float kZebWorldCameraFar = 5000.0f;
// A ray this close to level with a floor does not meet it.
constexpr float kZebWorldLevelRay = 0.01f;

// Camera box half-sizes: an ordinary lot, a large one (over 18 tiles), the
// town map; and the box's reach above and below the storey's floor.
constexpr float kZebWorldLotBox = 550.0f;
constexpr float kZebWorldLargeLotBox = 800.0f;
constexpr int32_t kZebWorldLargeLotTiles = 18;
constexpr float kZebWorldTownBox = 2000.0f;
constexpr float kZebWorldBoxHeight = 32.0f;
constexpr float kZebWorldLargeLotCentreX = -288.0f;

float ZebWorldAspect(int32_t width, int32_t height)
{
    return width > 0 && height > 0 ? float(width) / float(height) : 1.0f;
}

Matrix4 ZebWorldCameraToWorld()
{
    return orthoInverse(Matrix4::lookAt(kZebWorldCameraEye, kZebWorldCameraTarget, Vector3(0.0f, 1.0f, 0.0f)));
}

} // namespace

ZebWorld::ZebWorld()
    : m_Pathfinding(std::make_unique<Pathfinding>(this)), m_RoadHelper(std::make_unique<TownmapRoadHelper>())
{
}

ZebWorld::~ZebWorld() = default;

// ---- Preparing and unloading ----------------------------------------------

void ZebWorld::PrepareWorldHouse(const Symbol& houseID)
{
    const TownHouse* entry = FindTownHouse(houseID);
    m_House = entry && entry->m_House ? entry->m_House : std::make_shared<House>(houseID);
    // The house's ground, which the render pass draws.
    m_House->Create(nullptr);
    m_Loaded = true;
    m_Macromap = false;
    m_CurrentFloor = 0;
    ApplyCameraMode(0);
}

void ZebWorld::PrepareWorldMacromap(bool intro, bool second)
{
    m_MacromapFlags[0] = intro;
    m_MacromapFlags[1] = second;
    m_House.reset();
    m_Loaded = true;
    m_Macromap = true;
    m_CurrentFloor = 0;
    ApplyCameraMode(2);
}

void ZebWorld::Unload()
{
    m_House.reset();
    m_AttributeLayers.clear();
    m_Loaded = false;
    m_Macromap = false;
    m_CurrentFloor = 0;
    ClearGameCamera();
}

// ---- Houses ---------------------------------------------------------------

Symbol ZebWorld::GetHouseID() const
{
    return m_House ? m_House->GetID() : Symbol("TOWN");
}

std::shared_ptr<HouseRecord> ZebWorld::GetHouseRecord() const
{
    return m_House ? m_House->GetRecord() : nullptr;
}

void ZebWorld::AddTownHouse(const TownHouse& house)
{
    for (TownHouse& entry : m_TownHouses) {
        if (entry.m_HouseID == house.m_HouseID) {
            entry = house;
            return;
        }
    }
    m_TownHouses.push_back(house);
}

const ZebWorld::TownHouse* ZebWorld::FindTownHouse(const Symbol& houseID) const
{
    for (const TownHouse& entry : m_TownHouses) {
        if (entry.m_HouseID == houseID)
            return &entry;
    }
    return nullptr;
}

Symbol ZebWorld::GetHouseForObject(const Symbol& type) const
{
    // The empty type names no building, even where a house lacks one.
    if (type == Symbol())
        return Symbol();
    for (const TownHouse& entry : m_TownHouses) {
        if (entry.m_MacroObjectType == type)
            return entry.m_HouseID;
    }
    return Symbol();
}

Symbol ZebWorld::GetHouseMacroObject(const Symbol& houseID) const
{
    const TownHouse* entry = FindTownHouse(houseID);
    return entry ? entry->m_MacroObjectType : Symbol();
}

// ---- Attribute grid -------------------------------------------------------

bool ZebWorld::IsWorldTileWalkable(const Tile& tile) const
{
    const uint32_t bits = GetAttribute(tile);
    return (bits & kAttributeBlockedMask) != kAttributeBlockedMask && (bits & kAttributeBlocked) == 0 &&
           (bits & kAttributeWalkTap) == 0;
}

bool ZebWorld::IsWorldPointWalkable(const Point3& point) const
{
    return IsWorldTileWalkable(WorldToTile(point));
}

TownCarObject* ZebWorld::GetTownCarWithZebIn(ZebObject* /*zeb*/) const
{
    return nullptr;
}

// ---- Storeys --------------------------------------------------------------

int32_t ZebWorld::GetTopFloor() const
{
    for (int32_t storey = int32_t(m_AttributeLayers.size()) - 1; storey > 0; --storey) {
        if (m_AttributeLayers[size_t(storey)])
            return storey;
    }
    return 0;
}

void ZebWorld::SetCurrentFloor(int32_t storey)
{
    m_CurrentFloor = std::clamp(storey, 0, GetTopFloor());
}

void ZebWorld::UpdateFloorFromPosition(const Vector3& position)
{
    SetCurrentFloor(WorldToFloor(position.getY()));
}

// ---- Camera ---------------------------------------------------------------

void ZebWorld::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height)
{
    m_ViewportX = x;
    m_ViewportY = y;
    m_ViewportWidth = width;
    m_ViewportHeight = height;
}

void ZebWorld::SetGameCamera(const std::shared_ptr<gamecamera::Camera>& camera)
{
    ClearGameCamera();
    m_GameCamera = camera;
}

void ZebWorld::ClearGameCamera()
{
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

void ZebWorld::ApplyCameraMode(int mode)
{
    if (mode < 0 || mode >= kZebWorldCameraModeCount || !m_GameCamera)
        return;
    const char* const* names = kZebWorldCameraModeNames[mode];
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
    // A camera file without the mode's boom keeps the base height at 0
    // rather than reading a controller that is not there.
    m_SavedBoomHeight = m_BoomSpline ? m_BoomSpline->m_Points[1].getY() : 0.0f;
}

math::AABB ZebWorld::GetCurrentCameraBoundingBox() const
{
    float half = kZebWorldLotBox;
    float centreX = 0.0f;
    if (m_Macromap) {
        half = kZebWorldTownBox;
    } else if (const std::shared_ptr<HouseRecord> record = GetHouseRecord()) {
        if (record->GetLotWidth() > kZebWorldLargeLotTiles || record->GetLotHeight() > kZebWorldLargeLotTiles)
            half = kZebWorldLargeLotBox;
        if (record->GetLotWidth() > kZebWorldLargeLotTiles)
            centreX = kZebWorldLargeLotCentreX;
    }
    const float floorY = FloorToWorldY(m_CurrentFloor);
    return math::AABB(Vector3(centreX - half, floorY - kZebWorldBoxHeight, -half),
                      Vector3(centreX + half, floorY + kZebWorldBoxHeight, half));
}

// ---- Picking --------------------------------------------------------------

CameraRay ZebWorld::GetCameraPickingRay(int32_t x, int32_t y) const
{
    float ndcX = 0.0f;
    float ndcY = 0.0f;
    if (m_ViewportWidth > 0 && m_ViewportHeight > 0) {
        ndcX = 2.0f * float(x - m_ViewportX) / float(m_ViewportWidth) - 1.0f;
        ndcY = 1.0f - 2.0f * float(y - m_ViewportY) / float(m_ViewportHeight);
    }
    const Matrix4 projection = Matrix4::perspective(kZebWorldCameraFovY, ZebWorldAspect(m_ViewportWidth, m_ViewportHeight),
                                                    kZebWorldCameraNear, kZebWorldCameraFar);
    const Matrix4 cameraToWorld = ZebWorldCameraToWorld();
    const Vector3 right = cameraToWorld.getCol0().getXYZ();
    const Vector3 up = cameraToWorld.getCol1().getXYZ();
    const Vector3 back = cameraToWorld.getCol2().getXYZ();
    CameraRay ray;
    ray.m_Start = Point3(cameraToWorld.getCol3().getXYZ());
    ray.m_Direction = right * (ndcX / projection.getCol0().getX()) + up * (ndcY / projection.getCol1().getY()) - back;
    ray.m_Near = 0.0f;
    ray.m_Far = std::numeric_limits<float>::max();
    return ray;
}

Point3 ZebWorld::FloorPointOnRay(float& distance, int32_t x, int32_t y, int32_t storey) const
{
    const CameraRay ray = GetCameraPickingRay(x, y);
    const float d = ray.m_Direction.getY();
    if (std::fabs(d) < kZebWorldLevelRay) {
        distance = 0.0f;
        return ray.m_Start;
    }
    distance = (FloorToWorldY(storey) - ray.m_Start.getY()) / d;
    return ray.GetPoint(distance);
}

Point3 ZebWorld::CoordScreenToWorld(int32_t x, int32_t y) const
{
    float distance = 0.0f;
    return FloorPointOnRay(distance, x, y, m_CurrentFloor);
}

Point3 ZebWorld::CoordScreenToWorld(float& distance, int32_t x, int32_t y) const
{
    return FloorPointOnRay(distance, x, y, m_CurrentFloor);
}

Point3 ZebWorld::CoordScreenToWorldAtFloor(int32_t x, int32_t y, int32_t storey) const
{
    float distance = 0.0f;
    return FloorPointOnRay(distance, x, y, storey);
}

Point3 ZebWorld::CoordWorldToScreen(const Point3& point) const
{
    const Matrix4 projection = Matrix4::perspective(kZebWorldCameraFovY, ZebWorldAspect(m_ViewportWidth, m_ViewportHeight),
                                                    kZebWorldCameraNear, kZebWorldCameraFar);
    const Matrix4 worldToCamera = Matrix4::lookAt(kZebWorldCameraEye, kZebWorldCameraTarget, Vector3(0.0f, 1.0f, 0.0f));
    const Vector4 clip = projection * (worldToCamera * Vector4(point));
    // A point in the camera's own plane has no screen position; it lands on
    // the centre rather than dividing by zero.
    const float w = clip.getW() != 0.0f ? clip.getW() : 1.0f;
    const float screenX = float(m_ViewportX + m_ViewportWidth / 2) + float(m_ViewportWidth) * (clip.getX() / w) * 0.5f;
    const float screenY = float(m_ViewportY + m_ViewportHeight / 2) - float(m_ViewportHeight) * (clip.getY() / w) * 0.5f;
    return Point3(screenX, screenY, clip.getZ() + kZebWorldCameraNear);
}

Matrix4 ZebWorld::FixedCameraToWorld()
{
    return ZebWorldCameraToWorld();
}

} // namespace qf::app
