// The paged list's packing, dragging, settling, arrows and page thumb.
#include "toolkit/PagedScrollList.h"

#include "toolkit/GameUIEvents.h"
#include "toolkit/UIListItem.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/math/Color.h"
#include "qf/scene2dnew/NodeEvent.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "symbols/SymbolConstant.h"
#include "symbols/Tweaks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qf::app {

namespace {

// Lays items out in pages side by side and slides them by translating one content node. Adding or
// clearing marks the packing stale, and the next draw or selection repacks, which sets page count,
// item places and current page. Pointer events lead from idle through pressed and dragging to
// settling; OnUpdate then eases the content to its target page and returns to idle. The content's
// x is the state they share: page n is in view at -n times the page width, and scroll bar, arrows
// and current page are derived from it.
int PagedWholeUnits(float value)
{
    return static_cast<int>(std::floor(value + 0.5f));
}

// Where a tap counts for an arrow: its "TOUCHREGION", else the arrow itself.
scene2d_new::NodePtr PagedTouchRegion(const scene2d_new::NodePtr& arrow)
{
    if (scene2d_new::NodePtr region = LayoutWidget::FindNodeInNodeFromSymbol(Symbol(TOUCHREGION), arrow))
        return region;
    return arrow;
}

// A box may have its edges swapped, right below left, so the lesser one counts as the origin.
float PagedMinLeft(const scene2d_new::Node& node)
{
    return std::min(node.GetLeft(), node.GetRight());
}

float PagedMinTop(const scene2d_new::Node& node)
{
    return std::min(node.GetTop(), node.GetBottom());
}

} // namespace

// The list is its own content until a node named CONTENT arrives. The selector takes the
// identifier the list has at this moment.
PagedScrollList::PagedScrollList(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity), m_Content(this), m_Selector(std::make_unique<UIListSelector>(Symbol(GetIdentifier())))
{
}

// m_Content isn't released, being a plain pointer to the list itself or to a widget owned by its
// CONTENT group.
PagedScrollList::~PagedScrollList()
{
    m_ScrollBar.reset();
    m_ScrollBarBounds.reset();
    m_ArrowLeft.reset();
    m_ArrowRight.reset();
    m_ArrowLeftTouchRegion.reset();
    m_ArrowRightTouchRegion.reset();
    m_SortFunction = nullptr;
    m_PageChangedHandler = nullptr;
    m_Selector.reset();
}

// --- the list interface -------------------------------------------------------------------

void PagedScrollList::AddListItem(const std::shared_ptr<UIListItem>& item)
{
    if (!item)
        return;
    m_Selector->AddListItem(item);
    auto* content = dynamic_cast<scene2d_new::Group*>(m_Content);
    if (content == nullptr)
        return;
    const std::vector<NodePtr>& children = content->GetChildren();
    if (!m_SortFunction || children.empty()) {
        content->AppendChild(item);
    } else {
        // Binary search over the children: those up to lo sort before the item, those from hi on
        // sort after it. With 10, 20, 30 and a new 25, mid 1 moves lo to 1, mid 2 moves hi to 2,
        // and the item goes in after index 1. This holds only while the children are already in
        // the function's order.
        int lo = -1;
        int hi = static_cast<int>(children.size());
        while (hi - lo > 1) {
            const int mid = (lo + hi) >> 1;
            const int order = m_SortFunction(item, children[static_cast<size_t>(mid)]);
            if (order < 0) {
                hi = mid;
            } else if (order > 0) {
                lo = mid;
            } else {
                // Closing both bounds on an equal child ends the search and puts the new item
                // right after it.
                lo = mid;
                hi = mid;
            }
        }
        if (lo == -1)
            content->InsertChildBefore(children.front(), item);
        else
            content->InsertChildAfter(children[static_cast<size_t>(lo)], item);
    }
    // Packing waits for the next draw or selection, so adding many items costs one pass.
    m_RepackPending = true;
}

