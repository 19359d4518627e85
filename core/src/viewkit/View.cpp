/*
 * Keeps a tree of views and a tree of scene nodes in step: a view has one node, and adding, moving
 * or removing a subview does the same to its node. Nodes get their boxes in absolute coordinates,
 * so updateNodeBoxes passes a new frame or bounds origin down through the subviews, while a
 * transform is set on the view's own node. The setters lock the window through lockForChange
 * before they change anything, and changes of geometry, visibility or order are reported to the
 * window. A touch goes down the tree in hitTest, each step converting the point with
 * fromSuperview.
 */
#include "viewkit/View.h"

#include "viewkit/Window.h"

#include "qf/scene2dnew/Group.h"
#include "qf/scene2dnew/Rect.h"
#include "qf/scene2dnew/SpriteGraphics.h"

#include <algorithm>
#include <cmath>

namespace qf::ui {

namespace {

// Below this a view neither draws visibly nor takes touches.
constexpr float kMinimumTouchableAlpha = 0.01f;

// A view's node: a group that can cut what it draws at its box.
class ViewNode : public scene2d_new::Group {
public:
    // Pushes and pops stay paired: when this returns false the clip is popped here, when it
    // returns true EndRender pops it.
    bool BeginRender(SpriteGraphics& graphics) override
    {
        if (!m_Clips)
            return Group::BeginRender(graphics);
        graphics.PushClip();
        // The cut is upright on the screen: the box's corners as drawn, so a
        // box in a turned view (a quarter turn exactly) is cut where it shows.
        const Vectormath::Aos::Matrix4& transform = graphics.GetTransform();
        float left = 0, top = 0, right = 0, bottom = 0;
        const float xs[2] = {m_Left, m_Right};
        const float ys[2] = {m_Top, m_Bottom};
        // Bit 0 of the corner picks the x and bit 1 the y, so corner 2 is left and bottom. The
        // first corner starts the extremes and the others widen them.
        for (int corner = 0; corner < 4; ++corner) {
            const Vectormath::Aos::Vector4 drawn =
                transform * Vectormath::Aos::Vector4(xs[corner & 1], ys[corner >> 1], 0.0f, 1.0f);
            const float x = drawn.getX();
            const float y = drawn.getY();
            left = corner == 0 ? x : std::min(left, x);
            right = corner == 0 ? x : std::max(right, x);
            top = corner == 0 ? y : std::min(top, y);
            bottom = corner == 0 ? y : std::max(bottom, y);
        }
        if (!graphics.IntersectClip(BaseRectangle<float>{left, top, right - left, bottom - top})) {
            graphics.PopClip();
            return false;
        }
        if (Group::BeginRender(graphics))
            return true;
        graphics.PopClip();
        return false;
    }
    void EndRender(SpriteGraphics& graphics) override
    {
        Group::EndRender(graphics);
        // Popped after the group has ended, so the cut holds for all it draws. m_Clips must not
        // change between BeginRender and EndRender, or the pushes and pops no longer match.
        if (m_Clips)
            graphics.PopClip();
    }

