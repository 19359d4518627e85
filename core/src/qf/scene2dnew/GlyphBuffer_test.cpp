// The glyph atlas with a font that hands out boxes of chosen sizes and records
// where it is asked to draw, over contexts that count their clears.
#include "qf/scene2dnew/GlyphBuffer.h"

#include "microedition/m3g/Image2D.h"
#include "qf/IGraphicsContext.h"
#include "qf/scene2dnew/GlyphTestSupport.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "qf/scene2dnew/SpriteTestSupport.h"
#include "qf/scene2dnew/TextAlignment.h"
#include "qf/scene2dnew/TextureImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Stands in for a page's drawing context without any bitmap. It draws nothing and only counts its
// clears, so a test can tell a page that was wiped from one that was left alone.
class GlyphTestContext : public qf::IGraphicsContext {
public:
    explicit GlyphTestContext(int32_t scale) : m_Scale(scale) {}
    // Null is enough here because GlyphTestFont::DrawChar ignores the context it is given.
    qf::BitmapContext* GetGraphicsContextHandle() override { return nullptr; }
    int32_t GetContentScale() const override { return m_Scale; }
    void Reset() override {}
    void Clear() override { ++m_Clears; }
    void Bind() override {}
    void Unbind() override {}
    void InvalidateRegion(const qf::BaseRectangle<int32_t>&) override {}

    int32_t m_Scale;
    // A page of the atlas's own reaches 1 when it is made and gains one per wipe; a donated page
    // starts at 0, since donating does not clear it.
    int m_Clears = 0;
};

// Ignores the page image, so no context made here can write pixels. Tests that look at page bytes
// rely on that.
std::shared_ptr<qf::IGraphicsContext> GlyphTestContextFactory(m3g::Image2D*, int32_t scale)
{
    return std::make_shared<GlyphTestContext>(scale);
}

// One request to draw, with the pen position in logical units of the page. Subtracting the box
// corner's offset from the pen gives back the allocated rectangle: a pen at (66, 133) means a
// corner at (64, 128).
struct GlyphDraw {
    wchar_t m_Character;
    float m_X;
    float m_Y;
};

class GlyphTestFont : public qf::glyph_test::BoxFont {
public:
    using BoxFont::BoxFont;
    // Records the request instead of drawing, so the length of m_Draws is the number of times the
    // atlas rasterised something from this font object.
    void DrawChar(qf::IGraphicsContext&, wchar_t character, float x, float y) const override
    {
        m_Draws.push_back({character, x, y});
    }

    // Mutable because DrawChar is const and the atlas holds fonts by const reference.
    mutable std::vector<GlyphDraw> m_Draws;
};

// Asks for one character through GetGlyphs, which also marks the glyph's page as in use. The
// result belongs to the atlas and must not be kept past a wipe of its page. It is null for a
// combining mark, which GetGlyphs leaves out.
const qf::Glyph* GlyphOf(qf::GlyphBuffer& atlas, const qf::IFont& font, wchar_t character)
{
    std::vector<const qf::Glyph*> glyphs;
    atlas.GetGlyphs(font, qf::String(1, character), glyphs);
    return glyphs.empty() ? nullptr : glyphs[0];
}

// A texture image on a page of `pageSize` opaque white pixels (the pack's
// other pictures) whose destination is `dest`.
std::shared_ptr<qf::TextureImage> GlyphDonatedImage(int pageSize, const qf::BaseRectangle<int>& dest)
{
    auto* pixels = new m3g::Image2D(100, pageSize, pageSize);
    // Sets every byte to 0xFF, so a single stray write into the page's own pixels shows up when
    // the bytes are counted again.
    std::fill_n(pixels->GetMipMapData(0), pixels->GetMipMapDataSize(0), static_cast<signed char>(-1));
    midp::ReferenceCountedPointer<m3g::Texture2D> texture(new m3g::Texture2D(pixels));
    return std::make_shared<qf::TextureImage>(texture, dest.width, dest.height,
                                              qf::BaseRectangle<int>{0, 0, dest.width, dest.height}, dest, true, 1);
}

} // namespace

