// Any bytes as a stored archive through the content records' and the user
// info's readers, keyed and keyless: a record (empty where the bytes had nothing usable) that
// archives again, never a crash or a loop.
#include "zorb/wire/ContentRecordArchive.h"
#include "zorb/wire/CoreUserInfoStore.h"

#include "zorb/core/ValueArchive.h"

#include "qf/SealedText.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

void Rearchive(const zorb::Value& archived)
{
    if (zorb::ArchiveValue(archived).empty())
        __builtin_trap();
}

// The password opens and seals under a fixed key, so that no device key
// file is made or read wherever the fuzzer runs.
void UseFixedSealingKey()
{
    static const bool set = [] {
        qf::SealedText::SetKeySource([] {
            qf::SealedText::Key key;
            for (size_t i = 0; i < key.size(); ++i)
                key[i] = uint8_t(i * 7 + 3);
            return std::optional<qf::SealedText::Key>(key);
        });
        return true;
    }();
    (void)set;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UseFixedSealingKey();
    zorb::Value stored;
    if (!zorb::UnarchiveValue(data, size, stored))
        return 0;
    Rearchive(zorb::ArchiveGameInfo(zorb::UnarchiveGameInfo(stored)));
    Rearchive(zorb::ArchiveLogoMessage(zorb::UnarchiveLogoMessage(stored)));
    Rearchive(zorb::ArchiveNewsFeed(zorb::UnarchiveNewsFeed(stored)));
    Rearchive(zorb::ArchiveNewsFeedContent(zorb::UnarchiveNewsFeedContent(stored)));
    Rearchive(zorb::ArchiveNewsFeedActionLink(zorb::UnarchiveNewsFeedActionLink(stored)));
    Rearchive(zorb::ArchiveOptionalRegistrationField(zorb::UnarchiveOptionalRegistrationField(stored)));
    Rearchive(zorb::ArchiveRegistrationMessage(zorb::UnarchiveRegistrationMessage(stored)));
    Rearchive(zorb::ArchiveTicker(zorb::UnarchiveTicker(stored)));
    zorb::NewsFeed_Content item;
    zorb::UnarchiveNewsFeedContentKeyless(stored, item);
    Rearchive(zorb::ArchiveNewsFeedContentKeyless(item));
    zorb::DescribeNewsFeedContent(item);
    // The user info and its messages, alone and as the products archive's
    // first element.
    zorb::CoreUserInfo info;
    if (zorb::DecodeCoreUserInfo(stored, info))
        Rearchive(zorb::EncodeCoreUserInfo(info));
    if (const zorb::Value* first = stored.At(0); first && zorb::DecodeCoreUserInfo(*first, info))
        Rearchive(zorb::EncodeCoreUserInfo(info));
    zorb::AddMessage(info, zorb::UnarchiveIAMessage(stored));
    return 0;
}