    bool m_Clips = false;
};

} // namespace

View::View() : m_Node(std::make_shared<ViewNode>())
{
    m_Node->SetBox(0.0f, 0.0f, 0.0f, 0.0f, false);
}

View::View(const Rect& frame) : View()
{
    setFrame(frame);
}

View::~View()
{
    // The subviews outlive their superview only when someone else holds them.
    for (const auto& subview : m_Subviews)
        subview->m_Superview = nullptr;
}

// --- geometry ------------------------------------------------------------------

void View::setFrame(const Rect& frame)
{
    auto guard = lockForChange();
    m_Frame = frame;
    updateNodeBoxes();
    notifyTreeChanged();
}

void View::setBounds(const Rect& bounds)
{
    auto guard = lockForChange();
    // The bounds' origin scrolls the content while the frame's corner stays put: with an origin of
    // (0, 50), a subview at y 60 shows 10 below this view's top.
    m_BoundsOrigin = bounds.origin;
    m_Frame.size = bounds.size;
    updateNodeBoxes();
    notifyTreeChanged();
}

void View::setCenter(Point center)
{
    // Keeps the size and moves the corner: a 20 by 10 view centred on (50, 50) starts at (40, 45).
    setFrame(MakeRect(center.x - m_Frame.size.width / 2.0f, center.y - m_Frame.size.height / 2.0f,
                      m_Frame.size.width, m_Frame.size.height));
}

Point View::center() const
{
    return Point{m_Frame.origin.x + m_Frame.size.width / 2.0f, m_Frame.origin.y + m_Frame.size.height / 2.0f};
}

void View::setTransform(const AffineTransform& transform)
{
    auto guard = lockForChange();
    m_Transform = transform;
    // The boxes need no update, because absoluteFrame leaves transforms out and the node applies
    // its own when drawn.
    updateNodeTransform();
}

// --- appearance ----------------------------------------------------------------

void View::setHidden(bool hidden)
{
    auto guard = lockForChange();
    m_Hidden = hidden;
    m_Node->SetVisible(!hidden);
    notifyTreeChanged();
}

void View::setAlpha(float alpha)
{
    auto guard = lockForChange();
    m_Alpha = std::clamp(alpha, 0.0f, 1.0f);
    updateNodeColor();
}

void View::setUserInteractionEnabled(bool enabled)
{
    auto guard = lockForChange();
    m_UserInteractionEnabled = enabled;
}

void View::setBackgroundColor(Color color)
{
    auto guard = lockForChange();
    m_BackgroundColor = color;
    // A fully clear colour takes the background node out instead of drawing it.
    if (color.m_A == 0) {
        if (m_Background) {
            m_Node->RemoveChild(m_Background);
            m_Background.reset();
        }
        return;
    }
    if (!m_Background) {
        m_Background = std::make_shared<scene2d_new::Rect>(true);
        // Put first among the node's children, behind content and subviews. It needs its box at
        // once, since updateNodeBoxes runs only when geometry or the tree changes.
        m_Node->PrependChild(m_Background);
        const Rect absolute = absoluteFrame();
        m_Background->SetBox(absolute.origin.x, absolute.origin.y, absolute.size.width, absolute.size.height, false);
    }
    m_Background->SetColor(color);
}

void View::setClipsToBounds(bool clips)
{
    auto guard = lockForChange();
    m_ClipsToBounds = clips;
    // The cast relies on the constructor, which makes m_Node a ViewNode.
    static_cast<ViewNode&>(*m_Node).m_Clips = clips;
}

std::shared_ptr<View> View::viewWithTag(int tag)
{
    // The view itself comes first, then its subviews depth first from the back; of several views
    // with one tag, the first found this way is returned.
    if (m_Tag == tag)
        return shared_from_this();
    for (const auto& subview : m_Subviews) {
        if (auto found = subview->viewWithTag(tag))
            return found;
    }
    return nullptr;
}

// --- the tree ------------------------------------------------------------------

void View::addSubview(const std::shared_ptr<View>& view)
{
    insertSubviewAtIndex(view, m_Subviews.size());
}

void View::insertSubviewAtIndex(const std::shared_ptr<View>& view, size_t index)
{
    // Adding an ancestor would close a loop, and the walks up through m_Superview would never end.
    if (!view || view.get() == this || isDescendantOfView(view.get()))
        return;
    const bool sameSuperview = view->m_Superview == this;
    if (sameSuperview) {
        // Moving within this view: the index counts the others.
        auto guard = lockForChange();
        auto it = std::find(m_Subviews.begin(), m_Subviews.end(), view);
        // Taken out before the index is applied: moving A to index 2 in A, B, C gives B, C, A. The
        // superview stays the same, so no move to a window is announced.
        m_Subviews.erase(it);
        m_Node->RemoveChild(view->m_Node);
    } else {
        view->removeFromSuperview();
    }
    {
        auto guard = lockForChange();
        // An index past the end means the front. bringSubviewToFront counts the view itself, so
        // with three subviews it passes 3, which becomes 2 once the view is out.
        index = std::min(index, m_Subviews.size());
        // Looked up before the view joins m_Subviews, while the index still names the subview it
        // must go behind. Index 0 also stays in front of the background and the content nodes,
        // which come before the first subview.
        if (index < m_Subviews.size())
            m_Node->InsertChildBefore(m_Subviews[index]->m_Node, view->m_Node);
        else
            m_Node->AppendChild(view->m_Node);
        m_Subviews.insert(m_Subviews.begin() + static_cast<std::ptrdiff_t>(index), view);
        view->m_Superview = this;
        // The absolute boxes of the view and all below it depend on its new ancestors.
        view->updateNodeBoxes();
    }
    if (!sameSuperview)
        view->notifyMovedToWindow();
    notifyTreeChanged();
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view)
{
    if (view && view->m_Superview == this)
        insertSubviewAtIndex(view, m_Subviews.size());
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view)
{
    if (view && view->m_Superview == this)
        insertSubviewAtIndex(view, 0);
}

void View::removeFromSuperview()
{
    if (m_Superview == nullptr)
        return;
    // Kept alive until the notices are out: the superview held the last
    // reference, perhaps.
    auto self = shared_from_this();
    // Asked before detaching, after which window() can no longer reach it. The old window is told
    // directly for the same reason, as notifyTreeChanged would find none.
    Window* oldWindow = window();
    {
        auto guard = m_Superview->lockForChange();
        detachFromSuperview();
    }
    // Sent after the detaching, so didMoveToWindow sees the new state, and outside the guard's
    // scope.
    notifyMovedToWindow();
    if (oldWindow != nullptr)
        oldWindow->treeDidChange();
}

void View::detachFromSuperview()
{
    auto& siblings = m_Superview->m_Subviews;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), shared_from_this()), siblings.end());
    m_Superview->m_Node->RemoveChild(m_Node);
    m_Superview = nullptr;
}

