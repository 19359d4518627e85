// The build-mode camera: an eased zoom between two levels, an eased glide of
// the look-at point, a pan while a drag nears the edge of the view, and the
// sideways shift that makes room for the phone list. All of it works through
// the game camera's current profile: its dolly (the look-at point) and its
// offset (how far the camera stands back).
#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeLayer.h"

#include "game/IGameApplication.h"
#include "game/ISceneGame.h"
#include "symbols/Tweaks.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/gamecamera/Camera.h"
#include "worldview/ui/gamecamera/CameraProfile.h"
#include "worldview/ui/gamecamera/DollyController.h"
#include "worldview/ui/gamecamera/Frustum.h"
#include "worldview/ui/gamecamera/OffsetController.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace qf::app {
namespace {

using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

// Both animations run 225 ms and end on the first update past 224 ms.
constexpr float kCameraAnimationLength = 225.0f;
constexpr int32_t kCameraAnimationEnd = 224;
constexpr float kCameraZoomInBlend = 0.5f;
constexpr float kCameraZoomOutBlend = 1.0f;
constexpr float kCameraZoomedOutAbove = 0.75f;
// How far inside the central half a point kept on screen lands.
constexpr float kCameraKeepOnScreenMargin = 50.0f;

// The smooth ease u^3 (6u^2 - 15u + 10) over the animation's elapsed time.
float CameraEase(int32_t elapsedMs)
{
    const float u = std::clamp(float(elapsedMs) * (1.0f / kCameraAnimationLength), 0.0f, 1.0f);
    return u * u * u * (u * (6.0f * u - 15.0f) + 10.0f);
}

std::shared_ptr<gamecamera::CameraProfile> CurrentCameraProfile(const ZebWorld* world)
{
    if (world == nullptr || !world->GetGameCamera())
        return nullptr;
    return world->GetGameCamera()->GetProfile();
}

template <class T>
std::shared_ptr<T> CurrentCameraController(const ZebWorld* world)
{
    const std::shared_ptr<gamecamera::CameraProfile> profile = CurrentCameraProfile(world);
    return profile ? profile->GetController<T>() : nullptr;
}

// How far a point lies towards one plane of an opposite pair: 0 midway, near 1
// at a plane, above 1 past it. Nothing (a negative answer) when the larger
// distance is not positive: a point at zero distance from both planes would
// divide 0 by 0, and one on a plane and past the other by 0.
float CameraEdgeRatio(float first, float second)
{
    const float larger = std::max(first, second);
    if (!(larger > 0.0f))
        return -1.0f;
    return 1.0f - std::min(first, second) / larger;
}

// How strongly a ratio beyond the threshold pans: 0 to 1 across the edge band (more
// past the plane); 0 for a ratio within the threshold and for a threshold of
// 1 or more, whose band is empty.
float CameraEdgeStrength(float ratio, float threshold)
{
    if (!(threshold < 1.0f) || !(ratio > threshold))
        return 0.0f;
    const float strength = (ratio - threshold) / (1.0f - threshold);
    return std::isfinite(strength) ? strength : 0.0f;
}

float CameraPlaneDistance(const gamecamera::Frustum& frustum, int plane, const Point3& point)
{
    const Vector4& p = frustum.GetPlane(plane);
    return p.getX() * point.getX() + p.getY() * point.getY() + p.getZ() * point.getZ() + p.getW();
}

} // namespace

void BuildMode::SetBuildModeCamera(bool on)
{
    if (m_World == nullptr || !m_World->GetGameCamera())
        return;
    const std::shared_ptr<gamecamera::CameraProfile>& profile =
        on ? m_World->GetBuildProfile() : m_World->GetModeProfile();
    m_World->GetGameCamera()->SetProfile(profile, m_Scene ? m_Scene->GetCameraTransition() : nullptr);
}

void BuildMode::AdjustZoomLevel(bool zoomIn)
{
    // A second request for the level being animated to changes nothing.
    if (m_Zooming && m_ZoomedIn == zoomIn)
        return;
    m_ZoomedIn = zoomIn;
    m_Zooming = true;
    m_ZoomTo = zoomIn ? kCameraZoomInBlend : kCameraZoomOutBlend;
    const std::shared_ptr<gamecamera::OffsetController> offset =
        CurrentCameraController<gamecamera::OffsetController>(m_World);
    m_ZoomFrom = offset ? offset->m_Weight : m_ZoomTo;
    m_ZoomTime = 0;
}

void BuildMode::UpdateCameraZoom(int32_t ms)
{
    if (!m_Zooming)
        return;
    m_ZoomTime += ms;
    if (const std::shared_ptr<gamecamera::OffsetController> offset =
            CurrentCameraController<gamecamera::OffsetController>(m_World))
        offset->m_Weight = m_ZoomFrom + (m_ZoomTo - m_ZoomFrom) * CameraEase(m_ZoomTime);
    if (m_ZoomTime > kCameraAnimationEnd)
        m_Zooming = false;
}

bool BuildMode::IsZoomedOut() const
{
    if (m_World == nullptr || !m_World->GetBuildOffset())
        return false;
    return m_World->GetBuildOffset()->m_Weight > kCameraZoomedOutAbove;
}

bool BuildMode::IsCurrentCategoryZoomOutOnly() const
{
    return m_Layer != nullptr && m_Layer->IsCurrentCategoryZoomOutOnly();
}

Point3 BuildMode::GetCameraLookAt() const
{
    if (const std::shared_ptr<gamecamera::DollyController> dolly =
            CurrentCameraController<gamecamera::DollyController>(m_World))
        return dolly->m_Target;
    if (m_World != nullptr && m_World->GetGameCamera())
        return m_World->GetGameCamera()->GetCurrentData().m_Position;
    return Point3(0.0f, 0.0f, 0.0f);
}

