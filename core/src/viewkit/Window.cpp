/*
 * Hosts a tree of views as a layer of the scene and steers touches and controllers through it. A
 * press is hit-tested against the tree, and the view it finds is remembered for that pointer, so
 * later moves and the release go to it wherever they land; the calls themselves run on the main
 * thread. Scene work and hit tests hold the window's recursive lock, because the layer may run on
 * another thread than the one changing the views. The window also swaps its root controller and
 * passes turns along the chain of modal controllers.
 */
#include "viewkit/Window.h"

#include "qf/Platform.h"
#include "qf/PointerEvent.h"
#include "qf/scene2dnew/Group.h"

#include <vector>

namespace qf::ui {

Window::Window(const Rect& frame) : View(frame) {}

Window::~Window() = default;

namespace {

std::mutex s_MainWindowLock;
// Weak, so being the main window keeps no window alive; once its owners let go, mainWindow returns
// null.
std::weak_ptr<Window> s_MainWindow;

} // namespace

void Window::setMainWindow(const std::shared_ptr<Window>& window)
{
    std::lock_guard<std::mutex> guard(s_MainWindowLock);
    s_MainWindow = window;
}

std::shared_ptr<Window> Window::mainWindow()
{
    std::lock_guard<std::mutex> guard(s_MainWindowLock);
    return s_MainWindow.lock();
}

void Window::setRootViewController(const std::shared_ptr<ViewController>& controller)
{
    if (controller == m_Root)
        return;
    const std::shared_ptr<ViewController> old = m_Root;
    // A controller whose view was not loaded has nothing on screen, so it hears no disappear
    // hooks.
    if (old && old->isViewLoaded()) {
        old->viewWillDisappear(false);
        old->m_View->removeFromSuperview();
        old->viewDidDisappear(false);
    }
    m_Root = controller;
    if (!controller)
        return;
    // Handed over before view() is called, so a view loaded by that call already finds the
    // window's orientation.
    controller->m_Orientation = m_Orientation;
    const auto& rootView = controller->view();
    rootView->setFrame(bounds());
    controller->viewWillAppear(false);
    // Index 0 puts the root's view behind whatever else the window holds.
    insertSubviewAtIndex(rootView, 0);
    controller->viewDidAppear(false);
}

bool Window::rotateToInterfaceOrientation(InterfaceOrientation orientation, double duration)
{
    // Runs from the root to the topmost modal. The shared pointers keep each controller alive and
    // the list steady even if a hook dismisses one.
    std::vector<std::shared_ptr<ViewController>> chain;
    for (auto c = m_Root; c; c = c->m_Modal)
        chain.push_back(c);
    if (chain.empty() || !chain.back()->shouldAutorotateToInterfaceOrientation(orientation))
        return false;
    const InterfaceOrientation old = m_Orientation;
    for (const auto& c : chain)
        c->willRotateToInterfaceOrientation(orientation, duration);
    for (const auto& c : chain)
        c->willAnimateRotationToInterfaceOrientation(orientation, duration);
    // Changed only after every controller has heard both will hooks, so during those the window
    // still reports the old orientation.
    m_Orientation = orientation;
    for (const auto& c : chain) {
        c->m_Orientation = orientation;
        c->didRotateFromInterfaceOrientation(old);
    }
    return true;
}

void Window::addTreeObserver(const std::shared_ptr<View>& view)
{
    if (view)
        m_TreeObservers.push_back(view);
}

void Window::removeTreeObserver(const View* view)
{
    // Clears out observers that no longer exist along with the one asked for.
    std::erase_if(m_TreeObservers, [view](const std::weak_ptr<View>& w) {
        auto locked = w.lock();
        return !locked || locked.get() == view;
    });
}

void Window::treeDidChange()
{
    // An observer's answer may change the tree again: that change is seen
    // by the round already under way.
    if (m_NotifyingTree)
        return;
    m_NotifyingTree = true;
    // Looped over as a copy, since an observer may add or remove observers while it answers.
    const auto observers = m_TreeObservers;
    for (const auto& w : observers) {
        if (auto view = w.lock())
            view->windowTreeDidChange();
    }
    m_NotifyingTree = false;
}

std::shared_ptr<View> Window::hitTestScreenPoint(Point point)
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    auto hit = hitTest(fromSuperview(point));
    // Hitting the window's bare area counts as a miss, which lets the touch pass to the layers
    // below.
    return hit.get() == this ? nullptr : hit;
}

// --- the layer -----------------------------------------------------------------

WindowLayer::WindowLayer(const std::shared_ptr<Window>& window) : Scene2DLayer("WindowLayer"), m_Window(window)
{
    std::lock_guard<std::recursive_mutex> guard(m_Window->lock());
    SetRoot(m_Window->node());
}

WindowLayer::~WindowLayer() = default;

bool WindowLayer::OnEvent(const Event& event)
{
    const bool pointer = event.m_Type == EventPointerPress || event.m_Type == EventPointerMove ||
                         event.m_Type == EventPointerRelease || event.m_Type == EventPointerCancel;
    if (!pointer) {
        std::lock_guard<std::recursive_mutex> guard(m_Window->lock());
        return Scene2DLayer::OnEvent(event);
    }
    const auto& p = static_cast<const PointerEvent&>(event);
    std::shared_ptr<View> target;
    if (event.m_Type == EventPointerPress) {
        target = m_Window->hitTestScreenPoint(Point{p.m_X, p.m_Y});
        if (!target)
            return false;
        // Kept weakly, so a remembered touch does not hold on to a view that was taken away.
        m_Touches[p.m_Pointer] = target;
    } else {
        auto it = m_Touches.find(p.m_Pointer);
        // No press of this pointer hit a view, so the rest of its touch is left to the layers
        // below as well.
        if (it == m_Touches.end())
            return false;
        target = it->second.lock();
        // Release and cancel both end the touch; forgetting it lets the pointer's next press
        // choose afresh.
        if (event.m_Type != EventPointerMove)
            m_Touches.erase(it);
        // The view is gone, but its touch was taken at the press. It is swallowed, so the game
        // gets no release without a press.
        if (!target)
            return true;
    }
    const Touch touch{Point{p.m_X, p.m_Y}, p.m_Pointer};
    const int32_t type = event.m_Type;
    // The views belong to the main thread: they hear the touch there.
    Platform::RunOnMainThread(
        [target, touch, type] {
            // The captured shared pointer keeps the view alive until this has run, even if it
            // leaves the window in between.
            switch (type) {
            case EventPointerPress:
                target->touchesBegan(touch);
                break;
            case EventPointerMove:
                target->touchesMoved(touch);
                break;
            case EventPointerRelease:
                target->touchesEnded(touch);
                break;
            default:
                target->touchesCancelled(touch);
                break;
            }
        },
        false);
    return true;
}

bool WindowLayer::OnUpdate(const Timestep& timestep)
{
    // Held for the whole pass, so the main thread cannot alter the nodes midway; preparing and
    // drawing do the same.
    std::lock_guard<std::recursive_mutex> guard(m_Window->lock());
    return Scene2DLayer::OnUpdate(timestep);
}

void WindowLayer::OnPrepare(SpriteGraphics& graphics)
{
    std::lock_guard<std::recursive_mutex> guard(m_Window->lock());
    Scene2DLayer::OnPrepare(graphics);
}

void WindowLayer::OnDraw(SpriteGraphics& graphics)
{
    std::lock_guard<std::recursive_mutex> guard(m_Window->lock());
    Scene2DLayer::OnDraw(graphics);
}

} // namespace qf::ui