// The content can hold other nodes as well, so children that aren't list items are passed over.
std::shared_ptr<UIListItem> PagedScrollList::GetFirstListItem()
{
    auto* content = dynamic_cast<scene2d_new::Group*>(m_Content);
    if (content == nullptr)
        return {};
    for (const NodePtr& child : content->GetChildren()) {
        if (auto item = std::dynamic_pointer_cast<UIListItem>(child))
            return item;
    }
    return {};
}

// Scrolling needs an up-to-date page count and items per page, so a pending repack can't wait for
// the draw here.
void PagedScrollList::SelectItem(const Symbol& identifier)
{
    if (m_RepackPending)
        Repack();
    m_Selector->ExclusivelySelectItem(identifier);
    if (std::shared_ptr<UIListItem> selected = m_Selector->GetSelectedItem())
        ScrollToItem(Symbol(selected->GetIdentifier()));
}

void PagedScrollList::Clear()
{
    m_Selector->Clear();
    if (auto* content = dynamic_cast<scene2d_new::Group*>(m_Content))
        content->ClearChildren();
    m_RepackPending = true;
}

// Affects later additions only; items already in the content keep their order.
void PagedScrollList::SetSortFunction(SortFunction sort)
{
    m_SortFunction = std::move(sort);
}

void PagedScrollList::SetSelectHandler(ItemHandler handler)
{
    m_Selector->SetSelectHandler(std::move(handler));
}

void PagedScrollList::SetSelectionMode(ListSelectionMode mode)
{
    m_Selector->SetSelectionMode(mode);
}

void PagedScrollList::SetPageChangedHandler(PageChangedHandler handler)
{
    m_PageChangedHandler = std::move(handler);
}

// --- geometry -----------------------------------------------------------------------------

float PagedScrollList::ContentWidth() const
{
    return m_Content->GetRight() - m_Content->GetLeft();
}

// Zero shows the first page, negative values later ones; a drag to the right on the first page
// makes it positive.
float PagedScrollList::ContentX() const
{
    float x = 0.0f;
    float y = 0.0f;
    m_Content->GetTranslation(x, y);
    return x;
}

void PagedScrollList::SetContentX(float x)
{
    m_Content->SetTranslation(x, 0.0f);
}

// Rounds to the closest page and keeps within the first and last. With width 300, x = -460 gives
// floor(1.53 + 0.5) = 2, so -600, while -440 gives page 1, so -300.
float PagedScrollList::NearestPageX(float x) const
{
    const float width = ContentWidth();
    const float position = -x;
    const float last = static_cast<float>(m_PageCount - 1);
    if (position < 0.0f)
        return 0.0f;
    if (last * width < position)
        return -(last * width);
    return -(width * std::floor(position / width + 0.5f));
}

// Starts from wherever the content is now, so a settle begun in mid-movement doesn't jump.
void PagedScrollList::StartSettle(float target)
{
    m_ScrollStartX = ContentX();
    m_ScrollTargetX = target;
    m_DragState = DragSettling;
    m_ScrollElapsedMs = 0;
}

// The member is set before the handler runs, so a handler that asks the list sees the new page. A
// changed count is reported even when the page is the same.
void PagedScrollList::SetCurrentPage(int page, int previousPage, int previousCount)
{
    m_CurrentPage = page;
    if ((page != previousPage || m_PageCount != previousCount) && m_PageChangedHandler)
        m_PageChangedHandler(page, m_PageCount);
}

