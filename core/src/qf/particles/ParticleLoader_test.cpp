// Effect definitions written with the chunked-format writer read back into
// emission and particle modes, curves, appearances and textures; broken
// definitions give emitters without particles.
#include "qf/particles/ParticleLoader.h"

#include "qf/particles/ParticleTestSupport.h"

#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "qf/m3g/ObjectCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace particles {
namespace {

using namespace particles::test;
using qf::serialization_old::Deserializer;

// Serves images in place of scene files: "…/smoke.m3g" and "/…/abs.m3g"
// hold an image, "…/group.m3g" a root that is not one; every path asked
// for is recorded.
class ImageCache : public qf::m3g::ObjectCache {
public:
    // Paths in the order they were asked for, also those that gave no root. The tests compare the
    // whole list, so a lookup too many, too few or out of order fails.
    std::vector<std::string> m_Requests;

protected:
    // Stands in for reading a file. An empty result plays the missing file and a fog root plays a
    // file of the wrong kind, so both ways of getting no texture can be tested without files on
    // disk.
    qf::m3g::Object3DVector LoadFile(const qf::CString& path) override
    {
        m_Requests.emplace_back(path.c_str());
        qf::m3g::Object3DVector roots;
        const std::string name(path.c_str());
        // Matching on the ending lets the full path through:
        // "/published/ParticleBaseTextures/smoke.m3g" ends with "smoke.m3g". "none.m3g" matches
        // neither branch and leaves the vector empty.
        if (name.ends_with("smoke.m3g") || name.ends_with("abs.m3g"))
            roots.emplace_back(new m3g::Image2D(m3g::Image2D::RGBA, 4, 4));
        else if (name.ends_with("group.m3g"))
            roots.emplace_back(new m3g::Fog());
        return roots;
    }
};

// Loads the single object of a file as the root.
struct Loaded {
    // Held beside the root so that the engine lives on after LoadRoot returns, for as long as the
    // test reads from the root.
    std::shared_ptr<qf::serialization_old::DeserializationEngine> m_Engine;
    Deserializer m_Root;
};

// `root` is the number that EffectFile::Add returned. Loading writes the file out, so all objects
// the root refers to must have been added before this call.
Loaded LoadRoot(EffectFile& file, uint32_t root)
{
    Loaded loaded;
    loaded.m_Engine = file.Load(root);
    // When the file can't be read back the root stays as default constructed, and LoadParticleMode
    // checks for that with IsValid.
    if (loaded.m_Engine)
        loaded.m_Root = loaded.m_Engine->GetRoot();
    return loaded;
}

// Writes one "ParticleDefinition" and reads it back. Curves must sit in the same file as the
// definition, because "Children" holds object numbers of that file; such tests pass their file as
// `withChildren`, the others get a fresh one. The engine is gone once this returns, so the tests
// also show that the mode stands without it.
midp::ReferenceCountedPointer<ParticleMode> LoadParticleMode(const std::vector<FieldValue>& fields, float scale = 1.0f,
                                                             EffectFile* withChildren = nullptr,
                                                             qf::m3g::ObjectCache* cache = nullptr,
                                                             bool clampWithoutMask = false)
{
    EffectFile own;
    EffectFile& file = withChildren ? *withChildren : own;
    Loaded loaded = LoadRoot(file, file.Add("ParticleDefinition", fields));
    // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and don't compile
    // in a function that returns one.
    EXPECT_TRUE(loaded.m_Root.IsValid());
    return ParticleLoader::DeserializeParticleMode(loaded.m_Root, scale, clampWithoutMask, cache);
}

// The scale of 0.5 separates distances from the rest: radius 4 becomes 2, speed 6 becomes 3, its
// deviation 2 becomes 1 and the acceleration is halved, while the rate 12 and the angles 30 and 5
// stay as written.
TEST(ParticleLoader, EmissionDefinitionValuesAndDefaults)
{
    EffectFile file;
    Loaded loaded = LoadRoot(file, file.Add("EmissionDefinition",
                                            {F("EmissionRate", 12.0f), F("EmissionRadius", 4.0f), F("InitialSpeed", 6.0f),
                                             F("InitialSpeedDeviation", 2.0f), F("EmissionAngle", 30.0f),
                                             F("EmissionAngleDeviation", 5.0f), Fs("Acceleration", {0, -10, 2}),
                                             B("Burst", true), F("BurstDelay", 2.7f)}));
    midp::ReferenceCountedPointer<EmissionMode> mode = ParticleLoader::DeserializeEmissionMode(loaded.m_Root, 0.5f);
    // The loader hands over an object with count 0 and the pointer above adds one. A higher count
    // would mean a reference that is never released.
    EXPECT_EQ(mode->GetReferenceCount(), 1);
    EXPECT_EQ(mode->m_EmissionRate, 12.0f);
    EXPECT_EQ(mode->m_EmissionRadius, 2.0f);
    EXPECT_EQ(mode->m_InitialSpeed, 3.0f);
    EXPECT_EQ(mode->m_InitialSpeedDeviation, 1.0f);
    EXPECT_EQ(mode->m_EmissionAngle, 30.0f);
    EXPECT_EQ(mode->m_EmissionAngleDeviation, 5.0f);
    ASSERT_NE(mode->GetAcceleration(), nullptr);
    EXPECT_EQ(std::vector<float>(mode->GetAcceleration(), mode->GetAcceleration() + 3),
              std::vector<float>({0.0f, -5.0f, 1.0f}));
    EXPECT_TRUE(mode->m_Burst);
    // The delay is stored as a whole number and the fraction is cut off, not rounded: 2.7 gives 2.
    EXPECT_EQ(mode->m_BurstDelay, 2u);

    // Missing fields read as 0, not as a new mode's defaults.
    EffectFile empty;
    // With no fields given, the type itself has no fields, so each lookup in the loader finds
    // nothing.
    Loaded bare = LoadRoot(empty, empty.Add("EmissionDefinition", {}));
    midp::ReferenceCountedPointer<EmissionMode> defaults = ParticleLoader::DeserializeEmissionMode(bare.m_Root, 1.0f);
    EXPECT_EQ(defaults->m_EmissionRate, 0.0f);
    EXPECT_EQ(defaults->m_InitialSpeedDeviation, 0.0f);
    EXPECT_EQ(defaults->m_EmissionAngle, 0.0f);
    EXPECT_FALSE(defaults->m_Burst);
    EXPECT_EQ(defaults->GetAcceleration(), nullptr);
}

// An acceleration is kept when it has three values and at least one of them isn't 0. Otherwise the
// mode holds null, the same as for a missing field.
TEST(ParticleLoader, AccelerationKeptOnlyWhenWholeAndNotZero)
{
    struct Case {
        const char* m_What;
        std::vector<FieldValue> m_Fields;
        bool m_Kept;
    };
    // {0, -10} is dropped for its length although it has a value other than 0, and {0, 0, 3} shows
    // that a single component is enough.
    const Case cases[] = {
        {"missing", {}, false},
        {"all zero", {Fs("Acceleration", {0, 0, 0})}, false},
        {"two values", {Fs("Acceleration", {0, -10})}, false},
        {"one component", {Fs("Acceleration", {0, 0, 3})}, true},
        {"burst delay below zero", {Fs("Acceleration", {1, 0, 0}), F("BurstDelay", -3.0f)}, true},
    };
    for (const Case& c : cases) {
        EffectFile file;
        Loaded loaded = LoadRoot(file, file.Add("EmissionDefinition", c.m_Fields));
        midp::ReferenceCountedPointer<EmissionMode> mode = ParticleLoader::DeserializeEmissionMode(loaded.m_Root, 1.0f);
        EXPECT_EQ(mode->GetAcceleration() != nullptr, c.m_Kept) << c.m_What;
        // Holds for each row: four have no delay and read 0, and the delay of -3 is raised to 0
        // instead of wrapping round to a huge unsigned number.
        EXPECT_EQ(mode->m_BurstDelay, 0u) << c.m_What;
    }
}

// The scale of 2 reaches only the velocity cutoff (3 to 6) and the depth offset (-2 to -4).
// Lifetimes are seconds in the file and milliseconds in the mode, so 1.5 becomes 1500; rotations
// pass through unchanged.
TEST(ParticleLoader, ParticleDefinitionValuesAndAppearance)
{
    midp::ReferenceCountedPointer<ParticleMode> mode =
        LoadParticleMode({F("MeanLifetime", 1.5f), F("LifetimeDeviation", 0.25f), B("UseNormalizedParticleLife", true),
                          F("InitialRotation", 45.0f), F("InitialRotationDeviation", 10.0f), B("Sorted", true),
                          U("VelocityScalingFactor", 2), F("VelocityScalingCutoff", 3.0f),
                          F("RotationSpeedDeviation", 0.5f), B("DepthWrite", true), U("BlendMode", 65),
                          B("DepthTest", false), F("DepthOffset", -2.0f), I("Layer", -3)},
                         2.0f);
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->m_MeanLifetime, 1500.0f);
    EXPECT_EQ(mode->m_LifetimeDeviation, 250.0f);
    EXPECT_TRUE(mode->m_UseNormalizedLife);
    EXPECT_EQ(mode->m_InitialRotation, 45.0f);
    EXPECT_EQ(mode->m_InitialRotationDeviation, 10.0f);
    EXPECT_TRUE(mode->m_Sorted);
    EXPECT_EQ(mode->m_VelocityScalingFactor, 2u);
    EXPECT_EQ(mode->m_VelocityScalingCutoff, 6.0f);
    // Stored only together with a rotation curve.
    EXPECT_EQ(mode->m_RotationSpeedDeviation, 0.0f);

