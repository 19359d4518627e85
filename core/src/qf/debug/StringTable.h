// The debug string table: texts of the developer tools by hash, behind a lock
// of its own. Created at static start and freed at process exit.
#pragma once

#include "qf/String.h"
#include "qf/ThreadLock.h"
#include "qf/vnstl.h"

#include <cstdint>

namespace qf {
namespace debug {

class StringTable {
public:
    // Creates the table unless it exists.
    static void Init();
    // Frees the table; nothing when it does not exist.
    static void Shutdown();
    // The table, or null outside Init/Shutdown.
    static StringTable* Get();

private:
    StringTable() = default;
    ThreadLock m_Lock;
    vnstl::hash_map<uint32_t, CString, vnstl::hash<uint32_t>, std::equal_to<uint32_t>, MallocVNSTLAllocator> m_Strings;
};

} // namespace debug
} // namespace qf
