// The game scene's camera director: the game camera the world's camera
// modes steer, its zoom limits by device and mode, look-at and follow of an
// object through the follow filter, profile changes with their transitions,
// the town-map intro's animated camera, and the gestures that pan, pinch,
// twist and pitch it.
#pragma once

#include "app/HermiteVectorFilter.h"
#include "vectormath/Point3.h"
#include "worldview/ui/gamecamera/SlowInSlowOutTransition.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace qf::app {

namespace gamecamera {
class Camera;
class Frustum;
class GameCameraAnimating;
} // namespace gamecamera

class AnimData3D;
class MapObject;
class SaveGame;
class SceneGame;
class Symbol;
class ZebWorld;
struct GameInputEventArg;

// Works on the scene's world through the scene's public interface. Where a
// step goes through one of the scene's camera operations (look-at, follow,
// focus, the zoom limits), it calls the scene's, so that a scene may script
// them; what the scene keeps to itself it lends as hooks.
class SceneCameraDirector {
public:
    // Camera modes (the developer menu's).
    static constexpr int32_t kCamModeFreeflow = 0;
    static constexpr int32_t kCamModeIndependent = 1;
    static constexpr int32_t kCamModeRemoveFingers = 2;
    static constexpr int32_t kCamModeZoomSlider = 3;
    // What a two- or three-finger gesture has settled on.
    static constexpr int32_t kGestureNone = 0;
    static constexpr int32_t kGestureZooming = 1;
    static constexpr int32_t kGestureRotating = 2;
    static constexpr int32_t kGesturePitching = 3;
    // Seconds of the blend into the focus profile, of the blend back, and of
    // a follow step.
    static constexpr float kLookAtSeconds = 1.25f;
    static constexpr float kLookBackSeconds = 0.25f;
    static constexpr float kFollowSeconds = 0.2f;
    // One-finger pans wait this long after a two-finger gesture.
    static constexpr int32_t kNavigationCooldownMs = 300;
    static constexpr const char* kCameraFile = "/published/data/camera.sb";

    // What the scene lends of what it keeps to itself (each may be scripted
    // by a test scene).
    struct Hooks {
        std::function<std::shared_ptr<SaveGame>()> m_Save;
        std::function<std::string()> m_CameraFilePath;
        std::function<bool()> m_UsesLargeScreenZoomLevels;
        std::function<bool()> m_IsGameModeFading;
        std::function<bool()> m_IsBuildCategoryZoomOutOnly;
        std::function<std::shared_ptr<AnimData3D>(const std::string&)> m_LoadIntroAnimData;
        std::function<void(const Symbol&)> m_OnIntroCameraEvent;
        std::function<void()> m_ClearFocusObject;
        std::function<void()> m_PointerReset;
        // The viewport's width and height the intro camera's aspect follows.
        std::function<std::pair<int32_t, int32_t>()> m_Viewport;
    };
    SceneCameraDirector(SceneGame& scene, Hooks hooks);
    ~SceneCameraDirector();

    MapObject* GetCameraTarget() const { return m_CameraTarget; }
    // The intro camera's frustum while there is one, else the game camera's.
    gamecamera::Frustum GetCameraFrustum() const;
    // 0 while the game layer fades between modes or without a boom.
    float GetZoom() const;
    // Stored within [0, 1]; nothing while fading or without a boom.
    void SetZoom(float zoom);
    float GetCameraMinZoom() const;
    float GetCameraMaxZoom() const;
    void SnapCameraPosition();
    void ResetCameraVelocity();
    void CalcCameraDest();
    // Null looks at nothing: the camera blends back to the mode's profile.
    void SetCameraLookAt(MapObject* object);
    void SetCameraLookAtPoint(float x, float z);
    // Nothing while the context menu is open.
    void SetCameraFollow(MapObject* object);
    void SetFindMyZebCameraLookat();
    // Replaces the intro camera with one that plays `file`.
    void StartAnimatingCamera(const char* file);
    gamecamera::GameCameraAnimating* GetAnimatingCamera() const { return m_IntroCamera.get(); }
    gamecamera::SlowInSlowOutTransition& GetCameraBlend() { return m_CameraTransition; }
    const std::shared_ptr<gamecamera::Camera>& GetGameCamera() const { return m_GameCamera; }
    // The pan, pinch, twist and pitch gestures (codes up to 15).
    void ProcessInputCameraNavigation(int32_t code, const GameInputEventArg& arg);
    // Sets the paused intro camera's animation back to normal speed; false
    // without an intro camera.
    bool ContinueIntroCamera();
    // Whether the camera transition still runs (elapsed differs from
    // duration).
    bool IsCameraTransitionRunning() const { return m_CameraTransition.IsRunning(); }
    // The focus profile at once, the dolly onto the point, then the mode's
    // main profile over the 1.25 s transition.
    void FocusCameraOnPosition(const Vectormath::Aos::Point3& position);
    void SetCameraMode(int32_t mode) { m_CameraMode = mode; }
    int32_t GetCameraMode() const { return m_CameraMode; }
    int32_t GetGestureMode() const { return m_GestureMode; }

    void InitCamera();
    void UpdateCamera(int32_t ms);
    // Fires the events of the intro clip's channel with frames in
    // [fromFrame, toFrame), in channel order.
    void FireIntroEvents(int32_t fromFrame, int32_t toFrame);

    // Whether the camera's profile is the world's build-mode one.
    bool IsBuildProfileCurrent() const;

private:
    // The frame of a camera with something to drive: the follow target, the
    // world's boom and dolly, the intro or the game camera.
    [[gnu::noinline]] void UpdateDrivenCamera(int32_t ms, float seconds);
    void NavigateTwoFingers(const GameInputEventArg& arg);
    // Whether this move pitched the camera.
    bool PitchByDrag(const GameInputEventArg& arg);
    void ZoomByPinch(float pinch);
    void RotateByTwist(const GameInputEventArg& arg);
    bool IsBuildModeActive() const;
    // The scene's world; null without one.
    ZebWorld* World() const;

    SceneGame& m_Scene;
    Hooks m_Hooks;
    std::shared_ptr<gamecamera::Camera> m_GameCamera;
    gamecamera::SlowInSlowOutTransition m_CameraTransition;
    MapObject* m_CameraTarget = nullptr;
    HermiteVectorFilter m_FollowFilter;
    int32_t m_GestureMode = kGestureNone;
    int32_t m_CameraMode = kCamModeFreeflow;
    std::shared_ptr<gamecamera::GameCameraAnimating> m_IntroCamera;
    std::shared_ptr<AnimData3D> m_IntroAnimData;
};

} // namespace qf::app