// Glyphs are shared by font id and character, not by font object: `twin` has the same id, gets the
// first font's record and is never asked to draw.
TEST(GlyphBuffer, SameCharacterOfSameFontIdIsRasterisedOnce)
{
    qf::GlyphBuffer atlas(GlyphTestContextFactory);
    GlyphTestFont font(1);
    GlyphTestFont twin(1);
    const qf::Glyph* first = GlyphOf(atlas, font, L'A');
    EXPECT_EQ(GlyphOf(atlas, font, L'A'), first);
    EXPECT_EQ(GlyphOf(atlas, twin, L'A'), first);
    EXPECT_EQ(font.m_Draws.size(), 1u);
    EXPECT_TRUE(twin.m_Draws.empty());
    EXPECT_FLOAT_EQ(first->m_Advance, 7.5f);
}

TEST(GlyphBuffer, BoxCornerLandsOnItsRectangleWithAnEmptyRowBelow)
{
    qf::GlyphBuffer atlas(GlyphTestContextFactory);
    GlyphTestFont font(1, 10, 20);
    atlas.AddTexturePage(100, 256, 256, 2);
    const qf::Glyph* a = GlyphOf(atlas, font, L'a');
    const qf::Glyph* b = GlyphOf(atlas, font, L'b');
    ASSERT_EQ(font.m_Draws.size(), 2u);
    // The pen goes where the box's corner (-2, -5) meets the allocated corner.
    std::vector<qf::BaseRectangle<int>> rects;
    for (const GlyphDraw& draw : font.m_Draws)
        rects.push_back({static_cast<int>(draw.m_X) - 2, static_cast<int>(draw.m_Y) - 5, 10, 20});
    // Texels are the logical rectangle at scale 2, on a 512-texel page.
    for (size_t i = 0; i < 2; ++i) {
        const qf::Glyph* glyph = i == 0 ? a : b;
        EXPECT_FLOAT_EQ(glyph->m_ULeft, rects[i].x * 2 / 512.0f);
        EXPECT_FLOAT_EQ(glyph->m_VTop, 1.0f - rects[i].y * 2 / 512.0f);
        // The box is 20 units high, so 40 texels at scale 2. The empty row is reserved in the page
        // but is not part of the glyph's texture coordinates.
        EXPECT_FLOAT_EQ(glyph->m_VTop - glyph->m_VBottom, 40 / 512.0f);
    }
    // Neither rectangle nor its reserved row overlaps the other glyph.
    const auto overlaps = [](const qf::BaseRectangle<int>& p, const qf::BaseRectangle<int>& q) {
        // The extra 1 on each height is the reserved row: a box at y 0 with height 20 keeps rows 0
        // to 20, so the next one below may start at 21 at the earliest.
        return p.x < q.x + q.width && q.x < p.x + p.width && p.y < q.y + q.height + 1 && q.y < p.y + p.height + 1;
    };
    EXPECT_FALSE(overlaps(rects[0], rects[1]));
    const m3g::Image2D* image = a->m_Texture->GetImage();
    // One box is 10 x 20 units, or 20 x 40 texels. The check is a lower bound because the region
    // to upload may span both glyphs.
    EXPECT_GE(image->GetInvalidRegion().width, 20);
    EXPECT_GE(image->GetInvalidRegion().height, 40);
}

