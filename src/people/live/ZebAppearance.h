// How a person's look changes: the character editor opened on it or on a
// person being made, ageing at once, the costume a phase asks for, the spin
// change into work, hobby or home clothes, and undressing. The stored look is
// kept in the person's record; the model shows it.
#pragma once

#include "symbols/ZebSymbol.h"

#include <functional>

namespace qf::app {

class ZebObject;

class ZebAppearance {
public:
    // The person is reached through its public members only.
    explicit ZebAppearance(ZebObject& person) : m_Person(person) {}
    ZebAppearance(const ZebAppearance&) = delete;
    ZebAppearance& operator=(const ZebAppearance&) = delete;

    // The model and the portraits take the record's look.
    void UpdateAppearance();
    // The character editor on this person, or on a new one with its
    // randomise option and cost.
    void EditAppearance();
    void NewAppearance(const std::function<void()>& completion, int randomise, int zebcoins, int lifestylePoints);
    // Ages the person at once: its type, stored look, model, cot and buffs.
    void ForceChangeAge(const Symbol& age);

    // The clothes a phase asks for: its costume on the model only, and the
    // spin change's choice of outfit.
    void ApplyCostume();
    void HandleSpinChangeCostume();
    void MakeModelNaked();
    bool IsNaked() const;

private:
    ZebObject& m_Person;
};

} // namespace qf::app
