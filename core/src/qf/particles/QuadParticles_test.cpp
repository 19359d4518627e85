// Particle geometry: index buffers, the corners of quads and cylinders
// (including a cylinder seen end-on), velocity scaling, spin, colours and
// texture rectangles as written into the vertex buffer.
#include "qf/particles/QuadParticles.h"

#include "qf/particles/BicolourQuadParticles.h"
#include "qf/particles/CylinderParticles.h"
#include "qf/particles/ParticleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace particles {
namespace {

using namespace particles::test;

// Positions zeroed, so that a test sees which vertices were written.
midp::ReferenceCountedPointer<m3g::VertexBuffer> MakeBuffer(int vertices)
{
    midp::ReferenceCountedPointer<m3g::VertexBuffer> buffer(new m3g::VertexBuffer());
    m3g::VertexArray* positions = new m3g::VertexArray(vertices, 4, m3g::VertexArray::FLOAT);
    // Four floats a vertex, so MakeBuffer(12) fills 48 zeros. The zero w helps as well: a written
    // corner carries w = 1, so a stray write shows up even if its corner happens to lie at the
    // origin.
    const std::vector<float> zeros(size_t(4 * vertices), 0.0f);
    positions->Set(0, vertices, zeros.data());
    // Scale 1 and a null bias leave the stored floats equal to the coordinates themselves, so a
    // test can compare them with plain numbers.
    buffer->SetPositions(positions, 1.0f, static_cast<const float*>(nullptr));
    // Colours and texture coordinates are given no values here, so a test should compare only the
    // vertices that a geometry has written.
    buffer->SetColors(new m3g::VertexArray(vertices, 4, m3g::VertexArray::BYTE));
    buffer->SetTexCoords(0, new m3g::VertexArray(vertices, 2, m3g::VertexArray::FLOAT), 1.0f,
                         static_cast<const float*>(nullptr));
    return buffer;
}

// Turns an emitter type into its geometry class; a type without a case of its own falls back to
// plain quads. The emitter is null because the tests that use this helper call the geometry
// directly instead of running a simulation, so whatever they exercise has to work without one.
midp::ReferenceCountedPointer<QuadParticles> MakeGeometry(int type, int count, ParticleMode* mode)
{
    switch (type) {
    case Emitter::TYPE_CYLINDERS:
        return new CylinderParticles(count, mode, nullptr);
    case Emitter::TYPE_BICOLOUR_QUADS:
        return new BicolourQuadParticles(count, mode, nullptr);
    default:
        return new QuadParticles(count, mode, nullptr);
    }
}

// Three particles need 3 × 4 = 12 vertices and 3 × 2 = 6 triangles. The offset of 8 stands for
// vertices of other emitters placed earlier in a shared buffer, and it has to be added to each
// index.
TEST(QuadParticles, IndexBufferCoversEverySlotFromTheOffset)
{
    midp::ReferenceCountedPointer<ParticleMode> mode = LivingMode(1.0f);
    midp::ReferenceCountedPointer<QuadParticles> quads = MakeGeometry(Emitter::TYPE_QUADS, 3, mode);
    EXPECT_EQ(quads->GetVertexCount(), 12);
    midp::ReferenceCountedPointer<m3g::IndexBuffer> indices = quads->CreateIndexBuffer(8);
    EXPECT_EQ(indices->GetPrimitiveType(), m3g::IndexBuffer::TRIANGLES);
    EXPECT_EQ(indices->GetPrimitiveCount(), 6);
    // A new index buffer counts as full: 6 triangles at two a particle give 3.
    EXPECT_EQ(quads->GetActiveParticleCount(), 3);
    const midp::array<unsigned short>& stored = indices->GetIndices();
    // Slot 0 starts at vertex 8 and uses its corners in the order 0, 2, 1 and 1, 2, 3, so both
    // triangles share the edge between corners 1 and 2 and wind the same way. Each further slot
    // repeats the pattern 4 higher.
    EXPECT_EQ(std::vector<int>(stored.Data(), stored.Data() + stored.Length()),
              std::vector<int>({8, 10, 9, 9, 10, 11, 12, 14, 13, 13, 14, 15, 16, 18, 17, 17, 18, 19}));
}

// Runs a table of modes, motions and cameras through UpdateParticle and compares the four written
// corners with offsets from the particle's position. Each case gets a fresh mode, geometry and
// buffer, so no case can see what another has written.
TEST(QuadParticles, CornersOfQuadsAndCylinders)
{
    m3g::Transform none;
    m3g::Transform turned;
    // A quarter turn about z maps (x, y) to (-y, x). Corner 0 of the unit quad, (0.5, -0.5),
    // therefore moves to (0.5, 0.5), the first corner expected in the turned-camera case.
    turned.PostRotate(90.0f, 0.0f, 0.0f, 1.0f);
    m3g::Transform cameraAbove;
    cameraAbove.PostTranslate(0.0f, 0.0f, 10.0f);
    struct Case {
        const char* m_What;
        int m_Type;
        std::function<void(ParticleMode&)> m_Setup;
        std::vector<float> m_Position;
        std::vector<float> m_Velocity;
        const m3g::Transform* m_Camera;
        // x and y (and z) offsets of the four corners from the position.
        std::vector<float> m_Corners;
    };
    const auto plain = [](ParticleMode&) {};
    // Builds a setup function for one scaling mode. The inner lambda must capture the factor by
    // value, since it runs in the case loop, long after this call has returned. With the cutoff at
    // 2, a speed of 1 gives a ratio of 0.5: factor 1 shrinks the half extent 0.5 to 0.25, factor 2
    // squares the ratio and gives 0.125, and factor 0 turns scaling off.
    const auto scaling = [](uint32_t factor) {
        return [factor](ParticleMode& m) {
            m.m_VelocityScalingFactor = factor;
            m.m_VelocityScalingCutoff = 2.0f;
        };
    };
    // The corners for half axes A = (0, -0.5, 0) and B = (-0.5, 0, 0), in the order WritePositions
    // uses. Corner 0 is P + A - B = (0.5, -0.5), corner 1 is P + A + B = (-0.5, -0.5), and corners
    // 2 and 3 mirror them in y.
    const std::vector<float> unit = {0.5f, -0.5f, 0, -0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0};
    // Sampled sizes act as half extents, so size 2 by 1 reaches from -2 to 2 in x and from -1 to 1
    // in y; a curve with one component serves both. For a cylinder only the direction of the
    // velocity shapes the long axis: speed 2 without scaling still gives 0.5. At rest there is no
    // direction, so that axis is zero and the corners collapse in pairs onto a line.
    const Case cases[] = {
        {"quad without size", Emitter::TYPE_QUADS, plain, {1, 2, 3}, {0, 0, 0}, nullptr, unit},
        {"quad of size 2 by 1",
         Emitter::TYPE_QUADS,
         [](ParticleMode& m) { m.m_Size = Constant({2.0f, 1.0f}); },
         {0, 0, 0},
         {0, 0, 0},
         nullptr,
         {2, -1, 0, -2, -1, 0, 2, 1, 0, -2, 1, 0}},
        {"quad of uniform size 3",
         Emitter::TYPE_QUADS,
         [](ParticleMode& m) { m.m_Size = Constant({3.0f}); },
         {0, 0, 0},
         {0, 0, 0},
         nullptr,
         {3, -3, 0, -3, -3, 0, 3, 3, 0, -3, 3, 0}},
        {"quad facing a turned camera",
         Emitter::TYPE_QUADS,
         plain,
         {0, 0, 0},
         {0, 0, 0},
         &turned,
         {0.5f, 0.5f, 0, 0.5f, -0.5f, 0, -0.5f, 0.5f, 0, -0.5f, -0.5f, 0}},
        {"linear scaling below the cutoff", Emitter::TYPE_QUADS, scaling(1), {0, 0, 0}, {1, 0, 0}, nullptr,
         {0.25f, -0.25f, 0, -0.25f, -0.25f, 0, 0.25f, 0.25f, 0, -0.25f, 0.25f, 0}},
        {"squared scaling below the cutoff", Emitter::TYPE_QUADS, scaling(2), {0, 0, 0}, {0, 1, 0}, nullptr,
         {0.125f, -0.125f, 0, -0.125f, -0.125f, 0, 0.125f, 0.125f, 0, -0.125f, 0.125f, 0}},
        {"scaling at the cutoff", Emitter::TYPE_QUADS, scaling(1), {0, 0, 0}, {0, 0, 2}, nullptr, unit},
        {"scaling off", Emitter::TYPE_QUADS, scaling(0), {0, 0, 0}, {1, 0, 0}, nullptr, unit},
        {"cylinder along its velocity", Emitter::TYPE_CYLINDERS, plain, {0, 0, 0}, {0, 2, 0}, &cameraAbove, unit},
        {"cylinder scaled by its speed", Emitter::TYPE_CYLINDERS, scaling(1), {0, 0, 0}, {0, 1, 0}, &cameraAbove,
         {0.25f, -0.25f, 0, -0.25f, -0.25f, 0, 0.25f, 0.25f, 0, -0.25f, 0.25f, 0}},
        // Straight at the camera the cross product vanishes: the camera's x
        // axis stands in, and nothing becomes NaN.
        {"cylinder moving at the camera", Emitter::TYPE_CYLINDERS, plain, {0, 0, 0}, {0, 0, 3}, &cameraAbove,
         {0.5f, 0, -0.5f, -0.5f, 0, -0.5f, 0.5f, 0, 0.5f, -0.5f, 0, 0.5f}},
        {"cylinder standing still", Emitter::TYPE_CYLINDERS, plain, {0, 0, 0}, {0, 0, 0}, &cameraAbove,
         {0.5f, 0, 0, -0.5f, 0, 0, 0.5f, 0, 0, -0.5f, 0, 0}},
        {"cylinder at the camera's position", Emitter::TYPE_CYLINDERS, plain, {0, 0, 10}, {0, 2, 0}, &cameraAbove,
         {0.5f, -0.5f, 0, -0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0}},
    };
    for (const Case& c : cases) {
        // The setup changes the mode, so it is made anew for each case and set up before the
        // geometry is built on it.
        midp::ReferenceCountedPointer<ParticleMode> mode = LivingMode(1.0f);
        c.m_Setup(*mode);
        midp::ReferenceCountedPointer<QuadParticles> geometry = MakeGeometry(c.m_Type, 2, mode);
        // Room for the 4 vertices before the emitter's offset plus its two slots of 4, which makes
        // 12.
        midp::ReferenceCountedPointer<m3g::VertexBuffer> buffer = MakeBuffer(12);
        float position[4] = {c.m_Position[0], c.m_Position[1], c.m_Position[2], 1.0f};
        float velocity[4] = {c.m_Velocity[0], c.m_Velocity[1], c.m_Velocity[2], 0.0f};
        // Without a camera the inverse is that of the identity. UpdateParticle then gets a null
        // camera together with a valid inverse.
        m3g::Transform inverse(c.m_Camera ? *c.m_Camera : none);
        inverse.Invert();
        // Output slot 1 of an emitter whose vertices start at 4.
        geometry->UpdateParticle(1, 0, 4, buffer, position, velocity, 0.0f, 0.0f, c.m_Camera, &inverse);
        // Slot 1 behind an offset of 4 begins at vertex 4 + 1 × 4 = 8. The particle index passed
        // is 0, so writing by particle instead of by slot would miss these vertices.
        const std::vector<float> written = Floats(buffer->GetPositions(static_cast<float*>(nullptr)), 8, 4);
        for (int v = 0; v < 4; ++v) {
            for (int k = 0; k < 3; ++k) {
                const float value = written[size_t(4 * v + k)];
                // A NaN or infinity ends the whole test here, so the cases after it are not run.
                ASSERT_TRUE(std::isfinite(value)) << c.m_What;
                EXPECT_NEAR(value, c.m_Position[size_t(k)] + c.m_Corners[size_t(3 * v + k)], 1e-5f)
                    << c.m_What << " corner " << v << " component " << k;
            }
            // The corners are points, so w has to stay 1; the half axes must add nothing to it.
            EXPECT_EQ(written[size_t(4 * v + 3)], 1.0f) << c.m_What;
        }
        // Reads vertices 0 and 1, which lie ahead of the emitter's offset, and expects the zeros
        // from MakeBuffer.
        EXPECT_EQ(Floats(buffer->GetPositions(static_cast<float*>(nullptr)), 0, 2), std::vector<float>(8, 0.0f))
            << c.m_What << ": vertices before the slot stay untouched";
    }
}

// Writes one particle into slot 0 for each case and reads back its 16 colour bytes and 8 texture
// coordinates. Both cameras are null, so these geometries must manage without one.
TEST(QuadParticles, ColoursAndTextureRectangles)
{
    struct Case {
        const char* m_What;
        int m_Type;
        std::function<void(ParticleMode&)> m_Setup;
        float m_NormalizedAge;
        std::vector<int> m_Colors;
        std::vector<float> m_TexCoords;
    };
    // One u, v pair for each corner in the order 0 to 3, covering the whole texture when no
    // rectangle curve is set.
    const std::vector<float> fullTexture = {0, 0, 1, 0, 0, 1, 1, 1};
    // A colour value is multiplied by 255 and cut to an integer: 0.5 gives 127.5 and so 127, 2.0
    // gives 510, whose low byte is 254, and -0.5 gives -127, whose low byte is 129. A texture
    // rectangle holds x, y, width and height, so 0.25 and 0.125 put the right edge at 0.375.
    const Case cases[] = {
        {"white without curves", Emitter::TYPE_QUADS, [](ParticleMode&) {}, 0.0f,
         std::vector<int>(16, 255), fullTexture},
        {"colour bytes truncated",
         Emitter::TYPE_QUADS,
         [](ParticleMode& m) { m.m_Color = Constant({1.0f, 0.5f, 0.0f, 1.0f}); },
         0.0f,
         {255, 127, 0, 255, 255, 127, 0, 255, 255, 127, 0, 255, 255, 127, 0, 255},
         fullTexture},
        // Out-of-range values keep the low 8 bits; values past the integer
        // range give 0 rather than undefined behaviour.
        {"colour values out of range",
         Emitter::TYPE_QUADS,
         [](ParticleMode& m) { m.m_Color = Constant({2.0f, -0.5f, 1e30f, NAN}); },
         0.0f,
         {254, 129, 0, 0, 254, 129, 0, 0, 254, 129, 0, 0, 254, 129, 0, 0},
         fullTexture},
        {"two colours across the quad",
         Emitter::TYPE_BICOLOUR_QUADS,
         [](ParticleMode& m) {
             m.m_Color = Constant({1.0f, 0.0f, 0.0f, 1.0f});
             // The second colour goes to corners 0 and 2 and the first to corners 1 and 3, so the
             // blend runs along axis B.
             m.m_SecondColor = Constant({0.0f, 0.0f, 1.0f, 1.0f});
         },
         0.0f,
         {0, 0, 255, 255, 255, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0, 255},
         fullTexture},
        {"two-colour quad with one colour",
         Emitter::TYPE_BICOLOUR_QUADS,
         [](ParticleMode& m) { m.m_Color = Constant({0.0f, 1.0f, 0.0f, 1.0f}); },
         0.0f,
         {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255},
         fullTexture},
        {"texture rectangle",
         Emitter::TYPE_QUADS,
         [](ParticleMode& m) { m.m_TextureRectangle = Constant({0.25f, 0.5f, 0.125f, 0.25f}); },
         0.0f,
         std::vector<int>(16, 255),
         {0.25f, 0.5f, 0.375f, 0.5f, 0.25f, 0.75f, 0.375f, 0.75f}},
        // Curve times count 1/10000ths of the life: half way lies at 5000.
        {"normalised life",
         Emitter::TYPE_QUADS,
         [](ParticleMode& m) {
             m.m_UseNormalizedLife = true;
             m.m_TextureRectangle = new m3g::KeyframeSequence(2, 4, m3g::KeyframeSequence::LINEAR);
             // The keys are rectangles as well. Half way between them lies (0.25, 0.25, 0.75,
             // 0.75), so the far edges land at 0.25 + 0.75 = 1.
             const float from[4] = {0.0f, 0.0f, 1.0f, 1.0f};
             const float to[4] = {0.5f, 0.5f, 0.5f, 0.5f};
             m.m_TextureRectangle->SetKeyframe(0, 0, from);
             m.m_TextureRectangle->SetKeyframe(1, 10000, to);
         },
         0.5f,
         std::vector<int>(16, 255),
         {0.25f, 0.25f, 1.0f, 0.25f, 0.25f, 1.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        midp::ReferenceCountedPointer<ParticleMode> mode = LivingMode(1.0f);
        c.m_Setup(*mode);
        midp::ReferenceCountedPointer<QuadParticles> geometry = MakeGeometry(c.m_Type, 1, mode);
        midp::ReferenceCountedPointer<m3g::VertexBuffer> buffer = MakeBuffer(4);
        float position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        float velocity[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        // The age of 3 is deliberately far from the normalised age: sampling the normalised-life
        // curve at time 3 instead of 0.5 × 10000 = 5000 would give a left edge near 0, not 0.25.
        geometry->UpdateParticle(0, 0, 0, buffer, position, velocity, 3.0f, c.m_NormalizedAge, nullptr, nullptr);
        EXPECT_EQ(Bytes(buffer->GetColors(), 0, 4), c.m_Colors) << c.m_What;
        const std::vector<float> texCoords = Floats(buffer->GetTexCoords(0, static_cast<float*>(nullptr)), 0, 4);
        for (size_t k = 0; k < 8; ++k)
            EXPECT_NEAR(texCoords[k], c.m_TexCoords[k], 1e-6f) << c.m_What << " value " << k;
    }
}

// Runs a whole effect, so the rotation comes from the simulation's own update. Each half-second
// pass adds π/2 × 0.5 = π/4, and two passes make the quarter turn expected below.
TEST(QuadParticles, SpinAdvancesTwicePerUpdate)
{
    midp::ReferenceCountedPointer<ParticleMode> mode = LivingMode(100000.0f);
    mode->m_RotationSpeed = Constant({std::numbers::pi_v<float> / 2.0f});
    midp::ReferenceCountedPointer<EmissionMode> emission = StraightEmission(1000.0f, 0.0f);
    emission->m_Burst = true;
    emission->m_BurstDelay = 1;
    midp::ReferenceCountedPointer<ParticleEffect> effect = MakeEffect({{Emitter::TYPE_QUADS, 1, mode, emission}});
    const Particles* particles = effect->GetEmitter(0)->GetParticles();
    // The step at 0 gives a particle whose rotation is still 0, the base for the next check.
    Step(effect, 0);
    EXPECT_EQ(particles->GetRotation(0), 0.0f);
    Step(effect, 500);
    // π/2 per second, applied twice over a half-second step.
    EXPECT_NEAR(particles->GetRotation(0), std::numbers::pi_v<float> / 2.0f, 1e-5f);
    // Turned by a quarter: corner 0 (P + A - B) now lies at (0.5, 0.5).
    const std::vector<float> corners = Floats(effect->GetVertexBuffer()->GetPositions(static_cast<float*>(nullptr)), 0, 1);
    // With rotation r, the unrotated corner (0.5, -0.5) turns by 90 degrees to (-y, x) = (0.5,
    // 0.5). Without the spin its y would be -0.5.
    EXPECT_NEAR(corners[0], 0.5f, 1e-5f);
    EXPECT_NEAR(corners[1], 0.5f, 1e-5f);
}

} // namespace
} // namespace particles
