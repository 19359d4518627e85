/*
 * Makes a controller's view on first request and keeps a chain of modal presentations, in which
 * each controller owns the one it presents and is pointed back to by a bare pointer. Presenting
 * and dismissing set or clear both links together. When the modal view really enters or leaves the
 * view tree, the "will" hooks of both controllers run before the change and the "did" hooks after
 * it.
 */
#include "viewkit/ViewController.h"

#include "viewkit/Window.h"

namespace qf::ui {

ViewController::ViewController() = default;

ViewController::~ViewController()
{
    // The modal controller may be held elsewhere and outlive this one, so its bare back pointer
    // must not be left dangling.
    if (m_Modal)
        m_Modal->m_Presenter = nullptr;
}

const std::shared_ptr<View>& ViewController::view()
{
    if (!m_View) {
        loadView();
        // An overriding loadView may leave the view unset; a plain one is put in so that
        // viewDidLoad and the caller find a view.
        if (!m_View)
            m_View = std::make_shared<View>();
        viewDidLoad();
    }
    return m_View;
}

void ViewController::setView(const std::shared_ptr<View>& view)
{
    m_View = view;
}

void ViewController::loadView()
{
    m_View = std::make_shared<View>();
}

bool ViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation)
{
    return orientation == InterfaceOrientation::Portrait;
}

int ViewController::supportedInterfaceOrientations()
{
    return 1 << static_cast<int>(InterfaceOrientation::Portrait);
}

void ViewController::presentModalViewController(const std::shared_ptr<ViewController>& controller, bool animated)
{
    if (!controller || m_Modal || controller.get() == this || controller->m_Presenter != nullptr)
        return;
    m_Modal = controller;
    controller->m_Presenter = this;
    controller->m_Orientation = m_Orientation;
    // Without a loaded view in a window the two controllers stay linked, but nothing is shown and
    // no appearance hook runs.
    Window* window = m_View ? m_View->window() : nullptr;
    if (window == nullptr)
        return;
    const auto& modalView = controller->view();
    modalView->setFrame(window->bounds());
    controller->viewWillAppear(animated);
    viewWillDisappear(animated);
    window->addSubview(modalView);
    controller->viewDidAppear(animated);
    viewDidDisappear(animated);
}

void ViewController::dismissModalViewControllerAnimated(bool animated)
{
    if (!m_Modal) {
        // The presenter's m_Modal is this controller, so the call there goes on to the dismissal
        // below.
        if (m_Presenter != nullptr)
            m_Presenter->dismissModalViewControllerAnimated(animated);
        return;
    }
    // This reference keeps the modal controller alive past m_Modal.reset(), for its
    // viewDidDisappear.
    const std::shared_ptr<ViewController> modal = m_Modal;
    // Controllers presented further up go first, so the chain comes down from its top.
    if (modal->m_Modal)
        modal->dismissModalViewControllerAnimated(animated);
    const bool shown = modal->isViewLoaded() && modal->m_View->superview() != nullptr;
    if (shown) {
        modal->viewWillDisappear(animated);
        viewWillAppear(animated);
        modal->m_View->removeFromSuperview();
    }
    modal->m_Presenter = nullptr;
    m_Modal.reset();
    if (shown) {
        modal->viewDidDisappear(animated);
        viewDidAppear(animated);
    }
}

} // namespace qf::ui
