// Writes the GLSL ES 1.00 vertex and fragment shader texts that reproduce the
// fixed-function features named by a state key. Pure text building: what the
// device answers is passed in, so the texts can be checked without GL.
#pragma once

#include "qf/vnstl.h"

#include <cstdint>

namespace m3g {

using ShaderText = vnstl::basic_string<char>;

// Everything besides the key that the generated texts depend on.
struct ShaderTextSettings {
    // Developer switches, indexed as the debug menu binds them; 2, 3 and 10
    // are never read.
    enum DebugOption : int {
        ShowTexCoords = 0,
        ShowNormals = 1,
        ShowDepth = 4,
        ShowFXMask = 5,
        DisableAlphaTest = 6,
        DisableTexUnit0 = 7,
        DisableTexUnit1 = 8,
        DisableTexUnit2 = 9,
        DisableTexUnit3 = 10,
    };
    static constexpr int kDebugOptionCount = 11;

    bool m_DebugOptions[kDebugOptionCount] = {};
    // The fragment shader starts with a default float precision; drivers
    // whose vendor string begins with "ATI" get none.
    bool m_PrecisionLine = true;
    // The device cannot limit mip levels, so lookups may add a bias uniform.
    bool m_LODBiasUniform = true;

    bool IsSet(DebugOption option) const { return m_DebugOptions[option]; }
    // Whether the unit appears in the shaders and the attribute table: it is
    // on, and an alpha-only texture or no debug switch keeps it.
    bool UnitTakesPart(uint32_t key, int unit) const;
};

class FixedFunctionShaderText {
public:
    // The optional texts are inserted as they stand; null inserts nothing.
    static ShaderText Vertex(uint32_t key, const ShaderTextSettings& settings, const char* declarations = nullptr,
                             const char* body = nullptr);
    static ShaderText Pixel(uint32_t key, const ShaderTextSettings& settings, const char* declarations = nullptr,
                            const char* preBody = nullptr, const char* preFog = nullptr,
                            const char* postFog = nullptr);

    // The fog function shared by both shaders for a fog field value; empty
    // for no fog.
    static const char* FogFunction(uint32_t fog);
    // The 2D simplex noise that moves the water surface.
    static const char* NoiseFunctions();
};

} // namespace m3g
