// A group that clips its children to its box and scrolls them when a pointer
// drags them, with inertia after the pointer lets go.
#pragma once

#include "qf/BaseRectangle.h"
#include "qf/scene2dnew/Group.h"

namespace qf {
class PointerEvent;
}

namespace qf::scene2d_new {

class ScrollViewport : public Group {
public:
    ScrollViewport();

    bool OnEvent(const Event& event) override;
    // Pointer events go to the viewport's handlers only, which forward them
    // to the children in the scrolled coordinates; others as for any group.
    bool SendEvent(const Event& event) override;
    // Inertia and friction, then the group update; `timestep` in milliseconds.
    void OnUpdate(const Timestep& timestep) override;
    bool BeginRender(SpriteGraphics& graphics) override;
    void EndRender(SpriteGraphics& graphics) override;

    // Keeps the offset between the far edge of the content meeting the far
    // edge of the viewport and 0; 0 on an axis that cannot scroll.
    void SetScroll(int x, int y);
    int GetScrollX() const { return m_ScrollX; }
    int GetScrollY() const { return m_ScrollY; }
    float GetVelocityX() const { return m_VelocityX; }
    float GetVelocityY() const { return m_VelocityY; }
    bool IsDragging() const { return m_Dragging; }
    int GetCapturedPointer() const { return m_CapturedPointer; }

    // The owner's settings: which axes scroll and the content's extent,
    // measured from the viewport's top-left corner. Call SetScroll after
    // changing them.
    void SetScrollAxes(bool horizontal, bool vertical)
    {
        m_Horizontal = horizontal;
        m_Vertical = vertical;
    }
    void SetContent(const BaseRectangle<int>& content) { m_Content = content; }
    const BaseRectangle<int>& GetContent() const { return m_Content; }

    bool OnPointerPressEvent(const PointerEvent& event);
    bool OnPointerMoveEvent(const PointerEvent& event);
    bool OnPointerReleaseEvent(const PointerEvent& event);
    bool OnPointerCancelEvent(const PointerEvent& event);

private:
    // Whether the content reaches beyond the viewport on an allowed axis.
    bool CanScroll() const;
    // Sends the children a copy of kind `type` at the snapped position,
    // moved by the scroll offset.
    bool ForwardToChildren(int32_t type, int x, int y, int32_t pointer);

    bool m_Horizontal = true;
    bool m_Vertical = true;
    BaseRectangle<int> m_Content;
    int m_ScrollX = 0;
    int m_ScrollY = 0;
    int m_PreviousScrollX = 0;
    int m_PreviousScrollY = 0;
    bool m_Dragging = false;
    float m_VelocityX = 0.0f;
    float m_VelocityY = 0.0f;
    int m_CapturedPointer = -1;
    int m_LastPointerX = 0;
    int m_LastPointerY = 0;
};

} // namespace qf::scene2d_new
