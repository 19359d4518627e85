// One need of a Zeb as the game data defines it: how fast it decays for each
// kind of Zeb, and the animation sets of its high, middle and low levels.
#pragma once

#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

namespace qf::app {

class Motive {
public:
    Motive() = default;
    Motive(const Symbol& id, const Symbol& description, const Symbol& animHighs, const Symbol& animMids,
           const Symbol& animLows)
        : m_ID(id), m_Description(description), m_AnimHighs(animHighs), m_AnimMids(animMids), m_AnimLows(animLows)
    {
    }

    const Symbol& GetID() const { return m_ID; }
    const Symbol& GetDescription() const { return m_Description; }
    const Symbol& GetAnimHighs() const { return m_AnimHighs; }
    const Symbol& GetAnimMids() const { return m_AnimMids; }
    const Symbol& GetAnimLows() const { return m_AnimLows; }

    // Whether Zebs of that object type have a decay rate for this motive.
    bool HasDecayRateFor(const Symbol& typeId) const { return m_DecayRates.find(typeId) != m_DecayRates.end(); }
    // The rate for that object type; 0 when it has none.
    float GetDecayRate(const Symbol& typeId) const;
    // Sets (or replaces) the rate of an object type; only loading calls it.
    void SetDecayRate(const Symbol& typeId, float rate) { m_DecayRates[typeId] = rate; }

private:
    Symbol m_ID;
    Symbol m_Description;
    Symbol m_AnimHighs;
    Symbol m_AnimMids;
    Symbol m_AnimLows;
    vnstl::hash_map<Symbol, float> m_DecayRates;
};

} // namespace qf::app
