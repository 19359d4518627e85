// Engine and native types converted both ways: UTF-16 with surrogate pairs
// and broken ones, rectangles, colours, fonts, dates, the stream-backed data
// provider, and PNG pictures turned into power-of-two textures.
#include "platform/linux/host/Conversions.h"

#include "VNStdC/DateTime.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "platform/linux/host/DataProvider.h"
#include "platform/linux/host/NativeImage.h"
#include "qf/MemoryInputStream.h"
#include "qf/math/Color.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/scene2dnew/FontUIFont.h"
#include "qf/scene2dnew/TextureImage.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Checks the conversions with tables of cases, in both directions where both exist, so that a
// failure names the values that broke it. Text, rectangles, colours, fonts and dates are compared
// value by value. The picture tests chain the helpers below: EncodePNG makes a file in memory,
// DecodePNG reads it through the stream-backed provider, and the decoded picture is then turned
// into a texture whose texels are compared with the source. The decoding tests therefore depend on
// the provider working too.
std::string Narrow(const qf::CString& text)
{
    // The size is passed along so that a zero byte inside the text stays in the copy and shows up
    // in a comparison.
    return std::string(text.c_str(), text.size());
}

TEST(Conversions, CharactersBecomeUTF16UnitsAndBack)
{
    struct Case {
        std::u32string characters;
        std::u16string units;
    };
    // A character above U+FFFF is reduced by 0x10000 and split into ten bits each way: U+1F600
    // leaves 0xF600, whose high bits 0x3D give 0xD83D and whose low bits 0x200 give 0xDE00.
    // U+10000 and U+10FFFF are the first and last characters that need a pair.
    const Case cases[] = {
        {U"", u""},
        {U"A\u00e9\u20ac", {0x41, 0xE9, 0x20AC}},
        {U"\U0001F600", {0xD83D, 0xDE00}},
        {U"\U00020000", {0xD840, 0xDC00}},
        {U"\U00010000\U0010FFFF", {0xD800, 0xDC00, 0xDBFF, 0xDFFF}},
        {U"a\U0001F600b", {0x61, 0xD83D, 0xDE00, 0x62}},
    };
    for (const Case& c : cases) {
        // wchar_t has 32 bits on Linux, so each element holds a whole character and the iterators
        // copy one to one.
        const qf::String wide(c.characters.begin(), c.characters.end());
        EXPECT_EQ(qf::StringToNSString(wide), c.units) << c.units.size() << " units";
        EXPECT_EQ(qf::StringFromNSString(c.units), wide);
        EXPECT_EQ(qf::CStringFromNSString(c.units), qf::StringToCString(wide));
    }
}

