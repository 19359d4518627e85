// Tests of the engine colour: the named palette and its memory order, the
// packed and float forms, and the three blends.
#include "qf/math/Color.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using qf::Color;

// Channels as one comparable word in memory order (0xAABBGGRR).
uint32_t Word(const Color& c)
{
    // Copying the bytes avoids reading a Color through a uint32_t pointer, which the aliasing
    // rules forbid. Alpha is the last byte, so it lands in the top bits on a little-endian
    // machine.
    uint32_t word;
    std::memcpy(&word, &c, sizeof word);
    return word;
}

TEST(Color, PaletteChannelsInMemoryOrder)
{
    struct Case {
        const Color& color;
        uint32_t word;
    };
    // The words read alpha first and red last, the reverse of the constructor's argument order:
    // RED is 0xFF0000FF and BLUE is 0xFFFF0000.
    const Case cases[] = {
        {Color::INVISIBLE, 0x00000000}, {Color::BLACK, 0xFF000000},       {Color::GRAY, 0xFF808080},
        {Color::LIGHT_GRAY, 0xFFC0C0C0}, {Color::DARK_GRAY, 0xFF404040},  {Color::WHITE, 0xFFFFFFFF},
        {Color::RED, 0xFF0000FF},       {Color::YELLOW, 0xFF00FFFF},      {Color::GREEN, 0xFF00FF00},
        {Color::CYAN, 0xFFFFFF00},      {Color::BLUE, 0xFFFF0000},        {Color::MAGENTA, 0xFFFF00FF},
        {Color::DARK_RED, 0xFF000080},  {Color::DARK_YELLOW, 0xFF008080}, {Color::DARK_GREEN, 0xFF008000},
        {Color::DARK_CYAN, 0xFF808000}, {Color::DARK_BLUE, 0xFF800000},   {Color::DARK_MAGENTA, 0xFF800080},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Word(c.color), c.word) << std::hex << c.word;
    // Four different channel values compared byte by byte pin the memory order without depending
    // on the machine's endianness, as the words above do.
    const Color c(1, 2, 3, 4);
    const uint8_t bytes[4] = {1, 2, 3, 4};
    EXPECT_EQ(std::memcmp(&c, bytes, 4), 0);
}

TEST(Color, PackedARGBAndFloatVector)
{
    struct Case {
        Color color;
        uint32_t argb;
    };
    // Red and blue trade places against the words of the palette test, so returning the raw memory
    // word would fail here. The last colour has four distinct channels, which exposes a swap of
    // any two.
    const Case cases[] = {
        {Color::RED, 0xFFFF0000},
        {Color::BLUE, 0xFF0000FF},
        {Color::INVISIBLE, 0x00000000},
        {Color(0x12, 0x34, 0x56, 0x78), 0x78123456},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.color.GetARGB(), c.argb) << std::hex << c.argb;

    // The bit pattern must equal the correctly rounded quotient, which ties the constant to 1/255
    // before it serves as the expected scale below.
    const float k = std::bit_cast<float>(0x3B808081u);
    EXPECT_EQ(k, 1.0f / 255.0f);
    const auto v = Color(128, 0, 255, 64).GetRGBAVector4();
    EXPECT_EQ(v.getX(), 128.0f * k);
    EXPECT_EQ(v.getY(), 0.0f);
    // 255 times the rounded reciprocal has to round to exactly 1, so a full channel is compared
    // without tolerance.
    EXPECT_EQ(v.getZ(), 1.0f);
    EXPECT_EQ(v.getW(), 64.0f * k);
}

TEST(Color, InterpolateTruncatesTowardZero)
{
    struct Case {
        Color from, to;
        float t;
        Color expected;
    };
    // In the mixed row, 200 falls by a quarter of 100 to 175, 10 falls to 7.5 and is cut to 7, and
    // 0 rises to 63.75 and is cut to 63. Black to white and back both stop at 127.5, so both give
    // 127 whichever way the channel moves.
    const Case cases[] = {
        {Color::BLACK, Color::WHITE, 0.5f, Color(127, 127, 127, 255)},
        {Color::WHITE, Color::BLACK, 0.5f, Color(127, 127, 127, 255)},
        {Color::RED, Color::BLUE, 0.0f, Color::RED},
        {Color::RED, Color::BLUE, 1.0f, Color::BLUE},
        {Color(200, 10, 0, 0), Color(100, 0, 255, 255), 0.25f, Color(175, 7, 63, 63)},
        {Color(10, 0, 0, 0), Color(0, 0, 0, 0), 0.55f, Color(4, 0, 0, 0)},
        // Outside [0, 1] the channels saturate instead of wrapping.
        {Color(100, 200, 0, 255), Color(200, 100, 0, 255), 2.0f, Color(255, 0, 0, 255)},
        {Color(100, 200, 0, 255), Color(200, 100, 0, 255), -1.0f, Color(0, 255, 0, 255)},
        {Color(100, 200, 0, 255), Color(200, 100, 0, 255), 1e30f, Color(255, 0, 0, 255)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Word(Color::Interpolate(c.from, c.to, c.t)), Word(c.expected)) << c.t;
    // Not-a-number fails the "greater than 0" test in each channel, so even alpha becomes 0
    // although both ends have 255.
    const Color nan = Color::Interpolate(Color::GRAY, Color::WHITE, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(Word(nan), 0u);
}

TEST(Color, ModulateAndAdd)
{
    // White is the identity of Modulate for every channel value.
    for (int v = 0; v < 256; ++v) {
        // Red and blue climb while green falls and alpha covers the lower half, so truncation is
        // tried on all 256 values in both operand positions.
        const Color c(uint8_t(v), uint8_t(255 - v), uint8_t(v), uint8_t(v / 2));
        EXPECT_EQ(Word(Color::Modulate(c, Color::WHITE)), Word(c)) << v;
        EXPECT_EQ(Word(Color::Modulate(Color::WHITE, c)), Word(c)) << v;
        EXPECT_EQ(Word(Color::Modulate(c, Color::INVISIBLE)), 0u) << v;
    }
    struct Case {
        Color a, b, product, sum;
    };
    // Products are truncated, not rounded: 100 * 50 / 255 is 19.6 and gives 19, and 254 * 254 /
    // 255 is just above 253 and gives 253. Sums stop at 255, as 128 + 128 does in the first row.
    const Case cases[] = {
        {Color(128, 64, 255, 0), Color(128, 128, 128, 128), Color(64, 32, 128, 0), Color(255, 192, 255, 128)},
        {Color(200, 100, 0, 255), Color(100, 100, 10, 255), Color(78, 39, 0, 255), Color(255, 200, 10, 255)},
        {Color(254, 1, 100, 255), Color(254, 255, 50, 255), Color(253, 1, 19, 255), Color(255, 255, 150, 255)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Word(Color::Modulate(c.a, c.b)), Word(c.product));
        EXPECT_EQ(Word(Color::Add(c.a, c.b)), Word(c.sum));
    }
}

} // namespace
