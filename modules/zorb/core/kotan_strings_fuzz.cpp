// Any bytes as the overlay's compiled string tables (the translation's and
// English's): every key is looked up; a damaged translation reads English,
// a damaged English no table, and every text comes back whole with its
// placeholder replaced.
#include "zorb/core/KOTAN_StringManager.h"

#include "FuzzFolder.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static zt::FuzzFolder folder("kotan-strings");
    static const bool prepared = [] {
        std::filesystem::create_directories(folder.GetRoot() + "/strings/en");
        std::filesystem::create_directories(folder.GetRoot() + "/strings/fr");
        return true;
    }();
    (void)prepared;
    // The first byte chooses whether English is damaged too.
    const bool englishToo = size > 0 && (data[0] & 1);
    if (!zt::FuzzFolder::WriteFile(folder.GetRoot() + "/strings/fr/kotan.sb", data, size) ||
        !zt::FuzzFolder::WriteFile(folder.GetRoot() + "/strings/en/kotan.sb", data, englishToo ? size : 0))
        return 0;
    qf::VFS* vfs = qf::VFS::GetVFS();
    vfs->Clear();
    vfs->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(folder.GetRoot().c_str()), "/published");

    zorb::KOTAN_StringManager strings;
    for (int id : {3, 2}) {
        strings.setLanguage(id);
        for (int key = 0; key < zorb::KOTAN_StringManager::kKeyCount; ++key) {
            const std::string text = strings.getStringWithKey(key);
            const std::optional<std::string> filled = strings.getStringWithKeyAndData(key, "%USERNAME%", "x");
            if (!filled ? !text.empty() : filled->find("%USERNAME%") != std::string::npos)
                std::abort();
        }
    }
    return 0;
}
