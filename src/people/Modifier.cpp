// Applying modifiers to a value.
#include "people/Modifier.h"

namespace qf::app {

namespace {

// Only predefined symbols restrict a modifier: the empty symbol and symbols
// named by data alone match anything.
bool ModifierSymbolMatches(const Symbol& restriction, const Symbol& asked)
{
    const int value = int(restriction);
    if (value == 0 || value >= Symbol::kFirstIdentityValue)
        return true;
    return restriction == asked;
}

} // namespace

float Modifier::GetModifier(const vnstl::vector<const ModifierData*>& modifiers, int eventKind,
                            const Symbol& target, float value, const Symbol& action)
{
    for (const ModifierData* modifier : modifiers) {
        if (!modifier || modifier->m_EventKind != eventKind)
            continue;
        if (!ModifierSymbolMatches(modifier->m_Action, action) || !ModifierSymbolMatches(modifier->m_Modifier, target))
            continue;
        value *= modifier->m_Value;
    }
    return value;
}

} // namespace qf::app
