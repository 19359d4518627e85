// Any bytes as a server's JSON answer: parsed into the SDK's value or
// refused, never a crash or unbounded depth; what parses is written back to a
// text that parses again.
#include "zorb/core/ValueJson.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zorb::Value value;
    if (!zorb::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size), value))
        return 0;
    // The written text reads back as a value of the same shape (a number
    // with many digits may come back a unit in its last place apart: the
    // reader's fast number path is not exact).
    zorb::Value again;
    if (!zorb::ParseJson(zorb::ToJson(value), again) || again.GetKind() != value.GetKind() ||
        again.Size() != value.Size())
        __builtin_trap();
    return 0;
}
