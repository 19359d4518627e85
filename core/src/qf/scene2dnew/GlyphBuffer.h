// The glyph atlas: rasterises each character of each font once into texture
// pages and hands out the glyph records the sprite renderer draws quads from.
// Pages not drawn from since the last ReleaseAllGlyphs are wiped for reuse
// before the atlas grows.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Texture2D.h"
#include "qf/BaseRectangle.h"
#include "qf/BoxAllocator.h"
#include "qf/String.h"
#include "qf/scene2dnew/Glyph.h"

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

namespace m3g {
class Image2D;
}

namespace qf {

class IFont;
class IGraphicsContext;
class TextureImage;

class GlyphBuffer {
public:
    // Makes the drawing context of a page over its image; the platform's
    // bitmap drawing provides it. Without one, pages hold no pixels to draw
    // into and glyphs are placed but not rasterised.
    using ContextFactory = std::shared_ptr<IGraphicsContext> (*)(::m3g::Image2D* image, int32_t contentScale);

    // Glyph images are at most this many texels on a side; a larger glyph
    // (only a damaged size would ask for one) is measured but not drawn, so a
    // bad layout cannot make the atlas allocate hundreds of megabytes.
    static constexpr int s_MaxGlyphTexels = 2048;

    struct BufferedGlyphPage {
        int m_Format = 0;
        midp::ReferenceCountedPointer<::m3g::Texture2D> m_Texture;
        std::shared_ptr<IGraphicsContext> m_Context;
        std::unique_ptr<BoxAllocator> m_Allocator;
        bool m_InUse = false;
        int32_t m_Scale = 1;
        // A donated page shares its texture with other pictures: glyphs go
        // only inside its region (texels), drawn into the image's staging
        // block for that region, which is all an eviction wipes.
        bool m_Donated = false;
        BaseRectangle<int> m_Region;
        // The corner of the allocator's area in the page, in logical units.
        int m_OriginX = 0;
        int m_OriginY = 0;
    };

    struct BufferedGlyph {
        BufferedGlyphPage* m_Page = nullptr; // null for a glyph without texture
        std::shared_ptr<Glyph> m_Glyph;
    };

    using GlyphMap = std::unordered_map<wchar_t, std::shared_ptr<BufferedGlyph>>;

    explicit GlyphBuffer(ContextFactory contextFactory = nullptr);
    ~GlyphBuffer();

    // Pages added from now on draw through contexts made by `contextFactory`
    // (pages already made keep theirs).
    void SetContextFactory(ContextFactory contextFactory) { m_ContextFactory = contextFactory; }
    // The factory of every buffer that was given none: the host installs its
    // bitmap drawing here at start-up, before any page exists.
    static void SetDefaultContextFactory(ContextFactory contextFactory);

    GlyphBuffer(const GlyphBuffer&) = delete;
    GlyphBuffer& operator=(const GlyphBuffer&) = delete;

    // Appends one glyph per character that is not a combining mark, in
    // string order. The pointers stay owned by the atlas and valid until the
    // pass after the next ReleaseAllGlyphs.
    void GetGlyphs(const IFont& font, const String& text, std::vector<const Glyph*>& glyphs);
    // Prepares every character, combining marks included, ahead of drawing.
    void PrepareCharactersInString(const std::shared_ptr<IFont>& font, const String& text);
    std::shared_ptr<BufferedGlyph> PrepareGlyph(GlyphMap& map, const IFont& font, wchar_t character);

    // Room for width x height logical units in a page of `format`: first fit,
    // then a page not in use wiped, then a new page.
    BufferedGlyphPage* Alloc(int format, int width, int height, BaseRectangle<int>& rect);

    // Donates the texture image's region of its page, searched before the
    // atlas's own pages; the page image stages the region (its staging block
    // is what glyphs are drawn into and uploads send). False (nothing
    // donated) when the region does not lie inside the page's pixels, or the
    // page image already stages a region.
    bool AddTexturePage(const std::shared_ptr<TextureImage>& image);
    // A page of the atlas's own; a scale of 0 means the platform's default.
    BufferedGlyphPage* AddTexturePage(int format, int width, int height, int32_t scale);

    void ClearBufferedGlyphPage(BufferedGlyphPage& page);
    // Starts a pass: no page is in use until a glyph of it is asked for.
    void ReleaseAllGlyphs();

    const std::list<std::shared_ptr<BufferedGlyphPage>>& GetPages() const { return m_Pages; }

    static bool IsCombiningMark(wchar_t character);
    // The page image format code of a font's texture format.
    static int FormatForTextureFormat(int textureFormat);

private:
    std::list<std::shared_ptr<BufferedGlyphPage>> m_Pages;
    std::unordered_map<int, GlyphMap> m_GlyphMaps;
    int m_DefaultPageWidth = 256;
    int m_DefaultPageHeight = 256;
    std::shared_ptr<IGraphicsContext> MakePageContext(::m3g::Image2D* image, int32_t scale) const;

    ContextFactory m_ContextFactory;
};

} // namespace qf
