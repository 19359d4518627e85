// The context binders' list of GL objects waiting for deletion, guarded by
// the garbage lock.
#include "platform/opengles/ContextBinder.h"

#include "qf/ThreadLock.h"

#include <utility>
#include <vector>

namespace qf::gles {

namespace {

struct Garbage {
    ThreadLock m_Lock;
    std::vector<uint32_t> m_Buffers;
    std::vector<uint32_t> m_Textures;
    ContextBinder::DeleteFunction m_Delete;
};

// Never destroyed: vertex buffers and images may let go of their GL objects
// while static objects are destroyed at exit.
Garbage& GetGarbage()
{
    static Garbage* s_Garbage = new Garbage;
    return *s_Garbage;
}

void Append(std::vector<uint32_t> Garbage::*list, uint32_t name)
{
    if (name == 0)
        return;
    Garbage& garbage = GetGarbage();
    ScopedThreadLock hold(garbage.m_Lock);
    (garbage.*list).push_back(name);
}

} // namespace

ContextBinder::~ContextBinder() = default;

void ContextBinder::DeleteBuffer(uint32_t name)
{
    Append(&Garbage::m_Buffers, name);
}

void ContextBinder::DeleteTexture(uint32_t name)
{
    Append(&Garbage::m_Textures, name);
}

void ContextBinder::SetDeleteFunction(DeleteFunction function)
{
    Garbage& garbage = GetGarbage();
    ScopedThreadLock hold(garbage.m_Lock);
    garbage.m_Delete = std::move(function);
}

size_t ContextBinder::DeleteGarbage()
{
    Garbage& garbage = GetGarbage();
    std::vector<uint32_t> buffers;
    std::vector<uint32_t> textures;
    DeleteFunction deleteObjects;
    {
        ScopedThreadLock hold(garbage.m_Lock);
        if (!garbage.m_Delete)
            return 0;
        buffers.swap(garbage.m_Buffers);
        textures.swap(garbage.m_Textures);
        deleteObjects = garbage.m_Delete;
    }
    // The GL calls run without the lock, so other threads can keep handing
    // objects over meanwhile.
    if (!buffers.empty())
        deleteObjects(ObjectBuffer, buffers.data(), buffers.size());
    if (!textures.empty())
        deleteObjects(ObjectTexture, textures.data(), textures.size());
    return buffers.size() + textures.size();
}

size_t ContextBinder::GetGarbageCount()
{
    Garbage& garbage = GetGarbage();
    ScopedThreadLock hold(garbage.m_Lock);
    return garbage.m_Buffers.size() + garbage.m_Textures.size();
}

} // namespace qf::gles
