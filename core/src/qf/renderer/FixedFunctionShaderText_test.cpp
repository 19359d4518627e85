// The generated shader texts against texts assembled by hand, piece by piece,
// for the feature combinations the renderer uses most.
#include "qf/renderer/FixedFunctionShaderText.h"

#include "qf/renderer/ShaderStateKey.h"

#include <gtest/gtest.h>

#include <string>

namespace m3g {
namespace {

using Key = ShaderStateKey;

// Expected texts are matched character by character, so tabs, spaces and declaration order in
// these pieces are part of what is checked. Changing a piece changes the expectation of each case
// built from it.
const std::string kPositionDecl = "uniform highp mat4 g_WorldViewProjection;\nattribute highp vec3 vs_Position;\n";
const std::string kMainStart = "void main()\n{\n";
const std::string kPosition = "\tgl_Position = g_WorldViewProjection * vec4(vs_Position, 1.0);\n";
const std::string kPrecision = "precision highp float;\n";
// Under default settings this is declared in each expected pixel text, even where no lookup takes
// a bias; a separate key bit decides whether the uniform is used.
const std::string kLODBiasDecl = "uniform mediump float g_LODBias;\n";
// The expected pixel texts declare this even without fog, while the vertex text does so only with
// fog. GLSL ES 1.00 accepts a fragment varying that has no vertex counterpart as long as the
// fragment shader doesn't use it.
const std::string kFogVarying = "varying lowp vec4 v_VertexFogColor;\n";
// Belongs to the pixel text while the key has no vertex colours. With them it moves to the vertex
// text, where the attribute is multiplied by it.
const std::string kUniformColourDecl = "uniform lowp vec4 g_UniformColour;\n";
const std::string kFromUniformColour = "void main()\n{\n\tlowp vec4 colour = g_UniformColour;\n";
// Keeps the colour as it was before the texture stages change it. The FX mask stage reads this
// copy after unit 0 has already modified colour.
const std::string kVertexColour = "    lowp vec4 vertexColour = colour;\n";
const std::string kFragEnd = "\tgl_FragColor = colour;\n}\n";
// The result carries the fog colour already weighted in rgb and the share of scene colour to keep
// in alpha. With g_Fog = (0.02, 100), z = 75 gives 25 * 0.02 = 0.5, an even mix; z up to 50 clamps
// to 1, no fog, and z from 100 on clamps to 0, fog colour only.
const std::string kLinearFog =
    "uniform highp vec2 g_Fog;\nuniform highp vec3 g_FogColour;\nvec4 Fog(in float z)\n{\n"
    "\thighp float fog = clamp((g_Fog.y - z) * g_Fog.x, 0.0, 1.0);\n"
    "   return vec4((1.0 - fog) * g_FogColour, fog);\n}\n";
const std::string kAlphaDecl = "uniform lowp float g_AlphaThreshhold;\n";

// Declarations for two-component coordinates without a texture matrix, which are scaled and offset
// by uniforms instead.
std::string Unit0ScaleBiasDecl()
{
    return "attribute highp vec2 vs_TexCoord0;\nvarying highp vec2 v_TexCoord0;\n"
           "uniform mediump vec2 g_TextureBias0;\nuniform mediump float g_TextureScale0;\n";
}
const std::string kUnit0ScaleBias = "\tv_TexCoord0 = g_TextureScale0 * vs_TexCoord0 + g_TextureBias0;\n";
const std::string kUnit0Sampler = "uniform lowp sampler2D g_Texture0;\nvarying highp vec2 v_TexCoord0;\n";
// The lookup has no third argument because the keys that use this piece leave the LOD bias bit
// clear.
const std::string kSample0 = "    lowp vec4 tcol0 = texture2D(g_Texture0, v_TexCoord0);\n";

// One key with both complete texts expected for it; the name only labels failures.
struct ShaderTextCase {
    const char* name;
    uint32_t key;
    std::string vertex;
    std::string pixel;
};

// Called from a test body, so the namespace-scope strings it joins have already been constructed.
std::vector<ShaderTextCase> ShaderTextCases()
{
    std::vector<ShaderTextCase> cases;
    // The baseline: no unit, fog or lighting, so colour goes from the uniform straight to the
    // output.
    cases.push_back({"key 0", 0,
                     kPositionDecl + kMainStart + kPosition + "}\n",
                     kPrecision + kLODBiasDecl + kFogVarying + kUniformColourDecl + kFromUniformColour + kVertexColour +
                         kFragEnd});

    // The uniform colour is applied per vertex here, so the pixel text starts from the varying and
    // must not declare or multiply by the uniform again.
    cases.push_back({"vertex colours, unit 0 modulating with scale and bias",
                     Key::kVertexColours | Key::UnitModeBits(0, Key::UnitModulate),
                     kPositionDecl + "attribute lowp vec4 vs_Colour;\nvarying lowp vec4 v_Colour;\n" +
                         Unit0ScaleBiasDecl() + kUniformColourDecl + kMainStart + kPosition +
                         "\tv_Colour = vs_Colour * g_UniformColour;\n" + kUnit0ScaleBias + "}\n",
                     kPrecision + kLODBiasDecl + kUnit0Sampler + "varying lowp vec4 v_Colour;\n" + kFogVarying +
                         "void main()\n{\n\tlowp vec4 colour = v_Colour;\n" + kVertexColour + kSample0 +
                         "\tcolour *= tcol0;\n" + kFragEnd});

    // Three components need only w = 1 to become a vec4, and .xy is taken without dividing by w.
    // Replacing overwrites alpha as well as rgb, so nothing of the uniform colour remains.
    cases.push_back({"three-component coordinates with a matrix, replacing",
                     Key::ThreeComponentBit(0) | Key::TextureMatrixBit(0) | Key::UnitModeBits(0, Key::UnitReplace),
                     kPositionDecl +
                         "attribute highp vec3 vs_TexCoord0;\nuniform highp mat4 g_TextureTransform0;\n"
                         "varying highp vec2 v_TexCoord0;\n" +
                         kMainStart + kPosition +
                         "\tv_TexCoord0 = (g_TextureTransform0 * vec4(vs_TexCoord0, 1)).xy;\n}\n",
                     kPrecision + kLODBiasDecl + kUnit0Sampler + kFogVarying + kUniformColourDecl +
                         kFromUniformColour + kVertexColour + kSample0 + "\tcolour = tcol0;\n" + kFragEnd});

    // Names keep the real unit number even though units 0 and 1 are off. The missing z is filled
    // with 0, and here the varying is declared before the matrix, the reverse of the
    // three-component case. Adding sums rgb but multiplies alpha.
    cases.push_back({"two-component coordinates with a matrix, adding on unit 2",
                     Key::TextureMatrixBit(2) | Key::UnitModeBits(2, Key::UnitAdd),
                     kPositionDecl +
                         "attribute highp vec2 vs_TexCoord2;\nvarying highp vec2 v_TexCoord2;\n"
                         "uniform highp mat4 g_TextureTransform2;\n" +
                         kMainStart + kPosition +
                         "\tv_TexCoord2 = (g_TextureTransform2 * vec4(vs_TexCoord2, 0, 1)).xy;\n}\n",
                     kPrecision + kLODBiasDecl + "uniform lowp sampler2D g_Texture2;\nvarying highp vec2 v_TexCoord2;\n" +
                         kFogVarying + kUniformColourDecl + kFromUniformColour + kVertexColour +
                         "    lowp vec4 tcol2 = texture2D(g_Texture2, v_TexCoord2);\n" +
                         "\tcolour = vec4((colour.rgb + tcol2.rgb), colour.a * tcol2.a);\n" + kFragEnd});

    // The fog function opens the vertex text and the call follows the position line, because it
    // reads gl_Position.w. The pixel text only mixes: fog varying 0.5 with alpha 0.5 and colour
    // 0.2 give 0.5 + 0.2 * 0.5 = 0.6, with the fragment's own alpha kept.
    cases.push_back({"linear fog", Key::FogBits(Key::FogLinear),
                     kLinearFog + kPositionDecl + kFogVarying + kMainStart + kPosition +
                         " v_VertexFogColor = Fog(gl_Position.w);\n}\n",
                     kPrecision + kLODBiasDecl + kLinearFog + kFogVarying + kUniformColourDecl + kFromUniformColour +
                         kVertexColour +
                         " colour = vec4(v_VertexFogColor.rgb + colour.rgb * v_VertexFogColor.a, colour.a);\n" +
                         kFragEnd});

    // With no unit on, the test reads the starting colour before anything else is done. The
    // comparison is strict: at a threshold of 0.5 an alpha of exactly 0.5 is kept.
    cases.push_back({"alpha test without a texture", Key::kAlphaTest,
                     kPositionDecl + kMainStart + kPosition + "}\n",
                     kPrecision + kAlphaDecl + kLODBiasDecl + kFogVarying + kUniformColourDecl + kFromUniformColour +
                         "\tif (colour.a < g_AlphaThreshhold)\n\t\tdiscard;\n" + kVertexColour + kFragEnd});

    // With unit 0 on, the test reads the texture's alpha, before it is multiplied by the colour's:
    // texture 0.8 and colour 0.5 pass a threshold of 0.6 although the product is 0.4. Blending
    // uses the texel as a weight per channel: colour 0.8, environment 0.4 and texel 0.25 give 0.8
    // * 0.75 + 0.4 * 0.25 = 0.7.
    cases.push_back({"alpha test on unit 0, blending", Key::kAlphaTest | Key::UnitModeBits(0, Key::UnitBlend),
                     kPositionDecl + Unit0ScaleBiasDecl() + kMainStart + kPosition + kUnit0ScaleBias + "}\n",
                     kPrecision + kAlphaDecl + kLODBiasDecl + kUnit0Sampler +
                         "uniform lowp vec3 g_TextureEnvColour0;\n" + kFogVarying + kUniformColourDecl +
                         kFromUniformColour + kVertexColour + kSample0 +
                         "\tif (tcol0.a < g_AlphaThreshhold)\n\t\tdiscard;\n" +
                         "\tcolour = vec4((colour.rgb * (vec3(1.0, 1.0, 1.0) - tcol0.rgb) + g_TextureEnvColour0 * "
                         "tcol0.rgb), colour.a * tcol0.a);\n" +
                         kFragEnd});

    // With the FX mask the unit 1 attribute is a single float passed on as the mask, not a texture
    // coordinate, so no v_TexCoord1 exists.
    const std::string fxVertexDecl = kPositionDecl + Unit0ScaleBiasDecl() +
                                     "attribute lowp float vs_TexCoord1;\nvarying lowp float v_FXMask;\n";
    // Unit 1 is sampled with unit 0's coordinates. Decal alpha 0.8 and mask 0.5 give weight 0.4;
    // decal rgb 1.0 under vertex colour 0.5 becomes 0.5; over a modulated base of 0.2 the result
    // is 0.2 * 0.6 + 0.4 * 0.5 = 0.32. The base alpha is left alone.
    const std::string fxPixel = kPrecision + kLODBiasDecl + "varying lowp float v_FXMask;\n" + kUnit0Sampler +
                                "uniform lowp sampler2D g_Texture1;\n" + kFogVarying + kUniformColourDecl +
                                kFromUniformColour + kVertexColour + kSample0 + "\tcolour *= tcol0;\n" +
                                "    lowp vec4 tcol1 = texture2D(g_Texture1, v_TexCoord0);\n" +
                                "    tcol1.a *= v_FXMask;\n" + "    tcol1.rgb *= vertexColour.rgb;\n" +
                                "\tcolour = vec4((colour.rgb * (1.0 - tcol1.a) + tcol1.a * tcol1.rgb), colour.a);\n" +
                                kFragEnd;
    const uint32_t fxKey = Key::kFXMask | Key::UnitModeBits(0, Key::UnitModulate) |
                           Key::UnitModeBits(1, Key::UnitDecal);
    cases.push_back({"FX mask", fxKey,
                     fxVertexDecl + kMainStart + kPosition + kUnit0ScaleBias + "\tv_FXMask = vs_TexCoord1;\n}\n",
                     fxPixel});
    // Inversion happens in the vertex text alone, where 0.25 becomes 0.75, so the pixel text must
    // stay identical to the plain mask's.
    cases.push_back({"inverted FX mask", fxKey | Key::kInvertedFXMask,
                     fxVertexDecl + kMainStart + kPosition + kUnit0ScaleBias +
                         "\tv_FXMask = 1.0 - vs_TexCoord1;\n}\n",
                     fxPixel});

    // Highlight first modulates like an ordinary unit and then works on that result. Grey 0.5 has
    // luminance 0.5; a highlight of rgb 0.6 and alpha 0.5 gives target 0.6 * 0.5 + 0.6 = 0.9, then
    // 0.5 * 0.5 + 0.5 * 0.9 = 0.7. The min caps targets above 1, and highlight alpha 0 leaves the
    // modulated colour unchanged.
    cases.push_back({"highlight", Key::UnitModeBits(0, Key::UnitHighlight),
                     kPositionDecl + Unit0ScaleBiasDecl() + kMainStart + kPosition + kUnit0ScaleBias + "}\n",
                     kPrecision + kLODBiasDecl + "uniform lowp vec4 g_Highlight;\n" + kUnit0Sampler + kFogVarying +
                         kUniformColourDecl + kFromUniformColour + kVertexColour + kSample0 + "\tcolour *= tcol0;\n" +
                         "    float luminance = dot(colour.rgb, vec3(0.2126, 0.7152, 0.0722));\n" +
                         "    mediump vec3 blendTarget = g_Highlight.rgb * luminance;\n" +
                         "    blendTarget += g_Highlight.rgb;\n" + "    blendTarget = min(blendTarget, 1.0);\n" +
                         "    float blendAmount = g_Highlight.a;\n" +
                         "    colour = vec4((1.0 - blendAmount) * colour.rgb + blendAmount * blendTarget, colour.a);\n" +
                         kFragEnd});

    // The normal is normalised again per pixel because interpolation between vertices shortens it.
    // The second power caps the highlight at its centre: for c = 1 both powers are 1, so specular
    // is min(1.0, 1.0 - 0.7) = 0.3.
    cases.push_back({"lighting with normals", Key::kLighting | Key::kNormals,
                     kPositionDecl +
                         "uniform highp mat4 g_World;\nattribute mediump vec3 vs_Normals;\nvarying mediump vec3 "
                         "v_Normals;\n" +
                         kMainStart + kPosition + "\tv_Normals = normalize(mat3(g_World) * vs_Normals);\n}\n",
                     kPrecision + kLODBiasDecl + "varying mediump vec3 v_Normals;\n" + kFogVarying +
                         "uniform highp float g_LightAmbient;\nuniform highp float g_LightSpecularPower1;\n"
                         "uniform highp float g_LightSpecularPower2;\nuniform highp float g_LightSpecularBias;\n"
                         "uniform highp vec3 g_LightSpecularDir;\n" +
                         kUniformColourDecl + kFromUniformColour + kVertexColour +
                         " vec3 normal = normalize(v_Normals);\n vec3 hv = normalize(g_LightSpecularDir);\n"
                         " float c = dot(normal, hv);\n"
                         " float specular = max(0.0, min(pow(c, g_LightSpecularPower1), 1.0 - 0.7 * pow(c, "
                         "g_LightSpecularPower2)));\n"
                         " colour = colour * g_LightAmbient + (colour * colour + vec4(g_LightSpecularBias, "
                         "g_LightSpecularBias, g_LightSpecularBias, 1.0)) * specular;\n" +
                         kFragEnd});
    return cases;
}

TEST(FixedFunctionShaderText, GeneratedTextsEqualHandAssembledOnes)
{
    // The defaults matter: the hand-made texts assume no debug switch, a precision line and a
    // declared bias uniform.
    ShaderTextSettings settings;
    for (const ShaderTextCase& c : ShaderTextCases()) {
        // EXPECT failures don't stop the loop, so the trace is what tells which case a mismatch
        // belongs to.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FixedFunctionShaderText::Vertex(c.key, settings).c_str(), c.vertex);
        EXPECT_EQ(FixedFunctionShaderText::Pixel(c.key, settings).c_str(), c.pixel);
    }
}

// The key sets normals, colours and a textured unit, so both texts have attribute and varying code
// in which a skinning difference could show.
TEST(FixedFunctionShaderText, KeysDifferingOnlyInSkinningGiveEqualTexts)
{
    ShaderTextSettings settings;
    const uint32_t key = Key::kNormals | Key::kVertexColours | Key::UnitModeBits(0, Key::UnitModulate);
    EXPECT_EQ(FixedFunctionShaderText::Vertex(key, settings), FixedFunctionShaderText::Vertex(key | Key::kSkinning, settings));
    EXPECT_EQ(FixedFunctionShaderText::Pixel(key, settings), FixedFunctionShaderText::Pixel(key | Key::kSkinning, settings));
}

TEST(FixedFunctionShaderText, DeviceTraitsDecidePrecisionAndLODBias)
{
    const uint32_t key = Key::kShaderLODBias | Key::UnitModeBits(0, Key::UnitModulate);
    ShaderTextSettings lacking;
    std::string pixel = FixedFunctionShaderText::Pixel(key, lacking).c_str();
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the text begins with precision and then the bias declaration.
    EXPECT_EQ(pixel.rfind(kPrecision + kLODBiasDecl, 0), 0u);
    EXPECT_NE(pixel.find("texture2D(g_Texture0, v_TexCoord0, g_LODBias);\n"), std::string::npos);

    // A device that limits mip levels itself declares no bias and ignores bit 14;
    // a vendor without default precision gets no precision line.
    ShaderTextSettings capable;
    capable.m_LODBiasUniform = false;
    capable.m_PrecisionLine = false;
    pixel = FixedFunctionShaderText::Pixel(key, capable).c_str();
    // Searching for the bare name rules out both a declaration and a leftover use, even though the
    // key still asks for a bias.
    EXPECT_EQ(pixel.find("g_LODBias"), std::string::npos);
    EXPECT_EQ(pixel.find("precision"), std::string::npos);
    EXPECT_NE(pixel.find("texture2D(g_Texture0, v_TexCoord0);\n"), std::string::npos);
}

TEST(FixedFunctionShaderText, DisabledUnitLeavesBothShadersUnlessAlphaTexture)
{
    ShaderTextSettings settings;
    settings.m_DebugOptions[ShaderTextSettings::DisableTexUnit0] = true;
    const uint32_t key = Key::UnitModeBits(0, Key::UnitModulate);
    // A disabled unit must give the same texts as key 0 in both shaders. If only one dropped it,
    // the pixel shader could read a varying that the vertex shader doesn't declare.
    EXPECT_EQ(FixedFunctionShaderText::Vertex(key, settings), FixedFunctionShaderText::Vertex(0, settings));
    EXPECT_EQ(FixedFunctionShaderText::Pixel(key, settings), FixedFunctionShaderText::Pixel(0, settings));
    EXPECT_FALSE(settings.UnitTakesPart(key, 0));
    // The alpha-only texture bit overrides the debug switch, so the unit stays in.
    EXPECT_TRUE(settings.UnitTakesPart(key | Key::kAlphaTexture, 0));

    std::string pixel = FixedFunctionShaderText::Pixel(key | Key::kAlphaTexture, settings).c_str();
    // With the unit switched off, rgb is forced to white before modulating, so only alpha still
    // acts: colour 0.4 with alpha 0.5 and texture alpha 0.5 gives 0.4 with alpha 0.25.
    EXPECT_NE(pixel.find("    tcol0 = vec4(1.0, 1.0, 1.0, tcol0.a);\n\tcolour *= tcol0;\n"), std::string::npos);
}

// The exponential fogs and the water are this system's own texts: checked by
// their quoted lines and declarations here, and by compiling on a driver.
TEST(FixedFunctionShaderText, ExponentialFogsAndWaterCarryTheirDeclarationsAndLines)
{
    ShaderTextSettings settings;
    // Pieces are looked up independently, so order is checked within a piece but not between
    // pieces. The two exponential fogs are told apart by the precision of g_FogColour, mediump
    // against lowp.
    struct Case {
        uint32_t key;
        // The water piece fixes an order: v_WorldPosition first holds the moved position, which
        // the camera direction and gl_Position need, and is then overwritten with the surface
        // normal. On level water dz = (0, 0, 0.05) and dx = (0.05, 0, 0), whose cross product is
        // (0, 0.0025, 0), pointing up.
        std::vector<std::string> vertexPieces;
        // For water, the pixel piece normalises v_WorldPosition as a normal, relying on the vertex
        // text having stored the cross product there last.
        std::vector<std::string> pixelPieces;
    } cases[] = {
        {Key::FogBits(Key::FogExponential),
         {"uniform mediump float g_FogDensity;\nuniform mediump vec3 g_FogColour;\nvec4 Fog(in float z)\n",
          "exp(-g_FogDensity * z)", " v_VertexFogColor = Fog(gl_Position.w);\n}\n"},
         {"uniform mediump float g_FogDensity;\nuniform mediump vec3 g_FogColour;\nvec4 Fog(in float z)\n",
          " colour = vec4(v_VertexFogColor.rgb + colour.rgb * v_VertexFogColor.a, colour.a);\n"}},
        {Key::FogBits(Key::FogExponentialSquared),
         {"uniform mediump float g_FogDensity;\nuniform lowp vec3 g_FogColour;\nvec4 Fog(in float z)\n"},
         {"uniform mediump float g_FogDensity;\nuniform lowp vec3 g_FogColour;\nvec4 Fog(in float z)\n"}},
        {Key::kPoolWater | Key::kVertexColours,
         {"uniform lowp vec4 g_UniformColour;\nuniform highp float g_PoolTime;\nvoid main()\n",
          "\tv_Colour = vs_Colour * g_UniformColour;\n\tv_Colour.rgb *= 0.92 + 0.08 * sin(g_PoolTime * 2.0943951 + "
          "(vs_Position.x + vs_Position.z) * 0.0981748);\n"},
         {"\tlowp vec4 colour = v_Colour;\n"}},
        {Key::kWater,
         {"highp float snoise(highp vec2 p)\n", "0.211324865405187, 0.366025403784439, -0.577350269189626, "
                                                  "0.024390243902439",
          "1.79284291400159 - 0.85373472095314 * (a0 * a0 + h * h)", "130.0 * dot(",
          "uniform highp float g_Time;\nuniform highp vec3 g_CameraPosition;\nvarying highp vec3 "
          "v_WorldPosition;\nvarying highp vec3 v_CameraDirection;\n",
          "void main()\n{\nhighp float offset = snoise(vs_Position.xz * 0.1 + vec2(g_Time));\n"
          "v_WorldPosition = vec3(vs_Position.x, offset * 0.5 + vs_Position.y, vs_Position.z);\n"
          "v_CameraDirection = g_CameraPosition - v_WorldPosition;\n"
          "gl_Position = g_WorldViewProjection * vec4(v_WorldPosition, 1.0);\n"
          "vec3 dz = vec3(0.0, offset - snoise(vs_Position.xz * 0.1 + vec2(0.0, 0.05) + vec2(g_Time)), 0.05);\n"
          "vec3 dx = vec3(0.05, offset - snoise(vs_Position.xz * 0.1 + vec2(0.05, 0.0) + vec2(g_Time)), 0.0);\n"
          "v_WorldPosition = cross(dz, dx);\n}\n"},
         {"uniform highp float g_Time;\nvarying highp vec3 v_WorldPosition;\nvarying highp vec3 "
          "v_CameraDirection;\nhighp vec3 mod289(",
          " vec3 normal = normalize(v_WorldPosition);\ncolour = colour + vec4(vec3(0.20) * (1.0 - pow(1.0 - "
          "dot(normalize(v_CameraDirection), normal), 0.2)), 0.0);\n\tgl_FragColor"}},
    };
    for (const Case& c : cases) {
        // These cases have no name, so a failure is identified by the numeric key and by the
        // missing piece printed with it.
        SCOPED_TRACE(c.key);
        std::string vertex = FixedFunctionShaderText::Vertex(c.key, settings).c_str();
        std::string pixel = FixedFunctionShaderText::Pixel(c.key, settings).c_str();
        for (const std::string& piece : c.vertexPieces)
            EXPECT_NE(vertex.find(piece), std::string::npos) << piece;
        for (const std::string& piece : c.pixelPieces)
            EXPECT_NE(pixel.find(piece), std::string::npos) << piece;
    }
}

TEST(FixedFunctionShaderText, OptionalTextsGoWhereTheyBelong)
{
    ShaderTextSettings settings;
    // Vertex colours put the uniform colour declaration into the vertex text, which gives a fixed
    // neighbour to show that the extra declarations come just before it. The body text lands last,
    // before the closing brace, so it can adjust outputs already written.
    std::string vertex = FixedFunctionShaderText::Vertex(Key::kVertexColours, settings, "/*decl*/", "/*body*/").c_str();
    EXPECT_NE(vertex.find("/*decl*/uniform lowp vec4 g_UniformColour;\nvoid main()"), std::string::npos);
    EXPECT_NE(vertex.find("/*body*/}\n"), std::string::npos);
    // Linear fog is needed here so that a fog line stands between the third and fourth texts and
    // shows them on opposite sides of it.
    std::string pixel =
        FixedFunctionShaderText::Pixel(Key::FogBits(Key::FogLinear), settings, "/*decl*/", "/*pre*/", "/*prefog*/",
                                       "/*postfog*/")
            .c_str();
    EXPECT_NE(pixel.find("/*decl*/uniform lowp vec4 g_UniformColour;\n"), std::string::npos);
    // The pre-body text runs after colour is set and before vertexColour copies it, so a change it
    // makes to colour also reaches the stages that read the copy.
    EXPECT_NE(pixel.find("/*pre*/    lowp vec4 vertexColour"), std::string::npos);
    EXPECT_NE(pixel.find("/*prefog*/ colour = vec4(v_VertexFogColor"), std::string::npos);
    // The post-fog text comes after the mix and before gl_FragColor is written, so its changes to
    // colour are not fogged but still reach the output.
    EXPECT_NE(pixel.find("a, colour.a);\n/*postfog*/\tgl_FragColor"), std::string::npos);
}

} // namespace
} // namespace m3g
