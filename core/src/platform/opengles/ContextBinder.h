// The base of the views' context binders: making a view's GL context current
// and presenting a frame. Its class-wide half hands out texture names from a
// pool and keeps the GL objects that any thread let go of until the GL thread
// collects them.
#pragma once

#include "platform/opengles/GLTypes.h"
#include "qf/RefCounted.h"

#include <cstddef>
#include <cstdint>

namespace qf::prism {
class IRenderBuffer;
}

namespace qf::gles {

class ContextBinder {
public:
    // How many texture names one glGenTextures call fills the pool with.
    static constexpr int32_t kTexturePoolSize = 37;

    virtual ~ContextBinder();

    // Makes the view's context current on the calling thread.
    virtual void Bind() = 0;
    // Shows a finished frame.
    virtual void Present(const qf::Ref<qf::prism::IRenderBuffer>& renderBuffer) = 0;

    // A fresh texture name from the pool, refilled 37 at a time. On the GL
    // thread with the context current.
    static GLuint GenerateTextureName();

    // From any thread, without a context: the object of that name is deleted
    // by the next CollectGarbage. 0 names nothing.
    static void DeleteTexture(int name);
    static void DeleteBuffer(int name);
    static void DeleteRenderBuffer(int name);
    static void DeleteFrameBuffer(int name);

    // On the GL thread with the context current: one glDelete call per kind
    // with names queued (textures, buffers, render buffers, frame buffers),
    // none when nothing is queued.
    static void CollectGarbage();
    // How many names wait for deletion, all kinds together.
    static size_t GetGarbageCount();

    // Forgets the pool and the queued names without a GL call: their context
    // is gone. Init calls it for each new context.
    static void ForgetContextObjects();

protected:
    ContextBinder() = default;
};

} // namespace qf::gles
