// The fixed-function renderer API: transforms, client arrays, texture units
// and their environments, alpha test and fog straight onto OpenGL ES 1.1,
// and the per-draw colour through lighting or a colour blend unit.
#include "qf/renderer/FixedFunctionRendererAPI.h"

#include "microedition/m3g/Fog.h"
#include "platform/opengles/ContextBinder.h"
#include "platform/opengles/GLES.h"
#include "qf/debug/DebugMenu.h"

namespace m3g {

namespace {

// The LOD-bias extension's enumerants (OpenGL ES 1.1 extension headers).
constexpr GLenum kFixedFunctionTextureFilterControl = 0x8500;
constexpr GLenum kFixedFunctionTextureLODBias = 0x8501;

GLenum FixedFunctionUnitEnum(int unit)
{
    return GL_TEXTURE0 + static_cast<GLenum>(unit);
}

// The selected unit's combiner takes the previous stage and `second`, in
// colour and alpha alike.
void FixedFunctionCombinerSources(GLenum second)
{
    qf::gles::TexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_PREVIOUS);
    qf::gles::TexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, GL_PREVIOUS);
    qf::gles::TexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, static_cast<GLint>(second));
    qf::gles::TexEnvi(GL_TEXTURE_ENV, GL_SRC1_ALPHA, static_cast<GLint>(second));
}

} // namespace

FixedFunctionRendererAPI::FixedFunctionRendererAPI(OpenGLESRenderer* renderer) : RendererAPI(renderer)
{
    qf::debug::DebugMenu::Add("Core/Renderer/LOD Bias Offset", &m_LODBiasOffset, 3.0f, -3.0f);
}

FixedFunctionRendererAPI::~FixedFunctionRendererAPI()
{
    if (m_WhiteTexture != 0)
        qf::gles::ContextBinder::DeleteTexture(static_cast<int>(m_WhiteTexture));
}

void FixedFunctionRendererAPI::Begin()
{
    RendererAPI::Begin();
    m_ColourBlendUnit = -1;
    m_ColourBlendUnitOn = false;
    qf::gles::Enable(GL_COLOR_MATERIAL);
    qf::gles::ShadeModel(GL_SMOOTH);
    qf::gles::Disable(GL_LIGHTING);
    qf::gles::Disable(GL_LIGHT0);
    qf::gles::Disable(GL_FOG);
    qf::gles::MatrixMode(GL_PROJECTION);
    qf::gles::LoadIdentity();
    DisableColouring();
    if (m_WhiteTexture == 0)
        MakeWhiteTexture();
    for (int unit = 0; unit < GetTextureUnitCount(); ++unit) {
        qf::gles::ActiveTexture(FixedFunctionUnitEnum(unit));
        qf::gles::Disable(GL_TEXTURE_2D);
    }
    qf::gles::DisableClientState(GL_NORMAL_ARRAY);
    qf::gles::DisableClientState(GL_COLOR_ARRAY);
    qf::gles::EnableClientState(GL_VERTEX_ARRAY);
    // The colour array was just switched off.
    m_ColorArrayOn = false;
}

void FixedFunctionRendererAPI::MakeWhiteTexture()
{
    GLuint name = 0;
    qf::gles::GenTextures(1, &name);
    if (name == 0)
        return;
    m_WhiteTexture = name;
    const int unit = qf::gles::GetPendingState().m_ActiveTexture;
    const GLuint previous = qf::gles::GetPendingState().m_TextureUnits[unit].m_Texture;
    qf::gles::BindTexture(GL_TEXTURE_2D, name);
    qf::gles::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    qf::gles::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    qf::gles::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    qf::gles::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    const unsigned char white[3] = {255, 255, 255};
    qf::gles::TexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, white);
    // The unit goes back to the texture the renderer left on it.
    qf::gles::BindTexture(GL_TEXTURE_2D, previous);
}

void FixedFunctionRendererAPI::End()
{
    DisableColouring();
    qf::gles::Disable(GL_COLOR_MATERIAL);
}