TEST(Glyph, TexelRectangleBecomesTextureCoordinatesWithVUpward)
{
    // Width and height differ so that dividing by the wrong one gives a wrong coordinate. The
    // right edge is 20 + 16 = 36 of 512 and the bottom edge 40 + 24 = 64 of 256, with V measured
    // up from the bottom.
    midp::ReferenceCountedPointer<m3g::Texture2D> texture(new m3g::Texture2D(new m3g::Image2D(100, 512, 256)));
    const qf::Glyph glyph(texture, {20, 40, 16, 24}, {0, -12, 8, 12}, 9.0f, nullptr, L'x');
    EXPECT_FLOAT_EQ(glyph.m_ULeft, 20 / 512.0f);
    EXPECT_FLOAT_EQ(glyph.m_URight, 36 / 512.0f);
    EXPECT_FLOAT_EQ(glyph.m_VTop, 1.0f - 40 / 256.0f);
    EXPECT_FLOAT_EQ(glyph.m_VBottom, 1.0f - 64 / 256.0f);
    const qf::Glyph layoutOnly({0, -12, 8, 12}, 9.0f, nullptr, L'x');
    EXPECT_FALSE(layoutOnly.m_Texture);
    EXPECT_EQ(layoutOnly.m_ULeft + layoutOnly.m_VTop + layoutOnly.m_URight + layoutOnly.m_VBottom, 0.0f);
}

TEST(GlyphBuffer, TexelRectangleAtScaleTwoDoublesEveryValue)
{
    // The second glyph lands beside or below the first; wherever the pen was
    // put, its texels are that logical rectangle doubled.
    qf::GlyphBuffer atlas(GlyphTestContextFactory);
    GlyphTestFont font(1, 8, 12);
    font.m_Sizes[L'w'] = {10, 19};
    // The page has just enough room for either layout. Side by side the boxes need 10 + 8 = 18
    // columns; stacked, with their empty rows, they need 20 + 13 = 33 rows.
    atlas.AddTexturePage(100, 18, 33, 2);
    GlyphOf(atlas, font, L'w');
    const qf::Glyph* glyph = GlyphOf(atlas, font, L'g');
    const qf::BaseRectangle<int> texels = qf::glyph_test::TexelRect(*glyph);
    const GlyphDraw& draw = font.m_Draws.back();
    const qf::BaseRectangle<int> rect = {static_cast<int>(draw.m_X) - 2, static_cast<int>(draw.m_Y) - 5, 8, 12};
    EXPECT_EQ(texels.x, rect.x * 2);
    EXPECT_EQ(texels.y, rect.y * 2);
    EXPECT_EQ(texels.width, 16);
    EXPECT_EQ(texels.height, 24);
}

TEST(GlyphBuffer, CombiningMarksAreSkippedByGetGlyphsButPrepared)
{
    qf::GlyphBuffer atlas(GlyphTestContextFactory);
    auto font = std::make_shared<GlyphTestFont>(1);
    std::vector<const qf::Glyph*> glyphs;
    // Takes one mark from each of four separate Unicode ranges of combining marks, so a range
    // missing from IsCombiningMark would add a glyph to the two expected.
    atlas.GetGlyphs(*font, qf::String(L"e\u0301\u1DC0\u20D0\uFE20x"), glyphs);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0]->m_Character, L'e');
    EXPECT_EQ(glyphs[1]->m_Character, L'x');
    EXPECT_EQ(font->m_Draws.size(), 2u);

    atlas.PrepareCharactersInString(font, qf::String(L"e\u0301"));
    // Only the mark is new. The "e" is already in the atlas, so the count goes from 2 to 3 and not
    // to 4.
    ASSERT_EQ(font->m_Draws.size(), 3u);
    EXPECT_EQ(font->m_Draws.back().m_Character, L'\u0301');
}

