// One snapshot of the GL state that the layer caches: what the renderers
// last asked for (pending) or what GL was last told (applied).
#pragma once

#include "platform/opengles/GLTypes.h"

#include <cstdint>

namespace qf::gles {

// The cache covers texture units 0 to 7; the renderers use at most three.
constexpr int32_t kCachedTextureUnits = 8;

// Bits of the capabilities word, in the order a flush walks them.
enum CapabilityBit : uint32_t {
    kCapabilityFog = 0,
    kCapabilityLighting = 1,
    kCapabilityCullFace = 2,
    kCapabilityAlphaTest = 3,
    kCapabilityBlend = 4,
    kCapabilityColorLogicOp = 5,
    kCapabilityDither = 6,
    kCapabilityStencilTest = 7,
    kCapabilityDepthTest = 8,
    kCapabilityLight0 = 9,
    kCapabilityScissorTest = 10,
    kCapabilityColorMaterial = 11,
    kCapabilityNormalize = 12,
    kCapabilityRescaleNormal = 13,
    kCapabilityPolygonOffsetFill = 14,
    kCapabilityBitCount = 15,
};

// The capability of a bit, and the bit of a capability (-1 for one the
// word does not hold, GL_TEXTURE_2D among them).
GLenum GetCapabilityOfBit(uint32_t bit);
int32_t GetBitOfCapability(GLenum capability);

struct TextureUnitState {
    uint8_t m_Dirty = 1;
    uint8_t m_Enabled = 0;
    uint32_t m_Texture = 0;
};

// The fixed-function texture environment of one unit (target
// GL_TEXTURE_ENV). The initial values are the cache's starting belief, not
// all of them GL's defaults.
struct TextureEnvState {
    uint8_t m_Dirty = 1;
    GLenum m_Mode = GL_MODULATE;
    GLfloat m_Color[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    GLenum m_CombineRGB = GL_REPLACE;
    GLenum m_CombineAlpha = GL_REPLACE;
    GLfloat m_RGBScale = 1.0f;
    GLfloat m_AlphaScale = 1.0f;
    GLenum m_OperandRGB[3] = {GL_SRC_COLOR, GL_SRC_COLOR, GL_SRC_COLOR};
    GLenum m_OperandAlpha[3] = {GL_SRC_ALPHA, GL_SRC_ALPHA, GL_SRC_ALPHA};
    GLenum m_SrcRGB[3] = {GL_TEXTURE, GL_TEXTURE, GL_TEXTURE};
    GLenum m_SrcAlpha[3] = {GL_TEXTURE, GL_TEXTURE, GL_TEXTURE};
};

struct GLESState {
    // Unit index (the unit enum minus GL_TEXTURE0).
    int32_t m_ActiveTexture = 0;
    uint32_t m_Capabilities = 0;
    uint32_t m_VertexAttribArrays = 0;
    uint8_t m_RasterDirty = 1;
    GLenum m_BlendSrc = GL_ZERO;
    GLenum m_BlendDst = GL_ZERO;
    GLenum m_FrontFace = GL_CCW;
    GLenum m_CullFace = GL_BACK;
    // Bit 0 red, 1 green, 2 blue, 3 alpha.
    uint8_t m_ColorMask = 15;
    uint8_t m_DepthMask = 1;
    uint32_t m_StencilMask = 0xFFFFFFFFu;
    TextureUnitState m_TextureUnits[kCachedTextureUnits];
    TextureEnvState m_TextureEnvs[kCachedTextureUnits];
};

} // namespace qf::gles
