// The view kit's window: the root of a view tree, with a root controller and
// the lock that the main thread's changes and the run-loop thread's drawing
// and hit tests share. WindowLayer puts a window on the layer stack over the
// game: drawn after it, offered touches before it.
#pragma once

#include "viewkit/View.h"
#include "viewkit/ViewController.h"

#include "qf/scene2dnew/Scene2DLayer.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace qf::ui {

class Window : public View {
public:
    explicit Window(const Rect& frame);
    ~Window() override;

    Window* window() override { return this; }

    // The host's window over the game's screen, which controllers shown over
    // the game (the social overlay) take as the game's window; null while
    // there is none. Not owned: the host keeps it.
    static void setMainWindow(const std::shared_ptr<Window>& window);
    static std::shared_ptr<Window> mainWindow();
    std::recursive_mutex& lock() { return m_Lock; }

    // The old root's view leaves with its disappear hooks, the new root's
    // view fills the window with its appear hooks. Null takes the root away.
    void setRootViewController(const std::shared_ptr<ViewController>& controller);
    const std::shared_ptr<ViewController>& rootViewController() const { return m_Root; }

    // Offers the turn to the topmost controller (the root's last modal); when
    // it accepts, every controller up to it hears the turn. True when taken.
    bool rotateToInterfaceOrientation(InterfaceOrientation orientation, double duration);
    InterfaceOrientation interfaceOrientation() const { return m_Orientation; }

    // A point of the layer's (the screen's) coordinates: the view a touch
    // there begins on, or null. The window itself is no target, so the
    // game keeps every touch that lands on no view. Takes the lock.
    std::shared_ptr<View> hitTestScreenPoint(Point point);

    // Views that hear windowTreeDidChange; they take themselves out again.
    void addTreeObserver(const std::shared_ptr<View>& view);
    void removeTreeObserver(const View* view);
    void treeDidChange();

private:
    friend class ViewController;

    std::vector<std::weak_ptr<View>> m_TreeObservers;
    bool m_NotifyingTree = false;
    std::recursive_mutex m_Lock;
    std::shared_ptr<ViewController> m_Root;
    InterfaceOrientation m_Orientation = InterfaceOrientation::Portrait;
};

// The layer a window is drawn in. A press that hits one of the window's views
// is consumed and the touch goes on (moves, release, cancel) to that view;
// a miss is left to the layers below. The views hear their touches on the
// main thread.
class WindowLayer : public scene2d_new::Scene2DLayer {
public:
    explicit WindowLayer(const std::shared_ptr<Window>& window);
    ~WindowLayer() override;

    bool OnEvent(const Event& event) override;
    bool OnUpdate(const Timestep& timestep) override;
    void OnPrepare(SpriteGraphics& graphics) override;
    void OnDraw(SpriteGraphics& graphics) override;

    using Scene2DLayer::OnDraw;
    using Scene2DLayer::OnPrepare;

    const std::shared_ptr<Window>& GetWindow() const { return m_Window; }

private:
    std::shared_ptr<Window> m_Window;
    // The view each pointer's touch began on; only the run-loop thread
    // touches this map.
    std::map<int32_t, std::weak_ptr<View>> m_Touches;
};

} // namespace qf::ui
