// The table of object types by identifier. The game's definitions fill it from
// data; until they exist, callers (tests among them) fill it in code.
#pragma once

#include "definitions/ObjectType.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

namespace qf::app {

class ObjectFactory {
public:
    // The object type whose identifier is `type`, or null.
    const ObjectType* GetObjectType(const Symbol& type) const;

    // Defines (or redefines) `type` with the parent type of identifier
    // `parent`, which must be defined already to count; the empty symbol
    // gives a type without parent. References handed out stay valid.
    ObjectType& AddObjectType(const Symbol& type, const Symbol& parent = Symbol());

    // The game's object factory; null until one is installed.
    static ObjectFactory* m_Instance;

private:
    vnstl::hash_map<Symbol, ObjectType> m_Types;
};

} // namespace qf::app
