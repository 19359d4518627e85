// The kinds of phase that move a person without walking (teleport,
// reposition onto an interest point), mark the tiles in front of it, and take
// it off the lot: to another scene, to the town map, on a drive or to work.
#pragma once

namespace qf::app {

class Phase;
class Symbol;
class ZebObject;

class ZebLeavingPhases {
public:
    explicit ZebLeavingPhases(ZebObject& person) : m_Person(person) {}

    // The set-up of teleport, occupy tile, reposition (and its check), go
    // to, leave, go for a drive and work.
    void Begin(const Phase& phase);

private:
    // With a target and no locator id: onto the target's interest point.
    // Otherwise onto one of the world's teleport locators drawn at random
    // (the id only selects this mode); a lot without locators, or a target
    // without a usable point, leaves the person where it is.
    void PerformPhaseTeleport(const Symbol& locatorId);
    // Raises ("set") or lowers the occupancy count of the "distance" tiles in
    // front, the farthest first; the count stays within 0 and 7.
    void PerformPhaseOccupyTile();

    ZebObject& m_Person;
};

} // namespace qf::app
