// The kept catalogue and character-creation pictures are what the tool
// draws from the published models and people: one drawn again matches its
// kept file loosely (software GL may round a few edge pixels differently),
// every picture the creation screen asks for is kept in the pack it loads
// and nothing else is, and a model that is not there fails with its name.
#include "CreationPictures.h"
#include "ThumbnailRenderer.h"

#include "ReferenceImage.h"

#include "platform/linux/host/FramePNG.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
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

// Loosely the same picture, and not an empty one: a good share of it is
// drawn (a pair of legs leaves its middle clear).
void ExpectDrawnAsKept(const qf::m3g::FramePixels& drawn, const std::string& keptFile)
{
    qf::m3g::FramePixels kept;
    ASSERT_TRUE(qf::ReadFramePNG(keptFile.c_str(), kept)) << keptFile;
    const ImageComparison comparison = CompareImages(drawn, kept);
    ASSERT_TRUE(comparison.m_SameSize) << keptFile;
    EXPECT_LE(comparison.m_PixelsBeyond, int64_t(kDefaultSide) * kDefaultSide / 50)
        << keptFile << ": worst at " << comparison.m_WorstX << "," << comparison.m_WorstY << " by "
        << comparison.m_WorstDifference;
    int64_t covered = 0;
    for (int32_t y = 0; y < drawn.m_Height; ++y)
        for (int32_t x = 0; x < drawn.m_Width; ++x)
            covered += (drawn.GetPixel(x, y) & 0xFFu) != 0 ? 1 : 0;
    EXPECT_GE(covered, int64_t(drawn.m_Width) * drawn.m_Height / 10) << keptFile;
}

TEST(CreationThumbnails, KeptPicturesAreWhatTheToolDrawsAgain)
{
    ThumbnailRenderer renderer(ZT_PUBLISHED_DIR, kDefaultSide);
    ASSERT_TRUE(renderer.IsReady());
    std::string error;
    ASSERT_TRUE(renderer.LoadAppearance(error)) << error;
    const std::vector<CreationPicture> pictures = ListCreationPictures(*renderer.GetAppearance());
    // A part of each body region, and an outfit.
    const std::pair<const char*, const char*> wanted[] = {
        {"maz_adult_female_hair", "maz_adult_female_hair_long_hair_red"},
        {"maz_adult_male_torso", "maz_adult_male_tee_torso_blue"},
        {"maz_adult_female_legs", "maz_adult_female_skirt_legs_black"},
        {"maz_adult_male_feet", "maz_adult_male_sneakers_feet_white"},
        {"maz_adult_female_outfits", "images_maz_adult_female/maz_female_outfits_3.tif"},
        // And the young ages, drawn from their own smaller people.
        {"maz_tween_male_torso", "maz_tween_male_tee_torso_green"},
        {"maz_toddler_hair", "maz_toddler_female_hair_short_hair_brown"},
        {"maz_infant_outfits", "images_maz_infant/maz_infant_outfits_1.tif"},
        // The salon's effects, framed on their body region.
        {"maz_adult_male_head", "maz_adult_male_fx_glow_fx_gold"},
        {"maz_adult_female_head", "maz_adult_female_fx_ink_fx_ink_blue"},
    };
    for (const auto& [pack, name] : wanted) {
        SCOPED_TRACE(name);
        const CreationPicture* found = nullptr;
        for (const CreationPicture& picture : pictures)
            if (picture.m_Pack == pack && picture.m_Name == name)
                found = &picture;
        ASSERT_NE(found, nullptr);
        qf::m3g::FramePixels drawn;
        ASSERT_TRUE(renderer.RenderZeb(*found, drawn, error)) << error;
        ExpectDrawnAsKept(drawn, std::string(ZT_KEPT_CREATION_THUMBNAILS_DIR) + "/" + CreationPictureFile(*found));
    }
}