TEST(GlyphBuffer, FullPageGrowsWhileInUseAndIsWipedAfterRelease)
{
    qf::GlyphBuffer atlas(GlyphTestContextFactory);
    GlyphTestFont font(1, 16, 20);
    // 16 columns of 12 rows (21 units each with the empty row) fill 256 x 256.
    wchar_t next = L'A';
    // 256 / 16 gives 16 columns and 256 / 21 gives 12 rows, with 4 rows left over, too few for
    // another box. The 192 characters run from U+0041 to U+0100, below the combining marks, so
    // GetGlyphs skips none of them.
    for (int i = 0; i < 16 * 12; ++i)
        GlyphOf(atlas, font, next++);
    ASSERT_EQ(atlas.GetPages().size(), 1u);
    const qf::Glyph* kept = GlyphOf(atlas, font, L'A');

    // The 193rd glyph finds no room. The first page is in use in this pass, so it may not be wiped
    // and a second page is added; the record of "A" therefore stays the same.
    GlyphOf(atlas, font, next++);
    ASSERT_EQ(atlas.GetPages().size(), 2u);
    EXPECT_EQ(GlyphOf(atlas, font, L'A'), kept);

    // A new pass: the first page is not in use, so it is wiped and reused.
    atlas.ReleaseAllGlyphs();
    // The cast holds because GlyphTestContextFactory made every context of this atlas. The pointer
    // stays good while the page remains in the list.
    auto* secondContext = static_cast<GlyphTestContext*>(atlas.GetPages().back()->m_Context.get());
    GlyphOf(atlas, font, L'B'); // already on the first page: marks it in use
    atlas.ReleaseAllGlyphs();
    // Fill the second page, then ask for one more: the first page (not used
    // since the release) is evicted rather than a third page added.
    const int drawsBefore = static_cast<int>(font.m_Draws.size());
    // A single glyph as wide as a page and 201 rows high with its empty row. Its font id differs,
    // so its record is kept apart from those of `font`.
    GlyphTestFont other(2, 256, 200);
    GlyphOf(atlas, other, L'z');
    EXPECT_EQ(atlas.GetPages().size(), 2u);
    // One clear from making the page and one from the wipe. The second page stays at 1, which
    // shows that it was not the page evicted.
    EXPECT_EQ(static_cast<GlyphTestContext*>(atlas.GetPages().front()->m_Context.get())->m_Clears, 2);
    EXPECT_EQ(secondContext->m_Clears, 1);
    // Glyphs of the wiped page are rasterised again when asked for.
    GlyphOf(atlas, font, L'A');
    // The wipe dropped the record of "A", so it is drawn once more. The draw of "z" is not counted
    // here, because it went to `other`.
    EXPECT_EQ(static_cast<int>(font.m_Draws.size()), drawsBefore + 1);
}

TEST(GlyphBuffer, NewPagesArePowerOfTwoAtLeast256)
{
    struct Case {
        int m_Width;
        int m_Height;
        int m_PageWidth;
        int m_PageHeight;
    };
    // Each side is rounded up on its own: 300 becomes 512, 600 becomes 1024, and 10 is raised to
    // the minimum of 256. In the last case the empty row makes 255 + 1 = 256, which still fits the
    // smallest page.
    const Case cases[] = {{300, 20, 512, 256}, {10, 20, 256, 256}, {10, 600, 256, 1024}, {256, 255, 256, 256}};
    for (const Case& c : cases) {
        qf::GlyphBuffer atlas(GlyphTestContextFactory);
        GlyphTestFont font(1, c.m_Width, c.m_Height);
        ASSERT_NE(GlyphOf(atlas, font, L'W'), nullptr);
        ASSERT_EQ(atlas.GetPages().size(), 1u) << c.m_Width << "x" << c.m_Height;
        const m3g::Image2D* image = atlas.GetPages().front()->m_Texture->GetImage();
        EXPECT_EQ(image->GetWidth(), c.m_PageWidth) << c.m_Width << "x" << c.m_Height;
        EXPECT_EQ(image->GetHeight(), c.m_PageHeight) << c.m_Width << "x" << c.m_Height;
        EXPECT_EQ(image->GetName(), qf::CString("glyphbuffer"));
    }
}

TEST(GlyphBuffer, PagesHoldOnlyGlyphsOfTheirFormat)
{
    qf::GlyphBuffer atlas(GlyphTestContextFactory);
    GlyphTestFont colour(1);
    GlyphTestFont alpha(2);
    alpha.m_TextureFormat = 0;
    GlyphTestFont odd(3);
    odd.m_TextureFormat = 42;
    GlyphOf(atlas, colour, L'a');
    GlyphOf(atlas, alpha, L'a');
    GlyphOf(atlas, odd, L'a');
    std::vector<int> formats;
    for (const auto& page : atlas.GetPages())
        formats.push_back(page->m_Format);
    // The same character in three formats needs three pages, listed in the order they were made. A
    // texture format the atlas does not know, 42 here, gets format code 0 and still has a page of
    // its own.
    EXPECT_EQ(formats, (std::vector<int>{100, 96, 0}));
}

