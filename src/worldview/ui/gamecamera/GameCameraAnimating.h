// A camera that plays an animated scene file instead of following the
// camera controllers: three locator nodes of the scene give the eye, the
// point looked at and the field of view, and a small player moves the
// scene's clip along. The town map's intro flies the game camera this way.
#pragma once

#include "worldview/ui/gamecamera/Frustum.h"

#include "microedition/ReferenceCountedPointer.h"
#include "symbols/ZebSymbol.h"

#include "vectormath/Point3.h"

#include <cstdint>
#include <string>

namespace m3g {
class Camera;
class Node;
} // namespace m3g

namespace qf {
class Timestep;
}

namespace qf::app::gamecamera {

class GameCameraAnimating {
public:
    // StartAnim flags: the clip starts over from its wrap-around end.
    static constexpr int kAnimLoop = 4;
    // The player's speed factor that plays at the clip's own pace.
    static constexpr int kAnimSpeedNormal = 128;
    // Milliseconds of one animation frame (the frames that events name).
    static constexpr int kFrameLength = 40;

    // Creates the camera node and loads the scene file at `path`.
    explicit GameCameraAnimating(const char* path);
    ~GameCameraAnimating();
    GameCameraAnimating(const GameCameraAnimating&) = delete;
    GameCameraAnimating& operator=(const GameCameraAnimating&) = delete;

    // Takes the file's scene and finds its three locators. False when the
    // file has no scene node first (nothing is found then, and the camera
    // never moves); true also when a locator is missing.
    bool Load(const char* path);

    // Plays the clip `name` from its start; the camera takes its first
    // position at once when the aspect is already set.
    void StartAnim(const Symbol& name, int flags);
    // Advances the clip by the frame time at the player's speed, then
    // places the camera.
    void Update(const Timestep& step);
    // Places the node and rebuilds the frustum from the locators; nothing
    // while a locator is missing or the aspect is not set.
    void UpdateCamera();

    // The eye locator's position.
    Vectormath::Aos::Point3 GetLookFromPos() const;

    // The player: the current clip, its time in milliseconds (whole, as the
    // frames of events count it) and its speed (kAnimSpeedNormal is 1.0; 0
    // holds the clip where it is).
    const Symbol& GetAnimName() const { return m_AnimName; }
    int32_t GetAnimTime() const { return int32_t(m_AnimClock / kAnimSpeedNormal); }
    int GetFrameLength() const { return kFrameLength; }
    int GetAnimSpeed() const { return m_AnimSpeed; }
    void SetAnimSpeed(int speed) { m_AnimSpeed = speed; }
    // False once a clip that does not loop has reached its end.
    bool IsAnimPlaying() const { return m_Playing; }

    // The owner sets both before the first update.
    void SetAspectRatio(float aspect) { m_Aspect = aspect; }
    float GetAspectRatio() const { return m_Aspect; }
    void SetFarDistance(int32_t distance) { m_FarDistance = distance; }
    int32_t GetFarDistance() const { return m_FarDistance; }

    const midp::ReferenceCountedPointer<::m3g::Camera>& GetM3GCamera() const { return m_CameraNode; }
    const Frustum& GetFrustum() const { return m_Frustum; }
    // The animation's event channels, beside the scene file: its path with
    // the extension ".bin".
    const std::string& GetAnimDataPath() const { return m_AnimDataPath; }

private:
    midp::ReferenceCountedPointer<::m3g::Camera> m_CameraNode;
    Frustum m_Frustum;
    // The scene whose clips the player runs, and its three locators.
    midp::ReferenceCountedPointer<::m3g::Node> m_Scene;
    midp::ReferenceCountedPointer<::m3g::Node> m_EyeNode;
    midp::ReferenceCountedPointer<::m3g::Node> m_AimNode;
    midp::ReferenceCountedPointer<::m3g::Node> m_FovNode;
    Symbol m_AnimName;
    // Milliseconds times kAnimSpeedNormal, so that slow speeds lose no time.
    int64_t m_AnimClock = 0;
    int m_AnimSpeed = kAnimSpeedNormal;
    int m_AnimFlags = 0;
    bool m_Playing = false;
    int32_t m_FarDistance = 500;
    float m_Aspect = 0.0f;
    float m_LastFov = 0.0f;
    std::string m_AnimDataPath;
};

} // namespace qf::app::gamecamera
