// Tests of images: level chains and sizes of every pixel format, the commit
// rule of each format with the bytes it must produce, box-filtered mip maps,
// palettes, dirty rectangles, staging blocks, pixel release and the hand-back
// of the GL texture when an image goes.
#include "microedition/m3g/Image2D.h"

#include "GLRecorder.h"
#include "microedition/m3g/Image2DPlatformData.h"
#include "platform/opengles/ContextBinder.h"
#include "qf/renderer/OpenGLESRenderer.h"

#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using m3g::Image2D;
using midp::ReferenceCountedPointer;
using Bytes = std::vector<unsigned char>;
using Rect = qf::BaseRectangle<int>;

// Copies one level's bytes out so a test can compare them by value. A level without pixels gives
// an empty vector, so a missing level shows up as a failed comparison instead of a read through
// null.
Bytes Level(const Image2D& image, int level)
{
    const unsigned char* data = reinterpret_cast<const unsigned char*>(image.GetMipMapData(level));
    if (!data)
        return {};
    return Bytes(data, data + image.GetMipMapDataSize(level));
}

// Vector equality compares lengths too, so checking this result against an expected list also
// checks how many levels the image has.
std::vector<int> LevelSizes(const Image2D& image)
{
    std::vector<int> sizes;
    for (int level = 0; level < image.GetNumMipMapLevels(); ++level)
        sizes.push_back(image.GetMipMapDataSize(level));
    return sizes;
}

// Each row gives the constructor's input and all that must follow from it. The flag column is
// separate from the format because the constructor adds FLAG_BASE_LEVEL_ONLY itself where it
// builds no chain: RGB at 3x3 goes in without the flag and comes out with it.
TEST(Image2D, FormatsLevelsAndSizes)
{
    struct Case {
        int format, width, height;
        bool baseLevelOnly;
        int bitsPerPixel, bytesPerPixel;
        bool compressed;
        std::vector<int> sizes;
    };
    // PVRTC levels shrink to a quarter each time but stop at 32 bytes: 256x256 at 4 bits is 32768,
    // 16x16 is 128, and 8x8 down to 1x1 take 32 each. ATC sizes count whole 4x4 blocks, so 1x1
    // still takes 8 bytes, and 8x4 with explicit alpha takes two blocks of 16. The last row is a
    // code with no known pixel size: it gets one level of 0 bytes.
    const Case cases[] = {
        {Image2D::PVRTC_RGB_4BPP, 256, 256, false, 4, 0, true, {32768, 8192, 2048, 512, 128, 32, 32, 32, 32}},
        {Image2D::PVRTC_RGB_4BPP | Image2D::FLAG_BASE_LEVEL_ONLY, 256, 256, true, 4, 0, true, {32768}},
        {Image2D::PVRTC_RGBA_4BPP, 8, 2, false, 4, 0, true, {32, 32, 32, 32}},
        {Image2D::PVRTC_RGB_2BPP, 32, 32, false, 2, 0, true, {256, 64, 32, 32, 32, 32}},
        {Image2D::PVRTC_RGBA_2BPP, 1, 1, false, 2, 0, true, {32}},
        {Image2D::ATC_RGB, 4, 4, true, 4, 0, false, {8}},
        {Image2D::ATC_RGB, 1, 1, true, 4, 0, false, {8}},
        {Image2D::ATC_RGBA_EXPLICIT_ALPHA, 8, 4, true, 8, 1, false, {32}},
        {Image2D::ATC_RGBA_EXPLICIT_ALPHA, 2, 2, true, 8, 1, false, {16}},
        {Image2D::ALPHA, 5, 3, true, 8, 1, false, {15}},
        {Image2D::LUMINANCE, 5, 3, true, 8, 1, false, {15}},
        {Image2D::LUMINANCE_ALPHA, 5, 3, true, 16, 2, false, {30}},
        {Image2D::RGB, 3, 3, true, 24, 3, false, {27}},
        {Image2D::RGBA, 5, 3, true, 32, 4, false, {60}},
        {Image2D::RGB565, 5, 3, true, 16, 2, false, {30}},
        {Image2D::RGBA5551, 5, 3, true, 16, 2, false, {30}},
        {Image2D::RGBA4444, 5, 3, true, 16, 2, false, {30}},
        {Image2D::DEPTH32, 5, 3, true, 32, 4, false, {60}},
        {Image2D::DEPTH16, 5, 3, true, 16, 2, false, {30}},
        {50, 4, 4, true, 0, 0, false, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " " << c.width << "x" << c.height);
        Image2D image(c.format, c.width, c.height);
        // The low byte holds the format code and the flag lies above it, so the two are compared
        // apart.
        EXPECT_EQ(image.GetFormat() & 0xFF, c.format & 0xFF);
        EXPECT_EQ((image.GetFormat() & Image2D::FLAG_BASE_LEVEL_ONLY) != 0, c.baseLevelOnly);
        EXPECT_EQ(image.GetWidth(), c.width);
        EXPECT_EQ(image.GetHeight(), c.height);
        EXPECT_EQ(image.GetBitsPerPixel(), c.bitsPerPixel);
        EXPECT_EQ(image.GetBytesPerPixel(), c.bytesPerPixel);
        EXPECT_EQ(image.IsCompressed(), c.compressed);
        EXPECT_TRUE(image.IsMutable());
        EXPECT_EQ(LevelSizes(image), c.sizes);
        // This holds for the row of 0 bytes as well: its level has a block, though nothing can be
        // stored in it.
        for (int level = 0; level < image.GetNumMipMapLevels(); ++level)
            EXPECT_NE(image.GetMipMapData(level), nullptr) << level;
        // A new image is invalid over its whole area, so a first upload covers every pixel.
        EXPECT_EQ(image.GetInvalidRegion(), (Rect{0, 0, c.width, c.height}));
    }
}

