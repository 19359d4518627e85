#include "qf/scene2dnew/GlyphBuffer.h"

#include "microedition/m3g/Image2D.h"
#include "qf/IGraphicsContext.h"
#include "qf/Platform.h"
#include "qf/scene2dnew/IFont.h"
#include "qf/scene2dnew/TextureImage.h"

#include <algorithm>
#include <atomic>

namespace qf {

namespace {

std::atomic<GlyphBuffer::ContextFactory> s_DefaultGlyphContextFactory{nullptr};

constexpr int kGlyphWrapClamp = 240;
constexpr int kGlyphLevelFilterBase = 208;
constexpr int kGlyphImageFilterLinear = 209;

int32_t GlyphPlatformScale()
{
    if (!Platform::IsInitialized())
        return 1;
    const Platform* platform = Platform::GetPlatform();
    const int32_t scale = platform != nullptr ? platform->GetDefaultContentScale() : 1;
    return scale > 0 ? scale : 1;
}

int GlyphNextPowerOfTwo(int n)
{
    int power = 1;
    while (power < n)
        power <<= 1;
    return power;
}

// Places a rectangle in the page; on a donated page the allocator's area
// starts at the region's corner.
bool GlyphPlace(GlyphBuffer::BufferedGlyphPage& page, int width, int height, BaseRectangle<int>& rect)
{
    if (!page.m_Allocator->Alloc(width, height, rect))
        return false;
    rect.x += page.m_OriginX;
    rect.y += page.m_OriginY;
    return true;
}

// A glyph asked for in this pass keeps its page from being wiped.
const GlyphBuffer::BufferedGlyph& GlyphTouch(const GlyphBuffer::BufferedGlyph& glyph)
{
    if (glyph.m_Page != nullptr)
        glyph.m_Page->m_InUse = true;
    return glyph;
}

} // namespace

GlyphBuffer::GlyphBuffer(ContextFactory contextFactory) : m_ContextFactory(contextFactory) {}

void GlyphBuffer::SetDefaultContextFactory(ContextFactory contextFactory)
{
    s_DefaultGlyphContextFactory.store(contextFactory);
}

std::shared_ptr<IGraphicsContext> GlyphBuffer::MakePageContext(::m3g::Image2D* image, int32_t scale) const
{
    ContextFactory factory = m_ContextFactory != nullptr ? m_ContextFactory : s_DefaultGlyphContextFactory.load();
    if (factory == nullptr)
        return nullptr;
    return factory(image, scale);
}

GlyphBuffer::~GlyphBuffer() = default;

bool GlyphBuffer::IsCombiningMark(wchar_t character)
{
    const auto code = static_cast<uint32_t>(character);
    return (code >= 0x0300 && code <= 0x036F) || (code >= 0x1DC0 && code <= 0x1DFF) ||
           (code >= 0x20D0 && code <= 0x20FF) || (code >= 0xFE20 && code <= 0xFE2F);
}

int GlyphBuffer::FormatForTextureFormat(int textureFormat)
{
    static constexpr int kGlyphFormatCodes[] = {96, 97, 99, 100, 122, 123, 124, 125};
    if (textureFormat < 0 || textureFormat > 7)
        return 0;
    return kGlyphFormatCodes[textureFormat];
}

void GlyphBuffer::GetGlyphs(const IFont& font, const String& text, std::vector<const Glyph*>& glyphs)
{
    GlyphMap& map = m_GlyphMaps[font.GetID()];
    for (wchar_t character : text) {
        if (IsCombiningMark(character))
            continue;
        // The drawing path: a found glyph is handed out without touching the
        // shared pointer's count.
        auto found = map.find(character);
        if (found != map.end()) {
            glyphs.push_back(GlyphTouch(*found->second).m_Glyph.get());
            continue;
        }
        glyphs.push_back(PrepareGlyph(map, font, character)->m_Glyph.get());
    }
}

void GlyphBuffer::PrepareCharactersInString(const std::shared_ptr<IFont>& font, const String& text)
{
    if (!font)
        return;
    GlyphMap& map = m_GlyphMaps[font->GetID()];
    for (wchar_t character : text)
        PrepareGlyph(map, *font, character);
}

std::shared_ptr<GlyphBuffer::BufferedGlyph> GlyphBuffer::PrepareGlyph(GlyphMap& map, const IFont& font,
                                                                      wchar_t character)
{
    auto found = map.find(character);
    if (found != map.end()) {
        GlyphTouch(*found->second);
        return found->second;
    }

    const BaseRectangle<int> bounds = font.MeasureCharBoundingBox(character);
    const float advance = font.MeasureCharAdvance(character);
    auto buffered = std::make_shared<BufferedGlyph>();

    // A box no page could hold sanely (or a negative one from a broken font)
    // is kept for layout only instead of allocating a page to fit it, and so
    // is an empty one (a space): there is nothing to draw, and the pages'
    // allocator refuses an empty box, so each of them took a new page of its
    // own, or wiped a page of glyphs not yet used in the pass, for nothing.
    const int64_t scale = GlyphPlatformScale();
    if (bounds.width <= 0 || bounds.height <= 0 || bounds.width * scale > s_MaxGlyphTexels ||
        bounds.height * scale > s_MaxGlyphTexels) {
        buffered->m_Glyph = std::make_shared<Glyph>(bounds, advance, &font, character);
        map[character] = buffered;
        return buffered;
    }

    const int format = FormatForTextureFormat(font.GetTextureFormat());
    // One empty row under every glyph keeps vertically adjacent glyphs from
    // bleeding into each other under linear filtering.
    BaseRectangle<int> rect;
    BufferedGlyphPage* page = Alloc(format, bounds.width, bounds.height + 1, rect);
    rect.height -= 1;
    page->m_InUse = true;

    BaseRectangle<int> texels = {rect.x * page->m_Scale, rect.y * page->m_Scale, rect.width * page->m_Scale,
                                 rect.height * page->m_Scale};
    if (page->m_Context) {
        page->m_Context->Reset();
        font.DrawChar(*page->m_Context, character, static_cast<float>(rect.x - bounds.x),
                      static_cast<float>(rect.y - bounds.y));
        texels = {rect.x * page->m_Context->GetContentScale(), rect.y * page->m_Context->GetContentScale(),
                  rect.width * page->m_Context->GetContentScale(), rect.height * page->m_Context->GetContentScale()};
    }
    if (::m3g::Image2D* image = page->m_Texture ? page->m_Texture->GetImage() : nullptr)
        image->Invalidate(texels);

    buffered->m_Page = page;
    buffered->m_Glyph = std::make_shared<Glyph>(page->m_Texture, texels, bounds, advance, &font, character);
    map[character] = buffered;
    return buffered;
}

GlyphBuffer::BufferedGlyphPage* GlyphBuffer::Alloc(int format, int width, int height, BaseRectangle<int>& rect)
{
    for (const auto& page : m_Pages) {
        if (page->m_Format == format && GlyphPlace(*page, width, height, rect))
            return page.get();
    }
    for (const auto& page : m_Pages) {
        if (page->m_Format != format || page->m_InUse)
            continue;
        ClearBufferedGlyphPage(*page);
        if (GlyphPlace(*page, width, height, rect))
            return page.get();
        break;
    }
    BufferedGlyphPage* page = AddTexturePage(format, GlyphNextPowerOfTwo(std::max(m_DefaultPageWidth, width)),
                                             GlyphNextPowerOfTwo(std::max(m_DefaultPageHeight, height)), 0);
    GlyphPlace(*page, width, height, rect);
    return page;
}

bool GlyphBuffer::AddTexturePage(const std::shared_ptr<TextureImage>& image)
{
    ::m3g::Image2D* pixels = image && image->GetTexture() ? image->GetTexture()->GetImage() : nullptr;
    if (pixels == nullptr)
        return false;
    // Drawing or uploading outside the page's pixels would write past them.
    const BaseRectangle<int> dest = image->GetDestRect();
    if (dest.width <= 0 || dest.height <= 0 || dest.x < 0 || dest.y < 0 ||
        static_cast<int64_t>(dest.x) + dest.width > pixels->GetWidth() ||
        static_cast<int64_t>(dest.y) + dest.height > pixels->GetHeight())
        return false;
    // The whole logical units inside the region.
    const int32_t scale = GlyphPlatformScale();
    const int left = (dest.x + scale - 1) / scale;
    const int top = (dest.y + scale - 1) / scale;
    const int width = (dest.x + dest.width) / scale - left;
    const int height = (dest.y + dest.height) / scale - top;
    if (width <= 0 || height <= 0)
        return false;
    // The region's glyphs are drawn into the image's staging block, which
    // uploads send from; one image stages one region, so a page already
    // donated (or a second region of it) is refused.
    if (pixels->GetSubImageData() != nullptr)
        return false;
    pixels->SetSubImageDataRegion(dest);
    if (pixels->GetSubImageData() == nullptr)
        return false;

    auto page = std::make_shared<BufferedGlyphPage>();
    page->m_Format = pixels->GetFormat() & ~::m3g::Image2D::FLAG_BASE_LEVEL_ONLY;
    page->m_Texture = image->GetTexturePointer();
    page->m_Scale = scale;
    page->m_Donated = true;
    page->m_Region = dest;
    page->m_OriginX = left;
    page->m_OriginY = top;
    page->m_Context = MakePageContext(pixels, scale);
    // The region's own size: glyphs never spill onto the pictures around it.
    page->m_Allocator = std::make_unique<BoxAllocator>(width, height);
    m_Pages.push_front(std::move(page));
    return true;
}

GlyphBuffer::BufferedGlyphPage* GlyphBuffer::AddTexturePage(int format, int width, int height, int32_t scale)
{
    if (scale <= 0)
        scale = GlyphPlatformScale();
    auto* image = new ::m3g::Image2D(format | ::m3g::Image2D::FLAG_BASE_LEVEL_ONLY, width * scale, height * scale);
    image->SetName("glyphbuffer");
    auto page = std::make_shared<BufferedGlyphPage>();
    page->m_Format = format;
    page->m_Texture = new ::m3g::Texture2D(image);
    page->m_Texture->SetWrapping(kGlyphWrapClamp, kGlyphWrapClamp);
    page->m_Texture->SetFiltering(kGlyphLevelFilterBase, kGlyphImageFilterLinear);
    page->m_Scale = scale;
    page->m_Context = MakePageContext(image, scale);
    if (page->m_Context)
        page->m_Context->Clear();
    page->m_Allocator = std::make_unique<BoxAllocator>(width, height);
    m_Pages.push_back(page);
    return page.get();
}

void GlyphBuffer::ClearBufferedGlyphPage(BufferedGlyphPage& page)
{
    // A donated page's context covers only its region's staging block, so
    // clearing it leaves the pictures around the region alone; the region is
    // sent again so that the wiped glyphs leave the texture too.
    if (page.m_Context)
        page.m_Context->Clear();
    ::m3g::Image2D* image = page.m_Texture ? page.m_Texture->GetImage() : nullptr;
    if (page.m_Donated && image != nullptr)
        image->Invalidate(page.m_Region);
    page.m_Allocator->Clear();
    for (auto& [id, map] : m_GlyphMaps) {
        for (auto it = map.begin(); it != map.end();) {
            if (it->second->m_Page == &page)
                it = map.erase(it);
            else
                ++it;
        }
    }
}

void GlyphBuffer::ReleaseAllGlyphs()
{
    for (const auto& page : m_Pages)
        page->m_InUse = false;
}

} // namespace qf
