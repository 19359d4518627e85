// The main controller's geometry, placements and turns, answered by the
// overlay's layout by UI mode and orientation, and what the layout asks of
// the main controller in return.
#include "zorb/ui/KOTANUIMainViewController.h"

#include "zorb/ui/KOTANUIContainerViewController.h"
#include "zorb/ui/KOTANUIMainSdk.h"
#include "zorb/ui/KOTANUIViewController.h"

#include "viewkit/Device.h"
#include "viewkit/Window.h"

namespace zorb {

qf::ui::Rect KOTANUIMainViewController::getMainRect()
{
    // The layout holds the geometry for the current mode, so these getters keep no copy here. They
    // use m_Layout untested and need it to be in place.
    return m_Layout->getMainRect();
}

float KOTANUIMainViewController::getNavBarHeight()
{
    return m_Layout->getNavBarHeight();
}

float KOTANUIMainViewController::getCatBarHeight()
{
    return m_Layout->getCatBarHeight();
}

float KOTANUIMainViewController::getScreenWidth()
{
    return m_Layout->getScreenWidth();
}

float KOTANUIMainViewController::getScreenHeight()
{
    return m_Layout->getScreenHeight();
}

float KOTANUIMainViewController::getContentXOffset()
{
    return m_Layout->getContentXOffset();
}

qf::ui::Rect KOTANUIMainViewController::getLoadingPopupRect(const qf::ui::Rect& frame, bool forceFullScreen)
{
    return m_Layout->getLoadingPopupRect(frame, forceFullScreen);
}

// A screen being restored takes a separate path in the layout from one placed anew; the
// controller's view is handed over in both cases.
void KOTANUIMainViewController::placeScreenView(KOTANUIViewController& controller, bool restoring)
{
    if (restoring)
        m_Layout->restoreScreenView(controller.view());
    else
        m_Layout->placeScreenView(controller.view());
}

void KOTANUIMainViewController::showKOTANUI_HandleOrientation()
{
    // Showing goes by how the device is held, whereas the turn after a composer closes goes by the
    // status bar's orientation.
    m_Layout->showKOTANUI_HandleOrientation(qf::ui::Device::deviceOrientation());
}

void KOTANUIMainViewController::stretchSelfToSuperViewBounds()
{
    m_Layout->stretchSelfToSuperViewBounds();
}

void KOTANUIMainViewController::autoRotateToOrientation(qf::ui::InterfaceOrientation orientation)
{
    // The layout takes orientations as plain integers, so the enum is cast here and in the other
    // rotation calls.
    m_Layout->autoRotateToOrientation(static_cast<int>(orientation));
}

void KOTANUIMainViewController::openComposerFrame()
{
    // This host's window is laid out the way the device is held, so the
    // container keeps the window's bounds around a composer rather than
    // the upright screen's.
    const auto window = gameWindow();
    // Without a container or a game window the frame stays as it is. The composer's finish
    // handlers turn the layout again afterwards.
    if (mContainer && window)
        mContainer->view()->setFrame(window->bounds());
}

bool KOTANUIMainViewController::shouldAutorotateToInterfaceOrientation(qf::ui::InterfaceOrientation orientation)
{
    return m_Layout->shouldAutorotateToInterfaceOrientation(static_cast<int>(orientation));
}

int KOTANUIMainViewController::supportedInterfaceOrientations()
{
    return m_Layout->supportedInterfaceOrientations();
}

void KOTANUIMainViewController::willRotateToInterfaceOrientation(qf::ui::InterfaceOrientation orientation,
                                                                 double duration)
{
    m_Layout->willRotateToInterfaceOrientation(static_cast<int>(orientation), duration);
}

void KOTANUIMainViewController::willAnimateRotationToInterfaceOrientation(qf::ui::InterfaceOrientation orientation,
                                                                          double duration)
{
    m_Layout->willAnimateRotationToInterfaceOrientation(static_cast<int>(orientation), duration);
}

// Gives null when there is no current screen or its view is not loaded yet, so the layout must
// test the result before using it.
std::shared_ptr<qf::ui::View> KOTANUIMainViewController::getCurrentScreenView()
{
    if (!mCurrentViewController || !mCurrentViewController->isViewLoaded())
        return nullptr;
    return mCurrentViewController->view();
}

void KOTANUIMainViewController::currentScreenOrientationChanged()
{
    // Passes the turn on to the current screen, if there is one, so that it can rearrange its own
    // content.
    if (mCurrentViewController)
        mCurrentViewController->orientationChanged();
}

std::shared_ptr<qf::ui::View> KOTANUIMainViewController::getAccountFlowView()
{
    // Null also covers a flow that exists but is not attached to a parent view, so the layout gets
    // only a view that is in place.
    return isRegUIShowing() ? mRegController->view() : nullptr;
}

bool KOTANUIMainViewController::isVeloraUIDisabled()
{
    return m_Sdk->IsVeloraUIDisabled();
}

float KOTANUIMainViewController::resizeView(float height)
{
    // Unlike the other calls passed on here, this one may come before the layout exists and then
    // answers 0.
    return m_Layout ? m_Layout->resizeBGImage(height) : 0.0f;
}

} // namespace zorb
