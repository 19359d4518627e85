// The stand-in pause menu.
#include "notifications/ui/PauseMenuLayer.h"

#include "notifications/ui/GameLayer.h"
#include "qf/LogBuffer.h"

namespace qf::app {

PauseMenuLayer::PauseMenuLayer() : Layer("PauseMenuLayer") {}

void PauseMenuLayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& /*renderer*/) {}

bool PauseMenuLayer::OnUpdate(const Timestep& /*timestep*/)
{
    if (GetStack() != nullptr)
        if (GameLayer* gameLayer = GameLayer::GetInstance())
            gameLayer->RemoveMenuLayer(this);
    return false;
}

void PauseMenuLayer::SetupRootMenu()
{
    m_RootMenuShown = true;
    log::info.GetStream() << "PauseMenuLayer: the pause menu is not built yet; the game plays on\n";
}

void PauseMenuLayer::SetupMTXCurrency(const CString& store, const CString& item)
{
    log::info.GetStream() << "PauseMenuLayer: the currency store of " << store.c_str()
                          << " is not built yet; the game plays on\n";
    m_RootMenuShown = false;
    m_Store = store;
    m_Item = item;
}

} // namespace qf::app
