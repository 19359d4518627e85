// The generated shader texts, piece by piece in the order the pipeline
// needs them.
#include "qf/renderer/FixedFunctionShaderText.h"

#include "qf/renderer/ShaderStateKey.h"

#include <cstdio>

namespace m3g {

namespace {

using Key = ShaderStateKey;

// The vertex program evaluates the fog. rgb is the fog's share, already multiplied, and alpha is
// the share of the surface colour that remains. g_Fog.y is the depth of full fog and g_Fog.x the
// inverse of the fog's length: with (0.01, 150), depth 50 gives 1.0, depth 100 gives 0.5 and depth
// 150 gives 0.0.
const char kShaderTextLinearFog[] =
    "uniform highp vec2 g_Fog;\n"
    "uniform highp vec3 g_FogColour;\n"
    "vec4 Fog(in float z)\n"
    "{\n"
    "\thighp float fog = clamp((g_Fog.y - z) * g_Fog.x, 0.0, 1.0);\n"
    "   return vec4((1.0 - fog) * g_FogColour, fog);\n"
    "}\n";

// Returns the same pair as the linear version, so the pixel text need not know which fog is in
// use. With density 0.01, depth 100 keeps exp(-1), about 0.37 of the surface colour.
const char kShaderTextExponentialFog[] =
    "uniform mediump float g_FogDensity;\n"
    "uniform mediump vec3 g_FogColour;\n"
    "vec4 Fog(in float z)\n"
    "{\n"
    "\thighp float fog = clamp(exp(-g_FogDensity * z), 0.0, 1.0);\n"
    "   return vec4((1.0 - fog) * g_FogColour, fog);\n"
    "}\n";

// Squaring the product leaves near surfaces clearer and thickens faster beyond. With density 0.01,
// depth 50 keeps about 0.78 where the plain exponential keeps 0.61, and at depth 100 both keep
// 0.37.
const char kShaderTextExponentialSquaredFog[] =
    "uniform mediump float g_FogDensity;\n"
    "uniform lowp vec3 g_FogColour;\n"
    "vec4 Fog(in float z)\n"
    "{\n"
    "\thighp float depth = g_FogDensity * z;\n"
    "\thighp float fog = clamp(exp(-(depth * depth)), 0.0, 1.0);\n"
    "   return vec4((1.0 - fog) * g_FogColour, fog);\n"
    "}\n";

// Two-dimensional simplex noise: the plane is skewed onto a grid of
// triangles, each corner gets a pseudo-random gradient from a permutation
// polynomial modulo 289, and the corners' falloff-weighted contributions are
// summed and scaled into roughly -1 to 1.
const char kShaderTextNoise[] =
    "highp vec3 mod289(highp vec3 v)\n"
    "{\n"
    "\treturn v - floor(v * (1.0 / 289.0)) * 289.0;\n"
    "}\n"
    "highp vec2 mod289(highp vec2 v)\n"
    "{\n"
    "\treturn v - floor(v * (1.0 / 289.0)) * 289.0;\n"
    "}\n"
    "highp vec3 permute(highp vec3 x)\n"
    "{\n"
    "\treturn mod289((x * 34.0 + 1.0) * x);\n"
    "}\n"
    "highp float snoise(highp vec2 p)\n"
    "{\n"
    "\tconst highp vec4 C = vec4(0.211324865405187, 0.366025403784439, -0.577350269189626, 0.024390243902439);\n"
    "\thighp vec2 cell = floor(p + dot(p, C.yy));\n"
    "\thighp vec2 d0 = p - cell + dot(cell, C.xx);\n"
    "\thighp vec2 step1 = d0.x > d0.y ? vec2(1.0, 0.0) : vec2(0.0, 1.0);\n"
    "\thighp vec4 d12 = d0.xyxy + C.xxzz;\n"
    "\td12.xy -= step1;\n"
    "\tcell = mod289(cell);\n"
    "\thighp vec3 hash = permute(permute(cell.y + vec3(0.0, step1.y, 1.0)) + cell.x + vec3(0.0, step1.x, 1.0));\n"
    "\thighp vec3 falloff = max(0.5 - vec3(dot(d0, d0), dot(d12.xy, d12.xy), dot(d12.zw, d12.zw)), 0.0);\n"
    "\tfalloff *= falloff;\n"
    "\tfalloff *= falloff;\n"
    "\thighp vec3 gx = 2.0 * fract(hash * C.www) - 1.0;\n"
    "\thighp vec3 h = abs(gx) - 0.5;\n"
    "\thighp vec3 a0 = gx - floor(gx + 0.5);\n"
    "\tfalloff *= 1.79284291400159 - 0.85373472095314 * (a0 * a0 + h * h);\n"
    "\thighp vec3 g;\n"
    "\tg.x = a0.x * d0.x + h.x * d0.y;\n"
    "\tg.yz = a0.yz * d12.xz + h.yz * d12.yw;\n"
    "\treturn 130.0 * dot(falloff, g);\n"
    "}\n";

// The water surface: raised by half the noise, then the varying carries the
// surface normal from finite differences 0.05 apart.
const char kShaderTextWaterPosition[] =
    "highp float offset = snoise(vs_Position.xz * 0.1 + vec2(g_Time));\n"
    "v_WorldPosition = vec3(vs_Position.x, offset * 0.5 + vs_Position.y, vs_Position.z);\n"
    "v_CameraDirection = g_CameraPosition - v_WorldPosition;\n"
    "gl_Position = g_WorldViewProjection * vec4(v_WorldPosition, 1.0);\n"
    "vec3 dz = vec3(0.0, offset - snoise(vs_Position.xz * 0.1 + vec2(0.0, 0.05) + vec2(g_Time)), 0.05);\n"
    "vec3 dx = vec3(0.05, offset - snoise(vs_Position.xz * 0.1 + vec2(0.05, 0.0) + vec2(g_Time)), 0.0);\n"
    "v_WorldPosition = cross(dz, dx);\n";

// Pool water: the colour brightens and darkens by up to 8 % in waves two
// tiles long that pass every nine seconds (g_PoolTime counts 3 s a unit).
const char kShaderTextPoolRipple[] =
    "\tv_Colour.rgb *= 0.92 + 0.08 * sin(g_PoolTime * 2.0943951 + (vs_Position.x + vs_Position.z) * 0.0981748);\n";

const char kShaderTextLightingUniforms[] =
    "uniform highp float g_LightAmbient;\n"
    "uniform highp float g_LightSpecularPower1;\n"
    "uniform highp float g_LightSpecularPower2;\n"
    "uniform highp float g_LightSpecularBias;\n"
    "uniform highp vec3 g_LightSpecularDir;\n";

const char kShaderTextLighting[] =
    " vec3 normal = normalize(v_Normals);\n"
    " vec3 hv = normalize(g_LightSpecularDir);\n"
    " float c = dot(normal, hv);\n"
    " float specular = max(0.0, min(pow(c, g_LightSpecularPower1), 1.0 - 0.7 * pow(c, g_LightSpecularPower2)));\n"
    " colour = colour * g_LightAmbient + (colour * colour + vec4(g_LightSpecularBias, g_LightSpecularBias, "
    "g_LightSpecularBias, 1.0)) * specular;\n";

// Moves the colour towards the highlight colour, which is made stronger by the surface's own
// brightness and clipped at 1. On white the luminance is 1, so a highlight channel of 0.4 gives a
// target of 0.8 and one of 0.6 is cut from 1.2 to 1.0. A highlight alpha of 0 leaves the colour as
// it was.
const char kShaderTextHighlight[] =
    "    float luminance = dot(colour.rgb, vec3(0.2126, 0.7152, 0.0722));\n"
    "    mediump vec3 blendTarget = g_Highlight.rgb * luminance;\n"
    "    blendTarget += g_Highlight.rgb;\n"
    "    blendTarget = min(blendTarget, 1.0);\n"
    "    float blendAmount = g_Highlight.a;\n"
    "    colour = vec4((1.0 - blendAmount) * colour.rgb + blendAmount * blendTarget, colour.a);\n";

// Tests the starting colour, for keys whose unit 0 is off. Otherwise the alpha of unit 0's texture
// is tested in the unit loop.
const char kShaderTextAlphaDiscard[] = "\tif (colour.a < g_AlphaThreshhold)\n\t\tdiscard;\n";

// Appends pieces and decimal unit numbers.
class ShaderTextWriter {
public:
    // Keeps a reference to the text, which must outlive the writer.
    explicit ShaderTextWriter(ShaderText& text) : m_Text(text) {}

