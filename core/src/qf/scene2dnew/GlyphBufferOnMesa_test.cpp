// A glyph from the atlas drawn as one quad through the sprite renderer on
// Mesa: a "T" rasterised into its page shows its bar at the top on screen, and
// every covered pixel matches the page's coverage.
#include "qf/scene2dnew/GlyphBuffer.h"

#include "microedition/m3g/Background.h"
#include "microedition/m3g/Image2D.h"
#include "qf/IGraphicsContext.h"
#include "qf/renderer/FrameBufferGLES.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/renderer/RenderBufferGLES.h"
#include "qf/renderer/TexturesTestSupport.h"
#include "qf/scene2dnew/GlyphTestSupport.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "qf/scene2dnew/SpriteTestSupport.h"
#include "qf/scene2dnew/TextureImage.h"
#include "platform/opengles/ContextBinder.h"

#include "OffscreenGL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr int kGlyphMesaSize = 32;

// Draws straight into the page's RGBA pixels, rows stored bottom first.
class GlyphMesaContext : public qf::IGraphicsContext {
public:
    explicit GlyphMesaContext(m3g::Image2D* image) : m_Image(image) {}
    qf::BitmapContext* GetGraphicsContextHandle() override { return nullptr; }
    int32_t GetContentScale() const override { return 1; }
    void Reset() override {}
    void Clear() override
    {
        std::fill_n(m_Image->GetMipMapData(0), m_Image->GetMipMapDataSize(0), static_cast<signed char>(0));
    }
    void Bind() override {}
    void Unbind() override {}
    void InvalidateRegion(const qf::BaseRectangle<int32_t>&) override {}

    // Opaque white (premultiplied) at (x, y), y counted from the top.
    void Cover(int x, int y)
    {
        const int row = m_Image->GetHeight() - 1 - y;
        signed char* texel = m_Image->GetMipMapData(0) + 4 * (row * m_Image->GetWidth() + x);
        std::fill_n(texel, 4, static_cast<signed char>(-1));
    }
    bool IsCovered(int x, int y) const
    {
        const int row = m_Image->GetHeight() - 1 - y;
        return m_Image->GetMipMapData(0)[4 * (row * m_Image->GetWidth() + x) + 3] != 0;
    }

    m3g::Image2D* m_Image;
};

std::shared_ptr<qf::IGraphicsContext> GlyphMesaContextFactory(m3g::Image2D* image, int32_t)
{
    return std::make_shared<GlyphMesaContext>(image);
}

// A 10 x 12 "T": a 3-row bar above a 2-column stem, its box above the pen.
class GlyphMesaFont : public qf::glyph_test::BoxFont {
public:
    GlyphMesaFont() : BoxFont(7, 10, 12, 0, -12) {}
    void DrawChar(qf::IGraphicsContext& context, wchar_t, float x, float y) const override
    {
        auto& pixels = static_cast<GlyphMesaContext&>(context);
        const int left = static_cast<int>(x);
        const int top = static_cast<int>(y) - 12;
        for (int row = 0; row < 12; ++row) {
            for (int column = 0; column < 10; ++column) {
                if (row < 3 || column == 4 || column == 5)
                    pixels.Cover(left + column, top + row);
            }
        }
    }
};

} // namespace

TEST(GlyphBufferOnMesa, GlyphQuadShowsTheTUprightWithItsPageCoverage)
{
    zt::OffscreenGL gl{2, kGlyphMesaSize, kGlyphMesaSize};
    ASSERT_TRUE(gl.IsReady());
    m3g::textures_test::CurrentContextBinder binder;
    boost::intrusive_ptr<m3g::OpenGLESRenderer> renderer = new m3g::OpenGLESRenderer(&binder);
    std::shared_ptr<qf::m3g::IFrameBuffer> frame = renderer->CreateFrameBuffer();
    frame->SetColorBuffer(renderer->CreateColorRenderBuffer(kGlyphMesaSize, kGlyphMesaSize, 0));
    frame->SetDepthBuffer(renderer->CreateDepthRenderBuffer(kGlyphMesaSize, kGlyphMesaSize, 16, 0));
    ASSERT_TRUE(frame->IsValid());
    boost::intrusive_ptr<m3g::Background> background = new m3g::Background();
    background->SetColor(static_cast<int>(0xFF000000u));

    qf::GlyphBuffer atlas(GlyphMesaContextFactory);
    GlyphMesaFont font;
    atlas.AddTexturePage(100, 64, 64, 1);
    // A first glyph pushes the "T" away from the page's corner, so a flipped
    // row order would read other texels.
    std::vector<const qf::Glyph*> glyphs;
    atlas.GetGlyphs(font, qf::String(L"-T"), glyphs);
    ASSERT_EQ(glyphs.size(), 2u);
    const qf::Glyph& glyph = *glyphs[1];

    // The page texture drawn from the glyph's texture rectangle, 1 texel a pixel.
    const qf::BaseRectangle<int> texels = qf::glyph_test::TexelRect(glyph);
    ASSERT_EQ(texels.width, 10);
    ASSERT_EQ(texels.height, 12);
    auto quad = qf::sprite_test::MakeImage(glyph.m_Texture, texels.width, texels.height,
                                           {0, 0, texels.width, texels.height}, texels);

    renderer->Bind(frame);
    renderer->Clear(background.get());
    const float side = static_cast<float>(kGlyphMesaSize);
    renderer->SetProjectionAndViewTransform(Vectormath::Aos::Matrix4::orthographic(0.0f, side, side, 0.0f, -1.0f, 1.0f),
                                            Vectormath::Aos::Matrix4::identity());
    auto sprites = std::make_unique<qf::SpriteGraphics>();
    sprites->Bind(renderer.get());
    // The pen at (8, 20): the box's top-left corner lands on (8, 8).
    sprites->DrawImage(quad, 8.0f + glyph.m_Bounds.x, 20.0f + glyph.m_Bounds.y);
    sprites->Unbind();
    renderer->Release();
    qf::m3g::FramePixels pixels;
    ASSERT_TRUE(renderer->ReadPixels(frame, pixels));

    auto& context = static_cast<GlyphMesaContext&>(*atlas.GetPages().front()->m_Context);
    const auto lit = [&](int x, int y) { return ((pixels.GetPixel(x, y) >> 24) & 0xFF) > 128; };
    // The bar at the top, the stem's foot at the bottom, nothing beside it.
    EXPECT_TRUE(lit(9, 9));
    EXPECT_TRUE(lit(16, 9));
    EXPECT_TRUE(lit(12, 18));
    EXPECT_FALSE(lit(9, 18));
    EXPECT_FALSE(lit(16, 18));
    int mismatches = 0;
    for (int y = 0; y < texels.height; ++y) {
        for (int x = 0; x < texels.width; ++x)
            mismatches += lit(8 + x, 8 + y) != context.IsCovered(texels.x + x, texels.y + y);
    }
    EXPECT_EQ(mismatches, 0);

    sprites.reset();
    renderer.reset();
    frame.reset();
    qf::gles::ContextBinder::CollectGarbage();
}
