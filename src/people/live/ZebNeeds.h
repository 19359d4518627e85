// A person's needs: they drain while the person is free and fill with what
// the current phase or action gives, in whole half-second steps of the game
// tick. The levels are kept in the person's record; this keeps the part of
// a step that waits for the next tick.
#pragma once

#include "game/TimeValue.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>

namespace qf::app {

class Phase;
class ZebObject;

class ZebNeeds {
public:
    // The person is reached through its public members only.
    explicit ZebNeeds(ZebObject& person);

    // The game tick's change of every need; held at half while the game's
    // motive decay is off.
    void UpdateMotives(int ms);
    void SetMotiveLevel(const Symbol& motive, float level);
    // Adds a change after the trait and buff modifiers.
    void AdjustMotiveLevel(const Symbol& motive, float change);
    void UpdateMotivesForPhaseDoLoop(const Phase& phase, TimeValue elapsed);
    // The average the person would have had it been ticking since its last
    // tick.
    float GetPredictedMotiveAverage() const;
    bool IsHousebound() const;
    bool IsSleeping() const;
    void MaybeInspireOnLoad();
    // The milliseconds of the game tick that wait for a whole step.
    int32_t GetTickAccumulator() const { return m_TickAccumulator; }

private:
    float GetMotiveIncreaseFromAction(const Symbol& motive, int ms) const;
    // Every held need at half the maximum.
    void HoldAtHalf();

    ZebObject& m_Person;
    int32_t m_TickAccumulator = 0;
};

} // namespace qf::app
