// What a model's visual tree dump draws through: the developer tools'
// debug drawing implements it. Colours are red, green, blue, alpha bytes.
#pragma once

#include <cstdint>

namespace m3g {
class Node;
class Transform;
} // namespace m3g

namespace qf::app {

class VisualDumpTreeInterface {
public:
    struct Colour {
        uint8_t m_Red = 0;
        uint8_t m_Green = 0;
        uint8_t m_Blue = 0;
        uint8_t m_Alpha = 0;

        bool operator==(const Colour& other) const
        {
            return m_Red == other.m_Red && m_Green == other.m_Green && m_Blue == other.m_Blue &&
                   m_Alpha == other.m_Alpha;
        }
    };

    virtual ~VisualDumpTreeInterface() = default;
    virtual bool IsHighlight(const ::m3g::Node* node) = 0;
    virtual void DrawTransform(const ::m3g::Transform& transform) = 0;
    virtual void DrawMarker(const float* position, const Colour& colour) = 0;
    virtual void DrawLine(const float* from, const float* to, const Colour& colour) = 0;
    virtual void DrawText(const char* text, const float* position) = 0;
};

} // namespace qf::app
