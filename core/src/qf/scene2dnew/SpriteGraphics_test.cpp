// The sprite renderer's batch, appearance, colours, transforms, images,
// masks, lines and clip rectangles, drawn into a renderer that keeps a copy
// of every batch.
#include "qf/scene2dnew/SpriteGraphics.h"

#include "qf/scene2dnew/SpriteTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using qf::BaseRectangle;
using qf::Color;
using qf::SpriteGraphics;
using qf::sprite_test::BatchVertex;
using qf::sprite_test::MakeImage;
using qf::sprite_test::MakePage;
using qf::sprite_test::PendingVertices;

// Each test gets a new sprite renderer, already bound to a renderer that stores the batches it
// receives. A fresh one starts with blending 71, line width 1 and no clip, and several tests rely
// on these defaults. A flushed batch is read from m_Batches, while quads not yet flushed are read
// with PendingVertices. Tests that loop over cases often build a local SpriteGraphics, so that no
// state carries over from one case to the next.
class SpriteGraphicsTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_Renderer = new qf::sprite_test::BatchRecordingRenderer();
        m_Sprites.Bind(m_Renderer.get());
    }

    // Every vertex drawn so far, flushed and pending, in order.
    std::vector<BatchVertex> AllVertices() const
    {
        std::vector<BatchVertex> all;
        for (const auto& batch : m_Renderer->m_Batches)
            all.insert(all.end(), batch.vertices.begin(), batch.vertices.end());
        const auto pending = PendingVertices(m_Sprites);
        all.insert(all.end(), pending.begin(), pending.end());
        return all;
    }

    // Declared before m_Sprites and so destroyed after it. The sprite renderer draws its pending
    // batch from its destructor, and the renderer it was bound to must still exist then.
    boost::intrusive_ptr<qf::sprite_test::BatchRecordingRenderer> m_Renderer;
    SpriteGraphics m_Sprites;
};

