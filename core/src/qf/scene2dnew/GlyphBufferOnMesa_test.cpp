// Glyphs from the atlas drawn as quads through the sprite renderer on Mesa:
// a "T" of the generated test font shows upright with exactly its page's
// coverage, and a line of DejaVu Sans from a platform font puts ink in every
// letter's cell and none outside its glyph quads; both against reference
// images. A texture pack's glyph region, donated to the atlas and uploaded
// before any glyph is drawn into it, shows the glyphs drawn afterwards and
// keeps the pack's pictures beside it.
#include "qf/scene2dnew/GlyphBuffer.h"

#include "TexturePackWriter.h"
#include "microedition/m3g/Image2D.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/IGraphicsContext.h"
#include "qf/VFS.h"
#include "qf/renderer/MesaFrameTestSupport.h"
#include "qf/scene2dnew/FontTestSupport.h"
#include "qf/scene2dnew/FontUIFont.h"
#include "qf/scene2dnew/GlyphTestSupport.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "qf/scene2dnew/SpriteTestSupport.h"
#include "qf/scene2dnew/TextureImage.h"
#include "qf/scene2dnew/TexturePack.h"

#include "ReferenceImage.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kGlyphMesaWidth = 128;
constexpr int kGlyphMesaHeight = 32;
// The clear colour, 0xAARRGGBB, and its RGB.
constexpr uint32_t kGlyphMesaBackground = 0xFF204080u;
constexpr uint32_t kGlyphMesaBackgroundRGB = 0x204080u;
// Image format code of the atlas's colour pages (font texture format 3).
constexpr int kGlyphMesaPageFormat = 100;

// Red, green and blue of a read-back pixel (0xRRGGBB).
uint32_t GlyphMesaRGB(const qf::m3g::FramePixels& pixels, int x, int y)
{
    return pixels.GetPixel(x, y) >> 8;
}

// The largest channel difference between two RGB values.
int GlyphMesaDistance(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int shift : {16, 8, 0})
        worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return worst;
}

// The largest distance of any frame pixel from what `expected` gives for it,
// and where it is.
struct GlyphMesaWorst {
    int m_Distance = 0;
    int m_X = -1;
    int m_Y = -1;
};

GlyphMesaWorst GlyphMesaCompare(const qf::m3g::FramePixels& pixels, const std::function<uint32_t(int, int)>& expected)
{
    GlyphMesaWorst worst;
    for (int y = 0; y < kGlyphMesaHeight; ++y) {
        for (int x = 0; x < kGlyphMesaWidth; ++x) {
            const int distance = GlyphMesaDistance(GlyphMesaRGB(pixels, x, y), expected(x, y));
            if (distance > worst.m_Distance)
                worst = {distance, x, y};
        }
    }
    return worst;
}

// Where the "T" of the test font at 20 points covers the frame with the pen
// at (8, 24): the bar covers 0..12 across and 12..14 above the baseline, the
// stem 5..7 across from the baseline up to the bar, so x 8..20, rows 10..11,
// and x 13..14, rows 12..23, every edge on a pixel edge.
bool GlyphMesaTCovers(int x, int y)
{
    return (x >= 8 && x < 20 && y >= 10 && y < 12) || (x >= 13 && x < 15 && y >= 12 && y < 24);
}

// A picture drawn beside the glyphs, at its top-left corner.
struct GlyphMesaPicture {
    std::shared_ptr<qf::TextureImage> m_Image;
    float m_X = 0.0f;
    float m_Y = 0.0f;
};

class GlyphBufferOnMesaTest : public m3g::test::MesaFrameTest {
protected:
    void SetUp() override
    {
        Open(kGlyphMesaWidth, kGlyphMesaHeight);
        // Pages of one texel a point, so each glyph quad maps texels to
        // pixels one to one.
        m_Atlas->AddTexturePage(kGlyphMesaPageFormat, 256, 256, 1);
    }
    void TearDown() override
    {
        m_Sprites.reset();
        // Its page textures go in this context, like the renderer's objects.
        m_Atlas.reset();
        MesaFrameTest::TearDown();
    }