TEST(Image2D, StaticSizeRules)
{
    struct SizeCase {
        int format, width, height, bytes;
    };
    // The last two rows lie on either side of the limit: 65536 x 65536 x 4 is 2^34 and yields 0,
    // while 16384 x 16384 x 4 is 2^30 and is returned as it is.
    const SizeCase sizes[] = {
        {Image2D::RGB | Image2D::FLAG_BASE_LEVEL_ONLY, 2, 2, 12}, // flag bits ignored
        {Image2D::RGBA, 0, 7, 0},
        {Image2D::RGBA, -3, 7, 0},
        {Image2D::PVRTC_RGB_4BPP, 0, 0, 32}, // compressed blocks have a smallest size
        {Image2D::RGBA, 65536, 65536, 0},    // does not fit 31 bits
        {Image2D::RGBA, 16384, 16384, 1 << 30},
    };
    for (const SizeCase& c : sizes)
        EXPECT_EQ(Image2D::GetDataSizeForFormat(c.format, c.width, c.height), c.bytes)
            << c.format << " " << c.width << "x" << c.height;

    struct CountCase {
        int width, height, levels;
    };
    // The longer side decides the count: 16x4 halves through 16, 8, 4, 2, 1 and so has 5 levels,
    // whichever side is the 16. Halving rounds down, so 3x1 goes straight to 1x1 and has 2.
    const CountCase counts[] = {{1, 1, 1}, {256, 256, 9}, {0, 0, 0}, {-4, -1, 0}, {3, 1, 2}, {16, 4, 5}, {4, 16, 5}};
    for (const CountCase& c : counts)
        EXPECT_EQ(Image2D::GetLevelCountForSize(c.width, c.height), c.levels) << c.width << "x" << c.height;

    // Runs through every value of the low byte with the flag set, which must not disturb the
    // answer. Only the four codes from 122 to 125 count as compressed, so the ATC formats do not.
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(Image2D::IsCompressedFormat(code | Image2D::FLAG_BASE_LEVEL_ONLY), code >= 122 && code <= 125);
}

