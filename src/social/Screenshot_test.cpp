// The screenshot's picture from a read-back frame: the thumbnail's texture
// sizes and rectangles for the phones' frames, the upright shared picture,
// the disc copy's round trip, damaged copies, and two screenshots at once.
#include "social/Screenshot.h"

#include "microedition/m3g/Image2D.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/IInputStream.h"
#include "qf/IOutputStream.h"
#include "qf/PlatformImage.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/TextureImage.h"


#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// The disc copies go to the test root's temporary folder, mounted once: a
// second file system at the same point would make it a folder of both.
class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A static local is initialised once per process, so every test shares one mount and its
        // result.
        static const bool s_Mounted = [] {
            // Without the variable nothing is mounted, and each test of this fixture stops at the
            // assertion below.
            const char* root = std::getenv("ZEBTOWN_ROOT");
            if (!root)
                return false;
            VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString((std::string(root) + "/tmp").c_str()),
                                 "/tmp");
            return true;
        }();
        ASSERT_TRUE(s_Mounted);
    }
};

// A frame read back bottom row first: the bottom half red, the top half blue.
std::vector<uint8_t> Frame(int width, int height)
{
    // The vector starts zeroed, so green stays 0 without being written.
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
            // Row 0 is the bottom of the screen, so the lower row numbers are the red half: 0 to
            // 319 of 640.
            const bool bottom = y < height / 2;
            p[0] = bottom ? 255 : 0;
            p[2] = bottom ? 0 : 255;
            p[3] = 255;
        }
    return pixels;
}

// A file that can't be opened gives an empty vector, the same as an empty file; the test on
// destroyed screenshots relies on that.
std::vector<uint8_t> ReadFile(const CString& path)
{
    std::unique_ptr<IInputStream> stream = VFS::GetVFS()->OpenInputStream(path);
    if (!stream)
        return {};
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    for (int read; (read = stream->Read(chunk, int(sizeof(chunk)))) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + read);
    return bytes;
}

void WriteFile(const CString& path, const std::vector<uint8_t>& bytes)
{
    // A failed assertion leaves only this helper, and gtest allows it here because the function
    // returns void.
    std::unique_ptr<IOutputStream> stream = VFS::GetVFS()->OpenOutputStream(path);
    ASSERT_TRUE(stream);
    stream->Write(bytes.data(), int(bytes.size()));
    stream->Close();
}

