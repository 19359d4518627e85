// Any bytes as a downloaded item pack: the pictures a store screen takes out
// of it are found or not, never a crash or an unbounded allocation.
#include "zorb/core/ZipUtil.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const zorb::Value::Bytes pack(data, data + size);
    zorb::ZipUtil zip;
    for (const char* name : {"item_screenshot.png", "dir/item_screenshot_lo.png", "empty.txt"}) {
        const std::optional<zorb::Value::Bytes> entry = zip.GetFileData(pack, name);
        if (entry && entry->size() > zorb::ZipUtil::kLargestEntry)
            __builtin_trap();
        if (zip.IsOpen())
            __builtin_trap();
    }
    return 0;
}
