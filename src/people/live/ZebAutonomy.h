// A person's choice of what to do by itself: the idle state's frame (out of
// the way first, then the cool-down, then the scene's turn), the dispatch of
// the choice by kind of person, and a pet called over by an object. The
// timers it reads are the person's, shared with the save and the goals;
// the tables it chooses from are Autonomy's.
#pragma once

namespace qf::app {

class MapObject;
class ZebObject;

class ZebAutonomy {
public:
    // The person is reached through its public members only.
    explicit ZebAutonomy(ZebObject& person);

    // The idle state's frame.
    void ZebUpdateIdle(int frameMS);
    // Chooses and queues an action of the person's own.
    void DoAutonomy();
    // A pet goes to the object that called it over.
    void QueueAutonomousActionFor(MapObject* object);

private:
    // Some other person holds a lock on this one (a baby carried, a partner).
    bool IsOccupiedByAnyone() const;
    // The person stands where it blocks others or cannot stand.
    bool IsInTheWay() const;
    // A pet digs for treasure once the treasure goal has been triggered;
    // true when it queued the dig.
    bool PetDigs();

    ZebObject& m_Person;
};

} // namespace qf::app
