#include "zorb/ui/KOTAN_AutoSizeLabel.h"

#include "zorb/ui/KOTAN_LayoutLoading.h"

#include "qf/scene2dnew/IFont.h"

#include <algorithm>
#include <cmath>

namespace zorb {

namespace {

// The height a text may take while it is measured: as good as unbounded.
constexpr float kUnboundedHeight = 999999.0f;

} // namespace

KOTAN_AutoSizeLabel::KOTAN_AutoSizeLabel(const qf::ui::Rect& frame) : Label(frame), initialFrame(frame) {}

KOTAN_AutoSizeLabel::~KOTAN_AutoSizeLabel() = default;

void KOTAN_AutoSizeLabel::setText(const std::optional<std::string>& text)
{
    if (!text) {
        setNumberOfLines(1);
        setFrame(initialFrame);
    } else {
        const float width = initialFrame.size.width;
        const qf::String shown = KOTAN_ShownText(*text);
        // The whole text broken at the initial width, however many lines.
        qf::ui::Label measure;
        measure.setFont(font());
        measure.setNumberOfLines(0);
        measure.setText(shown);
        qf::ui::Size full = measure.sizeThatFits(qf::ui::Size{width, kUnboundedHeight});
        // One line of the font. The view kit's labels keep their font size,
        // so a line is the font's line height.
        const float lineHeight = font() ? font()->GetLineHeight() : 0.0f;
        int lines = 1;
        if (lineHeight > 0.0f) {
            const int needed = std::max(1, static_cast<int>(std::floor(full.height / lineHeight)));
            if (mMaxNumLines >= 1 && needed > mMaxNumLines) {
                lines = mMaxNumLines;
                full.height = lineHeight * static_cast<float>(mMaxNumLines);
            } else {
                lines = needed;
            }
        }
        setNumberOfLines(lines);
        qf::ui::Rect frame = this->frame();
        frame.size.height = std::max(full.height, initialFrame.size.height);
        frame.size.width = mPreserveOriginalWidth ? width : std::max(full.width, width);
        setFrame(frame);
    }
    if (autoSizeDelegate != nullptr)
        autoSizeDelegate->autoLabelChangedSize(*this);
    Label::setText(text ? KOTAN_ShownText(*text) : qf::String());
}

} // namespace zorb
