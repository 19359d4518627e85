// Effect nodes: the shared vertex buffer and its offsets, mask coordinates,
// the 16-bit index limit, world-space and local simulation through the
// renderer's pre-render call, and an effect file written with the
// chunked-format writer loaded and simulated over frames.
#include "qf/particles/ParticleEffect.h"

#include "qf/particles/ParticleLoader.h"
#include "qf/particles/ParticleTestSupport.h"
#include "qf/particles/QuadParticles.h"

#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace particles {
namespace {

using namespace particles::test;

// The typed null selects the overload that takes a float pointer.
m3g::VertexArray* Positions(const ParticleEffect* effect)
{
    return effect->GetVertexBuffer()->GetPositions(static_cast<float*>(nullptr));
}

// Both particle types use four vertices a particle, so ten quads and five cylinders make 40 + 20 =
// 60 vertices, and the second emitter starts at 40.
TEST(ParticleEffect, EmittersShareOneVertexBuffer)
{
    // Kept in a variable so that its appearance can be compared below with the one the effect
    // draws with.
    midp::ReferenceCountedPointer<ParticleMode> first = LivingMode(1000.0f);
    midp::ReferenceCountedPointer<ParticleEffect> effect =
        MakeEffect({{Emitter::TYPE_QUADS, 10, first, StraightEmission(10.0f, 1.0f)},
                    {Emitter::TYPE_CYLINDERS, 5, LivingMode(1000.0f), StraightEmission(10.0f, 1.0f)}});
    const m3g::VertexBuffer* buffer = effect->GetVertexBuffer();
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->GetVertexCount(), 60);
    EXPECT_EQ(effect->GetVertexOffset(0), 0);
    EXPECT_EQ(effect->GetVertexOffset(1), 40);
    EXPECT_EQ(Positions(effect)->GetComponentCount(), 4);
    EXPECT_EQ(buffer->GetColors()->GetComponentType(), m3g::VertexArray::BYTE);
    EXPECT_EQ(buffer->GetTexCoords(0, static_cast<float*>(nullptr))->GetVertexCount(), 60);
    // No emitter has a mask texture.
    EXPECT_EQ(buffer->GetTexCoords(1, static_cast<float*>(nullptr)), nullptr);

    ASSERT_EQ(effect->GetSubmeshCount(), 2);
    // The indices count from the start of the shared buffer, so the second emitter's first index
    // equals its vertex offset.
    EXPECT_EQ(effect->GetIndexBuffer(1)->GetIndices()[0], 40);
    // The submesh and the geometry must hold the same object; a copy would not follow the geometry
    // when the number of primitives to draw changes.
    EXPECT_EQ(effect->GetIndexBuffer(1),
              static_cast<QuadParticles*>(effect->GetEmitter(1)->GetParticles())->GetIndexBuffer());
    // Each emitter draws with the appearance of its own copy of the mode.
    EXPECT_EQ(effect->GetAppearance(0), effect->GetEmitter(0)->GetParticleMode()->m_Appearance.get());
    // The emitter copied the mode, so the appearance passed in is not the one in use.
    EXPECT_NE(effect->GetAppearance(0), first->m_Appearance.get());
    EXPECT_EQ(effect->GetEmitter(0)->GetRandom(), effect->GetRandom());
    EXPECT_EQ(effect->GetEmitter(1)->GetRandom(), effect->GetRandom());
}

// Only the second emitter has a mask, yet the array spans both emitters: (1 + 2) particles of four
// vertices are 12.
TEST(ParticleEffect, MaskCoordinatesAreWrittenForEverySlot)
{
    midp::ReferenceCountedPointer<ParticleMode> masked = LivingMode(1000.0f);
    masked->m_Appearance->SetTexture(1, new m3g::Texture2D(new m3g::Image2D(m3g::Image2D::RGBA, 4, 4)));
    midp::ReferenceCountedPointer<ParticleEffect> effect =
        MakeEffect({{Emitter::TYPE_QUADS, 1, LivingMode(1000.0f), StraightEmission(10.0f, 1.0f)},
                    {Emitter::TYPE_QUADS, 2, masked, StraightEmission(10.0f, 1.0f)}});
    const m3g::VertexArray* mask = effect->GetVertexBuffer()->GetTexCoords(1, static_cast<float*>(nullptr));
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->GetVertexCount(), 12);
    // Two coordinates for each of the four vertices of a quad: (0, 0), (1, 0), (0, 1) and (1, 1).
    const std::vector<float> corners = {0, 0, 1, 0, 0, 1, 1, 1};
    // The single quad of the first emitter takes vertices 0 to 3, so the two masked slots begin at
    // vertices 4 and 8. No step has run yet, so the values must come from building the effect.
    for (int slot = 0; slot < 2; ++slot)
        EXPECT_EQ(Floats(mask, 4 + 4 * slot, 4), corners) << "slot " << slot;
}

