// The searches an action phase runs for a place: a seat (at a dining table
// or before a TV), a floor tile before a TV, a tile to dance to a radio, and
// the random pick of an object of a type. They read the placed objects only.
// A random start comes from the application's generator; only a score above
// the best so far replaces it, so the first visited wins a tie.
#pragma once

#include "app/SceneObjectList.h"
#include "qf/RefCounted.h"
#include "symbols/ZebSymbol.h"
#include "vectormath/Point3.h"

namespace qf::app {

class MapObject;
struct Tile;
class ZebObject;

class SceneSpots {
public:
    using ObjectList = SceneObjectList<qf::Ref<MapObject>>;

    // `objects` is the scene's list of placed objects.
    explicit SceneSpots(const ObjectList& objects) : m_Objects(objects) {}

    // Empty seat and table types mean any type.
    bool IsValidSitObject(const ZebObject* zeb, MapObject* object, bool needTable, const Symbol& seatType,
                          const Symbol& tableType) const;
    MapObject* FindSitObject(const ZebObject* zeb, bool needTable, const Symbol& seatType,
                             const Symbol& tableType) const;
    // The valid seat nearest the point, closer than 100000 units; the earlier
    // on a tie.
    MapObject* FindSitObjectClosest(const ZebObject* zeb, const Vectormath::Aos::Point3& point, bool needTable,
                                    const Symbol& seatType, const Symbol& tableType) const;
    MapObject* FindSitObjectTV(const ZebObject* zeb, const MapObject* tv) const;
    bool FindSitFloorTV(ZebObject* zeb, MapObject* tv, Tile& out) const;
    // The best-scored tile: the name notwithstanding, nothing is drawn.
    bool FindRandomDancePosInRoom(ZebObject* zeb, MapObject* radio, Tile& out) const;
    bool ChairHasDinnerTable(MapObject* seat, const Symbol& tableType) const;
    bool GetChairDinnerBenchtop(MapObject* seat, Tile& out) const;
    // Whether both people are on the lot's first dance floor.
    bool DancefloorContainsZebs(const ZebObject* a, const ZebObject* b) const;
    // One of the first kMaxRandomObjects objects of the type, in list order,
    // that build mode does not hold; null for none.
    MapObject* FindRandomObjectByType(const Symbol& type) const;
    static constexpr int kMaxRandomObjects = 256;

private:
    const ObjectList& m_Objects;
};

} // namespace qf::app
