// Applying modifiers to a value.
#include "people/Modifier.h"

namespace qf::app {

namespace {

// An empty restriction matches anything; any other matches only the same
// symbol, whether predefined or named by data alone.
bool ModifierSymbolMatches(const Symbol& restriction, const Symbol& asked)
{
    return int(restriction) == 0 || restriction == asked;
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
