// Build mode: the editing of the lot's rooms and objects while the scene is
// in its build state. A stand-in that is never busy: it keeps its state value,
// counts what the scene tells it, and hands every camera gesture back to the
// scene's camera navigation. It registers itself as the build mode that the
// world reaches from its Init until it is destroyed.
#pragma once

#include "buildmode/IBuildMode.h"

#include <cstdint>

namespace qf::app {

class ISceneGame;
class ZebWorld;
struct GameInputEventArg;

class BuildMode : public IBuildMode {
public:
    // The state value the scene's load reads.
    static constexpr int kStateIdle = 0;
    static constexpr int kStateZoomedOut = 2;

    BuildMode() = default;
    virtual ~BuildMode();
    BuildMode(const BuildMode&) = delete;
    BuildMode& operator=(const BuildMode&) = delete;

    virtual void Init(ISceneGame* scene, ZebWorld* world);
    // The build mode work builds the update, the suspension and the clearing
    // of its states and interpolators; until then they do nothing.
    virtual void Update(int32_t ms) { (void)ms; }
    // Enters build mode (the scene's build state).
    virtual void Activate();
    // Leaves build mode; the stand-in's own way back to play.
    virtual void Deactivate() { m_Active = false; }
    bool IsActive() const { return m_Active; }
    virtual void OnAppSuspension() {}
    virtual bool IsAnythingInterpolating() const { return false; }
    virtual bool IsArcToolActive() const { return false; }
    virtual void ClearStateStack() {}
    virtual void ClearInterpolators() {}
    virtual bool IsZoomedOut() const { return m_State == kStateZoomedOut; }

    int GetState() const override { return m_State; }
    void SetState(int state) { m_State = state; }

    // Build mode's gestures: taps (codes 4 and 8) are its own (the build mode
    // work handles them); every other gesture code up to 15 moves the camera
    // and goes back to the scene's camera navigation. Codes above 15 do
    // nothing.
    virtual void ProcessInput(int code, const GameInputEventArg& arg);
    // Whether build mode hands `code` to the camera.
    static bool IsCameraCode(int code);

    // The build mode work follows the camera target, rebuilds its view of
    // the storey and clears the placement state; the stand-in does nothing.
    void SetCameraTarget(const Vectormath::Aos::Point3& target, bool immediate) override
    {
        (void)target;
        (void)immediate;
    }
    void OnHouseFloorChanged() override {}
    // ---- build mode's services: the placement flags on the object and
    // its benchtop, their tint refreshed ----
    void ClearValidState(MapObject* object) override;
    void SetValidState(MapObject* object, bool valid) override;
    // Whether the object sits in or hangs on the wall between two corners.
    bool IsObjectOnWall(MapObject* object, const Tile& start, const Tile& end, bool rejectInvalid) const override;

    ISceneGame* GetScene() const { return m_Scene; }
    ZebWorld* GetWorld() const { return m_World; }

private:
    ISceneGame* m_Scene = nullptr;
    ZebWorld* m_World = nullptr;
    int m_State = kStateIdle;
    bool m_Active = false;
};

} // namespace qf::app
