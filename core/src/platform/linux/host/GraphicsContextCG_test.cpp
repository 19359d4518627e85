// The bitmap over an image's base level or staging block: its layout per
// image format and per staged region, clearing, the fill colour, the dirty
// rectangle, pixels freed under it, and images it must refuse.
#include "platform/linux/host/GraphicsContextCG.h"

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Image2D.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using ImagePointer = midp::ReferenceCountedPointer<m3g::Image2D>;

// Create returns a context only when the image has a block large enough for the bitmap, so the
// layout is checked against the image's own memory. An 8 x 4 RGBA image gives rows of 8 * 4 = 32
// bytes and 128 bytes in all, an ALPHA image rows of 8 and 32 in all. The second case adds a flag
// outside the low eight bits of the format, which must not change the bytes per pixel.
TEST(GraphicsContextCG, DrawsStraightIntoTheBaseLevel)
{
    struct Case {
        int format;
        int bytesPerPixel;
    };
    const Case cases[] = {
        {m3g::Image2D::RGBA, 4},
        {m3g::Image2D::RGBA | m3g::Image2D::FLAG_BASE_LEVEL_ONLY, 4},
        {m3g::Image2D::ALPHA, 1},
    };
    for (const Case& c : cases) {
        ImagePointer image(new m3g::Image2D(c.format, 8, 4));
        std::shared_ptr<qf::IGraphicsContext> context = qf::IGraphicsContext::Create(image.get(), 2);
        ASSERT_NE(context, nullptr) << c.format;
        EXPECT_EQ(context->GetContentScale(), 2);
        qf::BitmapContext* bitmap = context->GetGraphicsContextHandle();
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->m_Pixels, reinterpret_cast<uint8_t*>(image->GetMipMapData(0)));
        EXPECT_EQ(bitmap->m_Width, 8);
        EXPECT_EQ(bitmap->m_Height, 4);
        EXPECT_EQ(bitmap->m_BytesPerPixel, c.bytesPerPixel);
        EXPECT_EQ(bitmap->m_BytesPerRow, 8 * c.bytesPerPixel);
        EXPECT_EQ(bitmap->m_ScaleX, 2.0f);
        EXPECT_EQ(bitmap->m_ScaleY, 2.0f);

        const int bytes = 8 * 4 * c.bytesPerPixel;
        // The block is filled with a non-zero pattern first, so a zero found after Clear was
        // written by Clear and was not there from the start.
        std::memset(image->GetMipMapData(0), 0x5A, size_t(bytes));
        context->Clear();
        for (int i = 0; i < bytes; ++i)
            ASSERT_EQ(image->GetMipMapData(0)[i], 0) << "byte " << i;

        context->Reset();
        // The pointer taken earlier still serves here: the handle points to the bitmap inside the
        // context, so later calls update that same object.
        EXPECT_EQ(bitmap->m_FillColor[0], 1.0f);
        EXPECT_EQ(bitmap->m_FillColor[3], 1.0f);
    }
}

// The first case stages 6 x 4 texels at (3, 5): the block has rows of 6 * 4 = 24 bytes, 96 in all,
// and an origin of (-3, -5). At scale 2, drawing unit (2, 3) is image pixel (4, 6) and so block
// pixel (1, 1). The second case stages the whole image, which must still choose the block over the
// base level.
TEST(GraphicsContextCG, AStagedRegionIsDrawnInItsBlockWithTheImagesCoordinates)
{
    struct Case {
        int format;
        qf::BaseRectangle<int> region;
        int bytesPerPixel;
    };
    const Case cases[] = {
        {m3g::Image2D::RGBA, {3, 5, 6, 4}, 4},
        {m3g::Image2D::ALPHA | m3g::Image2D::FLAG_BASE_LEVEL_ONLY, {0, 0, 16, 16}, 1},
    };
    for (const Case& c : cases) {
        ImagePointer image(new m3g::Image2D(c.format, 16, 16));
        std::memset(image->GetMipMapData(0), 0x5A, size_t(image->GetMipMapDataSize(0)));
        // The region has to be staged before Create, because the constructor decides once, by
        // whether a block exists, which of the two the context draws into.
        image->SetSubImageDataRegion(c.region);
        auto context = std::static_pointer_cast<qf::GraphicsContextCG>(qf::IGraphicsContext::Create(image.get(), 2));
        ASSERT_NE(context, nullptr) << c.format;
        EXPECT_TRUE(context->IsOverStagedRegion());
        // An upload frees the base level of an image that cannot change; the
        // block stays what the context draws into.
        image->Discard();
        qf::BitmapContext* bitmap = context->GetGraphicsContextHandle();
        EXPECT_EQ(bitmap->m_Pixels, reinterpret_cast<uint8_t*>(image->GetSubImageData()));
        EXPECT_EQ(bitmap->m_Width, c.region.width);
        EXPECT_EQ(bitmap->m_Height, c.region.height);
        EXPECT_EQ(bitmap->m_BytesPerPixel, c.bytesPerPixel);
        EXPECT_EQ(bitmap->m_BytesPerRow, c.region.width * c.bytesPerPixel);
        // Drawing unit (x, y) lands on image pixel (2x, 2y), that is block
        // pixel (2x - region.x, 2y - region.y).
        EXPECT_EQ(bitmap->m_OriginX, -float(c.region.x));
        EXPECT_EQ(bitmap->m_OriginY, -float(c.region.y));
        EXPECT_EQ(bitmap->m_ScaleX, 2.0f);

        const int bytes = c.region.width * c.region.height * c.bytesPerPixel;
        std::memset(image->GetSubImageData(), 0x5A, size_t(bytes));
        context->Clear();
        for (int i = 0; i < bytes; ++i)
            ASSERT_EQ(image->GetSubImageData()[i], 0) << "byte " << i;
    }
}