    m3g::Appearance* appearance = mode->m_Appearance;
    ASSERT_TRUE(appearance);
    EXPECT_EQ(appearance->GetLayer(), -3);
    ASSERT_TRUE(appearance->GetFog());
    EXPECT_EQ(appearance->GetFog()->GetMode(), -1);
    const m3g::CompositingMode* compositing = appearance->GetCompositingMode();
    ASSERT_TRUE(compositing);
    // The blend mode number goes from the file to the compositing mode without translation.
    EXPECT_EQ(compositing->GetBlending(), 65);
    EXPECT_TRUE(compositing->IsDepthWriteEnabled());
    EXPECT_FALSE(compositing->IsDepthTestEnabled());
    // The file's single depth offset goes into the units, scaled, and the slope factor stays 0.
    EXPECT_EQ(compositing->GetDepthOffsetFactor(), 0.0f);
    EXPECT_EQ(compositing->GetDepthOffsetUnits(), -4.0f);
    // No "TextureFile" was given, so the first texture unit stays empty.
    EXPECT_EQ(appearance->GetTexture(0), nullptr);

    // Without the depth fields: depth is tested and not written.
    midp::ReferenceCountedPointer<ParticleMode> bare = LoadParticleMode({});
    // A missing "DepthTest" counts as true, unlike other missing booleans such as "Burst" or
    // "DepthWrite", which count as false.
    EXPECT_TRUE(bare->m_Appearance->GetCompositingMode()->IsDepthTestEnabled());
    EXPECT_FALSE(bare->m_Appearance->GetCompositingMode()->IsDepthWriteEnabled());
}

