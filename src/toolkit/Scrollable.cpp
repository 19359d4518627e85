// The scrolling area: adopting its named children, telling taps from drags,
// the frame's drag, animated move, coasting and arrow steps, and applying the
// offset to the content, the scroll bar and the arrows.
#include "toolkit/Scrollable.h"

#include "toolkit/GameUIEvents.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/math/Color.h"
#include "qf/scene2dnew/NodeEvent.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "qf/scene2dnew/TextNode.h"
#include "symbols/SymbolConstant.h"
#include "symbols/Tweaks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace qf::app {

namespace {

// Float to int that saturates (and gives 0 for NaN), so that no far-off
// coordinate or offset can overflow the conversion.
int ScrollableToInt(float value)
{
    // The limit is far below the largest int, so adding a few converted values together still
    // cannot overflow.
    constexpr float kLimit = 1.0e8f;
    // Only a NaN differs from itself. It has to be caught here, because clamping would let it
    // through and converting it to int is undefined.
    if (!(value == value))
        return 0;
    // The conversion drops the fraction toward zero: 2.7 gives 2 and -2.7 gives -2.
    return static_cast<int>(std::clamp(value, -kLimit, kLimit));
}

// Pointer positions are taken to whole units, halves up.
int ScrollableWholeUnits(float value)
{
    // Using floor keeps the steps even across zero: 2.5 becomes 3 and -2.5 becomes -2, where a
    // plain conversion would treat the two sides differently.
    return ScrollableToInt(std::floor(value + 0.5f));
}

// Takes the smaller edge, so it is still the near side when a box has its left and right swapped.
float ScrollableNearX(const scene2d_new::Node& node)
{
    return std::min(node.GetLeft(), node.GetRight());
}

float ScrollableNearY(const scene2d_new::Node& node)
{
    return std::min(node.GetTop(), node.GetBottom());
}

bool ScrollableIsNamed(const scene2d_new::NodePtr& node, SymbolConstant name)
{
    return node->GetIdentifier() == Symbol(name).GetSymbol();
}

} // namespace

