// Compositing state with its fixed-point threshold and depth offset.
#include "microedition/m3g/CompositingMode.h"

#include <cmath>
#include <limits>
#include <new>

namespace m3g {

namespace {

// value * 65536 truncated toward zero. Values beyond the 32-bit range
// saturate and NaN gives 0, so no input converts out of range.
int32_t ToFixed(float value)
{
    // Scaled in double, where the product of a float and 65536 is exact and cannot overflow. For
    // example 0.1 becomes about 6553.6 and is stored as 6553.
    const double scaled = static_cast<double>(value) * 65536.0;
    // NaN fails both range comparisons below, so it has to be caught before the integer cast,
    // which is undefined for it.
    if (std::isnan(scaled))
        return 0;
    // 32768.0 scales to 2^31, one above the largest int32_t, and saturates here.
    if (scaled >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (scaled <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(scaled);
}

// The factor is an exact power of two, so the one rounding is the conversion to float, for values
// needing more than 24 bits. Fractions lost by ToFixed stay lost: 0.1 reads back as 6553 / 65536,
// about 0.09999.
float FromFixed(int32_t value)
{
    return static_cast<float>(value) * (1.0f / 65536.0f);
}

} // namespace

CompositingMode::CompositingMode()
    : m_Blending(REPLACE),
      m_AlphaThreshold(0),
      m_DepthTestEnabled(true),
      m_DepthWriteEnabled(true),
      m_ColorWriteEnabled(true),
      m_AlphaWriteEnabled(true),
      m_DepthOffsetFactor(0),
      m_DepthOffsetUnits(0)
{
}

CompositingMode::~CompositingMode() = default;

Object3D* CompositingMode::NewInstance() const
{
    return new (std::nothrow) CompositingMode();
}

int CompositingMode::GetM3GUniqueClassID() const
{
    return 6;
}

int CompositingMode::GetM3GCastID() const
{
    return s_M3GCastID;
}

int CompositingMode::GetM3GCastMask() const
{
    return s_M3GCastMask;
}

void CompositingMode::DuplicateTo(Object3D* copy, DuplicateContext& context)
{
    Object3D::DuplicateTo(copy, context);
    CompositingMode* target = static_cast<CompositingMode*>(copy);
    // Fields are written directly, not through the setters: the fixed-point values pass over bit
    // for bit, and the new blending is not counted as a compositing edit.
    target->m_Blending = m_Blending;
    target->m_Reference = m_Reference;
    target->m_AlphaThreshold = m_AlphaThreshold;
    target->m_DepthTestEnabled = m_DepthTestEnabled;
    target->m_DepthWriteEnabled = m_DepthWriteEnabled;
    target->m_ColorWriteEnabled = m_ColorWriteEnabled;
    target->m_AlphaWriteEnabled = m_AlphaWriteEnabled;
    target->m_DepthOffsetFactor = m_DepthOffsetFactor;
    target->m_DepthOffsetUnits = m_DepthOffsetUnits;
}

void CompositingMode::SetAlphaThreshold(float threshold)
{
    m_AlphaThreshold = ToFixed(threshold);
}

float CompositingMode::GetAlphaThreshold() const
{
    return FromFixed(m_AlphaThreshold);
}

void CompositingMode::SetDepthOffset(float factor, float units)
{
    // Negative offsets keep their sign and also truncate toward zero: -1.5 is stored as -98304.
    m_DepthOffsetFactor = ToFixed(factor);
    m_DepthOffsetUnits = ToFixed(units);
}

float CompositingMode::GetDepthOffsetFactor() const
{
    return FromFixed(m_DepthOffsetFactor);
}

float CompositingMode::GetDepthOffsetUnits() const
{
    return FromFixed(m_DepthOffsetUnits);
}

} // namespace m3g
