// The host's own value types where the engine meets native text, geometry,
// colour, fonts and dates: UTF-16 strings, float rectangles and colours, a
// font named by face and size, and a date as seconds since 1970.
#pragma once

#include "qf/String.h"

#include <cstdint>
#include <string>

namespace qf {

// Text as UTF-16 code units, as native text interfaces take it.
using NativeString = std::u16string;

struct NativeRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    bool operator==(const NativeRect&) const = default;
};

// A colour model; colours that carry one were made for bitmap drawing.
struct NativeColorSpace {
    int32_t m_ComponentCount = 3;
};

// Components from 0 to 1; the colour space is null for interface colours.
struct NativeColor {
    float m_Red = 0.0f;
    float m_Green = 0.0f;
    float m_Blue = 0.0f;
    float m_Alpha = 0.0f;
    const NativeColorSpace* m_ColorSpace = nullptr;
};

struct NativeFont {
    CString m_Name;
    float m_Size = 0.0f;
};

struct NativeDate {
    double m_TimeIntervalSince1970 = 0.0;
};

} // namespace qf
