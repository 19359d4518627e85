// Feeds arbitrary bytes to the developer settings' reader and asks for a few
// keys of what it kept.
#include "qf/debug/DebugArguments.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qf::debug::DebugArguments arguments;
    arguments.ProcessString(std::string_view(reinterpret_cast<const char*>(data), size));
    qf::CString value;
    for (const char* key : { "nimboxbaseurl", "true", "" })
        (void)arguments.GetValueForKey(value, key);
    return 0;
}
