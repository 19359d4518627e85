// A scroll view shows part of a larger content, cut at its box: the content
// offset is its bounds' origin, kept between 0 and the content's far edge,
// and a drag that begins on it moves the offset.
#pragma once

#include "viewkit/View.h"

namespace qf::ui {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
};

class ScrollView : public View {
public:
    ScrollView();
    explicit ScrollView(const Rect& frame);
    ~ScrollView() override;

    void setContentSize(Size size);
    Size contentSize() const { return m_ContentSize; }
    // Clamped to the content; the delegate hears of a change.
    void setContentOffset(Point offset, bool animated);
    Point contentOffset() const { return bounds().origin; }
    void setScrollEnabled(bool enabled) { m_ScrollEnabled = enabled; }
    bool isScrollEnabled() const { return m_ScrollEnabled; }
    bool isDragging() const { return m_Dragging; }
    // Not owned; null for none.
    void setDelegate(ScrollViewDelegate* delegate) { m_Delegate = delegate; }

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;

protected:
    // After every change of the offset.
    virtual void didScroll();
    // Whether the touch that just ended moved less than a tap may.
    bool wasTap() const { return !m_Dragging; }

private:
    Size m_ContentSize;
    ScrollViewDelegate* m_Delegate = nullptr;
    Point m_TouchStart;
    Point m_OffsetAtStart;
    bool m_Tracking = false;
    bool m_Dragging = false;
    bool m_ScrollEnabled = true;
};

} // namespace qf::ui