TEST(Image2D, LevelDimensionsAndLevelsPastTheLast)
{
    Image2D image(Image2D::PVRTC_RGB_4BPP, 16, 4);
    ASSERT_EQ(image.GetNumMipMapLevels(), 5);
    struct Case {
        int level, width, height;
    };
    // The height reaches 1 at level 2 and stays there while the width goes on halving. Level 40 is
    // asked for because shifting a 32-bit int by 40 is undefined in C++, so the level has to be
    // limited before any shift.
    for (const Case& c : {Case{0, 16, 4}, Case{1, 8, 2}, Case{2, 4, 1}, Case{3, 2, 1}, Case{4, 1, 1}, Case{40, 1, 1}}) {
        EXPECT_EQ(image.GetMipMapWidth(c.level), c.width) << c.level;
        EXPECT_EQ(image.GetMipMapHeight(c.level), c.height) << c.level;
    }
    // A level past the end yields the last level's block, not null. A loop must therefore stop at
    // GetNumMipMapLevels and cannot wait for a null pointer.
    EXPECT_EQ(image.GetMipMapData(5), image.GetMipMapData(4));
    EXPECT_EQ(image.GetMipMapData(100), image.GetMipMapData(4));
    // Levels 3 and 4 are both 32 bytes, yet each has its own block.
    EXPECT_NE(image.GetMipMapData(3), image.GetMipMapData(4));
}

TEST(Image2D, EngineStorageHasOneLevelWithoutPixels)
{
    Image2D image(Image2D::RGB, 4, 4);
    // Commits 4 x 4 x 3 = 48 bytes first, so that the checks below show the committed state and
    // the pixels being dropped, not merely absent from the start.
    image.Commit(std::vector<unsigned char>(48, 7).data(), false);
    image.InternalSetFormat(Image2D::DEPTH16, 32, 16);
    EXPECT_EQ(image.GetFormat(), Image2D::DEPTH16 | Image2D::FLAG_BASE_LEVEL_ONLY);
    EXPECT_EQ(image.GetWidth(), 32);
    EXPECT_EQ(image.GetHeight(), 16);
    EXPECT_EQ(image.GetNumMipMapLevels(), 1);
    EXPECT_EQ(image.GetMipMapData(0), nullptr);
    // The commit had made the image immutable; the new format makes it mutable again and marks the
    // whole new area invalid.
    EXPECT_TRUE(image.IsMutable());
    EXPECT_TRUE(image.IsInvalid());
    EXPECT_EQ(image.GetInvalidRegion(), (qf::BaseRectangle<int>{0, 0, 32, 16}));

    // One negative side empties the image: the width becomes 0 too, and not even the single level
    // remains.
    image.InternalSetFormat(Image2D::RGBA, -1, 4);
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetNumMipMapLevels(), 0);
}

TEST(Image2D, UnstorableSizesLeaveAnEmptyImage)
{
    // Covers a negative width, a negative height and a byte size too large for 31 bits. All three
    // end as a 0x0 image with no levels, so later calls have nothing to work on.
    const int sizes[][2] = {{-1, 4}, {4, -1}, {65536, 65536}};
    for (const auto& size : sizes) {
        Image2D image(Image2D::RGBA, size[0], size[1]);
        EXPECT_EQ(image.GetWidth(), 0);
        EXPECT_EQ(image.GetHeight(), 0);
        EXPECT_EQ(image.GetNumMipMapLevels(), 0);
        EXPECT_EQ(image.GetMipMapData(0), nullptr);
        const unsigned char data[16] = {};
        image.Commit(data, false); // nothing to fill, no crash
        image.GenerateMipMaps();
        EXPECT_EQ(image.GetNumMipMapLevels(), 0);
    }
}

