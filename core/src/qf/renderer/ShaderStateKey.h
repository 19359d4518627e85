// The layout of the 32-bit state key that names one generated program: which
// fixed-function features a draw uses. The programmable renderer folds its
// recorded state into a key; the shader generator reads it back.
#pragma once

#include <cstdint>

namespace m3g {

struct ShaderStateKey {
    static constexpr uint32_t kNormals = 1u << 0;
    static constexpr uint32_t kVertexColours = 1u << 1;
    static constexpr uint32_t kAlphaTexture = 1u << 2;
    // Pool water: the vertex colours ripple slowly with time.
    static constexpr uint32_t kPoolWater = 1u << 3;
    static constexpr uint32_t kSkinning = 1u << 10;
    static constexpr uint32_t kAlphaTest = 1u << 11;
    static constexpr int kFogShift = 12;
    static constexpr uint32_t kFogMask = 3u << kFogShift;
    static constexpr uint32_t kShaderLODBias = 1u << 14;
    static constexpr int kUnitModeShift = 15;
    static constexpr uint32_t kLighting = 1u << 24;
    static constexpr uint32_t kFXMask = 1u << 25;
    static constexpr uint32_t kInvertedFXMask = 1u << 26;
    static constexpr uint32_t kWater = 1u << 27;

    // The texture units a key describes.
    static constexpr int kUnitCount = 3;

    // Values of the fog field.
    enum Fog : uint32_t {
        FogNone = 0,
        FogLinear = 1,
        FogExponential = 2,
        FogExponentialSquared = 3,
    };

    // Values of a unit's three-bit blend-mode field; 0 switches the unit off.
    enum UnitMode : uint32_t {
        UnitOff = 0,
        UnitAdd = 1,
        UnitBlend = 2,
        UnitDecal = 3,
        UnitModulate = 4,
        UnitReplace = 5,
        UnitHighlight = 6,
    };

    // The unit's coordinates have three components (else two).
    static constexpr uint32_t ThreeComponentBit(int unit) { return 1u << (4 + 2 * unit); }
    // The unit transforms its coordinates by a matrix (else by scale and bias).
    static constexpr uint32_t TextureMatrixBit(int unit) { return 1u << (5 + 2 * unit); }
    static constexpr uint32_t UnitModeMask(int unit) { return 7u << (kUnitModeShift + 3 * unit); }
    static constexpr uint32_t UnitModeBits(int unit, uint32_t mode)
    {
        return (mode & 7u) << (kUnitModeShift + 3 * unit);
    }
    static constexpr uint32_t GetUnitMode(uint32_t key, int unit)
    {
        return (key >> (kUnitModeShift + 3 * unit)) & 7u;
    }
    static constexpr uint32_t FogBits(uint32_t fog) { return (fog & 3u) << kFogShift; }
    static constexpr uint32_t GetFog(uint32_t key) { return (key & kFogMask) >> kFogShift; }
    static constexpr bool Has(uint32_t key, uint32_t bits) { return (key & bits) == bits; }
};

} // namespace m3g
