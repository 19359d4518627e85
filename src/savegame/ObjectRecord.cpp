// The placed object's stored fields and its save id from the root's counter.
#include "savegame/ObjectRecord.h"

#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "qf/serialization/Database.h"
#include "worldgrid/Facing.h"

namespace qf::app {

ObjectRecord::ObjectRecord(const serialization::Object& object) : m_Object(object)
{
    CreateState();
}

serialization::Object ObjectRecord::GetState() const
{
    return m_Object.GetObject("state");
}

serialization::Object ObjectRecord::CreateState()
{
    return m_Object.GetOrCreateObject("state");
}

Symbol ObjectRecord::GetType() const
{
    return m_Object.Get<Symbol>("type");
}

void ObjectRecord::SetType(const Symbol& type)
{
    m_Object.Set("type", type);
}

bool ObjectRecord::IsType(const Symbol& type) const
{
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    const ObjectType* own = factory ? factory->GetObjectType(GetType()) : nullptr;
    return own && own->IsType(type);
}

Tile ObjectRecord::GetPosition() const
{
    return Tile(m_Object.Get<int32_t>("x", 0), m_Object.Get<int32_t>("y", 0),
                GetState().Get<int32_t>("floor", 0));
}

void ObjectRecord::SetPosition(const Tile& tile)
{
    m_Object.Set<int32_t>("x", tile.m_X);
    m_Object.Set<int32_t>("y", tile.m_Z);
    CreateState().Set<int32_t>("floor", tile.m_Floor);
}

int32_t ObjectRecord::GetFacing() const
{
    return m_Object.Get<int32_t>("facing", 0);
}

void ObjectRecord::SetFacing(int32_t rotation)
{
    m_Object.Set<int32_t>("facing", rotation);
}

int ObjectRecord::GetFacingEnum() const
{
    return Facing::RotationToFacing(GetFacing());
}

void ObjectRecord::SetFacingDir(int facing)
{
    SetFacing(Facing::FacingToRotation(facing));
}

int32_t ObjectRecord::GetSaveID()
{
    const int32_t assigned = GetSaveIDIfExists();
    if (assigned != 0)
        return assigned;
    if (!m_Object.IsValid())
        return 0;
    serialization::Object root = m_Object.GetDatabase()->GetRoot();
    const int32_t next = root.Get<int32_t>("next_object_sid", 1);
    // A damaged counter hands out nothing: an id below 1 is none or
    // negative, and the last one would leave the counter to wrap.
    if (next < 1 || next > kLastSaveID)
        return 0;
    if (!root.Set<int32_t>("next_object_sid", next + 1))
        return 0;
    // An object that cannot keep the id does not get it (the id stays used).
    if (!m_Object.Set<int32_t>("sid", next) || GetSaveIDIfExists() != next)
        return 0;
    return next;
}

int32_t ObjectRecord::GetSaveIDIfExists() const
{
    return m_Object.Get<int32_t>("sid", 0);
}

} // namespace qf::app
