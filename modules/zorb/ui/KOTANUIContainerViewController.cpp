/*
 * Stacks two controllers' views in one container and forwards rotation calls to both. The pair is
 * stored first, and the views are joined only in viewWillAppear, so the controllers must be set
 * before the container appears. Either may be null, and each use checks for that. Answers about
 * orientation come from the game's controller, and without one every turn is refused.
 */
#include "zorb/ui/KOTANUIContainerViewController.h"

namespace zorb {

KOTANUIContainerViewController::~KOTANUIContainerViewController()
{
    // Explicit resets release the game's controller first; members left to themselves would go in
    // reverse order of declaration. The views are not detached here, which is the work of
    // resetViewControllers.
    m_Game.reset();
    m_Kotan.reset();
}

void KOTANUIContainerViewController::setViewControllersWithGame(const std::shared_ptr<qf::ui::ViewController>& game,
                                                                const std::shared_ptr<qf::ui::ViewController>& kotan)
{
    m_Game = game;
    m_Kotan = kotan;
}

void KOTANUIContainerViewController::resetViewControllers()
{
    // The loaded check keeps view() from building a view that was never shown. The views must come
    // off before the pointers are reset, as they are reached through them.
    if (m_Game && m_Game->isViewLoaded())
        m_Game->view()->removeFromSuperview();
    if (m_Kotan && m_Kotan->isViewLoaded())
        m_Kotan->view()->removeFromSuperview();
    m_Game.reset();
    m_Kotan.reset();
}

void KOTANUIContainerViewController::viewWillAppear(bool)
{
    const std::shared_ptr<qf::ui::View>& own = view();
    if (m_Game)
        own->addSubview(m_Game->view());
    if (m_Kotan) {
        own->addSubview(m_Kotan->view());
        // Settles the order even if the views were already children from an earlier appearance.
        own->bringSubviewToFront(m_Kotan->view());
    }
}

void KOTANUIContainerViewController::willRotateToInterfaceOrientation(qf::ui::InterfaceOrientation orientation,
                                                                      double duration)
{
    if (m_Game)
        m_Game->willRotateToInterfaceOrientation(orientation, duration);
    if (m_Kotan)
        m_Kotan->willRotateToInterfaceOrientation(orientation, duration);
}

void KOTANUIContainerViewController::willAnimateRotationToInterfaceOrientation(
    qf::ui::InterfaceOrientation orientation, double duration)
{
    if (m_Game)
        m_Game->willAnimateRotationToInterfaceOrientation(orientation, duration);
    if (m_Kotan)
        m_Kotan->willAnimateRotationToInterfaceOrientation(orientation, duration);
}

void KOTANUIContainerViewController::didRotateFromInterfaceOrientation(qf::ui::InterfaceOrientation from)
{
    if (m_Game)
        m_Game->didRotateFromInterfaceOrientation(from);
    if (m_Kotan)
        m_Kotan->didRotateFromInterfaceOrientation(from);
}

bool KOTANUIContainerViewController::shouldAutorotateToInterfaceOrientation(qf::ui::InterfaceOrientation orientation)
{
    if (!m_Game || !m_Game->shouldAutorotateToInterfaceOrientation(orientation))
        return false;
    // Reached only after the game has accepted.
    if (m_Kotan)
        m_Kotan->shouldAutorotateToInterfaceOrientation(orientation);
    return true;
}

int KOTANUIContainerViewController::supportedInterfaceOrientations()
{
    // The mask is dropped, as with the overlay's other answers, but here the overlay is asked
    // first and without conditions. With no game the result is 0, an empty mask.
    if (m_Kotan)
        m_Kotan->supportedInterfaceOrientations();
    return m_Game ? m_Game->supportedInterfaceOrientations() : 0;
}

bool KOTANUIContainerViewController::shouldAutorotate()
{
    if (m_Kotan)
        m_Kotan->shouldAutorotate();
    return m_Game && m_Game->shouldAutorotate();
}

} // namespace zorb
