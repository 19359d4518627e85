// Any bytes as a message-service answer (JSON) through the ticker, banner and
// registration-message parsers: records or empty lists, never a crash.
#include "zorb/core/ContentRecords.h"
#include "zorb/core/ValueJson.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zorb::Value answer;
    if (!zorb::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size), answer))
        return 0;
    zorb::GetTickerObj(answer);
    zorb::GetTickerList(answer);
    zorb::GetBannerObj(answer);
    zorb::GetThumbNails(answer);
    const zorb::Value parsed = zorb::ParseRegistrationMessagesResponse(answer, 1, -1);
    if (!parsed.Find("registrationMessagesData"))
        __builtin_trap();
    return 0;
}