void BuildMode::GetCameraViewSize(float& width, float& height, bool ofApplication) const
{
    int32_t w = 0;
    int32_t h = 0;
    if (ofApplication) {
        if (const IGameApplication* application = GetApplication()) {
            w = application->GetWidth();
            h = application->GetHeight();
        }
    } else if (m_PlacedScene != nullptr) {
        w = m_PlacedScene->GetGameLayerWidth();
        h = m_PlacedScene->GetGameLayerHeight();
    }
    // Without an answer the world's viewport, as picking does.
    if ((w <= 0 || h <= 0) && m_World != nullptr) {
        w = m_World->GetViewportWidth();
        h = m_World->GetViewportHeight();
    }
    width = float(std::max(0, w));
    height = float(std::max(0, h));
}

void BuildMode::SetCameraTarget(const Point3& target, bool keepOnScreen)
{
    const Point3 current = GetCameraLookAt();
    if (!keepOnScreen || m_World == nullptr) {
        m_CameraTarget = target;
    } else {
        const Point3 screen = m_World->CoordWorldToScreen(target);
        float width = 0.0f;
        float height = 0.0f;
        GetCameraViewSize(width, height, false);
        const float sx = screen.getX();
        const float sy = screen.getY();
        // Without a view nothing can be brought onto it: the camera stays.
        if (width <= 0.0f || height <= 0.0f ||
            (sx > 0.25f * width && sx < 0.75f * width && sy > 0.25f * height && sy < 0.75f * height)) {
            m_CameraTarget = current;
        } else {
            const auto wanted = [](float s, float size) {
                if (s <= 0.25f * size)
                    return 0.25f * size + kCameraKeepOnScreenMargin;
                if (s >= 0.75f * size)
                    return 0.75f * size - kCameraKeepOnScreenMargin;
                return s;
            };
            const Point3 under = m_World->CoordScreenToWorldAtFloor(
                int32_t(wanted(sx, width)), int32_t(wanted(sy, height)), WorldToFloor(target.getY()));
            m_CameraTarget = current + (target - under);
        }
    }
    m_CameraStart = current;
    m_CameraMoveTime = 0;
    m_CameraMoving = true;
}

void BuildMode::UpdateCameraMovement(int32_t ms)
{
    if (!m_CameraMoving)
        return;
    m_CameraMoveTime += ms;
    if (const std::shared_ptr<gamecamera::DollyController> dolly =
            CurrentCameraController<gamecamera::DollyController>(m_World)) {
        const Point3 position = m_CameraStart + (m_CameraTarget - m_CameraStart) * CameraEase(m_CameraMoveTime);
        dolly->ResetTargetPosition(position, false, false);
    }
    if (m_CameraMoveTime > kCameraAnimationEnd)
        m_CameraMoving = false;
}

Point3 BuildMode::GetCameraTarget() const
{
    return m_CameraMoving ? m_CameraTarget : GetCameraLookAt();
}

void BuildMode::MoveCameraTowardsInteractionPoint(int32_t ms, const Point3& point)
{
    if (m_World == nullptr || !m_World->GetGameCamera())
        return;
    const std::shared_ptr<gamecamera::DollyController> dolly =
        CurrentCameraController<gamecamera::DollyController>(m_World);
    if (!dolly)
        return;
    const gamecamera::Frustum& frustum = m_World->GetGameCamera()->GetFrustum();
    // The four side planes as two opposite pairs: the first pans along x, the
    // second along z.
    const float a1 = CameraPlaneDistance(frustum, gamecamera::Frustum::kTop, point);
    const float a2 = CameraPlaneDistance(frustum, gamecamera::Frustum::kBottom, point);
    const float b1 = CameraPlaneDistance(frustum, gamecamera::Frustum::kRight, point);
    const float b2 = CameraPlaneDistance(frustum, gamecamera::Frustum::kLeft, point);
    const float threshold = Tweaks::BUILDMODE_CAMERA_SCROLL_THRESHOLD;
    const float step = Tweaks::BUILDMODE_CAMERA_SPEED * (float(ms) * 0.001f);
    const float kx = CameraEdgeStrength(CameraEdgeRatio(a1, a2), threshold);
    const float kz = CameraEdgeStrength(CameraEdgeRatio(b1, b2), threshold);
    Point3 moved = dolly->m_Target;
    moved.setX(moved.getX() + (a1 > a2 ? 1.0f : -1.0f) * kx * kx * kx * step);
    moved.setZ(moved.getZ() + (b1 > b2 ? 1.0f : -1.0f) * kz * step);
    dolly->ResetTargetPosition(moved, false, false);
}

void BuildMode::UpdateCameraForIPhoneListComingOn()
{
    if (m_PhoneListShift || m_World == nullptr)
        return;
    float width = 0.0f;
    float height = 0.0f;
    GetCameraViewSize(width, height, true);
    SetCameraTarget(m_World->CoordScreenToWorld(int32_t(width * 0.75f), int32_t(height * 0.5f)), false);
    m_PhoneListShift = true;
}

Point3 BuildMode::UpdateCameraForIPhoneListGoingOff()
{
    if (m_World == nullptr)
        return Point3(0.0f, 0.0f, 0.0f);
    float width = 0.0f;
    float height = 0.0f;
    GetCameraViewSize(width, height, true);
    if (!m_PhoneListShift)
        return m_World->CoordScreenToWorld(int32_t(width * 0.5f), int32_t(height * 0.5f));
    const Point3 point = m_World->CoordScreenToWorld(int32_t(width * 0.25f), int32_t(height * 0.5f));
    SetCameraTarget(point, false);
    m_PhoneListShift = false;
    return point;
}

} // namespace qf::app
