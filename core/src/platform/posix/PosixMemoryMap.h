// A memory map of a whole file through mmap: a private copy-on-write mapping,
// so patches made in memory never reach the file.
#pragma once

#include "qf/MemoryMap.h"

namespace qf {

class PosixMemoryMap : public MemoryMap {
public:
    // Takes the descriptor over and maps `length` bytes from its start; when
    // mapping fails the map stays empty (null address, length 0).
    PosixMemoryMap(int descriptor, int32_t length);
    ~PosixMemoryMap() override;

private:
    int m_Descriptor;
};

} // namespace qf
