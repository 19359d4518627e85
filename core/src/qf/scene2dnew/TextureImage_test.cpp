// Where a picture lies in its texture: logical sizes divided by the scale,
// texture coordinates from a rectangle measured from the texture's top, and
// textures that have nothing to address.
#include "qf/scene2dnew/TextureImage.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

midp::ReferenceCountedPointer<m3g::Texture2D> TextureOf(int width, int height)
{
    return midp::ReferenceCountedPointer<m3g::Texture2D>(
        new m3g::Texture2D(new m3g::Image2D(m3g::Image2D::RGBA, width, height)));
}

TEST(TextureImage, CoordinatesComeFromTheRectangleMeasuredFromTheTop)
{
    struct Case {
        int imageWidth, imageHeight;
        qf::BaseRectangle<int> textureRect;
        float left, right, top, bottom;
    };
    const Case cases[] = {
        // A 100 x 60 picture in the first rows of a 128 x 64 texture.
        {128, 64, {0, 4, 100, 60}, 0.0f, 100.0f / 128, 1.0f - 4.0f / 64, 0.0f},
        {64, 32, {16, 0, 32, 8}, 0.25f, 0.75f, 1.0f, 0.75f},
        {64, 64, {0, 0, 64, 64}, 0.0f, 1.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        auto texture = TextureOf(c.imageWidth, c.imageHeight);
        qf::TextureImage image(texture, 10, 10, {0, 0, 10, 10}, c.textureRect, true, 1);
        EXPECT_FLOAT_EQ(image.GetTextureLeft(), c.left) << c.imageWidth << "x" << c.imageHeight;
        EXPECT_FLOAT_EQ(image.GetTextureRight(), c.right);
        EXPECT_FLOAT_EQ(image.GetTextureTop(), c.top);
        EXPECT_FLOAT_EQ(image.GetTextureBottom(), c.bottom);
        EXPECT_EQ(image.GetTexture(), texture.get());
    }
}

TEST(TextureImage, SizesAndRectangleAreDividedByTheScale)
{
    struct Case {
        int scale;
        int width, height;
        qf::BaseRectangle<int> rect;
        int storedScale;
    };
    const Case cases[] = {
        {1, 100, 60, {2, 4, 100, 61}, 1},
        {2, 50, 30, {1, 2, 50, 30}, 2},
        // A scale below 1 would divide by zero or turn the sizes over.
        {0, 100, 60, {2, 4, 100, 61}, 1},
        {-2, 100, 60, {2, 4, 100, 61}, 1},
    };
    for (const Case& c : cases) {
        qf::TextureImage image(TextureOf(128, 64), 100, 60, {2, 4, 100, 61}, {0, 4, 100, 60}, false, c.scale);
        EXPECT_EQ(image.GetWidth(), c.width) << "scale " << c.scale;
        EXPECT_EQ(image.GetHeight(), c.height);
        EXPECT_EQ(image.GetRect(), c.rect);
        EXPECT_EQ(image.GetScale(), c.storedScale);
        EXPECT_FALSE(image.GetFlag());
    }
}

TEST(TextureImage, TexturesWithoutPixelsGiveZeroCoordinates)
{
    midp::ReferenceCountedPointer<m3g::Texture2D> none;
    midp::ReferenceCountedPointer<m3g::Texture2D> empty(new m3g::Texture2D(new m3g::Image2D(m3g::Image2D::RGBA, 0, 0)));
    for (const auto& texture : {none, empty}) {
        qf::TextureImage image(texture, 4, 4, {0, 0, 4, 4}, {0, 0, 4, 4}, true, 1);
        EXPECT_EQ(image.GetTextureLeft(), 0.0f);
        EXPECT_EQ(image.GetTextureRight(), 0.0f);
        EXPECT_EQ(image.GetTextureTop(), 0.0f);
        EXPECT_EQ(image.GetTextureBottom(), 0.0f);
        EXPECT_EQ(image.GetWidth(), 4);
        EXPECT_TRUE(image.GetFlag());
    }
}

TEST(TextureImage, KeepsItsTextureAlive)
{
    m3g::Texture2D* raw = nullptr;
    std::unique_ptr<qf::TextureImage> image;
    {
        auto texture = TextureOf(8, 8);
        raw = texture.get();
        image = std::make_unique<qf::TextureImage>(texture, 8, 8, qf::BaseRectangle<int>{0, 0, 8, 8},
                                                   qf::BaseRectangle<int>{0, 0, 8, 8}, true, 1);
    }
    EXPECT_EQ(image->GetTexture(), raw);
    EXPECT_EQ(raw->GetReferenceCount(), 1);
}

} // namespace
