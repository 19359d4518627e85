// Tests of textures: construction values, the rules that tie filtering and
// wrapping to the image, the counted image and duplication.
#include "microedition/m3g/Texture2D.h"

#include "microedition/m3g/Node.h"

#include <gtest/gtest.h>

namespace {

using m3g::Image2D;
using m3g::Texture2D;
using midp::ReferenceCountedPointer;

// A default texture must hold its documented state before any image arrives, and every getter must
// work without one.
TEST(Texture2D, NewTexture)
{
    Texture2D texture;
    EXPECT_EQ(texture.GetImage(), nullptr);
    // The colour is stored unsigned but read as a signed int, so all bits set comes back as -1;
    // the cast restores the unsigned value for the comparison.
    EXPECT_EQ(static_cast<uint32_t>(texture.GetBlendColor()), 0xFFFFFFFFu);
    EXPECT_EQ(texture.GetBlending(), Texture2D::FUNC_MODULATE);
    EXPECT_EQ(texture.GetImageFilter(), Texture2D::FILTER_NEAREST);
    EXPECT_EQ(texture.GetLevelFilter(), Texture2D::FILTER_BASE_LEVEL);
    EXPECT_EQ(texture.GetWrappingS(), Texture2D::WRAP_REPEAT);
    EXPECT_EQ(texture.GetWrappingT(), Texture2D::WRAP_REPEAT);
    // Without an image the getter returns a reference to one shared empty object, so the call is
    // valid and yields null data.
    EXPECT_EQ(texture.GetPrismData().get(), nullptr);
    EXPECT_EQ(texture.GetM3GUniqueClassID(), 17);
    // The casts start from the Object3D base, so they depend on the class IDs and not on the
    // static type. A texture is a Transformable but not a Node, hence the null.
    m3g::Object3D* object = &texture;
    EXPECT_EQ(m3g::m3g_cast<Texture2D>(object), &texture);
    EXPECT_EQ(m3g::m3g_cast<m3g::Transformable>(object), &texture);
    EXPECT_EQ(m3g::m3g_cast<m3g::Node>(object), nullptr);
}

TEST(Texture2D, SizesThatAreNotPowersOfTwoClamp)
{
    struct Case {
        int width, height;
        int expectedWrap;
    };
    // One bad side is enough to clamp both axes: in 100x64 only the width fails, since the next
    // power of two is 128. 1x1 counts as a power of two and keeps repeating.
    const Case cases[] = {
        {100, 64, Texture2D::WRAP_CLAMP},  {128, 64, Texture2D::WRAP_REPEAT}, {64, 100, Texture2D::WRAP_CLAMP},
        {1, 1, Texture2D::WRAP_REPEAT},    {3, 4, Texture2D::WRAP_CLAMP},
    };
    for (const Case& c : cases) {
        ReferenceCountedPointer<Image2D> image(new Image2D(Image2D::RGBA, c.width, c.height));
        // The constructor sets repeat first and then calls SetImage, so a repeat result means the
        // image left the default alone.
        Texture2D texture(image);
        EXPECT_EQ(texture.GetWrappingS(), c.expectedWrap) << c.width << "x" << c.height;
        EXPECT_EQ(texture.GetWrappingT(), c.expectedWrap) << c.width << "x" << c.height;
    }
}

TEST(Texture2D, BaseLevelOnlyImagesKeepTheBaseLevelFilter)
{
    // An image made with Set holds only its base level; a compressed chain,
    // or an image whose mip maps were generated, holds all of them.
    ReferenceCountedPointer<Image2D> baseOnly(new Image2D(Image2D::RGB, 4, 4));
    ReferenceCountedPointer<Image2D> chain(new Image2D(Image2D::PVRTC_RGB_4BPP, 4, 4));
    ReferenceCountedPointer<Image2D> generated(new Image2D(Image2D::RGBA, 4, 4));
    // The texture reads the image's format flags only when SetImage, SetFiltering or DuplicateTo
    // runs, so the chain must exist before the image is attached.
    generated->GenerateMipMaps();
    struct Case {
        Image2D* image;
        int expectedLevelFilter;
    };
    for (const Case& c : {Case{baseOnly, Texture2D::FILTER_BASE_LEVEL}, Case{chain, Texture2D::FILTER_LINEAR},
                          Case{generated, Texture2D::FILTER_LINEAR}}) {
        Texture2D texture;
        // With no image yet the linear level filter is accepted, so the following SetImage has to
        // be what forces it back.
        texture.SetFiltering(Texture2D::FILTER_LINEAR, Texture2D::FILTER_LINEAR);
        texture.SetImage(c.image);
        EXPECT_EQ(texture.GetLevelFilter(), c.expectedLevelFilter) << c.image->GetFormat();
        // Asking again with the image in place covers the other path, where SetFiltering itself
        // applies the rule. The image filter is never forced.
        texture.SetFiltering(Texture2D::FILTER_LINEAR, Texture2D::FILTER_LINEAR);
        EXPECT_EQ(texture.GetLevelFilter(), c.expectedLevelFilter) << c.image->GetFormat();
        EXPECT_EQ(texture.GetImageFilter(), Texture2D::FILTER_LINEAR);
    }
}

TEST(Texture2D, ImageIsCounted)
{
    ReferenceCountedPointer<Image2D> first(new Image2D(Image2D::RGBA, 2, 2));
    ReferenceCountedPointer<Image2D> second(new Image2D(Image2D::RGBA, 2, 2));
    {
        Texture2D texture(first);
        // One count belongs to the local pointer and one to the texture.
        EXPECT_EQ(first->GetReferenceCount(), 2);
        // Setting the image already held must neither leak a count nor drop one.
        texture.SetImage(first);
        EXPECT_EQ(first->GetReferenceCount(), 2);
        texture.SetImage(second);
        EXPECT_EQ(first->GetReferenceCount(), 1);
        EXPECT_EQ(texture.GetImage(), second.get());
    }
    // The texture died with the inner scope and released its count, which leaves the local pointer
    // alone.
    EXPECT_EQ(second->GetReferenceCount(), 1);
}

TEST(Texture2D, DuplicateSharesTheImageAndKeepsTheSourcesWrapping)
{
    // The width of 100 makes SetImage clamp both axes, and the RGB format limits the texture to
    // its base level, so both rules act on the source and again on the copy.
    ReferenceCountedPointer<Image2D> image(new Image2D(Image2D::RGB, 100, 64));
    Texture2D source(image);
    // Wrapping set after the image wins over the clamp it chose.
    source.SetWrapping(Texture2D::WRAP_REPEAT, Texture2D::WRAP_CLAMP);
    source.SetBlending(Texture2D::FUNC_DECAL);
    source.SetBlendColor(0x11223344);
    source.SetFiltering(Texture2D::FILTER_LINEAR, Texture2D::FILTER_LINEAR);
    source.SetTranslation(0.5f, 0.25f, 0.0f);

    ReferenceCountedPointer<Texture2D> copy(static_cast<Texture2D*>(source.Duplicate()));
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_EQ(copy->GetImage(), image.get());
    // The local pointer, the source and the copy each hold one count, which shows that the image
    // was shared.
    EXPECT_EQ(image->GetReferenceCount(), 3);
    // The copy's own SetImage clamps S as well, so repeat survives only because DuplicateTo writes
    // the wrap modes afterwards.
    EXPECT_EQ(copy->GetWrappingS(), Texture2D::WRAP_REPEAT);
    EXPECT_EQ(copy->GetWrappingT(), Texture2D::WRAP_CLAMP);
    EXPECT_EQ(copy->GetBlending(), Texture2D::FUNC_DECAL);
    EXPECT_EQ(copy->GetBlendColor(), 0x11223344);
    EXPECT_EQ(copy->GetImageFilter(), Texture2D::FILTER_LINEAR);
    EXPECT_EQ(copy->GetLevelFilter(), Texture2D::FILTER_BASE_LEVEL); // the image holds its base level only
    // The translation comes through the Transformable part of the duplication and is copied
    // without rounding, so exact comparison holds.
    EXPECT_EQ(copy->GetXTranslation(), 0.5f);
    EXPECT_EQ(copy->GetYTranslation(), 0.25f);

    // A texture without an image duplicates without one.
    Texture2D empty;
    ReferenceCountedPointer<Texture2D> emptyCopy(static_cast<Texture2D*>(empty.Duplicate()));
    ASSERT_NE(emptyCopy.get(), nullptr);
    EXPECT_EQ(emptyCopy->GetImage(), nullptr);
}

} // namespace
