// Build mode as the world and its placed objects reach it: its state, the
// camera target it follows, the storey change and the clearing of an object's
// placement state. Build mode implements it and registers itself; without a
// registered build mode these callers do nothing.
#pragma once

#include "vectormath/Point3.h"
#include "worldgrid/Tile.h"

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

    // ---- build mode's services to the house and the people: its active
    // state, the arc tool, placement tests, the placement flags and the
    // pool-side anchor (neutral here; build mode answers) ----
    // The state value while build mode is active.
    static constexpr int kStateActive = 2;
    // Build mode counts as active while its state is the active state.
    bool IsInActiveState() const { return GetState() == kStateActive; }
    // Whether an arc tool is open.
    virtual bool IsArcToolActive() const { return false; }
    // Whether the object being placed hangs on a wall.
    virtual bool IsPlacedOnWall(MapObject* object) const
    {
        (void)object;
        return false;
    }
    // Whether the object being placed stands in a room it may stand in.
    virtual bool InValidRoom(MapObject* object) const
    {
        (void)object;
        return true;
    }
    // Whether the object lies on a wall between the two tiles.
    virtual bool IsObjectOnWall(MapObject* object, const Tile& start, const Tile& end, bool flag) const
    {
        (void)object;
        (void)start;
        (void)end;
        (void)flag;
        return false;
    }
    virtual bool CanSelectObjects() const { return true; }
    // Marks the object's placement valid (runtime flag 0x200000) or invalid
    // (0x100000), the other cleared, and the same on its benchtop.
    virtual void SetValidState(MapObject* object, bool valid)
    {
        (void)object;
        (void)valid;
    }
    // The tile a pool-side object (a ladder) snaps to at the pool's edge;
    // Tile::NotSet when there is none.
    virtual Tile GetPoolsideAnchor(MapObject* object) const
    {
        (void)object;
        return Tile::NotSet;
    }

    // ---- the HUD's magnify control: build mode's two zoom levels and its
    // catalogue categories that work only zoomed out ----
    virtual bool IsZoomedOut() const { return false; }
    virtual void AdjustZoomLevel(bool zoomIn) { (void)zoomIn; }
    virtual bool IsCurrentCategoryZoomOutOnly() const { return false; }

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