// Places every item anew from the size of the frame. Positions are cut to whole units, and the
// scroll position is kept unless all items fit on one page.
void PagedScrollList::Repack()
{
    m_RepackPending = false;
    const int count = static_cast<int>(m_Selector->GetItemCount());
    if (count == 0) {
        // With a page count of zero, pointer events, scrolling to items and the bar refresh all
        // stop at their own checks. The page handler isn't called.
        m_PageCount = 0;
        return;
    }
    // With an adopted CONTENT group the parent is that group, so the inner widget takes on its
    // box.
    const scene2d_new::Node* frame = m_Content->GetParent() != nullptr ? m_Content->GetParent() : m_Content;
    const int x0 = static_cast<int>(PagedMinLeft(*frame));
    const int y0 = static_cast<int>(PagedMinTop(*frame));
    const int width = static_cast<int>(frame->GetRight() - frame->GetLeft());
    const int height = static_cast<int>(frame->GetBottom() - frame->GetTop());
    m_Content->SetBox(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(width),
                      static_cast<float>(height), true);

    // The first item's width stands for all of them when columns are counted.
    std::shared_ptr<UIListItem> first = GetFirstListItem();
    const int itemWidth = first ? static_cast<int>(first->GetRight() - first->GetLeft()) : 0;
    // An item wider than the content (or without width) still gets a page of
    // its own rather than none.
    const int perPage = itemWidth > 0 ? width / itemWidth : 1;
    m_ItemsPerPage = std::max(1, perPage);
    const int previousCount = m_PageCount;
    // Rounds up, so a part-filled page counts: 7 items at 3 a page make (3 + 7 - 1) / 3 = 3 pages.
    m_PageCount = (m_ItemsPerPage + count - 1) / m_ItemsPerPage;

    if (width > 0) {
        const float fullWidth = static_cast<float>(width);
        // The page under the middle of the view: width 300 and x = -460 give 610 / 300, so page 2.
        // The clamp covers a list that has lost pages.
        int page = static_cast<int>((fullWidth * 0.5f - ContentX()) / fullWidth);
        page = std::clamp(page, 0, m_PageCount - 1);
        SetCurrentPage(page, m_CurrentPage, previousCount);
    }

    const int perRow = m_ItemsPerPage;
    // Spreads the spare width between and around the columns: width 300 with three items of 90
    // leaves 30 / 4 = 7.
    const int gap = (width - perRow * itemWidth) / (perRow + 1);
    int column = 0;
    int page = 0;
    if (auto* content = dynamic_cast<scene2d_new::Group*>(m_Content)) {
        for (const NodePtr& child : content->GetChildren()) {
            auto* item = dynamic_cast<UIListItem*>(child.get());
            if (item == nullptr)
                continue;
            // Multiplying before dividing keeps the rounding loss from adding up along the row:
            // with gap 7 the three columns start at 7, 7 + 97 = 104 and 7 + 195 = 202.
            const int x = x0 + page * width + gap + (column * (width - gap)) / perRow;
            const float itemHeight = item->GetBottom() - item->GetTop();
            const float y = static_cast<float>(y0) + (static_cast<float>(height) - itemHeight) * 0.5f;
            item->SetBoxPosition(static_cast<float>(x), y, true);
            item->EvaluateLayout(false);
            if (++column == perRow) {
                column = 0;
                ++page;
            }
        }
    }

    if (m_PageCount == 1) {
        // Centres a part-filled single page: two items in the example above take 2 * 293 / 3 =
        // 195, so the content moves by (300 - 195) / 2 = 52.5.
        const float x = static_cast<float>(width - (count * (width - gap)) / perRow) * 0.5f;
        SetContentX(x);
        RefreshArrowsAndScrollBar(x);
        // Must follow the refresh, which would show the right arrow for a positive x.
        for (const NodePtr& node : {m_ScrollBar, m_ArrowLeft, m_ArrowRight}) {
            if (node)
                node->SetVisible(false);
        }
    } else {
        if (m_ScrollBar)
            m_ScrollBar->SetVisible(true);
        RefreshArrowsAndScrollBar(ContentX());
    }
    // Read after SetBox, which may have changed the list's own box; OnDraw compares against these
    // to notice a move.
    m_PackedX = PagedMinLeft(*this);
    m_PackedY = PagedMinTop(*this);
}

