// The overlay's table: it can be pulled down past its first row (the
// pull-to-refresh header shows there), keeps a top inset that it settles
// back to when the finger lifts, tells its listener when a drag begins and
// ends, and highlights the touched cell while the finger rests on it.
#pragma once

#include "viewkit/TableView.h"

namespace zorb {

class KOTAN_TableDragListener {
public:
    virtual ~KOTAN_TableDragListener() = default;
    virtual void scrollViewWillBeginDragging(qf::ui::ScrollView&) {}
    virtual void scrollViewDidEndDragging(qf::ui::ScrollView&, bool /*willDecelerate*/) {}
};

class KOTAN_RefreshTableView : public qf::ui::TableView {
public:
    KOTAN_RefreshTableView() = default;
    explicit KOTAN_RefreshTableView(const qf::ui::Rect& frame) : TableView(frame) {}

    // Not owned.
    void setDragListener(KOTAN_TableDragListener* listener) { m_DragListener = listener; }
    // The space kept above the first row; at rest the offset is no higher
    // than minus it.
    void setContentInsetTop(float top);
    float contentInsetTop() const { return m_InsetTop; }
    // Any offset, above the first row too (as a pull leaves it).
    void setPulledOffset(float y);

    void touchesBegan(const qf::ui::Touch& touch) override;
    void touchesMoved(const qf::ui::Touch& touch) override;
    void touchesEnded(const qf::ui::Touch& touch) override;
    void touchesCancelled(const qf::ui::Touch& touch) override;

private:
    void highlight(bool on);
    void settle();

    KOTAN_TableDragListener* m_DragListener = nullptr;
    float m_InsetTop = 0.0f;
    qf::ui::Point m_TouchStart;
    float m_OffsetAtStart = 0.0f;
    bool m_Tracking = false;
    bool m_WasDragging = false;
    std::shared_ptr<qf::ui::TableViewCell> m_Highlighted;
};

} // namespace zorb
