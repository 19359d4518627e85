// Platform images: sizes that fit, and the JPEG round trip.
#include "qf/PlatformImage.h"

#include <gtest/gtest.h>

namespace {

TEST(PlatformImage, APictureSurvivesTheJpegRoundTripAndBadBytesGiveNothing)
{
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 16 * 8; ++i) {
        rgba.insert(rgba.end(), { 200, 40, 40, 128 });
    }
    const qf::PlatformImage image(16, 8, rgba, 2.0f);
    EXPECT_EQ(image.GetScale(), 2.0f);
    const std::vector<uint8_t> jpeg = image.ToJPEG(1.0f);
    ASSERT_GT(jpeg.size(), 4u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);

    const std::shared_ptr<qf::PlatformImage> back = qf::PlatformImage::FromJPEG(jpeg.data(), jpeg.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetWidth(), 16);
    EXPECT_EQ(back->GetHeight(), 8);
    EXPECT_NEAR(back->GetPixels()[0], 200, 4);
    EXPECT_EQ(back->GetPixels()[3], 255) << "JPEG has no alpha";

    // Cut short, not a JPEG at all, or pixels that do not match the size.
    EXPECT_FALSE(qf::PlatformImage::FromJPEG(jpeg.data(), jpeg.size() / 3));
    const uint8_t text[] = "not a picture";
    EXPECT_FALSE(qf::PlatformImage::FromJPEG(text, sizeof text));
    EXPECT_FALSE(qf::PlatformImage::FromJPEG(nullptr, 0));
    EXPECT_TRUE(qf::PlatformImage(4, 4, std::vector<uint8_t>(10)).IsEmpty());
    EXPECT_TRUE(qf::PlatformImage().ToJPEG(1.0f).empty());
}

} // namespace