// Derives thumb, current page and arrows from the given content position, and is called after each
// change of it.
void PagedScrollList::RefreshArrowsAndScrollBar(float x)
{
    const float width = ContentWidth();
    // Also guards the divisions below by the width and by the total.
    if (m_PageCount < 1 || width <= 0.0f)
        return;
    const float barWidth = m_ScrollBarBounds ? m_ScrollBarBounds->GetRight() - m_ScrollBarBounds->GetLeft() : width;
    const float total = static_cast<float>(m_PageCount) * width;

    if (m_ScrollBar) {
        // The thumb covers the visible share of the bar: bar 120, width 300, four pages and x =
        // -300 give 30 to 60. Dragged past an end it shrinks, but never below 6 units.
        float start = barWidth * -x / total;
        start = start < 0.0f ? 0.0f : std::min(start, barWidth - 6.0f);
        float end = barWidth * (width - x) / total;
        end = end < 6.0f ? 6.0f : std::min(end, barWidth);
        const scene2d_new::Node& horizontal = m_ScrollBarBounds ? *m_ScrollBarBounds : *m_Content;
        const scene2d_new::Node& vertical = m_ScrollBarBounds ? *m_ScrollBarBounds : *m_ScrollBar;
        m_ScrollBar->SetBox(PagedMinLeft(horizontal) + start, PagedMinTop(vertical), end - start,
                            vertical.GetBottom() - vertical.GetTop(), true);
    }

    // While settling, the page changes only once the content is within half a page of its target,
    // so a scroll across several pages doesn't report those in between.
    if (m_DragState != DragSettling || std::abs(static_cast<int>(m_ScrollTargetX - x)) < width * 0.5f) {
        int page = static_cast<int>((width * 0.5f - x) / width);
        page = std::clamp(page, 0, m_PageCount - 1);
        SetCurrentPage(page, m_CurrentPage, m_PageCount);
    }

    // During a settle the arrows switch half a page early: with three pages of 300 the right one
    // goes at x = -450 instead of on reaching -600.
    const float margin = m_DragState == DragSettling ? width * 0.5f : 0.0001f;
    if (m_ArrowLeft)
        m_ArrowLeft->SetVisible(x < -margin);
    if (m_ArrowRight)
        m_ArrowRight->SetVisible(x > margin - static_cast<float>(m_PageCount - 1) * width);
}

// Settles on the page that holds the item; an empty name or an unpacked list does nothing.
void PagedScrollList::ScrollToItem(const Symbol& name)
{
    if (m_PageCount < 1 || name == Symbol())
        return;
    int index = 0;
    bool found = false;
    if (auto* content = dynamic_cast<scene2d_new::Group*>(m_Content)) {
        for (const NodePtr& child : content->GetChildren()) {
            // Skips what Repack skips, so the index matches the item's place: index 7 at 3 a page
            // is page 2.
            if (dynamic_cast<UIListItem*>(child.get()) == nullptr)
                continue;
            if (Symbol(child->GetIdentifier()) == name) {
                found = true;
                break;
            }
            ++index;
        }
    }
    int page = index / m_ItemsPerPage;
    // A name no item bears goes to the last page, not one beyond it.
    if (!found)
        page = m_PageCount - 1;
    // Left minus right is the negative page width, so page 2 of width 300 gives -600.
    StartSettle(static_cast<float>(page) * (m_Content->GetLeft() - m_Content->GetRight()));
}

// --- events -------------------------------------------------------------------------------

void PagedScrollList::ToListSpace(const PointerEvent& event, int& px, int& py) const
{
    float tx = 0.0f;
    float ty = 0.0f;
    GetTranslation(tx, ty);
    const auto bounds = GetBounds();
    // Turns the event's point into the space of the node boxes. Only x takes the translation,
    // because SetContentX scrolls sideways and keeps y at zero.
    px = static_cast<int>(static_cast<float>(PagedWholeUnits(event.m_X) + bounds.x) + tx);
    py = PagedWholeUnits(event.m_Y) + bounds.y;
}