// Each handle request looks the pixels up again, so the test frees or replaces them after Create
// and asks again, instead of keeping a pointer from before.
TEST(GraphicsContextCG, PixelsFreedUnderTheContextAreNotDrawnInto)
{
    // The base level freed (as an upload does to an image that cannot
    // change), or the block replaced by another region's: the handle offers
    // no pixels, and clearing writes nothing.
    ImagePointer base(new m3g::Image2D(m3g::Image2D::RGBA, 8, 8));
    auto overBase = qf::IGraphicsContext::Create(base.get(), 1);
    ASSERT_NE(overBase, nullptr);
    base->Discard();
    EXPECT_EQ(overBase->GetGraphicsContextHandle()->m_Pixels, nullptr);
    overBase->Clear();

    ImagePointer staged(new m3g::Image2D(m3g::Image2D::RGBA, 8, 8));
    staged->SetSubImageDataRegion({0, 0, 4, 4});
    auto overBlock = qf::IGraphicsContext::Create(staged.get(), 1);
    ASSERT_NE(overBlock, nullptr);
    // The new region has 8 * 2 = 16 texels, as many as the 4 x 4 one, so a check of the byte count
    // alone would accept it. Its rows are twice as long, though, and it is the comparison of the
    // regions that refuses it.
    staged->SetSubImageDataRegion({0, 0, 8, 2});
    EXPECT_EQ(overBlock->GetGraphicsContextHandle()->m_Pixels, nullptr);
    overBlock->Clear();
    // Staging the first region again makes the context usable again: it kept its region and
    // layout, and only the pixel pointer had become null.
    staged->SetSubImageDataRegion({0, 0, 4, 4});
    EXPECT_EQ(overBlock->GetGraphicsContextHandle()->m_Pixels, reinterpret_cast<uint8_t*>(staged->GetSubImageData()));
}

// The expected values are unions with the empty rectangle at (0, 0), which is why a single region
// at (10, 10) of size 5 x 5 yields 15 x 15 from the origin.
TEST(GraphicsContextCG, TheDirtyRectangleGrowsFromTheOrigin)
{
    struct Case {
        std::vector<qf::BaseRectangle<int32_t>> regions;
        qf::BaseRectangle<int32_t> dirty;
    };
    // In the last case the first region spans x -4 to -2 and y 2 to 5; united with the origin it
    // gives {-4, 0, 4, 5}. The second reaches x = 4, which widens it to 8 and leaves the height at
    // 5.
    const Case cases[] = {
        {{}, {0, 0, 0, 0}},
        {{{10, 10, 5, 5}, {0, 0, 2, 2}}, {0, 0, 15, 15}},
        {{{10, 10, 5, 5}}, {0, 0, 15, 15}},
        {{{-4, 2, 2, 3}, {3, 1, 1, 1}}, {-4, 0, 8, 5}},
    };
    ImagePointer image(new m3g::Image2D(m3g::Image2D::ALPHA, 16, 16));
    for (const Case& c : cases) {
        // Each case needs its own context, since the dirty rectangle only accumulates within one;
        // the image can be shared because nothing is drawn.
        auto context = std::static_pointer_cast<qf::GraphicsContextCG>(qf::IGraphicsContext::Create(image.get(), 1));
        ASSERT_NE(context, nullptr);
        for (const auto& region : c.regions)
            context->InvalidateRegion(region);
        EXPECT_EQ(context->GetDirtyRegion(), c.dirty) << c.regions.size() << " regions";
    }
}

// Refusal means a null result from Create, either for a null image or because the pixel lookup
// found no block of sufficient size. The 16 x 16 compressed image holds 128 bytes, while a bitmap
// at one byte per pixel would need 256.
TEST(GraphicsContextCG, ImagesWithoutRoomForTheBitmapAreRefused)
{
    ImagePointer discarded(new m3g::Image2D(m3g::Image2D::RGBA, 4, 4));
    discarded->Discard();
    // Four bits a pixel: an alpha bitmap of its size would run past its end.
    ImagePointer compressed(new m3g::Image2D(m3g::Image2D::PVRTC_RGBA_4BPP | m3g::Image2D::FLAG_BASE_LEVEL_ONLY, 16, 16));
    ImagePointer empty(new m3g::Image2D());
    // The cast gives the list's elements one common type; a bare nullptr beside the raw pointers
    // would leave the type of the list undeducible.
    for (m3g::Image2D* image : {static_cast<m3g::Image2D*>(nullptr), discarded.get(), compressed.get(), empty.get()})
        EXPECT_EQ(qf::IGraphicsContext::Create(image, 1), nullptr);
}

// The context holds a counted reference, so the image must outlive the pointer that first owned
// it.
TEST(GraphicsContextCG, KeepsItsImageAlive)
{
    m3g::Image2D* raw = new m3g::Image2D(m3g::Image2D::ALPHA, 4, 4);
    std::shared_ptr<qf::IGraphicsContext> context;
    {
        // This pointer takes the first reference and the context adds a second. Leaving the block
        // drops the first, so a count of 1 proves that the context holds the other. Resetting the
        // context then releases the image, after which the raw pointer must not be used.
        ImagePointer image(raw);
        context = qf::IGraphicsContext::Create(raw, 1);
    }
    EXPECT_EQ(raw->GetReferenceCount(), 1);
    context.reset();
}

} // namespace
