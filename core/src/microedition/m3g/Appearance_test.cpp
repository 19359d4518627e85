// Tests of appearances: construction values, colour words, texture
// coordinate sets, animated properties, counted components, references,
// sharing on duplication and the binding of textures to a shader material.
#include "microedition/m3g/Appearance.h"

#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/AnimationProperty.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/Texture2D.h"
#include "qf/prism/Material.h"
#include "qf/prism/Shader.h"
#include "qf/prism/shadergen/InputNodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using m3g::Appearance;
using m3g::Object3D;
using midp::ReferenceCountedPointer;

// A render framework shader whose only uniforms are `names`, each a 2D
// texture sampler or, for "g_Color", a vector.
qf::Ref<qf::prism::Shader> ShaderWithUniforms(std::vector<const char*> names)
{
    using namespace qf::prism;
    // Each name becomes one production, in the order given.
    std::vector<ShaderProduction> productions;
    for (const char* name : names) {
        // The count lives in the node, so a second Ref of the base type can be made from the raw
        // pointer; the production's Ref keeps the node alive when this one goes out of scope.
        qf::Ref<shadergen::UniformNode> uniform(new shadergen::UniformNode());
        uniform->m_Name = name;
        // The name is wrapped in a string because comparing two char pointers would compare
        // addresses, not text.
        uniform->m_NodeType.Type = std::string(name) == "g_Color" ? ShaderType::Vec4 : ShaderType::Sampler2D;
        productions.push_back(ShaderProduction{qf::Ref<shadergen::Node>(uniform.get())});
    }
    return qf::Ref<Shader>(new Shader(productions.data(), int(productions.size())));
}

// A constant track of `values` on `property`, driven by a full-weight controller.
m3g::AnimationTrack* ConstantTrack(int property, std::vector<float> values)
{
    // The component count is taken from the values, so the caller must pass as many as the
    // property takes: 1 for ALPHA, 2 for TEXCOORD_OFFSET, 4 for COLOR.
    const int components = static_cast<int>(values.size());
    m3g::KeyframeSequence* sequence = new m3g::KeyframeSequence(2, components, m3g::KeyframeSequence::LINEAR);
    // Both keyframes hold the same values, so linear interpolation between 0 and 100 gives them
    // back unchanged and the tests can compare exactly.
    sequence->SetKeyframe(0, 0, values.data());
    sequence->SetKeyframe(1, 100, values.data());
    m3g::AnimationTrack* track = new m3g::AnimationTrack();
    track->SetKeyframeSequence(sequence);
    track->SetController(new m3g::AnimationController());
    track->SetProperty(property);
    // Nothing holds the track yet; the caller must give it to an object or to a counted pointer.
    return track;
}

std::vector<float> Color(const Appearance& appearance)
{
    // GetColor writes four floats through a bare pointer, so the vector has its full size
    // beforehand. Returning a vector lets a test compare all channels at once.
    std::vector<float> rgba(4);
    appearance.GetColor(rgba.data());
    return rgba;
}