void View::notifyMovedToWindow()
{
    didMoveToWindow();
    // Goes through a copy, because didMoveToWindow may add or remove subviews.
    for (const auto& subview : std::vector<std::shared_ptr<View>>(m_Subviews))
        subview->notifyMovedToWindow();
}

void View::notifyTreeChanged()
{
    if (Window* w = window())
        w->treeDidChange();
}

Window* View::window()
{
    return m_Superview != nullptr ? m_Superview->window() : nullptr;
}

bool View::isDescendantOfView(const View* view) const
{
    for (const View* v = this; v != nullptr; v = v->m_Superview) {
        if (v == view)
            return true;
    }
    return false;
}

// --- touches -------------------------------------------------------------------

std::shared_ptr<View> View::hitTest(Point point)
{
    // A view that fails here also shuts out its subviews, even one that reaches beyond its
    // superview's box at that point.
    if (m_Hidden || !m_UserInteractionEnabled || m_Alpha < kMinimumTouchableAlpha || !pointInside(point))
        return nullptr;
    // From the last subview to the first, so the one drawn in front gets the touch.
    for (auto it = m_Subviews.rbegin(); it != m_Subviews.rend(); ++it) {
        if (auto hit = (*it)->hitTest((*it)->fromSuperview(point)))
            return hit;
    }
    return shared_from_this();
}

bool View::pointInside(Point point) const
{
    return bounds().contains(point);
}

Point View::fromSuperview(Point point) const
{
    // The inverse of the node's drawing: translation, then the turn and the
    // scale about the box centre.
    const float width = m_Frame.size.width;
    const float height = m_Frame.size.height;
    float cx = point.x - m_Frame.origin.x - m_Transform.tx - width / 2.0f;
    float cy = point.y - m_Frame.origin.y - m_Transform.ty - height / 2.0f;
    // Turns back by the angle toSuperview turned: for a quarter turn, (1, 0) from the centre
    // became (0, 1) there, and here (0, 1) gives (1, 0) again.
    if (m_Transform.rotation != 0.0f) {
        const float c = std::cos(m_Transform.rotation);
        const float s = std::sin(m_Transform.rotation);
        const float rx = cx * c + cy * s;
        const float ry = cy * c - cx * s;
        cx = rx;
        cy = ry;
    }
    // A scale of zero has no inverse; 1 stands in to avoid dividing by zero.
    const float sx = m_Transform.sx != 0.0f ? m_Transform.sx : 1.0f;
    const float sy = m_Transform.sy != 0.0f ? m_Transform.sy : 1.0f;
    return Point{cx / sx + width / 2.0f + m_BoundsOrigin.x, cy / sy + height / 2.0f + m_BoundsOrigin.y};
}

Point View::toSuperview(Point point) const
{
    const float width = m_Frame.size.width;
    const float height = m_Frame.size.height;
    // Scale, turn and translation in that order, which fromSuperview undoes from the end. Without
    // a transform, (5, 5) in a view at (10, 20) becomes (15, 25).
    float cx = (point.x - m_BoundsOrigin.x - width / 2.0f) * m_Transform.sx;
    float cy = (point.y - m_BoundsOrigin.y - height / 2.0f) * m_Transform.sy;
    if (m_Transform.rotation != 0.0f) {
        const float c = std::cos(m_Transform.rotation);
        const float s = std::sin(m_Transform.rotation);
        const float rx = cx * c - cy * s;
        const float ry = cx * s + cy * c;
        cx = rx;
        cy = ry;
    }
    return Point{cx + width / 2.0f + m_Transform.tx + m_Frame.origin.x,
                 cy + height / 2.0f + m_Transform.ty + m_Frame.origin.y};
}

