// Packing, conversion and blending of the engine's 8-bit colours.
#include "qf/math/Color.h"

#include <bit>

namespace qf {

namespace {

// The single-precision float nearest to 1/255.
constexpr float kRecip255 = std::bit_cast<float>(0x3B808081u);

// Blends one channel in float and cuts the fraction off, so 200 towards 100 at 0.25 gives 175.
uint8_t InterpolateChannel(uint8_t from, uint8_t to, float t)
{
    // The difference is taken in int so that it can be negative; a uint8_t difference would wrap
    // when the channel falls.
    const float value = float(from) + t * float(int(to) - int(from));
    // A t outside [0, 1] (or not a number) must not turn into an
    // out-of-range conversion; such channels saturate.
    if (!(value > 0.0f))
        return 0;
    if (value >= 255.0f)
        return 255;
    return uint8_t(value);
}

uint8_t ModulateChannel(uint8_t a, uint8_t b)
{
    // Both operands become fractions before they are multiplied, then the product is scaled back
    // and truncated: 200 and 100 give 78.4, stored as 78.
    return uint8_t((float(a) * kRecip255) * (float(b) * kRecip255) * 255.0f);
}

uint8_t AddChannel(uint8_t a, uint8_t b)
{
    // Summing in int keeps the carry: 200 + 100 is 300 and is held at 255, where an 8-bit sum
    // would wrap to 44.
    const int sum = int(a) + int(b);
    return uint8_t(sum > 255 ? 255 : sum);
}

} // namespace

uint32_t Color::GetARGB() const
{
    // Each channel is widened before its shift, since an alpha of 128 or more shifted by 24 would
    // reach the sign bit of an int.
    return (uint32_t(m_A) << 24) | (uint32_t(m_R) << 16) | (uint32_t(m_G) << 8) | uint32_t(m_B);
}

Vectormath::Aos::Vector4 Color::GetRGBAVector4() const
{
    return Vectormath::Aos::Vector4(float(m_R) * kRecip255, float(m_G) * kRecip255, float(m_B) * kRecip255,
                                    float(m_A) * kRecip255);
}

Color Color::Interpolate(const Color& from, const Color& to, float t)
{
    return Color(InterpolateChannel(from.m_R, to.m_R, t), InterpolateChannel(from.m_G, to.m_G, t),
                 InterpolateChannel(from.m_B, to.m_B, t), InterpolateChannel(from.m_A, to.m_A, t));
}

Color Color::Modulate(const Color& a, const Color& b)
{
    return Color(ModulateChannel(a.m_R, b.m_R), ModulateChannel(a.m_G, b.m_G), ModulateChannel(a.m_B, b.m_B),
                 ModulateChannel(a.m_A, b.m_A));
}

Color Color::Add(const Color& a, const Color& b)
{
    return Color(AddChannel(a.m_R, b.m_R), AddChannel(a.m_G, b.m_G), AddChannel(a.m_B, b.m_B), AddChannel(a.m_A, b.m_A));
}

} // namespace qf
