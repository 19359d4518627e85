// A controller of one view: it makes the view when first asked for it, hears
// when the view appears and disappears, says which orientations it accepts
// and hears of turns, and presents another controller modally over its own.
#pragma once

#include "viewkit/View.h"

#include <memory>
#include <string>

namespace qf::ui {

// The numbers are the orientation mask's bit positions.
enum class InterfaceOrientation : int {
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4,
};

inline bool IsLandscape(InterfaceOrientation orientation)
{
    return orientation == InterfaceOrientation::LandscapeLeft || orientation == InterfaceOrientation::LandscapeRight;
}

class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    ViewController();
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // Loads the view on the first call (loadView, then viewDidLoad).
    const std::shared_ptr<View>& view();
    bool isViewLoaded() const { return m_View != nullptr; }
    void setView(const std::shared_ptr<View>& view);

    void setTitle(std::string title) { m_Title = std::move(title); }
    const std::string& title() const { return m_Title; }

    // The modal controller goes over this one's window, full size, on top;
    // this one's view stays below it. A second presentation while one is up
    // is refused.
    void presentModalViewController(const std::shared_ptr<ViewController>& controller, bool animated);
    // Dismisses this controller's modal controller, or this controller when
    // it is itself presented.
    void dismissModalViewControllerAnimated(bool animated);
    const std::shared_ptr<ViewController>& modalViewController() const { return m_Modal; }
    ViewController* parentViewController() const { return m_Presenter; }

    InterfaceOrientation interfaceOrientation() const { return m_Orientation; }

    // --- hooks -----------------------------------------------------------------
    // A plain view; a subclass makes its own.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool) {}
    virtual void viewDidAppear(bool) {}
    virtual void viewWillDisappear(bool) {}
    virtual void viewDidDisappear(bool) {}
    // Portrait only, unless a subclass says more.
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation);
    // The mask of accepted orientations (bit n for orientation n): portrait,
    // unless a subclass says more.
    virtual int supportedInterfaceOrientations();
    virtual bool shouldAutorotate() { return true; }
    virtual void willRotateToInterfaceOrientation(InterfaceOrientation, double) {}
    // Between the turn's will and did: the views take their new places.
    virtual void willAnimateRotationToInterfaceOrientation(InterfaceOrientation, double) {}
    virtual void didRotateFromInterfaceOrientation(InterfaceOrientation) {}

private:
    friend class Window;

    std::shared_ptr<View> m_View;
    std::shared_ptr<ViewController> m_Modal;
    ViewController* m_Presenter = nullptr;
    std::string m_Title;
    InterfaceOrientation m_Orientation = InterfaceOrientation::Portrait;
};

} // namespace qf::ui
