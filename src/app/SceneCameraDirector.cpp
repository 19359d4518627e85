// The game scene's camera: zoom limits, look-at and follow through the
// follow filter, profile changes, the intro's animated camera and the
// navigation gestures.
#include "app/SceneGame.h"

#include "app/Application.h"
#include "app/Tier.h"
#include "buildmode/live/BuildMode.h"
#include "notifications/ui/GameLayer.h"
#include "people/live/ZebObject.h"
#include "qf/LogBuffer.h"
#include "qf/Timestep.h"
#include "qf/math/AABB.h"
#include "savegame/SaveGame.h"
#include "symbols/Tweaks.h"
#include "world/live/AnimData3D.h"
#include "world/live/MapObject.h"
#include "worldgrid/ZebWorld.h"
#include "worldview/ui/gamecamera/BoomSplineController.h"
#include "worldview/ui/gamecamera/Camera.h"
#include "worldview/ui/gamecamera/DollyController.h"
#include "worldview/ui/gamecamera/GameCameraAnimating.h"
#include "worldview/ui/gamecamera/OffsetController.h"
#include "worldview/ui/gamecamera/PitchController.h"
#include "worldview/ui/gamecamera/YawController.h"

#include <algorithm>
#include <cmath>

namespace qf::app {

using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

namespace {

// The share of the zoom range that build mode keeps back from the closest
// zoom while the camera is not on the build profile.
constexpr float kCameraBuildZoomRaise = 0.25f;
// Two fingers closer than this turn the camera far more slowly.
constexpr float kCameraCloseFingers = 2.0f;
constexpr float kCameraDeadZoneDamping = 8.0f;
constexpr float kCameraCloseFingersDamping = 24.0f;
constexpr float kCameraLookAtHeight = 32.0f;
constexpr int32_t kCameraIntroFarDistance = 50000;

float CameraFingerDistance(const GameInputPoint& a, const GameInputPoint& b)
{
    const float dx = float(a.m_X) - float(b.m_X);
    const float dy = float(a.m_Y) - float(b.m_Y);
    return std::sqrt(dx * dx + dy * dy);
}

float CameraFingerAngle(const GameInputPoint& first, const GameInputPoint& second)
{
    return std::atan2(float(second.m_Y) - float(first.m_Y), float(second.m_X) - float(first.m_X));
}

} // namespace

// ---- zoom -----------------------------------------------------------------

bool SceneGame::UsesLargeScreenZoomLevels() const
{
    Application* application = Application::Get();
    return application && application->GetTier().UseIPadZoomLevels();
}

bool SceneGame::IsGameModeFading() const
{
    const GameLayer* layer = GameLayer::GetInstance();
    return layer && layer->IsChangingGameMode() &&
           ((layer->GetGameMode() | layer->GetTargetGameMode()) & GameLayer::kGameModeFade) != 0;
}

float SceneGame::GetCameraMaxZoom() const
{
    if (UsesLargeScreenZoomLevels())
        return IsMapMode() ? Tweaks::CAMERA_MAX_ZOOM_MAP_IPAD : Tweaks::CAMERA_MAX_ZOOM_IPAD;
    if (m_BuildMode && m_BuildMode->IsActive())
        return Tweaks::CAMERA_MAX_ZOOM_BUILD_MODE_IPHONE;
    return IsMapMode() ? Tweaks::CAMERA_MAX_ZOOM_MAP_IPHONE : Tweaks::CAMERA_MAX_ZOOM_IPHONE;
}

float SceneGame::GetCameraMinZoom() const
{
    const bool buildActive = m_BuildMode && m_BuildMode->IsActive();
    float minimum = 0.0f;
    if (UsesLargeScreenZoomLevels())
        minimum = IsMapMode() ? Tweaks::CAMERA_MIN_ZOOM_MAP_IPAD : Tweaks::CAMERA_MIN_ZOOM_IPAD;
    else if (buildActive)
        minimum = Tweaks::CAMERA_MIN_ZOOM_BUILD_MODE_IPHONE;
    else
        minimum = IsMapMode() ? Tweaks::CAMERA_MIN_ZOOM_MAP_IPHONE : Tweaks::CAMERA_MIN_ZOOM_IPHONE;
    if (buildActive && !IsBuildProfileCurrent())
        minimum += (GetCameraMaxZoom() - minimum) * kCameraBuildZoomRaise;
    return minimum;
}

float SceneGame::GetZoom() const
{
    const gamecamera::BoomSplineController* boom = m_ZebWorld ? m_ZebWorld->GetBoomSpline().get() : nullptr;
    if (IsGameModeFading() || !boom)
        return 0.0f;
    return boom->m_SplineTime;
}

void SceneGame::SetZoom(float zoom)
{
    gamecamera::BoomSplineController* boom = m_ZebWorld ? m_ZebWorld->GetBoomSpline().get() : nullptr;
    if (IsGameModeFading() || !boom)
        return;
    boom->m_SplineTime = std::clamp(zoom, 0.0f, 1.0f);
}

bool SceneGame::IsBuildProfileCurrent() const
{
    return m_GameCamera && m_ZebWorld && m_GameCamera->GetProfile() &&
           m_GameCamera->GetProfile() == m_ZebWorld->GetBuildProfile();
}

// ---- the camera and its frustum ---------------------------------------------

void SceneGame::InitCamera()
{
    if (!m_GameCamera)
        m_GameCamera = std::make_shared<gamecamera::Camera>(GetCameraFilePath());
    m_CameraTransition.m_Elapsed = kLookAtSeconds;
    m_CameraTransition.m_Duration = kLookAtSeconds;
    if (m_ZebWorld)
        m_ZebWorld->SetGameCamera(m_GameCamera);
}

gamecamera::Frustum SceneGame::GetCameraFrustum() const
{
    if (m_IntroCamera)
        return m_IntroCamera->GetFrustum();
    return m_GameCamera ? m_GameCamera->GetFrustum() : gamecamera::Frustum();
}

bool SceneGame::IsPointInCameraFrustum(const Point3& point) const
{
    return GetCameraFrustum().TestPoint(point, 0.0f);
}

void SceneGame::SnapCameraPosition()
{
    if (gamecamera::DollyController* dolly = m_ZebWorld ? m_ZebWorld->GetDolly().get() : nullptr)
        dolly->ResetTargetPosition(dolly->m_Target, true, false);
}

void SceneGame::ResetCameraVelocity()
{
    if (!m_ZebWorld)
        return;
    if (gamecamera::DollyController* dolly = m_ZebWorld->GetDolly().get())
        dolly->ResetTargetPosition(dolly->m_Position, true, false);
    // The turn stops where it is: no step left to coast on.
    if (gamecamera::YawController* yaw = m_ZebWorld->GetYaw().get())
        yaw->m_PreviousRotation = yaw->m_Rotation;
}

// ---- look-at and follow -----------------------------------------------------

void SceneGame::CalcCameraDest()
{
    gamecamera::OffsetController* offset = m_ZebWorld ? m_ZebWorld->GetOffset().get() : nullptr;
    if (!m_CameraTarget || !offset)
        return;
    const Point3 target = m_CameraTarget->GetCameraFollowPosition();
    m_FollowFilter.GetAxis(0).SetTargetValue(target.getX(), kFollowSeconds);
    m_FollowFilter.GetAxis(1).SetTargetValue(target.getY(), kFollowSeconds);
    m_FollowFilter.GetAxis(2).SetTargetValue(target.getZ(), kFollowSeconds);
    const Vector3 filtered(m_FollowFilter.GetAxis(0).GetValue(), m_FollowFilter.GetAxis(1).GetValue(),
                           m_FollowFilter.GetAxis(2).GetValue());
    m_ZebWorld->UpdateFloorFromPosition(filtered);
    offset->m_Offset = filtered;
}

void SceneGame::SetCameraLookAt(MapObject* object)
{
    MapObject* previous = m_CameraTarget;
    m_CameraTarget = object;
    const bool keepBuild = m_State == kStateBuildMode && IsBuildProfileCurrent();
    if (!object) {
        if (!previous)
            return;
        m_CameraTransition.m_Elapsed = 0.0f;
        gamecamera::OffsetController* offset = m_ZebWorld ? m_ZebWorld->GetOffset().get() : nullptr;
        if (!offset)
            return;
        if (!keepBuild) {
            if (gamecamera::DollyController* dolly = m_ZebWorld->GetDolly().get())
                dolly->ResetTargetPosition(Point3(offset->m_Offset), true, true);
        }
        m_CameraTransition.m_Elapsed = kLookBackSeconds;
        m_CameraTransition.m_Duration = kLookBackSeconds;
        if (m_GameCamera)
            m_GameCamera->SetProfile(keepBuild ? m_ZebWorld->GetBuildProfile() : m_ZebWorld->GetModeProfile(),
                                     &m_CameraTransition);
        return;
    }
    m_CameraTransition.m_Elapsed = kLookAtSeconds;
    m_CameraTransition.m_Duration = kLookAtSeconds;
    if (m_GameCamera && m_ZebWorld)
        m_GameCamera->SetProfile(keepBuild ? m_ZebWorld->GetBuildProfile() : m_ZebWorld->GetFocusProfile(),
                                 &m_CameraTransition);
    const Point3 position = object->GetCameraFollowPosition();
    m_FollowFilter.GetAxis(0).Reset(position.getX());
    m_FollowFilter.GetAxis(1).Reset(position.getY());
    m_FollowFilter.GetAxis(2).Reset(position.getZ());
    if (m_ZebWorld)
        m_ZebWorld->UpdateFloorFromPosition(Vector3(position));
    CalcCameraDest();
}

void SceneGame::SetCameraFollow(MapObject* object)
{
    if (IsContextMenuOpen())
        return;
    ClearFocusObject();
    SetCameraLookAt(nullptr);
    SetCameraLookAt(object);
    if (!object)
        return;
    const Point3 position = object->GetCameraFollowPosition();
    if (m_ZebWorld)
        m_ZebWorld->UpdateFloorFromPosition(Vector3(position));
    m_FollowFilter.GetAxis(0).SetTargetValue(position.getX(), 0.0f);
    m_FollowFilter.GetAxis(1).SetTargetValue(position.getY(), 0.0f);
    m_FollowFilter.GetAxis(2).SetTargetValue(position.getZ(), 0.0f);
}

void SceneGame::SetCameraLookAtPoint(float x, float z)
{
    gamecamera::DollyController* dolly = m_ZebWorld ? m_ZebWorld->GetDolly().get() : nullptr;
    if (!dolly)
        return;
    const float y = ZebWorld::FloorToWorldY(m_ZebWorld->GetCurrentFloor()) + kCameraLookAtHeight;
    dolly->ResetTargetPosition(Point3(x, y, z), false, false);
}

void SceneGame::SetFindMyZebCameraLookat()
{
    m_CameraTransition.m_Elapsed = 0.0f;
    const std::shared_ptr<SaveGame> save = GetSceneSaveGame();
    ZebObject* player = save ? GetZeb(save->GetPlayerZeb()) : nullptr;
    if (!player || !m_ZebWorld)
        return;
    const gamecamera::DollyController* dolly = m_ZebWorld->GetDolly().get();
    if (gamecamera::OffsetController* offset = m_ZebWorld->GetOffset().get(); offset && dolly)
        offset->m_Offset = Vector3(dolly->m_Position);
    FocusCameraOnPosition(player->GetPos());
    SetCameraFollow(player);
}

void SceneGame::FocusCameraOnPosition(const Point3& position)
{
    if (!m_ZebWorld)
        return;
    if (m_GameCamera)
        m_GameCamera->SetProfile(m_ZebWorld->GetFocusProfile(), nullptr);
    if (gamecamera::DollyController* dolly = m_ZebWorld->GetDolly().get())
        dolly->ResetTargetPosition(position, true, true);
    m_CameraTransition.m_Elapsed = kLookAtSeconds;
    m_CameraTransition.m_Duration = kLookAtSeconds;
    if (m_GameCamera)
        m_GameCamera->SetProfile(m_ZebWorld->GetModeProfile(), &m_CameraTransition);
}

bool SceneGame::ContinueIntroCamera()
{
    if (!m_IntroCamera)
        return false;
    m_IntroCamera->SetAnimSpeed(gamecamera::GameCameraAnimating::kAnimSpeedNormal);
    return true;
}

// ---- the intro's camera and the frame ---------------------------------------

std::shared_ptr<AnimData3D> SceneGame::LoadIntroAnimData(const std::string& /*path*/)
{
    return std::make_shared<AnimData3D>();
}

void SceneGame::StartAnimatingCamera(const char* file)
{
    m_IntroCamera = std::make_shared<gamecamera::GameCameraAnimating>(file ? file : "");
    const float height = float(m_ViewportHeight);
    m_IntroCamera->SetAspectRatio(height != 0.0f ? float(m_ViewportWidth) / height : 0.0f);
    m_IntroCamera->SetFarDistance(kCameraIntroFarDistance);
    m_IntroAnimData = LoadIntroAnimData(m_IntroCamera->GetAnimDataPath());
}

void SceneGame::FireIntroEvents(int32_t fromFrame, int32_t toFrame)
{
    if (!m_IntroCamera || !m_IntroAnimData)
        return;
    const AnimData3D::Channel* channel = m_IntroAnimData->GetChannel(m_IntroCamera->GetAnimName());
    if (!channel)
        return;
    for (const AnimData3D::Event& event : channel->m_Events) {
        if (event.m_Frame >= fromFrame && event.m_Frame < toFrame)
            OnIntroCameraEvent(event.m_Name);
    }
}

void SceneGame::UpdateCamera(int32_t ms)
{
    const float seconds = float(ms) * 0.001f;
    m_FollowFilter.Update(seconds);
    if (m_CameraTarget)
        CalcCameraDest();
    if (m_ZebWorld) {
        if (gamecamera::BoomSplineController* boom = m_ZebWorld->GetBoomSpline().get())
            boom->m_Points[1].setY(m_ZebWorld->GetSavedBoomHeight());
        if (gamecamera::DollyController* dolly = m_ZebWorld->GetDolly().get()) {
            const math::AABB box = m_ZebWorld->GetCurrentCameraBoundingBox();
            dolly->SetBounds(Point3(box.m_Min), Point3(box.m_Max));
        }
    }
    if (m_IntroCamera) {
        const int32_t frameLength = std::max(1, m_IntroCamera->GetFrameLength());
        const int32_t fromFrame = m_IntroCamera->GetAnimTime() / frameLength;
        m_IntroCamera->Update(Timestep(ms));
        const int32_t toFrame = m_IntroCamera->GetAnimTime() / frameLength;
        if (m_StateAfterLoading == kStateTownmapIntro)
            FireIntroEvents(fromFrame, toFrame);
    } else if (m_GameCamera) {
        m_GameCamera->Update(seconds);
    }
    if (m_ZebWorld)
        m_ZebWorld->UpdateCameraPos(ms);
}

// ---- navigation -------------------------------------------------------------

void SceneGame::ProcessInputCameraNavigation(int32_t code, const GameInputEventArg& arg)
{
    if (m_State == kStateTownmapIntro || code > kInputThreeFingerDragEnd)
        return;
    switch (code) {
    case kInputPress:
        if (gamecamera::YawController* yaw = m_ZebWorld ? m_ZebWorld->GetYaw().get() : nullptr)
            yaw->m_AutoRotate = false;
        break;
    case kInputRelease:
        if (gamecamera::DollyController* dolly = m_ZebWorld ? m_ZebWorld->GetDolly().get() : nullptr)
            dolly->CalculateTargetFromVelocity();
        break;
    case kInputDragStart:
        SetCameraLookAt(nullptr);
        break;
    case kInputDragUpdate: {
        if (m_NavigationCooldown > 0)
            break;
        SetCameraLookAt(nullptr);
        ResetCameraVelocity();
        gamecamera::DollyController* dolly = m_ZebWorld ? m_ZebWorld->GetDolly().get() : nullptr;
        if (!dolly)
            break;
        const GameInputPointerTrack& track = arg.m_Tracks[0];
        const Point3 from = m_ZebWorld->CoordScreenToWorld(track.m_Points[1].m_X, track.m_Points[1].m_Y);
        const Point3 to = m_ZebWorld->CoordScreenToWorld(track.m_Points[2].m_X, track.m_Points[2].m_Y);
        const Point3 target = dolly->m_Target - (to - from);
        // The camera stops under an open menu but does not move.
        if (IsContextMenuOpen())
            break;
        dolly->ResetTargetPosition(target, true, false);
        break;
    }
    case kInputTwoFingerDragStart:
    case kInputThreeFingerDragStart:
        SetCameraLookAt(nullptr);
        ResetCameraVelocity();
        m_GestureMode = kGestureNone;
        break;
    case kInputTwoFingerDragUpdate:
        NavigateTwoFingers(arg);
        break;
    case kInputTwoFingerDragEnd:
        m_GestureMode = kGestureNone;
        m_NavigationCooldown = kNavigationCooldownMs;
        break;
    case kInputThreeFingerDragUpdate:
        if (m_BuildMode && m_BuildMode->IsActive() && m_BuildMode->IsZoomedOut())
            break;
        SetCameraLookAt(nullptr);
        ResetCameraVelocity();
        break;
    case kInputThreeFingerDragEnd:
        m_GestureMode = kGestureNone;
        PointerReset();
        break;
    default:
        break;
    }
}

void SceneGame::NavigateTwoFingers(const GameInputEventArg& arg)
{
    const bool keepBuild = IsBuildProfileCurrent();
    SetCameraLookAt(nullptr);
    ResetCameraVelocity();
    const bool pitched = PitchByDrag(arg);
    const auto& first = arg.m_Tracks[0].m_Points;
    const auto& second = arg.m_Tracks[1].m_Points;
    const float sep0 = CameraFingerDistance(first[0], second[0]);
    const float sep1 = CameraFingerDistance(first[1], second[1]);
    const float sep2 = CameraFingerDistance(first[2], second[2]);
    const float pinch = ((sep0 - sep2) + (sep2 - sep1)) * Tweaks::CAMERA_BOOM_FUDGE;
    if (keepBuild) {
        gamecamera::OffsetController* build = m_ZebWorld ? m_ZebWorld->GetBuildOffset().get() : nullptr;
        if (build && !pitched)
            build->m_Weight = std::clamp(build->m_Weight + pinch, build->m_MinWeight, build->m_MaxWeight);
    } else if (!pitched) {
        ZoomByPinch(pinch);
    }
    RotateByTwist(arg);
}

bool SceneGame::PitchByDrag(const GameInputEventArg& arg)
{
    gamecamera::PitchController* pitch = m_ZebWorld ? m_ZebWorld->GetPitch().get() : nullptr;
    if (!pitch || (m_GestureMode != kGestureNone && m_GestureMode != kGesturePitching) ||
        m_ZebWorld->IsDebugCameraStateToggled())
        return false;
    const auto& first = arg.m_Tracks[0].m_Points;
    const auto& second = arg.m_Tracks[1].m_Points;
    const float dy1 = float(first[2].m_Y) - float(first[1].m_Y);
    const float dy2 = float(second[2].m_Y) - float(second[1].m_Y);
    const bool together = (dy1 > 0.0f && dy2 > 0.0f) || (dy1 < 0.0f && dy2 < 0.0f);
    if (!together || m_CameraMode != kCamModeRemoveFingers)
        return false;
    m_GestureMode = kGesturePitching;
    pitch->m_Pitch = std::clamp(pitch->m_Pitch + (dy1 + dy2) * 0.5f * Tweaks::CAMERA_PITCH_FUDGE * 180.0f,
                                pitch->m_Min, pitch->m_Max);
    return true;
}

void SceneGame::ZoomByPinch(float pinch)
{
    gamecamera::BoomSplineController* boom = m_ZebWorld ? m_ZebWorld->GetBoomSpline().get() : nullptr;
    if (!boom || m_ZebWorld->IsDebugCameraStateToggled() ||
        (m_GestureMode != kGestureNone && m_GestureMode != kGestureZooming) || m_CameraMode == kCamModeZoomSlider ||
        (m_BuildMode && m_BuildMode->IsActive() && IsBuildCategoryZoomOutOnly()))
        return;
    float divisor = 1.0f;
    if (std::fabs(pinch) < Tweaks::CAMERA_ZOOM_DEADZONE * 0.001f)
        divisor = kCameraDeadZoneDamping;
    else if (m_CameraMode == kCamModeRemoveFingers)
        m_GestureMode = kGestureZooming;
    const float zoom = std::clamp(boom->m_SplineTime + pinch / divisor, 0.0f, 1.0f);
    const float minimum = GetCameraMinZoom();
    const float maximum = GetCameraMaxZoom();
    const float before = boom->m_SplineTime;
    boom->m_SplineTime = zoom < minimum ? minimum : std::min(zoom, maximum);
    if (boom->m_SplineTime != before)
        log::info.GetStream() << "SceneGame: camera zoom " << boom->m_SplineTime << " within [" << minimum << ", "
                              << maximum << "]\n";
}

void SceneGame::RotateByTwist(const GameInputEventArg& arg)
{
    gamecamera::YawController* yaw = m_ZebWorld ? m_ZebWorld->GetYaw().get() : nullptr;
    if (!yaw || m_ZebWorld->IsDebugCameraStateToggled() ||
        (m_GestureMode != kGestureNone && m_GestureMode != kGestureRotating))
        return;
    const auto& first = arg.m_Tracks[0].m_Points;
    const auto& second = arg.m_Tracks[1].m_Points;
    const float turn = CameraFingerAngle(first[2], second[2]) - CameraFingerAngle(first[1], second[1]);
    float divisor = 1.0f;
    if (std::fabs(turn) < Tweaks::CAMERA_ROTATE_DEADZONE * 0.01f)
        divisor = kCameraDeadZoneDamping;
    else if (m_CameraMode == kCamModeRemoveFingers)
        m_GestureMode = kGestureRotating;
    if (CameraFingerDistance(first[2], second[2]) < kCameraCloseFingers)
        divisor = kCameraCloseFingersDamping;
    yaw->IncrementYaw(turn / divisor, false);
}

} // namespace qf::app