TEST(Conversions, BrokenSurrogatesAreKeptInWideTextAndReplacedInUTF8)
{
    struct Case {
        std::u16string units;
        std::u32string wide;
        std::string utf8;
    };
    // The bytes EF BF BD are U+FFFD. In the last case the first high surrogate has no low one
    // after it and stays alone, while the second pairs up and gives U+1F600. The literals before b
    // and c are split because a hex escape would otherwise take the letter as another digit.
    const Case cases[] = {
        // A high surrogate as the last unit, one followed by a plain
        // character, a low one on its own, and two highs in a row.
        {{0x61, 0xD83D}, {0x61, 0xD83D}, "a\xEF\xBF\xBD"},
        {{0xD83D, 0x62}, {0xD83D, 0x62}, "\xEF\xBF\xBD" "b"},
        {{0xDE00, 0x63}, {0xDE00, 0x63}, "\xEF\xBF\xBD" "c"},
        {{0xD83D, 0xD83D, 0xDE00}, {0xD83D, 0x1F600}, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        const qf::String wide = qf::StringFromNSString(c.units);
        EXPECT_EQ(wide, qf::String(c.wide.begin(), c.wide.end()));
        // Kept as characters, they convert back to the units they came from.
        EXPECT_EQ(qf::StringToNSString(wide), c.units);
        EXPECT_EQ(Narrow(qf::CStringFromNSString(c.units)), c.utf8);
    }
}

TEST(Conversions, CharactersBeyondUnicodeAreDropped)
{
    // 0x110000 is the first value past the last character. wchar_t(-1) is negative or huge
    // depending on whether the platform's wchar_t is signed, and it has to be dropped either way.
    const qf::String wide = {L'a', wchar_t(0x110000), L'b', wchar_t(0x7FFFFFFF), wchar_t(-1)};
    EXPECT_EQ(qf::StringToNSString(wide), u"ab");
}

TEST(Conversions, NarrowTextIsReadAsUTF8UpToItsFirstZero)
{
    // The two bytes C3 A9 become one unit and the four bytes F0 9F 98 80 become a surrogate pair.
    EXPECT_EQ(qf::StringToNSString("caf\xC3\xA9 \xF0\x9F\x98\x80"), std::u16string(u"caf\u00e9 \U0001F600"));
    EXPECT_EQ(qf::StringToNSString(static_cast<const char*>(nullptr)), u"");
    // The explicit length 5 puts the zero and "cd" inside the string, so this shows that the
    // conversion stops at the zero and not at the string's size.
    EXPECT_EQ(qf::StringToNSString(qf::CString("ab\0cd", 5)), u"ab");
    EXPECT_EQ(Narrow(qf::CStringFromNSString(u"caf\u00e9")), "caf\xC3\xA9");
}

TEST(Conversions, RectanglesKeepTheirOrderAndTruncateTowardZero)
{
    EXPECT_EQ(qf::RectangleToCGRect({3, -4, 50, 60}), (qf::NativeRect{3.0f, -4.0f, 50.0f, 60.0f}));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        qf::NativeRect rect;
        qf::BaseRectangle<int> expected;
    };
    // Truncation differs from rounding down for negative values: -1.9 gives -1 instead of -2, and
    // -0.5 gives 0 instead of -1. A negative size such as -7 passes through unchanged.
    const Case cases[] = {
        {{1.9f, -1.9f, 10.5f, 3.2f}, {1, -1, 10, 3}},
        {{-0.5f, 0.99f, 0.0f, -7.0f}, {0, 0, 0, -7}},
        // Values no int holds stop at its ends instead of being undefined.
        {{1e20f, -1e20f, nan, std::numeric_limits<float>::infinity()},
         {std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 0, std::numeric_limits<int>::max()}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qf::RectangleFromCGRect(c.rect), c.expected) << c.rect.x << "," << c.rect.y;
}

TEST(Conversions, ColourBytesBecomeComponentsOfOne)
{
    struct Case {
        qf::Color color;
        float red, green, blue, alpha;
    };
    // The divisor is 255, so 0xFF gives exactly 1 and 0x80 gives 128 / 255, about 0.502. The last
    // colour has alpha 0 and keeps its other channels, which shows that they are not multiplied by
    // alpha.
    const Case cases[] = {
        {qf::Color(0xFF, 0xFF, 0xFF, 0xFF), 1.0f, 1.0f, 1.0f, 1.0f},
        {qf::Color(0x80, 0x00, 0x40, 0x80), 128.0f / 255, 0.0f, 64.0f / 255, 128.0f / 255},
        {qf::Color(0x01, 0x02, 0x03, 0x00), 1.0f / 255, 2.0f / 255, 3.0f / 255, 0.0f},
    };
    for (const Case& c : cases) {
        // Both conversions must give the same four components; the colour space, checked after the
        // loop, is where they differ.
        for (const qf::NativeColor& native : {qf::ColorToUIColor(c.color), qf::ColorToCGColor(c.color)}) {
            EXPECT_FLOAT_EQ(native.m_Red, c.red);
            EXPECT_FLOAT_EQ(native.m_Green, c.green);
            EXPECT_FLOAT_EQ(native.m_Blue, c.blue);
            EXPECT_FLOAT_EQ(native.m_Alpha, c.alpha);
        }
    }
    // Bitmap colours share the one device RGB space; interface colours have none.
    const qf::NativeColor first = qf::ColorToCGColor(qf::Color::RED);
    ASSERT_NE(first.m_ColorSpace, nullptr);
    EXPECT_EQ(first.m_ColorSpace->m_ComponentCount, 3);
    // The pointers are compared, so a second space with equal contents would fail here.
    EXPECT_EQ(qf::ColorToCGColor(qf::Color::BLUE).m_ColorSpace, first.m_ColorSpace);
    EXPECT_EQ(qf::ColorToUIColor(qf::Color::RED).m_ColorSpace, nullptr);
}

TEST(Conversions, OnlyPlatformFontsKeepTheirFace)
{
    struct Case {
        std::shared_ptr<qf::IFont> font;
        std::string name;
        float size;
    };
    // A file font (Debian's DejaVu Sans read as a file) is not a platform font.
    std::unique_ptr<qf::IInputStream> fileFont =
        qf::PosixFileSystem().OpenInputStream("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    // The test needs this font file on the machine and stops here when it cannot be opened.
    ASSERT_TRUE(fileFont);
    const Case cases[] = {
        {std::make_shared<qf::FontUIFont>("Courier", 17.5f, nullptr), "Courier", 17.5f},
        {qf::IFont::CreateFontFromStream(*fileFont, 17.5f), "Helvetica", 12.0f},
        {nullptr, "Helvetica", 12.0f},
    };
    // A null font also gives "Helvetica" 12, so without this check a font that failed to load
    // would pass as the file font case.
    ASSERT_TRUE(cases[1].font);
    for (const Case& c : cases) {
        const qf::NativeFont font = qf::FontToUIFont(c.font);
        EXPECT_EQ(Narrow(font.m_Name), c.name);
        // 17.5 and 12 are exact in a float, so plain equality holds.
        EXPECT_EQ(font.m_Size, c.size);
    }
}

TEST(Conversions, DatesCountSecondsFrom1970)
{
    struct Case {
        uint32_t year, month, day, hour, minute, second;
        double interval;
    };
    // From 1970 to 2001 there are 31 years with 8 leap days, 11323 days in all, and 11323 * 86400
    // is 978307200. A moment before 1970 counts backward, so its last second is -1.
    const Case cases[] = {
        {1970, 1, 1, 0, 0, 0, 0.0},
        {1970, 1, 2, 0, 0, 0, 86400.0},
        {2001, 1, 1, 0, 0, 0, 978307200.0},
        {1969, 12, 31, 23, 59, 59, -1.0},
    };
    for (const Case& c : cases) {
        VN::StdC::DateTime dateTime;
        dateTime.Set(c.year, c.month, c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(qf::DateTimeToNSDate(dateTime).m_TimeIntervalSince1970, c.interval) << c.year;
    }
}

TEST(Conversions, TheDataProviderReadsSkipsAndRewindsTheStream)
{
    const std::string bytes = "0123456789";
    // The stream is declared outside the inner block so that it outlives the provider, as the
    // conversion requires.
    qf::MemoryInputStream stream(bytes.data(), uint32_t(bytes.size()));
    {
        std::unique_ptr<qf::DataProvider> provider = qf::CGDataProviderCreateWithInputStream(stream);
        char buffer[16] = {};
        EXPECT_EQ(provider->GetBytes(buffer, 3), 3u);
        EXPECT_EQ(std::string(buffer, 3), "012");
        // The skip always claims the whole count.
        EXPECT_EQ(provider->SkipForward(4), 4);
        // Three bytes read and four skipped leave the stream at 7, with "789" still to come.
        EXPECT_EQ(stream.GetPosition(), 7);
        // Asking for 16 bytes with three left gives a short read of 3; the next read reports the
        // end with 0.
        EXPECT_EQ(provider->GetBytes(buffer, sizeof(buffer)), 3u);
        EXPECT_EQ(std::string(buffer, 3), "789");
        EXPECT_EQ(provider->GetBytes(buffer, sizeof(buffer)), 0u);
        provider->Rewind();
        EXPECT_EQ(stream.GetPosition(), 0);
        // Beyond 32 bits the stream moves as far as it can; backward is no skip.
        EXPECT_EQ(provider->SkipForward(int64_t(1) << 40), int64_t(1) << 40);
        provider->Rewind();
        EXPECT_EQ(provider->SkipForward(-3), 0);
        EXPECT_EQ(stream.GetPosition(), 0);
    }
    // Destroying the provider leaves the stream, which it does not own, usable.
    char first = 0;
    // The provider's last rewind left the stream at its start, so the first byte comes back.
    EXPECT_EQ(stream.Read(&first, 1), 1);
    EXPECT_EQ(first, '0');
}

// A PNG in memory of `format` (libpng's simplified formats).
std::vector<uint8_t> EncodePNG(uint32_t width, uint32_t height, uint32_t format, const void* pixels,
                               const void* colormap = nullptr, uint32_t colormapEntries = 0)
{
    png_image image;
    // libpng's simplified interface expects the structure zeroed, with the version set, before its
    // first use.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = format;
    image.colormap_entries = colormapEntries;
    png_alloc_size_t size = 0;
    // The first call has no buffer and just reports the size needed; the second writes into a
    // buffer of that size. A row stride of 0 means rows packed without gaps. When either call
    // fails the result is empty, which callers can test for.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, colormap))
        return {};
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels, 0, colormap))
        return {};
    // The second call sets the size to the bytes it really wrote, so the vector is cut to match.
    bytes.resize(size);
    return bytes;
}

std::shared_ptr<qf::NativeImage> DecodePNG(const std::vector<uint8_t>& bytes)
{
    // The stream and provider are local, and the provider, declared later, is destroyed before the
    // stream it reads. The returned image is used after both are gone, so it must hold its own
    // pixels. The result is null when the bytes are refused.
    qf::MemoryInputStream stream(bytes.data(), uint32_t(bytes.size()));
    std::unique_ptr<qf::DataProvider> provider = qf::CGDataProviderCreateWithInputStream(stream);
    return qf::NativeImage::CreateWithPNGDataProvider(*provider);
}

TEST(Conversions, PNGsOfEveryColourTypeDecodeToStraightRGBA)
{
    // Two pixels for each format. Gray is copied into three channels, and a missing alpha becomes
    // 255. The RGBA pixel with alpha 0 must keep 10, 20, 30, since the decoded form is not
    // premultiplied. The 16-bit values are the two ends of the range, which map to 0 and 255
    // whatever the gamma.
    const uint8_t gray[] = {0x00, 0x80};
    const uint8_t grayAlpha[] = {0x40, 0xFF, 0xC0, 0x20};
    const uint8_t rgb[] = {1, 2, 3, 250, 251, 252};
    const uint8_t rgba[] = {10, 20, 30, 0, 40, 50, 60, 128};
    const uint16_t linear[] = {65535, 0, 65535, 0, 0, 0};
    const uint8_t palette[] = {255, 0, 0, 255, 0, 0, 255, 64};
    // The indices are reversed so that a decoder returning palette entries in table order would
    // fail: pixel 0 takes entry 1, which is (0, 0, 255, 64).
    const uint8_t indices[] = {1, 0};
    struct Case {
        const char* name;
        uint32_t format;
        const void* pixels;
        const void* colormap;
        uint32_t entries;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {"gray", PNG_FORMAT_GRAY, gray, nullptr, 0, {0, 0, 0, 255, 128, 128, 128, 255}},
        {"gray+alpha", PNG_FORMAT_GA, grayAlpha, nullptr, 0, {64, 64, 64, 255, 192, 192, 192, 32}},
        {"rgb", PNG_FORMAT_RGB, rgb, nullptr, 0, {1, 2, 3, 255, 250, 251, 252, 255}},
        {"rgba", PNG_FORMAT_RGBA, rgba, nullptr, 0, {10, 20, 30, 0, 40, 50, 60, 128}},
        {"16-bit", PNG_FORMAT_LINEAR_RGB, linear, nullptr, 0, {255, 0, 255, 255, 0, 0, 0, 255}},
        {"palette", PNG_FORMAT_RGBA_COLORMAP, indices, palette, 2, {0, 0, 255, 64, 255, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> png = EncodePNG(2, 1, c.format, c.pixels, c.colormap, c.entries);
        ASSERT_FALSE(png.empty()) << c.name;
        std::shared_ptr<qf::NativeImage> image = DecodePNG(png);
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->GetWidth(), 2);
        EXPECT_EQ(image->GetHeight(), 1);
        // Two pixels of four bytes each make the 8 bytes compared.
        EXPECT_EQ(std::vector<uint8_t>(image->GetPixels(), image->GetPixels() + 8), c.expected) << c.name;
    }
}

TEST(Conversions, DamagedPNGsAreRefused)
{
    const uint8_t pixels[4 * 3 * 2] = {1, 2, 3, 4};
    const std::vector<uint8_t> good = EncodePNG(3, 2, PNG_FORMAT_RGBA, pixels);
    // The edits below need this length: one byte is changed 20 from the end, and half the file
    // must reach past the 8-byte signature.
    ASSERT_GT(good.size(), 40u);
    std::vector<uint8_t> flipped = good;
    // A PNG ends with the 12-byte IEND chunk, and the 4 bytes before it are the checksum of the
    // image data. The byte 20 from the end therefore lies inside the data, which no longer matches
    // its checksum.
    flipped[good.size() - 20] ^= 0x55;
    // A whole PNG, but wider than any texture may be.
    const std::vector<uint8_t> wide(size_t(qf::NativeImage::kMaxSide) + 1, 0x80);
    // The file has one row of kMaxSide + 1 gray pixels and is valid, so its width is the reason to
    // refuse it.
    const std::vector<uint8_t> huge = EncodePNG(uint32_t(wide.size()), 1, PNG_FORMAT_GRAY, wide.data());
    ASSERT_FALSE(huge.empty());
    const std::vector<std::vector<uint8_t>> damaged = {
        {},
        {'n', 'o', 't', ' ', 'p', 'n', 'g'},
        std::vector<uint8_t>(good.begin(), good.begin() + 8),
        std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2)),
        flipped,
        huge,
    };
    for (size_t i = 0; i < damaged.size(); ++i)
        EXPECT_EQ(DecodePNG(damaged[i]), nullptr) << "case " << i;
    // The undamaged file must decode, or the refusals above would prove nothing.
    EXPECT_NE(DecodePNG(good), nullptr);

    // A 2 x 2 picture needs 16 bytes, so 15 is one short.
    EXPECT_EQ(qf::NativeImage::Create(2, 2, std::vector<uint8_t>(15)), nullptr);
    // An empty buffer is the right size for a width of 0, so the refusal has to come from the side
    // itself.
    EXPECT_EQ(qf::NativeImage::Create(0, 2, {}), nullptr);
    // The buffer matches the size here too, which leaves the width as the one thing wrong.
    EXPECT_EQ(qf::NativeImage::Create(qf::NativeImage::kMaxSide + 1, 1,
                                      std::vector<uint8_t>(size_t(qf::NativeImage::kMaxSide + 1) * 4)),
              nullptr);
}