void FixedFunctionRendererAPI::ClearCache()
{
    DisableColouring();
}

void FixedFunctionRendererAPI::SetProjection(const Matrix4& projection)
{
    float columns[16];
    GetColumns(projection, columns);
    qf::gles::MatrixMode(GL_PROJECTION);
    qf::gles::LoadMatrixf(columns);
}

void FixedFunctionRendererAPI::SetCameraTransforms(const Matrix4&, const Matrix4&) {}

void FixedFunctionRendererAPI::SetModelView(const Matrix4& modelView)
{
    float columns[16];
    GetColumns(modelView, columns);
    qf::gles::MatrixMode(GL_MODELVIEW);
    qf::gles::LoadMatrixf(columns);
}

void FixedFunctionRendererAPI::SelectUnitNow(int unit)
{
    qf::gles::ActiveTexture(FixedFunctionUnitEnum(unit));
    // The cache selects a unit in GL only when it sends that unit's state;
    // restating the unit's switch marks its record for sending, and the
    // flush selects it (sending nothing else that is not already pending).
    if (qf::gles::GetPendingState().m_TextureUnits[unit].m_Enabled)
        qf::gles::Enable(GL_TEXTURE_2D);
    else
        qf::gles::Disable(GL_TEXTURE_2D);
    qf::gles::FlushTextureUnit(GL_TEXTURE_2D, unit);
}

void FixedFunctionRendererAPI::LoadTextureMatrix(int unit, const Matrix4& matrix)
{
    // The texture matrix belongs to GL's active unit, and MatrixMode and
    // LoadMatrixf reach GL at once: the unit must be active in GL first.
    SelectUnitNow(unit);
    float columns[16];
    GetColumns(matrix, columns);
    qf::gles::MatrixMode(GL_TEXTURE);
    qf::gles::LoadMatrixf(columns);
}

void FixedFunctionRendererAPI::SetTextureTransform(int unit, const Matrix4& transform)
{
    if (IsUnit(unit))
        LoadTextureMatrix(unit, transform);
}

void FixedFunctionRendererAPI::SetTextureScaleBias(int unit, float scale, float biasS, float biasT)
{
    using Vectormath::Aos::Vector3;
    if (IsUnit(unit))
        LoadTextureMatrix(unit, Matrix4::translation(Vector3(biasS, biasT, 0.0f)) * Matrix4::scale(Vector3(scale)));
}

void FixedFunctionRendererAPI::SetPositionArray(int components, uint32_t type, int stride, const void* pointer)
{
    qf::gles::VertexPointer(components, type, stride, pointer);
}

void FixedFunctionRendererAPI::SetNormalArray(uint32_t type, int stride, const void* pointer)
{
    qf::gles::EnableClientState(GL_NORMAL_ARRAY);
    qf::gles::NormalPointer(type, stride, pointer);
}

void FixedFunctionRendererAPI::DisableNormalArray()
{
    qf::gles::DisableClientState(GL_NORMAL_ARRAY);
}

void FixedFunctionRendererAPI::SetTangentArray(uint32_t, int, const void*) {}
void FixedFunctionRendererAPI::DisableTangentArray() {}
void FixedFunctionRendererAPI::SetBinormalArray(uint32_t, int, const void*) {}
void FixedFunctionRendererAPI::DisableBinormalArray() {}

void FixedFunctionRendererAPI::SetColorArray(int components, uint32_t type, int stride, const void* pointer)
{
    qf::gles::EnableClientState(GL_COLOR_ARRAY);
    qf::gles::ColorPointer(components, type, stride, pointer);
    m_ColorArrayOn = true;
}

void FixedFunctionRendererAPI::DisableColorArray()
{
    qf::gles::DisableClientState(GL_COLOR_ARRAY);
    m_ColorArrayOn = false;
}

