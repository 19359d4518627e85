// A label that grows downward to fit its text, within a line limit, never
// below the frame it was made with, and tells its listener after each
// resize (the forms re-flow around it).
#pragma once

#include "viewkit/Label.h"

#include <optional>
#include <string>

namespace zorb {

class KOTAN_AutoSizeLabel;

class KOTAN_AutoSizeLabelDelegate {
public:
    virtual ~KOTAN_AutoSizeLabelDelegate() = default;
    virtual void autoLabelChangedSize(KOTAN_AutoSizeLabel& /*label*/) {}
};

class KOTAN_AutoSizeLabel : public qf::ui::Label {
public:
    // `frame` becomes the initial frame, the smallest the label takes.
    explicit KOTAN_AutoSizeLabel(const qf::ui::Rect& frame);
    ~KOTAN_AutoSizeLabel() override;

    // Null puts the label back at its initial frame on one line; a text
    // resizes it (UTF-8). Either way the listener hears of it before the
    // text shows.
    void setText(const std::optional<std::string>& text);
    using Label::text;

    void setAutoSizeDelegate(KOTAN_AutoSizeLabelDelegate* delegate) { autoSizeDelegate = delegate; }
    KOTAN_AutoSizeLabelDelegate* getAutoSizeDelegate() const { return autoSizeDelegate; }
    void setInitialFrame(const qf::ui::Rect& frame) { initialFrame = frame; }
    const qf::ui::Rect& getInitialFrame() const { return initialFrame; }
    void setMPreserveOriginalWidth(bool preserve) { mPreserveOriginalWidth = preserve; }
    bool getMPreserveOriginalWidth() const { return mPreserveOriginalWidth; }
    // 0 or less: no limit.
    void setMMaxNumLines(int lines) { mMaxNumLines = lines; }
    int getMMaxNumLines() const { return mMaxNumLines; }

private:
    KOTAN_AutoSizeLabelDelegate* autoSizeDelegate = nullptr;
    qf::ui::Rect initialFrame;
    bool mPreserveOriginalWidth = false;
    int mMaxNumLines = 0;
};

} // namespace zorb