// The type name of a child picks its slot and the order of the children settles conflicts. The
// first colour curve fills m_Color and later ones fill m_SecondColor, each replacing the one
// before; the other slots are shared or single.
TEST(ParticleLoader, CurvesFillTheirSlots)
{
    EffectFile file;
    // Returns the object number, so a keyframe is in the file before the curve that lists it.
    auto keyframe = [&](std::vector<FieldValue> fields) { return file.Add("Keyframe", fields); };
    auto curve = [&](const std::string& type, bool linear, std::vector<uint32_t> keyframes) {
        return file.Add(type, {B("LinearInterpolate", linear), Children(keyframes)});
    };
    // Only the red curve is linear, so the interpolation type tells later which curve landed in
    // which colour slot.
    const uint32_t red = curve("ColourKeyframeSequence", true,
                               {keyframe({U("Time", 0), F("R", 1), F("G", 0), F("B", 0), F("A", 1)})});
    const uint32_t green = curve("ColourKeyframeSequence", false,
                                 {keyframe({U("Time", 0), F("R", 0), F("G", 1), F("B", 0), F("A", 1)})});
    const uint32_t blue = curve("ColourKeyframeSequence", false,
                                {keyframe({U("Time", 0), F("R", 0), F("G", 0), F("B", 1), F("A", 1)})});
    // Comes before the scale curve in the child list and goes into the same slot, so its 8 must
    // not be seen in the result.
    const uint32_t uniform = curve("UniformScaleKeyframeSequence", false, {keyframe({U("Time", 0), F("Amount", 8)})});
    const uint32_t scale = curve("ScaleKeyframeSequence", true,
                                 {keyframe({U("Time", 0), F("X", 2), F("Y", 1)}),
                                  keyframe({U("Time", 100), F("X", 4), F("Y", 3)})});
    const uint32_t spin = curve("RotationKeyframeSequence", false, {keyframe({U("Time", 0), F("Speed", 3)})});
    // Five values, one more than a rectangle takes; the 9 must be left out.
    const uint32_t uv = curve("UVKeyframeSequence", false, {keyframe({U("Time", 0), Fs("UVs", {0.25f, 0.5f, 0.125f, 0.0625f, 9})})});
    // Three values are too few for a rectangle. It follows the whole one in the child list, so it
    // would show if it took the slot.
    const uint32_t shortUV = curve("UVKeyframeSequence", false, {keyframe({U("Time", 0), Fs("UVs", {1, 1, 1})})});
    const uint32_t other = curve("SomethingElse", false, {});
    // The list also holds a curve of unknown type and the numbers 0 and 99, the latter above the
    // 19 objects in the file. None of them may stop the curves around them from loading.
    midp::ReferenceCountedPointer<ParticleMode> mode =
        LoadParticleMode({F("RotationSpeedDeviation", 0.5f),
                          Children({red, uniform, green, other, uv, shortUV, blue, scale, spin, 0, 99})},
                         0.5f, &file);
    ASSERT_TRUE(mode);

    float rgba[4];
    mode->m_Color->Sample(0.0f, 0, rgba);
    EXPECT_EQ(rgba[0], 1.0f);
    EXPECT_EQ(mode->m_Color->GetInterpolationType(), m3g::KeyframeSequence::LINEAR);
    // The third colour curve replaced the second.
    mode->m_SecondColor->Sample(0.0f, 0, rgba);
    // Index 2 is the blue channel. The green curve would have given 0 here and 1 at index 1.
    EXPECT_EQ(rgba[2], 1.0f);
    EXPECT_EQ(mode->m_SecondColor->GetInterpolationType(), m3g::KeyframeSequence::STEP);
    EXPECT_EQ(mode->m_SecondColor->GetRepeatMode(), m3g::KeyframeSequence::CONSTANT);

    // The scale curve replaced the uniform one in the shared slot.
    ASSERT_EQ(mode->m_Size->GetComponentCount(), 2);
    // The uniform curve has one keyframe, so two of them can only come from the scale curve.
    ASSERT_EQ(mode->m_Size->GetKeyframeCount(), 2);
    float size[2];
    mode->m_Size->Sample(0.0f, 0, size);
    // Sizes are distances and take the scale of 0.5: x 2 becomes 1 and y 1 becomes 0.5.
    EXPECT_EQ(size[0], 1.0f);
    EXPECT_EQ(size[1], 0.5f);
    mode->m_Size->Sample(50.0f, 0, size);
    // Halfway between the keyframes at 0 and 100, x lies between the scaled 1 and 2. A step curve
    // would still give 1.
    EXPECT_EQ(size[0], 1.5f);

    // The loader turns the sign of the spin round, and the scale leaves it alone: 3 gives -3, not
    // -1.5.
    EXPECT_EQ(mode->m_RotationSpeed->Sample(0.0f, 0), -3.0f);
    // Here a rotation curve was read, so the deviation is kept, unlike in the test of plain values
    // above.
    EXPECT_EQ(mode->m_RotationSpeedDeviation, 0.5f);

    // The short rectangle is ignored; the first whole one stays.
    float rectangle[4];
    mode->m_TextureRectangle->Sample(0.0f, 0, rectangle);
    // The rectangle is in texture coordinates, so the scale of 0.5 doesn't touch it.
    EXPECT_EQ(std::vector<float>(rectangle, rectangle + 4), std::vector<float>({0.25f, 0.5f, 0.125f, 0.0625f}));
}