// The first emitter fills all 65536 vertices with 16384 quads. The second needs four more and
// loses its particles in the effect, while the third asks for 16385 slots and is refused by the
// emitter itself.
TEST(ParticleEffect, EmittersPastTheIndexRangeGetNoParticles)
{
    midp::ReferenceCountedPointer<ParticleEffect> effect =
        MakeEffect({{Emitter::TYPE_QUADS, Emitter::s_MaxParticleCount, LivingMode(10.0f), StraightEmission(1.0f, 1.0f)},
                    {Emitter::TYPE_QUADS, 1, LivingMode(10.0f), StraightEmission(1.0f, 1.0f)},
                    {Emitter::TYPE_QUADS, Emitter::s_MaxParticleCount + 1, LivingMode(10.0f),
                     StraightEmission(1.0f, 1.0f)}});
    // Neither of the refused emitters adds to the vertex count.
    EXPECT_EQ(effect->GetVertexBuffer()->GetVertexCount(), 65536);
    EXPECT_TRUE(effect->GetEmitter(0)->GetParticles());
    EXPECT_FALSE(effect->GetEmitter(1)->GetParticles());
    EXPECT_FALSE(effect->GetEmitter(2)->GetParticles());
    // The submesh still exists, so later emitters keep their numbers, but it has nothing to draw.
    EXPECT_EQ(effect->GetIndexBuffer(1), nullptr);
    // A quad has six indices, and the last index of the last quad is the largest value that 16
    // bits can hold.
    EXPECT_EQ(effect->GetIndexBuffer(0)->GetIndices()[6 * Emitter::s_MaxParticleCount - 1], 65535);
    // Stepping also shows that emitters without particles are passed over during the simulation.
    for (int time : {0, 1000, 2000})
        Step(effect, time);
    EXPECT_EQ(effect->GetEmitter(0)->GetParticles()->GetActiveParticleCount(), 1);
}

// Runs one particle through two frames, at 0 and at 1000 ms, and compares its place with values
// worked out by hand for both kinds of space.
TEST(ParticleEffect, PreRenderSimulatesInWorldOrLocalSpace)
{
    struct Case {
        const char* m_What;
        bool m_WorldSpace;
        // Height of the emitter inside the effect. The quarter turn carries (0, 2, 0) to (-2, 0,
        // 0), so in world space the particle starts at x = 5 - 2 = 3.
        float m_EmitterY;
        // Where the particle starts, and where it is after one second of
        // acceleration (0, -10, 0).
        std::vector<float> m_Start;
        // The particle moves ten units, since the speed gained in the one-second step counts for
        // the whole step. In world space (0, -10, 0) turns to (10, 0, 0), so x goes from 5 to 15;
        // in local space the inverse turn gives (-10, 0, 0).
        std::vector<float> m_After;
    };
    // The world transform translates by (5, 0, 0) and turns a quarter
    // about z. In world space particles start at their world place and the
    // acceleration turns with the effect; in the effect's own space they
    // start at the emitter and the acceleration is brought in by the
    // inverse of the world transform.
    const Case cases[] = {
        {"world space", true, 0.0f, {5, 0, 0}, {15, 0, 0}},
        {"world space, emitter raised", true, 2.0f, {3, 0, 0}, {13, 0, 0}},
        {"local space", false, 0.0f, {0, 0, 0}, {-10, 0, 0}},
        {"local space, emitter raised", false, 2.0f, {0, 2, 0}, {-10, 2, 0}},
    };
    for (const Case& c : cases) {
        midp::ReferenceCountedPointer<EmissionMode> emission = StraightEmission(1000.0f, 0.0f);
        emission->m_Burst = true;
        emission->m_BurstDelay = 1;
        const float gravity[3] = {0.0f, -10.0f, 0.0f};
        emission->SetAcceleration(gravity);
        // With one slot, particle 0 is the particle looked at in both frames.
        midp::ReferenceCountedPointer<ParticleEffect> effect =
            MakeEffect({{Emitter::TYPE_QUADS, 1, LivingMode(100000.0f), emission}});
        effect->SetUseWorldSpaceTransform(c.m_WorldSpace);
        // Set after the effect has been built, so the emitter's placement has to be read during
        // the simulation and not in the constructor.
        effect->GetEmitter(0)->SetTranslation(0.0f, c.m_EmitterY, 0.0f);
        m3g::Transform world;
        // Translation first and rotation second means that a point is turned about the effect's
        // origin and then moved.
        world.PostTranslate(5.0f, 0.0f, 0.0f);
        world.PostRotate(90.0f, 0.0f, 0.0f, 1.0f);
        m3g::Transform camera;
        camera.PostTranslate(0.0f, 0.0f, 30.0f);

        // Animate only stores the time; the particle appears in the PreRender call that follows.
        effect->Animate(0);
        effect->PreRender(&camera, nullptr, world.GetMatrix());
        const Particles* particles = effect->GetEmitter(0)->GetParticles();
        ASSERT_TRUE(particles->IsAlive(0)) << c.m_What;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(particles->GetPosition(0)[k], c.m_Start[size_t(k)], 1e-4f) << c.m_What << " start " << k;
        // Column 3 holds the translation. It stays 5 for the raised emitter as well, because the
        // emitter receives the effect's matrix without its own offset.
        EXPECT_EQ(effect->GetEmitter(0)->GetWorldTransform()->GetMatrix()[3][0], 5.0f) << c.m_What;

        effect->Animate(1000);
        EXPECT_EQ(effect->GetCurrentTime(), 1000) << c.m_What;
        // This overload takes no matrix, so the frame depends on the world transform set by the
        // first call still being there.
        effect->PreRender(&camera, nullptr);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(particles->GetPosition(0)[k], c.m_After[size_t(k)], 1e-4f) << c.m_What << " after " << k;
    }
}

