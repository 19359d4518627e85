// Any bytes as an entitlement, banner or legacy user-info answer (JSON) and
// as a keyed archive of those records: records or refusals, never a crash;
// whatever is read archives and reads back unchanged.
#include "zorb/core/BannerArchive.h"
#include "zorb/core/VNMTX_UserInfo.h"
#include "zorb/core/ValueArchive.h"
#include "zorb/core/ValueJson.h"
#include "zorb/core/ZORBNodusEntitlement.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Runs for either input format, so the value can be of any shape. Calls whose results are dropped
// only have to return; the comparisons trap on a mismatch.
void CheckRecords(const zorb::Value& value)
{
    const zorb::NodusEntitlementsAnswer answer = zorb::GetNodusEntitlementsFromAnswer(value);
    for (const zorb::ZORBNodusEntitlement& record : answer.m_Entitlements) {
        if (zorb::ZORBNodusEntitlement::initWithCoder(record.encodeWithCoder()) != record)
            __builtin_trap();
        zorb::ZORBNodusEntitlement read;
        // The refusal test short-circuits, so read is compared only once it has been filled;
        // refusing a record just encoded also traps.
        if (!zorb::ZORBNodusEntitlement::initSequential(record.encodeSequential(), read) || read != record)
            __builtin_trap();
        record.description();
    }
    zorb::ZORBNodusEntitlement sequential;
    // Here the raw input is decoded, not an encoder's output, so a refusal is acceptable and the
    // result is ignored.
    zorb::ZORBNodusEntitlement::initSequential(value, sequential);
    zorb::ZORBNodusEntitlement::initWithCoder(value);

    const zorb::Banner banner = zorb::UnarchiveBanner(value);
    const zorb::Banner back = zorb::UnarchiveBanner(zorb::ArchiveBanner(banner));
    // Compares the first reading with the second, not with the input, and only in these three
    // fields.
    if (back.m_iBannerId != banner.m_iBannerId || back.m_Title != banner.m_Title || back.m_ImgData != banner.m_ImgData)
        __builtin_trap();
    zorb::ArchiveBanner(zorb::GetBannerObj(value));

    zorb::CoreUserInfo info;
    std::string passcode;
    zorb::DecodeLegacyUserInfo(value, info, &passcode);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zorb::Value value;
    if (zorb::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size), value))
        CheckRecords(value);
    // Not an else: the same bytes are tried in both formats, reusing value after the JSON attempt.
    if (zorb::UnarchiveValue(data, size, value))
        CheckRecords(value);
    return 0;
}
