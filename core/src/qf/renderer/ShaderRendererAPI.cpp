// Recording the fixed-function state as a state key and uploading it to the
// key's generated program.
#include "qf/renderer/ShaderRendererAPI.h"

#include "microedition/m3g/Fog.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "platform/opengles/GLES.h"
#include "qf/Platform.h"
#include "qf/debug/DebugMenu.h"
#include "qf/renderer/ShaderStateKey.h"

#include <atomic>
#include <cfloat>
#include <cmath>

namespace m3g {

namespace {

using Key = ShaderStateKey;

// Compared in SetTextureUnit after the flag bit below has been masked off, so the format matches
// with or without that bit.
constexpr int kShaderAPIAlphaImageFormat = 96;
constexpr int kShaderAPIImageFormatFlag = 0x8000;
// A fog mode that SetFog and UploadFog test next to the Fog constants. It selects its own program
// but uploads a density just as the exponential mode does.
constexpr int kShaderAPIFogExponentialSquared = 82;
// With this mode UploadFog sends nothing, not even the colour.
constexpr int kShaderAPINoFog = -1;
// g_Time runs from 0 to 289 and starts again every 867 seconds.
constexpr int64_t kShaderAPIWaterPeriodMs = 867000;
// Turns milliseconds into shader time at one unit per three seconds, so the period of 867000 ms
// ends at 289.
constexpr float kShaderAPIWaterTimeScale = 1.0f / 3000.0f;

// One clock for every renderer in the process. Null means the platform's time.
std::atomic<ShaderRendererAPI::WaterClock> s_ShaderAPIWaterClock{nullptr};

// The water programs' clock: g_Time and g_PoolTime.
float ShaderAPIWaterTime()
{
    // The pointer is loaded once, so the null test and the call below see the same clock even if
    // SetWaterClock runs in between. Relaxed order is enough for the pointer alone, but it
    // publishes no other data that a clock might read.
    const ShaderRendererAPI::WaterClock clock = s_ShaderAPIWaterClock.load(std::memory_order_relaxed);
    // The remainder is taken in 64-bit integers before the conversion to float. A time near 1.7e12
    // ms would move in steps of 131072 ms as a float, while a phase below 867000 is held exactly.
    int64_t phase = (clock ? clock() : qf::Platform::GetTime()) % kShaderAPIWaterPeriodMs;
    // The C++ remainder keeps the sign of the dividend, so a clock that reads below zero needs one
    // period added. A reading of -3000 becomes 864000 and gives 288, and a reading of 870000 wraps
    // to 3000 and gives 1.
    if (phase < 0)
        phase += kShaderAPIWaterPeriodMs;
    return static_cast<float>(phase) * kShaderAPIWaterTimeScale;
}

// Guards the setters that index the per-unit tables or build per-unit key bits. They ignore a unit
// out of range and leave both the values and the key alone.
bool ShaderAPIValidUnit(int unit)
{
    return unit >= 0 && unit < RendererAPI::kMaxTextureUnits;
}

// Maps a GL texture environment mode, or the renderer's own highlight mode, to the code kept in
// the key. An unknown mode turns the unit off, and BindProgram then uploads nothing for it.
uint32_t ShaderAPIModeCode(uint32_t mode)
{
    switch (mode) {
    case GL_ADD:
        return Key::UnitAdd;
    case GL_BLEND:
        return Key::UnitBlend;
    case GL_DECAL:
        return Key::UnitDecal;
    case GL_MODULATE:
        return Key::UnitModulate;
    case GL_REPLACE:
        return Key::UnitReplace;
    case RendererAPI::kHighlightMode:
        return Key::UnitHighlight;
    default:
        return Key::UnitOff;
    }
}

} // namespace

void ShaderRendererAPI::SetWaterClock(WaterClock clock)
{
    s_ShaderAPIWaterClock.store(clock, std::memory_order_relaxed);
}

ShaderRendererAPI::ShaderRendererAPI(OpenGLESRenderer* renderer) : RendererAPI(renderer)
{
    using qf::debug::DebugMenu;
    // These entries point straight at members. The LOD offset and the lighting values are read
    // again in BindProgram, so a change there needs no setter call, while the fog switch is read
    // in SetFog and waits for the next call to it.
    DebugMenu::Add("Core/Renderer/LOD Bias Offset", &m_LODBiasOffset, 3.0f, -3.0f);
    DebugMenu::Add("Core/Renderer/Disable Fog", &m_FogDisabled);
    DebugMenu::Add("Lighting/Specular Dir X", &m_SpecularDir[0], -5.0f, 5.0f);
    DebugMenu::Add("Lighting/Specular Dir Y", &m_SpecularDir[1], -5.0f, 5.0f);
    DebugMenu::Add("Lighting/Specular Dir Z", &m_SpecularDir[2], -5.0f, 5.0f);
    DebugMenu::Add("Lighting/Specular Bias", &m_SpecularBias, 0.0f, 1.0f);
    DebugMenu::Add("Lighting/Specular Power 1", &m_SpecularPower1, 1.0f, 200.0f);
    DebugMenu::Add("Lighting/Specular Power 2", &m_SpecularPower2, 0.0f, 5.0f);
    DebugMenu::Add("Lighting/Ambient", &m_Ambient, 0.0f, 1.0f);
}

ShaderRendererAPI::~ShaderRendererAPI() = default;

// Starts from an empty key, so every feature has to be switched on again after this call. Recorded
// values such as colours, matrices and texture transforms are kept, and they count again once
// their feature is set.
void ShaderRendererAPI::Begin()
{
    RendererAPI::Begin();
    m_ShaderSupport.NotifyCacheInvalidation();
    // From here the matrices are uploaded only after a matrix setter or ClearCache has marked
    // them, so callers set them between Begin and the first draw.
    m_MatricesDirty = false;
    m_StateKey = 0;
}

void ShaderRendererAPI::End()
{
    // BindProgram leaves the arrays at locations 0 to count-1 enabled between draws. They are
    // switched off here so that later GL code doesn't draw with arrays whose memory may be gone.
    for (int index = 0; index < m_EnabledAttributeCount; ++index)
        qf::gles::DisableVertexAttribArray(static_cast<GLuint>(index));
    // The two skinning arrays are not in this list; DisableSkinning is what clears them. Only the
    // flag is dropped, and the recorded pointer and format stay until the next setter call.
    for (int attribute : {ShaderBinding::AttributePosition, ShaderBinding::AttributeNormals,
                          ShaderBinding::AttributeTangents, ShaderBinding::AttributeBinormals,
                          ShaderBinding::AttributeColours, ShaderBinding::AttributeTexCoord0,
                          ShaderBinding::AttributeTexCoord1, ShaderBinding::AttributeTexCoord2})
        m_VertexArrays[attribute].m_Set = false;
    m_EnabledAttributeCount = 0;
    // The fog is a plain pointer that isn't owned, so it is not kept past the frame.
    m_Fog = nullptr;
}

// For use when GL state may have changed behind the renderer's back. Unlike Begin it keeps the
// state key, and it marks the matrices so that the next BindProgram sends them again.
void ShaderRendererAPI::ClearCache()
{
    m_ShaderSupport.NotifyCacheInvalidation();
    m_MatricesDirty = true;
}

// Writes to the program that is current, so BindProgram makes its program current before calling
// this.
void ShaderRendererAPI::UploadMatrix(int location, const Matrix4& matrix)
{
    float columns[16];
    GetColumns(matrix, columns);
    // OpenGL ES 2.0 accepts only GL_FALSE for the transpose argument, which is why the matrix is
    // first laid out column by column.
    qf::gles::UniformMatrix4fv(location, 1, GL_FALSE, columns);
}

void ShaderRendererAPI::SetKeyBits(uint32_t bits, bool set)
{
    if (set)
        m_StateKey |= bits;
    else
        m_StateKey &= ~bits;
}

void ShaderRendererAPI::SetProjection(const Matrix4& projection)
{
    m_Projection = projection;
    m_MatricesDirty = true;
}

// Only the translation of cameraToWorld reaches a shader, as the camera position of the water
// programs. BindProgram reads it on each water draw, whatever the dirty flag says.
void ShaderRendererAPI::SetCameraTransforms(const Matrix4& cameraToWorld, const Matrix4& worldToCamera)
{
    m_CameraToWorld = cameraToWorld;
    m_WorldToCamera = worldToCamera;
    m_MatricesDirty = true;
}

void ShaderRendererAPI::SetModelView(const Matrix4& modelView)
{
    m_ModelView = modelView;
    m_MatricesDirty = true;
}

// A unit uses either a full matrix or a scale and bias, and the key bit says which. The last of
// the two setters called wins; the other one's values stay recorded but are not uploaded.
void ShaderRendererAPI::SetTextureTransform(int unit, const Matrix4& transform)
{
    if (!ShaderAPIValidUnit(unit))
        return;
    m_TextureMatrices[unit] = transform;
    SetKeyBits(Key::TextureMatrixBit(unit), true);
}

void ShaderRendererAPI::SetTextureScaleBias(int unit, float scale, float biasS, float biasT)
{
    if (!ShaderAPIValidUnit(unit))
        return;
    m_TextureScaleBias[unit][0] = scale;
    m_TextureScaleBias[unit][1] = biasS;
    m_TextureScaleBias[unit][2] = biasT;
    // Clearing the bit selects a program that takes a scale and two offsets in place of a matrix.
    SetKeyBits(Key::TextureMatrixBit(unit), false);
}

// Records the array without touching GL. The pointer goes to GL in BindProgram, so the buffer
// binding of that moment decides whether it is an offset or an address, and client memory has to
// stay valid until the draw is done.
void ShaderRendererAPI::SetArray(int attribute, int components, uint32_t type, int stride, const void* pointer)
{
    VertexArray& array = m_VertexArrays[attribute];
    array.m_Components = components;
    array.m_Type = type;
    array.m_Stride = stride;
    array.m_Pointer = pointer;
    array.m_Set = true;
}

void ShaderRendererAPI::SetPositionArray(int components, uint32_t type, int stride, const void* pointer)
{
    SetArray(ShaderBinding::AttributePosition, components, type, stride, pointer);
}

void ShaderRendererAPI::SetPositionScaleBias(float scaleX, float scaleY, float scaleZ, float bias)
{
    m_PositionScaleBias[0] = scaleX;
    m_PositionScaleBias[1] = scaleY;
    m_PositionScaleBias[2] = scaleZ;
    m_PositionScaleBias[3] = bias;
}

void ShaderRendererAPI::SetBonePalette(const Matrix4* palette, int count)
{
    m_BonePalette = palette;
    m_BoneCount = count;
    SetKeyBits(Key::kSkinning, true);
}

void ShaderRendererAPI::SetSkinIndexArray(int components, uint32_t type, int stride, const void* pointer)
{
    SetArray(ShaderBinding::AttributeSkinIndices, components, type, stride, pointer);
}

void ShaderRendererAPI::SetSkinWeightArray(int components, uint32_t type, int stride, const void* pointer)
{
    SetArray(ShaderBinding::AttributeSkinWeights, components, type, stride, pointer);
}

// Undoes SetBonePalette and both skin array setters together. The palette was held by pointer
// only, so its owner may release it once this has run.
void ShaderRendererAPI::DisableSkinning()
{
    SetKeyBits(Key::kSkinning, false);
    m_BonePalette = nullptr;
    m_BoneCount = 0;
    m_VertexArrays[ShaderBinding::AttributeSkinIndices].m_Set = false;
    m_VertexArrays[ShaderBinding::AttributeSkinWeights].m_Set = false;
}

void ShaderRendererAPI::SetNormalArray(uint32_t type, int stride, const void* pointer)
{
    SetArray(ShaderBinding::AttributeNormals, 3, type, stride, pointer);
    SetKeyBits(Key::kNormals, true);
}

void ShaderRendererAPI::DisableNormalArray()
{
    m_VertexArrays[ShaderBinding::AttributeNormals].m_Set = false;
    SetKeyBits(Key::kNormals, false);
}

void ShaderRendererAPI::SetTangentArray(uint32_t type, int stride, const void* pointer)
{
    SetArray(ShaderBinding::AttributeTangents, 3, type, stride, pointer);
}

void ShaderRendererAPI::DisableTangentArray()
{
    m_VertexArrays[ShaderBinding::AttributeTangents].m_Set = false;
}

void ShaderRendererAPI::SetBinormalArray(uint32_t type, int stride, const void* pointer)
{
    SetArray(ShaderBinding::AttributeBinormals, 3, type, stride, pointer);
}

void ShaderRendererAPI::DisableBinormalArray()
{
    m_VertexArrays[ShaderBinding::AttributeBinormals].m_Set = false;
}

void ShaderRendererAPI::SetColorArray(int components, uint32_t type, int stride, const void* pointer)
{
    SetArray(ShaderBinding::AttributeColours, components, type, stride, pointer);
    SetKeyBits(Key::kVertexColours, true);
}

void ShaderRendererAPI::DisableColorArray()
{
    m_VertexArrays[ShaderBinding::AttributeColours].m_Set = false;
    SetKeyBits(Key::kVertexColours, false);
}

void ShaderRendererAPI::SetTexCoordArray(int unit, int components, uint32_t type, int stride, const void* pointer)
{
    if (!ShaderAPIValidUnit(unit))
        return;
    SetArray(ShaderBinding::AttributeTexCoord0 + unit, components, type, stride, pointer);
    // The component count is part of the key because it changes the generated program. A count
    // other than 1, 2 or 3 leaves the bit as an earlier call set it.
    if (components == 3)
        SetKeyBits(Key::ThreeComponentBit(unit), true);
    else if (components == 1 || components == 2)
        SetKeyBits(Key::ThreeComponentBit(unit), false);
}

void ShaderRendererAPI::DisableTexCoordArray(int unit)
{
    if (!ShaderAPIValidUnit(unit))
        return;
    // Clearing the matrix bit as well puts the unit back on scale and bias, so a transform from an
    // earlier draw doesn't carry over to the next user of the unit.
    SetKeyBits(Key::ThreeComponentBit(unit) | Key::TextureMatrixBit(unit), false);
    m_VertexArrays[ShaderBinding::AttributeTexCoord0 + unit].m_Set = false;
}

// Only unit 0 has an alpha-only variant, so other units change nothing here. This updates the key
// and binds no GL texture.
void ShaderRendererAPI::SetTextureUnit(int unit, Texture2D* texture)
{
    if (unit != 0)
        return;
    const Image2D* image = texture != nullptr ? texture->GetImage() : nullptr;
    // The flag bit is removed before the comparison: 0x8060 becomes 0x60, which is 96 and matches.
    // A null texture, or one without an image, counts as not alpha-only and clears the bit.
    const bool alphaOnly =
        image != nullptr && (image->GetFormat() & ~kShaderAPIImageFormatFlag) == kShaderAPIAlphaImageFormat;
    SetKeyBits(Key::kAlphaTexture, alphaOnly);
}

void ShaderRendererAPI::SetTextureUnitBlendMode(int unit, uint32_t mode)
{
    if (!ShaderAPIValidUnit(unit))
        return;
    // The unit's old code is cleared before the new one goes in. The codes are numbers in a shared
    // field and not single flags, so a bare OR could merge two modes into a third.
    m_StateKey = (m_StateKey & ~Key::UnitModeMask(unit)) | Key::UnitModeBits(unit, ShaderAPIModeCode(mode));
}

// The bias always goes into the record, but the key bit is set only where the texture max level is
// unsupported. No setter clears the bit again; it lasts until Begin resets the key.
void ShaderRendererAPI::SetLODBias(float bias, bool)
{
    m_LODBias = bias;
    if (!g_SupportsTextureMaxLevel)
        SetKeyBits(Key::kShaderLODBias, true);
}

void ShaderRendererAPI::DisableTextureUnit(int unit)
{
    if (ShaderAPIValidUnit(unit))
        m_StateKey &= ~Key::UnitModeMask(unit);
}

// The threshold is a uniform and only the test itself is in the key, so a new threshold needs no
// other program.
void ShaderRendererAPI::SetAlphaThreshold(float threshold)
{
    m_AlphaThreshold = threshold;
    SetKeyBits(Key::kAlphaTest, true);
}

void ShaderRendererAPI::DisableAlphaThreshold()
{
    SetKeyBits(Key::kAlphaTest, false);
}

// The colour has no key bit. BindProgram uploads it on every call, so it applies to whichever
// program is bound next.
void ShaderRendererAPI::SetColor(float red, float green, float blue, float alpha)
{
    m_Colour[0] = red;
    m_Colour[1] = green;
    m_Colour[2] = blue;
    m_Colour[3] = alpha;
}

// Used only while unit 0 is in highlight mode; otherwise the value is just kept.
void ShaderRendererAPI::SetHighlight(float red, float green, float blue, float alpha)
{
    m_Highlight[0] = red;
    m_Highlight[1] = green;
    m_Highlight[2] = blue;
    m_Highlight[3] = alpha;
}

void ShaderRendererAPI::SetLightingEnabled(bool enabled)
{
    SetKeyBits(Key::kLighting, enabled);
}

void ShaderRendererAPI::SetWaterLightingEnabled(bool enabled)
{
    SetKeyBits(Key::kWater, enabled);
}

void ShaderRendererAPI::SetPoolWaterEnabled(bool enabled)
{
    SetKeyBits(Key::kPoolWater, enabled);
}

// Type 0 clears both bits, 1 sets the mask alone and 2 sets the mask and its inversion. Any other
// type is recorded for GetFXMaskType but leaves the key as it was.
void ShaderRendererAPI::SetFXMask(int type)
{
    m_FXMaskType = type;
    if (type == 0)
        SetKeyBits(Key::kFXMask | Key::kInvertedFXMask, false);
    else if (type == 1)
        m_StateKey = (m_StateKey | Key::kFXMask) & ~Key::kInvertedFXMask;
    else if (type == 2)
        SetKeyBits(Key::kFXMask | Key::kInvertedFXMask, true);
}

// Puts the fog mode in the key and keeps the fog for UploadFog. Density, distances and colour are
// read at bind time, but a change of mode needs another call here to select the matching program.
void ShaderRendererAPI::SetFog(Fog* fog)
{
    // The old mode is cleared first, so a null fog, an unknown mode or the debug switch all end
    // with no fog bits in the key.
    m_StateKey &= ~Key::kFogMask;
    if (fog != nullptr && !m_FogDisabled) {
        switch (fog->GetMode()) {
        case Fog::LINEAR:
            m_StateKey |= Key::FogBits(Key::FogLinear);
            break;
        case Fog::EXPONENTIAL:
            m_StateKey |= Key::FogBits(Key::FogExponential);
            break;
        case kShaderAPIFogExponentialSquared:
            m_StateKey |= Key::FogBits(Key::FogExponentialSquared);
            break;
        default:
            break;
        }
    }
    m_Fog = fog;
}

// Points one generic attribute at its recorded array. A negative location means the program
// doesn't read the attribute. An array that isn't set is skipped too, unless whenUnset asks for
// the last recorded values.
void ShaderRendererAPI::UploadAttribute(const ShaderBinding& binding, int attribute, bool whenUnset)
{
    const VertexArray& array = m_VertexArrays[attribute];
    const int location = binding.m_AttributeLocations[attribute];
    if (location < 0 || !(array.m_Set || whenUnset))
        return;
    qf::gles::EnableVertexAttribArray(static_cast<GLuint>(location));
    // Byte colours and normals stand for values up to 1, as the fixed-function
    // pipeline reads them; byte positions and texture coordinates are whole
    // numbers that their scale and bias (the model-view or texture transform)
    // bring to size, so they go in as they are.
    const bool byteType = array.m_Type == GL_BYTE || array.m_Type == GL_UNSIGNED_BYTE;
    // With this an unsigned byte colour of 255 reaches the shader as 1.0, while a byte texture
    // coordinate of 64 arrives as 64.0. Types other than bytes are never normalized here, so short
    // normals go in at full size.
    const bool normalized =
        byteType && (attribute == ShaderBinding::AttributeColours || attribute == ShaderBinding::AttributeNormals);
    qf::gles::VertexAttribPointer(static_cast<GLuint>(location), array.m_Components, array.m_Type,
                                  normalized ? GL_TRUE : GL_FALSE, array.m_Stride, array.m_Pointer);
}

// GL ignores a uniform upload to location -1, so a program without one of these uniforms needs no
// test here.
void ShaderRendererAPI::UploadFog(const ShaderBinding& binding)
{
    if (m_Fog == nullptr || m_Fog->GetMode() == kShaderAPINoFog)
        return;
    const int mode = m_Fog->GetMode();
    const int location = binding.m_UniformLocations[ShaderBinding::UniformFog];
    if (mode == Fog::EXPONENTIAL || mode == kShaderAPIFogExponentialSquared) {
        qf::gles::Uniform1f(location, m_Fog->GetDensity());
    } else if (mode == Fog::LINEAR) {
        // Linear fog is sent as the reciprocal of its range and the far distance: near 10 and far
        // 60 give 0.02 and 60. The shader can then multiply and needs no division.
        const float nearDistance = m_Fog->GetNearDistance();
        const float farDistance = m_Fog->GetFarDistance();
        // Equal distances make the fog a step at `far`; the largest finite
        // scale gives that step without handing GL an infinity.
        float scale = 1.0f / (farDistance - nearDistance);
        if (std::isinf(scale))
            scale = std::copysign(FLT_MAX, scale);
        qf::gles::Uniform2f(location, scale, farDistance);
    }
    // The colour is packed as 0xRRGGBB, and higher bits are ignored. 0x336699 is sent as 0.2, 0.4
    // and 0.6.
    const uint32_t colour = static_cast<uint32_t>(m_Fog->GetColor());
    constexpr float kByteScale = 1.0f / 255.0f;
    qf::gles::Uniform3f(binding.m_UniformLocations[ShaderBinding::UniformFogColour],
                        static_cast<float>((colour >> 16) & 0xFF) * kByteScale,
                        static_cast<float>((colour >> 8) & 0xFF) * kByteScale,
                        static_cast<float>(colour & 0xFF) * kByteScale);
}

// Makes the key's program current first, because each upload below goes to the current program.
// All setters for a draw must therefore run before this call; a later one takes effect at the next
// bind.
void ShaderRendererAPI::BindProgram(Appearance*, Renderer*)
{
    const ShaderBinding& binding = *m_ShaderSupport.BindProgram(m_StateKey);
    const int* uniforms = binding.m_UniformLocations;

    // A binding uses locations 0 to n-1, so only the surplus of the last program has to be
    // switched off. Going from five attributes to three disables 3 and 4, and UploadAttribute
    // enables the ones still in use.
    for (int index = binding.m_AttributeCount; index < m_EnabledAttributeCount; ++index)
        qf::gles::DisableVertexAttribArray(static_cast<GLuint>(index));
    m_EnabledAttributeCount = binding.m_AttributeCount;

    // The product is formed here and not in the setters, so several matrix changes before a draw
    // cost one multiplication.
    if (m_MatricesDirty) {
        m_WorldViewProjection = m_Projection * m_ModelView;
        m_MatricesDirty = false;
        UploadMatrix(uniforms[ShaderBinding::UniformWorldViewProjection], m_WorldViewProjection);
        // The world uniform takes the model-view matrix as recorded. The test saves the conversion
        // for programs that have no such uniform.
        if (uniforms[ShaderBinding::UniformWorld] != -1)
            UploadMatrix(uniforms[ShaderBinding::UniformWorld], m_ModelView);
    }

    for (int unit = 0; unit < kMaxTextureUnits; ++unit) {
        // The locations of an unused unit are -2, not -1. GL ignores -1 but raises an error for
        // other invalid locations, so the unit has to be skipped.
        if (Key::GetUnitMode(m_StateKey, unit) == Key::UnitOff)
            continue;
        qf::gles::Uniform1i(binding.GetTextureUniformLocation(unit, ShaderBinding::TextureSampler), unit);
        // With an FX mask, unit 1 is given its sampler and nothing else, so its transform uniforms
        // are left out.
        if (unit == 1 && Key::Has(m_StateKey, Key::kFXMask))
            continue;
        if (Key::Has(m_StateKey, Key::TextureMatrixBit(unit))) {
            UploadMatrix(binding.GetTextureUniformLocation(unit, ShaderBinding::TextureTransform),
                                  m_TextureMatrices[unit]);
        } else {
            qf::gles::Uniform1f(binding.GetTextureUniformLocation(unit, ShaderBinding::TextureScale),
                                m_TextureScaleBias[unit][0]);
            qf::gles::Uniform2f(binding.GetTextureUniformLocation(unit, ShaderBinding::TextureBias),
                                m_TextureScaleBias[unit][1], m_TextureScaleBias[unit][2]);
        }
    }

    // Position is the one array sent even when it isn't marked as set. The others are left out
    // unless a setter has supplied them since they were last cleared.
    UploadAttribute(binding, ShaderBinding::AttributePosition, true);
    UploadAttribute(binding, ShaderBinding::AttributeColours, false);
    UploadAttribute(binding, ShaderBinding::AttributeNormals, false);
    UploadAttribute(binding, ShaderBinding::AttributeTexCoord0, false);
    UploadAttribute(binding, ShaderBinding::AttributeTexCoord1, false);
    UploadAttribute(binding, ShaderBinding::AttributeTexCoord2, false);

    if (Key::Has(m_StateKey, Key::kAlphaTest))
        qf::gles::Uniform1f(uniforms[ShaderBinding::UniformAlphaThreshold], m_AlphaThreshold);
    qf::gles::Uniform4fv(uniforms[ShaderBinding::UniformColour], 1, m_Colour);
    if (Key::GetUnitMode(m_StateKey, 0) == Key::UnitHighlight)
        qf::gles::Uniform4fv(uniforms[ShaderBinding::UniformHighlight], 1, m_Highlight);
    if (Key::Has(m_StateKey, Key::kLighting | Key::kNormals)) {
        qf::gles::Uniform3fv(uniforms[ShaderBinding::UniformLightSpecularDir], 1, m_SpecularDir);
        qf::gles::Uniform1f(uniforms[ShaderBinding::UniformLightSpecularBias], m_SpecularBias);
        qf::gles::Uniform1f(uniforms[ShaderBinding::UniformLightSpecularPower1], m_SpecularPower1);
        qf::gles::Uniform1f(uniforms[ShaderBinding::UniformLightSpecularPower2], m_SpecularPower2);
        qf::gles::Uniform1f(uniforms[ShaderBinding::UniformLightAmbient], m_Ambient);
    } else if (Key::Has(m_StateKey, Key::kWater)) {
        qf::gles::Uniform1f(uniforms[ShaderBinding::UniformTime], ShaderAPIWaterTime());
        const Vectormath::Aos::Vector3 camera = m_CameraToWorld.getTranslation();
        qf::gles::Uniform3f(uniforms[ShaderBinding::UniformCameraPosition], camera.getX(), camera.getY(),
                            camera.getZ());
    }
    // Pool water is tested apart from the lighting and water branches above, so it can be combined
    // with either. The location test avoids reading the clock for nothing.
    if (Key::Has(m_StateKey, Key::kPoolWater) && uniforms[ShaderBinding::UniformPoolTime] != -1)
        qf::gles::Uniform1f(uniforms[ShaderBinding::UniformPoolTime], ShaderAPIWaterTime());
    // Sent without a key test, since GL drops the value when the program has no such uniform. The
    // debug offset is added here and never changes the recorded bias.
    qf::gles::Uniform1f(uniforms[ShaderBinding::UniformLODBias], m_LODBias + m_LODBiasOffset);
    UploadFog(binding);
}

// Nothing is undone after a draw. The program and its arrays stay in place for the next
// BindProgram, which switches off only what it doesn't need, and End disables the rest.
void ShaderRendererAPI::UnbindProgram(Appearance*) {}

void ShaderRendererAPI::ValidateShader(const qf::Ref<qf::gles::CustomShader>&) {}

void ShaderRendererAPI::ValidateAppearance(Appearance*) {}

} // namespace m3g
