// The short flight of a stored object from the lot to the inventory button:
// eased for the first half, then straight on, after which the object leaves
// the lot and is counted in the inventory. The controller owns the running
// flights and completes them at once on undo, redo and leaving build mode.
#pragma once

#include "vectormath/Point3.h"

#include <cstdint>

namespace qf::app {

class BuildMode;
class MapObject;

class BuildModeInterpolator {
public:
    // Where the inventory button lies, in screen pixels.
    struct ScreenRect {
        int32_t m_X = 0;
        int32_t m_Y = 0;
        int32_t m_Width = 0;
        int32_t m_Height = 0;
    };

    static constexpr uint32_t kDurationMs = 750;
    // The object's runtime flag while it flies (the world draws it on any
    // storey then).
    static constexpr uint32_t kRuntimeFlagInterpolating = 0x800000;

    // Starts the flight from the object's position towards the centre of
    // the inventory button (screen pixels). The object is marked as flying,
    // unhidden, put in view and placed at its start; a pee-cleaner station's
    // attendant leaves the scene.
    BuildModeInterpolator(BuildMode* buildMode, MapObject* object, const ScreenRect& inventoryButton);
    BuildModeInterpolator(const BuildModeInterpolator&) = delete;
    BuildModeInterpolator& operator=(const BuildModeInterpolator&) = delete;

    // Moves the object on; true when the flight is over (the move then
    // completed by Cancel, and the controller deletes the interpolator).
    bool Update(int32_t ms);
    // Completes the move at once: one more of the object's type in the
    // inventory, its record and the object removed from the lot, and the
    // inventory list refreshed when the screen shows it. Runs once: the
    // object is let go, and later calls do nothing.
    void Cancel();

    MapObject* GetObject() const { return m_Object; }
    uint32_t GetElapsed() const { return m_Elapsed; }
    uint32_t GetDuration() const { return m_Duration; }
    int32_t GetTargetX() const { return m_TargetX; }
    int32_t GetTargetY() const { return m_TargetY; }
    const Vectormath::Aos::Point3& GetStartPosition() const { return m_StartPosition; }
    // The share of the way done after `elapsed` of `duration`: the quintic
    // ease up to half the time, then the time's share itself.
    static float Progress(uint32_t elapsed, uint32_t duration);

private:
    BuildMode* m_BuildMode = nullptr;
    MapObject* m_Object = nullptr;
    Vectormath::Aos::Point3 m_StartPosition;
    uint32_t m_Elapsed = 0;
    uint32_t m_Duration = kDurationMs;
    int32_t m_TargetX = 0;
    int32_t m_TargetY = 0;
};

} // namespace qf::app