bool PagedScrollList::OnEvent(const Event& event)
{
    bool consumed = false;
    if (event.m_Type == EventNodeAdd) {
        consumed = OnNodeAddEvent(event);
    } else if (m_PageCount >= 2 && event.m_Type >= EventPointerPress && event.m_Type <= EventPointerCancel) {
        const PointerEvent& pointer = static_cast<const PointerEvent&>(event);
        switch (event.m_Type) {
        case EventPointerPress:
            consumed = OnPointerPressEvent(pointer);
            break;
        case EventPointerMove:
            consumed = OnPointerMoveEvent(pointer);
            break;
        case EventPointerRelease:
            consumed = OnPointerReleaseEvent(pointer);
            break;
        default:
            consumed = OnPointerCancelEvent(pointer);
            break;
        }
    }
    if (!consumed && event.m_Type == EventScrollDragging)
        consumed = OnScrollDraggingEvent(event);
    // The base class gets the event even when it was consumed here, so its result is fetched
    // before the two are combined.
    const bool base = LayoutWidget::OnEvent(event);
    return consumed || base;
}

// Stops the press before it is passed on, so an item scrolled out of the window can't be tapped
// there.
bool PagedScrollList::SendEvent(const Event& event)
{
    if (event.m_Type == EventPointerPress && PointerPressOutsideBounds(static_cast<const PointerEvent&>(event)))
        return false;
    return LayoutWidget::SendEvent(event);
}

bool PagedScrollList::PointerPressOutsideBounds(const PointerEvent& event)
{
    int px = 0;
    int py = 0;
    ToListSpace(event, px, py);
    const auto bounds = m_Content->GetBounds();
    return px < bounds.x || px > bounds.x + bounds.width || py < bounds.y || py > bounds.y + bounds.height;
}

bool PagedScrollList::OnNodeAddEvent(const Event& event)
{
    const auto& added = static_cast<const scene2d_new::NodeAddEvent&>(event);
    const NodePtr& node = added.m_Node;
    if (!node)
        return false;
    const Symbol name(node->GetIdentifier());
    if (name == Symbol(CONTENT)) {
        if (auto group = std::dynamic_pointer_cast<scene2d_new::Group>(node)) {
            // Scrolling moves this inner widget, while the CONTENT group stays where the layout
            // put it. The group owns the widget; m_Content only points at it.
            auto inner = std::make_shared<scene2d_new::layouts::Widget>();
            group->AppendChild(inner);
            m_Content = inner.get();
        }
    } else if (name == Symbol(SCROLL_BAR)) {
        m_ScrollBar = node;
    } else if (name == Symbol(SCROLL_BAR_BOUNDS)) {
        m_ScrollBarBounds = node;
    } else if (name == Symbol(ARROW_LEFT)) {
        m_ArrowLeft = node;
        m_ArrowLeftTouchRegion = PagedTouchRegion(node);
    } else if (name == Symbol(ARROW_RIGHT)) {
        m_ArrowRight = node;
        m_ArrowRightTouchRegion = PagedTouchRegion(node);
    }
    // Nodes are merely noted, so the event counts as unconsumed.
    return false;
}

// Starts a page turn on an arrow, or else a possible drag. A press during a drag or settle is
// ignored.
bool PagedScrollList::OnPointerPressEvent(const PointerEvent& event)
{
    if (m_DragState != DragIdle)
        return false;
    int px = 0;
    int py = 0;
    ToListSpace(event, px, py);
    const auto bounds = m_Content->GetBounds();
    if (px < bounds.x || px > bounds.x + bounds.width || py < bounds.y || py > bounds.y + bounds.height)
        return false;
    const auto arrowHit = [px, py](const NodePtr& arrow, const NodePtr& region) {
        // A hidden arrow takes no taps, so the press can begin a drag at that spot.
        if (!region || !arrow || !arrow->GetVisible())
            return false;
        const int x = static_cast<int>(static_cast<float>(px) - arrow->GetLeft());
        const int y = static_cast<int>(static_cast<float>(py) - arrow->GetTop());
        // The point is relative to the arrow: a region inside it takes it as
        // its parent's coordinates; an arrow without one tests its own box.
        return region == arrow ? arrow->HitTest(x, y) : region->HitTestNonTransformed(x, y);
    };
    int target = 0;
    if (arrowHit(m_ArrowRight, m_ArrowRightTouchRegion))
        target = m_CurrentPage + 1;
    else if (arrowHit(m_ArrowLeft, m_ArrowLeftTouchRegion))
        target = m_CurrentPage - 1;
    else {
        m_DragState = DragPressed;
        m_PointerId = event.m_Pointer;
        m_LastPointerX = static_cast<float>(px);
        // Left unconsumed, since until the finger moves far enough this may still be a tap on an
        // item.
        return false;
    }
    target = std::clamp(target, 0, m_PageCount);
    StartSettle(static_cast<float>(target) * (m_Content->GetLeft() - m_Content->GetRight()));
    return true;
}

