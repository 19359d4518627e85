// Where a picture lies on its page: logical sizes divided by the content
// scale, texture coordinates from a rectangle measured from the page's top and
// back, and textures that have nothing to address.
#include "qf/scene2dnew/TextureImage.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The returned pointer is the only holder of the new texture. KeepsItsTextureAlive relies on this
// when it expects a count of 1.
midp::ReferenceCountedPointer<m3g::Texture2D> TextureOf(int width, int height)
{
    return midp::ReferenceCountedPointer<m3g::Texture2D>(
        new m3g::Texture2D(new m3g::Image2D(m3g::Image2D::RGBA, width, height)));
}

TEST(TextureImage, CoordinatesComeFromTheDestinationMeasuredFromTheTopAndGoBack)
{
    struct Case {
        int imageWidth, imageHeight;
        qf::BaseRectangle<int> destRect;
        float left, top, right, bottom;
    };
    // In the first case left is 256/1024 = 0.25 and right adds 64/1024 to give 0.3125. Top is 1 -
    // 128/512 = 0.75, and bottom takes off 32/512 to give 0.6875.
    const Case cases[] = {
        {1024, 512, {256, 128, 64, 32}, 0.25f, 0.75f, 0.3125f, 0.6875f},
        // A 100 x 60 picture in the first rows of a 128 x 64 texture.
        {128, 64, {0, 4, 100, 60}, 0.0f, 1.0f - 4.0f / 64, 100.0f / 128, 0.0f},
        {64, 32, {16, 0, 32, 8}, 0.25f, 1.0f, 0.75f, 0.75f},
        {64, 64, {0, 0, 64, 64}, 0.0f, 1.0f, 1.0f, 0.0f},
        // Pages whose texel size has no exact float: the way back must not
        // lose a texel to rounding.
        {100, 100, {3, 7, 29, 41}, 0.03f, 0.93f, 0.32f, 0.52f},
        {1000, 300, {999, 299, 1, 1}, 0.999f, 1.0f - 299.0f / 300, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        auto texture = TextureOf(c.imageWidth, c.imageHeight);
        qf::TextureImage image(texture, 10, 10, {0, 0, 10, 10}, c.destRect, true, 1);
        EXPECT_NEAR(image.GetTextureLeft(), c.left, 1e-6f) << c.imageWidth << "x" << c.imageHeight;
        EXPECT_NEAR(image.GetTextureTop(), c.top, 1e-6f);
        EXPECT_NEAR(image.GetTextureRight(), c.right, 1e-6f);
        EXPECT_NEAR(image.GetTextureBottom(), c.bottom, 1e-6f);
        // Compared exactly, although the coordinates above only have to be near: GetDestRect
        // rounds each edge to a whole texel before subtracting. On the 100 x 100 page the right
        // edge comes back as about 32 and rounds to 32, and less the left edge 3 that gives the
        // width 29.
        EXPECT_EQ(image.GetDestRect(), c.destRect);
        EXPECT_EQ(image.GetTexture(), texture.get());
    }
}

TEST(TextureImage, SizesDivideWholeAndTheTrimmedRectangleExactlyByTheScale)
{
    struct Case {
        int scale;
        int sourceWidth, sourceHeight;
        qf::BaseRectangle<int> sourceRect;
        int width, height;
        qf::BaseRectangle<float> trimmed;
        int storedScale;
    };
    // At scale 2 the logical width 101 / 2 drops its remainder and gives 50, while the trimmed
    // width 97 / 2 is a float division and keeps 48.5.
    const Case cases[] = {
        {2, 101, 51, {2, 4, 97, 43}, 50, 25, {1.0f, 2.0f, 48.5f, 21.5f}, 2},
        {1, 100, 60, {2, 4, 96, 56}, 100, 60, {2.0f, 4.0f, 96.0f, 56.0f}, 1},
        // A scale below 1 would divide by zero or turn the sizes over.
        {0, 100, 60, {2, 4, 96, 56}, 100, 60, {2.0f, 4.0f, 96.0f, 56.0f}, 1},
        {-2, 100, 60, {2, 4, 96, 56}, 100, 60, {2.0f, 4.0f, 96.0f, 56.0f}, 1},
    };
    for (const Case& c : cases) {
        // The page and the destination stay the same for every case, since neither sizes nor
        // trimmed rectangle depend on them.
        qf::TextureImage image(TextureOf(128, 64), c.sourceWidth, c.sourceHeight, c.sourceRect, {0, 4, 100, 60},
                               false, c.scale);
        EXPECT_EQ(image.GetWidth(), c.width) << "scale " << c.scale;
        EXPECT_EQ(image.GetHeight(), c.height);
        EXPECT_EQ(image.GetTrimmedRect(), c.trimmed);
        EXPECT_EQ(image.GetContentScale(), c.storedScale);
        EXPECT_FALSE(image.IsPremultiplied());
        // The constructor leaves the blank empty; it is set only through SetBlankImage, as
        // TexturePack::Load does once all boxes are read.
        EXPECT_EQ(image.GetBlankImage(), nullptr);
    }
}

TEST(TextureImage, TexturesWithoutPixelsGiveZeroCoordinates)
{
    // A null texture and one whose image is 0 x 0 fail different parts of the page size check, so
    // both are needed here.
    midp::ReferenceCountedPointer<m3g::Texture2D> none;
    midp::ReferenceCountedPointer<m3g::Texture2D> empty(new m3g::Texture2D(new m3g::Image2D(m3g::Image2D::RGBA, 0, 0)));
    for (const auto& texture : {none, empty}) {
        qf::TextureImage image(texture, 4, 4, {0, 0, 4, 4}, {0, 0, 4, 4}, true, 1);
        EXPECT_EQ(image.GetTextureLeft(), 0.0f);
        EXPECT_EQ(image.GetTextureRight(), 0.0f);
        EXPECT_EQ(image.GetTextureTop(), 0.0f);
        EXPECT_EQ(image.GetTextureBottom(), 0.0f);
        EXPECT_EQ(image.GetDestRect(), (qf::BaseRectangle<int>{}));
        // The logical size is set before the constructor returns early for want of a page, so it
        // holds even here.
        EXPECT_EQ(image.GetWidth(), 4);
        EXPECT_TRUE(image.IsPremultiplied());
    }
}

TEST(TextureImage, KeepsItsTextureAlive)
{
    // A plain pointer adds no reference, so it does not disturb the count checked at the end.
    m3g::Texture2D* raw = nullptr;
    std::unique_ptr<qf::TextureImage> image;
    {
        auto texture = TextureOf(8, 8);
        raw = texture.get();
        image = std::make_unique<qf::TextureImage>(texture, 8, 8, qf::BaseRectangle<int>{0, 0, 8, 8},
                                                   qf::BaseRectangle<int>{0, 0, 8, 8}, true, 1);
    }
    // The local pointer is gone by now, so the image's own reference alone keeps `raw` valid to
    // read.
    EXPECT_EQ(image->GetTexture(), raw);
    EXPECT_EQ(raw->GetReferenceCount(), 1);
}

} // namespace