TEST(Appearance, NewAppearance)
{
    Appearance appearance;
    EXPECT_EQ(Color(appearance), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(appearance.GetAlphaGain(), 1.0f);
    // The sets are packed one byte per unit in a 32-bit word, so there are four entries although
    // only three textures. Unit i starts on set i, which makes the word 0x03020100.
    for (int unit = 0; unit < 4; ++unit)
        EXPECT_EQ(appearance.GetTexCoordIndex(unit), unit);
    for (int unit = 0; unit < 3; ++unit) {
        EXPECT_EQ(appearance.GetTexture(unit), nullptr);
        EXPECT_EQ(appearance.GetTextureUniform(unit).second, -1);
    }
    EXPECT_EQ(appearance.GetLayer(), 0);
    EXPECT_EQ(appearance.GetCompositingMode(), nullptr);
    EXPECT_EQ(appearance.GetPolygonMode(), nullptr);
    EXPECT_EQ(appearance.GetFog(), nullptr);
    EXPECT_FALSE(appearance.IsHighlightEnabled());
    EXPECT_EQ(appearance.GetM3GUniqueClassID(), 3);
    // The widening to Object3D hides the static type, so the cast has to go by the object's own
    // class. A fog is an Object3D too, but must give null.
    EXPECT_EQ(m3g::m3g_cast<Appearance>(static_cast<Object3D*>(&appearance)), &appearance);
    m3g::Fog fog;
    EXPECT_EQ(m3g::m3g_cast<Appearance>(static_cast<Object3D*>(&fog)), nullptr);
}

TEST(Appearance, ColourWordsAreUnpackedPerByte)
{
    struct Case {
        unsigned int argb;
        float r, g, b, a;
    };
    // Each byte is divided by 255. In 0x01336699 all four bytes differ, so swapped channels would
    // show: alpha is 1/255, red 51/255 = 0.2, green 0.4 and blue 0.6.
    const Case cases[] = {
        {0x80FF0000u, 1.0f, 0.0f, 0.0f, 128.0f / 255.0f},
        {0xFFFFFFFFu, 1.0f, 1.0f, 1.0f, 1.0f},
        {0x00000000u, 0.0f, 0.0f, 0.0f, 0.0f},
        {0x01336699u, 0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1.0f / 255.0f},
    };
    for (const Case& c : cases) {
        Appearance appearance;
        appearance.SetColor(c.argb);
        // Colour and highlight get the same word, so one set of expected values checks both.
        appearance.EnableHighlight(c.argb);
        float color[4], highlight[4];
        appearance.GetColor(color);
        appearance.GetHighlight(highlight);
        const float expected[4] = {c.r, c.g, c.b, c.a};
        for (int i = 0; i < 4; ++i) {
            // The comparison allows for rounding, since dividing by 255 and multiplying by its
            // reciprocal can differ in the last bits.
            EXPECT_FLOAT_EQ(color[i], expected[i]) << std::hex << c.argb << " channel " << i;
            EXPECT_FLOAT_EQ(highlight[i], expected[i]) << std::hex << c.argb << " channel " << i;
        }
        EXPECT_TRUE(appearance.IsHighlightEnabled());
        appearance.DisableHighlight();
        // Switching the highlight off also clears its stored colour, so a reader that ignores the
        // flag gets zeros.
        appearance.GetHighlight(highlight);
        EXPECT_FALSE(appearance.IsHighlightEnabled());
        EXPECT_EQ(std::vector<float>(highlight, highlight + 4), (std::vector<float>{0, 0, 0, 0}));
    }
}

TEST(Appearance, TexCoordIndexPerUnit)
{
    Appearance appearance;
    // Only the unit's own byte changes: 0x03020100 becomes 0x03000100 here and 0x07000100 after
    // the next call. The loop below also shows that the two rejected writes did not spill into a
    // neighbouring byte.
    appearance.SetTexCoordIndex(2, 0);
    appearance.SetTexCoordIndex(3, 7);
    appearance.SetTexCoordIndex(4, 9);  // no such unit: nothing written
    appearance.SetTexCoordIndex(-1, 9); // nor here
    const int expected[] = {0, 1, 0, 7};
    for (int unit = 0; unit < 4; ++unit)
        EXPECT_EQ(appearance.GetTexCoordIndex(unit), expected[unit]) << unit;
    // 0 is a valid set number as well, so a caller cannot tell a unit out of range from one that
    // reads set 0.
    EXPECT_EQ(appearance.GetTexCoordIndex(4), 0);
    EXPECT_EQ(appearance.GetTexCoordIndex(-1), 0);
}

TEST(Appearance, AnimatedPropertiesReplaceTheValueOnEveryAnimate)
{
    Appearance appearance;
    // Two tracks drive the colour to show that samples replace each other. Were they added, each
    // channel would come to about 1, as in 0.1 + 0.9.
    appearance.AddAnimationTrack(ConstantTrack(m3g::COLOR, {0.1f, 0.2f, 0.3f, 0.4f}));
    appearance.AddAnimationTrack(ConstantTrack(m3g::COLOR, {0.9f, 0.8f, 0.7f, 0.6f}));
    appearance.AddAnimationTrack(ConstantTrack(m3g::ALPHA, {0.25f}));
    appearance.AddAnimationTrack(ConstantTrack(Appearance::TEXCOORD_OFFSET, {0.5f, -0.5f}));
    appearance.AddAnimationTrack(ConstantTrack(Appearance::TEXCOORD_ANGLE, {45.0f}));
    appearance.AddAnimationTrack(ConstantTrack(m3g::TRANSLATION, {1, 2, 3})); // ignored here

    for (int round = 0; round < 2; ++round) {
        // Time 50 lies midway between the two keyframes.
        appearance.Animate(50);
        // Tracks run last to first: the first colour track is applied last.
        EXPECT_EQ(Color(appearance), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f})) << round;
        // The alpha gain is kept apart from the colour's alpha: the ALPHA track sets it to 0.25
        // while the colour keeps its own 0.4.
        EXPECT_EQ(appearance.GetAlphaGain(), 0.25f);
        float u = 0, v = 0;
        appearance.GetUVOffsets(u, v);
        EXPECT_EQ(u, 0.5f);
        EXPECT_EQ(v, -0.5f);
        EXPECT_EQ(appearance.GetUVAngle(), 45.0f);
        // Set between frames; the next Animate sets it again (no accumulation).
        appearance.SetColor(0u);
        // With colour and offset spoiled here, the second round passes only if Animate writes them
        // afresh.
        appearance.SetUVOffsets(3, 3);
    }
}

