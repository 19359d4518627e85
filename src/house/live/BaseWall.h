// What every wall of a house shares: its place as a run of tile edges, how it
// appears as the camera turns and storeys change (hidden, cut down, full), and
// the placed objects that stand on it. Room walls and a mesh room's walls
// derive from it.
#pragma once

#include "worldgrid/Tile.h"
#include "vectormath/Vector3.h"

#include <cstdint>
#include <vector>

namespace qf::app {

class House;
class MapObject;
struct CameraRay;

class BaseWall {
public:
    // The numbers are stored and compared.
    enum WallAppearance {
        WALL_HIDDEN = 0,
        WALL_CUT = 1,
        WALL_FULL = 2,
        WALL_FULL_NO_TOP = 3,
    };

    explicit BaseWall(House* house);
    virtual ~BaseWall();
    BaseWall(const BaseWall&) = delete;
    BaseWall& operator=(const BaseWall&) = delete;

    virtual Tile GetFrom() const = 0;
    virtual Tile GetTo() const = 0;
    // The normalised difference of the end and the start.
    virtual Vectormath::Aos::Vector3 Direction() const;
    // The number of tiles, to the nearest integer.
    virtual int32_t Length() const;
    virtual bool IsExterior() const = 0;
    virtual bool IsAttic() const = 0;
    // Switches what is drawn for an appearance and stores it.
    virtual void Show(WallAppearance appearance) = 0;

    // The end tile minus the start tile (storey 0).
    Tile Edge() const;
    WallAppearance GetAppearance() const { return m_Appearance; }

    // Decides the appearance from the camera rays and the viewed storey
    // (storeys below: full without tops; above: hidden; on it: cut when the
    // wall hides a room floor from the camera, else full; in build mode by
    // the attic rule), calls Show, then fades the objects on the wall out
    // below full and shows them otherwise.
    virtual void UpdateCameraPos(const std::vector<CameraRay>& rays, int32_t storey);

    // The placed objects that stand on the wall, recomputed when the scene's
    // object list changed since the last fill or when `refresh` asks.
    const std::vector<MapObject*>& GetTrackedObjects(bool refresh);

    House* GetHouse() const { return m_House; }

    // Whether the object stands on the wall: build mode's judgement when it
    // is registered, else the same rule without it.
    bool IsObjectOnWall(const MapObject& object) const;

    // Whether the object sits in (a door or window straddling it) or hangs
    // on (facing away from it) the wall between the corners `a` and `b`, on
    // a's storey; `rejectInvalid` refuses an object placed invalidly.
    static bool ObjectStandsOnWall(const MapObject& object, const Tile& a, const Tile& b, bool rejectInvalid);

    // The longest run a wall builds or looks along: far beyond any lot, and
    // a bound on what a damaged wall network can make a wall allocate.
    static constexpr int32_t kMaxWallTiles = 256;

protected:
    void SetAppearance(WallAppearance appearance) { m_Appearance = appearance; }

private:
    House* m_House;
    WallAppearance m_Appearance = WALL_FULL;
    std::vector<MapObject*> m_Tracked;
    uint32_t m_TrackedStamp = 0;
    bool m_TrackedFilled = false;
};

} // namespace qf::app
