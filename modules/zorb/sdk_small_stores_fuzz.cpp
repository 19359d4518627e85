// Any bytes as what the SDK's small stores read back: the cross-promotion
// tags' stored text, the launch check's version file and a keyed cache
// entry's archive. Each reads, writes and describes what it found without a
// crash, and the tags always come out as an object.
#include "zorb/VersionCheck.h"

#include "zorb/core/Preferences.h"
#include "zorb/core/VNDPTargetedCrossPromotion.h"
#include "zorb/core/ValueArchive.h"
#include "zorb/core/ZORBCacheEntry.h"

#include "qf/Platform.h"
#include "qf/VFS.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace sdk_small_stores_fuzz {

// The process's folder (the SDK's Documents and the mount of "/var"),
// removed when the process ends.
class Folder {
public:
    Folder()
    {
        const char* temp = std::getenv("TMPDIR");
        std::string pattern = std::string(temp && *temp ? temp : "/tmp") + "/zt-sdk-small-stores-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_Root = pattern;
        std::filesystem::create_directories(m_Root + "/Documents");
        std::filesystem::create_directories(m_Root + "/var");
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

void Write(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   std::streamsize(size));
}

} // namespace sdk_small_stores_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace sdk_small_stores_fuzz;
    static const Folder s_Folder;
    const std::string& root = s_Folder.Root();
    zorb::SetPreferenceFolders(root + "/Documents", root + "/Caches");
    // Other targets of a replay mount "/var" elsewhere.
    qf::VFS* vfs = qf::VFS::GetVFS();
    vfs->Clear();
    vfs->Mount(qf::Platform::GetFileSystem(), qf::CString((root + "/var").c_str()), "/var");

    Write(root + "/Documents/VNDPTargetedCrossPromotion", data, size);
    zorb::VNDPTargetedCrossPromotion::releaseComponent();
    zorb::VNDPTargetedCrossPromotion& tags = zorb::VNDPTargetedCrossPromotion::getComponent();
    if (!tags.getTargetingTags().IsDictionary())
        __builtin_trap();
    tags.updateTag(zorb::VNDPTargetedCrossPromotion::kSpentTag, "Y");
    (void)tags.getTargetingFlag();
    zorb::VNDPTargetedCrossPromotion::releaseComponent();

    Write(root + "/var/last_version.txt", data, size);
    qf::zorb::RunVersionCheck(L"1.0.0", L"", "");

    zorb::Value archived;
    if (zorb::UnarchiveValue(data, size, archived)) {
        const zorb::ZORBCacheEntry entry = zorb::ZORBCacheEntry::initWithCoder(archived);
        (void)entry.description();
        for (bool keyed : {true, false})
            (void)zorb::ArchiveValue(entry.encodeWithCoder(keyed));
    }
    return 0;
}
