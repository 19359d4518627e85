// Any bytes as the storage service's header lines, one line per line end,
// through a download request's header reading: it must read or ignore each,
// never crash, leak or hang.
#include "network/s3/GetSavegameRequest.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qf::Ref<qf::app::s3::GetSavegameRequest> request(new qf::app::s3::GetSavegameRequest("", nullptr));
    const char* bytes = reinterpret_cast<const char*>(data);
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || bytes[i] == '\n') {
            const size_t end = i < size ? i + 1 : i;
            request->ReceiveRawHeader(bytes + start, (unsigned long)(end - start));
            start = end;
        }
    }
    request->SetRawResponseCode(size % 2 ? 404 : 200);
    return 0;
}
