// The render framework's renderer: the frame and resource command queues
// that recording threads fill, the render thread that runs each handed-over
// frame through the GL back end, and the renderer's start-up and shutdown.
// Nothing in the game starts it; tests and tools do.
#pragma once

#include "qf/prism/Enumerations.h"
#include "qf/prism/RenderCommandQueue.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace qf::prism {

class Renderer {
public:
    using CommandFunction = RenderCommandQueue::CommandFunction;

    // What the back end may send to GL, probed on the render thread once its
    // context is current, or given by a test.
    struct Capabilities {
        // Images larger than this in either direction are not uploaded.
        int32_t m_MaxTextureSize = 2048;
        // The first mip level at most this large becomes the highest level
        // GL samples, where the max-level parameter exists.
        int32_t m_MaxLevelSize = 2048;
        bool m_MaxLevelAvailable = false;
        bool m_S3TCAvailable = false;
    };

    // True while the renderer state exists.
    static bool IsInit();

    // Reserves a record of `payloadSize` bytes for `function` in the frame
    // queue and returns its payload, to be filled before the frame is handed
    // over. Only the thread that builds frames calls it. Null while the
    // renderer is not initialised, or for a null function.
    static void* Submit(size_t payloadSize, CommandFunction function);

    // Records `function` in the resource queue with a copy of the
    // `payloadSize` bytes at `payload`, copied in under the resource lock so
    // that a concurrent growth of the queue never moves a payload that its
    // caller is still writing. Any thread may call it. False, recording
    // nothing, while the renderer is not initialised or for a null function.
    static bool SubmitResource(CommandFunction function, const void* payload, size_t payloadSize);
    template <class T>
    static bool SubmitResource(CommandFunction function, const T& payload)
    {
        static_assert(std::is_trivially_copyable_v<T>, "a resource payload is copied as bytes");
        return SubmitResource(function, &payload, sizeof(T));
    }

    // Reads a payload that a command function received: payloads are 4-byte
    // aligned only, so they are copied out rather than cast.
    template <class T>
    static T ReadPayload(const void* payload)
    {
        static_assert(std::is_trivially_copyable_v<T>, "a payload is copied as bytes");
        T value;
        __builtin_memcpy(&value, payload, sizeof(T));
        return value;
    }

    // Runs one handed-over frame: frame begin, the frame queue, the resource
    // queue when it holds anything, frame end. Render thread only.
    static void InternalRenderFrame();
    static void InternalBeginFrame();
    static void InternalEndFrame();

    // The GLSL name, type and array count of a system uniform; null and
    // Unknown for a value outside the table or before start-up.
    static const char* GetSystemUniformName(SystemUniform::Type uniform);
    static ShaderType::Type GetSystemUniformType(SystemUniform::Type uniform, int& count);

    // Start-up: creates the renderer state with its four queues and the back
    // end's state; false when it exists already. The render thread is not
    // started.
    static bool Create();
    // Stops the render thread when it runs, then drops the state with the
    // commands nobody ran.
    static void Destroy();
    static bool Exists() { return IsInit(); }

    // Starts the render thread; `onStart` runs on it first (making a GL
    // context current) and `onStop` last. False when there is no renderer,
    // the thread runs already, or it could not be started.
    static bool StartRenderThread(void (*onStart)(void*), void (*onStop)(void*), void* data);
    static bool IsRenderThreadRunning();

    // Hands the recorded queues over as the next frame: waits until the
    // previous frame is finished, exchanges the recorded and the executing
    // queues while holding resource recorders out, and wakes the render
    // thread. Without a render thread the frame runs at once on the calling
    // thread. Called by the thread that builds frames.
    static void PresentFrame();
    // Waits until the render thread has finished the frame handed to it.
    static void WaitForFrame();

    // Hands over and runs the recorded commands (frame queue first, then the
    // resource queue) on the calling thread, without the frame-begin and
    // frame-end steps; the number that ran. For tests and tools that have no
    // render thread; 0 without a renderer.
    static size_t RunCommands();
    // Records waiting in the resource queue.
    static size_t GetResourceCommandCount();

    static const Capabilities& GetCapabilities();
    static void SetCapabilities(const Capabilities& capabilities);
    // Reads the capabilities from the current GL context.
    static void ProbeCapabilities();
};

} // namespace qf::prism
