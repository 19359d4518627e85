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
#include <memory>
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
            // Asked again while held: the same picture, not read again.
            EXPECT_EQ(pack.GetImage(c.m_Name), image);
        }
    }
}

TEST_F(LooseTexturePackTest, APictureLetGoOfIsReadAgainAndDeadEntriesArePruned)
{
    WritePicture("lamp.m3g", 4, 4);
    WritePicture("rug.m3g", 2, 2);
    // A mount point of its own: the folder is this test's alone.
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(m_Root.c_str()), "/loosepackheld");
    LooseTexturePack pack("/loosepackheld/");
    std::shared_ptr<TextureImage> lamp = pack.GetImage("lamp.png");
    std::shared_ptr<TextureImage> rug = pack.GetImage("rug.png");
    ASSERT_TRUE(lamp);
    ASSERT_TRUE(rug);
    // A missing file is remembered as an empty entry.
    EXPECT_FALSE(pack.GetImage("missing.png"));
    EXPECT_EQ(pack.GetEntryCount(), 3u);
    // The pack alone keeps nothing alive.
    std::weak_ptr<TextureImage> watched = lamp;
    lamp.reset();
    EXPECT_TRUE(watched.expired());
    // The dead entry is met: the map is compacted (the missing file's entry
    // goes too) and the file is read again.
    std::shared_ptr<TextureImage> again = pack.GetImage("lamp.png");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetWidth(), 4);
    EXPECT_EQ(pack.GetEntryCount(), 2u);
    EXPECT_EQ(pack.GetImage("rug.png"), rug);
    rug.reset();
    pack.Compact();
    EXPECT_EQ(pack.GetEntryCount(), 1u);
}

} // namespace
} // namespace qf::app
