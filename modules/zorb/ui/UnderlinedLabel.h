// A label with a thin line in its text's colour under its centred text, for
// links in layouts.
#pragma once

#include "viewkit/Label.h"

#include <memory>

namespace qf::scene2d_new {
class Rect;
}

namespace zorb {

class UnderlinedLabel : public qf::ui::Label {
public:
    static constexpr float kLineWidth = 0.4f;
    // The line lies this far above the label's bottom edge.
    static constexpr float kLineRise = 3.0f;

    explicit UnderlinedLabel(const qf::ui::Rect& frame);
    ~UnderlinedLabel() override;

    // Each keeps the line under the text as it changes.
    void setText(const qf::String& text);
    void setFont(const std::shared_ptr<qf::IFont>& font);
    void setTextColor(qf::Color color);

    // The line's box in the label's coordinates: the text's width centred,
    // its centre kLineRise above the bottom.
    qf::ui::Rect underlineFrame() const;

protected:
    void layoutContent(const qf::ui::Rect& absolute) override;

private:
    std::shared_ptr<qf::scene2d_new::Rect> m_Line;
};

} // namespace zorb
