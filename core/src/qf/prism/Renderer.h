// The render framework's renderer, as far as views need it: the queue of
// resource jobs that its render thread runs. The render thread itself is not
// part of this build, so recorded jobs wait in the queue.
#pragma once

#include <cstddef>

namespace qf::prism {

class Renderer {
public:
    // A job of the render thread; it receives the payload its submitter
    // filled in.
    using ResourceJob = void (*)(void* payload);

    // Records `job` with a payload of `payloadSize` bytes, aligned for any
    // type, and returns the payload for the caller to fill. A queued job may
    // never run, so payloads hold plain values only. Null, with nothing
    // recorded, for a null job.
    static void* SubmitResource(size_t payloadSize, ResourceJob job);
    // How many resource jobs wait in the queue.
    static size_t GetResourceJobCount();
};

} // namespace qf::prism
