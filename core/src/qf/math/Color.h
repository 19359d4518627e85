// The engine's colour: four 8-bit channels in memory order red, green, blue,
// alpha (0xAABBGGRR as a little-endian word), with a palette of named
// colours and the blends the drawing code uses.
#pragma once

#include "vectormath/Vector4.h"

#include <cstdint>

namespace qf {

class Color {
public:
    constexpr Color() : m_R(0), m_G(0), m_B(0), m_A(0) {}
    constexpr Color(uint8_t r, uint8_t g, uint8_t b, uint8_t a) : m_R(r), m_G(g), m_B(b), m_A(a) {}

    // The channels packed as 0xAARRGGBB.
    uint32_t GetARGB() const;
    // Red, green, blue and alpha scaled to 0..1.
    Vectormath::Aos::Vector4 GetRGBAVector4() const;

    // Per channel from + t (to - from), truncated toward zero; t is meant to
    // lie in [0, 1], and a channel that a t outside it pushes past 0..255
    // saturates there.
    static Color Interpolate(const Color& from, const Color& to, float t);
    // Per channel the product of the two channels as fractions of 255:
    // white leaves a colour unchanged, invisible clears it.
    static Color Modulate(const Color& a, const Color& b);
    // Per channel the sum, saturating at 255.
    static Color Add(const Color& a, const Color& b);

    static const Color INVISIBLE;
    static const Color BLACK;
    static const Color GRAY;
    static const Color LIGHT_GRAY;
    static const Color DARK_GRAY;
    static const Color WHITE;
    static const Color RED;
    static const Color YELLOW;
    static const Color GREEN;
    static const Color CYAN;
    static const Color BLUE;
    static const Color MAGENTA;
    static const Color DARK_RED;
    static const Color DARK_YELLOW;
    static const Color DARK_GREEN;
    static const Color DARK_CYAN;
    static const Color DARK_BLUE;
    static const Color DARK_MAGENTA;

    uint8_t m_R;
    uint8_t m_G;
    uint8_t m_B;
    uint8_t m_A;
};

static_assert(sizeof(Color) == 4);

// Constant-initialised, so that code running before main already sees them.
inline constexpr Color Color::INVISIBLE{0, 0, 0, 0};
inline constexpr Color Color::BLACK{0, 0, 0, 255};
inline constexpr Color Color::GRAY{128, 128, 128, 255};
inline constexpr Color Color::LIGHT_GRAY{192, 192, 192, 255};
inline constexpr Color Color::DARK_GRAY{64, 64, 64, 255};
inline constexpr Color Color::WHITE{255, 255, 255, 255};
inline constexpr Color Color::RED{255, 0, 0, 255};
inline constexpr Color Color::YELLOW{255, 255, 0, 255};
inline constexpr Color Color::GREEN{0, 255, 0, 255};
inline constexpr Color Color::CYAN{0, 255, 255, 255};
inline constexpr Color Color::BLUE{0, 0, 255, 255};
inline constexpr Color Color::MAGENTA{255, 0, 255, 255};
inline constexpr Color Color::DARK_RED{128, 0, 0, 255};
inline constexpr Color Color::DARK_YELLOW{128, 128, 0, 255};
inline constexpr Color Color::DARK_GREEN{0, 128, 0, 255};
inline constexpr Color Color::DARK_CYAN{0, 128, 128, 255};
inline constexpr Color Color::DARK_BLUE{0, 0, 128, 255};
inline constexpr Color Color::DARK_MAGENTA{128, 0, 128, 255};

} // namespace qf
