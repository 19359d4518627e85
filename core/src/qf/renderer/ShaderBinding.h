// One generated program and the tables that tell the renderer where its
// uniforms and vertex attributes are, kept per state key by the shader cache.
#pragma once

#include "qf/RefCounted.h"

#include <cstdint>
#include <memory>

namespace m3g {

class ShaderBinding : public qf::RefCounted {
public:
    // Entries of the uniform table.
    enum Uniform : int {
        UniformWorldViewProjection = 0,
        UniformWorld = 1,
        UniformColour = 2,
        UniformHighlight = 3,
        UniformLightSpecularPower1 = 4,
        UniformLightSpecularPower2 = 5,
        UniformLightSpecularDir = 6,
        UniformLightSpecularBias = 7,
        UniformLightAmbient = 8,
        UniformTime = 9,
        UniformAlphaThreshold = 10,
        UniformFogColour = 11,
        UniformFog = 12, // g_Fog or g_FogDensity
        UniformLODBias = 13,
        UniformCameraPosition = 15,
        UniformPoolTime = 16,
    };
    static constexpr int kUniformCount = 17;

    // The five entries each texture unit has in the texture uniform table.
    enum TextureUniform : int {
        TextureSampler = 0,
        TextureTransform = 1,
        TextureScale = 2,
        TextureBias = 3,
        TextureEnvColour = 4,
    };
    static constexpr int kTextureUniformsPerUnit = 5;
    static constexpr int kTextureUniformCount = 15;
    // A unit that the key leaves off has this in its five entries.
    static constexpr int kUnusedUnit = -2;

    // The renderer's vertex arrays, in its record order.
    enum Attribute : int {
        AttributePosition = 0,
        AttributeSkinIndices = 1,
        AttributeSkinWeights = 2,
        AttributeNormals = 3,
        AttributeTangents = 4,
        AttributeBinormals = 5,
        AttributeColours = 6,
        AttributeTexCoord0 = 7,
        AttributeTexCoord1 = 8,
        AttributeTexCoord2 = 9,
    };
    static constexpr int kAttributeCount = 10;

    // An empty binding for the key: program 0, every attribute unbound, every
    // uniform absent.
    explicit ShaderBinding(uint32_t key);
    // Deletes the program and its shaders when the context they were made in
    // is current on this thread; otherwise they go with that context.
    ~ShaderBinding() override;

    int GetTextureUniformLocation(int unit, int entry) const
    {
        return m_TextureUniformLocations[unit * kTextureUniformsPerUnit + entry];
    }

    // A record the shader cache fills while it builds the binding.
    uint32_t m_Key;
    uint32_t m_Program = 0;
    uint32_t m_VertexShader = 0;
    uint32_t m_PixelShader = 0;
    // The GL context the objects above belong to.
    const void* m_Context = nullptr;
    int m_UniformLocations[kUniformCount];
    std::unique_ptr<int[]> m_TextureUniformLocations;
    int m_AttributeLocations[kAttributeCount];
    // Generic attribute locations 0 to n-1 are in use.
    int m_AttributeCount = 0;
};

} // namespace m3g
