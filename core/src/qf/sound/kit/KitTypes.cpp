// Result names and the layer's two process-wide settings: which event system
// EventSystem_Create makes, and the memory hook.
#include "qf/sound/kit/EventSystem.h"
#include "qf/sound/kit/KitMemory.h"

#include <cstdlib>
#include <mutex>

namespace qf::sound::kit {

namespace {

// Turns result codes into text and holds two process-wide settings that other calls consult.
// EventSystem_Create runs the factory set last, or makes the mixing system when none is set.
// MemAlloc, MemRealloc and MemFree look at the hook pointers on each call and otherwise use the C
// heap. Blocks carry no mark of their origin, so the hook may change only while no block is
// outstanding.
std::mutex s_FactoryLock;
EventSystemFactory s_Factory;

MemoryAllocCallback s_Alloc = nullptr;
MemoryReallocCallback s_Realloc = nullptr;
MemoryFreeCallback s_Free = nullptr;

} // namespace

const char* ResultText(Result result)
{
    switch (result) {
    case kOK: return "no error";
    case kErrFileNotFound: return "file not found";
    case kErrFormat: return "unsupported or damaged format";
    case kErrFileBad: return "file could not be read";
    case kErrInitialized: return "already initialised";
    case kErrUninitialized: return "not initialised";
    case kErrInvalidParam: return "invalid parameter";
    case kErrMemory: return "out of memory";
    case kErrEventNotFound: return "no such event";
    case kErrOutputInit: return "output could not be opened";
    case kErrChannelAlloc: return "no free channel";
    case kErrNotReady: return "not ready";
    case kErrInvalidHandle: return "invalid handle";
    default: return "unknown error";
    }
}

void SetEventSystemFactory(EventSystemFactory factory)
{
    std::lock_guard<std::mutex> lock(s_FactoryLock);
    s_Factory = std::move(factory);
}

Result EventSystem_Create(EventSystem** eventSystem)
{
    if (eventSystem == nullptr)
        return kErrInvalidParam;
    *eventSystem = nullptr;
    // The factory is copied under the lock and called after it is released: the mutex is not
    // recursive, so a factory that itself called SetEventSystemFactory would otherwise deadlock.
    EventSystemFactory factory;
    {
        std::lock_guard<std::mutex> lock(s_FactoryLock);
        factory = s_Factory;
    }
    EventSystem* made = factory ? factory() : CreateMixingEventSystem();
    // A factory that returns null is reported as out of memory, with the caller's pointer already
    // cleared.
    if (made == nullptr)
        return kErrMemory;
    *eventSystem = made;
    return kOK;
}

Result Memory_Initialize(void* pool, int length, MemoryAllocCallback alloc, MemoryReallocCallback realloc,
                         MemoryFreeCallback free, unsigned memoryTypeFlags)
{
    (void)memoryTypeFlags;
    if (pool != nullptr || length != 0)
        return kErrInvalidParam;
    // All three or none: a block must go back to the heap it came from.
    if ((alloc == nullptr) != (free == nullptr) || (alloc == nullptr) != (realloc == nullptr))
        return kErrInvalidParam;
    // Three nulls pass the checks above too, which is how a caller goes back to the C heap.
    s_Alloc = alloc;
    s_Realloc = realloc;
    s_Free = free;
    return kOK;
}

void* MemAlloc(size_t size, const char* source)
{
    if (s_Alloc)
        return s_Alloc(static_cast<unsigned int>(size), 0, source);
    return std::malloc(size);
}

void* MemRealloc(void* block, size_t size, const char* source)
{
    if (s_Realloc)
        return s_Realloc(block, static_cast<unsigned int>(size), 0, source);
    return std::realloc(block, size);
}

void MemFree(void* block, const char* source)
{
    // Null stops here, so an installed hook is never asked to free it.
    if (block == nullptr)
        return;
    if (s_Free)
        s_Free(block, 0, source);
    else
        std::free(block);
}

} // namespace qf::sound::kit
