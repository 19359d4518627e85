// Textures over images, loose pictures read from scene files through the
// mounts, and the halving of images.
#include "game/TextureUtil.h"

#include "SceneGraphWriter.h"

#include "microedition/m3g/Group.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/TextureImage.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using midp::ReferenceCountedPointer;
using qf::app::TextureUtil;

// An image whose every byte is given by `byte` (x, y, channel).
template <class F>
ReferenceCountedPointer<m3g::Image2D> MakeTextureTestImage(int format, int width, int height, F byte)
{
    ReferenceCountedPointer<m3g::Image2D> image = new m3g::Image2D(format, width, height);
    // 5-6-5 images are committed from 3-byte RGB.
    const int code = format & 0xFF;
    // Formats other than the three named count as one byte per pixel, which covers the LUMINANCE
    // and ALPHA images of the halving test.
    const int bytesPerPixel = code == m3g::Image2D::RGBA ? 4 : code == m3g::Image2D::RGB || code == m3g::Image2D::RGB565 ? 3 : 1;
    // Rows are packed without padding, so channel c of pixel (x, y) sits at (y * width + x) *
    // bytesPerPixel + c. PixelByte reads with the same formula, and the two must stay in step.
    std::vector<uint8_t> data(size_t(width) * size_t(height) * size_t(bytesPerPixel));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < bytesPerPixel; ++c)
                data[(size_t(y) * size_t(width) + size_t(x)) * size_t(bytesPerPixel) + size_t(c)] =
                    uint8_t(byte(x, y, c));
    // Committed pixels make the image immutable, so scene files keep them.
    image->Commit(data.data(), false);
    return image;
}

// Reads one byte of the base level without any bounds or null check: the caller passes the bytes
// per pixel of the stored format and coordinates inside the image. In an RGBA image 8 wide, (3, 1)
// channel 1 is byte (1 * 8 + 3) * 4 + 1 = 45.
uint8_t PixelByte(const m3g::Image2D& image, int x, int y, int c, int bytesPerPixel)
{
    const auto* data = reinterpret_cast<const uint8_t*>(image.GetMipMapData(0));
    return data[(size_t(y) * size_t(image.GetWidth()) + size_t(x)) * size_t(bytesPerPixel) + size_t(c)];
}

TEST(TextureUtil, CreateTextureFiltersByTheBaseLevelFlag)
{
    // Images made by Set keep only their base level; a compressed chain keeps
    // every level and has no flag.
    ReferenceCountedPointer<m3g::Image2D> baseOnly = new m3g::Image2D(m3g::Image2D::RGBA, 4, 4);
    // The flag is checked on both images first, since the filter expectations below mean nothing
    // unless one image carries it and the other does not.
    ASSERT_NE(baseOnly->GetFormat() & m3g::Image2D::FLAG_BASE_LEVEL_ONLY, 0);
    ReferenceCountedPointer<m3g::Image2D> chain = new m3g::Image2D(m3g::Image2D::PVRTC_RGB_4BPP, 8, 8);
    ASSERT_EQ(chain->GetFormat() & m3g::Image2D::FLAG_BASE_LEVEL_ONLY, 0);

    // The pointers are borrowed: baseOnly and chain own the images and outlive the loop.
    struct Case {
        m3g::Image2D* m_Image;
        int m_LevelFilter;
    };
    for (const Case& c : { Case { baseOnly.get(), m3g::Texture2D::FILTER_BASE_LEVEL },
                           Case { chain.get(), m3g::Texture2D::FILTER_NEAREST } }) {
        ReferenceCountedPointer<m3g::Texture2D> texture = TextureUtil::CreateTexture(c.m_Image);
        ASSERT_NE(texture.get(), nullptr);
        // Compares addresses, so the texture has to hold the very image it was given and not a
        // copy.
        EXPECT_EQ(texture->GetImage(), c.m_Image);
        EXPECT_EQ(texture->GetLevelFilter(), c.m_LevelFilter) << c.m_Image->GetFormat();
        EXPECT_EQ(texture->GetImageFilter(), m3g::Texture2D::FILTER_LINEAR);
    }
}