// Follows only the pointer that made the press, so a second finger can't pull the content.
bool PagedScrollList::OnPointerMoveEvent(const PointerEvent& event)
{
    if (event.m_Pointer != m_PointerId)
        return false;
    int px = 0;
    int py = 0;
    ToListSpace(event, px, py);
    const float x = static_cast<float>(px);
    if (m_DragState == DragPressed) {
        // m_LastPointerX stays at the press point when the drag begins, so the next move catches
        // up: pressed at 100, dragging from 120, a move to 125 shifts the content by 25.
        if (std::fabs(m_LastPointerX - x) > kDragThreshold) {
            m_DragState = DragDragging;
            m_DragVelocity = 0.0f;
            // Withdraws the press from the children, so the item under the finger isn't clicked at
            // the end of the drag.
            SendEventToChildren(PointerCancelEvent(static_cast<float>(PagedWholeUnits(event.m_X)),
                                                   static_cast<float>(PagedWholeUnits(event.m_Y)),
                                                   event.m_Pointer));
            if (scene2d_new::Node* parent = GetParent())
                parent->PostEvent(ScrollDraggingEvent());
            // A paged list nested inside this one gives up its own drag on this event.
            SendEventToChildren(ScrollDraggingEvent());
        }
    } else if (m_DragState == DragDragging) {
        const float delta = x - m_LastPointerX;
        const float contentX = ContentX() + delta;
        SetContentX(contentX);
        RefreshArrowsAndScrollBar(contentX);
        m_LastPointerX = x;
        // Sums the movement, while OnUpdate lets the sum fade; a finger that rests before lifting
        // therefore counts as slow.
        m_DragVelocity += delta;
    }
    return false;
}

bool PagedScrollList::OnPointerReleaseEvent(const PointerEvent& event)
{
    if (event.m_Pointer != m_PointerId)
        return false;
    if (m_DragState == DragPressed) {
        m_DragState = DragIdle;
    } else if (m_DragState == DragDragging) {
        const float x = ContentX();
        m_ScrollStartX = x;
        const float position = -x;
        const float width = ContentWidth();
        const int last = m_PageCount - 1;
        float target = 0.0f;
        // A flick goes on to the next page in its direction, however small the distance: at x =
        // -310 with width 300, leftwards gives ceil(1.03) = 2, rightwards floor(1.03) = 1. A slow
        // release goes to the nearest page.
        if (m_DragVelocity < -1.0f || m_DragVelocity > 1.0f) {
            const int page = static_cast<int>(m_DragVelocity < -1.0f ? std::ceil(position / width)
                                                                      : std::floor(position / width));
            target = page < 0 ? 0.0f : -(static_cast<float>(std::min(page, last)) * width);
        } else {
            target = NearestPageX(x);
        }
        m_ScrollTargetX = target;
        // A target equal to the start plays nothing, as the content doesn't move.
        if (target < m_ScrollStartX)
            PlaySound(Symbol(SOUND_UI_MAZ_SWIPELEFT));
        else if (target > m_ScrollStartX)
            PlaySound(Symbol(SOUND_UI_MAZ_SWIPERIGHT));
        m_DragState = DragSettling;
        m_ScrollElapsedMs = 0;
    }
    // Forgets the pointer, so its later moves no longer match.
    m_PointerId = -1;
    return false;
}

