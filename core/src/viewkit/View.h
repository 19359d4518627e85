// The view kit's view: a rectangle of the screen with a frame in its
// superview's coordinates, bounds (whose origin scrolls the subviews), a
// transform, hidden and alpha flags and a touch flag, and an ordered list of
// subviews. Each view owns one node of the 2D scene, so drawing and touching
// go through the engine's scene; a view's own content (a text, an image)
// sits in that node below the subviews' nodes.
//
// Views are changed on the main thread. A view inside a window takes the
// window's lock for every change, because the run-loop thread draws the
// window's nodes and hit-tests its views under that lock.
#pragma once

#include "viewkit/Geometry.h"

#include "qf/math/Color.h"

#include <memory>
#include <mutex>
#include <vector>

namespace qf::scene2d_new {
class Group;
class Node;
}

namespace qf::ui {

class Window;

// One finger's touch, as the main thread hears it: where it is in the
// window's coordinates and which pointer it is.
struct Touch {
    Point windowLocation;
    int pointer = 0;
};

class View : public std::enable_shared_from_this<View> {
public:
    View();
    explicit View(const Rect& frame);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // --- geometry --------------------------------------------------------------
    // The frame moves the view in its superview; its size is the bounds' size.
    void setFrame(const Rect& frame);
    Rect frame() const { return m_Frame; }
    // The bounds' origin is the point of this view's coordinates shown at its
    // top left corner: subviews move the other way.
    void setBounds(const Rect& bounds);
    Rect bounds() const { return Rect{m_BoundsOrigin, m_Frame.size}; }
    void setCenter(Point center);
    Point center() const;
    void setTransform(const AffineTransform& transform);
    AffineTransform transform() const { return m_Transform; }

    // --- appearance ------------------------------------------------------------
    void setHidden(bool hidden);
    bool isHidden() const { return m_Hidden; }
    // 0 to 1; it tints the view and everything below it.
    void setAlpha(float alpha);
    float alpha() const { return m_Alpha; }
    void setUserInteractionEnabled(bool enabled);
    bool isUserInteractionEnabled() const { return m_UserInteractionEnabled; }
    // A colour filling the view's box below its content; fully transparent
    // (the default) fills nothing.
    void setBackgroundColor(Color color);
    Color backgroundColor() const { return m_BackgroundColor; }
    // Whether the view's content and subviews are cut at its box.
    void setClipsToBounds(bool clips);
    bool clipsToBounds() const { return m_ClipsToBounds; }
    void setTag(int tag) { m_Tag = tag; }
    int tag() const { return m_Tag; }
    // This view or the first of its subtree (depth first) with `tag`.
    std::shared_ptr<View> viewWithTag(int tag);

    // --- the tree --------------------------------------------------------------
    // A view already elsewhere leaves its old superview first; a view is never
    // added below itself.
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubviewAtIndex(const std::shared_ptr<View>& view, size_t index);
    void bringSubviewToFront(const std::shared_ptr<View>& view);
    void sendSubviewToBack(const std::shared_ptr<View>& view);
    void removeFromSuperview();
    const std::vector<std::shared_ptr<View>>& subviews() const { return m_Subviews; }
    View* superview() const { return m_Superview; }
    // The window the view is in; null while it is in none.
    virtual Window* window();
    bool isDescendantOfView(const View* view) const;

    // --- touches ---------------------------------------------------------------
    // `point` in this view's coordinates: the deepest visible, touchable
    // view under it, front subviews first; null for a miss.
    virtual std::shared_ptr<View> hitTest(Point point);
    virtual bool pointInside(Point point) const;
    // From this view's coordinates into `view`'s (the window's when null),
    // and back; both views in one tree.
    Point convertPointToView(Point point, const View* view) const;
    Point convertPointFromView(Point point, const View* view) const;
    // A touch's location in this view's coordinates.
    Point locationOfTouch(const Touch& touch) const { return convertPointFromView(touch.windowLocation, nullptr); }
    // Called on the main thread for the view the touch began on.
    virtual void touchesBegan(const Touch& touch);
    virtual void touchesMoved(const Touch& touch);
    virtual void touchesEnded(const Touch& touch);
    virtual void touchesCancelled(const Touch& touch);

    // For a view its window watches: some view of the window moved, changed
    // size, hid, showed, came or went.
    virtual void windowTreeDidChange() {}

    // --- the scene -------------------------------------------------------------
    const std::shared_ptr<scene2d_new::Group>& node() const { return m_Node; }

protected:
    // The lock a change of this view takes: its window's, or none.
    std::unique_lock<std::recursive_mutex> lockForChange();
    // Places a node of the view's own content below every subview's node.
    void addContentNode(const std::shared_ptr<scene2d_new::Node>& node);
    void removeContentNode(const std::shared_ptr<scene2d_new::Node>& node);
    // The view's box in the window's coordinates (without transforms), which
    // the scene's nodes are laid out in.
    Rect absoluteFrame() const;
    // After the view's box in the scene moved or changed size: content nodes
    // follow it here. The base places every content node over the whole box.
    virtual void layoutContent(const Rect& absolute);
    // The superview moved into a window or out of one.
    virtual void didMoveToWindow() {}
    // Tells the window (if any) that its tree changed.
    void notifyTreeChanged();
    // Superview coordinates (for a view without one, the screen's) to this
    // view's (its bounds), and back.
    Point fromSuperview(Point point) const;
    Point toSuperview(Point point) const;

private:
    void updateNodeBoxes();
    void updateNodeTransform();
    void updateNodeColor();
    void detachFromSuperview();
    void notifyMovedToWindow();

    std::shared_ptr<scene2d_new::Group> m_Node;
    std::vector<std::shared_ptr<scene2d_new::Node>> m_ContentNodes;
    std::shared_ptr<scene2d_new::Node> m_Background;
    Color m_BackgroundColor = Color(0, 0, 0, 0);
    std::vector<std::shared_ptr<View>> m_Subviews;
    View* m_Superview = nullptr;
    Rect m_Frame;
    Point m_BoundsOrigin;
    AffineTransform m_Transform;
    float m_Alpha = 1.0f;
    int m_Tag = 0;
    bool m_Hidden = false;
    bool m_UserInteractionEnabled = true;
    bool m_ClipsToBounds = false;
};

} // namespace qf::ui