    ShaderTextWriter& operator<<(const char* piece)
    {
        // A null piece adds nothing, so the optional pieces of a caller can be written without a
        // test at each place.
        if (piece != nullptr)
            m_Text += piece;
        return *this;
    }
    ShaderTextWriter& operator<<(int number)
    {
        // The longest 32-bit value, -2147483648, takes 11 characters and the terminator, so it
        // fits.
        char digits[16];
        std::snprintf(digits, sizeof(digits), "%d", number);
        m_Text += digits;
        return *this;
    }

private:
    ShaderText& m_Text;
};

// With the FX mask set, the second coordinate attribute is a single float that weights unit 1's
// texture, not a texture coordinate.
bool ShaderTextIsFXMaskUnit(uint32_t key, int unit)
{
    return unit == 1 && Key::Has(key, Key::kFXMask);
}

// The unit whose coordinate varying a unit samples with: the FX mask's unit
// borrows unit 0's.
int ShaderTextCoordinateUnit(uint32_t key, int unit)
{
    return ShaderTextIsFXMaskUnit(key, unit) ? 0 : unit;
}

bool ShaderTextAlphaTested(uint32_t key, const ShaderTextSettings& settings)
{
    return Key::Has(key, Key::kAlphaTest) && !settings.IsSet(ShaderTextSettings::DisableAlphaTest);
}

// The lighting piece reads v_Normals, which is declared only with kNormals, so the two bits are
// asked for together.
bool ShaderTextLit(uint32_t key)
{
    return Key::Has(key, Key::kLighting | Key::kNormals);
}

// The order of the tests decides which form wins when several bits are set: the FX mask, then
// three components, then the matrix, and scale and bias if none applies.
// WriteVertexCoordinateAssignment must choose in the same order, or it would use names that were
// not declared here.
void WriteVertexCoordinateDeclarations(ShaderTextWriter& out, uint32_t key, int unit)
{
    if (ShaderTextIsFXMaskUnit(key, unit)) {
        out << "attribute lowp float vs_TexCoord1;\n"
            << "varying lowp float v_FXMask;\n";
    } else if (Key::Has(key, Key::ThreeComponentBit(unit))) {
        out << "attribute highp vec3 vs_TexCoord" << unit << ";\n"
            << "uniform highp mat4 g_TextureTransform" << unit << ";\n"
            << "varying highp vec2 v_TexCoord" << unit << ";\n";
    } else if (Key::Has(key, Key::TextureMatrixBit(unit))) {
        out << "attribute highp vec2 vs_TexCoord" << unit << ";\n"
            << "varying highp vec2 v_TexCoord" << unit << ";\n"
            << "uniform highp mat4 g_TextureTransform" << unit << ";\n";
    } else {
        out << "attribute highp vec2 vs_TexCoord" << unit << ";\n"
            << "varying highp vec2 v_TexCoord" << unit << ";\n"
            << "uniform mediump vec2 g_TextureBias" << unit << ";\n"
            << "uniform mediump float g_TextureScale" << unit << ";\n";
    }
}

void WriteVertexCoordinateAssignment(ShaderTextWriter& out, uint32_t key, int unit)
{
    if (ShaderTextIsFXMaskUnit(key, unit)) {
        // The inverted form turns a mask of 0.25 into 0.75.
        out << (Key::Has(key, Key::kInvertedFXMask) ? "\tv_FXMask = 1.0 - vs_TexCoord1;\n"
                                                     : "\tv_FXMask = vs_TexCoord1;\n");
        return;
    }
    bool threeComponents = Key::Has(key, Key::ThreeComponentBit(unit));
    if (threeComponents || Key::Has(key, Key::TextureMatrixBit(unit))) {
        // The last component is 1, so the matrix's translation applies. Two-component coordinates
        // get 0 for the third, and only xy of the result is kept, without a division by w.
        out << "\tv_TexCoord" << unit << " = (g_TextureTransform" << unit << " * vec4(vs_TexCoord" << unit
            << (threeComponents ? ", 1)).xy;\n" : ", 0, 1)).xy;\n");
    } else {
        // A scale of 2 and a bias of 0.5 move a coordinate of 0.25 to 1.0.
        out << "\tv_TexCoord" << unit << " = g_TextureScale" << unit << " * vs_TexCoord" << unit
            << " + g_TextureBias" << unit << ";\n";
    }
}

// Folds one unit's texel into colour, which holds the result of the units before it, so the order
// of the units matters.
void WriteUnitCombination(ShaderTextWriter& out, uint32_t mode, int unit)
{
    switch (mode) {
    case Key::UnitAdd:
        // Colours are added but alphas multiplied: 0.25 and 0.5 give 0.75 in a colour channel,
        // while alphas of 0.5 and 0.5 give 0.25.
        out << "\tcolour = vec4((colour.rgb + tcol" << unit << ".rgb), colour.a * tcol" << unit << ".a);\n";
        break;
    case Key::UnitBlend:
        // Each texel channel picks between the colour so far and the unit's environment colour.
        // With colour 0.8, texel 0.25 and environment 0.4 the channel becomes 0.6 + 0.1 = 0.7.
        out << "\tcolour = vec4((colour.rgb * (vec3(1.0, 1.0, 1.0) - tcol" << unit << ".rgb) + g_TextureEnvColour"
            << unit << " * tcol" << unit << ".rgb), colour.a * tcol" << unit << ".a);\n";
        break;
    case Key::UnitDecal:
        // The texel is tinted with vertexColour, the colour saved before the first unit, and not
        // with the running result. Its alpha then chooses how much of it covers that result, whose
        // own alpha stays.
        out << "    tcol" << unit << ".rgb *= vertexColour.rgb;\n"
            << "\tcolour = vec4((colour.rgb * (1.0 - tcol" << unit << ".a) + tcol" << unit << ".a * tcol" << unit
            << ".rgb), colour.a);\n";
        break;
    case Key::UnitModulate:
        out << "\tcolour *= tcol" << unit << ";\n";
        break;
    case Key::UnitHighlight:
        out << "\tcolour *= tcol" << unit << ";\n" << kShaderTextHighlight;
        break;
    case Key::UnitReplace:
        // Discards what earlier units produced, alpha included.
        out << "\tcolour = tcol" << unit << ";\n";
        break;
    // Any other mode leaves the colour unchanged, although the texel has already been sampled.
    default:
        break;
    }
}

} // namespace

// Both texts ask this before they declare or use a unit, which keeps their varyings matched. A key
// with kAlphaTexture ignores the debug switches, and the index relies on the switches for the
// units following DisableTexUnit0 in unit order.
bool ShaderTextSettings::UnitTakesPart(uint32_t key, int unit) const
{
    if (ShaderStateKey::GetUnitMode(key, unit) == ShaderStateKey::UnitOff)
        return false;
    return ShaderStateKey::Has(key, ShaderStateKey::kAlphaTexture) ||
           !m_DebugOptions[DisableTexUnit0 + unit];
}

// Without fog the result is an empty text and not null, so it can be written or joined as it is.
// The pointers refer to constant arrays and need no release.
const char* FixedFunctionShaderText::FogFunction(uint32_t fog)
{
    switch (fog) {
    case Key::FogLinear:
        return kShaderTextLinearFog;
    case Key::FogExponential:
        return kShaderTextExponentialFog;
    case Key::FogExponentialSquared:
        return kShaderTextExponentialSquaredFog;
    default:
        return "";
    }
}

const char* FixedFunctionShaderText::NoiseFunctions()
{
    return kShaderTextNoise;
}

// Everything main uses has to be declared above it, so the pieces follow that order. The caller's
// declarations can use the names written before them, but g_UniformColour and g_PoolTime come
// later.
ShaderText FixedFunctionShaderText::Vertex(uint32_t key, const ShaderTextSettings& settings,
                                           const char* declarations, const char* body)
{
    ShaderText text;
    ShaderTextWriter out(text);
    const uint32_t fog = Key::GetFog(key);
    const bool normals = Key::Has(key, Key::kNormals);
    const bool colours = Key::Has(key, Key::kVertexColours);
    const bool water = Key::Has(key, Key::kWater);
    // The ripple multiplies v_Colour, which exists only with vertex colours, so pool water without
    // them has no effect here.
    const bool poolWater = colours && Key::Has(key, Key::kPoolWater);

    out << FogFunction(fog);
    out << "uniform highp mat4 g_WorldViewProjection;\nattribute highp vec3 vs_Position;\n";
    if (normals)
        out << "uniform highp mat4 g_World;\nattribute mediump vec3 vs_Normals;\nvarying mediump vec3 v_Normals;\n";
    if (colours)
        out << "attribute lowp vec4 vs_Colour;\nvarying lowp vec4 v_Colour;\n";
    if (water)
        out << kShaderTextNoise;
    for (int unit = 0; unit < Key::kUnitCount; ++unit) {
        if (settings.UnitTakesPart(key, unit))
            WriteVertexCoordinateDeclarations(out, key, unit);
    }
    if (fog != Key::FogNone)
        out << "varying lowp vec4 v_VertexFogColor;\n";
    if (water) {
        out << "uniform highp float g_Time;\n"
            << "uniform highp vec3 g_CameraPosition;\n"
            << "varying highp vec3 v_WorldPosition;\n"
            << "varying highp vec3 v_CameraDirection;\n";
    }
    out << declarations;
    // Exactly one of the two stages declares g_UniformColour: this one when vertex colours are
    // multiplied by it, the pixel text when it is the starting colour itself.
    if (colours)
        out << "uniform lowp vec4 g_UniformColour;\n";
    if (poolWater)
        out << "uniform highp float g_PoolTime;\n";

    out << "void main()\n{\n";
    // Both branches set gl_Position, which the fog line below reads. Water takes it from the
    // raised point, so the plain line must not follow it.
    if (water)
        out << kShaderTextWaterPosition;
    else
        out << "\tgl_Position = g_WorldViewProjection * vec4(vs_Position, 1.0);\n";
    if (normals)
        out << "\tv_Normals = normalize(mat3(g_World) * vs_Normals);\n";
    if (colours)
        out << "\tv_Colour = vs_Colour * g_UniformColour;\n";
    // Has to follow the assignment of v_Colour, which it scales. The factor runs from 0.84 to 1.0,
    // so it never exceeds the unrippled colour.
    if (poolWater)
        out << kShaderTextPoolRipple;
    for (int unit = 0; unit < Key::kUnitCount; ++unit) {
        if (settings.UnitTakesPart(key, unit))
            WriteVertexCoordinateAssignment(out, key, unit);
    }
    // Uses w of the finished position as the depth, so it must stay below the code that sets
    // gl_Position.
    if (fog != Key::FogNone)
        out << " v_VertexFogColor = Fog(gl_Position.w);\n";
    // The caller's body comes last and can override any output. Moving gl_Position there does not
    // change the fog, which is already computed.
    out << body << "}\n";
    return text;
}

// The stages of main run in a fixed order: starting colour, preBody, the texture units, preFog,
// fog, postFog, lighting or water, and the debug views. The inserted pieces can read and change
// colour at their point in it.
ShaderText FixedFunctionShaderText::Pixel(uint32_t key, const ShaderTextSettings& settings,
                                          const char* declarations, const char* preBody, const char* preFog,
                                          const char* postFog)
{
    ShaderText text;
    ShaderTextWriter out(text);
    const uint32_t fog = Key::GetFog(key);
    const bool normals = Key::Has(key, Key::kNormals);
    const bool colours = Key::Has(key, Key::kVertexColours);
    const bool fxMask = Key::Has(key, Key::kFXMask);
    const bool water = Key::Has(key, Key::kWater);
    const bool alphaTested = ShaderTextAlphaTested(key, settings);

    // Must come before the first float without a qualifier, such as the parameter of Fog, because
    // the fragment language has no default precision for floats.
    if (settings.m_PrecisionLine)
        out << "precision highp float;\n";
    // Depends on the key alone, so with the alpha test disabled by the debug option the uniform
    // stays declared and only the discard goes.
    if (Key::Has(key, Key::kAlphaTest))
        out << "uniform lowp float g_AlphaThreshhold;\n";
    // Declared for every key when the setting is on, while the sampling below uses it only for
    // keys with kShaderLODBias.
    if (settings.m_LODBiasUniform)
        out << "uniform mediump float g_LODBias;\n";
    out << FogFunction(fog);
    if (normals)
        out << "varying mediump vec3 v_Normals;\n";
    for (int unit = 0; unit < Key::kUnitCount; ++unit) {
        if (settings.UnitTakesPart(key, unit) && Key::GetUnitMode(key, unit) == Key::UnitHighlight)
            out << "uniform lowp vec4 g_Highlight;\n";
    }
    if (fxMask)
        out << "varying lowp float v_FXMask;\n";
    for (int unit = 0; unit < Key::kUnitCount; ++unit) {
        if (!settings.UnitTakesPart(key, unit))
            continue;
        out << "uniform lowp sampler2D g_Texture" << unit << ";\n";
        // The masked unit samples with v_TexCoord0, which unit 0's turn in this loop declares. It
        // therefore relies on unit 0 taking part.
        if (!ShaderTextIsFXMaskUnit(key, unit))
            out << "varying highp vec2 v_TexCoord" << unit << ";\n";
        if (Key::GetUnitMode(key, unit) == Key::UnitBlend)
            out << "uniform lowp vec3 g_TextureEnvColour" << unit << ";\n";
    }
    if (colours)
        out << "varying lowp vec4 v_Colour;\n";
    out << "varying lowp vec4 v_VertexFogColor;\n";
    if (ShaderTextLit(key))
        out << kShaderTextLightingUniforms;
    if (water) {
        out << "uniform highp float g_Time;\nvarying highp vec3 v_WorldPosition;\nvarying highp vec3 v_CameraDirection;\n"
            << kShaderTextNoise;
    }
    out << declarations;
    if (!colours)
        out << "uniform lowp vec4 g_UniformColour;\n";

    out << "void main()\n{\n\tlowp vec4 colour = " << (colours ? "v_Colour;\n" : "g_UniformColour;\n");
    // Runs before preBody, so the test sees the plain vertex or uniform colour.
    if (Key::GetUnitMode(key, 0) == Key::UnitOff && alphaTested)
        out << kShaderTextAlphaDiscard;
    out << preBody;
    // Saved after preBody, so that its changes reach the decal mode, and before the units start to
    // alter colour.
    out << "    lowp vec4 vertexColour = colour;\n";
    // As the third argument of texture2D the value is added to the mip level the hardware picks.
    const bool lodBias = settings.m_LODBiasUniform && Key::Has(key, Key::kShaderLODBias);
    for (int unit = 0; unit < Key::kUnitCount; ++unit) {
        if (!settings.UnitTakesPart(key, unit))
            continue;
        const int coordinates = ShaderTextCoordinateUnit(key, unit);
        out << "    lowp vec4 tcol" << unit << " = texture2D(g_Texture" << unit << ", v_TexCoord" << coordinates
            << (lodBias ? ", g_LODBias);\n" : ");\n");
        // Scales only the alpha: 0.8 under a mask of 0.5 becomes 0.4. In decal mode this halves
        // how much of the texture covers the surface.
        if (ShaderTextIsFXMaskUnit(key, unit))
            out << "    tcol1.a *= v_FXMask;\n";
        // Only the alpha of the first texture decides, whatever the later units do to it. The
        // comparison is strict, so an alpha equal to the threshold is kept.
        if (unit == 0 && alphaTested)
            out << "\tif (tcol0.a < g_AlphaThreshhold)\n\t\tdiscard;\n";
        // White rgb leaves only the alpha to act, so modulating with such a texel keeps the colour
        // channels. The coordinate view is skipped for these keys and also keeps the alpha.
        if (Key::Has(key, Key::kAlphaTexture)) {
            out << "    tcol" << unit << " = vec4(1.0, 1.0, 1.0, tcol" << unit << ".a);\n";
        } else if (settings.IsSet(ShaderTextSettings::ShowTexCoords)) {
            out << "    tcol" << unit << " = vec4(v_TexCoord" << coordinates << ", 0.0, tcol" << unit << ".a);\n";
        }
        WriteUnitCombination(out, Key::GetUnitMode(key, unit), unit);
    }
    out << preFog;
    // Completes the pair from the vertex program: the fog's share is added to the surface colour
    // scaled by what remains. With a fog share of 0.3 and a remainder of 0.5, a channel of 0.8
    // becomes 0.7, and the alpha is not fogged.
    if (fog != Key::FogNone)
        out << " colour = vec4(v_VertexFogColor.rgb + colour.rgb * v_VertexFogColor.a, colour.a);\n";
    out << postFog;
    // Lighting takes precedence over the water glint, and both work on the colour after fog.
    if (ShaderTextLit(key)) {
        out << kShaderTextLighting;
    } else if (water) {
        // For water v_WorldPosition carries the surface normal, not a position. Seen straight on
        // the dot product is 1 and 0.2 is added; at 0.5 only about 0.026 is added, and at a right
        // angle to the normal nothing.
        out << " vec3 normal = normalize(v_WorldPosition);\n"
            << "colour = colour + vec4(vec3(0.20) * (1.0 - pow(1.0 - dot(normalize(v_CameraDirection), normal), "
               "0.2)), 0.0);\n";
    }
    // Tints the finished colour by direction: a normal along -z multiplies it by (0.5, 0.5, 1.0),
    // one along +z by (0.5, 0.5, 0.0).
    if (normals && settings.IsSet(ShaderTextSettings::ShowNormals))
        out << "\tcolour *= vec4(vec2(0.5, 0.5) + 0.5 * v_Normals.xy, 0.5 - 0.5 * v_Normals.z, 1.0);\n";
    if (fxMask && settings.IsSet(ShaderTextSettings::ShowFXMask))
        out << " colour *= v_FXMask;\n";
    out << "\tgl_FragColor = colour;\n";
    // Written after gl_FragColor so that it can replace it. The 100th power spreads out the far
    // end of the depth range: it passes 0.1 only beyond a depth of about 0.977, and nearer
    // fragments keep their colour. A depth of 0.99 shows as a grey of about 0.37.
    if (settings.IsSet(ShaderTextSettings::ShowDepth)) {
        out << " float depth = pow(gl_FragCoord.z, 100.0);\n"
            << " if (depth > 0.1)\n"
            << "   gl_FragColor = vec4(depth, depth, depth, 1.0);\n";
    }
    out << "}\n";
    return text;
}

} // namespace m3g
