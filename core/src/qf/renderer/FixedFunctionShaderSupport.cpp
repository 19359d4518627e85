// Building, caching and binding the generated programs.
#include "qf/renderer/FixedFunctionShaderSupport.h"

#include "platform/opengles/GLES.h"
#include "platform/opengles/Program.h"
#include "qf/LogBuffer.h"
#include "qf/debug/DebugMenu.h"
#include "qf/renderer/ShaderStateKey.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace m3g {

namespace {

using Key = ShaderStateKey;

// Kept for diagnostics of generated programs; disabled, nothing writes to it.
qf::log::LogBuffer& ShaderCompilerChannel()
{
    // Made on the first call and not deleted, so the channel stays usable while other static
    // objects are being destroyed.
    static qf::log::LogBuffer* s_Channel = new qf::log::LogBuffer("Shader Compiler", nullptr, false, false);
    return *s_Channel;
}

// The menu hands back the pointer given at registration. It must be a FixedFunctionShaderSupport*,
// since the cast from void* cannot check it.
void ShaderSupportReloadShaders(void* support)
{
    static_cast<FixedFunctionShaderSupport*>(support)->ClearShaders();
}

struct ShaderSupportMenuEntry {
    const char* m_Path;
    ShaderTextSettings::DebugOption m_Option;
};

// The constructor turns each row into a menu switch, so a new option needs a row here besides its
// enum value.
const ShaderSupportMenuEntry kShaderSupportMenuEntries[] = {
    {"Core/Renderer/Show Tex Coords", ShaderTextSettings::ShowTexCoords},
    {"Core/Renderer/Show Normals", ShaderTextSettings::ShowNormals},
    {"Core/Renderer/Show Depth", ShaderTextSettings::ShowDepth},
    {"Core/Renderer/Show FX Mask", ShaderTextSettings::ShowFXMask},
    {"Core/Renderer/Disable Alpha Test", ShaderTextSettings::DisableAlphaTest},
    {"Core/Renderer/Disable Tex Unit 0", ShaderTextSettings::DisableTexUnit0},
    {"Core/Renderer/Disable Tex Unit 1", ShaderTextSettings::DisableTexUnit1},
    {"Core/Renderer/Disable Tex Unit 2", ShaderTextSettings::DisableTexUnit2},
    {"Core/Renderer/Disable Tex Unit 3", ShaderTextSettings::DisableTexUnit3},
};

// A name with the unit number in decimal, as "g_Texture%u" makes it.
struct ShaderSupportUnitName {
    // Text beyond 39 characters is cut off. Callers use m_Text within the same expression, because
    // the temporary that owns it is gone at the end of the statement.
    ShaderSupportUnitName(const char* format, int unit) { std::snprintf(m_Text, sizeof(m_Text), format, unit); }
    char m_Text[40];
};

// A failed link leaves no program to look in.
int ShaderSupportLocate(uint32_t program, const char* name)
{
    // A name the linked program does not use gives -1 as well, and GL ignores a uniform set at
    // location -1.
    return program != 0 ? qf::gles::GetUniformLocation(program, name) : -1;
}

} // namespace

FixedFunctionShaderSupport::FixedFunctionShaderSupport()
{
    // Called for its side effect: the channel exists from here on.
    ShaderCompilerChannel();
    for (const ShaderSupportMenuEntry& entry : kShaderSupportMenuEntries) {
        // A copy for the lambdas to capture by value, so that each menu switch keeps the option of
        // its own row.
        const DebugOption option = entry.m_Option;
        qf::debug::DebugMenu::Add(
            entry.m_Path, [this, option] { return GetDebugOption(option); },
            [this, option](bool value) { SetDebugOption(option, value); });
    }
    qf::debug::DebugMenu::Add("Core/Renderer/Reload Shaders", &ShaderSupportReloadShaders, this);
}

FixedFunctionShaderSupport::~FixedFunctionShaderSupport()
{
    // Empties the cache but moves the current binding into m_HeldBinding, which is why that
    // reference is released separately below.
    ClearShaders();
    m_CurrentBinding = &m_HeldBinding;
    m_HeldBinding.reset();
}

