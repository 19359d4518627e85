// One name per event kind, in the program's numbering, and a modifier's fields.
#include "savegame/StoredModifier.h"

#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/Object.h"

#include <iterator>

namespace qf::app {

namespace {

// A name's position is its event kind, so the order must follow ModifierData's numbering.
const char* const kModifierEventNames[] = {"SkillIncrease", "SkillDecrease", "Relationship", "MotiveIncrease",
                                           "MotiveDecrease", "Price",         "Arbitrary"};
// Seven names need Arbitrary to be 6. This catches a missing name, but not two that are swapped.
static_assert(std::size(kModifierEventNames) == ModifierData::Arbitrary + 1);

} // namespace

serialization::EnumLayout MakeModifierEventLayout(std::initializer_list<int> kinds)
{
    serialization::EnumLayout layout;
    for (int kind : kinds) {
        // A kind outside 0 to 6 is skipped, which keeps the index inside the names.
        if (kind >= 0 && kind < int(std::size(kModifierEventNames)))
            layout.Add(kModifierEventNames[kind], kind);
    }
    return layout;
}

ModifierData ReadStoredModifier(const serialization::Object& entry, const serialization::BoundEnumLayout& events)
{
    ModifierData modifier;
    // The stored number is in the data's own numbering, so the 0 for an absent "event" is
    // translated too and need not be the program's kind 0.
    modifier.m_EventKind = events.Deserialize(entry.Get<int32_t>("event", 0));
    modifier.m_Modifier = entry.Get<Symbol>("modifier");
    modifier.m_Action = entry.Get<Symbol>("action");
    modifier.m_Value = entry.Get<float>("value", 0.0f);
    return modifier;
}

} // namespace qf::app