// Gives each test an empty mount table with one temporary directory at "/tex". LoadLooseTexture
// finds files through the process-wide VFS, so the mounts are cleared before and after each test
// to keep one test's files out of the next.
class TextureUtilLooseTexture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Root = zt::MakeTempDir("loose-textures");
        qf::VFS::GetVFS()->Clear();
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(m_Root.c_str()), "/tex");
    }
    void TearDown() override { qf::VFS::GetVFS()->Clear(); }

    // Serialises one object as the first root of a scene file, which is the object
    // LoadLooseTexture looks at. The ASSERT macros return from the enclosing function, so this
    // must stay void, and a failure here ends the helper but not the test that called it.
    void WriteScene(const std::string& name, m3g::Object3D* root)
    {
        zm3g::SceneGraphWriter writer;
        ASSERT_TRUE(writer.AddRoot(root)) << writer.GetError();
        const std::vector<uint8_t> bytes = writer.Write();
        ASSERT_TRUE(zt::WriteFile(m_Root + "/" + name, std::string(bytes.begin(), bytes.end())));
    }

    // The directory's real path, used for writing; the same files are loaded under "/tex", so
    // m_Root + "/portrait.m3g" is read back as "/tex/portrait.m3g".
    std::string m_Root;
};

TEST_F(TextureUtilLooseTexture, LoadsThePictureOfTheSceneFileNamedWithItsExtensionReplaced)
{
    // With x below 8 and y and c below 4, the formula gives every byte its own value from 0 to
    // 127, so a swapped row, column or channel cannot go unnoticed.
    ReferenceCountedPointer<m3g::Image2D> picture =
        MakeTextureTestImage(m3g::Image2D::RGBA, 8, 4, [](int x, int y, int c) { return x * 16 + y * 4 + c; });
    WriteScene("portrait.m3g", picture.get());
    // A well-formed scene file whose first object is a Group: it loads, and is then turned down by
    // the cast to Image2D.
    ReferenceCountedPointer<m3g::Group> group = new m3g::Group();
    WriteScene("notapicture.m3g", group.get());
    // This file exists, so the lookup gets past the existence check and has to fail on the
    // content.
    ASSERT_TRUE(zt::WriteFile(m_Root + "/broken.m3g", "\xABJSR184\xBB\r\n\x1A\n and then nothing useful"));
    // A file that exists under the asked name but not as ".m3g" is not read.
    ASSERT_TRUE(zt::WriteFile(m_Root + "/other.png", "png bytes"));

    struct Case {
        const char* m_Path;
        bool m_Found;
    };
    // Each path goes through the same rewriting: "/tex/portrait.a.b" loses only ".b" and becomes
    // "/tex/portrait.a.m3g", which was never written, while "/tex/portrait.m3g" loses its
    // extension and gets it back.
    const Case cases[] = {
        { "/tex/portrait.png", true },    // the extension is replaced
        { "/tex/portrait", true },        // or ".m3g" is appended
        { "/tex/portrait.m3g", true },
        { "/tex/portrait.a.b", false },   // only the last extension goes
        { "tex/portrait.png", false },    // relative
        { "", false },
        { "/tex/notapicture.png", false }, // first object is not an image
        { "/tex/broken.png", false },     // damaged file
        { "/tex/missing.png", false },
        { "/tex/other.png", false },
    };
    for (const Case& c : cases) {
        const std::shared_ptr<qf::TextureImage> image = TextureUtil::LoadLooseTexture(c.m_Path);
        ASSERT_EQ(image != nullptr, c.m_Found) << c.m_Path;
        if (!image)
            continue;
        EXPECT_EQ(image->GetWidth(), 8) << c.m_Path;
        EXPECT_EQ(image->GetHeight(), 4) << c.m_Path;
        EXPECT_EQ(image->GetDestRect(), (qf::BaseRectangle<int> { 0, 0, 8, 4 })) << c.m_Path;
        EXPECT_TRUE(image->IsPremultiplied());
        EXPECT_EQ(image->GetContentScale(), 1);
        ASSERT_NE(image->GetTexture(), nullptr);
        m3g::Image2D* loaded = image->GetTexture()->GetImage();
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetWidth(), 8);
        // PixelByte dereferences this pointer unchecked, so a null has to stop the test here.
        ASSERT_NE(loaded->GetMipMapData(0), nullptr);
        // The picture's rows come bottom first, as the interface draws its
        // images: the file's row 2 of 4 is the texture's row 1.
        EXPECT_EQ(PixelByte(*loaded, 3, 1, 1, 4), uint8_t(3 * 16 + 2 * 4 + 1)) << c.m_Path;
        // Row y of the file lands in row height - 1 - y, so the texture's last row, 3, holds the
        // file's row 0 and the byte is 49. Checking two rows tells a full reversal from a shift.
        EXPECT_EQ(PixelByte(*loaded, 3, 3, 1, 4), uint8_t(3 * 16 + 0 * 4 + 1)) << c.m_Path;
        EXPECT_EQ(image->GetTexture()->GetImageFilter(), m3g::Texture2D::FILTER_LINEAR);
    }
}