// Makes the binding for `key` current. Given an undisturbed cache, the first change to a key
// builds the binding and holds it, the second finds it in m_Bindings and fills the recent slot,
// and the third is answered by the slot without a map lookup. m_CurrentBinding and the slots hold
// addresses of map entries, so an entry must stay in place while either points at it.
void FixedFunctionShaderSupport::ChangeProgram(uint32_t key)
{
    // A hit points at the cache's entry: no count moves on a key change,
    // the cost of every draw that switches programs.
    const qf::Ref<ShaderBinding>* cached = nullptr;
    RecentBinding& recent = m_Recent[RecentSlot(key)];
    // The pointer test keeps an empty slot from counting as a hit when its key happens to match.
    if (recent.m_Key == key && recent.m_Binding) {
        cached = recent.m_Binding;
    } else {
        auto found = m_Bindings.find(key);
        if (found != m_Bindings.end()) {
            cached = &found->second;
            // Replaces whatever key shared the slot. The loser stays in m_Bindings and costs a map
            // lookup next time.
            recent = {key, cached};
        }
    }
    if (cached) {
        // Repointed before the held binding is released, so the current pointer does not pass
        // through an empty reference.
        m_CurrentBinding = cached;
        m_HeldBinding.reset();
    } else {
        m_HeldBinding = LookupBinding(key);
        m_CurrentBinding = &m_HeldBinding;
    }
    m_CurrentKey = key;
}

// Returns a counted reference, building the binding on a miss. A binding whose link failed is
// stored too, so the same key is not compiled again until ClearShaders().
qf::Ref<ShaderBinding> FixedFunctionShaderSupport::LookupBinding(uint32_t key)
{
    auto found = m_Bindings.find(key);
    if (found != m_Bindings.end())
        return found->second;
    qf::Ref<ShaderBinding> binding = CreateBinding(key);
    m_Bindings.emplace(key, binding);
    return binding;
}

// The order is fixed by GL: attribute locations take effect at the next link, and uniform
// locations can be asked for only after it.
qf::Ref<ShaderBinding> FixedFunctionShaderSupport::CreateBinding(uint32_t key)
{
    qf::Ref<ShaderBinding> binding(new ShaderBinding(key));
    // GL object names mean something only in the context, or share group, that made them.
    binding->m_Context = qf::gles::GetCurrentContext();
    qf::gles::Shader vertexShader = GenerateVertexShader(key);
    qf::gles::Shader pixelShader = GeneratePixelShader(key);
    qf::gles::Program program;
    program.Compile(vertexShader, pixelShader);
    // BindAttributes() needs the program's name before the link, so it is stored here and read
    // again afterwards.
    binding->m_Program = program.GetProgram();
    binding->m_VertexShader = program.GetVertexShader();
    binding->m_PixelShader = program.GetPixelShader();
    BindAttributes(*binding, key);
    program.Link();
    // A failed link has deleted the program: keeping its old name would use
    // (and later delete) a name the driver may hand out again.
    binding->m_Program = program.GetProgram();
    // After a failed link the program is 0 and the lookups all give -1.
    ExtractParameters(*binding, key);
    return binding;
}

// Uses m_TextSettings as they are, while the pixel shader gets a copy adjusted to the device.
qf::gles::Shader FixedFunctionShaderSupport::GenerateVertexShader(uint32_t key, const char* declarations,
                                                                  const char* body) const
{
    return qf::gles::Shader(GL_VERTEX_SHADER,
                            FixedFunctionShaderText::Vertex(key, m_TextSettings, declarations, body));
}

qf::gles::Shader FixedFunctionShaderSupport::GeneratePixelShader(uint32_t key, const char* declarations,
                                                                 const char* preBody, const char* preFog,
                                                                 const char* postFog) const
{
    return qf::gles::Shader(GL_FRAGMENT_SHADER,
                            FixedFunctionShaderText::Pixel(key, GetDeviceTextSettings(), declarations, preBody,
                                                           preFog, postFog));
}

