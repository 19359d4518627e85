// The base of the views' context binders: making a view's GL context current
// and presenting its render buffer. It also keeps the GL objects that threads
// without the context let go of, until the thread that owns the context
// deletes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace qf::gles {

class ContextBinder {
public:
    // The kinds of GL object that wait for deletion.
    enum ObjectType : int32_t {
        ObjectBuffer = 0,
        ObjectTexture = 1,
    };

    // Deletes `count` GL objects of one type, as glDeleteBuffers and
    // glDeleteTextures do, on the thread whose context is current.
    using DeleteFunction = std::function<void(ObjectType type, const uint32_t* names, size_t count)>;

    virtual ~ContextBinder();

    // Makes the view's context current on the calling thread.
    virtual void Bind() = 0;
    // Shows the render buffer of that GL name.
    virtual void Present(uint32_t renderBuffer) = 0;

    // From any thread, without a context: the GL object of that name is
    // deleted later on the thread that owns the context. 0 names nothing.
    static void DeleteBuffer(uint32_t name);
    static void DeleteTexture(uint32_t name);

    // Set by the owner of the context; empty: the names keep waiting.
    static void SetDeleteFunction(DeleteFunction function);
    // On the thread that owns the context, with it current: deletes every
    // object handed over so far, buffers first, each in the order they came,
    // and returns how many. Objects handed over meanwhile wait for the next call.
    static size_t DeleteGarbage();
    // How many objects wait for deletion.
    static size_t GetGarbageCount();

protected:
    ContextBinder() = default;
};

} // namespace qf::gles
