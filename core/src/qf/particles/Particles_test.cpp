// The particle simulation over frames with a fixed seed: emission pacing,
// bursts, retirement, motion under acceleration, lifetimes and the
// camera-distance order of sorted emitters.
#include "qf/particles/Particles.h"

#include "qf/particles/ParticleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace particles {
namespace {

using namespace particles::test;

// Drives whole effects through lists of times and checks which slots live, where the particles are
// and what was written. MakeEffect builds an effect from particle and emission modes, Step
// advances it to a time, and the results are read back through the emitter's Particles or the
// vertex buffer. The first step at 0 starts the clock and creates nothing, except in a burst with
// a delay, which already fills its slots there.
TEST(Particles, EmissionFollowsTheRateAndTheBurst)
{
    struct Case {
        const char* m_What;
        int m_Count;
        float m_Lifetime;
        std::function<void(EmissionMode&)> m_Setup;
        std::vector<int> m_Times;
        std::vector<int> m_Alive;
    };
    const Case cases[] = {
        // Two whole periods of 100 ms per update; the remaining 50 ms are dropped.
        {"rate 10", 10, 100000.0f, [](EmissionMode&) {}, {0, 250, 500, 750}, {0, 2, 4, 6}},
        {"rate 0", 10, 100000.0f, [](EmissionMode& m) { m.m_EmissionRate = 0.0f; }, {0, 250, 5000}, {0, 0, 0}},
        {"slots run out", 3, 100000.0f, [](EmissionMode&) {}, {0, 250, 500}, {0, 2, 3}},
        // The last emission time lies 2000 ms ahead and the distance counts as elapsed.
        {"burst after a delay",
         5,
         50.0f,
         [](EmissionMode& m) {
             // At rate 1000 a period is 1 ms, so 2000 ms pay for all five slots at time 0, and the
             // births fall exactly on 0. At 100 the age is past the life of 50 and all retire; a
             // burst does not refill them.
             m.m_EmissionRate = 1000.0f;
             m.m_Burst = true;
             m.m_BurstDelay = 2;
         },
         {0, 10, 100, 3000, 6000},
         {5, 5, 0, 0, 0}},
        {"burst without delay",
         5,
         100000.0f,
         [](EmissionMode& m) {
             // No time is due at 0, so nothing is born. Then 3 ms pay for three births, 1 ms for
             // the fourth, and 96 ms for the one slot still unused.
             m.m_EmissionRate = 1000.0f;
             m.m_Burst = true;
         },
         {0, 3, 4, 100, 200},
         {0, 3, 4, 5, 5}},
    };
    for (const Case& c : cases) {
        midp::ReferenceCountedPointer<EmissionMode> emission = StraightEmission(10.0f, 1.0f);
        c.m_Setup(*emission);
        midp::ReferenceCountedPointer<ParticleEffect> effect =
            MakeEffect({{Emitter::TYPE_QUADS, c.m_Count, LivingMode(c.m_Lifetime), emission}});
        for (size_t k = 0; k < c.m_Times.size(); ++k) {
            Step(effect, c.m_Times[k]);
            EXPECT_EQ(AliveCount(effect->GetEmitter(0)), c.m_Alive[k]) << c.m_What << " at " << c.m_Times[k];
            // This count comes from the index buffer, so it also checks that as many quads were
            // written as there are living slots.
            EXPECT_EQ(effect->GetEmitter(0)->GetParticles()->GetActiveParticleCount(), c.m_Alive[k]) << c.m_What;
        }
    }
}

TEST(Particles, NothingIsEmittedWhileTheEmitterIsOff)
{
    midp::ReferenceCountedPointer<ParticleEffect> effect =
        MakeEffect({{Emitter::TYPE_QUADS, 4, LivingMode(100000.0f), StraightEmission(10.0f, 1.0f)}});
    // Left on, this emitter would have two particles at 250 and four at 500.
    effect->GetEmitter(0)->SetEmitting(false);
    for (int time : {0, 250, 500})
        Step(effect, time);
    EXPECT_EQ(AliveCount(effect->GetEmitter(0)), 0);
}

TEST(Particles, ARetiredSlotIsFilledFromTheUpdateAfter)
{
    midp::ReferenceCountedPointer<ParticleEffect> effect =
        MakeEffect({{Emitter::TYPE_QUADS, 1, LivingMode(100.0f), StraightEmission(1000.0f, 1.0f)}});
    Particles* particles = effect->GetEmitter(0)->GetParticles();
    Step(effect, 0);
    EXPECT_FALSE(particles->IsAlive(0));
    Step(effect, 10);
    ASSERT_TRUE(particles->IsAlive(0));
    const float birth = particles->GetBirthTime(0);
    EXPECT_GE(birth, 0.0f);
    EXPECT_LE(birth, 10.0f);
    EXPECT_EQ(particles->GetLife(0), 100.0f);
    // The birth lies between 0 and 10, so the age is at least 190 and past the life of 100. The
    // slot was alive when this update reached it, so it is not refilled in the same pass.
    Step(effect, 200);
    EXPECT_FALSE(particles->IsAlive(0));
    EXPECT_EQ(particles->GetActiveParticleCount(), 0);
    // One millisecond after the last emission time of 200 is a whole period at rate 1000, so the
    // slot is filled again.
    Step(effect, 201);
    EXPECT_TRUE(particles->IsAlive(0));
    EXPECT_NE(particles->GetBirthTime(0), birth);
}

// One particle born exactly at 0 (a burst: the previous time is the
// current one), standing still at the origin.
midp::ReferenceCountedPointer<ParticleEffect> BornAtZero(midp::ReferenceCountedPointer<ParticleMode> mode,
                                                         const float* acceleration)
{
    midp::ReferenceCountedPointer<EmissionMode> emission = StraightEmission(1000.0f, 0.0f);
    emission->m_Burst = true;
    // With no delay the first update would have 0 ms due and create nothing; a delay of 1 gives
    // 1000 ms, more than enough for the single slot.
    emission->m_BurstDelay = 1;
    emission->SetAcceleration(acceleration);
    return MakeEffect({{Emitter::TYPE_QUADS, 1, mode, emission}});
}

TEST(Particles, AccelerationMovesAParticleFromRest)
{
    const float gravity[3] = {0.0f, -10.0f, 0.0f};
    midp::ReferenceCountedPointer<ParticleEffect> effect = BornAtZero(LivingMode(100000.0f), gravity);
    Particles* particles = effect->GetEmitter(0)->GetParticles();
    Step(effect, 0);
    ASSERT_TRUE(particles->IsAlive(0));
    EXPECT_EQ(particles->GetBirthTime(0), 0.0f);
    Step(effect, 1000);
    EXPECT_EQ(std::vector<float>(particles->GetPosition(0), particles->GetPosition(0) + 4),
              std::vector<float>({0.0f, -10.0f, 0.0f, 1.0f}));
    EXPECT_EQ(std::vector<float>(particles->GetVelocity(0), particles->GetVelocity(0) + 3),
              std::vector<float>({0.0f, -10.0f, 0.0f}));
    EXPECT_FLOAT_EQ(particles->GetFrameStep(), 1.0f);
}

TEST(Particles, LifetimeBelowOneMillisecondIsRaisedToOne)
{
    midp::ReferenceCountedPointer<ParticleMode> mode = LivingMode(0.0f);
    midp::ReferenceCountedPointer<ParticleEffect> effect = BornAtZero(mode, nullptr);
    Particles* particles = effect->GetEmitter(0)->GetParticles();
    Step(effect, 0);
    EXPECT_EQ(particles->GetLife(0), 1.0f);
    // An age equal to the life still counts as alive; 2 ms is past it, and the burst keeps the
    // slot from being filled again.
    Step(effect, 1);
    EXPECT_TRUE(particles->IsAlive(0));
    Step(effect, 2);
    EXPECT_FALSE(particles->IsAlive(0));
}

TEST(Particles, SortedEmitterWritesTheNearestFirst)
{
    midp::ReferenceCountedPointer<ParticleMode> mode = LivingMode(100000.0f);
    // Must be set before the effect is made, because the Particles constructor allots the sort
    // list only when it finds this flag.
    mode->m_Sorted = true;
    midp::ReferenceCountedPointer<EmissionMode> emission = StraightEmission(1000.0f, 0.0f);
    emission->m_Burst = true;
    emission->m_BurstDelay = 1;
    emission->m_EmissionRadius = 5.0f;
    midp::ReferenceCountedPointer<ParticleEffect> effect = MakeEffect({{Emitter::TYPE_QUADS, 8, mode, emission}});
    m3g::Transform camera;
    camera.PostTranslate(0.0f, 0.0f, 20.0f);
    Step(effect, 0, camera);

    Particles* particles = effect->GetEmitter(0)->GetParticles();
    ASSERT_EQ(particles->GetSortedCount(), 8);
    EXPECT_EQ(particles->GetActiveParticleCount(), 8);
    // The centre of each written quad is its particle's position.
    const std::vector<float> corners = Floats(effect->GetVertexBuffer()->GetPositions(static_cast<float*>(nullptr)), 0, 32);
    float previous = -1.0f;
    for (int j = 0; j < 8; ++j) {
        float centre[3] = {0.0f, 0.0f, 0.0f};
        // The corners are the centre plus and minus two axes, so the axes cancel in the average.
        // Each quad takes 16 floats, four per corner.
        for (int v = 0; v < 4; ++v)
            for (int k = 0; k < 3; ++k)
                centre[k] += corners[size_t(16 * j + 4 * v + k)] / 4.0f;
        const float distance = centre[0] * centre[0] + centre[1] * centre[1] + (20.0f - centre[2]) * (20.0f - centre[2]);
        EXPECT_GE(distance, previous - 1e-3f) << "slot " << j;
        previous = distance;
        EXPECT_NEAR(centre[2], particles->GetPosition(particles->GetSortedList()[j].m_Index)[2], 1e-4f);
    }
}

} // namespace
} // namespace particles
