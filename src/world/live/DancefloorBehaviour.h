// A dancefloor: the people dancing on it, each with the time they joined, and
// the relationships they grow while they dance, also across the time the game
// was closed. The list is kept in the save's rewards, not the object's record.
#pragma once

#include "symbols/ZebSymbol.h"
#include "world/live/MapObjectBehaviour.h"

#include <cstdint>
#include <vector>

namespace qf::app {

class ActionRelationshipEffect;

class DancefloorBehaviour final : public MapObjectBehaviour {
public:
    static constexpr Kind kKind = Kind::Dancefloor;

    struct Dancer {
        Symbol m_ID;
        int64_t m_JoinTime = 0;
    };

    explicit DancefloorBehaviour(MapObject& floor) : MapObjectBehaviour(floor, kKind) {}

    // Appends the person with the current time; duplicates are kept.
    void AddDancer(const Symbol& id);
    bool ContainsDancer(const Symbol& id) const;
    const std::vector<Dancer>& GetDancers() const { return m_Dancers; }
    int32_t GetDanceAccumulator() const { return m_DanceAccumulator; }
    // The dancers into the save's dancefloor list and back (entries without
    // an id or a join time are dropped); reading starts a fresh accumulator.
    void Serialize();
    void Deserialize();
    // The game-second step: grows the relationships for the real time since
    // the last step, then drops the people who no longer dance.
    void UpdateGameTick();
    // Grows the dancers' relationships for `elapsed` seconds between `last`
    // and `now`, catching up dance by dance after a long absence.
    void UpdateRelationships(int elapsed, int64_t last, int64_t now);
    void ApplyRelationships(const ActionRelationshipEffect& effect, int count);

private:
    std::vector<Dancer> m_Dancers;
    // Seconds danced towards the next relationship step.
    int32_t m_DanceAccumulator = 0;
};

} // namespace qf::app