    // One quad per glyph from its page, the pen starting at (x, y) on the
    // baseline, with a y-down view of the frame as a 2D layer has; each
    // glyph's quad (frame pixels) is kept in `quads`.
    qf::m3g::FramePixels DrawGlyphs(const std::vector<const qf::Glyph*>& glyphs, float x, float y,
                                    std::vector<qf::BaseRectangle<int>>& quads,
                                    const std::vector<GlyphMesaPicture>& pictures = {})
    {
        StartFrame(kGlyphMesaBackground);
        m_Renderer->SetProjectionAndViewTransform(
            Vectormath::Aos::Matrix4::orthographic(0.0f, float(kGlyphMesaWidth), float(kGlyphMesaHeight), 0.0f, -1.0f,
                                                   1.0f),
            Vectormath::Aos::Matrix4::identity());
        m_Sprites->Bind(m_Renderer.get());
        for (const qf::Glyph* glyph : glyphs) {
            const qf::BaseRectangle<int> texels = qf::glyph_test::TexelRect(*glyph);
            const qf::BaseRectangle<int> quad{int(x) + glyph->m_Bounds.x, int(y) + glyph->m_Bounds.y, texels.width,
                                              texels.height};
            quads.push_back(quad);
            auto image = qf::sprite_test::MakeImage(glyph->m_Texture, texels.width, texels.height,
                                                    {0, 0, texels.width, texels.height}, texels);
            m_Sprites->DrawImage(image, float(quad.x), float(quad.y));
            x += glyph->m_Advance;
        }
        for (const GlyphMesaPicture& picture : pictures)
            m_Sprites->DrawImage(picture.m_Image, picture.m_X, picture.m_Y);
        m_Sprites->Unbind();
        return EndFrame();
    }

    std::unique_ptr<qf::SpriteGraphics> m_Sprites = std::make_unique<qf::SpriteGraphics>();
    std::unique_ptr<qf::GlyphBuffer> m_Atlas = std::make_unique<qf::GlyphBuffer>(&qf::IGraphicsContext::Create);
};

TEST_F(GlyphBufferOnMesaTest, TestFontTIsUprightWithExactlyItsCoverage)
{
    const std::shared_ptr<qf::IFont> font =
        qf::LoadFontTestFile(std::string(ZT_TEST_FONT_DIR) + "/ZtTest.ttf", 20.0f);
    ASSERT_TRUE(font);
    // The "A" pushes the "T" away from the page's corner, so a flipped row
    // order would read other texels.
    std::vector<const qf::Glyph*> glyphs;
    m_Atlas->GetGlyphs(*font, L"AT", glyphs);
    ASSERT_EQ(glyphs.size(), 2u);
    const qf::Glyph& glyph = *glyphs[1];
    ASSERT_EQ(glyph.m_Bounds, (qf::BaseRectangle<int>{-2, -16, 16, 18}));
    const qf::BaseRectangle<int> texels = qf::glyph_test::TexelRect(glyph);
    ASSERT_EQ(texels.width, 16);
    ASSERT_EQ(texels.height, 18);

    const auto covered = GlyphMesaTCovers;
    // The page holds exactly that coverage, premultiplied white.
    const m3g::Image2D* page = glyph.m_Texture->GetImage();
    int pageMismatches = 0;
    for (int y = 0; y < texels.height; ++y) {
        const auto* row = reinterpret_cast<const uint8_t*>(page->GetMipMapData(0)) +
                          4 * (page->GetHeight() - 1 - (texels.y + y)) * page->GetWidth();
        for (int x = 0; x < texels.width; ++x) {
            const uint8_t expected = covered(6 + x, 8 + y) ? 255 : 0;
            for (int channel = 0; channel < 4; ++channel)
                pageMismatches += row[4 * (texels.x + x) + channel] != expected;
        }
    }
    EXPECT_EQ(pageMismatches, 0);

    std::vector<qf::BaseRectangle<int>> quads;
    const qf::m3g::FramePixels pixels = DrawGlyphs({&glyph}, 8.0f, 24.0f, quads);
    ASSERT_EQ(quads[0], (qf::BaseRectangle<int>{6, 8, 16, 18}));
    // Every pixel of the frame is white where the "T" covers it and the
    // background elsewhere.
    const GlyphMesaWorst worst = GlyphMesaCompare(
        pixels, [&](int x, int y) { return covered(x, y) ? 0xFFFFFFu : kGlyphMesaBackgroundRGB; });
    EXPECT_LE(worst.m_Distance, zt::kReferenceChannelTolerance) << "at " << worst.m_X << "," << worst.m_Y;
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "core/tests/gl-references/GlyphAtlasT.png"));
}