Point View::convertPointToView(Point point, const View* view) const
{
    const View* v = this;
    // Climbs until it meets the given view or the root. The root's own frame is not applied, so a
    // null view means the root's inner coordinates.
    for (; v->m_Superview != nullptr && v != view; v = v->m_Superview)
        point = v->toSuperview(point);
    if (v == view || view == nullptr)
        return point;
    // The given view is no ancestor, so the point goes down to it from the root. This holds only
    // when both views share that root.
    return view->convertPointFromView(point, nullptr);
}

Point View::convertPointFromView(Point point, const View* view) const
{
    if (view != nullptr)
        point = view->convertPointToView(point, nullptr);
    std::vector<const View*> chain;
    for (const View* v = this; v->m_Superview != nullptr; v = v->m_Superview)
        chain.push_back(v);
    // The chain was gathered from this view upwards, so it is walked backwards to go from the root
    // down. The root is left out because it has no superview to convert from.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        point = (*it)->fromSuperview(point);
    return point;
}

void View::touchesBegan(const Touch&) {}
void View::touchesMoved(const Touch&) {}
void View::touchesEnded(const Touch&) {}
void View::touchesCancelled(const Touch&) {}

// --- the scene -----------------------------------------------------------------

std::unique_lock<std::recursive_mutex> View::lockForChange()
{
    // The mutex is recursive, so a method that holds it may call another that locks again on the
    // same thread.
    if (Window* w = window())
        return std::unique_lock<std::recursive_mutex>(w->lock());
    // Outside a window there is nothing to lock, and the returned guard holds no mutex.
    return {};
}

void View::addContentNode(const std::shared_ptr<scene2d_new::Node>& node)
{
    auto guard = lockForChange();
    // Content belongs behind the subviews, so it goes before the first one's node; later content
    // lands in front of earlier content.
    if (!m_Subviews.empty())
        m_Node->InsertChildBefore(m_Subviews.front()->m_Node, node);
    else
        m_Node->AppendChild(node);
    m_ContentNodes.push_back(node);
    layoutContent(absoluteFrame());
}

void View::removeContentNode(const std::shared_ptr<scene2d_new::Node>& node)
{
    auto guard = lockForChange();
    auto it = std::find(m_ContentNodes.begin(), m_ContentNodes.end(), node);
    // A node that was never added as content is left alone, which keeps the background and the
    // subviews' nodes out of reach here.
    if (it == m_ContentNodes.end())
        return;
    m_ContentNodes.erase(it);
    m_Node->RemoveChild(node);
}

Rect View::absoluteFrame() const
{
    Point origin = m_Frame.origin;
    for (const View* v = m_Superview; v != nullptr; v = v->m_Superview) {
        // Adds each ancestor's corner and takes off its scroll: a view at (5, 5) in a panel at
        // (10, 20) that is scrolled by (0, 8) starts at (15, 17). Transforms are left out.
        origin.x += v->m_Frame.origin.x - v->m_BoundsOrigin.x;
        origin.y += v->m_Frame.origin.y - v->m_BoundsOrigin.y;
    }
    return Rect{origin, m_Frame.size};
}

void View::layoutContent(const Rect& absolute)
{
    for (const auto& node : m_ContentNodes)
        node->SetBox(absolute.origin.x, absolute.origin.y, absolute.size.width, absolute.size.height, false);
}

void View::updateNodeBoxes()
{
    const Rect absolute = absoluteFrame();
    m_Node->SetBox(absolute.origin.x, absolute.origin.y, absolute.size.width, absolute.size.height, false);
    if (m_Background)
        m_Background->SetBox(absolute.origin.x, absolute.origin.y, absolute.size.width, absolute.size.height, false);
    layoutContent(absolute);
    for (const auto& subview : m_Subviews)
        subview->updateNodeBoxes();
}

void View::updateNodeTransform()
{
    m_Node->SetTranslation(m_Transform.tx, m_Transform.ty);
    m_Node->SetScale(m_Transform.sx, m_Transform.sy);
    m_Node->SetRotation(m_Transform.rotation);
}

void View::updateNodeColor()
{
    // White, so that only the alpha has a say: 0.5 gives 127.5, which rounds to 128.
    m_Node->SetColor(Color(255, 255, 255, static_cast<uint8_t>(std::lround(m_Alpha * 255.0f))));
}

} // namespace qf::ui
