// What every wall of a house shares: its place as a run of tile edges, how it
// appears as the camera moves and storeys change (hidden, cut away, whole,
// whole seen from above), and the placed objects on it that fade with it.
// Room walls and a mesh room's walls derive from it.
#pragma once

#include "worldgrid/Tile.h"
#include "vectormath/Vector3.h"

#include <cstdint>
#include <vector>

namespace qf::app {

class House;
class MapObject;
class ZebWorld;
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

    // The first and second corner with the wall's storey.
    virtual Tile GetFrom() const = 0;
    virtual Tile GetTo() const = 0;
    // The normalised difference of the end and the start.
    virtual Vectormath::Aos::Vector3 Direction() const;
    // The number of tiles, to the nearest integer.
    virtual int32_t Length() const;
    virtual bool IsExterior() const = 0;
    virtual bool IsAttic() const = 0;
    // Switches what is drawn for an appearance and leaves the appearance
    // actually applied in the stored one.
    virtual void Show(WallAppearance appearance) = 0;

    // The second corner minus the first, on the ground plane.
    Vectormath::Aos::Vector3 Edge() const;
    WallAppearance GetAppearance() const { return m_Appearance; }

    // Decides the appearance from the camera rays and the viewed storey
    // (storeys below: full seen from above; above: hidden; on it: cut when
    // the wall hides a room floor from the camera, else full; in build mode
    // only outside attic walls are cut), calls Show, then fades the objects
    // on the wall out below full and in otherwise.
    virtual void UpdateCameraPos(const std::vector<CameraRay>& rays, int32_t storey);

    // Whether the wall from corner `from`, `length` tiles along `direction`,
    // hides a room floor of its storey from the camera (the start of the
    // first ray): the sight lines through points half a tile apart at
    // heights 48 and 96 over the floor are continued down to the floor. A
    // wall shown whole leaves out its end points (2L - 1 points, else
    // 2L + 1), so that a wall on the verge does not flicker.
    static bool ShouldHide(const ZebWorld* world, const std::vector<CameraRay>& rays, bool shownWhole,
                           const Tile& from, float length, const Vectormath::Aos::Vector3& direction);

    // The placed objects that stand on the wall, recomputed when the scene's
    // object-change counter moved since the last fill or when `force` asks.
    const std::vector<MapObject*>& GetTrackedObjects(bool force);
    // Fades the tracked objects: doors by their halo, the rest as objects
    // fading with walls.
    void SetTrackedObjectsAlpha(int alpha);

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
    // Whether build mode, or the rule without it, counts the object as one
    // this wall carries (invalidly placed objects are not).
    bool CarriesObject(MapObject& object) const;

    House* m_House;
    WallAppearance m_Appearance = WALL_FULL;
    // Not owned: the scene's objects, valid while its counter stands.
    std::vector<MapObject*> m_TrackedObjects;
    // The scene's object-change counter when the list was filled; -1 never.
    int32_t m_TrackedObjectsStamp = -1;
    // A counter that wrapped to -1 must still fill the list the first time.
    bool m_TrackedObjectsFilled = false;
};

} // namespace qf::app
