/*
 * Draws a link's underline as a separate rectangle node beside the label's own content. Changes of
 * text or font go to Label first and then through layoutContent, which places the line from
 * underlineFrame. A change of colour only recolours the node.
 */
#include "zorb/ui/UnderlinedLabel.h"

#include "qf/scene2dnew/Rect.h"

#include <algorithm>

namespace zorb {

UnderlinedLabel::UnderlinedLabel(const qf::ui::Rect& frame) : Label(frame)
{
    m_Line = std::make_shared<qf::scene2d_new::Rect>(true);
    m_Line->SetVisible(true);
    m_Line->SetColor(textColor());
    addContentNode(m_Line);
    setTextAlignment(qf::ui::TextAlignment::Center);
    // Needed here because virtual calls made while Label is being constructed do not reach this
    // class's layoutContent.
    layoutContent(absoluteFrame());
}

UnderlinedLabel::~UnderlinedLabel() = default;

void UnderlinedLabel::setText(const qf::String& text)
{
    Label::setText(text);
    auto guard = lockForChange();
    layoutContent(absoluteFrame());
}

void UnderlinedLabel::setFont(const std::shared_ptr<qf::IFont>& font)
{
    Label::setFont(font);
    auto guard = lockForChange();
    layoutContent(absoluteFrame());
}

void UnderlinedLabel::setTextColor(qf::Color color)
{
    Label::setTextColor(color);
    auto guard = lockForChange();
    m_Line->SetColor(color);
}

qf::ui::Rect UnderlinedLabel::underlineFrame() const
{
    const qf::ui::Rect box = bounds();
    // The text on one line, cut at the label's width.
    qf::ui::Label measure;
    measure.setFont(font());
    measure.setText(text());
    // In a box 300 by 20, a text 100 wide gives x 100 and a top of 17 - 0.2 = 16.8; a text 400
    // wide is cut to 300 at x 0.
    const float width = std::min(measure.sizeThatFits(qf::ui::Size{}).width, box.size.width);
    const float x = (box.size.width - width) / 2;
    const float y = box.size.height - kLineRise;
    return qf::ui::MakeRect(x, y - kLineWidth / 2, width, kLineWidth);
}

void UnderlinedLabel::layoutContent(const qf::ui::Rect& absolute)
{
    Label::layoutContent(absolute);
    if (!m_Line)
        return;
    const qf::ui::Rect line = underlineFrame();
    // The node takes absolute coordinates, so the label's origin is added.
    m_Line->SetBox(absolute.origin.x + line.origin.x, absolute.origin.y + line.origin.y, line.size.width,
                   line.size.height, false);
}

} // namespace zorb
