// The stand-in pause menu.
#include "notifications/ui/PauseMenuLayer.h"

namespace qf::app {

PauseMenuLayer::PauseMenuLayer() : Layer("PauseMenuLayer") {}

void PauseMenuLayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& /*renderer*/) {}

void PauseMenuLayer::SetupMTXCurrency(const CString& store, const CString& item)
{
    m_RootMenuShown = false;
    m_Store = store;
    m_Item = item;
}

} // namespace qf::app
