// The kept catalogue pictures are what the tool draws from the published
// models: one drawn again matches its kept file loosely (software GL may
// round a few edge pixels differently), and a model that is not there
// fails with its name.
#include "ThumbnailRenderer.h"

#include "ReferenceImage.h"

#include "platform/linux/host/FramePNG.h"

#include <gtest/gtest.h>

#include <string>

namespace zt::thumbnails {
namespace {

TEST(Thumbnails, AKeptPictureIsWhatTheToolDrawsAgain)
{
    ThumbnailRenderer renderer(ZT_PUBLISHED_DIR, kDefaultSide);
    ASSERT_TRUE(renderer.IsReady());
    std::vector<CatalogueType> types;
    std::string error;
    ASSERT_TRUE(ReadCatalogueTypes(types, error)) << error;
    const CatalogueType* sofa = nullptr;
    for (const CatalogueType& type : types)
        if (type.m_Id == "OBJECT_SOFA_LEATHER")
            sofa = &type;
    ASSERT_NE(sofa, nullptr);
    EXPECT_TRUE(sofa->m_InCatalogue);

    qf::m3g::FramePixels drawn;
    ASSERT_TRUE(renderer.Render(sofa->m_Mesh, drawn, error)) << error;
    qf::m3g::FramePixels kept;
    ASSERT_TRUE(qf::ReadFramePNG((std::string(ZT_KEPT_THUMBNAILS_DIR) + "/OBJECT_SOFA_LEATHER.png").c_str(), kept));
    const ImageComparison comparison = CompareImages(drawn, kept);
    ASSERT_TRUE(comparison.m_SameSize);
    // Loosely: at most 2 % of the pixels beyond the render tests' tolerance.
    EXPECT_LE(comparison.m_PixelsBeyond, int64_t(kDefaultSide) * kDefaultSide / 50)
        << "worst at " << comparison.m_WorstX << "," << comparison.m_WorstY << " by " << comparison.m_WorstDifference;
    // The picture is not empty: its middle shows the sofa, not the clear background.
    EXPECT_NE(drawn.GetPixel(kDefaultSide / 2, kDefaultSide / 2) & 0xFFu, 0u);
}

TEST(Thumbnails, AMissingModelFailsWithItsName)
{
    ThumbnailRenderer renderer(ZT_PUBLISHED_DIR, 16);
    ASSERT_TRUE(renderer.IsReady());
    qf::m3g::FramePixels pixels;
    std::string error;
    EXPECT_FALSE(renderer.Render("no_such_model.m3g", pixels, error));
    EXPECT_NE(error.find("no_such_model.m3g"), std::string::npos) << error;
}

} // namespace
} // namespace zt::thumbnails
