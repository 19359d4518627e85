// The object-type table.
#include "definitions/ObjectFactory.h"

namespace qf::app {

// Stores types by identifier and links each one to its parent by pointer.
ObjectFactory* ObjectFactory::m_Instance = nullptr;

const ObjectType* ObjectFactory::GetObjectType(const Symbol& type) const
{
    const auto found = m_Types.find(type);
    return found == m_Types.end() ? nullptr : &found->second;
}

ObjectType& ObjectFactory::AddObjectType(const Symbol& type, const Symbol& parent)
{
    // Looked up before the insertion: an undefined parent gives null and is not linked later.
    const ObjectType* parentType = GetObjectType(parent);
    ObjectType& entry = m_Types[type];
    // Assigned in place, so children already pointing here see the new definition.
    entry = ObjectType(type, parentType);
    return entry;
}

} // namespace qf::app