void FixedFunctionRendererAPI::SetTexCoordArray(int unit, int components, uint32_t type, int stride,
                                                const void* pointer)
{
    if (!IsUnit(unit))
        return;
    qf::gles::ClientActiveTexture(FixedFunctionUnitEnum(unit));
    qf::gles::EnableClientState(GL_TEXTURE_COORD_ARRAY);
    qf::gles::TexCoordPointer(components, type, stride, pointer);
}

void FixedFunctionRendererAPI::DisableTexCoordArray(int unit)
{
    if (!IsUnit(unit))
        return;
    qf::gles::ClientActiveTexture(FixedFunctionUnitEnum(unit));
    qf::gles::DisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void FixedFunctionRendererAPI::SetTextureUnit(int unit, Texture2D*)
{
    if (!IsUnit(unit))
        return;
    // A texture takes its unit back from the colour blend unit.
    if (m_ColourBlendUnitOn && m_ColourBlendUnit == unit)
        DisableColouring();
    m_UnitInUse[unit] = true;
    qf::gles::ActiveTexture(FixedFunctionUnitEnum(unit));
    qf::gles::Enable(GL_TEXTURE_2D);
}

void FixedFunctionRendererAPI::SetTextureUnitBlendMode(int unit, uint32_t mode)
{
    if (!IsUnit(unit))
        return;
    qf::gles::ActiveTexture(FixedFunctionUnitEnum(unit));
    const GLenum sent = mode == kHighlightMode ? GL_MODULATE : static_cast<GLenum>(mode);
    qf::gles::TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(sent));
}

void FixedFunctionRendererAPI::SetLODBias(float bias, bool)
{
    qf::gles::TexEnvf(kFixedFunctionTextureFilterControl, kFixedFunctionTextureLODBias, bias + m_LODBiasOffset);
}

void FixedFunctionRendererAPI::DisableTextureUnit(int unit)
{
    if (!IsUnit(unit) || (m_ColourBlendUnitOn && m_ColourBlendUnit == unit))
        return;
    qf::gles::ActiveTexture(FixedFunctionUnitEnum(unit));
    qf::gles::Disable(GL_TEXTURE_2D);
    m_UnitInUse[unit] = false;
}

void FixedFunctionRendererAPI::SetAlphaThreshold(float threshold)
{
    qf::gles::AlphaFunc(GL_GEQUAL, threshold);
    qf::gles::Enable(GL_ALPHA_TEST);
}

void FixedFunctionRendererAPI::DisableAlphaThreshold()
{
    qf::gles::Disable(GL_ALPHA_TEST);
}

void FixedFunctionRendererAPI::SetColor(float red, float green, float blue, float alpha)
{
    const float rgba[4] = {red, green, blue, alpha};
    if (!m_ColorArrayOn) {
        // The current colour is the whole colour.
        DisableColouring();
        qf::gles::Color4f(red, green, blue, alpha);
        return;
    }
    if (alpha == 1.0f) {
        if (red == 1.0f && green == 1.0f && blue == 1.0f) {
            DisableColouring();
            return;
        }
        // With colour material on and no light, the lit colour is the
        // ambient light times the vertex colour.
        if (m_ColourBlendUnitOn)
            DisableColouring();
        qf::gles::Enable(GL_LIGHTING);
        qf::gles::Color4f(1.0f, 1.0f, 1.0f, 1.0f);
        qf::gles::LightModelfv(GL_LIGHT_MODEL_AMBIENT, rgba);
        return;
    }
    // A translucent colour needs a spare unit; with every unit the context
    // offers textured, it is not applied. Units past the context's count do
    // not exist and are never taken.
    for (int unit = 0; unit < GetTextureUnitCount(); ++unit) {
        if (!m_UnitInUse[unit] || (m_ColourBlendUnitOn && m_ColourBlendUnit == unit)) {
            EnableColourBlendUnit(unit, rgba);
            break;
        }
    }
    if (m_ColourBlendUnit == -1)
        DisableColouring();
}

