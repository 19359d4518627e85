#include "viewkit/Label.h"

#include "qf/scene2dnew/FontDescription.h"
#include "qf/scene2dnew/IFont.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/scene2dnew/TextAlignment.h"
#include "qf/scene2dnew/TextLayout.h"
#include "qf/scene2dnew/TextNode.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace qf::ui {

Label::Label() : m_Description(std::make_unique<scene2d_new::layouts::FontDescription>())
{
    rebuildNode();
}

Label::Label(const Rect& frame) : Label()
{
    setFrame(frame);
}

Label::~Label() = default;

void Label::setText(const String& text)
{
    auto guard = lockForChange();
    m_Text = text;
    showText();
}

void Label::setFont(const std::shared_ptr<IFont>& font)
{
    auto guard = lockForChange();
    m_Font = font;
    rebuildNode();
}

void Label::setTextColor(Color color)
{
    auto guard = lockForChange();
    m_TextColor = color;
    m_Node->SetColor(color);
}

void Label::setTextAlignment(TextAlignment alignment)
{
    auto guard = lockForChange();
    m_Alignment = alignment;
    rebuildNode();
}

void Label::setNumberOfLines(int lines)
{
    auto guard = lockForChange();
    m_NumberOfLines = std::max(0, lines);
    showText();
}

Size Label::sizeThatFits(Size size) const
{
    if (!m_Font || m_Text.empty())
        return Size{};
    std::vector<const Glyph*> glyphs;
    m_Font->GetGlyphsForLayout(m_Text, glyphs);
    const float maxWidth = size.width > 0.0f ? size.width : std::numeric_limits<float>::max();
    const TextLayout layout(glyphs, maxWidth);
    const auto& lines = layout.GetLines();
    size_t count = lines.size();
    if (m_NumberOfLines > 0)
        count = std::min(count, static_cast<size_t>(m_NumberOfLines));
    float width = 0.0f;
    for (size_t i = 0; i < count; ++i)
        width = std::max(width, lines[i].m_Width);
    return Size{width, static_cast<float>(count) * m_Font->GetLineHeight()};
}

void Label::sizeToFit()
{
    const Size fitted = sizeThatFits(Size{});
    setFrame(Rect{frame().origin, fitted});
}

void Label::layoutContent(const Rect& absolute)
{
    View::layoutContent(absolute);
    showText();
}

bool Label::fitsLines(const String& text, float width) const
{
    std::vector<const Glyph*> glyphs;
    m_Font->GetGlyphsForLayout(text, glyphs);
    const TextLayout layout(glyphs, std::trunc(width));
    return layout.GetLines().size() <= static_cast<size_t>(m_NumberOfLines);
}

String Label::cutText(float width) const
{
    if (m_NumberOfLines <= 0 || !m_Font || m_Text.empty() || !(width > 0.0f) || fitsLines(m_Text, width))
        return m_Text;
    // The longest start of the text that fits with the ellipsis after it.
    const String ellipsis(L"...");
    size_t fitting = 0;
    size_t tooLong = m_Text.size();
    while (tooLong - fitting > 1) {
        const size_t middle = fitting + (tooLong - fitting) / 2;
        if (fitsLines(m_Text.substr(0, middle) + ellipsis, width))
            fitting = middle;
        else
            tooLong = middle;
    }
    String shown = m_Text.substr(0, fitting);
    while (!shown.empty() && (shown.back() == L' ' || shown.back() == L'\n'))
        shown.pop_back();
    return shown + ellipsis;
}

void Label::showText()
{
    // The text node breaks its text onto as many lines as the box's width
    // needs: a label held to some lines shows what fits in them, cut at its
    // end, rather than lines spilling over the views above and below it.
    m_Node->SetText(cutText(frame().size.width));
}

void Label::rebuildNode()
{
    if (m_Node)
        removeContentNode(m_Node);
    m_Description->m_Font = m_Font;
    m_Entity = std::make_shared<scene2d_new::layouts::TextEntity>();
    m_Entity->m_FontDescription = m_Description.get();
    switch (m_Alignment) {
    case TextAlignment::Left:
        m_Entity->m_HorizontalAlignment = qf::TextAlignment::LEFT;
        break;
    case TextAlignment::Center:
        m_Entity->m_HorizontalAlignment = qf::TextAlignment::HCENTER;
        break;
    case TextAlignment::Right:
        m_Entity->m_HorizontalAlignment = qf::TextAlignment::RIGHT;
        break;
    }
    m_Entity->m_VerticalAlignment = qf::TextAlignment::VCENTER;
    // Laid out in the label's box: an entity's text is otherwise drawn at
    // the box's corner, centred on it.
    m_Entity->m_Overflow = scene2d_new::Text::OverflowWrapped;
    m_Node = std::make_shared<scene2d_new::Text>(m_Entity);
    // An entity made in code starts hidden; the view's own flag hides it.
    m_Node->SetVisible(true);
    showText();
    m_Node->SetColor(m_TextColor);
    addContentNode(m_Node);
}

} // namespace qf::ui