TEST_F(GlyphBufferOnMesaTest, PlatformFontLineInksEveryLetterAndNothingOutsideItsQuads)
{
    qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_DIR, "/published");
    const std::shared_ptr<qf::IFont> font = qf::IFont::CreatePlatformFont(L"Helvetica", 16.0f);
    const auto* platform = dynamic_cast<const qf::FontUIFont*>(font.get());
    ASSERT_TRUE(platform && platform->GetFace()) << "the published DejaVu Sans";

    const qf::String text = L"Hxg quiz 42";
    std::vector<const qf::Glyph*> glyphs;
    m_Atlas->GetGlyphs(*font, text, glyphs);
    ASSERT_EQ(glyphs.size(), text.size());
    std::vector<qf::BaseRectangle<int>> quads;
    const float baseline = 22.0f;
    const qf::m3g::FramePixels pixels = DrawGlyphs(glyphs, 4.0f, baseline, quads);

    // Each letter's cell (its advance across, ascender to descender down)
    // holds some ink clearly brighter than the background.
    const int top = int(baseline - font->GetAscent());
    const int bottom = int(baseline - font->GetDescent());
    float pen = 4.0f;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const int left = int(pen);
        pen += glyphs[i]->m_Advance;
        if (text[i] == L' ')
            continue;
        int ink = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < int(pen); ++x)
                ink = std::max(ink, GlyphMesaDistance(GlyphMesaRGB(pixels, x, y), kGlyphMesaBackgroundRGB));
        }
        EXPECT_GT(ink, 128) << "letter " << i;
    }
    EXPECT_LT(pen, float(kGlyphMesaWidth - 4)) << "the line fits the frame";

    // Outside every quad the frame is untouched background.
    int stray = 0;
    for (int y = 0; y < kGlyphMesaHeight; ++y) {
        for (int x = 0; x < kGlyphMesaWidth; ++x) {
            bool inQuad = false;
            for (const qf::BaseRectangle<int>& quad : quads)
                inQuad = inQuad || (x >= quad.x && x < quad.x + quad.width && y >= quad.y && y < quad.y + quad.height);
            if (!inQuad)
                stray += GlyphMesaDistance(GlyphMesaRGB(pixels, x, y), kGlyphMesaBackgroundRGB) >
                         zt::kReferenceChannelTolerance;
        }
    }
    EXPECT_EQ(stray, 0);
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "core/tests/gl-references/GlyphAtlasDejaVuLine.png"));
}