TEST(Image2D, CommitCopiesOrAdoptsTheBaseLevel)
{
    const Bytes pixels{1, 2, 3, 4, 5, 6};

    Image2D copied(Image2D::RGB, 2, 1);
    // Clears the region that construction left invalid. Without this the last check of this block
    // would pass even if the commit marked nothing.
    copied.Validate();
    copied.Commit(pixels.data(), false);
    EXPECT_EQ(Level(copied, 0), pixels);
    EXPECT_FALSE(copied.IsMutable());
    EXPECT_EQ(copied.GetInvalidRegion(), (Rect{0, 0, 2, 1}));

    // Base level supplied later: level 0 stays empty until an adopting commit.
    Image2D adopted;
    adopted.Set(Image2D::RGB, 2, 1, true);
    EXPECT_EQ(adopted.GetNumMipMapLevels(), 1);
    EXPECT_EQ(adopted.GetMipMapData(0), nullptr);
    // The block is 2 x 1 x 3 = 6 bytes and comes from AllocateLevel because the image takes it
    // over in the adopting commit. The test must not free it afterwards.
    signed char* block = Image2D::AllocateLevel(6);
    std::memcpy(block, pixels.data(), pixels.size());
    adopted.Commit(reinterpret_cast<const unsigned char*>(block), true);
    // The same address, not just equal bytes, shows that the block was adopted and not copied.
    EXPECT_EQ(adopted.GetMipMapData(0), block);
    EXPECT_EQ(Level(adopted, 0), pixels);
    EXPECT_FALSE(adopted.IsMutable());

    // Compressed chains allocate every level even then.
    Image2D compressed;
    compressed.Set(Image2D::PVRTC_RGBA_4BPP, 4, 4, true);
    EXPECT_NE(compressed.GetMipMapData(0), nullptr);
}

TEST(Image2D, GenerateMipMapsAveragesBlocksOfTheBaseLevel)
{
    // The documented 2x2 case: red 0, 64, 128, 255 averages to 447 >> 2.
    Image2D square(Image2D::RGBA, 2, 2);
    // The other channels truncate in the same way: green sums to 100 and gives 25, blue to 1020
    // and gives 255, alpha to 10 and gives 2 where rounding would give 3.
    const Bytes rgba{0, 10, 255, 1, 64, 20, 255, 2, 128, 30, 255, 3, 255, 40, 255, 4};
    square.Commit(rgba.data(), false);
    square.GenerateMipMaps();
    EXPECT_EQ(square.GetNumMipMapLevels(), 2);
    // The flag is gone from the format, since the image now has a chain.
    EXPECT_EQ(square.GetFormat(), Image2D::RGBA);
    EXPECT_EQ(Level(square, 0), rgba);
    EXPECT_EQ(Level(square, 1), (Bytes{111, 25, 255, 2}));

    // 4x2: level 1 averages 2x2 blocks; level 2 (1x1) averages all 8 pixels,
    // as the height stopped halving at 1.
    Image2D wide(Image2D::RGB, 4, 2);
    // In the left block red is 0 + 10 + 40 + 50 = 100, giving 25, and in the right one 20 + 30 +
    // 60 + 71 = 181, giving 45. The 71 leaves a remainder to truncate. Over all eight pixels red
    // is 281 >> 3 = 35 and blue 840 >> 3 = 105. Green is constant, so a mix-up of channels would
    // show.
    const Bytes rgb{0,  7, 0,   10, 7, 30,  20, 7, 60,  30, 7, 90,  // row 0
                    40, 7, 120, 50, 7, 150, 60, 7, 180, 71, 7, 210}; // row 1
    wide.Commit(rgb.data(), false);
    wide.GenerateMipMaps();
    ASSERT_EQ(wide.GetNumMipMapLevels(), 3);
    EXPECT_EQ(Level(wide, 0), rgb);
    EXPECT_EQ(Level(wide, 1), (Bytes{25, 7, 75, 45, 7, 135}));
    EXPECT_EQ(Level(wide, 2), (Bytes{35, 7, 105}));
}

