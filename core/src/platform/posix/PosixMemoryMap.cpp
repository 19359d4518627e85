// The descriptor stays open for the mapping's life.
#include "platform/posix/PosixMemoryMap.h"

#include <sys/mman.h>
#include <unistd.h>

namespace qf {

PosixMemoryMap::PosixMemoryMap(int descriptor, int32_t length)
    : m_Descriptor(descriptor)
{
    // mmap refuses a length of 0, so an empty file is left unmapped. The descriptor is already
    // stored and is closed by the destructor all the same.
    if (descriptor < 0 || length <= 0)
        return;
    void* address = mmap(nullptr, size_t(length), PROT_READ | PROT_WRITE, MAP_PRIVATE, descriptor, 0);
    if (address != MAP_FAILED)
        Set(static_cast<const uint8_t*>(address), length);
}

PosixMemoryMap::~PosixMemoryMap()
{
    // Null when nothing was mapped.
    if (GetAddress())
        munmap(const_cast<uint8_t*>(GetAddress()), size_t(GetLength()));
    if (m_Descriptor >= 0)
        close(m_Descriptor);
}

} // namespace qf
