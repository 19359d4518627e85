// How the camera blends from the state frozen at a profile switch into the
// live output of the new profile.
#pragma once

#include <functional>

namespace qf::app::gamecamera {

struct CameraData;

class CameraTransition {
public:
    // Starts the blend from its beginning.
    virtual void Reset() = 0;
    // Writes the blend of `from` and `to` after `dt` more seconds into `out`;
    // 1 when the blend has ended, else 0.
    virtual int Update(const CameraData& from, const CameraData& to, CameraData& out, float dt) = 0;
    // `callback` runs once, when the blend ends.
    virtual void SetOnTransitionEnd(std::function<void()> callback) = 0;
    virtual ~CameraTransition() = default;
};

} // namespace qf::app::gamecamera
