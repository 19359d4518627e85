// The camera of the character-creation and edit screens: named camera
// states of an animated scene, with animated changes between them that can
// be turned round midway, and the scene's event keys reported back to the
// screen as they pass.
#pragma once

#include "worldview/ui/gamecamera/CameraLocators.h"
#include "worldview/ui/gamecamera/ICameraTransitionController.h"

#include "toolkit/TransitionController.h"
#include "world/model/AnimData3D.h"

#include "microedition/ReferenceCountedPointer.h"

#include <cstdint>
#include <functional>

namespace m3g {
class Camera;
class Node;
} // namespace m3g

namespace qf {
class Timestep;
}

namespace qf::app {
class AnimPlayer3D;
}

namespace qf::app::gamecamera {

class GameCameraMAZ : public ICameraTransitionController, public TransitionController {
public:
    // Over the camera scene's node, projecting at `aspect`; the camera
    // takes the scene's current pose at once.
    GameCameraMAZ(::m3g::Node& node, float aspect);
    ~GameCameraMAZ() override;
    GameCameraMAZ(const GameCameraMAZ&) = delete;
    GameCameraMAZ& operator=(const GameCameraMAZ&) = delete;

    using TransitionController::AddTransition;
    void AddTransition(const Symbol& from, const Symbol& to, const Symbol& animation, bool reversed) override;
    void SetCameraAnimation(const Symbol& state) override;
    // The animation data named like `path` with the extension ".bin".
    void LoadAnimData3DForCameraScene(const std::string& path) override;

    // Plays the change's clip, backwards when exactly one of `turnBack` and
    // the change's reverse flag is set; turned back, it goes on from where
    // the camera stands.
    bool DoTransition(const Transition& transition, bool turnBack) override;
    // Loops the clip of the state that the change ends in.
    bool DoSnap(const Transition& transition) override;
    // How far the running change has come: 1 when nothing plays.
    float GetCurrentTransitionRatio(const Transition& transition) const override;

    // Advances the clip; a change whose clip has stopped ends; then places
    // the camera.
    void Update(const Timestep& step);
    void UpdateCamera();

    ::m3g::Camera* GetCameraNode() const { return m_Camera.get(); }
    AnimPlayer3D& GetPlayer() const { return *m_Player; }
    const AnimData3D& GetAnimData() const { return m_AnimData; }
    float GetAspect() const { return m_Aspect; }

    // The screen's receiver of the scene's event keys and of
    // TRIGGER_ANIM_END; empty: nothing is reported.
    std::function<void(const Symbol&)> m_EventCallback;

private:
    // The player's time moved on from `previousTime`.
    void OnAnimTimeAdvanced(int32_t previousTime);

    midp::ReferenceCountedPointer<::m3g::Camera> m_Camera;
    CameraLocators m_Locators;
    midp::ReferenceCountedPointer<AnimPlayer3D> m_Player;
    AnimData3D m_AnimData;
    float m_Aspect;
};

} // namespace qf::app::gamecamera
