// The store screen.
#include "zorb/store/ui/MTXStoreViewController.h"

#include "zorb/store/ui/MTXStoreController.h"

#include "viewkit/Device.h"

namespace zorb {

MTXStoreViewController::MTXStoreViewController(MTXStoreController& controller) : m_Controller(&controller) {}

MTXStoreViewController::~MTXStoreViewController() = default;

void MTXStoreViewController::loadView()
{
    auto root = std::make_shared<qf::ui::View>(qf::ui::Device::screenBounds());
    root->setUserInteractionEnabled(true);
    setView(root);
}

void MTXStoreViewController::initDlg()
{
    clearRestoreList();
}

void MTXStoreViewController::loadMtxProductsList() {}

void MTXStoreViewController::update() {}

void MTXStoreViewController::showMessage(const std::optional<std::string>& text, bool withButton)
{
    if (!text) {
        if (m_MsgView && m_Controller)
            m_Controller->m_bLoadStoreFirstTime = false;
        if (m_MsgView)
            m_MsgView->dismissWithClickedButtonIndex(0, false);
        if (m_Controller)
            m_Controller->loadingState = -1;
        m_MsgView = nullptr;
        return;
    }
    if (m_MsgView)
        m_MsgView->dismissWithClickedButtonIndex(0, false);
    m_MsgView = std::make_shared<qf::ui::AlertView>(qf::String(), qf::String(), this,
                                                    withButton ? qf::String(L"Dismiss") : qf::String(),
                                                    std::vector<qf::String>());
    m_ShownMessages.push_back(*text);
    if (withButton && m_Controller)
        m_Controller->m_bLoadStoreFirstTime = false;
}

void MTXStoreViewController::clearRestoreList()
{
    m_RestoreList.clear();
    m_HasRestoreList = false;
    restoreDownloading = false;
}

void MTXStoreViewController::itemPurchased(int, bool) {}
void MTXStoreViewController::itemsRestored(const std::vector<Value>&) {}
void MTXStoreViewController::itemDownloaded(int, bool) {}

} // namespace zorb