TEST(GlyphBuffer, DonatedPageIsSearchedFirstAndUnsafeInputIsRefused)
{
    struct Case {
        const char* m_Name;
        int m_PageSize;
        qf::BaseRectangle<int> m_Dest;
        bool m_Donated;
    };
    // The refused regions end at 400 + 256 = 656 and 448 + 128 = 576 on a 512-texel page, or have
    // no area.
    const Case cases[] = {
        {"inside", 512, {64, 128, 256, 128}, true},
        {"past the right edge", 512, {400, 0, 256, 128}, false},
        {"past the bottom edge", 512, {0, 448, 256, 128}, false},
        {"empty", 512, {0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        qf::GlyphBuffer atlas(GlyphTestContextFactory);
        GlyphTestFont font(1);
        // With a page already in the list, finding the donated one at the front proves that it was
        // put ahead of existing pages and not merely added first.
        GlyphOf(atlas, font, L'a'); // a page of the atlas's own first
        const auto image = GlyphDonatedImage(c.m_PageSize, c.m_Dest);
        EXPECT_EQ(atlas.AddTexturePage(image), c.m_Donated) << c.m_Name;
        const qf::Glyph* glyph = GlyphOf(atlas, font, L'b');
        EXPECT_EQ(glyph->m_Texture.get() == image->GetTexture(), c.m_Donated) << c.m_Name;
        if (c.m_Donated) {
            EXPECT_EQ(atlas.GetPages().front()->m_Texture.get(), image->GetTexture());
            EXPECT_EQ(image->GetTexture()->GetImage()->GetSubImageDataRegion().width, c.m_Dest.width);
        }
    }
    qf::GlyphBuffer atlas(GlyphTestContextFactory);
    EXPECT_FALSE(atlas.AddTexturePage(std::shared_ptr<qf::TextureImage>()));

    // A page image stages one region: a second donation of it, of the same
    // region or another, would share or free the first one's pixels.
    const auto image = GlyphDonatedImage(512, {0, 0, 128, 128});
    ASSERT_TRUE(atlas.AddTexturePage(image));
    // Shares the page's texture, but its region starts at x 256 and does not touch the first one.
    // The refusal therefore comes from the page image already staging a region, not from an
    // overlap.
    const auto neighbour =
        std::make_shared<qf::TextureImage>(image->GetTexturePointer(), 64, 64, qf::BaseRectangle<int>{0, 0, 64, 64},
                                           qf::BaseRectangle<int>{256, 0, 64, 64}, true, 1);
    EXPECT_FALSE(atlas.AddTexturePage(image));
    EXPECT_FALSE(atlas.AddTexturePage(neighbour));
    EXPECT_EQ(atlas.GetPages().size(), 1u);
    // A refused donation must leave the first region's staging as it was, since glyphs are drawn
    // there.
    EXPECT_EQ(image->GetTexture()->GetImage()->GetSubImageDataRegion(), (qf::BaseRectangle<int>{0, 0, 128, 128}));
}

TEST(GlyphBuffer, DonatedGlyphsStayInsideTheRegionAndEvictionWipesOnlyIt)
{
    qf::GlyphBuffer atlas(GlyphTestContextFactory);
    const qf::BaseRectangle<int> region = {64, 128, 256, 128};
    const auto image = GlyphDonatedImage(512, region);
    ASSERT_TRUE(atlas.AddTexturePage(image));
    // One glyph (with its empty row) fills the region.
    GlyphTestFont font(1, 256, 127);
    GlyphOf(atlas, font, L'a');
    ASSERT_EQ(font.m_Draws.size(), 1u);
    // The pen is in page coordinates, not relative to the region: the allocator's corner at (64,
    // 128) is added before drawing, which puts the pen at (66, 133).
    EXPECT_EQ(static_cast<int>(font.m_Draws[0].m_X) - 2, region.x);
    EXPECT_EQ(static_cast<int>(font.m_Draws[0].m_Y) - 5, region.y);
    EXPECT_EQ(qf::glyph_test::TexelRect(*GlyphOf(atlas, font, L'a')).y, region.y);

    atlas.ReleaseAllGlyphs();
    m3g::Image2D* pixels = image->GetTexture()->GetImage();
    // Forgets what the first glyph marked for upload, so the region checked below comes from the
    // wipe and the glyph after it.
    pixels->Validate();
    const qf::Glyph* b = GlyphOf(atlas, font, L'b');
    ASSERT_EQ(atlas.GetPages().size(), 1u);
    EXPECT_EQ(b->m_Texture.get(), image->GetTexture());
    // The wipe clears the page's context, which covers only the region's
    // staging block, and sends the whole region again.
    EXPECT_EQ(static_cast<GlyphTestContext*>(atlas.GetPages().front()->m_Context.get())->m_Clears, 1);
    const qf::BaseRectangle<int>& invalid = pixels->GetInvalidRegion();
    EXPECT_LE(invalid.x, region.x);
    EXPECT_LE(invalid.y, region.y);
    EXPECT_GE(invalid.x + invalid.width, region.x + region.width);
    EXPECT_GE(invalid.y + invalid.height, region.y + region.height);
    // The page's own pixels, the pack's other pictures, are never written.
    const int bytes = pixels->GetMipMapDataSize(0);
    EXPECT_EQ(std::count(pixels->GetMipMapData(0), pixels->GetMipMapData(0) + bytes, static_cast<signed char>(-1)),
              bytes);
}

TEST(GlyphBuffer, OversizedOrNegativeGlyphIsLayoutOnly)
{
    struct Case {
        int m_Width;
        int m_Height;
        bool m_Textured;
    };
    // The limit itself, 2048, is still drawn and 2049 is not. One side over the limit is enough,
    // and a negative side is treated the same way.
    const Case cases[] = {{2048, 30, true}, {2049, 30, false}, {30, 5000, false}, {-4, 10, false}};
    for (const Case& c : cases) {
        qf::GlyphBuffer atlas(GlyphTestContextFactory);
        GlyphTestFont font(1, c.m_Width, c.m_Height);
        const qf::Glyph* glyph = GlyphOf(atlas, font, L'M');
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(static_cast<bool>(glyph->m_Texture), c.m_Textured) << c.m_Width << "x" << c.m_Height;
        EXPECT_EQ(atlas.GetPages().empty(), !c.m_Textured) << c.m_Width << "x" << c.m_Height;
        EXPECT_EQ(glyph->m_Bounds.width, c.m_Width);
        EXPECT_FLOAT_EQ(glyph->m_Advance, 7.5f);
        // Glyphs without a texture are kept in the map too, so asking again returns the same
        // record.
        EXPECT_EQ(GlyphOf(atlas, font, L'M'), glyph);
    }
}

TEST(SpriteGraphicsGlyphs, BindStartsANewGlyphPassAndDonationsReachTheAtlas)
{
    qf::SpriteGraphics sprites;
    boost::intrusive_ptr<qf::sprite_test::BatchRecordingRenderer> renderer =
        new qf::sprite_test::BatchRecordingRenderer();
    qf::GlyphBuffer& atlas = sprites.GetGlyphBuffer();
    // The region would end at 32 + 64 = 96 on a 64-texel page, so the refusal has to come back
    // through SpriteGraphics.
    EXPECT_FALSE(sprites.AddGlyphTextureImage(GlyphDonatedImage(64, {32, 32, 64, 64})));
    const auto donated = GlyphDonatedImage(512, {0, 0, 256, 256});
    EXPECT_TRUE(sprites.AddGlyphTextureImage(donated));
    ASSERT_EQ(atlas.GetPages().size(), 1u);

    GlyphTestFont font(1);
    EXPECT_EQ(GlyphOf(atlas, font, L'a')->m_Texture.get(), donated->GetTexture());
    EXPECT_TRUE(atlas.GetPages().front()->m_InUse);
    sprites.Bind(renderer.get());
    // Bind starts a new pass in the atlas, which makes pages filled earlier open to eviction until
    // one of their glyphs is asked for again.
    EXPECT_FALSE(atlas.GetPages().front()->m_InUse);
    sprites.Unbind();
}

TEST(GlyphBuffer, AGlyphWithoutInkTakesNoPageOfItsOwn)
{
    // A space measures no width: it is laid out like any glyph, but there is
    // nothing to draw, so the glyphs around it share their one page.
    qf::GlyphBuffer atlas(GlyphTestContextFactory);
    GlyphTestFont font(1);
    // The two sizes cover both ways of having no ink: no width for the space and no height for the
    // full stop.
    font.m_Sizes[L' '] = {0, 20};
    font.m_Sizes[L'.'] = {3, 0};
    std::vector<const qf::Glyph*> glyphs;
    atlas.GetGlyphs(font, L"a b. c d", glyphs);
    ASSERT_EQ(glyphs.size(), 8u);
    EXPECT_EQ(atlas.GetPages().size(), 1u);
    const qf::Glyph* space = glyphs[1];
    EXPECT_EQ(space->m_Bounds.width, 0);
    EXPECT_FLOAT_EQ(space->m_Advance, 7.5f);
    EXPECT_EQ(GlyphOf(atlas, font, L' '), space);
    // Every glyph with ink has a place of its own on the page.
    std::vector<std::pair<float, float>> corners;
    for (const qf::Glyph* glyph : glyphs)
        if (glyph->m_Bounds.width > 0)
            corners.emplace_back(glyph->m_ULeft, glyph->m_VTop);
    std::sort(corners.begin(), corners.end());
    EXPECT_EQ(std::adjacent_find(corners.begin(), corners.end()), corners.end());
}

TEST(SpriteGraphicsGlyphs, AGlyphKeptForLayoutOnlyMovesThePenAndDrawsNothing)
{
    qf::SpriteGraphics sprites;
    boost::intrusive_ptr<qf::sprite_test::BatchRecordingRenderer> renderer =
        new qf::sprite_test::BatchRecordingRenderer();
    // Must come before the first glyph is asked for, because a page keeps the context it was made
    // with.
    sprites.GetGlyphBuffer().SetContextFactory(GlyphTestContextFactory);
    sprites.Bind(renderer.get());
    auto font = std::make_shared<GlyphTestFont>(1);
    font->m_Sizes[L' '] = {0, 20};
    sprites.SetFont(font);
    sprites.DrawString(qf::String(L"a  b"), 0.0f, 0.0f,
                       qf::TextAlignment(qf::TextAlignment::LEFT, qf::TextAlignment::TOP), nullptr, 0);
    // Sends the quads still waiting in the batch, so that the recorder has them before they are
    // counted.
    sprites.Flush();
    size_t quads = 0;
    std::vector<float> lefts;
    for (const auto& batch : renderer->m_Batches) {
        EXPECT_NE(batch.texture0, nullptr);
        // Four vertices make one quad. The left edge is the smallest x of the four, so the check
        // does not depend on the order of the corners.
        for (size_t v = 0; v + 3 < batch.vertices.size(); v += 4, ++quads) {
            float left = batch.vertices[v].x;
            for (size_t k = v + 1; k < v + 4; ++k)
                left = std::min(left, batch.vertices[k].x);
            lefts.push_back(left);
        }
    }
    // The two letters only, the second three advances on (the box starts
    // two points left of the pen).
    EXPECT_EQ(quads, 2u);
    ASSERT_EQ(lefts.size(), 2u);
    // "a" and the two spaces each move the pen by 7.5, which makes 22.5. Both letters have the
    // same box offset, so it cancels out in the difference.
    EXPECT_FLOAT_EQ(lefts[1] - lefts[0], 3 * 7.5f);
    sprites.Unbind();
}
