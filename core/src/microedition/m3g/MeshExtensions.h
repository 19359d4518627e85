// The colour a mesh multiplies into the colour and alpha of every part it draws.
#pragma once

namespace m3g {

struct MeshExtensions {
    float m_Red = 1.0f;
    float m_Green = 1.0f;
    float m_Blue = 1.0f;
    float m_Alpha = 1.0f;
};

} // namespace m3g
