/*
 * Forwards the panel controller's calls to a PVQPanelScreen created along with this object, and
 * answers the size and tablet questions itself from PVQLayout and the device. The screen is shared
 * and can outlive this object, so the destructor tells it that the controller is gone.
 * MakePVQPanelView hands out a new view, with its own call to create a screen, each time.
 */
#include "zorb/store/panelui/PVQPanelView.h"

#include "zorb/store/panelui/PVQPanelScreen.h"

#include "viewkit/Device.h"

namespace zorb {

PVQPanelView::PVQPanelView() : m_Screen(PVQPanelScreen::Create()) {}

PVQPanelView::~PVQPanelView()
{
    m_Screen->ControllerGone();
}

void PVQPanelView::initPVQView(PVQController& controller)
{
    m_Screen->initPVQView(controller);
}

void PVQPanelView::ShowInWindow()
{
    m_Screen->ShowInWindow();
}

void PVQPanelView::RemoveFromWindow()
{
    m_Screen->RemoveFromWindow();
}

void PVQPanelView::displayWebView(const std::string& url)
{
    m_Screen->displayWebView(url);
}

void PVQPanelView::openTargetURL()
{
    m_Screen->openTargetURL();
}

void PVQPanelView::savePageCopy()
{
    m_Screen->saveCachedPage();
}

double PVQPanelView::GetWidth() const
{
    return PVQLayout().PVQ_MAIN_SCREEN_WIDTH;
}

double PVQPanelView::GetHeight() const
{
    return PVQLayout().PVQ_MAIN_SCREEN_HEIGHT;
}

bool PVQPanelView::IsTablet() const
{
    return qf::ui::Device::userInterfaceIdiom() == qf::ui::UserInterfaceIdiom::Pad;
}

std::unique_ptr<PVQViewController> MakePVQPanelView()
{
    return std::make_unique<PVQPanelView>();
}

} // namespace zorb