// Four vertices per quad make 511 × 4 = 2044 for a full batch.
TEST_F(SpriteGraphicsTest, TheBatchHolds511QuadsAndThe512thFlushesAsFull)
{
    // The fills are equal and share one appearance, so nothing but a full buffer could flush
    // during the loop.
    for (int q = 0; q < 511; ++q)
        m_Sprites.FillRect(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_TRUE(m_Renderer->m_Batches.empty());
    EXPECT_EQ(m_Sprites.GetVertexCount(), 2044);
    EXPECT_EQ(m_Sprites.GetFlushReasonCount("VertexBuffer full"), 0);

    // The flush comes before the new quad is written: the batch sent holds the 2044 old vertices,
    // and the 4 new ones start the next batch.
    m_Sprites.FillRect(0.0f, 0.0f, 1.0f, 1.0f);
    ASSERT_EQ(m_Renderer->m_Batches.size(), 1u);
    EXPECT_EQ(m_Renderer->m_Batches[0].vertices.size(), 2044u);
    EXPECT_EQ(m_Sprites.GetVertexCount(), 4);
    EXPECT_EQ(m_Sprites.GetFlushReasonCount("VertexBuffer full"), 1);

    // Unbind sends the single quad left over and is counted under its own reason, so the count for
    // a full buffer stays at 1.
    m_Sprites.Unbind();
    EXPECT_EQ(m_Renderer->m_Batches.size(), 2u);
    EXPECT_EQ(m_Sprites.GetFlushReasonCount("Unbind"), 1);
    EXPECT_EQ(m_Sprites.GetVertexCount(), 0);
}

// The table counts only while recording is on and the renderer does not
// hold its draw calls at zero.
// A pending batch is drawn when the renderer goes; without a renderer to
// draw into, a flush drops the batch instead of keeping it for none.
TEST_F(SpriteGraphicsTest, PendingQuadsAreDrawnOnDestructionAndDroppedWithoutARenderer)
{
    {
        // The scope ends without Unbind or Flush, so the batch can reach the recorder only through
        // the destructor.
        SpriteGraphics sprites;
        sprites.Bind(m_Renderer.get());
        sprites.FillRect(0.0f, 0.0f, 1.0f, 1.0f);
    }
    ASSERT_EQ(m_Renderer->m_Batches.size(), 1u);
    EXPECT_EQ(m_Renderer->m_Batches[0].vertices.size(), 4u);

    SpriteGraphics unbound;
    // Filling needs no renderer: the quad is transformed and stored as usual, and the missing
    // renderer matters only at the flush.
    unbound.FillRect(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(unbound.GetVertexCount(), 4);
    unbound.Flush();
    EXPECT_EQ(unbound.GetVertexCount(), 0);
}

// The fixed indices go to the GPU once: later flushes draw fewer or as many
// quads and leave the uploaded buffer alone.
TEST_F(SpriteGraphicsTest, TheIndexBufferIsUploadedOnlyAtTheFirstFlush)
{
    m_Sprites.FillRect(0.0f, 0.0f, 1.0f, 1.0f);
    m_Sprites.Flush();
    ASSERT_EQ(m_Renderer->m_Calls.size(), 1u);
    // The pointer is kept across flushes. The checks after the second flush hold only if that
    // flush changes this same buffer object instead of making another.
    m3g::IndexBuffer* indices = m_Renderer->m_Calls[0].indexBuffer;
    // The recorder never uploads anything, so the flag still shows what the flush left: a buffer
    // waiting for its first upload.
    EXPECT_FALSE(indices->IsBufferUploaded());
    // A quad is two triangles, so one quad gives 2 primitives and the three quads below give 6.
    EXPECT_EQ(indices->GetPrimitiveCount(), 2);
    // As the GL renderer marks it after uploading.
    indices->SetBufferUploaded(true);
    for (int q = 0; q < 3; ++q)
        m_Sprites.FillRect(0.0f, 0.0f, 1.0f, 1.0f);
    m_Sprites.Flush();
    // A flush that rewrote the indices would have to clear this flag. Only the primitive count may
    // change between flushes.
    EXPECT_TRUE(indices->IsBufferUploaded());
    EXPECT_EQ(indices->GetPrimitiveCount(), 6);
}

TEST_F(SpriteGraphicsTest, FlushReasonsAreCountedOnlyWhenRecordingApplies)
{
    struct Case {
        bool recording;
        int drawCallCount;
        int expected;
    };
    // A debug draw call count of 0 stops the counting even while recording is on; -1 and 5 both
    // leave it running.
    const Case cases[] = {{true, -1, 1}, {true, 5, 1}, {true, 0, 0}, {false, -1, 0}};
    for (const Case& c : cases) {
        SpriteGraphics sprites;
        // A renderer per case keeps both the debug count and the list of batches separate, so the
        // check for exactly one batch holds in each pass.
        boost::intrusive_ptr<qf::sprite_test::BatchRecordingRenderer> renderer(
            new qf::sprite_test::BatchRecordingRenderer());
        renderer->SetDebugDrawCallCount(c.drawCallCount);
        sprites.SetFlushReasonRecording(c.recording);
        sprites.Bind(renderer.get());
        sprites.FillRect(0.0f, 0.0f, 1.0f, 1.0f);
        sprites.Unbind();
        EXPECT_EQ(sprites.GetFlushReasonCount("Unbind"), c.expected) << c.recording << " " << c.drawCallCount;
        // Counting is bookkeeping only: the batch reaches the renderer in all four cases,
        // including those where the count stays 0.
        EXPECT_EQ(renderer->m_Batches.size(), 1u);
    }
}

TEST_F(SpriteGraphicsTest, ColoursArePremultipliedUnderBlending71Only)
{
    struct Case {
        int blending;
        Color color;
        Color written;
    };
    // With alpha 128, 200 × 128 / 255 = 100.4 is written as 100, 100 becomes 50 and 50 becomes 25.
    // Alpha itself is never scaled, and alpha 255 leaves the colour as it is. Blendings 64 and 0
    // write the colour unchanged.
    const Case cases[] = {
        {71, {255, 255, 255, 128}, {128, 128, 128, 128}},
        {71, {200, 100, 50, 128}, {100, 50, 25, 128}},
        {71, {200, 100, 50, 255}, {200, 100, 50, 255}},
        {64, {200, 100, 50, 128}, {200, 100, 50, 128}},
        {0, {200, 100, 50, 128}, {200, 100, 50, 128}},
    };
    for (const Case& c : cases) {
        SpriteGraphics sprites;
        sprites.Bind(m_Renderer.get());
        sprites.SetBlending(c.blending);
        sprites.SetColor(c.color);
        sprites.FillRect(0.0f, 0.0f, 1.0f, 1.0f);
        // Read before any flush. When the local sprite renderer is destroyed, its quad goes to the
        // shared recorder, which this test does not look at.
        const auto vertices = PendingVertices(sprites);
        ASSERT_EQ(vertices.size(), 4u);
        for (const BatchVertex& v : vertices) {
            EXPECT_EQ(v.color.m_R, c.written.m_R) << c.blending;
            EXPECT_EQ(v.color.m_G, c.written.m_G);
            EXPECT_EQ(v.color.m_B, c.written.m_B);
            EXPECT_EQ(v.color.m_A, c.written.m_A);
        }
    }
}

// Every field a quad writes: each corner transformed exactly as the
// transform's own product gives it (at the depth the quads before reached),
// its colour (plain, premultiplied, along a gradient) and both units' texture
// coordinates (the second unit's 0 without a second texture).
TEST_F(SpriteGraphicsTest, AQuadWritesEachCornerTransformedWithItsColourAndTexCoords)
{
    struct Case {
        const char* name;
        int blending;
        Color color;
        // White at a point, so that the gradient keeps the quad whole and
        // its colour
        bool gradient;
        Color corners[4];
    };
    const Color plain{200, 100, 50, 128};
    const Color premultiplied{100, 50, 25, 128};
    const Case cases[] = {
        {"plain", 0, plain, false, {plain, plain, plain, plain}},
        {"premultiplied", 71, plain, false, {premultiplied, premultiplied, premultiplied, premultiplied}},
        {"opaque premultiplied", 71, Color::WHITE, false, {Color::WHITE, Color::WHITE, Color::WHITE, Color::WHITE}},
        {"gradient premultiplied", 71, plain, true, {premultiplied, premultiplied, premultiplied, premultiplied}},
    };
    // The corner order is top-left, bottom-left, bottom-right, top-right. The other tests index
    // vertices by the same order, so corner 0 and corner 2 are opposite ends.
    const float positions[8] = {0.0f, 0.0f, 0.0f, 10.0f, 10.0f, 10.0f, 10.0f, 0.0f};
    // Eight different values, so that a swapped corner or a u written as v shows up.
    const float texcoords[8] = {0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1.0f};
    for (const Case& c : cases) {
        SpriteGraphics sprites;
        sprites.Bind(m_Renderer.get());
        sprites.Translate(3.0f, 4.0f, 0.0f);
        sprites.Scale(2.0f, 0.5f, 1.0f);
        sprites.Rotate(0.3f);
        sprites.SetBlending(c.blending);
        sprites.SetColor(c.color);
        if (c.gradient)
            sprites.SetGradient(Color::WHITE, 5.0f, 5.0f, Color::BLACK, 5.0f, 5.0f);
        // This first quad is there to advance the depth. The second is then written at a depth
        // other than 0, which makes the z part of the transform count in the comparison.
        sprites.FillQuad(positions, texcoords);
        // Has to be read between the two fills, because each quad moves the depth on after using
        // it. The checked vertices are therefore 4 to 7.
        const float depth = sprites.GetDepth();
        sprites.FillQuad(positions, texcoords);
        const auto vertices = PendingVertices(sprites);
        ASSERT_EQ(vertices.size(), 8u) << c.name;
        for (int i = 0; i < 4; ++i) {
            const BatchVertex& v = vertices[4 + i];
            const Vectormath::Aos::Vector4 p =
                sprites.GetTransform() * Vectormath::Aos::Vector4(positions[2 * i], positions[2 * i + 1], depth, 1.0f);
            // Compared for exact equality, not within a tolerance. A faster way of transforming
            // corners has to round just as the matrix product does, or this fails.
            EXPECT_EQ(v.x, p.getX()) << c.name << " corner " << i;
            EXPECT_EQ(v.y, p.getY()) << c.name << " corner " << i;
            EXPECT_EQ(v.z, p.getZ()) << c.name << " corner " << i;
            EXPECT_EQ(v.w, p.getW()) << c.name << " corner " << i;
            EXPECT_EQ(v.color.GetARGB(), c.corners[i].GetARGB()) << c.name << " corner " << i;
            EXPECT_EQ(v.u0, texcoords[2 * i]) << c.name << " corner " << i;
            EXPECT_EQ(v.v0, texcoords[2 * i + 1]) << c.name << " corner " << i;
            EXPECT_EQ(v.u1, 0.0f) << c.name << " corner " << i;
            EXPECT_EQ(v.v1, 0.0f) << c.name << " corner " << i;
        }
    }
}

TEST_F(SpriteGraphicsTest, EachCornerOfAPlainQuadIsItsOwnCoordinatesTransformed)
{
    // Eight different coordinates, so that a corner built from another
    // corner's x or y shows.
    const float positions[8] = {1.5f, -2.25f, 3.75f, 14.0f, 15.5f, 16.125f, -17.0f, 4.5f};
    const float texcoords[8] = {};
    struct Case {
        const char* name;
        float translate[3];
        float scale[2];
        float angle;
    };
    const Case cases[] = {
        {"identity", {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f}, 0.0f},
        {"translated", {7.0f, -3.5f, 0.25f}, {1.0f, 1.0f}, 0.0f},
        {"scaled and turned", {-2.0f, 9.0f, 0.0f}, {1.75f, -0.5f}, 1.1f},
    };
    for (const Case& c : cases) {
        SpriteGraphics sprites;
        sprites.Bind(m_Renderer.get());
        sprites.Translate(c.translate[0], c.translate[1], c.translate[2]);
        sprites.Scale(c.scale[0], c.scale[1], 1.0f);
        sprites.Rotate(c.angle);
        sprites.FillQuad(positions, texcoords);
        const auto vertices = PendingVertices(sprites);
        ASSERT_EQ(vertices.size(), 4u) << c.name;
        for (int i = 0; i < 4; ++i) {
            // Depth 0 is right here because the quad is the first since Bind. In the translated
            // case the z of 0.25 then comes from the transform alone.
            const Vectormath::Aos::Vector4 p =
                sprites.GetTransform() * Vectormath::Aos::Vector4(positions[2 * i], positions[2 * i + 1], 0.0f, 1.0f);
            EXPECT_EQ(vertices[i].x, p.getX()) << c.name << " corner " << i;
            EXPECT_EQ(vertices[i].y, p.getY()) << c.name << " corner " << i;
            EXPECT_EQ(vertices[i].z, p.getZ()) << c.name << " corner " << i;
            EXPECT_EQ(vertices[i].w, p.getW()) << c.name << " corner " << i;
        }
    }
}

TEST_F(SpriteGraphicsTest, InvisibleQuadsAreSkippedUnderBlendingsThatWouldShowNothing)
{
    // Blendings 64, 65 and 71 are also the ones under which a string of alpha 0 is skipped. Under
    // 0 and 69 the quad must still be written, so skipping on the colour alone would be wrong.
    for (const int blending : {64, 65, 71, 0, 69}) {
        SpriteGraphics sprites;
        sprites.Bind(m_Renderer.get());
        sprites.SetBlending(blending);
        sprites.SetColor(Color::INVISIBLE);
        sprites.FillRect(0.0f, 0.0f, 1.0f, 1.0f);
        const bool skipped = blending == 64 || blending == 65 || blending == 71;
        EXPECT_EQ(sprites.GetVertexCount(), skipped ? 0 : 4) << blending;
    }
}

TEST_F(SpriteGraphicsTest, ImagesSwapBlendingByTheirPremultipliedFlagAndRestoreIt)
{
    auto page = MakePage(64, 64);
    auto premultiplied = MakeImage(page, 10, 10, {0, 0, 10, 10}, {0, 0, 10, 10}, true);
    auto plain = MakeImage(page, 10, 10, {0, 0, 10, 10}, {10, 0, 10, 10}, false);
    struct Case {
        int blending;
        bool imagePremultiplied;
        int drawn;
    };
    // An image swaps between 64 and 71 to suit its texels: a plain one under 71 is drawn with 64,
    // a premultiplied one under 64 with 71. Blending 69 is outside this pair and is left alone
    // even for a plain image.
    const Case cases[] = {{71, false, 64}, {64, true, 71}, {71, true, 71}, {64, false, 64}, {69, false, 69}};
    for (const Case& c : cases) {
        m_Renderer->m_Batches.clear();
        m_Sprites.SetBlending(c.blending);
        m_Sprites.DrawImage(c.imagePremultiplied ? premultiplied : plain, 0.0f, 0.0f);
        // The caller's blending is back as soon as DrawImage returns, yet the quad is still
        // pending. The flush below must use the blending the quad was drawn with, not the current
        // one.
        EXPECT_EQ(m_Sprites.GetBlending(), c.blending);
        m_Sprites.Flush();
        ASSERT_EQ(m_Renderer->m_Batches.size(), 1u);
        EXPECT_EQ(m_Renderer->m_Batches[0].blending, c.drawn) << c.blending;
        EXPECT_EQ(m_Renderer->m_Batches[0].texture0, page.get());
    }
}

// The appearance is compared, not rewritten: only a real change flushes
// and makes the renderer forget its applied state.
TEST_F(SpriteGraphicsTest, OnlyARealAppearanceChangeFlushes)
{
    // Later checks are relative to this count, so whatever SetUp and Bind added to it does not
    // matter.
    const int clears = m_Renderer->m_AppearanceCacheClears;
    m_Sprites.FillRect(0.0f, 0.0f, 1.0f, 1.0f);
    // 71 is already in force, and the push and pop that follow change nothing either. None of the
    // three may split the batch.
    m_Sprites.SetBlending(71);
    m_Sprites.PushAppearance();
    m_Sprites.PopAppearance();
    m_Sprites.FillRect(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_TRUE(m_Renderer->m_Batches.empty());
    EXPECT_EQ(m_Renderer->m_AppearanceCacheClears, clears);

    // The two fills made under 71 leave together as 8 vertices with their old blending. The third
    // quad stays pending under 64.
    m_Sprites.SetBlending(64);
    m_Sprites.FillRect(0.0f, 0.0f, 1.0f, 1.0f);
    ASSERT_EQ(m_Renderer->m_Batches.size(), 1u);
    EXPECT_EQ(m_Renderer->m_Batches[0].vertices.size(), 8u);
    EXPECT_EQ(m_Renderer->m_Batches[0].blending, 71);
    EXPECT_EQ(m_Renderer->m_AppearanceCacheClears, clears + 1);
}

TEST_F(SpriteGraphicsTest, TransformsApplyTheLatestOperationFirst)
{
    struct Case {
        const char* name;
        void (*apply)(SpriteGraphics&);
        float x, y;
    };
    // In the last case (1, 0) is first scaled to (3, 0) and then moved to (13, 0), although
    // Translate is called first. The opposite order would give (1 + 10) × 3 = 33.
    const Case cases[] = {
        // With y down, +pi/2 is a counter-clockwise quarter turn on screen.
        {"rotate", [](SpriteGraphics& s) { s.Rotate(std::numbers::pi_v<float> / 2.0f); }, 0.0f, -1.0f},
        {"translate", [](SpriteGraphics& s) { s.Translate(10.0f, 20.0f, 0.0f); }, 11.0f, 20.0f},
        {"scale then translate",
         [](SpriteGraphics& s) {
             s.Translate(10.0f, 0.0f, 0.0f);
             s.Scale(3.0f, 2.0f, 1.0f);
         },
         13.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // Push and Pop around each case keep its transform from multiplying into the next one.
        m_Sprites.Push();
        c.apply(m_Sprites);
        const Vectormath::Aos::Vector4 p = m_Sprites.GetTransform() * Vectormath::Aos::Vector4(1.0f, 0.0f, 0.0f, 1.0f);
        // A tolerance is needed because the cosine of pi/2 as a float is a tiny number and not
        // exactly 0.
        EXPECT_NEAR(p.getX(), c.x, 1e-6f) << c.name;
        EXPECT_NEAR(p.getY(), c.y, 1e-6f) << c.name;
        m_Sprites.Pop();
    }
}

TEST_F(SpriteGraphicsTest, DepthGrowsPerQuadAndOnlyBindResetsIt)
{
    m_Sprites.FillRect(0.0f, 0.0f, 1.0f, 1.0f);
    m_Sprites.FillRect(0.0f, 0.0f, 1.0f, 1.0f);
    // Each quad takes the current depth and then adds 0.0001, so the two quads lie at 0 and 0.0001
    // and the next would lie at 0.0002.
    const auto vertices = PendingVertices(m_Sprites);
    EXPECT_FLOAT_EQ(vertices[0].z, 0.0f);
    EXPECT_FLOAT_EQ(vertices[4].z, 0.0001f);
    // The flush must leave the depth alone, or quads drawn after it would reuse the depths of
    // those before it. Binding again starts from 0, even with the same renderer.
    m_Sprites.Flush();
    EXPECT_FLOAT_EQ(m_Sprites.GetDepth(), 0.0002f);
    m_Sprites.Bind(m_Renderer.get());
    EXPECT_FLOAT_EQ(m_Sprites.GetDepth(), 0.0f);
}

TEST_F(SpriteGraphicsTest, MultiplyColorLeavesChannelsMultipliedBy255)
{
    m_Sprites.SetColor({200, 100, 50, 255});
    m_Sprites.MultiplyColor({255, 128, 0, 255});
    const Color c = m_Sprites.GetColor();
    // Multiplying by 255 has to act as multiplying by one: a plain division by 256 would turn 200
    // into 199. Green is 100 × 128 / 255 = 50.2, kept as 50.
    EXPECT_EQ(c.m_R, 200);
    EXPECT_EQ(c.m_G, 50);
    EXPECT_EQ(c.m_B, 0);
    EXPECT_EQ(c.m_A, 255);
}

TEST_F(SpriteGraphicsTest, PopAppearanceRestoresTheColourWithTheAttribute)
{
    m_Sprites.SetColor(Color::GREEN);
    m_Sprites.PushAppearance();
    m_Sprites.SetColor(Color::RED);
    m_Sprites.SetBlending(64);
    m_Sprites.SetLineWidth(3.0f);
    // Colours and attributes are kept on separate stacks, so the pop has to take one entry off
    // both. Blending 71 and line width 1 are the starting values.
    m_Sprites.PopAppearance();
    EXPECT_EQ(m_Sprites.GetColor().m_R, 0);
    EXPECT_EQ(m_Sprites.GetColor().m_G, 255);
    EXPECT_EQ(m_Sprites.GetBlending(), 71);
    EXPECT_FLOAT_EQ(m_Sprites.GetLineWidth(), 1.0f);
}

// A 100 x 50 image trimmed to (10, 5, 80, 40), drawn twice its size.
TEST_F(SpriteGraphicsTest, TrimmedImagesLandWhereTheirPixelsLieInTheFrame)
{
    auto page = MakePage(128, 64);
    auto image = MakeImage(page, 100, 50, {10, 5, 80, 40}, {0, 0, 80, 40});
    m_Sprites.DrawImage(image, 0.0f, 0.0f, 200.0f, 100.0f);
    const auto v = PendingVertices(m_Sprites);
    ASSERT_EQ(v.size(), 4u);
    // At twice the size the trimmed pixels run from 10 × 2 = 20 to (10 + 80) × 2 = 180 across and
    // from 5 × 2 = 10 to (5 + 40) × 2 = 90 down. The trimmed border stays empty instead of being
    // stretched over.
    const float expected[4][2] = {{20, 10}, {20, 90}, {180, 90}, {180, 10}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
    }
    EXPECT_FLOAT_EQ(v[0].u0, image->GetTextureLeft());
    EXPECT_FLOAT_EQ(v[0].v0, image->GetTextureTop());
    EXPECT_FLOAT_EQ(v[2].u0, image->GetTextureRight());
    EXPECT_FLOAT_EQ(v[2].v0, image->GetTextureBottom());
}

TEST_F(SpriteGraphicsTest, DegenerateImageDrawsDrawNothing)
{
    auto page = MakePage(64, 64);
    auto image = MakeImage(page, 10, 10, {0, 0, 10, 10}, {0, 0, 10, 10});
    // Its frame is 0 wide, so there is no scale from the frame to a target rectangle.
    auto empty = MakeImage(page, 0, 10, {0, 0, 0, 10}, {0, 0, 0, 10});
    m_Sprites.DrawImage(image, 5.0f, 0.0f, 5.0f, 10.0f);
    m_Sprites.DrawImage(image, 0.0f, 5.0f, 10.0f, 5.0f);
    m_Sprites.DrawImage(nullptr, 0.0f, 0.0f, 10.0f, 10.0f);
    m_Sprites.DrawImage(empty, 0.0f, 0.0f, 10.0f, 10.0f);
    // The last four numbers are the source rectangle. Here it runs backwards from x 5 to 4, the
    // next call gives it no width, and the one after asks for rows 20 to 30 of an image 10 high.
    m_Sprites.DrawImageRegion(image, 0, 0, 10, 10, 5, 0, 4, 10);
    m_Sprites.DrawImageRegion(image, 0, 0, 10, 10, 5, 0, 5, 10);
    m_Sprites.DrawImageRegion(image, 0, 0, 10, 10, 0, 20, 10, 30);
    EXPECT_EQ(m_Sprites.GetVertexCount(), 0);
}

// The right half of a 40 x 20 image, trimmed to (10, 0, 20, 20), sits on a
// 64 x 64 page at (0, 0).
TEST_F(SpriteGraphicsTest, ImageRegionsAreCutToTheTrimmedPixels)
{
    auto page = MakePage(64, 64);
    auto image = MakeImage(page, 40, 20, {10, 0, 20, 20}, {0, 0, 20, 20});
    // The target is twice the width of the source part. The pixels kept end at 10 + 20 = 30, so
    // only source x 20 to 30 can be drawn, which is 0 to 20 on the target. On the page this is 20
    // - 10 = 10 to 30 - 10 = 20.
    m_Sprites.DrawImageRegion(image, 0.0f, 0.0f, 40.0f, 20.0f, 20.0f, 0.0f, 40.0f, 20.0f);
    const auto v = PendingVertices(m_Sprites);
    ASSERT_EQ(v.size(), 4u);
    // Source x 20..30 survives the trim and lands on 0..20.
    EXPECT_FLOAT_EQ(v[0].x, 0.0f);
    EXPECT_FLOAT_EQ(v[2].x, 20.0f);
    EXPECT_FLOAT_EQ(v[0].u0, 10.0f / 64.0f);
    EXPECT_FLOAT_EQ(v[2].u0, 20.0f / 64.0f);
    // The top of the page is at v = 1 and v falls going down, so the lower edge is 1 minus the
    // height.
    EXPECT_FLOAT_EQ(v[0].v0, 1.0f);
    EXPECT_FLOAT_EQ(v[2].v0, 1.0f - 20.0f / 64.0f);
}

// An untrimmed 100 x 100 image whose texels run from u 0.25 to 0.5 and from
// v 0.75 down to 0.5, set as a mask at (10, 20)-(110, 120).
TEST_F(SpriteGraphicsTest, MasksMapVerticesBackIntoTheSpaceTheyWereSetIn)
{
    auto page = MakePage(400, 400);
    auto mask = MakeImage(page, 100, 100, {0, 0, 100, 100}, {100, 100, 100, 100});
    m_Sprites.SetMask(mask, 10.0f, 20.0f, 110.0f, 120.0f);
    ASSERT_TRUE(m_Sprites.IsMaskSet());
    // The four values are an origin and a size: u = (x - rect[0]) / rect[2] and v = (y - rect[1])
    // / rect[3]. At x = 10, u = 100 / 400 = 0.25. At y = 20, v = -300 / -400 = 0.75. The height is
    // negative because v falls as y grows.
    const float* rect = m_Sprites.GetAttribute().m_MaskRect;
    EXPECT_FLOAT_EQ(rect[0], -90.0f);
    EXPECT_FLOAT_EQ(rect[1], 320.0f);
    EXPECT_FLOAT_EQ(rect[2], 400.0f);
    EXPECT_FLOAT_EQ(rect[3], -400.0f);

    // Moved after the mask was set: the mask stays where it was.
    m_Sprites.Translate(5.0f, 5.0f, 0.0f);
    m_Sprites.SetBlending(0);
    // With the translation of 5 this covers (10, 20) to (110, 120), exactly the mask's rectangle,
    // so its corners must get the corners of the mask's texels.
    m_Sprites.FillRect(5.0f, 15.0f, 105.0f, 115.0f);
    const auto v = PendingVertices(m_Sprites);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[0].u1, 0.25f);
    EXPECT_FLOAT_EQ(v[0].v1, 0.75f);
    EXPECT_FLOAT_EQ(v[2].u1, 0.5f);
    EXPECT_FLOAT_EQ(v[2].v1, 0.5f);
    m_Sprites.Flush();
    EXPECT_EQ(m_Renderer->m_Batches.back().texture1, page.get());

    m_Sprites.ClearMask();
    EXPECT_FALSE(m_Sprites.IsMaskSet());
}

TEST_F(SpriteGraphicsTest, ThinLinesSitOnPixelCentresAndWideOnesOnTheirPoints)
{
    struct Case {
        float width;
        float offset;
    };
    // The shift applies at widths 1 and 1.5 and is gone at 2. A line of width 1 along y = 0 then
    // covers 0 to 1, one whole row of pixels, while one of width 2 covers -1 to 1.
    for (const Case c : {Case{1.0f, 0.5f}, Case{1.5f, 0.5f}, Case{2.0f, 0.0f}, Case{4.0f, 0.0f}}) {
        SpriteGraphics sprites;
        sprites.Bind(m_Renderer.get());
        sprites.SetLineWidth(c.width);
        sprites.DrawLine(0.0f, 0.0f, 10.0f, 0.0f);
        const auto v = PendingVertices(sprites);
        ASSERT_EQ(v.size(), 4u);
        // Horizontal: the stroke runs along y = offset, half the width
        // either side.
        EXPECT_FLOAT_EQ(v[0].x, c.offset) << c.width;
        EXPECT_FLOAT_EQ(v[2].x, 10.0f + c.offset);
        // Vertices 0 and 1 are the two sides of the stroke at its start, and vertex 2 is at its
        // end. Their mean is the centre line and their distance the width.
        EXPECT_FLOAT_EQ((v[0].y + v[1].y) * 0.5f, c.offset);
        EXPECT_FLOAT_EQ(std::fabs(v[0].y - v[1].y), c.width);
    }
}

TEST_F(SpriteGraphicsTest, ALineWithoutLengthDrawsNothing)
{
    // Two equal points give no direction, so there is no normal to widen the line along, nor a way
    // for an arrowhead to point.
    m_Sprites.DrawLine(5.0f, 5.0f, 5.0f, 5.0f);
    m_Sprites.DrawArrow(5.0f, 5.0f, 5.0f, 5.0f);
    EXPECT_EQ(m_Sprites.GetVertexCount(), 0);
}

TEST_F(SpriteGraphicsTest, DrawRectRunsItsTopEdgeOnePixelFurther)
{
    m_Sprites.DrawRect(0.0f, 0.0f, 10.0f, 10.0f);
    const auto v = PendingVertices(m_Sprites);
    ASSERT_EQ(v.size(), 16u);
    // The fourth line is the top edge, from x = 0 to x = 11 on pixel centres.
    EXPECT_FLOAT_EQ(v[12].x, 0.5f);
    // The right edge, drawn at x = 10, covers the column from 10 to 11. A top edge ending at x =
    // 10 would stop at 10.5, halfway across that column.
    EXPECT_FLOAT_EQ(v[14].x, 11.5f);
    EXPECT_FLOAT_EQ((v[12].y + v[13].y) * 0.5f, 0.5f);
}

TEST_F(SpriteGraphicsTest, AnArrowEndsInAHeadTwelveHalfWidthsLong)
{
    // Width 2 gives a half-width of 1, so the head is 12 long and spreads 12 to either side. It is
    // also wide enough to avoid the half-pixel shift, which keeps the expected numbers whole.
    m_Sprites.SetLineWidth(2.0f);
    m_Sprites.DrawArrow(0.0f, 0.0f, 100.0f, 0.0f);
    const auto v = PendingVertices(m_Sprites);
    ASSERT_EQ(v.size(), 8u);
    // Half-width normal (0, 1): the stroke stops 12 short of the end.
    EXPECT_FLOAT_EQ(v[2].x, 88.0f);
    // The head is a quad like the others, but its first corner lies in the middle of the base
    // between the second and the fourth, so its outline is a triangle.
    const float head[4][2] = {{88, 0}, {88, 12}, {100, 0}, {88, -12}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[4 + i].x, head[i][0]) << i;
        EXPECT_FLOAT_EQ(v[4 + i].y, head[i][1]) << i;
    }
}

TEST_F(SpriteGraphicsTest, IntersectClipNarrowsTheTopRectangle)
{
    struct Case {
        bool start;
        BaseRectangle<float> clip;
        BaseRectangle<float> with;
        BaseRectangle<float> result;
        bool visible;
    };
    // Overlapping clips are cut to the shared part: 50 to 150 within 0 to 100 leaves a width of
    // 50. Separate rectangles give an empty one at the origin. In the last case 9.6 to 10 leaves a
    // width of 0.4, which stays in the rectangle but is still reported as not visible.
    const Case cases[] = {
        // Touching at x = 10: nothing of width remains.
        {true, {10, 0, 10, 10}, {0, 0, 10, 10}, {10, 0, 0, 10}, false},
        // No clip in force: the rectangle becomes the clip.
        {false, {}, {0, 0, 10, 10}, {0, 0, 10, 10}, true},
        {true, {0, 0, 100, 100}, {50, 20, 100, 10}, {50, 20, 50, 10}, true},
        {true, {0, 0, 10, 10}, {20, 0, 10, 10}, {0, 0, 0, 0}, false},
        {true, {0, 0, 10, 10}, {9.6f, 0, 10, 10}, {9.6f, 0, 10 - 9.6f, 10}, false},
    };
    for (const Case& c : cases) {
        m_Sprites.PushClip();
        if (c.start)
            m_Sprites.SetClip(c.clip);
        EXPECT_EQ(m_Sprites.IntersectClip(c.with), c.visible) << c.with.x;
        const auto& top = m_Sprites.GetClip();
        // The clip stays enabled when nothing remains. Were it switched off, an empty clip would
        // let all drawing through.
        EXPECT_TRUE(top.m_Enabled);
        const BaseRectangle<float> r = top.m_Rectangle.GetRectangle();
        EXPECT_FLOAT_EQ(r.x, c.result.x) << c.with.x;
        EXPECT_FLOAT_EQ(r.y, c.result.y);
        EXPECT_FLOAT_EQ(r.width, c.result.width);
        EXPECT_FLOAT_EQ(r.height, c.result.height);
        m_Sprites.PopClip();
    }
    // The changes were made on pushed entries, so the clip underneath is still off after the pops.
    EXPECT_FALSE(m_Sprites.GetClip().m_Enabled);
}

TEST_F(SpriteGraphicsTest, CheckBoundsClippedClassifiesAgainstTheTopClip)
{
    struct Case {
        bool clipped;
        BaseRectangle<float> r;
        int expected;
    };
    // 2 means wholly inside or no clip in force, 1 partly inside, 0 outside. A rectangle equal to
    // the clip counts as inside. One that merely touches the edge at x = 100 gives 1, not 0, while
    // one starting at y = 100.5 is outside.
    const Case cases[] = {
        {false, {500, 500, 10, 10}, 2}, {true, {500, 500, 10, 10}, 0}, {true, {10, 10, 20, 20}, 2},
        {true, {0, 0, 100, 100}, 2},    {true, {90, 10, 20, 20}, 1},   {true, {-5, 10, 20, 20}, 1},
        {true, {100, 10, 20, 20}, 1},   {true, {10, -30, 20, 20}, 0},  {true, {10, 100.5f, 20, 20}, 0},
    };
    for (const Case& c : cases) {
        m_Sprites.PushClip();
        if (c.clipped)
            m_Sprites.SetClip({0, 0, 100, 100});
        EXPECT_EQ(m_Sprites.CheckBoundsClipped(c.r), c.expected) << c.r.x << "," << c.r.y;
        m_Sprites.PopClip();
    }
}

TEST_F(SpriteGraphicsTest, AGradientWithCoincidingPointsDrawsInItsStartColour)
{
    m_Sprites.PushGradient();
    m_Sprites.SetGradient(Color::RED, 5.0f, 5.0f, Color::BLUE, 5.0f, 5.0f);
    // The true squared length is 0, and dividing by it would give no usable position along the
    // gradient. With 0.01 in its place the position comes out as 0 / 0.01 = 0, the start colour.
    EXPECT_FLOAT_EQ(m_Sprites.GetGradient().m_LengthSquared, 0.01f);
    m_Sprites.FillRect(0.0f, 0.0f, 10.0f, 10.0f);
    m_Sprites.PopGradient();
    // Colours are written into the vertices when the quad is filled, so popping the gradient first
    // does not change them.
    const auto v = PendingVertices(m_Sprites);
    ASSERT_EQ(v.size(), 4u);
    for (const BatchVertex& vertex : v) {
        EXPECT_EQ(vertex.color.m_R, 255);
        EXPECT_EQ(vertex.color.m_B, 0);
        EXPECT_EQ(vertex.color.m_A, 255);
    }
    EXPECT_FALSE(m_Sprites.GetGradient().m_Enabled);
}

// Fills after an image borrow its page's blank image and the blending the
// image was drawn with, so that they join its batch; without a blank image
// they are drawn untextured in a batch of their own.
TEST_F(SpriteGraphicsTest, FillsJoinTheBatchOfTheImageBeforeThroughItsBlankImage)
{
    auto page = MakePage(64, 64);
    auto blank = MakeImage(page, 4, 4, {0, 0, 4, 4}, {60, 60, 4, 4});
    // A plain image under the default 71 is drawn with 64. The fill after it must take over 64 as
    // well as the page, since a difference in either would start a new batch.
    for (const bool withBlank : {true, false}) {
        for (const bool premultiplied : {true, false}) {
            SCOPED_TRACE(std::string(withBlank ? "blank" : "no blank") + (premultiplied ? " premultiplied" : " plain"));
            SpriteGraphics sprites;
            m_Renderer->m_Batches.clear();
            sprites.Bind(m_Renderer.get());
            // Made anew in each pass, so that a blank image set in one pass is not still attached
            // in a pass meant to run without it.
            auto image = MakeImage(page, 10, 10, {0, 0, 10, 10}, {0, 0, 10, 10}, premultiplied);
            if (withBlank)
                image->SetBlankImage(blank);
            sprites.DrawImage(image, 0.0f, 0.0f);
            // The colour is stored per vertex and is not part of the batch's state, so changing it
            // between the image and the fill does not flush.
            sprites.SetColor({255, 0, 0, 255});
            sprites.FillRect(0.0f, 0.0f, 10.0f, 10.0f);
            // The borrowed blending must not leak into the caller's state, even when the fill was
            // drawn with 64.
            EXPECT_EQ(sprites.GetBlending(), 71);
            sprites.Unbind();
            ASSERT_EQ(m_Renderer->m_Batches.size(), withBlank ? 1u : 2u);
            const auto& fill = m_Renderer->m_Batches.back();
            EXPECT_EQ(fill.blending, premultiplied || !withBlank ? 71 : 64);
            EXPECT_EQ(fill.texture0, withBlank ? page.get() : nullptr);
            // The fill's vertices are the last four of its batch: they start at 4 when it shares
            // the image's batch of 8 and at 0 when it has its own. The first of them is the
            // top-left corner.
            const BatchVertex& corner = fill.vertices[fill.vertices.size() - 4];
            EXPECT_FLOAT_EQ(corner.u0, withBlank ? blank->GetTextureLeft() : 0.0f);
            EXPECT_FLOAT_EQ(corner.v0, withBlank ? blank->GetTextureTop() : 0.0f);
        }
    }
}

} // namespace
