/*
 * Passes the view kit's orientation questions and turn notices on to the game's controller, as
 * plain integers. With a null controller it reports 0 for the supported orientations, refuses each
 * turn and drops the notices.
 */
#include "platform/linux/host/GameRootViewController.h"

void GameRootViewController::loadView()
{
    auto view = std::make_shared<qf::ui::View>();
    view->setUserInteractionEnabled(false);
    setView(view);
}

int GameRootViewController::supportedInterfaceOrientations()
{
    return m_Game != nullptr ? m_Game->SupportedInterfaceOrientations() : 0;
}

bool GameRootViewController::shouldAutorotateToInterfaceOrientation(qf::ui::InterfaceOrientation orientation)
{
    return m_Game != nullptr && m_Game->ShouldAutorotateToInterfaceOrientation(static_cast<int32_t>(orientation));
}

void GameRootViewController::didRotateFromInterfaceOrientation(qf::ui::InterfaceOrientation from)
{
    if (m_Game != nullptr)
        m_Game->DidRotateFromInterfaceOrientation(static_cast<int32_t>(from));
}
