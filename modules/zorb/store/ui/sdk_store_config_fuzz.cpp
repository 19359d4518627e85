// Any bytes as the store screens' untrusted files: the first byte picks the
// file (a table, a restore-count text, the saved item states, or those and an
// archived store info), the rest is its content. The tables answer a table or
// nothing, the item states load or start empty and every item's state reads
// and stores, a store info read back encodes the same again; never a crash.
#include "zorb/core/Preferences.h"
#include "zorb/core/ValueArchive.h"
#include "zorb/store/ui/MTXStoreController.h"
#include "zorb/store/ui/MTXStoreInfo.h"
#include "zorb/store/ui/MTXStoreViewController.h"

#include "qf/MainThreadQueue.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace sdk_store_config_fuzz {

// The process's Documents and Caches, removed when the process ends.
class Folder {
public:
    Folder()
    {
        const char* temp = std::getenv("TMPDIR");
        std::string pattern = std::string(temp && *temp ? temp : "/tmp") + "/zt-store-config-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_Root = pattern;
        std::filesystem::create_directories(m_Root + "/Documents");
        std::filesystem::create_directories(m_Root + "/Caches");
    }
    ~Folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Root, ignored);
    }
    const std::string& Root() const { return m_Root; }

private:
    std::string m_Root;
};

} // namespace sdk_store_config_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const sdk_store_config_fuzz::Folder s_Folder;
    qf::MainThreadQueue::Get().SetMainThreadIfUnset();
    zorb::SetPreferenceFolders(s_Folder.Root() + "/Documents", s_Folder.Root() + "/Caches");
    if (size == 0)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 4) {
    case 0:
        for (const char* key : {"strings", "image_names"})
            for (const char* language : {"en", "fr", "de"})
                if (const auto table = zorb::StoreTableFromBytes(bytes, key, language); table && !table->IsDictionary())
                    __builtin_trap();
        break;
    case 1:
        (void)zorb::FormatCounts(bytes, 1, 2);
        break;
    case 3: {
        // The bytes as an archived store info too: what decodes encodes
        // again into a value that decodes to itself.
        zorb::Value archived;
        if (zorb::UnarchiveValue(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), archived)) {
            if (const auto info = zorb::DecodeMTXStoreInfo(archived)) {
                const zorb::Value again = zorb::EncodeMTXStoreInfo(*info);
                const auto back = zorb::DecodeMTXStoreInfo(again);
                if (!back || !(zorb::EncodeMTXStoreInfo(*back) == again))
                    __builtin_trap();
            }
        }
        [[fallthrough]];
    }
    default: {
        zorb::ClearPreferences(zorb::kItemStateFile, false);
        if (!bytes.empty())
            zorb::SavePreferences(std::vector<uint8_t>(bytes.begin(), bytes.end()), zorb::kItemStateFile, false, false);
        zorb::MTXStoreInfo info;
        std::vector<zorb::MTXProduct> items;
        for (const auto& [key, state] : info.mtxItemState) {
            zorb::MTXProduct item;
            item.m_iSellId = std::atoi(key.c_str());
            item.m_bGranted = (data[0] & 4) != 0;
            item.m_bConsumable = (data[0] & 8) != 0;
            item.m_Version = std::to_string(data[0] & 16);
            items.push_back(item);
        }
        info.mtxItemsList = items;
        for (const zorb::MTXProduct& item : items) {
            // An installed item read again after its version changed reads
            // as owned, whatever was stored.
            (void)info.getItemStatus(item.m_iSellId);
            info.updateItemStatus(item.m_iSellId, zorb::kItemStateInstalled);
        }
        break;
    }
    }
    return 0;
}
