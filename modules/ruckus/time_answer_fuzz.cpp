// Any bytes as the back-end's time answer, through the request's own answer
// handler: it must refuse or read a number, never crash, leak or hang.
#include "ruckus/RuckusRequestGetTime.h"
#include "ruckus/RuckusTimeAnswer.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qf::Ref<qf::ruckus::RuckusRequestGetTime> request(new qf::ruckus::RuckusRequestGetTime());
    request->GetBufferForTransfer().Append(data, size);
    request->Settle(true, 200, std::string());
    uint64_t milliseconds = 0;
    const bool read = qf::ruckus::ReadTimeAnswer(reinterpret_cast<const char*>(data), size, milliseconds);
    // The handler and the reader agree.
    if (read != (request->GetStatus() == qf::ruckus::RuckusRequestGetTime::kStatusSucceeded))
        __builtin_trap();
    if (read && request->GetEpochMilliseconds() != milliseconds)
        __builtin_trap();
    return 0;
}