TEST(Appearance, ComponentsAreCountedReferences)
{
    Appearance appearance;
    // The test holds one reference to each texture, so a count of 2 means that the appearance
    // holds exactly one more.
    ReferenceCountedPointer<m3g::Texture2D> first(new m3g::Texture2D());
    ReferenceCountedPointer<m3g::Texture2D> second(new m3g::Texture2D());
    appearance.SetTexture(1, first);
    appearance.SetTexture(1, first); // the same texture: no change
    EXPECT_EQ(first->GetReferenceCount(), 2);
    // Replacing the texture releases the old one, which drops to the test's single reference.
    appearance.SetTexture(1, second);
    EXPECT_EQ(first->GetReferenceCount(), 1);
    EXPECT_EQ(second->GetReferenceCount(), 2);
    EXPECT_EQ(appearance.GetTexture(1), second.get());
    EXPECT_EQ(appearance.GetTexture(0), nullptr);

    // A component kept alive only by the appearance survives being set again.
    appearance.SetCompositingMode(new m3g::CompositingMode());
    // This is a bare pointer; the appearance's reference is the only one.
    m3g::CompositingMode* mode = appearance.GetCompositingMode();
    mode->SetBlending(m3g::CompositingMode::ALPHA);
    // Were the old reference released before the new one is taken, the count would reach 0 and the
    // mode would be destroyed while being set. SetCompositingMode avoids this by returning early
    // for the same pointer.
    appearance.SetCompositingMode(mode);
    ASSERT_EQ(appearance.GetCompositingMode(), mode);
    EXPECT_EQ(mode->GetReferenceCount(), 1);
    EXPECT_EQ(mode->GetBlending(), m3g::CompositingMode::ALPHA);

    appearance.SetPolygonMode(new m3g::PolygonMode());
    // SetPolygonMode has no such early return, so it relies on the counted pointer's assignment to
    // keep the object alive.
    appearance.SetPolygonMode(appearance.GetPolygonMode());
    EXPECT_EQ(appearance.GetPolygonMode()->GetReferenceCount(), 1);
    appearance.SetFog(new m3g::Fog());
    appearance.SetFog(appearance.GetFog());
    EXPECT_EQ(appearance.GetFog()->GetReferenceCount(), 1);
}