// With both bits set the area moves horizontally; the vertical bit then has no effect on
// scrolling.
Scrollable::Scrollable(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : Scrollable(entity, OptionHorizontal | OptionVertical)
{
}

// The area is its own viewport until a widget named CONTENT is added. The range is a placeholder
// until OnUpdate measures the content.
Scrollable::Scrollable(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity, uint8_t options)
    : LayoutWidget(entity), m_Viewport(this), m_Options(options), m_Range(std::numeric_limits<float>::max())
{
}

Scrollable::~Scrollable() = default;

// --- content, arrows and geometry ---------------------------------------------------------

void Scrollable::SetScrolledNode(const NodePtr& node)
{
    // This also covers null given while there is no content, so the branches below that insert or
    // append can rely on a real node.
    if (node == m_ScrolledNode)
        return;
    const auto& children = m_Viewport->GetChildren();
    // Replacing keeps the content's place among the children. Content that is new goes before the
    // first child, so the bar and arrows stay after it in the list.
    if (m_ScrolledNode && node)
        m_Viewport->ReplaceChild(m_ScrolledNode, node);
    else if (m_ScrolledNode)
        m_Viewport->RemoveChild(m_ScrolledNode);
    else if (!children.empty())
        m_Viewport->InsertChildBefore(children.front(), node);
    else
        m_Viewport->AppendChild(node);
    m_ScrolledNode = node;
    // The repack waits for the next OnDraw, so several changes before a draw cost one pass.
    m_Flags |= FlagRepackPending;
}

// The touch region is looked up once, at this call, so a TOUCHREGION child must already be inside
// the arrow. Without one, the arrow itself takes the touches.
void Scrollable::SetArrowLeft(NodePtr arrow)
{
    NodePtr region = FindNodeInNodeFromSymbol(Symbol(TOUCHREGION), arrow);
    m_LeadingTouchRegion = region ? region : arrow;
    // The move comes last because the lines above still read the argument.
    m_LeadingArrow = std::move(arrow);
}

void Scrollable::SetArrowRight(NodePtr arrow)
{
    NodePtr region = FindNodeInNodeFromSymbol(Symbol(TOUCHREGION), arrow);
    m_TrailingTouchRegion = region ? region : arrow;
    m_TrailingArrow = std::move(arrow);
}

// Only the braking in OnUpdate looks at this flag, so changing it during a coast takes effect on
// the next frame.
void Scrollable::EnableLowFriction(bool enable)
{
    if (enable)
        m_Flags |= FlagLowFriction;
    else
        m_Flags &= ~FlagLowFriction;
}

// A missing node counts as size 0, so an area without content measures as one whose content fits.
float Scrollable::ExtentOf(const scene2d_new::Node* node, bool horizontal)
{
    if (node == nullptr)
        return 0.0f;
    return horizontal ? node->GetRight() - node->GetLeft() : node->GetBottom() - node->GetTop();
}

float Scrollable::GetViewportExtent() const
{
    return ExtentOf(m_Viewport, IsHorizontal());
}

float Scrollable::GetContentExtent() const
{
    return ExtentOf(m_ScrolledNode.get(), IsHorizontal());
}

// Content exactly as large as the viewport does not scroll, as there is nowhere to go.
bool Scrollable::CanScrollX() const
{
    return m_ScrolledNode && (m_Options & OptionHorizontal) != 0 &&
           ExtentOf(m_Viewport, true) < ExtentOf(m_ScrolledNode.get(), true);
}

bool Scrollable::CanScrollY() const
{
    // An area with both bits moves horizontally only, so it never scrolls
    // vertically.
    return m_ScrolledNode && !IsHorizontal() && (m_Options & OptionVertical) != 0 &&
           ExtentOf(m_Viewport, false) < ExtentOf(m_ScrolledNode.get(), false);
}

bool Scrollable::CanCentreOn(bool horizontal, float coordinate) const
{
    // An area with both bits moves horizontally only.
    if (!m_ScrolledNode || std::isnan(coordinate))
        return false;
    // Exactly one axis can be accepted, the one SetScrollPosition moves along; a request for the
    // other is ignored.
    return horizontal ? IsHorizontal() : !IsHorizontal() && (m_Options & OptionVertical) != 0;
}

float Scrollable::CentredOffset(bool horizontal, float coordinate) const
{
    const float viewportExtent = ExtentOf(m_Viewport, horizontal);
    const float contentExtent = ExtentOf(m_ScrolledNode.get(), horizontal);
    // With a viewport of 100 and content of 300, coordinate 120 gives offset 70, 290 is held to
    // 200 and 20 to 0. The limit at 0 is applied last, so content smaller than the viewport gives
    // 0 and not a negative offset.
    return std::max(std::min(coordinate - viewportExtent * 0.5f, contentExtent - viewportExtent), 0.0f);
}

float Scrollable::ClampedOffset(float offset) const
{
    if (offset < 0.0f)
        return 0.0f;
    // The inner limit keeps the end of the range at 0 or more: content of 300 in a viewport of 100
    // allows up to 200, content of 60 allows only 0.
    return std::min(offset, std::max(GetContentExtent() - GetViewportExtent(), 0.0f));
}

// Nothing moves yet; OnUpdate steps the offset toward the target. Clearing the velocity keeps an
// old coast from resuming on arrival.
void Scrollable::StartMoveTo(float offset)
{
    m_TargetOffset = offset;
    m_Velocity = 0.0f;
    m_Flags |= FlagMovingToTarget;
}

// Ends any coast or animated move before applying the offset, or the next frame would carry the
// content away again. The offset is used as given, so callers limit it first.
void Scrollable::SnapTo(float offset)
{
    m_ScrollOffset = offset;
    m_Velocity = 0.0f;
    m_Flags &= ~FlagMovingToTarget;
    SetScrollPosition();
}

void Scrollable::MoveCenterToX(float x)
{
    if (CanCentreOn(true, x))
        StartMoveTo(CentredOffset(true, x));
}

void Scrollable::MoveCenterToY(float y)
{
    if (CanCentreOn(false, y))
        StartMoveTo(CentredOffset(false, y));
}

void Scrollable::SnapCenterToX(float x)
{
    if (CanCentreOn(true, x))
        SnapTo(CentredOffset(true, x));
}

void Scrollable::SnapCenterToY(float y)
{
    if (CanCentreOn(false, y))
        SnapTo(CentredOffset(false, y));
}

void Scrollable::SnapToOffset(float offset)
{
    // A NaN offset is refused: it would leave the content nowhere.
    if (m_ScrolledNode && !std::isnan(offset))
        SnapTo(ClampedOffset(offset));
}

// --- applying the offset ------------------------------------------------------------------

void Scrollable::SetScrollPosition()
{
    if (!m_ScrolledNode)
        return;
    const scene2d_new::Node& content = *m_ScrolledNode;
    const float viewportWidth = ExtentOf(m_Viewport, true);
    const float viewportHeight = ExtentOf(m_Viewport, false);
    const float contentWidth = ExtentOf(&content, true);
    const float contentHeight = ExtentOf(&content, false);
    const bool horizontal = IsHorizontal();
    // From here on, v is the viewport's size and c the content's size along the scrolling axis.
    const float v = horizontal ? viewportWidth : viewportHeight;
    const float c = horizontal ? contentWidth : contentHeight;

    float centreX = 0.0f;
    float centreY = 0.0f;
    if ((m_Options & OptionAlwaysCentreHorizontally) != 0)
        centreX = std::floor((viewportWidth - contentWidth) * 0.5f + 0.5f);
    if ((m_Options & OptionAlwaysCentreVertically) != 0)
        centreY = std::floor((viewportHeight - contentHeight) * 0.5f + 0.5f);

    // Both axes start at their centring value, or 0. The branches below replace only the one along
    // the scrolling axis, so centring across it is kept.
    float x = centreX;
    float y = centreY;
    // Content that fits is centred whatever the offset is: 60 in 100 sits at 20.
    if (v >= c && (m_Options & OptionCentreWhenFits) != 0) {
        const float along = std::floor((v - c) * 0.5f + 0.5f);
        (horizontal ? x : y) = along;
    } else if (horizontal) {
        // Rounds the negated offset to a whole unit, so the content is not drawn between units:
        // 12.3 gives floor(-11.8), which is -12.
        x = std::floor(0.5f - m_ScrollOffset);
    } else if ((m_Options & OptionVertical) != 0) {
        y = std::floor(0.5f - m_ScrollOffset);
    }
    m_ScrolledNode->SetTranslation(x, y);

    UpdateScrollBar(v, c);
    // The leading arrow shows once there is something before the window, the trailing one while
    // something remains after it. The small tolerance keeps rounding residue at an end from
    // leaving an arrow visible.
    if (m_LeadingArrow)
        m_LeadingArrow->SetVisible(m_ScrollOffset > 0.0001f);
    if (m_TrailingArrow)
        m_TrailingArrow->SetVisible(m_ScrollOffset < (c - v) - 0.0001f);
}

void Scrollable::UpdateScrollBar(float v, float c)
{
    if (!m_ScrollBar)
        return;
    // A viewport above 4 units leaves room for the shortest thumb, so the limits below cannot go
    // negative. It also means c is above 0 before the divisions.
    const bool visible = v < c && v > 4.0f;
    m_ScrollBar->SetVisible(visible);
    if (!visible)
        return;
    // The thumb is never shorter than 4 units and never leaves the
    // viewport: far past an end it is a 4-unit stub at that end.
    const int whole = ScrollableToInt(v);
    // The thumb is to the viewport as the viewport is to the content. With v 100, c 400 and offset
    // 100 it runs from 25 to 50.
    const int start = ScrollableToInt(m_ScrollOffset * v / c);
    // The end is worked out from the start before that is limited, so the thumb shrinks as the
    // content is pulled past an end: at offset -40 it runs from 0 to 15 instead of staying 25
    // long.
    int end = ScrollableToInt(static_cast<float>(start) + v * v / c);
    const int clampedStart = std::min(std::max(start, 0), whole - 4);
    end = std::min(std::max(end, 4), whole);

    // The place and thickness across the axis come from the bounds node, or from the bar itself
    // when there is none.
    const scene2d_new::Node* across = m_ScrollBarBounds ? m_ScrollBarBounds.get() : m_ScrollBar.get();
    BaseRectangle<int> bounds;
    if (IsHorizontal()) {
        bounds.x = ScrollableToInt(ScrollableNearX(*m_Viewport) + static_cast<float>(clampedStart));
        bounds.width = end - clampedStart;
        bounds.y = ScrollableToInt(ScrollableNearY(*across));
        bounds.height = ScrollableToInt(ExtentOf(across, false));
    } else {
        bounds.y = ScrollableToInt(ScrollableNearY(*m_Viewport) + static_cast<float>(clampedStart));
        bounds.height = end - clampedStart;
        bounds.x = ScrollableToInt(ScrollableNearX(*across));
        bounds.width = ScrollableToInt(ExtentOf(across, true));
    }
    m_ScrollBar->SetBounds(bounds);
}

// --- repack and drawing -------------------------------------------------------------------

void Scrollable::Repack()
{
    // With no content the pending flag stays set, so the work is done on the first draw after
    // content arrives.
    if (!m_ScrolledNode)
        return;
    const float nearX = ScrollableNearX(*m_Viewport);
    const float nearY = ScrollableNearY(*m_Viewport);
    // The widget gets the viewport's box first because its own repack lays it out against that
    // size.
    if (auto widget = std::dynamic_pointer_cast<LayoutWidget>(m_ScrolledNode)) {
        widget->SetBox(nearX, nearY, ExtentOf(m_Viewport, true), ExtentOf(m_Viewport, false), false);
        // Twice: a list's first pass may change the size its second pass
        // packs against.
        widget->Repack();
        widget->Repack();
        // The content's size may have changed, so the old offset is limited to the new range. This
        // also ends any coast or animated move.
        SnapTo(ClampedOffset(m_ScrollOffset));
    }
    // A text's box is set to the size of its text, so the content extent used for scrolling is
    // what there is to read.
    if (auto text = std::dynamic_pointer_cast<scene2d_new::Text>(m_ScrolledNode))
        text->SetBoxSize(static_cast<float>(text->GetContentWidth()), static_cast<float>(text->GetContentHeight()),
                         false);
    // The box stays at the viewport's near corner and scrolling is applied as a translation on top
    // of it, so this does not disturb the offset.
    m_ScrolledNode->SetBoxPosition(nearX, nearY, false);
    m_ScrolledNode->CalculateChildLayouts();
    m_Flags &= ~FlagRepackPending;
    // OnDraw compares these with the viewport's corner to notice that the area has moved since
    // this pass.
    m_RepackCornerX = nearX;
    m_RepackCornerY = nearY;
}

void Scrollable::OnDraw(SpriteGraphics& graphics)
{
    if ((m_Flags & FlagRepackPending) != 0)
        Repack();
    if (std::fabs(ScrollableNearX(*m_Viewport) - m_RepackCornerX) > 0.0001f ||
        std::fabs(ScrollableNearY(*m_Viewport) - m_RepackCornerY) > 0.0001f)
        Repack();

    // Only an area that is its own viewport clips here; with a separate CONTENT widget this method
    // sets no clip.
    const bool clipped = m_Viewport == this;
    if (clipped) {
        graphics.PushClip();
        BaseRectangle<float> window;
        window.x = static_cast<float>(ScrollableToInt(ScrollableNearX(*this)));
        window.y = static_cast<float>(ScrollableToInt(ScrollableNearY(*this)));
        window.width = static_cast<float>(ScrollableToInt(ExtentOf(this, true)));
        window.height = static_cast<float>(ScrollableToInt(ExtentOf(this, false)));
        // The bar may sit just outside the window, across the axis.
        if (m_ScrollBar && IsHorizontal()) {
            // Only the far edge is extended, and only when the bar reaches past it, or the clip
            // would cut the bar off.
            const float barEdge = m_ScrollBar->GetBottom();
            if (barEdge > window.y + window.height)
                window.height = barEdge - window.y;
        } else if (m_ScrollBar) {
            const float barEdge = m_ScrollBar->GetRight();
            if (barEdge > window.x + window.width)
                window.width = barEdge - window.x;
        }
        graphics.IntersectClip(window);
    }
    LayoutWidget::OnDraw(graphics);
    // The clip is removed before the debug outlines, so those can show regions outside the window.
    if (clipped)
        graphics.PopClip();
    if (Tweaks::UI_DEBUG)
        DrawDebugOutlines(graphics);
}

void Scrollable::DrawDebugOutlines(SpriteGraphics& graphics)
{
    graphics.Push();
    graphics.PushAppearance();
    graphics.SetColor(Color::CYAN);
    graphics.DrawRect(GetBounds());
    for (const NodePtr* region : {&m_LeadingTouchRegion, &m_TrailingTouchRegion}) {
        if (*region)
            graphics.DrawRect((*region)->GetBounds());
    }
    // An arrow being held gets its region crossed out by two diagonals; in other states there is
    // no region to cross.
    const NodePtr* held = m_GestureState == GestureLeadingArrow    ? &m_LeadingTouchRegion
                          : m_GestureState == GestureTrailingArrow ? &m_TrailingTouchRegion
                                                                   : nullptr;
    if (held != nullptr && *held) {
        const BaseRectangle<int> box = (*held)->GetBounds();
        const float left = static_cast<float>(box.x);
        const float top = static_cast<float>(box.y);
        const float right = static_cast<float>(box.x + box.width);
        const float bottom = static_cast<float>(box.y + box.height);
        graphics.DrawLine(left, top, right, bottom);
        graphics.DrawLine(left, bottom, right, top);
    }
    graphics.PopAppearance();
    graphics.Pop();
}

// --- the frame ----------------------------------------------------------------------------

void Scrollable::OnUpdate(const Timestep& timestep)
{
    // The base update runs first, so the sizes read below are those it leaves. It also runs when
    // there is no content to scroll.
    LayoutWidget::OnUpdate(timestep);
    if (!m_ScrolledNode)
        return;
    const int32_t dt = timestep.GetMilliseconds();
    const float s = static_cast<float>(dt) * 0.001f;
    // Measured on each frame because either size can change. It is 0 or less when the content
    // fits.
    m_Range = GetContentExtent() - GetViewportExtent();

    // The move events have already changed the offset; only the speed is taken here. A finger
    // going from 110 to 100 within 0.02 s gives 500 units a second, positive because the offset
    // grows.
    if (m_GestureState == GestureDragging) {
        // A frame of no time keeps the latest speed rather than dividing by 0.
        if (dt != 0)
            m_Velocity = static_cast<float>(m_PreviousPointer - m_LastPointer) / s;
        return;
    }
    if ((m_Flags & FlagMovingToTarget) != 0) {
        // The step is constant, so time to arrive grows with distance. On reaching or passing the
        // target the offset is set exactly to it, so a long frame cannot swing around it.
        const float step = static_cast<float>(dt) * kMoveToTargetSpeed;
        if (m_ScrollOffset < m_TargetOffset) {
            m_ScrollOffset += step;
            if (m_ScrollOffset >= m_TargetOffset) {
                m_ScrollOffset = m_TargetOffset;
                m_Flags &= ~FlagMovingToTarget;
            }
        } else if (m_ScrollOffset > m_TargetOffset) {
            m_ScrollOffset -= step;
            if (m_ScrollOffset <= m_TargetOffset) {
                m_ScrollOffset = m_TargetOffset;
                m_Flags &= ~FlagMovingToTarget;
            }
        } else {
            // A move to where the content already is has arrived: left set,
            // the flag would hold back coasting, the spring and the arrows
            // until the next snap or repack.
            m_Flags &= ~FlagMovingToTarget;
        }
        SetScrollPosition();
        // Returning here keeps coasting, the spring and the arrow steps from working against the
        // move.
        return;
    }
    if (m_GestureState == GestureIdle) {
        float braking = 0.0f;
        // The offset moves by the speed before braking: 500 units a second over 0.02 s is 10
        // units. Friction applies only while there is speed.
        if (m_Velocity != 0.0f) {
            m_ScrollOffset += m_Velocity * s;
            braking = m_Friction * s;
        }
        // A long frame pulls back at most the whole overshoot, so the spring
        // never throws the content past the other end.
        const float pull = std::min(m_SpringRate * s, 1.0f);
        // The second test covers content that fits: its only resting place is 0, so a positive
        // offset is pulled back there too.
        if (m_ScrollOffset < 0.0f || (m_ScrollOffset > 0.0f && m_Range <= 0.0f)) {
            m_ScrollOffset -= pull * m_ScrollOffset;
            braking += m_OvershootBraking * s;
        } else if (m_ScrollOffset > m_Range && m_Range > 0.0f) {
            // Each frame takes a share of the overshoot: with range 200, offset 230 and a pull of
            // 0.1, the offset becomes 227.
            m_ScrollOffset += (m_Range - m_ScrollOffset) * pull;
            braking += m_OvershootBraking * s;
        }
        if ((m_Flags & FlagLowFriction) != 0)
            braking *= Tweaks::UI_SCROLL_FAST_FRICTION_MULTIPLIER;
        // Braking at least as large as the speed stops the content instead of reversing it: speed
        // 5 with braking 8 gives 0. The exact 0 matters, because a press tests it to tell a moving
        // area from a still one.
        if (std::fabs(braking) >= std::fabs(m_Velocity))
            m_Velocity = 0.0f;
        else
            m_Velocity -= std::copysign(std::fabs(braking), m_Velocity);
        SetScrollPosition();
        return;
    }
    if (m_GestureState == GestureLeadingArrow || m_GestureState == GestureTrailingArrow) {
        // A held arrow moves at a steady rate, scaled by the frame's time, and stops at the end of
        // the range, so it cannot cause an overshoot.
        const float step = static_cast<float>(dt) * kArrowSpeed;
        if (m_GestureState == GestureLeadingArrow)
            m_ScrollOffset = std::max(m_ScrollOffset - step, 0.0f);
        else
            m_ScrollOffset = std::min(m_ScrollOffset + step, m_Range);
        SetScrollPosition();
    }
    // Pressed or caught: a resting finger holds the content still.
}

// --- events -------------------------------------------------------------------------------

bool Scrollable::OnEvent(const Event& event)
{
    // The base class sees the event first; what it consumes does not reach the scrolling code.
    if (LayoutWidget::OnEvent(event))
        return true;
    switch (event.m_Type) {
    case EventNodeAdd: return OnNodeAddEvent(event);
    case EventPointerPress: return OnPointerPressEvent(static_cast<const PointerEvent&>(event));
    case EventPointerMove: return OnPointerMoveEvent(static_cast<const PointerEvent&>(event));
    case EventPointerRelease: return OnPointerReleaseEvent(static_cast<const PointerEvent&>(event));
    case EventPointerCancel: return OnPointerCancelEvent(static_cast<const PointerEvent&>(event));
    case EventScrollDragging: return OnScrollDraggingEvent(event);
    default: return false;
    }
}

bool Scrollable::SendEvent(const Event& event)
{
    // Presses and moves skip the base's visibility and alpha test: a fully
    // transparent area still takes touches.
    if (event.m_Type == EventPointerPress)
        return SendPointerPressEvent(event);
    if (event.m_Type == EventPointerMove)
        return SendPointerMoveEvent(event);
    return LayoutWidget::SendEvent(event);
}

bool Scrollable::SendPointerPressEvent(const Event& event)
{
    // One gesture runs at a time, so a second finger's press is refused and does not reach the
    // children.
    if (m_GestureState != GestureIdle)
        return false;
    const bool handled = OnEvent(event);
    // The children get a press only on an area that was still. One that catches a coast is kept
    // from them, so stopping a moving list does not tap an item; it then counts as pressed, so a
    // drag can follow. Arrow presses are not passed on either.
    if (m_GestureState == GesturePressed)
        SendEventToChildren(event);
    else if (m_GestureState == GestureCaught)
        m_GestureState = GesturePressed;
    return handled;
}

bool Scrollable::SendPointerMoveEvent(const Event& event)
{
    if (m_GestureState == GestureIdle || static_cast<const PointerEvent&>(event).m_Pointer != m_TrackedPointer)
        return false;
    const bool handled = OnEvent(event);
    // Still pressed means the finger has not gone far enough to drag, so the children follow it
    // too. If this move began the drag, they have been sent a cancel instead.
    if (m_GestureState == GesturePressed) {
        const bool childHandled = SendEventToChildren(event);
        return handled || childHandled;
    }
    return handled;
}

bool Scrollable::OnNodeAddEvent(const Event& event)
{
    const NodePtr& node = static_cast<const scene2d_new::NodeAddEvent&>(event).m_Node;
    if (!node)
        return false;
    if (ScrollableIsNamed(node, CONTENT)) {
        // A node named CONTENT that is not a widget is passed over and the viewport stays as it
        // was.
        if (auto* widget = dynamic_cast<scene2d_new::layouts::Widget*>(node.get()))
            m_Viewport = widget;
    } else if (ScrollableIsNamed(node, SCROLL_CHILD)) {
        m_ScrolledNode = node;
        m_Flags |= FlagRepackPending;
    } else if (ScrollableIsNamed(node, SCROLL_BAR)) {
        m_ScrollBar = node;
        // The bar stands in as its own bounds until a bounds node arrives. That node replaces it
        // whenever it comes, so the order of the two does not matter.
        if (!m_ScrollBarBounds)
            m_ScrollBarBounds = node;
    } else if (ScrollableIsNamed(node, SCROLL_BAR_BOUNDS)) {
        m_ScrollBarBounds = node;
    } else if (ScrollableIsNamed(node, ARROW_LEFT) || ScrollableIsNamed(node, ARROW_TOP)) {
        SetArrowLeft(node);
    } else if (ScrollableIsNamed(node, ARROW_RIGHT) || ScrollableIsNamed(node, ARROW_BOTTOM)) {
        SetArrowRight(node);
    }
    // Adopting a node does not consume the event.
    return false;
}

bool Scrollable::HitsArrow(const NodePtr& region, const NodePtr& arrow, int x, int y)
{
    if (!region || !arrow)
        return false;
    // A hidden arrow hides its region too: the press then goes to the
    // content under it.
    for (const scene2d_new::Node* node = region.get(); node != nullptr; node = node->GetParent()) {
        if (!node->GetVisible())
            return false;
        // The walk ends at the arrow, so hidden nodes above it are not considered here.
        if (node == arrow.get())
            break;
    }
    // The hit test takes a point in the region's parent's space. That parent
    // is the arrow for a TOUCHREGION child, but the area (or whatever holds
    // the arrow) when the arrow is its own region.
    const scene2d_new::Node* parent = region->GetParent();
    // For a parent whose left edge is at 40, a press at 55 is tested as 15.
    const int parentX = parent != nullptr ? ScrollableToInt(parent->GetLeft()) : 0;
    const int parentY = parent != nullptr ? ScrollableToInt(parent->GetTop()) : 0;
    return region->HitTestNonTransformed(x - parentX, y - parentY);
}

bool Scrollable::OnPointerPressEvent(const PointerEvent& event)
{
    // A tracked pointer of -1 means none, so a new press is taken only when the last gesture has
    // let go.
    if (!m_ScrolledNode || m_TrackedPointer != -1)
        return false;
    // The position in the layout space of the area's own box.
    const int x = ScrollableWholeUnits(event.m_X) + ScrollableToInt(ScrollableNearX(*this));
    const int y = ScrollableWholeUnits(event.m_Y) + ScrollableToInt(ScrollableNearY(*this));
    // The arrows are tested before the viewport, so an arrow lying over the content takes the
    // press. Either one also ends a coast.
    if (HitsArrow(m_LeadingTouchRegion, m_LeadingArrow, x, y)) {
        m_TrackedPointer = event.m_Pointer;
        m_Velocity = 0.0f;
        m_GestureState = GestureLeadingArrow;
        return true;
    }
    if (HitsArrow(m_TrailingTouchRegion, m_TrailingArrow, x, y)) {
        m_TrackedPointer = event.m_Pointer;
        m_Velocity = 0.0f;
        m_GestureState = GestureTrailingArrow;
        return true;
    }
    // A root area tests against its own box, as its parent's corner is 0.
    const scene2d_new::Node* parent = m_Viewport->GetParent();
    const int parentX = parent != nullptr ? ScrollableToInt(parent->GetLeft()) : 0;
    const int parentY = parent != nullptr ? ScrollableToInt(parent->GetTop()) : 0;
    if (!m_Viewport->HitTestNonTransformed(x - parentX, y - parentY))
        return false;
    m_TrackedPointer = event.m_Pointer;
    // Both positions start at the press, so the first difference measured is that of a real move.
    m_LastPointer = IsHorizontal() ? x : y;
    m_PreviousPointer = m_LastPointer;
    if (m_Velocity != 0.0f) {
        m_Velocity = 0.0f;
        m_GestureState = GestureCaught;
    } else {
        m_GestureState = GesturePressed;
    }
    return true;
}

bool Scrollable::OnPointerMoveEvent(const PointerEvent& event)
{
    // A finger on an arrow may slide without effect; the arrow goes on stepping until the release
    // or cancel.
    if (event.m_Pointer != m_TrackedPointer || m_GestureState == GestureLeadingArrow ||
        m_GestureState == GestureTrailingArrow)
        return false;
    // The whole position without the area's corner is kept, because the cancel sent to the
    // children uses the event's own coordinates.
    const int wholeX = ScrollableWholeUnits(event.m_X);
    const int wholeY = ScrollableWholeUnits(event.m_Y);
    const int x = wholeX + ScrollableToInt(ScrollableNearX(*this));
    const int y = wholeY + ScrollableToInt(ScrollableNearY(*this));
    const int coordinate = IsHorizontal() ? x : y;
    if (m_GestureState == GesturePressed) {
        // Content that fits cannot be dragged, so the press goes on as a possible tap however far
        // the finger moves.
        if (!m_ScrolledNode || GetViewportExtent() >= GetContentExtent())
            return false;
        // The last coordinate is still the press's here; an area with both
        // bits compares the horizontal move only.
        if (IsHorizontal() && std::abs(x - m_LastPointer) < kDragThreshold)
            return false;
        if (!IsHorizontal() && (m_Options & OptionVertical) != 0 && std::abs(y - m_LastPointer) < kDragThreshold)
            return false;
        // The children are told to drop the press before the drag begins, so that lifting the
        // finger later does not count as a tap on one of them.
        SendEventToChildren(PointerCancelEvent(static_cast<float>(wholeX), static_cast<float>(wholeY), event.m_Pointer));
        // The state changes before the drag is announced. OnScrollDraggingEvent gives up only a
        // pressed gesture, so the announcement cannot end this area's own drag.
        m_GestureState = GestureDragging;
        if (scene2d_new::Node* parent = GetParent())
            parent->PostEvent(ScrollDraggingEvent());
        SendEventToChildren(ScrollDraggingEvent());
    }
    m_PreviousPointer = m_LastPointer;
    // On the first dragging move the last position is still the press's, so the whole distance is
    // applied at once: from 100 to 80 adds 20. The offset is not limited here, which lets the
    // content be pulled past an end; the spring brings it back after release.
    m_ScrollOffset -= static_cast<float>(coordinate - m_LastPointer);
    m_LastPointer = coordinate;
    SetScrollPosition();
    return true;
}

bool Scrollable::ReleaseTrackedPointer(const PointerEvent& event)
{
    // The velocity stays: a drag that ends while moving coasts on.
    if (event.m_Pointer == m_TrackedPointer) {
        // Another pointer's release leaves the gesture alone. Clearing the tracked pointer along
        // with the state is what lets the next press in.
        m_GestureState = GestureIdle;
        m_TrackedPointer = -1;
    }
    return false;
}

bool Scrollable::OnPointerReleaseEvent(const PointerEvent& event)
{
    return ReleaseTrackedPointer(event);
}

bool Scrollable::OnPointerCancelEvent(const PointerEvent& event)
{
    // A cancel ends the gesture just as a release does, and a drag it interrupts coasts on as
    // well.
    return ReleaseTrackedPointer(event);
}

bool Scrollable::OnScrollDraggingEvent(const Event& event)
{
    (void)event;
    // Another area has begun to drag, so a press waiting here is given up; the finger's later
    // moves are then ignored because the state is idle. A drag or arrow already under way in this
    // area goes on.
    if (m_GestureState == GesturePressed) {
        m_GestureState = GestureIdle;
        m_TrackedPointer = -1;
    }
    return false;
}

} // namespace qf::app
