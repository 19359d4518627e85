// The loose texture pack: pictures read on demand from its folder's scene
// files.
#include "toolkit/LooseTexturePack.h"

#include "SceneGraphWriter.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Image2D.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/TextureImage.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qf::app {
namespace {

class LooseTexturePackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Root = zt::MakeTempDir("loose-pack");
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(m_Root.c_str()), "/loosepack");
    }

    void WriteScene(const std::string& name, ::m3g::Object3D* root)
    {
        zm3g::SceneGraphWriter writer;
        ASSERT_TRUE(writer.AddRoot(root)) << writer.GetError();
        const std::vector<uint8_t> bytes = writer.Write();
        ASSERT_TRUE(zt::WriteFile(m_Root + "/" + name, std::string(bytes.begin(), bytes.end())));
    }

    void WritePicture(const std::string& name, int width, int height)
    {
        midp::ReferenceCountedPointer<::m3g::Image2D> image = new ::m3g::Image2D(::m3g::Image2D::RGBA, width, height);
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0x80);
        image->Commit(pixels.data(), false);
        WriteScene(name, image.get());
    }

    std::string m_Root;
};

TEST_F(LooseTexturePackTest, PicturesComeFromTheFolderByFileName)
{
    WritePicture("sofa.m3g", 8, 4);
    midp::ReferenceCountedPointer<::m3g::Group> group = new ::m3g::Group();
    WriteScene("group.m3g", group.get());

    struct Case {
        const char* m_Folder;
        const char* m_Name;
        int m_Width; // 0: no picture
    };
    const Case cases[] = {
        {"/loosepack/", "sofa.png", 8},
        {"/loosepack", "sofa.png", 8},
        {"/loosepack/", "sofa", 8},
        {"/loosepack/", "/sofa.png", 8},
        {"/loosepack/", "missing.png", 0},
        {"/loosepack/", "group.png", 0},
        {"/loosepack/", "", 0},
        {"/elsewhere/", "sofa.png", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.m_Folder) + " " + c.m_Name);
        LooseTexturePack pack(c.m_Folder);
        const auto image = pack.GetImage(c.m_Name, TexturePack::kImageWarningsQuiet);
        ASSERT_EQ(image != nullptr, c.m_Width != 0);
        if (image) {
            EXPECT_EQ(image->GetWidth(), c.m_Width);
            // Asked again: the same picture, not read again.
            EXPECT_EQ(pack.GetImage(c.m_Name), image);
        }
    }
}

} // namespace
} // namespace qf::app
