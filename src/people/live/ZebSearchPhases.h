// The search phases of a person: before a walk or an interaction they look
// for a spot, a seat, an object or another person and leave what they found
// in the current action's arguments, where the phases that follow read it.
#pragma once

namespace qf::app {

class Phase;
class ZebObject;

class ZebSearchPhases {
public:
    explicit ZebSearchPhases(ZebObject& person) : m_Person(person) {}

    // The set-up of a search phase: it writes what it found into the current
    // action (the target, the tile, the fourth or sixth argument), then ends
    // the phase; a search that finds nothing fails it, jumps to its label or
    // skips forward. The action changes only when something is found, but
    // the glass search always sets the target.
    void Begin(const Phase& phase);

private:
    ZebObject& m_Person;
};

} // namespace qf::app
