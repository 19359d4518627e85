// The context binders' texture-name pool and the four queues of GL objects
// waiting for deletion, all guarded by the garbage lock.
#include "platform/opengles/ContextBinder.h"

#include "platform/opengles/DispatchTable.h"
#include "qf/ThreadLock.h"

#include <vector>

namespace qf::gles {

namespace {

// The binders' class-wide state (s_GeneratedTexturePool, s_CurrentTextureIndex,
// the four s_Garbage queues and s_GarbageLock). Never destroyed: images and
// vertex buffers may let go of their GL names while statics go at exit.
struct BinderGarbage {
    ThreadLock m_GarbageLock;
    std::vector<GLuint> m_GeneratedTexturePool;
    // Index of the next name to hand out; at kTexturePoolSize the pool is used up.
    int32_t m_CurrentTextureIndex = 0;
    std::vector<GLuint> m_GarbageTextures;
    std::vector<GLuint> m_GarbageBuffers;
    std::vector<GLuint> m_GarbageRenderBuffers;
    std::vector<GLuint> m_GarbageFrameBuffers;
};

// The first caller makes the object; C++ runs a local static's initialiser once even when several
// threads arrive together.
BinderGarbage& GetBinderGarbage()
{
    static BinderGarbage* s_Garbage = new BinderGarbage;
    return *s_Garbage;
}

// The member pointer picks which of the four queues takes the name. No GL call is made, so a name
// can be given up on a thread without a current context; CollectGarbage deletes it later. Zero is
// dropped because it names no object that could be deleted.
void QueueForDeletion(std::vector<GLuint> BinderGarbage::*queue, int name)
{
    if (name == 0)
        return;
    BinderGarbage& garbage = GetBinderGarbage();
    ScopedThreadLock hold(garbage.m_GarbageLock);
    (garbage.*queue).push_back(static_cast<GLuint>(name));
}

} // namespace

ContextBinder::~ContextBinder() = default;

// Hands out names from a block, so GL is asked once per kTexturePoolSize textures. The first call
// finds the pool empty, generates a block, returns entry 0 and sets the index to 1; later calls
// return entries 1, 2 and so on, until the index reaches the size and the next call generates a
// new block. That call needs a current context.
GLuint ContextBinder::GenerateTextureName()
{
    BinderGarbage& garbage = GetBinderGarbage();
    ScopedThreadLock hold(garbage.m_GarbageLock);
    if (!garbage.m_GeneratedTexturePool.empty() && garbage.m_CurrentTextureIndex < kTexturePoolSize)
        return garbage.m_GeneratedTexturePool[garbage.m_CurrentTextureIndex++];
    // Overwriting loses no name: a refill happens only when the pool is empty or all its names are
    // handed out.
    garbage.m_GeneratedTexturePool.assign(kTexturePoolSize, 0);
    GetDispatchTable().GenTextures(kTexturePoolSize, garbage.m_GeneratedTexturePool.data());
    garbage.m_CurrentTextureIndex = 1;
    return garbage.m_GeneratedTexturePool[0];
}

void ContextBinder::DeleteTexture(int name)
{
    QueueForDeletion(&BinderGarbage::m_GarbageTextures, name);
}

void ContextBinder::DeleteBuffer(int name)
{
    QueueForDeletion(&BinderGarbage::m_GarbageBuffers, name);
}

void ContextBinder::DeleteRenderBuffer(int name)
{
    QueueForDeletion(&BinderGarbage::m_GarbageRenderBuffers, name);
}

void ContextBinder::DeleteFrameBuffer(int name)
{
    QueueForDeletion(&BinderGarbage::m_GarbageFrameBuffers, name);
}

// Needs the context that owns the names to be current. The lock is held across the GL calls, so a
// name queued meanwhile from another thread waits for the next collection instead of being cleared
// undeleted.
void ContextBinder::CollectGarbage()
{
    BinderGarbage& garbage = GetBinderGarbage();
    const DispatchTable& gl = GetDispatchTable();
    ScopedThreadLock hold(garbage.m_GarbageLock);
    // clear() keeps each queue's storage for the next frame's names.
    if (!garbage.m_GarbageTextures.empty()) {
        gl.DeleteTextures(static_cast<GLsizei>(garbage.m_GarbageTextures.size()), garbage.m_GarbageTextures.data());
        garbage.m_GarbageTextures.clear();
    }
    if (!garbage.m_GarbageBuffers.empty()) {
        gl.DeleteBuffers(static_cast<GLsizei>(garbage.m_GarbageBuffers.size()), garbage.m_GarbageBuffers.data());
        garbage.m_GarbageBuffers.clear();
    }
    if (!garbage.m_GarbageRenderBuffers.empty()) {
        gl.DeleteRenderbuffers(static_cast<GLsizei>(garbage.m_GarbageRenderBuffers.size()),
                               garbage.m_GarbageRenderBuffers.data());
        garbage.m_GarbageRenderBuffers.clear();
    }
    if (!garbage.m_GarbageFrameBuffers.empty()) {
        gl.DeleteFramebuffers(static_cast<GLsizei>(garbage.m_GarbageFrameBuffers.size()),
                              garbage.m_GarbageFrameBuffers.data());
        garbage.m_GarbageFrameBuffers.clear();
    }
}

// Counts names waiting for deletion; unused names in the texture pool are not included.
size_t ContextBinder::GetGarbageCount()
{
    BinderGarbage& garbage = GetBinderGarbage();
    ScopedThreadLock hold(garbage.m_GarbageLock);
    return garbage.m_GarbageTextures.size() + garbage.m_GarbageBuffers.size() +
           garbage.m_GarbageRenderBuffers.size() + garbage.m_GarbageFrameBuffers.size();
}

// Drops the names without any GL call, for when their context is gone. Kept, they could match
// objects of a new context, and the next CollectGarbage would delete those.
void ContextBinder::ForgetContextObjects()
{
    BinderGarbage& garbage = GetBinderGarbage();
    ScopedThreadLock hold(garbage.m_GarbageLock);
    garbage.m_GeneratedTexturePool.clear();
    // Reset along with the pool; the empty pool makes the next GenerateTextureName ask the then
    // current context for a new block.
    garbage.m_CurrentTextureIndex = 0;
    garbage.m_GarbageTextures.clear();
    garbage.m_GarbageBuffers.clear();
    garbage.m_GarbageRenderBuffers.clear();
    garbage.m_GarbageFrameBuffers.clear();
}

} // namespace qf::gles
