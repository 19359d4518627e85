// The layer's own allocations: through the installed memory hook when there
// is one, else the C heap.
#pragma once

#include <cstddef>
#include <memory>

namespace qf::sound::kit {

class EventSystem;
class Output;

void* MemAlloc(size_t size, const char* source);
void* MemRealloc(void* block, size_t size, const char* source);
void MemFree(void* block, const char* source);

// The event system that decodes, mixes and plays through an output: the
// SDL2 device when a window runs (SDL's video is up), else the silent one.
EventSystem* CreateMixingEventSystem();
// The same over a given output (tests hand in a silent output on their own
// clock).
EventSystem* CreateMixingEventSystem(std::unique_ptr<Output> output);

} // namespace qf::sound::kit