// These formats pass through a commit byte for byte and remain at one level. The values differ
// within each image, so swapped pixels or channels would be noticed.
TEST(Image2D, OneAndTwoChannelImagesKeepTheirPixels)
{
    struct Case {
        Image2D::Format format;
        Bytes base;
    };
    const Case cases[] = {
        {Image2D::ALPHA, {0, 64, 128, 255}},
        {Image2D::LUMINANCE, {10, 20, 30, 41}},
        {Image2D::LUMINANCE_ALPHA, {0, 255, 64, 255, 128, 0, 255, 1}},
    };
    for (const Case& c : cases) {
        Image2D image(c.format, 2, 2);
        image.Commit(c.base.data(), false);
        ASSERT_EQ(image.GetNumMipMapLevels(), 1) << c.format;
        EXPECT_EQ(Level(image, 0), c.base) << c.format;
        EXPECT_FALSE(image.IsMutable()) << c.format;
    }
}

TEST(Image2D, Packed565IsAveragedFromThreeByteRGB)
{
    Image2D image(Image2D::RGB565, 2, 2);
    // The source has three bytes per pixel, 12 in all, while the stored level has two, 8 in all.
    // The last pixel tests the lowest bits: 8 >> 3, 4 >> 2 and 8 >> 3 are each 1, which packs to
    // 0x0800 + 0x0020 + 0x0001 = 0x0821.
    const Bytes rgb{255, 255, 255, 255, 0, 0, 0, 255, 0, 8, 4, 8};
    image.Commit(rgb.data(), false);
    ASSERT_EQ(image.GetMipMapDataSize(0), 8);
    uint16_t packed[4];
    // The level is a byte block, so its 16-bit values are copied out and not read through a cast
    // pointer.
    std::memcpy(packed, image.GetMipMapData(0), sizeof packed);
    EXPECT_EQ(packed[0], 0xFFFF);
    EXPECT_EQ(packed[1], 0xF800);
    EXPECT_EQ(packed[2], 0x07E0);
    EXPECT_EQ(packed[3], 0x0821);
}

TEST(Image2D, ATCLevelsSkipTheirHeaders)
{
    struct Case {
        int format, width, height, levelBytes;
    };
    for (const Case& c : {Case{Image2D::ATC_RGB, 4, 4, 8}, Case{Image2D::ATC_RGBA_EXPLICIT_ALPHA, 8, 4, 32}}) {
        Image2D image(c.format, c.width, c.height);
        // Twelve marker bytes stand for the header, and one more follows the payload. A commit
        // that starts too early or too late would bring a 0xEE into the level, which otherwise
        // counts up from 1.
        Bytes data(12, 0xEE);
        for (int i = 0; i < c.levelBytes; ++i)
            data.push_back(static_cast<unsigned char>(i + 1));
        data.push_back(0xEE);
        image.Commit(data.data(), false);
        EXPECT_EQ(Level(image, 0), Bytes(data.begin() + 12, data.end() - 1)) << c.format;
        EXPECT_FALSE(image.IsMutable());
    }
}