// A 100 x 60 picture whose pixel (x, y) encodes its place and an alpha that
// varies, so that flips, offsets and premultiplication all show.
std::vector<uint8_t> Picture(int width, int height)
{
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* pixel = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            // At 100 x 60 the largest values are 198 and 236, so neither wraps in a byte and each
            // column and row has its own value.
            pixel[0] = uint8_t(x * 2);
            pixel[1] = uint8_t(y * 4);
            pixel[2] = 200;
            // Odd columns are opaque and even ones are about half transparent, so neighbouring
            // pixels show both the unchanged and the scaled colours.
            pixel[3] = uint8_t(x % 2 ? 255 : 128);
        }
    }
    return rgba;
}

TEST(Conversions, PicturesBecomePowerOfTwoTexturesHoldingThemUpsideDown)
{
    const int width = 100, height = 60;
    const std::vector<uint8_t> rgba = Picture(width, height);
    std::shared_ptr<qf::NativeImage> picture = DecodePNG(EncodePNG(width, height, PNG_FORMAT_RGBA, rgba.data()));
    ASSERT_NE(picture, nullptr);

    std::shared_ptr<qf::TextureImage> textureImage = qf::UIImageToTextureImage(picture.get());
    ASSERT_NE(textureImage, nullptr);
    EXPECT_EQ(textureImage->GetWidth(), 100);
    EXPECT_EQ(textureImage->GetHeight(), 60);
    EXPECT_EQ(textureImage->GetTrimmedRect(), (qf::BaseRectangle<float>{0, 0, 100, 60}));
    EXPECT_TRUE(textureImage->IsPremultiplied());
    EXPECT_EQ(textureImage->GetContentScale(), 1);
    // The 60 rows sit at the lower end of a texture 64 high, so the rectangle starts at 64 - 60 =
    // 4.
    EXPECT_EQ(textureImage->GetDestRect(), (qf::BaseRectangle<int>{0, 4, 100, 60}));
    // The texture rectangle (0, 4, 100, 60) of a 128 x 64 texture.
    EXPECT_FLOAT_EQ(textureImage->GetTextureLeft(), 0.0f);
    EXPECT_FLOAT_EQ(textureImage->GetTextureRight(), 100.0f / 128);
    // The vertical coordinate runs against the rectangle's y, as 1 - y / 64: the top at y = 4
    // gives 0.9375 and the bottom at y = 64 gives 0.
    EXPECT_FLOAT_EQ(textureImage->GetTextureTop(), 1.0f - 4.0f / 64);
    EXPECT_FLOAT_EQ(textureImage->GetTextureBottom(), 0.0f);

    m3g::Texture2D* texture = textureImage->GetTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWrappingS(), m3g::Texture2D::WRAP_CLAMP);
    EXPECT_EQ(texture->GetWrappingT(), m3g::Texture2D::WRAP_CLAMP);
    const m3g::Image2D* image = texture->GetImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 128);
    EXPECT_EQ(image->GetHeight(), 64);
    EXPECT_EQ(image->GetFormat(), m3g::Image2D::RGBA | m3g::Image2D::FLAG_BASE_LEVEL_ONLY);
    EXPECT_EQ(image->GetNumMipMapLevels(), 1);

    const uint8_t* level = reinterpret_cast<const uint8_t*>(image->GetMipMapData(0));
    // The loops cover the whole 128 x 64 level and not just the picture, so stray texels in the
    // padding are caught as well.
    for (int row = 0; row < 64; ++row) {
        for (int x = 0; x < 128; ++x) {
            const uint8_t* pixel = level + (size_t(row) * 128 + size_t(x)) * 4;
            uint8_t expected[4] = {0, 0, 0, 0};
            // Outside the picture, from row 60 or column 100 on, the expected texel stays
            // transparent black. Inside, row 0 is compared with source row 59 and row 59 with
            // source row 0.
            if (row < height && x < width) {
                // The level's first row is the picture's bottom row.
                const uint8_t* source = &rgba[(size_t(height - 1 - row) * width + size_t(x)) * 4];
                // The colours are scaled by alpha and rounded to nearest: 200 with alpha 128 is
                // 100.39 and becomes 100. Alpha itself is not scaled.
                for (int channel = 0; channel < 3; ++channel)
                    expected[channel] = uint8_t(std::lround(source[channel] * source[3] / 255.0));
                expected[3] = source[3];
            }
            // An ASSERT ends the test at the first wrong texel, where an EXPECT could report up to
            // 8192 of them.
            ASSERT_EQ(std::vector<uint8_t>(pixel, pixel + 4), std::vector<uint8_t>(expected, expected + 4))
                << "row " << row << " x " << x;
        }
    }
}

TEST(Conversions, ImageSizesRoundUpToPowersOfTwo)
{
    struct Case {
        int width, height, levelWidth, levelHeight;
    };
    // A side that is already a power of two stays as it is, and the two sides round independently:
    // 65 x 3 becomes 128 x 4.
    const Case cases[] = {{1, 1, 1, 1}, {64, 64, 64, 64}, {65, 3, 128, 4}, {100, 60, 128, 64}};
    for (const Case& c : cases) {
        std::shared_ptr<qf::NativeImage> picture =
            qf::NativeImage::Create(c.width, c.height, std::vector<uint8_t>(size_t(c.width) * c.height * 4, 0xFF));
        ASSERT_NE(picture, nullptr);
        midp::ReferenceCountedPointer<m3g::Image2D> image = qf::ImageToImage2D(picture.get());
        ASSERT_NE(image.get(), nullptr);
        EXPECT_EQ(image->GetWidth(), c.levelWidth) << c.width << "x" << c.height;
        EXPECT_EQ(image->GetHeight(), c.levelHeight);
    }
    EXPECT_EQ(qf::ImageToImage2D(nullptr).get(), nullptr);
    EXPECT_EQ(qf::UIImageToTextureImage(nullptr), nullptr);
}

} // namespace
