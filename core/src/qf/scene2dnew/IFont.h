// The one abstract font that all text of the 2D interface is measured and
// drawn with: file fonts and platform fonts derive from it, and the static
// factories here make either kind.
#pragma once

#include "qf/BaseRectangle.h"
#include "qf/String.h"

#include <memory>
#include <vector>

namespace qf {

class Glyph;
class IGraphicsContext;
class IInputStream;

class IFont {
public:
    virtual ~IFont() = default;

    // The process-unique identity (the glyph atlas keys its pages by it).
    virtual int GetID() const = 0;
    virtual const CString& GetFontName() const = 0;
    // Pen position (x, y) on the baseline, in points of the context.
    virtual void DrawChar(IGraphicsContext& context, wchar_t character, float x, float y) const = 0;
    virtual void DrawString(IGraphicsContext& context, String text, float x, float y) const = 0;
    // A pre-rendered glyph; no font of this system supplies one (empty).
    virtual std::shared_ptr<Glyph> GetGlyph(wchar_t character) const = 0;
    // The measured glyph of a character (no texture), made on first use and
    // owned by the font for its whole life.
    virtual const Glyph* GetGlyphForLayout(wchar_t character) const = 0;
    // Appends one layout glyph per character, covered or not; `glyphs` is
    // not cleared first.
    virtual void GetGlyphsForLayout(String text, std::vector<const Glyph*>& glyphs) const = 0;
    virtual float MeasureCharAdvance(wchar_t character) const = 0;
    virtual float MeasureStringAdvance(String text) const = 0;
    // Boxes are y-down from the pen position on the baseline.
    virtual BaseRectangle<int> MeasureCharBoundingBox(wchar_t character) const = 0;
    virtual BaseRectangle<int> MeasureStringBoundingBox(String text) const = 0;
    virtual float GetAscent() const = 0;
    // Negative when the descender lies below the baseline.
    virtual float GetDescent() const = 0;
    virtual float GetLineHeight() const = 0;
    // The glyph-page format code (3: colour with alpha).
    virtual int GetTextureFormat() const = 0;
    // The blending mode for glyph quads (71: premultiplied alpha).
    virtual int GetBlending() const = 0;
    // False when the fallback was refused (its own chain leads back to this
    // font); the font then keeps its previous fallback.
    virtual bool SetFallback(std::shared_ptr<IFont> fallback) = 0;
    virtual std::shared_ptr<IFont> GetFallback() const = 0;
    virtual void SetKerningMultiplier(float multiplier) = 0;

    // The next identity: the first font gets 1.
    static int CreateID();
    // The platform font "Helvetica" at `size`.
    static std::shared_ptr<IFont> CreateDefaultFont(float size);
    // The platform font of that name; the default font for a name the
    // platform-font table does not list.
    static std::shared_ptr<IFont> CreatePlatformFont(const String& name, float size);
    // Null when the stream holds no font.
    static std::shared_ptr<IFont> CreateFontFromStream(IInputStream& stream, float size);
    // A file font through the virtual file system; fonts of one path share
    // their face and character map. Null when the path opens no font.
    static std::shared_ptr<IFont> CreateFontFromPath(const CString& path, float size);

protected:
    IFont() = default;
    IFont(const IFont&) = default;
    IFont& operator=(const IFont&) = default;
};

} // namespace qf
