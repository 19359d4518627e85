// The modifier rule of the people simulation: a value scaled by every
// modifier of a list that applies to an event.
#pragma once

#include "people/ModifierData.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

namespace qf::app {

class Modifier {
public:
    // `value` multiplied by the value of every modifier of the kind whose
    // action matches `action` and whose modifier matches `target`: an empty
    // action or modifier matches anything, any other only the same symbol.
    // Null entries are skipped.
    static float GetModifier(const vnstl::vector<const ModifierData*>& modifiers, int eventKind,
                             const Symbol& target, float value, const Symbol& action);
};

} // namespace qf::app
