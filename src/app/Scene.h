// The base of what the game layer host runs as its current scene: it takes
// the queued input, the clamped frame update and the draw, and ends when the
// host changes scene.
#pragma once

#include "app/GameInputEventArg.h"

#include <cstdint>

namespace qf::app {

class Scene {
public:
    Scene() = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    virtual ~Scene() = default;

    // One queued pointer event (types 0 to 3) or gesture.
    virtual void ProcessInput(int32_t type, const GameInputEventArg& arg);
    // One frame, at most 135 ms.
    virtual void Update(int32_t ms);
    virtual void Render();
    // The host leaves the scene; `flag` is the pending change's own.
    virtual void End(bool flag);
};

} // namespace qf::app