// The file as the game's model manager reads it: a root whose first child
// is the "Effect", of two emitters.
std::shared_ptr<qf::serialization_old::DeserializationEngine> WriteSparkles(EffectFile& file)
{
    // Objects are written from the leaves upwards, because a parent needs the numbers that Add
    // returned for its children.
    const uint32_t keyframe0 = file.Add("Keyframe", {U("Time", 0), F("R", 1), F("G", 1), F("B", 0), F("A", 1)});
    const uint32_t keyframe1 = file.Add("Keyframe", {U("Time", 1000), F("R", 1), F("G", 0), F("B", 0), F("A", 0)});
    // Between the two keyframes the curve is linear: at time 500 green and alpha are both 0.5.
    const uint32_t colour = file.Add("ColourKeyframeSequence", {B("LinearInterpolate", true), Children({keyframe0, keyframe1})});
    // A stepped curve with one keyframe is a fixed size. Loaded at scale 2 the amount 0.4 becomes
    // 0.8.
    const uint32_t size = file.Add("UniformScaleKeyframeSequence",
                                   {B("LinearInterpolate", false), Children({file.Add("Keyframe", {U("Time", 0), F("Amount", 0.4f)})})});
    const uint32_t emission =
        file.Add("EmissionDefinition", {F("EmissionRate", 40.0f), F("EmissionRadius", 1.0f), F("InitialSpeed", 3.0f),
                                        F("InitialSpeedDeviation", 1.0f), F("EmissionAngle", 20.0f),
                                        F("EmissionAngleDeviation", 15.0f), Fs("Acceleration", {0, -9.8f, 0})});
    // The lifetimes are stored in seconds and loaded in milliseconds: 0.8 becomes 800 and the
    // deviation 0.2 becomes 200.
    const uint32_t particle = file.Add("ParticleDefinition",
                                       {F("MeanLifetime", 0.8f), F("LifetimeDeviation", 0.2f), F("InitialRotationDeviation", 180.0f),
                                        B("Sorted", true), U("BlendMode", 65), S("TextureFile", "spark.m3g"),
                                        Children({colour, size})});
    const uint32_t sparks = file.Add("Emitter", {U("ParticleType", 0), U("ParticleCount", 24), Children({emission, particle})});
    // Uses the same two definitions in the opposite order, which works because the loader picks
    // them by type name and not by position.
    const uint32_t streaks = file.Add("Emitter", {U("ParticleType", 2), U("ParticleCount", 8), Children({particle, emission})});
    const uint32_t effect = file.Add("Effect", {Children({sparks, streaks})});
    return file.Load(file.Add("Root", {Children({effect})}));
}

