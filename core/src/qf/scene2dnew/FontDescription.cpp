// Reading font descriptions and making their fonts.
#include "qf/scene2dnew/FontDescription.h"

#include "qf/Path.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/IFont.h"
#include "qf/scene2dnew/LayoutSerializationContext.h"
#include "qf/serialization/Object.h"

#include <cstdint>

namespace qf::scene2d_new::layouts {

namespace {

// A colour key that is there and readable as an object.
bool FontDescriptionHasObject(const serialization::Object& description, const char* key)
{
    // A key that is there but holds no valid object counts as missing, so the caller keeps its
    // default.
    return description.HasField(key) && description.GetObject(key).IsValid();
}

// Without a VFS no file exists, which sends LoadFont on to the platform font.
bool FontDescriptionFileExists(const CString& path)
{
    VFS* vfs = VFS::GetVFS();
    return vfs != nullptr && vfs->FileExists(path);
}

} // namespace

const char FontDescription::kDefaultFallbackName[] = "Helvetica Neue";

FontDescription::FontDescription() = default;

FontDescription::~FontDescription() = default;

// Only reads values; m_Font stays null until LoadFont. A missing size gives 0, a missing face or
// fallback an empty name, and a missing multiplier 1.
FontDescription::FontDescription(const FontSerializationContext& context, const serialization::Object& description)
{
    m_CaseTransform = ReadLayoutEnum(description, "case_transform", context.m_CaseTransformLayout);
    m_Size = description.Get<float>("size", 0.0f);
    m_Face = description.Get("face", "");
    m_Fallback = description.Get("fallback", "");
    m_KerningMultiplierSimulator = description.Get<float>("kerning_multiplier_simulator", 1.0f);
    m_KerningMultiplierDevice = description.Get<float>("kerning_multiplier_iphone", 1.0f);

    // These two flags decide both which colours are read and the outline mode. A stroke colour
    // alone gives OutlineStroke and leaves the fill colour white.
    const bool hasFill = FontDescriptionHasObject(description, "fill_color");
    const bool hasStroke = FontDescriptionHasObject(description, "stroke_color");
    if (hasFill)
        m_FillColor = ReadLayoutColor(context.m_ColorLayout, description.GetObject("fill_color"), m_FillColor);
    if (hasStroke)
        m_StrokeColor = ReadLayoutColor(context.m_ColorLayout, description.GetObject("stroke_color"), m_StrokeColor);
    // Neither colour: the text is filled with the default colour.
    m_OutlineMode = hasFill ? (hasStroke ? OutlineFillAndStroke : OutlineFill) : (hasStroke ? OutlineStroke : OutlineFill);

    if (FontDescriptionHasObject(description, "shadow")) {
        const serialization::Object shadow = description.GetObject("shadow");
        // The object's presence alone turns the shadow on; without offsets or blur it lies at 0, 0
        // with a blur of 0.
        m_Shadow = true;
        m_ShadowColor = ReadLayoutColor(context.m_ColorLayout, shadow.GetObject("color"), m_ShadowColor);
        // The offsets are stored as 16-bit integers and are read as such before they become
        // floats.
        m_ShadowOffsetX = static_cast<float>(shadow.Get<short>("offset_x", 0));
        m_ShadowOffsetY = static_cast<float>(shadow.Get<short>("offset_y", 0));
        m_ShadowBlur = shadow.Get<float>("blur", 0.0f);
    }
}

void FontDescription::LoadFont(const CString& fontFolder)
{
    CString path = Path::Join(fontFolder, m_Face + ".ttf");
    if (!FontDescriptionFileExists(path))
        path = Path::Join(fontFolder, m_Face + ".otf");
    // Tests whichever path is left: the ".ttf" file, or the ".otf" one when there was no ".ttf".
    // Only existence counts, so a broken ".ttf" does not lead to the ".otf".
    if (FontDescriptionFileExists(path)) {
        m_Font = IFont::CreateFontFromPath(path, m_Size);
        if (m_Font)
            m_Font->SetKerningMultiplier(m_KerningMultiplierDevice);
        // Returns even when the file gave no font, so that a broken file is not hidden behind a
        // platform font.
        return;
    }
    m_Font = IFont::CreatePlatformFont(StringFromCString(m_Face), m_Size);
}

// Call it after LoadFont, and again after each further LoadFont, since that replaces m_Font and
// the fallback belongs to the font object.
void FontDescription::CreateDefaultFallback()
{
    if (m_Font)
        m_Font->SetFallback(IFont::CreatePlatformFont(StringFromCString(kDefaultFallbackName), m_Size));
}

} // namespace qf::scene2d_new::layouts
