// Build mode as the world and its placed objects reach it: its state, the
// camera target it follows, the storey change and the clearing of an object's
// placement state. Build mode implements it and registers itself; without a
// registered build mode these callers do nothing.
#pragma once

#include "vectormath/Point3.h"

namespace qf::app {

class MapObject;

class IBuildMode {
public:
    // The state value (2 while build mode drives the camera, zoomed out).
    virtual int GetState() const = 0;
    virtual void SetCameraTarget(const Vectormath::Aos::Point3& target, bool immediate) = 0;
    virtual void OnHouseFloorChanged() = 0;
    // Clears the object's placement state flags.
    virtual void ClearValidState(MapObject* object) = 0;

    // The registered build mode; null while there is none.
    static IBuildMode* GetCurrent() { return s_Current; }
    // Registers the build mode (null unregisters).
    static void SetCurrent(IBuildMode* buildMode) { s_Current = buildMode; }

protected:
    ~IBuildMode() = default;

private:
    static inline IBuildMode* s_Current = nullptr;
};

} // namespace qf::app
