// The hobby mini-games' phases: they spawn the game's actor (a doll, a
// ghost, a dummy fish) beside the person, choose where it goes, and report
// what was collected, the dive's medal among it.
#pragma once

namespace qf::app {

class Phase;
class Symbol;
class ZebObject;

class ZebMinigames {
public:
    explicit ZebMinigames(ZebObject& person) : m_Person(person) {}

    // The set-up of the hobby mini-game kinds: the actors spawned beside
    // the person, the targets they go to, and what was collected.
    void Begin(const Phase& phase);

private:
    void PerformPhaseSpawnDoll();
    void PerformPhaseSpawnDollFinish(const Symbol& dollType);
    void PerformPhaseSpawnGhost();
    void PerformPhaseSpawnDummyFish();
    void PerformPhaseChooseDollEscape();

    ZebObject& m_Person;
};

} // namespace qf::app
