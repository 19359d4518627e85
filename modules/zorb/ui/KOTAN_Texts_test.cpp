/*
 * Checks that KOTAN_ArialFont hands out one font object per size and that sharing it leaves its
 * measurements unchanged. The fixture mounts the content, loads the layouts and registers the cell
 * classes before each test. One test then asks for the fonts directly, the other through the
 * labels of two cells of the same class.
 */
#include "zorb/ui/KOTAN_Texts.h"

#include "zorb/ui/KOTAN_CellClasses.h"
#include "zorb/ui/KOTAN_NewsFeedCell.h"

#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/IFont.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "viewkit/Label.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class KOTANTextsFonts : public testing::Test {
protected:
    void SetUp() override
    {
        // Must come first: the layouts are read through this mount, and KOTAN_ArialFont keeps only
        // a font that is named "Arial".
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        qf::scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts("/published/layouts/layouts.sb", false);
        zorb::RegisterKOTANCellClasses();
    }
};

// Rows are made again on every list: each size is one font, its glyphs
// measured once, and it measures as a font made fresh does.
TEST_F(KOTANTextsFonts, EachSizeIsOneFontMeasuringAsAFreshOne)
{
    const float sizes[] = {11.0f, 12.0f, 14.0f, 15.0f};
    const qf::String text = zorb::KOTAN_ShownText("scored 1200 points in the lagoon race and beat two friends");
    for (const float size : sizes) {
        SCOPED_TRACE(size);
        const std::shared_ptr<qf::IFont> font = zorb::KOTAN_ArialFont(size);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->GetFontName(), "Arial");
        // Compares the pointers, so an equal but separate font would fail here.
        EXPECT_EQ(zorb::KOTAN_ArialFont(size), font);
        // Goes around the map of kept fonts, which gives the shared font something to be measured
        // against.
        const std::shared_ptr<qf::IFont> fresh = qf::IFont::CreatePlatformFont(L"Arial", size);
        EXPECT_FLOAT_EQ(font->GetLineHeight(), fresh->GetLineHeight());
        EXPECT_FLOAT_EQ(font->MeasureStringAdvance(text), fresh->MeasureStringAdvance(text));
    }
    EXPECT_NE(zorb::KOTAN_ArialFont(11.0f), zorb::KOTAN_ArialFont(12.0f));
    EXPECT_LT(zorb::KOTAN_ArialFont(11.0f)->GetLineHeight(), zorb::KOTAN_ArialFont(15.0f)->GetLineHeight());
}

TEST_F(KOTANTextsFonts, RowsOfOneKindShareTheirLabelsFonts)
{
    auto first = zorb::KOTAN_TableViewCell::createCell<zorb::KOTAN_NewsFeedCell>();
    auto second = zorb::KOTAN_TableViewCell::createCell<zorb::KOTAN_NewsFeedCell>();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->mNameLblView()->font(), second->mNameLblView()->font());
    EXPECT_EQ(first->mDescLblView()->font(), second->mDescLblView()->font());
    EXPECT_EQ(first->mTimeLblView()->font(), second->mTimeLblView()->font());
}

} // namespace
