// Random spots for a person to walk to: close by, in its room, outside and
// near the house. Each writes the chosen tile into the current action's
// target tile, which the walk phase after it heads for.
#pragma once

namespace qf::app {

class ZebObject;

class ZebRandomSpots {
public:
    // The person is reached through its public members only.
    explicit ZebRandomSpots(ZebObject& person);

    // A walkable tile in the square around the person, else its own.
    void WalkToRandomSpotCloseBy();
    // A walkable tile of the person's room, else its own.
    void WalkToRandomSpotInRoom();
    // A walkable tile outside the house, in one of the squares at the lot's
    // corner; the phase fails without one.
    void WalkToRandomSpotOutside();
    // A walkable tile of the house's rooms and way out, of another room
    // (leaveRoom), or around the person without rooms; a standable tile the
    // person is moved to when none is walkable and teleportIfNeeded; the
    // phase fails without either.
    void WalkToRandomSpotNearHouse(bool leaveRoom, bool teleportIfNeeded);

private:
    ZebObject& m_Person;
};

} // namespace qf::app
