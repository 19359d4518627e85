// Modifiers as the buff and trait data store them: the names of the event
// kinds that both share, bound to the program's numbering for the kinds a
// reader takes, and one modifier read from its object.
#pragma once

#include "people/ModifierData.h"
#include "qf/serialization/EnumLayout.h"

#include <initializer_list>

namespace qf::serialization {
class BoundEnumLayout;
class Object;
} // namespace qf::serialization

namespace qf::app {

// The native layout of the kinds given (ModifierData::EventKind values);
// stored names of the other kinds then translate to -1.
serialization::EnumLayout MakeModifierEventLayout(std::initializer_list<int> kinds);

// "event" through the bound kinds (0 when absent), "modifier", "action" and
// "value" (0 when absent).
ModifierData ReadStoredModifier(const serialization::Object& entry, const serialization::BoundEnumLayout& events);

} // namespace qf::app
