// Bytes as a portrait file, loaded as a portrait of each size the game uses
// and of a few more: whatever the header says, nothing larger than the
// size's own picture is allocated, and a texture comes back only for a file
// that holds one of exactly that size.
#include "world/live/PortraitManager.h"

#include "FuzzFolder.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/TextureImage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace {

class FuzzPortraits final : public qf::app::PortraitManager {
public:
    FuzzPortraits() : m_Folder("portraitfile")
    {
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(m_Folder.GetRoot().c_str()),
                                 "/portraitfuzz");
    }
    std::string DiskPath() const { return m_Folder.GetRoot() + "/fuzzed.portrait"; }

private:
    zt::FuzzFolder m_Folder;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzPortraits s_Portraits;
    {
        std::ofstream out(s_Portraits.DiskPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    for (int32_t side : {1, 16, 32, 64, 128}) {
        const std::shared_ptr<qf::TextureImage> texture =
            s_Portraits.LoadPortrait(qf::CString("/portraitfuzz/fuzzed.portrait"), side);
        if (!texture)
            continue;
        const ::m3g::Image2D* image = texture->GetTexture()->GetImage();
        if (!image || image->GetWidth() != side || image->GetHeight() != side ||
            size < size_t(qf::app::PortraitManager::kFileHeaderSize) + size_t(side) * size_t(side) * 4u)
            std::abort();
    }
    return 0;
}