TEST(TextureUtil, BilinearDownsampleAveragesTwoByTwoBlocks)
{
    struct Case {
        int m_Format;
        int m_Width;
        int m_Height;
        int m_Side; // -1: no image
    };
    // The output side is half the width, so 6 x 6 gives an odd side of 3. The 9 x 8 image is
    // refused because the height is compared with the width itself, 8 < 9.
    const Case cases[] = {
        { m3g::Image2D::RGBA, 64, 64, 32 },
        { m3g::Image2D::RGB, 64, 64, 32 },
        { m3g::Image2D::RGB, 6, 6, 3 },
        // Taller than wide: a square from the top rows.
        { m3g::Image2D::RGBA, 32, 64, 16 },
        // Less high than wide: the rows would run out.
        { m3g::Image2D::RGBA, 64, 32, -1 },
        { m3g::Image2D::RGB, 9, 8, -1 },
        { m3g::Image2D::LUMINANCE, 64, 64, -1 },
        { m3g::Image2D::ALPHA, 8, 8, -1 },
        { m3g::Image2D::RGB565, 8, 8, -1 },
    };
    // The mask keeps the expected values equal to what a byte can store: (63, 63) channel 3 gives
    // 1347, which wraps to 67 both in the image and in the sums below.
    const auto byte = [](int x, int y, int c) { return (x * 7 + y * 13 + c * 29) & 0xFF; };
    for (const Case& c : cases) {
        ReferenceCountedPointer<m3g::Image2D> source = MakeTextureTestImage(c.m_Format, c.m_Width, c.m_Height, byte);
        ReferenceCountedPointer<m3g::Image2D> half = TextureUtil::BilinearDownsample(source.get());
        const std::string label = std::to_string(c.m_Format) + " " + std::to_string(c.m_Width) + "x" +
                                  std::to_string(c.m_Height);
        if (c.m_Side < 0) {
            EXPECT_EQ(half.get(), nullptr) << label;
            continue;
        }
        ASSERT_NE(half.get(), nullptr) << label;
        EXPECT_EQ(half->GetWidth(), c.m_Side) << label;
        EXPECT_EQ(half->GetHeight(), c.m_Side) << label;
        // Only the low byte is compared, because GetFormat can also carry flags such as
        // FLAG_BASE_LEVEL_ONLY.
        EXPECT_EQ(half->GetFormat() & 0xFF, c.m_Format) << label;
        // Two sizes are enough here: the cases of other formats expect no image and have already
        // left the loop body.
        const int bytesPerPixel = c.m_Format == m3g::Image2D::RGB ? 3 : 4;
        for (int y = 0; y < c.m_Side; ++y)
            for (int x = 0; x < c.m_Side; ++x)
                for (int ch = 0; ch < bytesPerPixel; ++ch) {
                    // The expected mean comes from the formula, not from the source image. Pixel
                    // (0, 0) channel 0 covers 0, 7, 13 and 20, whose sum 40 gives 10. With this
                    // pattern each sum is a multiple of 4, even after wrapping, so rounding is
                    // left to the next test.
                    const int sum = byte(2 * x, 2 * y, ch) + byte(2 * x + 1, 2 * y, ch) +
                                    byte(2 * x, 2 * y + 1, ch) + byte(2 * x + 1, 2 * y + 1, ch);
                    // ASSERT stops at the first wrong byte; a 32 x 32 RGBA result could otherwise
                    // report 4096 failures.
                    ASSERT_EQ(PixelByte(*half, x, y, ch, bytesPerPixel), uint8_t(sum / 4))
                        << label << " at " << x << "," << y << "," << ch;
                }
    }
    EXPECT_EQ(TextureUtil::BilinearDownsample(nullptr).get(), nullptr);
}

TEST(TextureUtil, BilinearDownsampleDropsTheRemainderAndReachesFullBytes)
{
    // Red 1, 1, 1, 0 averages to 0; four full bytes stay full.
    const int reds[2][2] = { { 1, 1 }, { 1, 0 } };
    // A 2 x 2 source makes exactly one output pixel, so each channel tests one sum.
    ReferenceCountedPointer<m3g::Image2D> source = MakeTextureTestImage(
        m3g::Image2D::RGBA, 2, 2, [&](int x, int y, int c) { return c == 0 ? reds[y][x] : 255; });
    ReferenceCountedPointer<m3g::Image2D> half = TextureUtil::BilinearDownsample(source.get());
    ASSERT_NE(half.get(), nullptr);
    // The sum is 3, and 3 / 4 drops to 0; rounding to the nearest would give 1.
    EXPECT_EQ(PixelByte(*half, 0, 0, 0, 4), 0);
    // Four bytes of 255 add up to 1020, which must be held in more than 8 bits: wrapped to a byte
    // it would be 252 and average to 63.
    for (int c = 1; c < 4; ++c)
        EXPECT_EQ(PixelByte(*half, 0, 0, c, 4), 255);
}

} // namespace