// Each PVRTC level is copied from its own block, the small levels and the
// 2-bit formats included.
TEST(Image2D, PVRTCLevelsAreCopiedFromTheirOwnBlocks)
{
    const int formats[] = {Image2D::PVRTC_RGB_2BPP, Image2D::PVRTC_RGBA_2BPP, Image2D::PVRTC_RGB_4BPP,
                           Image2D::PVRTC_RGBA_4BPP};
    for (int format : formats) {
        // At 32x16 the sizes are 128 and then 32 five times for the 2-bit formats, and 256, 64 and
        // then 32 four times for the 4-bit ones. Both the shrinking levels and those at the
        // smallest size are therefore reached.
        Image2D image(format, 32, 16);
        Bytes data;
        // Lays the levels end to end without headers, each filled with its own value. A source
        // offset that is wrong for one level then shows up as a neighbour's value.
        for (int level = 0; level < image.GetNumMipMapLevels(); ++level)
            data.insert(data.end(), static_cast<size_t>(image.GetMipMapDataSize(level)),
                        static_cast<unsigned char>(0xA0 + level));
        image.Commit(data.data(), false);
        ASSERT_EQ(image.GetNumMipMapLevels(), 6);
        for (int level = 0; level < image.GetNumMipMapLevels(); ++level)
            EXPECT_EQ(Level(image, level), Bytes(static_cast<size_t>(image.GetMipMapDataSize(level)),
                                                 static_cast<unsigned char>(0xA0 + level)))
                << "format " << format << " level " << level;
    }
}

TEST(Image2D, PaletteCommit)
{
    // 4x2 with a chain: level 1 averages 2x2 blocks of indices, level 2 all
    // eight (the height stopped halving).
    Image2D image(Image2D::RGB, 4, 2);
    // Building the chain before any pixels are committed makes room for all three levels, which
    // the palette commit then fills in one go.
    image.GenerateMipMaps();
    ASSERT_EQ(image.GetNumMipMapLevels(), 3);
    midp::array<signed char> palette(9);
    const unsigned char entries[9] = {0, 0, 0, 100, 200, 40, 255, 255, 255};
    std::memcpy(palette.Data(), entries, sizeof entries);
    const signed char indices[8] = {0, 1, 2, 1, 1, 1, 0, 2};
    image.Commit(palette, indices);
    EXPECT_EQ(Level(image, 0), (Bytes{0, 0, 0, 100, 200, 40, 255, 255, 255, 100, 200, 40, 100, 200, 40, 100, 200, 40,
                                      0, 0, 0, 255, 255, 255}));
    // The colours are averaged after the lookup, not the indices. The left block has indices 0, 1,
    // 1, 1, so red is 300 >> 2 = 75; the right one has 2, 1, 0, 2, so red is 610 >> 2 = 152. Level
    // 2 takes both: 910 >> 3 = 113.
    EXPECT_EQ(Level(image, 1), (Bytes{75, 150, 30, 152, 177, 137}));
    EXPECT_EQ(Level(image, 2), (Bytes{113, 163, 83}));
    EXPECT_FALSE(image.IsMutable());

    // Indices past the palette's end read zeros; other formats are untouched.
    Image2D rgba(Image2D::RGBA, 2, 1);
    // Four bytes make a single RGBA entry. Index 5 would start at byte 20, well past the end.
    midp::array<signed char> one(4);
    std::memcpy(one.Data(), "\x10\x20\x30\x40", 4);
    const signed char farIndices[2] = {0, 5};
    rgba.Commit(one, farIndices);
    EXPECT_EQ(Level(rgba, 0), (Bytes{0x10, 0x20, 0x30, 0x40, 0, 0, 0, 0}));
    Image2D alpha(Image2D::ALPHA, 2, 1);
    alpha.Commit(one, farIndices);
    // Still mutable means that the commit did not count, so the image can be filled another way
    // later.
    EXPECT_TRUE(alpha.IsMutable());
}

TEST(Image2D, InvalidRegionIsTheUnionOfInvalidatedRectangles)
{
    Image2D image(Image2D::RGBA, 64, 64);
    EXPECT_TRUE(image.IsInvalid());
    // Needed first: a new image is invalid all over, and a union with that would hide every
    // rectangle added below.
    image.Validate();
    EXPECT_FALSE(image.IsInvalid());
    image.Invalidate({10, 10, 5, 5});
    EXPECT_EQ(image.GetInvalidRegion(), (Rect{10, 10, 5, 5}));
    EXPECT_TRUE(image.IsInvalid());
    // The union is the box around both rectangles, including the gap between them: 0 to 2 and 10
    // to 15 become 0 to 15 on each axis.
    image.Invalidate({0, 0, 2, 2});
    EXPECT_EQ(image.GetInvalidRegion(), (Rect{0, 0, 15, 15}));
    image.Invalidate({60, 3, 4, 1});
    EXPECT_EQ(image.GetInvalidRegion(), (Rect{0, 0, 64, 15}));
}

