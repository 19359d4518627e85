// Bytes as a screenshot's disc copy: reloading it gives a texture image
// inside the stored image, or false, never a crash or a huge allocation.
#include "social/Screenshot.h"

#include "FuzzFolder.h"
#include "microedition/m3g/Image2D.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/IOutputStream.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/TextureImage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// "/tmp" of this process.
void MountTemporaryFolder()
{
    static zt::FuzzFolder* s_Folder = [] {
        auto* folder = new zt::FuzzFolder("screenshot-copy");
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(folder->GetRoot().c_str()),
                                 "/tmp");
        return folder;
    }();
    (void)s_Folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MountTemporaryFolder();
    qf::Ref<qf::app::Screenshot> shot(new qf::app::Screenshot());
    // A real copy first, so that the screenshot counts itself saved.
    midp::ReferenceCountedPointer<m3g::Image2D> image = new m3g::Image2D(m3g::Image2D::RGBA, 4, 4);
    shot->SaveToDisc(image.get(), 4, 4, { 0, 0, 4, 4 }, { 0, 0, 4, 4 }, 1);
    if (!shot->IsSavedOnDisc())
        std::abort();
    {
        std::unique_ptr<qf::IOutputStream> stream = qf::VFS::GetVFS()->OpenOutputStream(shot->GetDiscCopyPath());
        if (!stream)
            return 0;
        stream->Write(data, static_cast<int>(size));
        stream->Close();
    }
    if (shot->LoadFromDisc()) {
        const std::shared_ptr<qf::TextureImage>& loaded = shot->GetTextureImage();
        const m3g::Image2D* stored = loaded ? loaded->GetTexture()->GetImage() : nullptr;
        if (!stored || stored->GetWidth() > qf::app::Screenshot::kLargestSide ||
            stored->GetHeight() > qf::app::Screenshot::kLargestSide)
            std::abort();
    }
    return 0;
}