// Each row fixes the exact lookups, texture first and mask second, and what ends up in the two
// texture units. A mask is still asked for when the texture is missing.
TEST(ParticleLoader, TexturesComeFromTheCacheUnderTheBaseFolder)
{
    struct Case {
        const char* m_What;
        std::vector<FieldValue> m_Fields;
        bool m_Clamp;
        std::vector<std::string> m_Requests;
        bool m_Texture;
        // Compared only when a texture is expected; the rows without one hold a 0 that is never
        // read.
        int m_Wrap;
        bool m_Mask;
    };
    // `m_Clamp` is the loader's `clampWithoutMask`. The second and third rows both set it, and
    // only the one without a mask ends up clamped.
    const Case cases[] = {
        {"repeat by default", {S("TextureFile", "smoke.m3g")}, false,
         {"/published/ParticleBaseTextures/smoke.m3g"}, true, m3g::Texture2D::WRAP_REPEAT, false},
        {"clamped without mask", {S("TextureFile", "smoke.m3g")}, true,
         {"/published/ParticleBaseTextures/smoke.m3g"}, true, m3g::Texture2D::WRAP_CLAMP, false},
        {"a mask keeps repeat", {S("TextureFile", "smoke.m3g"), S("MaskFile", "abs.m3g")}, true,
         {"/published/ParticleBaseTextures/smoke.m3g", "/published/ParticleBaseTextures/abs.m3g"}, true,
         m3g::Texture2D::WRAP_REPEAT, true},
        // The value is appended unchanged; the cache normalises the double slash.
        {"absolute value", {S("TextureFile", "/abs.m3g")}, false, {"/published/ParticleBaseTextures/abs.m3g"}, true,
         m3g::Texture2D::WRAP_REPEAT, false},
        {"missing file", {S("TextureFile", "none.m3g"), S("MaskFile", "none2.m3g")}, false,
         {"/published/ParticleBaseTextures/none.m3g", "/published/ParticleBaseTextures/none2.m3g"}, false, 0, false},
        {"not an image", {S("TextureFile", "group.m3g")}, false, {"/published/ParticleBaseTextures/group.m3g"}, false, 0,
         false},
    };
    for (const Case& c : cases) {
        // A new cache for each row, so the recorded paths belong to that row alone.
        ImageCache cache;
        midp::ReferenceCountedPointer<ParticleMode> mode = LoadParticleMode(c.m_Fields, 1.0f, nullptr, &cache, c.m_Clamp);
        ASSERT_TRUE(mode) << c.m_What;
        EXPECT_EQ(cache.m_Requests, c.m_Requests) << c.m_What;
        const m3g::Texture2D* texture = mode->m_Appearance->GetTexture(0);
        // ASSERT ends the test on a mismatch, so the checks below run only with the expected
        // presence of a texture.
        ASSERT_EQ(texture != nullptr, c.m_Texture) << c.m_What;
        if (texture) {
            EXPECT_EQ(texture->GetWrappingS(), c.m_Wrap) << c.m_What;
            EXPECT_EQ(texture->GetWrappingT(), c.m_Wrap) << c.m_What;
            EXPECT_EQ(texture->GetImageFilter(), m3g::Texture2D::FILTER_LINEAR) << c.m_What;
        }
        const m3g::Texture2D* mask = mode->m_Appearance->GetTexture(1);
        ASSERT_EQ(mask != nullptr, c.m_Mask) << c.m_What;
        if (mask) {
            // The mask is clamped even where the texture beside it repeats, as in the third row.
            EXPECT_EQ(mask->GetWrappingS(), m3g::Texture2D::WRAP_CLAMP) << c.m_What;
            // Modulating multiplies the mask with the result of the first unit.
            EXPECT_EQ(mask->GetBlending(), m3g::Texture2D::FUNC_MODULATE) << c.m_What;
        }
    }
}