TEST_F(GlyphBufferOnMesaTest, DonatedPackRegionShowsGlyphsDrawnAfterItsFirstUpload)
{
    // A pack as the pack tool writes it: an opaque red 8 x 8 picture and an
    // empty glyph region on one page, loaded from its file.
    ztexpack::TexturePackWriter writer(
        {.m_PageWidth = 128, .m_PageHeight = 64, .m_GlyphsWidth = 64, .m_GlyphsHeight = 32});
    ztexpack::RgbaPicture red;
    red.m_Width = 8;
    red.m_Height = 8;
    for (int i = 0; i < 64; ++i)
        red.m_Pixels.insert(red.m_Pixels.end(), {255, 0, 0, 255});
    ASSERT_TRUE(writer.AddPicture("red", "red", red, 1)) << writer.GetError();
    const std::vector<uint8_t> bytes = writer.Write();
    ASSERT_FALSE(bytes.empty()) << writer.GetError();
    const std::string folder = zt::MakeTempDir("glyphpack");
    ASSERT_TRUE(zt::WriteFile(folder + "/glyphs.m3g", std::string(bytes.begin(), bytes.end())));
    qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), folder.c_str(), "/glyphpack");
    const std::shared_ptr<qf::TexturePack> pack = qf::TexturePack::Load(qf::CString("/glyphpack/glyphs.m3g"));
    ASSERT_TRUE(pack && pack->IsValid());
    const std::shared_ptr<qf::TextureImage> region = pack->GetImage(qf::TexturePack::kGlyphsImageName);
    const std::shared_ptr<qf::TextureImage> picture = pack->GetImage("red");
    ASSERT_TRUE(region && picture);
    ASSERT_EQ(region->GetTexture(), picture->GetTexture());

    // Donated as the game's start-up does, then drawn from before any glyph
    // exists: the upload lets go of the loaded page's own pixels.
    m_Sprites->GetGlyphBuffer().SetContextFactory(&qf::IGraphicsContext::Create);
    ASSERT_TRUE(m_Sprites->AddGlyphTextureImage(region));
    std::vector<qf::BaseRectangle<int>> quads;
    const std::vector<GlyphMesaPicture> beside = {{picture, 100.0f, 12.0f}};
    DrawGlyphs({}, 0.0f, 0.0f, quads, beside);
    const m3g::Image2D* page = picture->GetTexture()->GetImage();
    ASSERT_EQ(page->GetMipMapData(0), nullptr) << "the loaded page keeps no pixels once uploaded";

    const std::shared_ptr<qf::IFont> font =
        qf::LoadFontTestFile(std::string(ZT_TEST_FONT_DIR) + "/ZtTest.ttf", 20.0f);
    ASSERT_TRUE(font);
    std::vector<const qf::Glyph*> glyphs;
    m_Sprites->GetGlyphBuffer().GetGlyphs(*font, L"AT", glyphs);
    ASSERT_EQ(glyphs.size(), 2u);
    const qf::Glyph& glyph = *glyphs[1];
    ASSERT_EQ(glyph.m_Texture.get(), region->GetTexture());
    const qf::BaseRectangle<int> texels = qf::glyph_test::TexelRect(glyph);
    const qf::BaseRectangle<int> dest = region->GetDestRect();
    EXPECT_TRUE(texels.x >= dest.x && texels.y >= dest.y && texels.x + texels.width <= dest.x + dest.width &&
                texels.y + texels.height <= dest.y + dest.height);

    // The "T" shows with exactly its coverage, the red picture beside it.
    const auto expected = [](bool glyphShown) {
        return [glyphShown](int x, int y) {
            if (x >= 100 && x < 108 && y >= 12 && y < 20)
                return 0xFF0000u;
            return glyphShown && GlyphMesaTCovers(x, y) ? 0xFFFFFFu : kGlyphMesaBackgroundRGB;
        };
    };
    const qf::m3g::FramePixels shown = DrawGlyphs({&glyph}, 8.0f, 24.0f, quads, beside);
    GlyphMesaWorst worst = GlyphMesaCompare(shown, expected(true));
    EXPECT_LE(worst.m_Distance, zt::kReferenceChannelTolerance) << "at " << worst.m_X << "," << worst.m_Y;

    // Wiping the page empties the region on the texture too; the picture
    // beside it stays.
    // (The wipe takes the glyph record with it: a stand-in keeps its place.)
    const qf::Glyph wiped(glyph.m_Texture, texels, glyph.m_Bounds, glyph.m_Advance, font.get(), L'T');
    m_Sprites->GetGlyphBuffer().ClearBufferedGlyphPage(*m_Sprites->GetGlyphBuffer().GetPages().front());
    const qf::m3g::FramePixels cleared = DrawGlyphs({&wiped}, 8.0f, 24.0f, quads, beside);
    worst = GlyphMesaCompare(cleared, expected(false));
    EXPECT_LE(worst.m_Distance, zt::kReferenceChannelTolerance) << "at " << worst.m_X << "," << worst.m_Y;
}

} // namespace