bool PagedScrollList::OnPointerCancelEvent(const PointerEvent& event)
{
    if (event.m_Pointer != m_PointerId)
        return false;
    if (m_DragState == DragDragging) {
        // A cancelled drag jumps to the nearest page at once, without easing or sound.
        const float target = NearestPageX(ContentX());
        SetContentX(target);
        RefreshArrowsAndScrollBar(target);
        m_DragState = DragIdle;
    } else if (m_DragState == DragPressed) {
        m_DragState = DragIdle;
    }
    m_PointerId = -1;
    return false;
}

// Drops a press, drag or settle and leaves the content at its present position.
bool PagedScrollList::OnScrollDraggingEvent(const Event&)
{
    m_DragState = DragIdle;
    return false;
}

// --- frames -------------------------------------------------------------------------------

void PagedScrollList::OnUpdate(const Timestep& timestep)
{
    LayoutWidget::OnUpdate(timestep);
    const int32_t milliseconds = timestep.GetMilliseconds();
    if (m_DragState == DragSettling) {
        m_ScrollElapsedMs += milliseconds;
        float x = m_ScrollTargetX;
        if (m_ScrollElapsedMs < kSettleMilliseconds) {
            // Eases out: fast at first, slowing towards the target. At 100 ms u is 0.75 and the
            // content has gone 1 - 0.5625 = 0.4375 of the way; u would reach zero at 400 ms.
            const float u = 1.0f - static_cast<float>(m_ScrollElapsedMs) * 0.0025f;
            x = m_ScrollStartX + (m_ScrollTargetX - m_ScrollStartX) * (1.0f - u * u);
        } else {
            // Goes idle before the refresh below, so the arrows are judged by the exact resting
            // position and not by the half-page margin.
            m_DragState = DragIdle;
        }
        SetContentX(x);
        RefreshArrowsAndScrollBar(x);
    }
    if (m_DragState == DragDragging) {
        const float v = m_DragVelocity;
        // Over 50 ms the factor is 1 - 0.4, so 10 falls to 6. Beyond 125 ms it would turn
        // negative, and the clamp to zero keeps a long frame from reversing the flick.
        const float decayed = v + v * (static_cast<float>(milliseconds) * 0.001f) * -8.0f;
        m_DragVelocity = v < 0.0f ? std::min(0.0f, decayed) : std::max(0.0f, decayed);
    }
}

void PagedScrollList::OnDraw(SpriteGraphics& graphics)
{
    if (m_RepackPending)
        Repack();
    // Items are placed from the frame's corner, so a list that has moved since the last packing
    // must place them again.
    if (std::fabs(PagedMinLeft(*this) - m_PackedX) > 0.0001f || std::fabs(PagedMinTop(*this) - m_PackedY) > 0.0001f)
        Repack();
    // Clips only when the list is its own content. The window is its box shifted by the current
    // transform, and the pop after drawing must match this push.
    const bool clipped = m_Content == this;
    if (clipped) {
        graphics.PushClip();
        const auto bounds = GetBounds();
        const Vectormath::Aos::Matrix4& transform = graphics.GetTransform();
        BaseRectangle<float> window;
        window.x = static_cast<float>(bounds.x) + transform.getTranslation().getX();
        window.y = static_cast<float>(bounds.y) + transform.getTranslation().getY();
        window.width = static_cast<float>(bounds.width);
        window.height = static_cast<float>(bounds.height);
        graphics.IntersectClip(window);
    }
    LayoutWidget::OnDraw(graphics);
    if (clipped)
        graphics.PopClip();
    if (Tweaks::UI_DEBUG) {
        graphics.Push();
        graphics.PushAppearance();
        graphics.SetColor(Color::DARK_YELLOW);
        graphics.DrawRect(GetBounds());
        graphics.SetColor(Color::DARK_CYAN);
        graphics.DrawRect(m_Content->GetBounds());
        graphics.PopAppearance();
        graphics.Pop();
    }
}

} // namespace qf::app
