// The game's scrolling area: a window (the viewport) onto a larger content
// node that moves along one axis when dragged, coasts with friction after a
// flick, springs back past its ends, steps while an arrow is held and can be
// moved by code; it tells taps on the content's buttons from drags.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <cstdint>

namespace qf {
class PointerEvent;
}

namespace qf::app {

class Scrollable : public LayoutWidget {
public:
    enum Options : uint8_t {
        OptionHorizontal = 0x01,
        OptionVertical = 0x02,
        OptionCentreWhenFits = 0x04,
        OptionAlwaysCentreVertically = 0x08,
        OptionAlwaysCentreHorizontally = 0x10,
    };

    enum GestureState : int32_t {
        GestureIdle = 0,
        GesturePressed = 1,
        GestureDragging = 2,
        // The press stopped a coasting motion; it reaches no button.
        GestureCaught = 3,
        GestureLeadingArrow = 4,
        GestureTrailingArrow = 5,
    };

    enum Flags : uint8_t {
        FlagRepackPending = 0x01,
        FlagMovingToTarget = 0x02,
        FlagLowFriction = 0x10,
    };

    // A move of the finger this far along the axis turns a press into a drag.
    static constexpr int kDragThreshold = 5;
    // Units per millisecond of an animated move and of a held arrow.
    static constexpr float kMoveToTargetSpeed = 14.000001f;
    static constexpr float kArrowSpeed = 0.2f;

    // Horizontal and vertical; an area with both measures and moves along
    // the horizontal axis only.
    explicit Scrollable(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    Scrollable(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity, uint8_t options);
    ~Scrollable() override;

    bool OnEvent(const Event& event) override;
    void OnDraw(SpriteGraphics& graphics) override;
    void OnUpdate(const Timestep& timestep) override;
    bool SendEvent(const Event& event) override;
    void Repack() override;

    // Makes `node` the content, in the old content's place among the
    // viewport's children, or before the first child.
    void SetScrolledNode(const NodePtr& node);
    // The arrows; each one's touch region is its TOUCHREGION node, or the
    // arrow itself.
    void SetArrowLeft(NodePtr arrow);
    void SetArrowRight(NodePtr arrow);
    // Scales the coasting braking by UI_SCROLL_FAST_FRICTION_MULTIPLIER.
    void EnableLowFriction(bool enable);

    // Content, the axis's option bit, and more content than viewport on it.
    bool CanScrollX() const;
    bool CanScrollY() const;
    // Animated move that centres the content coordinate in the viewport.
    void MoveCenterToX(float x);
    void MoveCenterToY(float y);
    // The same, at once.
    void SnapCenterToX(float x);
    void SnapCenterToY(float y);
    // The offset at once: 0 for a negative value, else at most the range.
    void SnapToOffset(float offset);
    // Applies the offset to the content's translation, the bar and arrows.
    void SetScrollPosition();

    float GetScrollOffset() const { return m_ScrollOffset; }
    float GetTargetOffset() const { return m_TargetOffset; }
    float GetVelocity() const { return m_Velocity; }
    float GetRange() const { return m_Range; }
    int32_t GetGestureState() const { return m_GestureState; }
    int32_t GetTrackedPointer() const { return m_TrackedPointer; }
    uint8_t GetFlags() const { return m_Flags; }
    bool IsMovingToTarget() const { return (m_Flags & FlagMovingToTarget) != 0; }
    uint8_t GetOptions() const { return m_Options; }
    // Whether the area measures and moves along the horizontal axis.
    bool IsHorizontal() const { return (m_Options & OptionHorizontal) != 0; }
    scene2d_new::Group* GetViewport() const { return m_Viewport; }
    const NodePtr& GetScrolledNode() const { return m_ScrolledNode; }
    const NodePtr& GetScrollBar() const { return m_ScrollBar; }
    const NodePtr& GetScrollBarBounds() const { return m_ScrollBarBounds; }
    const NodePtr& GetArrowLeft() const { return m_LeadingArrow; }
    const NodePtr& GetArrowRight() const { return m_TrailingArrow; }
    const NodePtr& GetLeadingTouchRegion() const { return m_LeadingTouchRegion; }
    const NodePtr& GetTrailingTouchRegion() const { return m_TrailingTouchRegion; }
    // Extents along the axis (right − left, or bottom − top); 0 without the node.
    float GetViewportExtent() const;
    float GetContentExtent() const;

protected:
    bool OnNodeAddEvent(const Event& event);
    bool OnPointerPressEvent(const PointerEvent& event);
    bool OnPointerMoveEvent(const PointerEvent& event);
    bool OnPointerReleaseEvent(const PointerEvent& event);
    bool OnPointerCancelEvent(const PointerEvent& event);
    bool OnScrollDraggingEvent(const Event& event);
    bool SendPointerPressEvent(const Event& event);
    bool SendPointerMoveEvent(const Event& event);

    // The node whose box is the visible window: the area itself until a
    // CONTENT child arrives.
    scene2d_new::Group* m_Viewport;
    NodePtr m_ScrolledNode;
    NodePtr m_ScrollBar;
    NodePtr m_ScrollBarBounds;
    NodePtr m_LeadingArrow;
    NodePtr m_TrailingArrow;
    NodePtr m_LeadingTouchRegion;
    NodePtr m_TrailingTouchRegion;
    uint8_t m_Options;
    float m_RepackCornerX = 0.0f;
    float m_RepackCornerY = 0.0f;
    int32_t m_GestureState = GestureIdle;
    int32_t m_TrackedPointer = -1;
    int32_t m_LastPointer = 0;
    int32_t m_PreviousPointer = 0;
    float m_ScrollOffset = 0.0f;
    float m_TargetOffset = 0.0f;
    float m_Range;
    float m_Velocity = 0.0f;
    float m_Friction = 500.0f;
    float m_SpringRate = 8.0f;
    float m_OvershootBraking = 7500.0f;
    uint8_t m_Flags = 0;

private:
    // Content, no NaN, and the area moves along that axis.
    bool CanCentreOn(bool horizontal, float coordinate) const;
    // The offset that centres `coordinate`, kept within the content.
    float CentredOffset(bool horizontal, float coordinate) const;
    // 0 for a negative offset, else at most the range (0 when it fits).
    float ClampedOffset(float offset) const;
    // The animated move's start, and the immediate move.
    void StartMoveTo(float offset);
    void SnapTo(float offset);
    // Both extents of a node along one axis.
    static float ExtentOf(const scene2d_new::Node* node, bool horizontal);
    // Ends the gesture of the tracked pointer.
    bool ReleaseTrackedPointer(const PointerEvent& event);
    // Whether the press lands on a visible arrow's touch region.
    static bool HitsArrow(const NodePtr& region, const NodePtr& arrow, int x, int y);
    void UpdateScrollBar(float viewportExtent, float contentExtent);
    void DrawDebugOutlines(SpriteGraphics& graphics);
};

} // namespace qf::app