TEST(Appearance, ReferencesAndFind)
{
    Appearance appearance;
    // An array without room makes GetReferences a pure count; a new appearance has no tracks or
    // components, so the count is 0.
    midp::array<Object3D*> none;
    EXPECT_EQ(appearance.GetReferences(none), 0);

    ReferenceCountedPointer<m3g::AnimationTrack> track(ConstantTrack(m3g::ALPHA, {1.0f}));
    ReferenceCountedPointer<m3g::CompositingMode> compositing(new m3g::CompositingMode());
    ReferenceCountedPointer<m3g::PolygonMode> polygon(new m3g::PolygonMode());
    ReferenceCountedPointer<m3g::Fog> fog(new m3g::Fog());
    ReferenceCountedPointer<m3g::Texture2D> texture0(new m3g::Texture2D());
    ReferenceCountedPointer<m3g::Texture2D> texture2(new m3g::Texture2D());
    appearance.AddAnimationTrack(track);
    // The components are set in a different order from the one expected below, which shows that
    // the listing follows the class and not the calls.
    appearance.SetTexture(2, texture2);
    appearance.SetTexture(0, texture0);
    appearance.SetFog(fog);
    appearance.SetPolygonMode(polygon);
    appearance.SetCompositingMode(compositing);

    // The first call sizes the array and the second fills it. The 6 are one track, two modes, the
    // fog and two textures; the empty unit 1 is skipped and leaves no gap.
    const int count = appearance.GetReferences(none);
    ASSERT_EQ(count, 6);
    midp::array<Object3D*> references(count);
    EXPECT_EQ(appearance.GetReferences(references), count);
    const std::vector<Object3D*> expected{track, compositing, polygon, fog, texture0, texture2};
    EXPECT_EQ(std::vector<Object3D*>(references.Data(), references.Data() + count), expected);

    // Fog comes before the textures; the modes are not searched.
    fog->SetUserID(5);
    // Fog and texture share an ID, so the result of Find tells which of them is searched first.
    texture0->SetUserID(5);
    compositing->SetUserID(6);
    polygon->SetName("polygon");
    texture2->SetName("texture");
    EXPECT_EQ(appearance.Find(5), fog.get());
    // GetReferences lists the modes but Find does not reach them, so a mode cannot be looked up by
    // ID or name through its appearance.
    EXPECT_EQ(appearance.Find(6), nullptr);
    EXPECT_EQ(appearance.Find(qf::CString("polygon")), nullptr);
    EXPECT_EQ(appearance.Find(qf::CString("texture")), texture2.get());
}

TEST(Appearance, DuplicateSharesComponentsAndCopiesValues)
{
    ReferenceCountedPointer<Appearance> source(new Appearance());
    ReferenceCountedPointer<m3g::Texture2D> texture(new m3g::Texture2D());
    ReferenceCountedPointer<m3g::CompositingMode> compositing(new m3g::CompositingMode());
    ReferenceCountedPointer<m3g::PolygonMode> polygon(new m3g::PolygonMode());
    ReferenceCountedPointer<m3g::Fog> fog(new m3g::Fog());
    source->SetTexture(1, texture);
    source->SetCompositingMode(compositing);
    source->SetPolygonMode(polygon);
    source->SetFog(fog);
    // The values set here differ from those of a new appearance, such as layer 4 against 0, so a
    // field left out of the copy would show.
    source->SetLayer(4);
    source->SetColor(0.5f, 0.25f, 0.125f, 0.75f);
    source->EnableHighlight(0xFF00FF00u);
    source->SetUVOffsets(0.5f, 1.5f);
    source->SetUVAngle(30.0f);
    source->SetLODBias(2.5f);
    source->SetTexCoordIndex(0, 3);
    source->SetLightingEnabled(true);
    source->SetWaterLightingEnabled(true);
    source->SetTintLocked(true);
    source->SetEffectsMask(0x12);
    source->SetTexCoordMapping(2);
    source->SetUserID(77);
    const qf::Ref<qf::prism::Shader> shader = ShaderWithUniforms({"g_Tex1"});
    // The shader has the uniform for unit 1, the unit with a texture, so the source gets a real
    // binding that the copy must not take over.
    source->SetShaderMaterial(new qf::prism::Material(shader.get()));
    // The texture was set while there was no shader material, so the binding is requested
    // explicitly.
    source->UpdateTextures();

    // Duplicate returns an Object3D, and the downcast holds because the source is an Appearance.
    // Nothing owns the result yet, so this pointer's reference makes the count 1.
    ReferenceCountedPointer<Appearance> copy(static_cast<Appearance*>(source->Duplicate()));
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_EQ(copy->GetReferenceCount(), 1);
    EXPECT_EQ(copy->GetTexture(1), texture.get());
    EXPECT_EQ(copy->GetCompositingMode(), compositing.get());
    EXPECT_EQ(copy->GetPolygonMode(), polygon.get());
    EXPECT_EQ(copy->GetFog(), fog.get());
    // The three holders are the test, the source and the copy.
    EXPECT_EQ(texture->GetReferenceCount(), 3);
    EXPECT_EQ(copy->GetLayer(), 4);
    EXPECT_EQ(copy->GetUserID(), 77);
    EXPECT_EQ(Color(*copy), (std::vector<float>{0.5f, 0.25f, 0.125f, 0.75f}));
    float highlight[4];
    copy->GetHighlight(highlight);
    EXPECT_TRUE(copy->IsHighlightEnabled());
    // In 0xFF00FF00 the green byte is FF, so channel 1 reads 255/255 = 1.
    EXPECT_EQ(highlight[1], 1.0f);
    float u = 0, v = 0;
    copy->GetUVOffsets(u, v);
    EXPECT_EQ(u, 0.5f);
    EXPECT_EQ(v, 1.5f);
    EXPECT_EQ(copy->GetUVAngle(), 30.0f);
    EXPECT_EQ(copy->GetLODBias(), 2.5f);
    EXPECT_EQ(copy->GetTexCoordIndex(0), 3);
    EXPECT_TRUE(copy->IsLightingEnabled());
    EXPECT_TRUE(copy->IsWaterLightingEnabled());
    EXPECT_TRUE(copy->IsTintLocked());
    EXPECT_EQ(copy->GetEffectsMask(), 0x12);
    EXPECT_EQ(copy->GetTexCoordMapping(), 2);
    // The render framework hooks and bindings stay with the source.
    EXPECT_EQ(copy->GetShaderMaterial(), nullptr);
    EXPECT_EQ(copy->GetTextureUniform(1).second, -1);
    // The source keeps its binding, so duplicating neither moves nor resets it.
    EXPECT_NE(source->GetTextureUniform(1).second, -1);

    // Shared, so a change through either is seen by both.
    copy->GetCompositingMode()->SetBlending(m3g::CompositingMode::ALPHA_ADD);
    EXPECT_EQ(source->GetCompositingMode()->GetBlending(), m3g::CompositingMode::ALPHA_ADD);
}

