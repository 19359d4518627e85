// The object types of the game scene's test lots: a small adder over the
// object-type database builder, and the person hierarchy every lot declares
// before its own objects.
#pragma once

#include "savegame/ObjectFactoryTestSupport.h"

#include <cstdint>

namespace qf::app::test {

class SceneTestObjectTypes {
public:
    explicit SceneTestObjectTypes(ObjectsDatabaseBuilder& types)
        : m_Types(types),
          m_Zeb(types.Bits("ObjectFlags", { "ObjectZeb" })),
          m_Object(types.Bits("ObjectFlags", { "Object" }))
    {
    }

    void Add(const char* id, const char* parent, int32_t flags) { m_Types.AddType(id, parent).Set<int32_t>("flags", flags); }

    // Adults, children (toddlers, infants) and the autonomous event actors,
    // each flagged as a person.
    void AddPeople()
    {
        Add("OBJECT_ABSTRACT_ZEB", nullptr, m_Zeb);
        Add("OBJECT_ADULT", "OBJECT_ABSTRACT_ZEB", m_Zeb);
        Add("OBJECT_ABSTRACT_CHILD", "OBJECT_ABSTRACT_ZEB", m_Zeb);
        Add("OBJECT_TODDLER", "OBJECT_ABSTRACT_CHILD", m_Zeb);
        Add("OBJECT_INFANT", "OBJECT_ABSTRACT_CHILD", m_Zeb);
        Add("OBJECT_ABSTRACT_AUTONOMOUS_ACTOR", nullptr, 0);
        Add("OBJECT_ABSTRACT_AUTONOMOUS_EVENT_ACTOR", "OBJECT_ABSTRACT_AUTONOMOUS_ACTOR", m_Zeb);
    }

    int32_t ZebFlag() const { return m_Zeb; }
    int32_t ObjectFlag() const { return m_Object; }

private:
    ObjectsDatabaseBuilder& m_Types;
    const int32_t m_Zeb;
    const int32_t m_Object;
};

} // namespace qf::app::test
