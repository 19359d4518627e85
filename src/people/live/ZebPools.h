// A person's rules for the special places of a lot: swimming pools (who may
// swim and leave, spots in and beside the water, cleaning), the toddler's
// bath, the pee cleaner's rounds and stairs, with the phases of each.
#pragma once

#include "vectormath/Point3.h"

namespace qf::app {

class MapObject;
class Phase;
struct Tile;
class ZebObject;

class ZebPools {
public:
    using Point3 = Vectormath::Aos::Point3;

    explicit ZebPools(ZebObject& person) : m_Person(person) {}
    ZebPools(const ZebPools&) = delete;
    ZebPools& operator=(const ZebPools&) = delete;

    // The set-up of the pool, pee-cleaner and stairs kinds.
    void BeginPoolPhase(const Phase& phase);
    // Who may swim and leave the water, and whether the water is too dirty
    // for the person.
    bool CanSwim() const;
    bool CanLeavePool() const;
    bool PoolIsTooDirty() const;
    // The no-ladder tutorial's test.
    void CheckForNoLadderTutorial();
    // Cleans the pool in front (or under) the person by the share of the
    // phase's "pool_clean_amount" that `seconds` of the phase make up.
    void UpdatePoolCleaning(float seconds);
    // Writes a walkable spot of the person's pool (else its own tile) into
    // the current action's tile.
    void WalkToRandomSpotInPool();
    // The nearest free puddle by path on the person's storey, locked and
    // written into the current action's tile; false without one.
    bool WalkToRandomPeeCleanerTarget();
    // The last tile off the water, walking the path from the other person
    // to the point backwards, that this person can reach, and the water
    // tile after it (all coordinates INT32_MAX when the point itself is off
    // the water).
    bool FindPoolEdgeSpot(const ZebObject* other, const Point3& point, Tile& poolTile, Tile& edgeTile) const;
    // Whether a toddler in the bath faces left.
    bool IsToddlerFacingLeftInBath() const;
    // The station whose record names this person as its cleaner; null when
    // none.
    MapObject* GetPeeCleanerStation() const;
    bool CheckPeeCleanerAtStation(MapObject* station) const;
    void PerformPhaseUseStairsEnd();

private:
    // The phase handlers; each ends or fails its own phase.
    void PerformPhaseFindLeavePool();
    void PerformPhaseFindDunkSpot();
    void PerformPhaseFindPoolCleanSpot();
    void PerformPhasePeeCleanerClean();
    void PerformPhaseStartReturnToPeeCleanerStation();
    void PerformPhaseCheckPeeCleanerAtStation();
    void PerformPhaseCheckPeeCleanerInFrontOfStation();
    void PerformPhaseUseStairs();

    ZebObject& m_Person;
};

} // namespace qf::app