// Works on a copy, so the debug options carry over and m_TextSettings stays unchanged. It queries
// GL and therefore needs a current context.
ShaderTextSettings FixedFunctionShaderSupport::GetDeviceTextSettings() const
{
    ShaderTextSettings settings = m_TextSettings;
    const char* vendor = reinterpret_cast<const char*>(qf::gles::GetString(GL_VENDOR));
    // The precision line is left out only when the vendor string begins with "ATI"; a null string
    // counts as any other vendor.
    settings.m_PrecisionLine = vendor == nullptr || std::strncmp(vendor, "ATI", 3) != 0;
    settings.m_LODBiasUniform = !qf::gles::HasExtension("GL_APPLE_texture_max_level");
    return settings;
}

// Numbers the attributes in use from 0 without gaps. With vertex colours and unit 1 but no
// normals, the position gets 0, the colours 1 and the coordinates of unit 1 get 2, for a count of
// 3. The units come from the same m_TextSettings as the vertex shader's text, so the two must not
// change in between.
void FixedFunctionShaderSupport::BindAttributes(ShaderBinding& binding, uint32_t key) const
{
    int next = 0;
    auto bind = [&](int attribute, const char* name) {
        qf::gles::BindAttribLocation(binding.m_Program, static_cast<uint32_t>(next), name);
        binding.m_AttributeLocations[attribute] = next++;
    };
    bind(ShaderBinding::AttributePosition, "vs_Position");
    if (Key::Has(key, Key::kNormals))
        bind(ShaderBinding::AttributeNormals, "vs_Normals");
    if (Key::Has(key, Key::kVertexColours))
        bind(ShaderBinding::AttributeColours, "vs_Colour");
    for (int unit = 0; unit < Key::kUnitCount; ++unit) {
        if (m_TextSettings.UnitTakesPart(key, unit))
            bind(ShaderBinding::AttributeTexCoord0 + unit, ShaderSupportUnitName("vs_TexCoord%u", unit).m_Text);
    }
    binding.m_AttributeCount = next;
}

