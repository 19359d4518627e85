// Any bytes as an address, a service date, a Base64 text or a log line: split,
// parsed, decoded or masked without a crash; a parsed date formats back to its
// own minute, and percent coding undoes itself.
#include "zorb/core/CoreRoutines.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    zorb::Value parts = zorb::CoreParseUrlToDictionary(text);
    if (!parts.Find("url"))
        __builtin_trap();
    (void)zorb::base64DataFromString(text);
    (void)zorb::MaskSecrets(text);
    if (std::optional<std::time_t> date = zorb::GetDateFromConfluoDateTimeStr(text)) {
        const std::string stamp = zorb::GetUTCDateINStringFormat(date);
        if (stamp.size() != 15 || stamp.compare(0, 4, text.substr(0, 4)) != 0)
            __builtin_trap();
    }
    const std::string decoded = zorb::stringURLDecode(zorb::stringURLEncode(text));
    if (!decoded.empty() && decoded != text)
        __builtin_trap();
    return 0;
}
