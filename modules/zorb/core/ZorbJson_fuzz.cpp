// Any bytes as a server's JSON answer: parsed into the SDK's value or
// refused, never a crash or unbounded depth; what parses is written back to a
// text that parses to the same value.
#include "zorb/core/ValueJson.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zorb::Value value;
    if (!zorb::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size), value))
        return 0;
    zorb::Value again;
    if (!zorb::ParseJson(zorb::ToJson(value), again))
        __builtin_trap();
    if (!(again == value))
        __builtin_trap();
    return 0;
}