// Overwrites one header field in the little-endian layout of the disc copy; field 5, for example,
// is bytes 20 to 23.
void SetField(std::vector<uint8_t>& bytes, int field, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[size_t(field) * 4 + size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
}

TEST_F(ScreenshotTest, ThePhonesFramesGiveTheirThumbnailSizesRectanglesAndAFullSizeUprightPicture)
{
    struct Case {
        int width, height, textureWidth, textureHeight;
        int imageSide, pictureWidth, pictureHeight, logicalWidth, logicalHeight;
        BaseRectangle<int> destination;
    };
    // The logical sizes are the picture's divided by the scale of 2, so 480 x 320 becomes 240 x
    // 160. GetDestRect returns what GenerateTextureImage calls source, hence the y values 512 -
    // 320 = 192 and 1024 - 640 = 384.
    const Case cases[] = {
        // 1024 x 1024 is square: halved to 512 x 512.
        { 960, 640, 1024, 1024, 512, 480, 320, 240, 160, { 0, 192, 480, 320 } },
        { 1136, 640, 2048, 1024, 2048, 1136, 640, 568, 320, { 0, 384, 1136, 640 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Ref<Screenshot> shot(new Screenshot());
        const std::vector<uint8_t> frame = Frame(c.width, c.height);
        shot->GenerateTextureImage(frame, c.width, c.height, c.textureWidth, c.textureHeight, 2.0f);
        shot->GenerateUIImage(frame, c.width, c.height, 2.0f);
        const std::shared_ptr<TextureImage>& image = shot->GetTextureImage();
        ASSERT_TRUE(image);
        ASSERT_TRUE(image->GetTexture() && image->GetTexture()->GetImage());
        EXPECT_EQ(image->GetTexture()->GetImage()->GetWidth(), c.imageSide);
        EXPECT_EQ(image->GetWidth(), c.logicalWidth);
        EXPECT_EQ(image->GetHeight(), c.logicalHeight);
        EXPECT_EQ(image->GetDestRect(), c.destination);
        EXPECT_TRUE(shot->IsSavedOnDisc());

        const std::shared_ptr<const PlatformImage>& picture = shot->GetUIImage();
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->GetWidth(), c.width);
        EXPECT_EQ(picture->GetHeight(), c.height);
        // Upright: the screen's top (blue) is the picture's first row.
        const uint8_t* top = &picture->GetPixels()[0];
        const uint8_t* bottom = &picture->GetPixels()[(size_t(c.height - 1) * size_t(c.width)) * 4];
        // JPEG shifts the colours a little, so the channels are checked against wide limits
        // instead of exactly 0 and 255.
        EXPECT_LT(top[0], 40);
        EXPECT_GT(top[2], 215);
        EXPECT_GT(bottom[0], 215);
        EXPECT_LT(bottom[2], 40);
    }
}

TEST_F(ScreenshotTest, TheDiscCopyRestoresTheThumbnailAndADamagedCopyLeavesItAsItWas)
{
    Ref<Screenshot> shot(new Screenshot());
    shot->GenerateTextureImage(Frame(960, 640), 960, 640, 1024, 1024, 2.0f);
    const BaseRectangle<int> rect = shot->GetTextureImage()->GetDestRect();
    const std::vector<uint8_t> copy = ReadFile(shot->GetDiscCopyPath());
    // The halved image makes the file 56 + 1048576 = 1048632 bytes long.
    ASSERT_EQ(copy.size(), size_t(Screenshot::kHeaderSize) + 512u * 512u * 4u);

    shot->RemoveFromMemory();
    EXPECT_FALSE(shot->GetTextureImage());
    ASSERT_TRUE(shot->LoadFromDisc());
    ASSERT_TRUE(shot->GetTextureImage());
    EXPECT_EQ(shot->GetTextureImage()->GetDestRect(), rect);
    EXPECT_EQ(shot->GetTextureImage()->GetWidth(), 240);
    EXPECT_EQ(shot->GetTextureImage()->GetTexture()->GetImage()->GetFormat(), 0x8064);

    // A field of -1 leaves the header alone, and a keep of 0 leaves the length alone, so each case
    // damages one thing.
    struct Case {
        const char* name;
        int field;
        int32_t value;
        size_t keep;
    };
    // The rectangle cases fail against the 512 x 512 image: x 100 is more than 512 - 480 = 32, and
    // y 400 is more than 512 - 320 = 192. The huge width, 1048576, is over kLargestSide.
    const Case cases[] = {
        { "short header", -1, 0, 20 },
        { "short pixels", -1, 0, copy.size() - 1 },
        { "zero width", 0, 0, 0 },
        { "huge width", 0, 1 << 20, 0 },
        { "negative height", 1, -512, 0 },
        { "data size off by one pixel", 2, 512 * 512 * 4 - 4, 0 },
        { "destination outside", 5, 100, 0 },
        { "source below the image", 10, 400, 0 },
        { "negative source width", 11, -1, 0 },
        { "scale 3", 13, 3, 0 },
        { "scale 0", 13, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the intact bytes, so damage does not add up.
        std::vector<uint8_t> damaged = copy;
        if (c.field >= 0)
            SetField(damaged, c.field, c.value);
        if (c.keep)
            damaged.resize(c.keep);
        WriteFile(shot->GetDiscCopyPath(), damaged);
        // Comparing addresses shows that the very same object was kept, not an equal one rebuilt.
        const TextureImage* before = shot->GetTextureImage().get();
        EXPECT_FALSE(shot->LoadFromDisc());
        EXPECT_EQ(shot->GetTextureImage().get(), before);
    }
    // IsSavedOnDisc is still true here, so the load has to fail at the file itself and not at the
    // flag.
    VFS::GetVFS()->DeleteFile(shot->GetDiscCopyPath());
    EXPECT_FALSE(shot->LoadFromDisc());
    // Never written: nothing to load.
    Ref<Screenshot> fresh(new Screenshot());
    EXPECT_FALSE(fresh->IsSavedOnDisc());
    EXPECT_FALSE(fresh->LoadFromDisc());
}

TEST_F(ScreenshotTest, DestroyingOneScreenshotLeavesAnothersDiscCopy)
{
    Ref<Screenshot> first(new Screenshot());
    Ref<Screenshot> second(new Screenshot());
    first->GenerateTextureImage(Frame(960, 640), 960, 640, 1024, 1024, 2.0f);
    second->GenerateTextureImage(Frame(1136, 640), 1136, 640, 2048, 1024, 2.0f);
    EXPECT_NE(first->GetDiscCopyPath(), second->GetDiscCopyPath());
    // Copied out, because the screenshot that owns the path is gone after the reset.
    const CString firstPath = first->GetDiscCopyPath();
    // Drops the only reference, which runs the destructor and deletes the first file.
    first.reset();
    EXPECT_TRUE(ReadFile(firstPath).empty()) << "its own copy goes with it";
    second->RemoveFromMemory();
    ASSERT_TRUE(second->LoadFromDisc());
    // The 2048 x 1024 texture is not square and so not halved, which leaves 1136 / 2 = 568.
    EXPECT_EQ(second->GetTextureImage()->GetWidth(), 568);
}

} // namespace
} // namespace qf::app
