// Feeds arbitrary bytes to the developer settings' reader, asks for a few
// keys of what it kept and checks the service address it may name.
#include "qf/debug/DebugArguments.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qf::debug::DebugArguments arguments;
    arguments.ProcessString(qf::CString(reinterpret_cast<const char*>(data), size));
    qf::CString value;
    for (const char* key : { "nimboxbaseurl", "true", "" }) {
        if (arguments.GetValueForKey(value, key))
            (void)qf::debug::DebugArguments::IsSafeServiceAddress(value);
    }
    return 0;
}