void FixedFunctionShaderSupport::ExtractParameters(ShaderBinding& binding, uint32_t key) const
{
    const uint32_t program = binding.m_Program;
    int* uniforms = binding.m_UniformLocations;
    // Uniforms that the key rules out below keep this -1.
    std::fill(uniforms, uniforms + ShaderBinding::kUniformCount, -1);
    uniforms[ShaderBinding::UniformWorldViewProjection] = ShaderSupportLocate(program, "g_WorldViewProjection");
    if (Key::Has(key, Key::kNormals))
        uniforms[ShaderBinding::UniformWorld] = ShaderSupportLocate(program, "g_World");
    if (Key::Has(key, Key::kLighting | Key::kNormals)) {
        uniforms[ShaderBinding::UniformLightAmbient] = ShaderSupportLocate(program, "g_LightAmbient");
        uniforms[ShaderBinding::UniformLightSpecularPower1] = ShaderSupportLocate(program, "g_LightSpecularPower1");
        uniforms[ShaderBinding::UniformLightSpecularPower2] = ShaderSupportLocate(program, "g_LightSpecularPower2");
        uniforms[ShaderBinding::UniformLightSpecularBias] = ShaderSupportLocate(program, "g_LightSpecularBias");
        uniforms[ShaderBinding::UniformLightSpecularDir] = ShaderSupportLocate(program, "g_LightSpecularDir");
    } else if (Key::Has(key, Key::kWater)) {
        // Reached only when the lighting test above fails, so the lighting branch wins for a key
        // that would pass both.
        uniforms[ShaderBinding::UniformTime] = ShaderSupportLocate(program, "g_Time");
        uniforms[ShaderBinding::UniformCameraPosition] = ShaderSupportLocate(program, "g_CameraPosition");
    }
    if (Key::Has(key, Key::kPoolWater | Key::kVertexColours))
        uniforms[ShaderBinding::UniformPoolTime] = ShaderSupportLocate(program, "g_PoolTime");
    for (int unit = 0; unit < Key::kUnitCount; ++unit) {
        // The table is flat, one block per unit: unit 2 starts at 2 * kTextureUniformsPerUnit.
        int* entries = binding.m_TextureUniformLocations.get() + unit * ShaderBinding::kTextureUniformsPerUnit;
        const uint32_t mode = Key::GetUnitMode(key, unit);
        // A unit that is off gets kUnusedUnit throughout, while one that is on starts from -1 and
        // has its entries looked up below.
        std::fill(entries, entries + ShaderBinding::kTextureUniformsPerUnit,
                  mode == Key::UnitOff ? ShaderBinding::kUnusedUnit : -1);
        if (mode == Key::UnitOff)
            continue;
        entries[ShaderBinding::TextureSampler] =
            ShaderSupportLocate(program, ShaderSupportUnitName("g_Texture%u", unit).m_Text);
        // A unit has either a full matrix or a scale and a bias. The entries of the other form
        // stay at -1.
        if (Key::Has(key, Key::TextureMatrixBit(unit))) {
            entries[ShaderBinding::TextureTransform] =
                ShaderSupportLocate(program, ShaderSupportUnitName("g_TextureTransform%u", unit).m_Text);
        } else {
            entries[ShaderBinding::TextureScale] =
                ShaderSupportLocate(program, ShaderSupportUnitName("g_TextureScale%u", unit).m_Text);
            entries[ShaderBinding::TextureBias] =
                ShaderSupportLocate(program, ShaderSupportUnitName("g_TextureBias%u", unit).m_Text);
        }
        if (mode == Key::UnitBlend) {
            entries[ShaderBinding::TextureEnvColour] =
                ShaderSupportLocate(program, ShaderSupportUnitName("g_TextureEnvColour%u", unit).m_Text);
        }
    }
    // The lookup goes by this exact spelling, so the shader text has to declare the name the same
    // way.
    if (Key::Has(key, Key::kAlphaTest))
        uniforms[ShaderBinding::UniformAlphaThreshold] = ShaderSupportLocate(program, "g_AlphaThreshhold");
    const uint32_t fog = Key::GetFog(key);
    if (fog != Key::FogNone) {
        uniforms[ShaderBinding::UniformFogColour] = ShaderSupportLocate(program, "g_FogColour");
        // One slot serves two uniforms: g_Fog for linear fog and g_FogDensity for the other modes.
        // Whoever sets it has to go by the fog mode in the key.
        uniforms[ShaderBinding::UniformFog] =
            ShaderSupportLocate(program, fog == Key::FogLinear ? "g_Fog" : "g_FogDensity");
    }
    uniforms[ShaderBinding::UniformColour] = ShaderSupportLocate(program, "g_UniformColour");
    if (Key::GetUnitMode(key, 0) == Key::UnitHighlight)
        uniforms[ShaderBinding::UniformHighlight] = ShaderSupportLocate(program, "g_Highlight");
    uniforms[ShaderBinding::UniformLODBias] = ShaderSupportLocate(program, "g_LODBias");
}

void FixedFunctionShaderSupport::ClearShaders()
{
    // The current binding stays until a key replaces it.
    if (m_CurrentBinding != &m_HeldBinding) {
        // The current binding may live in the map about to be cleared. Copying the reference first
        // keeps it alive, and the pointer then moves to the copy.
        m_HeldBinding = *m_CurrentBinding;
        m_CurrentBinding = &m_HeldBinding;
    }
    // The slots point into m_Bindings, so they are emptied before its entries go.
    ForgetRecentBindings();
    m_Bindings.clear();
}

void FixedFunctionShaderSupport::ForgetRecentBindings()
{
    for (RecentBinding& recent : m_Recent)
        recent = RecentBinding();
}

namespace {
// Takes an int so that values outside the enum can be tested at both ends before they index the
// options array.
bool ShaderSupportValidOption(int option)
{
    return option >= 0 && option < ShaderTextSettings::kDebugOptionCount;
}
} // namespace

void FixedFunctionShaderSupport::SetDebugOption(DebugOption option, bool value)
{
    if (!ShaderSupportValidOption(option))
        return;
    // The options shape the generated text but are not part of the key, so a cached program would
    // go on showing the old setting. Clearing makes the next ChangeProgram() build anew; until
    // then the current binding stays in use.
    m_TextSettings.m_DebugOptions[option] = value;
    ClearShaders();
}

bool FixedFunctionShaderSupport::GetDebugOption(DebugOption option) const
{
    // The range test comes first, so an invalid option reads nothing from the array and gives
    // false.
    return ShaderSupportValidOption(option) && m_TextSettings.m_DebugOptions[option];
}

} // namespace m3g