void FixedFunctionRendererAPI::EnableColourBlendUnit(int unit, const float* rgba)
{
    if (!IsUnit(unit))
        return;
    qf::gles::Disable(GL_LIGHTING);
    if (m_ColourBlendUnitOn) {
        if (m_ColourBlendUnit == unit) {
            qf::gles::ActiveTexture(FixedFunctionUnitEnum(unit));
            qf::gles::TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, rgba);
            return;
        }
        DisableColouring();
    }
    m_ColourBlendUnit = unit;
    qf::gles::ActiveTexture(FixedFunctionUnitEnum(unit));
    m_UnitInUse[unit] = true;
    qf::gles::Enable(GL_TEXTURE_2D);
    m_DisplacedTexture = qf::gles::GetPendingState().m_TextureUnits[unit].m_Texture;
    qf::gles::BindTexture(GL_TEXTURE_2D, m_WhiteTexture);
    qf::gles::TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    qf::gles::TexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    qf::gles::TexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
    FixedFunctionCombinerSources(GL_CONSTANT);
    qf::gles::TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, rgba);
    m_ColourBlendUnitOn = true;
}

void FixedFunctionRendererAPI::DisableColouring()
{
    if (m_ColourBlendUnitOn && IsUnit(m_ColourBlendUnit)) {
        const int unit = m_ColourBlendUnit;
        qf::gles::ActiveTexture(FixedFunctionUnitEnum(unit));
        m_UnitInUse[unit] = false;
        qf::gles::Disable(GL_TEXTURE_2D);
        // GL's own starting colour: a blend texture that takes the unit
        // later blends towards it, as it would had the unit never carried
        // the colour (white would make such a texture draw differently
        // after a translucent draw than before it).
        const float none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        qf::gles::TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, none);
        qf::gles::TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        FixedFunctionCombinerSources(GL_TEXTURE);
        // The renderer binds a unit's texture only when it changes: the
        // texture it left there goes back.
        qf::gles::BindTexture(GL_TEXTURE_2D, m_DisplacedTexture);
        m_DisplacedTexture = 0;
    }
    m_ColourBlendUnitOn = false;
    m_ColourBlendUnit = -1;
    qf::gles::Disable(GL_LIGHTING);
}

void FixedFunctionRendererAPI::SetHighlight(float, float, float, float) {}

void FixedFunctionRendererAPI::SetFog(Fog* fog)
{
    if (fog == nullptr) {
        qf::gles::Disable(GL_FOG);
        return;
    }
    switch (fog->GetMode()) {
    case Fog::LINEAR:
        qf::gles::Enable(GL_FOG);
        qf::gles::Fogx(GL_FOG_MODE, GL_LINEAR);
        qf::gles::Fogf(GL_FOG_START, fog->GetNearDistance());
        qf::gles::Fogf(GL_FOG_END, fog->GetFarDistance());
        break;
    case Fog::EXPONENTIAL:
        qf::gles::Enable(GL_FOG);
        qf::gles::Fogx(GL_FOG_MODE, GL_EXP);
        qf::gles::Fogf(GL_FOG_DENSITY, fog->GetDensity());
        break;
    default:
        // Exponential squared (82), no fog (-1) and unknown modes.
        qf::gles::Disable(GL_FOG);
        return;
    }
    const uint32_t argb = static_cast<uint32_t>(fog->GetColor());
    constexpr float kByteScale = 1.0f / 255.0f;
    const float colour[4] = {static_cast<float>((argb >> 16) & 0xFFu) * kByteScale,
                             static_cast<float>((argb >> 8) & 0xFFu) * kByteScale,
                             static_cast<float>(argb & 0xFFu) * kByteScale,
                             static_cast<float>((argb >> 24) & 0xFFu) * kByteScale};
    qf::gles::Fogfv(GL_FOG_COLOR, colour);
}

void FixedFunctionRendererAPI::BindProgram(Appearance*, Renderer*) {}
void FixedFunctionRendererAPI::UnbindProgram(Appearance*) {}
void FixedFunctionRendererAPI::ValidateShader(const qf::Ref<qf::gles::CustomShader>&) {}
void FixedFunctionRendererAPI::ValidateAppearance(Appearance*) {}

} // namespace m3g