TEST(Image2D, SubImageStagingBlock)
{
    Image2D image(Image2D::RGBA, 32, 32);
    EXPECT_EQ(image.GetSubImageData(), nullptr);
    image.SetSubImageDataRegion({4, 4, 4, 2});
    signed char* first = image.GetSubImageData();
    ASSERT_NE(first, nullptr);
    std::memset(first, 1, 4 * 2 * 4); // the block holds the whole rectangle
    // Asking for the same region again keeps the block, so a pointer obtained earlier stays valid
    // in this case.
    image.SetSubImageDataRegion({4, 4, 4, 2});
    EXPECT_EQ(image.GetSubImageData(), first);
    // The larger region needs 8 x 8 x 4 = 256 bytes against 32 before. The test fetches the
    // pointer again, since the old one may no longer be valid.
    image.SetSubImageDataRegion({0, 0, 8, 8});
    ASSERT_NE(image.GetSubImageData(), nullptr);
    std::memset(image.GetSubImageData(), 2, 8 * 8 * 4);
    EXPECT_EQ(image.GetSubImageDataRegion(), (Rect{0, 0, 8, 8}));
    // Setting the image up again drops the staging block.
    image.Set(Image2D::RGB, 2, 2);
    EXPECT_EQ(image.GetSubImageData(), nullptr);
    EXPECT_EQ(image.GetSubImageDataRegion(), Rect{});
}

TEST(Image2D, DiscardFreesOnlyPixelsTheImageOwns)
{
    Image2D owned(Image2D::PVRTC_RGB_4BPP, 8, 8);
    owned.Discard();
    EXPECT_EQ(owned.GetMipMapData(0), nullptr);
    // Discarding drops the pixels but not the description: 8x8 still reports its 4 levels. A
    // second call finds nothing left to free and must do no harm.
    EXPECT_EQ(owned.GetNumMipMapLevels(), 4);
    owned.Discard();

    // The caller's blocks are used, never freed.
    signed char blocks[4][32] = {};
    // Four blocks of 32 bytes match the chain exactly, as an 8x8 level at 4 bits is 32 bytes and
    // the smaller ones take the same minimum.
    signed char* levels[4] = {blocks[0], blocks[1], blocks[2], blocks[3]};
    {
        Image2D borrowed(Image2D::PVRTC_RGB_4BPP, 8, 8, levels);
        ASSERT_EQ(borrowed.GetNumMipMapLevels(), 4);
        for (int level = 0; level < 4; ++level)
            EXPECT_EQ(borrowed.GetMipMapData(level), blocks[level]);
        EXPECT_EQ(borrowed.GetMipMapData(9), blocks[3]);
        borrowed.Discard();
        // For borrowed blocks the pointers survive a discard, which is why the commit below can
        // still write through them. Its last byte lands in the caller's own array. The blocks are
        // on the stack, so freeing them when the image leaves this scope would be an error.
        EXPECT_EQ(borrowed.GetMipMapData(0), blocks[0]);
        Bytes data(4 * 32, 7);
        borrowed.Commit(data.data(), false);
        EXPECT_EQ(blocks[3][31], 7);
    }
    // A single level with the flag when the format is not a PVRTC chain.
    Image2D single(Image2D::RGB, 2, 2, levels);
    EXPECT_EQ(single.GetNumMipMapLevels(), 1);
    EXPECT_NE(single.GetFormat() & Image2D::FLAG_BASE_LEVEL_ONLY, 0);
    // Building a chain from a borrowed base copies it instead.
    single.GenerateMipMaps();
    EXPECT_EQ(single.GetNumMipMapLevels(), 2);
    // The base has moved to a block of the image's own, so the caller's array is no longer
    // referenced for level 0.
    EXPECT_NE(single.GetMipMapData(0), blocks[0]);
}