// Runs both steps, from file to cached effect and from there to the effect node. A broken emitter
// keeps its place without particles, so the index of an emitter is the same in the file, the cache
// and the node.
TEST(ParticleLoader, EffectKeepsEmittersInOrderAndBrokenOnesGetNoParticles)
{
    EffectFile file;
    const uint32_t emission = file.Add("EmissionDefinition", {F("EmissionRate", 10.0f), F("InitialSpeed", 1.0f)});
    const uint32_t particle = file.Add("ParticleDefinition", {F("MeanLifetime", 1.0f)});
    // The two definitions are found among the children by type name, so `children` may list them
    // in either order or leave one out.
    auto emitter = [&](uint32_t type, uint32_t count, std::vector<uint32_t> children) {
        return file.Add("Emitter", {U("ParticleType", type), U("ParticleCount", count), Children(children)});
    };
    struct Case {
        const char* m_What;
        uint32_t m_Emitter;
        int m_Type;
        bool m_Particles;
    };
    // The second row swaps the definitions to show that their order is free. In the last row
    // 0x80000000 is one more than the largest signed 32-bit number, so as a signed count it would
    // be negative; the emitter gets no particles instead.
    const Case cases[] = {
        {"quads", emitter(0, 3, {emission, particle}), 0, true},
        {"quads (1)", emitter(1, 3, {particle, emission}), 1, true},
        {"cylinders", emitter(2, 3, {emission, particle}), 2, true},
        {"two-colour quads", emitter(4, 3, {emission, particle}), 4, true},
        {"unknown type", emitter(3, 3, {emission, particle}), 3, false},
        {"no emission definition", emitter(0, 3, {particle}), 0, false},
        {"no particle definition", emitter(0, 3, {emission}), 0, false},
        {"no slots", emitter(0, 0, {emission, particle}), 0, false},
        {"count past the signed range", emitter(0, 0x80000000u, {emission, particle}), 0, false},
    };
    std::vector<uint32_t> children;
    for (const Case& c : cases) {
        children.push_back(c.m_Emitter);
        children.push_back(emission); // not an emitter: ignored
    }
    Loaded loaded = LoadRoot(file, file.Add("Effect", {Children(children)}));
    midp::ReferenceCountedPointer<CachedParticleEffect> cached =
        ParticleLoader::DeserializeCachedEffect(loaded.m_Root, 1.0f, nullptr);
    EXPECT_EQ(cached->GetReferenceCount(), 1);
    // The 18 children are nine emitters and nine stray definitions, and only the emitters are
    // counted.
    ASSERT_EQ(cached->m_Emitters.size(), std::size(cases));

    midp::ReferenceCountedPointer<ParticleEffect> effect = ParticleLoader::CreateParticleEffect(cached);
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->GetReferenceCount(), 1);
    ASSERT_EQ(effect->GetEmitterCount(), int(std::size(cases)));
    // Broken emitters have a submesh too, so submesh i belongs to emitter i.
    ASSERT_EQ(effect->GetSubmeshCount(), int(std::size(cases)));
    // Sum of the vertices of the emitters before the current one. Three particles of four vertices
    // give 12 for each working emitter, so the offsets run 0, 12, 24, 36 and then stay at 48.
    int vertices = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const Emitter* made = effect->GetEmitter(int(i));
        ASSERT_TRUE(made) << c.m_What;
        // The type is kept as written even when it is unknown, as with 3.
        EXPECT_EQ(made->GetParticleType(), c.m_Type) << c.m_What;
        EXPECT_EQ(made->GetParticles() != nullptr, c.m_Particles) << c.m_What;
        EXPECT_EQ(effect->GetVertexOffset(int(i)), vertices) << c.m_What;
        // Without particles there is nothing to draw, and the index buffer of that submesh is
        // null.
        EXPECT_EQ(effect->GetIndexBuffer(int(i)) != nullptr, c.m_Particles) << c.m_What;
        vertices += c.m_Particles ? 12 : 0;
    }
    EXPECT_EQ(effect->GetVertexBuffer()->GetVertexCount(), vertices);
    // The broken emitters stay empty while the others emit.
    for (int time = 0; time <= 1000; time += 100)
        Step(effect, time);
    for (size_t i = 0; i < std::size(cases); ++i) {
        // GetParticles returns null for the broken emitters, so they have to be skipped here.
        if (cases[i].m_Particles) {
            EXPECT_GT(effect->GetEmitter(int(i))->GetParticles()->GetActiveParticleCount(), 0) << cases[i].m_What;
        }
    }
}

} // namespace
} // namespace particles
