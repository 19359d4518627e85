// The glyph atlas drawing a real "T" through the host's graphics context and
// a FreeType face: the page holds the bar at the glyph rectangle's top, the
// reserved row under it stays empty, and the texels are marked for upload; a
// staged region receives the same pixels a whole page would in its place.
#include "microedition/m3g/Image2D.h"
#include "platform/linux/freetype/FreeTypeFace.h"
#include "qf/IGraphicsContext.h"
#include "qf/scene2dnew/FontUIFont.h"
#include "qf/scene2dnew/GlyphBuffer.h"
#include "qf/scene2dnew/GlyphTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

TEST(GlyphBufferFreeType, TIsRasterisedUprightIntoItsRectangle)
{
    auto face = qf::glyph_test::OpenInstalledDejaVuSans();
    ASSERT_NE(face, nullptr) << "fonts-dejavu-core provides DejaVu Sans";
    const qf::FontUIFont font("DejaVu Sans", 32.0f, std::move(face));

    qf::GlyphBuffer atlas(&qf::IGraphicsContext::Create);
    std::vector<const qf::Glyph*> glyphs;
    atlas.GetGlyphs(font, qf::String(L"oT"), glyphs);
    ASSERT_EQ(glyphs.size(), 2u);
    const qf::Glyph& glyph = *glyphs[1];
    ASSERT_TRUE(glyph.m_Texture);
    const m3g::Image2D* image = glyph.m_Texture->GetImage();
    const qf::BaseRectangle<int> texels = qf::glyph_test::TexelRect(glyph);
    ASSERT_GT(texels.width, 8);
    ASSERT_GT(texels.height, 8);

    // Covered texels of a row counted from the page's top; rows are stored
    // bottom first.
    const auto rowCoverage = [&](int y) {
        const signed char* row = image->GetMipMapData(0) + 4 * (image->GetHeight() - 1 - y) * image->GetWidth();
        int covered = 0;
        for (int x = texels.x; x < texels.x + texels.width; ++x)
            covered += row[4 * x + 3] != 0;
        return covered;
    };
    int top = 0;
    for (int y = texels.y; y < texels.y + texels.height / 2; ++y)
        top = std::max(top, rowCoverage(y));
    int bottom = 0;
    int total = 0;
    for (int y = texels.y + texels.height / 2; y < texels.y + texels.height; ++y) {
        bottom = std::max(bottom, rowCoverage(y));
        total += rowCoverage(y);
    }
    EXPECT_GT(top, 3 * bottom) << "the bar belongs at the top";
    EXPECT_GT(total, 0) << "the stem reaches the lower half";
    EXPECT_EQ(rowCoverage(texels.y + texels.height), 0) << "the row under a glyph stays empty";

    const qf::BaseRectangle<int>& dirty = image->GetInvalidRegion();
    EXPECT_LE(dirty.x, texels.x);
    EXPECT_LE(dirty.y, texels.y);
    EXPECT_GE(dirty.x + dirty.width, texels.x + texels.width);
    EXPECT_GE(dirty.y + dirty.height, texels.y + texels.height);
}

TEST(GlyphBufferFreeType, StagedRegionHoldsWhatTheWholePageWouldThere)
{
    auto face = qf::glyph_test::OpenInstalledDejaVuSans();
    ASSERT_NE(face, nullptr) << "fonts-dejavu-core provides DejaVu Sans";
    const qf::FontUIFont font("DejaVu Sans", 32.0f, std::move(face));

    // Two pages of 128 x 128 texels at two texels a unit; the second stages
    // a region at an odd corner and has lost its base level, as a loaded
    // pack's page does once it is uploaded.
    midp::ReferenceCountedPointer<m3g::Image2D> whole(new m3g::Image2D(m3g::Image2D::RGBA, 128, 128));
    midp::ReferenceCountedPointer<m3g::Image2D> staged(new m3g::Image2D(m3g::Image2D::RGBA, 128, 128));
    const qf::BaseRectangle<int> region = {13, 21, 80, 72};
    staged->SetSubImageDataRegion(region);
    staged->Discard();
    auto wholeContext = qf::IGraphicsContext::Create(whole.get(), 2);
    auto stagedContext = qf::IGraphicsContext::Create(staged.get(), 2);
    ASSERT_TRUE(wholeContext && stagedContext);
    for (qf::IGraphicsContext* context : {wholeContext.get(), stagedContext.get()}) {
        context->Reset();
        font.DrawChar(*context, L'T', 12.0f, 40.0f);
    }

    // Both keep their rows bottom first; the block's bottom row is the
    // region's.
    const auto* page = reinterpret_cast<const uint8_t*>(whole->GetMipMapData(0));
    const auto* block = reinterpret_cast<const uint8_t*>(staged->GetSubImageData());
    int ink = 0;
    int mismatches = 0;
    for (int y = 0; y < region.height; ++y) {
        const uint8_t* pageRow = page + 4 * ((127 - (region.y + y)) * 128 + region.x);
        const uint8_t* blockRow = block + 4 * (region.height - 1 - y) * region.width;
        mismatches += std::memcmp(pageRow, blockRow, size_t(4 * region.width)) != 0;
        for (int x = 0; x < region.width; ++x)
            ink += blockRow[4 * x + 3] != 0;
    }
    int wholeInk = 0;
    for (int i = 0; i < 128 * 128; ++i)
        wholeInk += page[4 * i + 3] != 0;
    EXPECT_GT(ink, 50);
    EXPECT_EQ(ink, wholeInk) << "the glyph lies inside the region";
    EXPECT_EQ(mismatches, 0);
}

} // namespace
