// Any bytes as one of the SDK's keyed archives (a preference file, the
// product data): read or refused without a crash, and what reads writes back
// to an archive that reads the same.
#include "zorb/core/ValueArchive.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zorb::Value value;
    if (!zorb::UnarchiveValue(data, size, value))
        return 0;
    const std::vector<uint8_t> again = zorb::ArchiveValue(value);
    zorb::Value back;
    // Bytes compare where values might not (a NaN is never equal to itself).
    if (again.empty() || !zorb::UnarchiveValue(again.data(), again.size(), back) || zorb::ArchiveValue(back) != again)
        __builtin_trap();
    return 0;
}