TEST(CreationThumbnails, EveryPictureTheScreenAsksForIsKeptInThePackItLoads)
{
    ThumbnailRenderer renderer(ZT_PUBLISHED_DIR, 16);
    std::string error;
    ASSERT_TRUE(renderer.LoadAppearance(error)) << error;
    // Every picture of a Zeb with a people model, and none of an age
    // without one (the tool has nothing to draw them from).
    std::set<std::string> drawable;
    std::set<std::string> listed;
    for (const CreationPicture& picture : ListCreationPictures(*renderer.GetAppearance())) {
        listed.insert(CreationPictureFile(picture));
        if (renderer.HasPeopleModel(picture.m_Record))
            drawable.insert(CreationPictureFile(picture));
    }
    std::set<std::string> kept;
    const std::filesystem::path root(ZT_KEPT_CREATION_THUMBNAILS_DIR);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            kept.insert(entry.path().lexically_relative(root).generic_string());
    for (const std::string& file : drawable)
        EXPECT_TRUE(kept.count(file)) << file << " is not kept: run zthumbnails --creation";
    for (const std::string& file : kept)
        EXPECT_TRUE(drawable.count(file)) << file << " is kept but no list shows it";

    // Each age's packs: a toddler's parts of both sexes share "toddler";
    // outfits sit in their root's images folder under the screen's ids.
    const struct {
        const char* m_File;
        bool m_Drawn;
    } rows[] = {
        {"maz_adult_female_hair/maz_adult_female_hair_short_hair_brown.png", true},
        {"maz_adult_male_head/maz_adult_male_defaulthead_head_plain.png", true},
        {"maz_adult_female_outfits/images_maz_adult_female/maz_female_outfits_3.png", true},
        {"maz_toddler_hair/maz_toddler_female_hair_short_hair_brown.png", true},
        {"maz_toddler_outfits/images_maz_toddler/maz_toddler_male_outfits_1.png", true},
        {"maz_infant_outfits/images_maz_infant/maz_infant_outfits_1.png", true},
        {"maz_tween_male_torso/maz_tween_male_tee_torso_green.png", true},
        // The salon's effects in the head's pack its effect list loads, the
        // costume shop's outfits of both looks beside the creation screen's.
        {"maz_adult_female_head/maz_adult_female_fx_glow_fx_rose.png", true},
        {"maz_adult_male_head/maz_adult_male_fx_none.png", true},
        {"maz_adult_female_outfits/images_maz_adult_female/maz_female_outfits_8.png", true},
        {"maz_adult_male_outfits/images_maz_adult_male/maz_male_outfits_11.png", true},
    };
    for (const auto& row : rows) {
        EXPECT_TRUE(listed.count(row.m_File)) << row.m_File;
        // An age that gains a people model gains its pictures: draw them
        // with the tool and say so here.
        EXPECT_EQ(drawable.count(row.m_File) == 1, row.m_Drawn) << row.m_File;
    }
}

TEST(CreationThumbnails, APictureIsKeptAsThePackerNamesItBack)
{
    const struct {
        const char* m_Pack;
        const char* m_Name;
        const char* m_File;
    } rows[] = {
        {"maz_adult_female_hair", "maz_adult_female_hair_bun_hair_brown",
         "maz_adult_female_hair/maz_adult_female_hair_bun_hair_brown.png"},
        {"maz_infant_outfits", "images_maz_infant/maz_infant_outfits_2.tif",
         "maz_infant_outfits/images_maz_infant/maz_infant_outfits_2.png"},
        {"maz_toddler_legs", "a.tif.b", "maz_toddler_legs/a.tif.b.png"},
    };
    for (const auto& row : rows) {
        CreationPicture picture;
        picture.m_Pack = row.m_Pack;
        picture.m_Name = row.m_Name;
        EXPECT_EQ(CreationPictureFile(picture), row.m_File);
    }
}

} // namespace
} // namespace zt::thumbnails