// The vertex data of 90 frames of an effect placed with a seed.
std::vector<float> Simulate(const CachedParticleEffect* cached, long long seed, std::vector<int>* drawn = nullptr)
{
    // Each call makes a new effect, so two runs share the cached definition and no simulation
    // state.
    midp::ReferenceCountedPointer<ParticleEffect> effect = ParticleLoader::CreateParticleEffect(cached);
    // Has to come before the first PreRender; particles drawn from the clock seed would differ
    // between runs.
    effect->GetRandom()->SetSeed(seed);
    m3g::Transform world;
    world.PostTranslate(1.0f, 0.0f, -4.0f);
    m3g::Transform camera;
    camera.PostTranslate(0.0f, 2.0f, 10.0f);
    effect->Animate(0);
    for (int frame = 0; frame < 90; ++frame) {
        // Steps of 33 ms, the last at 89 * 33 = 2937 ms, which is several particle lifetimes.
        effect->Animate(frame * 33);
        effect->PreRender(&camera, nullptr, world.GetMatrix());
        if (drawn) {
            // Two triangles make one particle. The entries alternate, with the first emitter at
            // even places and the second at odd ones.
            drawn->push_back(effect->GetIndexBuffer(0)->GetPrimitiveCount() / 2);
            drawn->push_back(effect->GetIndexBuffer(1)->GetPrimitiveCount() / 2);
        }
    }
    // Reads the positions once, after the last frame. They depend on all the frames before, so a
    // difference in an earlier frame normally shows here too.
    return Floats(Positions(effect), 0, effect->GetVertexBuffer()->GetVertexCount());
}

TEST(ParticleEffect, EffectFileLoadsAndSimulatesOverFrames)
{
    EffectFile file;
    std::shared_ptr<qf::serialization_old::DeserializationEngine> engine = WriteSparkles(file);
    ASSERT_TRUE(engine);
    const vnstl::vector<qf::serialization_old::Deserializer> children = engine->GetRoot().GetStructArray(L"Children");
    ASSERT_FALSE(children.empty());
    ASSERT_EQ(children[0].GetTypeName(), L"Effect");
    // The loader takes a reference it may change, and the vector is const, so a copy is passed.
    qf::serialization_old::Deserializer effectDefinition = children[0];
    // Scale 2 makes the effect of the factor visible in the values, and without a cache the
    // texture is looked up directly.
    midp::ReferenceCountedPointer<CachedParticleEffect> cached =
        ParticleLoader::DeserializeCachedEffect(effectDefinition, 2.0f, nullptr);
    ASSERT_EQ(cached->m_Emitters.size(), 2u);
    EXPECT_EQ(cached->m_Emitters[1].m_ParticleType, 2u);
    // The stored speed 3 times the scale 2.
    EXPECT_EQ(cached->m_Emitters[0].m_EmissionMode->m_InitialSpeed, 6.0f);
    // The texture is not there: its unit stays empty and the effect still runs.
    EXPECT_EQ(cached->m_Emitters[0].m_ParticleMode->m_Appearance->GetTexture(0), nullptr);

    std::vector<int> drawn;
    const std::vector<float> vertices = Simulate(cached, 42, &drawn);
    // Four components for four vertices in each of 32 slots, 512 values, whether or not a slot is
    // in use.
    ASSERT_EQ(vertices.size(), size_t(4 * 4 * (24 + 8)));
    for (float value : vertices)
        ASSERT_TRUE(std::isfinite(value));
    // 40 a second for about 0.8 s of life: the emitters fill up and stay busy.
    int most = 0;
    // Steps by two to look at the first emitter only.
    for (size_t k = 0; k < drawn.size(); k += 2)
        most = std::max(most, drawn[k]);
    // At 40 a second and 0.8 s of life about 32 particles would be alive at once, so the 24 slots
    // are the limit.
    EXPECT_GE(most, 20);
    EXPECT_LE(most, 24);
    // The last entry belongs to the second emitter, which has eight slots.
    EXPECT_GT(drawn.back(), 0);
    EXPECT_LE(drawn.back(), 8);

    // One seed gives one sequence of particles; another seed another.
    EXPECT_EQ(Simulate(cached, 42), vertices);
    // Guards against the equality above holding merely because the seed has no influence.
    EXPECT_NE(Simulate(cached, 43), vertices);
}

} // namespace
} // namespace particles