TEST(Image2D, DuplicateCopiesTheDescriptionButNoPixels)
{
    Image2D source(Image2D::RGBA, 4, 4);
    const Bytes pixels(64, 9);
    source.Commit(pixels.data(), false);
    source.SetUserID(12);
    ReferenceCountedPointer<Image2D> copy(static_cast<Image2D*>(source.Duplicate()));
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_EQ(copy->GetM3GUniqueClassID(), 10);
    EXPECT_EQ(copy->GetM3GCastID(), 0x8);
    EXPECT_EQ(copy->GetM3GCastMask(), 0x1F);
    EXPECT_EQ(copy->GetUserID(), 12);
    EXPECT_EQ(copy->GetFormat(), source.GetFormat());
    EXPECT_EQ(copy->GetWidth(), 4);
    EXPECT_EQ(copy->GetHeight(), 4);
    // The committed state is copied along with the size and format, even though the copy has no
    // levels. A holder of a duplicate cannot tell from IsMutable whether there are pixels.
    EXPECT_FALSE(copy->IsMutable());
    EXPECT_EQ(copy->GetBitsPerPixel(), 32);
    EXPECT_EQ(copy->GetNumMipMapLevels(), 0);
    EXPECT_EQ(copy->GetMipMapData(0), nullptr);
    EXPECT_EQ(copy->GetPrismData().get(), nullptr);
}

// An image gives its GL texture back through the renderer named in its
// record, which hands it to the context binder's deletion queue.
TEST(Image2D, DestructionGivesTheTextureBackThroughItsRenderer)
{
    using qf::gles::ContextBinder;
    zt::GLRecorder gl;
    zt::FakeGLContext context;
    // The deletion queue is shared through static calls and may hold names from earlier tests. It
    // is emptied first and the recorded calls are cleared after that, so the checks below see only
    // this test's texture.
    ContextBinder::CollectGarbage();
    gl.ClearCalls();
    boost::intrusive_ptr<m3g::OpenGLESRenderer> renderer(new m3g::OpenGLESRenderer(nullptr));
    {
        ReferenceCountedPointer<Image2D> uploaded(new Image2D(Image2D::RGBA, 2, 2));
        // The image hands out the same record on each call, so the renderer can keep the pointer
        // in its list while the image lives.
        m3g::Image2DPlatformData* data = uploaded->GetPlatformData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(uploaded->GetPlatformData(), data);
        data->m_TextureName = 21;
        // From here the record is in the renderer's list, and the image's destructor has to take
        // it out again. The renderer is declared outside this scope, so it outlives the image.
        renderer->LinkTexture(data);
        EXPECT_EQ(renderer->GetTextureCount(), 1u);

        // A record the renderer never took is simply freed.
        ReferenceCountedPointer<Image2D> pending(new Image2D(Image2D::RGB, 1, 1));
        pending->GetPlatformData();
    }
    EXPECT_EQ(renderer->GetTextureCount(), 0u);
    EXPECT_TRUE(gl.GetCalls().empty()) << "nothing is deleted before the GL thread collects";
    // One entry, not two: the record that was never linked adds nothing to the queue.
    EXPECT_EQ(ContextBinder::GetGarbageCount(), 1u);
    ContextBinder::CollectGarbage();
    EXPECT_EQ(gl.GetCalls(), std::vector<std::string>{zt::GLCallText("glDeleteTextures", 1, std::vector<GLuint>{21})});
    EXPECT_EQ(ContextBinder::GetGarbageCount(), 0u);
}

} // namespace
