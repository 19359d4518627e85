// The render framework's renderer, as far as views and layers need it: the
// queue of resource jobs that its render thread runs, and its render-command
// queue. The render thread itself is not part of this build, so recorded jobs
// wait in the queue, and no renderer exists unless a test creates one.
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

    // A render command; it receives the payload its submitter filled in.
    using CommandFunction = void (*)(void* payload);

    // Records `invoke` with a payload of `payloadSize` bytes (padded up to a
    // multiple of 4, aligned for any type) in the render-command queue and
    // returns the payload for the caller to fill. Null, with nothing
    // recorded, while no renderer exists or for a null function.
    static void* Submit(size_t payloadSize, CommandFunction invoke);

    // The least of a renderer that a test needs to record and run commands:
    // Create makes the render-command queue (true when it made one), Destroy
    // drops it with whatever it holds, and RunCommands runs the recorded
    // commands in order on the calling thread, emptying the queue, and says
    // how many ran. A payload is filled after Submit returns, so RunCommands
    // runs on the submitting thread, or once the submitters are done.
    // Nothing in the game creates a renderer.
    static bool Create();
    static void Destroy();
    static bool Exists();
    static size_t RunCommands();
};

} // namespace qf::prism
