// The capabilities the cache keeps in its word, by bit.
#include "platform/opengles/GLESState.h"

namespace qf::gles {

namespace {

// Maps the GL capabilities that the cache tracks to bits of one word and back. The table gives the
// capability for a bit, and the switch in GetBitOfCapability gives the bit for a capability; the
// two must stay exact inverses in the order of CapabilityBit. SetCapability in the state cache
// uses the switch to record a request, and FlushStateCache uses the table to send it.
constexpr GLenum kCapabilityOfBit[kCapabilityBitCount] = {
    GL_FOG,          GL_LIGHTING,     GL_CULL_FACE,      GL_ALPHA_TEST, GL_BLEND,
    GL_COLOR_LOGIC_OP, GL_DITHER,     GL_STENCIL_TEST,   GL_DEPTH_TEST, GL_LIGHT0,
    GL_SCISSOR_TEST, GL_COLOR_MATERIAL, GL_NORMALIZE,  GL_RESCALE_NORMAL, GL_POLYGON_OFFSET_FILL,
};

} // namespace

GLenum GetCapabilityOfBit(uint32_t bit)
{
    // The range test comes before the table read; bit 15, one past the last, answers 0.
    return bit < kCapabilityBitCount ? kCapabilityOfBit[bit] : 0;
}

int32_t GetBitOfCapability(GLenum capability)
{
    // A switch, not a search: every cached Enable and Disable asks.
    switch (capability) {
    case GL_FOG: return kCapabilityFog;
    case GL_LIGHTING: return kCapabilityLighting;
    case GL_CULL_FACE: return kCapabilityCullFace;
    case GL_ALPHA_TEST: return kCapabilityAlphaTest;
    case GL_BLEND: return kCapabilityBlend;
    case GL_COLOR_LOGIC_OP: return kCapabilityColorLogicOp;
    case GL_DITHER: return kCapabilityDither;
    case GL_STENCIL_TEST: return kCapabilityStencilTest;
    case GL_DEPTH_TEST: return kCapabilityDepthTest;
    case GL_LIGHT0: return kCapabilityLight0;
    case GL_SCISSOR_TEST: return kCapabilityScissorTest;
    case GL_COLOR_MATERIAL: return kCapabilityColorMaterial;
    case GL_NORMALIZE: return kCapabilityNormalize;
    case GL_RESCALE_NORMAL: return kCapabilityRescaleNormal;
    case GL_POLYGON_OFFSET_FILL: return kCapabilityPolygonOffsetFill;
    // The negative answer tells SetCapability to handle the capability outside the word.
    default: return -1;
    }
}

} // namespace qf::gles
