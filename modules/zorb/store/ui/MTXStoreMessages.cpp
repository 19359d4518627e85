// The store screen's message box and the flows that use it: buying,
// downloading and unlocking items, the answers of purchases, downloads and
// restores, and the installation of restored items one by one.
#include "zorb/store/ui/MTXStoreViewController.h"

#include "zorb/store/ui/MTXStoreController.h"

namespace zorb {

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

void MTXStoreViewController::alertViewClickedButtonAtIndex(qf::ui::AlertView&, int) {}

void MTXStoreViewController::clearRestoreList()
{
    restoreList.reset();
    m_RestoreDownloading = false;
}

void MTXStoreViewController::buyAction(qf::ui::Button&) {}
void MTXStoreViewController::downloadAction(qf::ui::Button&) {}
void MTXStoreViewController::itemPurchased(int, bool) {}
void MTXStoreViewController::itemsRestored(const std::vector<Value>&) {}
void MTXStoreViewController::itemDownloaded(int, bool) {}
void MTXStoreViewController::updateProgress() {}

} // namespace zorb
