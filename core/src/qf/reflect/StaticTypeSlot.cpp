// One recursive lock serialises all static type holders: making a type makes
// its base type first, through the base's holder.
#include "qf/reflect/StaticTypeSlot.h"

#include "qf/ThreadLock.h"
#include "qf/reflect/Type.h"
#include "qf/reflect/TypeRegistry.h"

namespace qf::reflect::internal {

namespace {

ThreadLock& GetStaticTypeLock()
{
    // Never destroyed: shutdown functions may run from other static destructors.
    static ThreadLock* const s_Lock = new ThreadLock;
    return *s_Lock;
}

} // namespace

const Type* StaticTypeSlot::Get()
{
    ScopedThreadLock lock(GetStaticTypeLock());
    if (!m_Type)
        Init();
    return m_Type;
}

void StaticTypeSlot::Init()
{
    ScopedThreadLock lock(GetStaticTypeLock());
    if (m_Type)
        return;
    m_Type = m_Factory();
    if (m_Type)
        TypeRegistry::GetInstance().RegisterType(m_Type);
}

void StaticTypeSlot::Shutdown()
{
    ScopedThreadLock lock(GetStaticTypeLock());
    Type* type = m_Type;
    if (!type)
        return;
    m_Type = nullptr;
    TypeRegistry::GetInstance().UnregisterType(type);
    type->Release();
}

} // namespace qf::reflect::internal
