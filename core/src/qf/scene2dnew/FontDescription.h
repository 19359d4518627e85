// One font of the font database: the face and size it is made from, the
// colours, outline and shadow its texts are drawn with, its case transform,
// the name of its fallback font, and the font object made for it.
#pragma once

#include "qf/String.h"
#include "qf/math/Color.h"

#include <memory>

namespace qf {
class IFont;
}

namespace qf::serialization {
class Object;
}

namespace qf::scene2d_new::layouts {

class FontSerializationContext;

class FontDescription {
public:
    // Which of the fill and stroke colours the description gives.
    enum OutlineMode : int {
        OutlineFill = 0,
        OutlineFillAndStroke = 1,
        OutlineStroke = 2,
    };

    // The platform font every font without a fallback of its own falls back to.
    static const char kDefaultFallbackName[];

    // Every field at its default: no font, white colours, no shadow.
    FontDescription();
    // Reads a description object of the font database.
    FontDescription(const FontSerializationContext& context, const serialization::Object& description);
    FontDescription(const FontDescription&) = delete;
    FontDescription& operator=(const FontDescription&) = delete;
    ~FontDescription();

    // Makes the font: the face's ".ttf" file in `fontFolder`, else its
    // ".otf" file (either with the device kerning multiplier), else the
    // platform font of the face's name. A file that is there but holds no
    // font leaves the description without one.
    void LoadFont(const CString& fontFolder);
    // Gives the font the platform's default font at this size as fallback;
    // nothing without a font.
    void CreateDefaultFallback();

    std::shared_ptr<IFont> m_Font;
    // A "CaseTransform" value: 0 none, 1 upper, 2 lower, 3 mixed.
    int m_CaseTransform = 0;
    Color m_FillColor = Color(255, 255, 255, 255);
    Color m_StrokeColor = Color(255, 255, 255, 255);
    // The name of another font of the same database; empty for the default.
    CString m_Fallback;
    // The font file's name without extension, or a platform font's name.
    CString m_Face;
    int m_OutlineMode = OutlineFill;
    bool m_Shadow = false;
    float m_ShadowOffsetX = 0.0f;
    float m_ShadowOffsetY = 0.0f;
    Color m_ShadowColor = Color(255, 255, 255, 255);
    float m_ShadowBlur = 0.0f;
    float m_KerningMultiplierSimulator = 1.0f;
    float m_KerningMultiplierDevice = 1.0f;
    // Points.
    float m_Size = 0.0f;
};

} // namespace qf::scene2d_new::layouts