TEST(Appearance, TexturesAreBoundToTheShaderMaterialsUniforms)
{
    const qf::Ref<qf::prism::Shader> shader = ShaderWithUniforms({"g_Color", "g_Tex0", "g_Tex2"});
    // The indices are looked up rather than assumed from the order of the names.
    int tex0 = -1, tex2 = -1;
    shader->FindUniform("g_Tex0", tex0);
    shader->FindUniform("g_Tex2", tex2);
    qf::Ref<qf::prism::Material> material(new qf::prism::Material(shader.get()));

    Appearance appearance;
    ReferenceCountedPointer<m3g::Texture2D> texture(new m3g::Texture2D());
    appearance.SetTexture(0, texture);
    appearance.SetTexture(1, texture);
    // Without a shader material nothing is bound.
    EXPECT_EQ(appearance.GetTextureUniform(0).second, -1);

    appearance.SetShaderMaterial(material.get());
    // A unit is bound only when it has both a texture and a uniform of its name. Unit 0 has both,
    // unit 1 has only a texture and unit 2 only a uniform.
    appearance.UpdateTextures();
    EXPECT_EQ(appearance.GetTextureUniform(0), Appearance::TextureUniform(material.get(), tex0));
    EXPECT_EQ(appearance.GetTextureUniform(1).second, -1); // the shader has no "g_Tex1"
    EXPECT_EQ(appearance.GetTextureUniform(2).second, -1); // no texture on unit 2

    // Setting a texture rebinds at once; removing one unbinds its unit.
    appearance.SetTexture(2, texture);
    // No call to UpdateTextures is needed now, because SetTexture makes it once there is a shader
    // material.
    EXPECT_EQ(appearance.GetTextureUniform(2), Appearance::TextureUniform(material.get(), tex2));
    appearance.SetTexture(0, nullptr);
    EXPECT_EQ(appearance.GetTextureUniform(0).second, -1);
    // Images have no render framework data in this system: the slot is empty.
    EXPECT_EQ(material->GetTexture(tex2), nullptr);
}

} // namespace
