// The main controller's geometry and placements. The overlay's layout by UI
// mode and orientation fills these; until it is joined here, the overlay
// fills the game's window in one plain layout: the navigation bar at the
// top, the category bar at the bottom and the screen between them.
#include "zorb/ui/KOTANUIMainViewController.h"

#include "zorb/ui/KOTANUIContainerViewController.h"
#include "zorb/ui/KOTANUIViewController.h"

#include "viewkit/Device.h"
#include "viewkit/Window.h"

#include <algorithm>

namespace zorb {

namespace {

constexpr float kPlainNavBarHeight = 44.0f;
constexpr float kPlainCatBarHeight = 49.0f;
// Every orientation (bits 1 to 4).
constexpr int kAllOrientations = 30;

} // namespace

qf::ui::Rect KOTANUIMainViewController::getMainRect()
{
    const auto window = gameWindow();
    const qf::ui::Rect bounds = window ? window->bounds() : qf::ui::Device::screenBounds();
    return qf::ui::MakeRect(0, 0, bounds.size.width, bounds.size.height);
}

float KOTANUIMainViewController::getNavBarHeight()
{
    return kPlainNavBarHeight;
}

float KOTANUIMainViewController::getCatBarHeight()
{
    return kPlainCatBarHeight;
}

float KOTANUIMainViewController::getScreenWidth()
{
    return getMainRect().size.width;
}

float KOTANUIMainViewController::getScreenHeight()
{
    return getMainRect().size.height - kPlainNavBarHeight - kPlainCatBarHeight;
}

float KOTANUIMainViewController::getContentXOffset()
{
    return 0.0f;
}

qf::ui::Rect KOTANUIMainViewController::getLoadingPopupRect(const qf::ui::Rect& frame, bool forceFullScreen)
{
    const qf::ui::Rect main = getMainRect();
    if (forceFullScreen)
        return main;
    const float width = std::min(frame.size.width, main.size.width);
    const float height = std::min(frame.size.height, main.size.height);
    return qf::ui::MakeRect((main.size.width - width) / 2, (main.size.height - height) / 2, width, height);
}

void KOTANUIMainViewController::placeScreenView(KOTANUIViewController& controller, bool)
{
    const qf::ui::Rect main = view()->bounds();
    const std::shared_ptr<qf::ui::View>& screen = controller.view();
    screen->setFrame(qf::ui::MakeRect(0, kPlainNavBarHeight, main.size.width,
                                      std::max(0.0f, main.size.height - kPlainNavBarHeight - kPlainCatBarHeight)));
    addSubview(screen);
}

void KOTANUIMainViewController::showKOTANUI_HandleOrientation() {}

void KOTANUIMainViewController::stretchSelfToSuperViewBounds()
{
    const std::shared_ptr<qf::ui::View>& own = view();
    if (qf::ui::View* parent = own->superview())
        own->setFrame(qf::ui::MakeRect(0, 0, parent->bounds().size.width, parent->bounds().size.height));
    const qf::ui::Rect main = own->bounds();
    mNavBarSeam->view()->setFrame(qf::ui::MakeRect(0, 0, main.size.width, kPlainNavBarHeight));
    mCatBarSeam->view()->setFrame(
        qf::ui::MakeRect(0, std::max(0.0f, main.size.height - kPlainCatBarHeight), main.size.width, kPlainCatBarHeight));
    if (mCurrentViewController && mCurrentViewController->isViewLoaded())
        mCurrentViewController->view()->setFrame(qf::ui::MakeRect(
            0, kPlainNavBarHeight, main.size.width, std::max(0.0f, main.size.height - kPlainNavBarHeight - kPlainCatBarHeight)));
    if (mRegController && mRegController->isViewLoaded())
        mRegController->view()->setFrame(registrationFrame());
}

qf::ui::Rect KOTANUIMainViewController::registrationFrame()
{
    const qf::ui::Rect main = view()->bounds();
    return qf::ui::MakeRect(0, kPlainNavBarHeight, main.size.width, std::max(0.0f, main.size.height - kPlainNavBarHeight));
}

void KOTANUIMainViewController::autoRotateToOrientation(qf::ui::InterfaceOrientation) {}

void KOTANUIMainViewController::openComposerFrame()
{
    if (mContainer)
        mContainer->view()->setFrame(getMainRect());
}

bool KOTANUIMainViewController::shouldAutorotateToInterfaceOrientation(qf::ui::InterfaceOrientation)
{
    return true;
}

int KOTANUIMainViewController::supportedInterfaceOrientations()
{
    return kAllOrientations;
}

} // namespace zorb
