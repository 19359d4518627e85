/*
 * Runs the small popup that asks before a user is blocked. buildOutlets makes the buttons and ties
 * them to two handlers, viewDidLoad writes the fixed texts, and setUserName fills the title for
 * the user in question. A press on Block reaches the delegate before the popup closes, while the
 * corner button takes the same path as Cancel and leaves the delegate alone.
 */
#include "zorb/ui/KOTAN_PopupBlockUserViewController.h"

#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_Texts.h"

#include "viewkit/Button.h"
#include "viewkit/Label.h"

namespace zorb {

void KOTAN_PopupBlockUserViewController::buildOutlets(const KOTAN_LayoutSource& source)
{
    m_BlockView = makeButton(source, "mBlockView", qf::ui::MakeRect(20, 125, 110, 36));
    m_CancelView = makeButton(source, "mCancelView", qf::ui::MakeRect(150, 125, 110, 36));
    m_CloseView = makeButton(source, "mCloseView", qf::ui::MakeRect(250, 4, 26, 26));
    m_BlockView->addAction([this](qf::ui::Button&) { blockPressed(); });
    m_CancelView->addAction([this](qf::ui::Button&) { cancelPressed(); });
    m_CloseView->addAction([this](qf::ui::Button&) { cancelPressed(); });
}

void KOTAN_PopupBlockUserViewController::viewDidLoad()
{
    setText(*m_MessageLblView, KOTAN_TextOf("KOTAN_FRIENDS_BLOCKING_A_USER_STR"));
    setBothTitles(*m_BlockView, KOTAN_TextOf("KOTAN_FRIENDS_BLOCK_STR"));
    setBothTitles(*m_CancelView, KOTAN_TextOf("KOTAN_GMAIL_CANCEL_STR"));
}

void KOTAN_PopupBlockUserViewController::setUserName(const std::string& name)
{
    // Called for its effect: the title label dereferenced below has to exist first.
    view();
    const int key = KOTAN_StringKeyOfName("KOTAN_FRIENDS_BLOCK_USER_STR");
    // A key that yields no text gives an empty title.
    setText(*m_TitleLblView,
            KOTAN_StringManager::getSharedInstance()->getStringWithKeyAndData(key, "%USERNAME%", name).value_or(""));
}

void KOTAN_PopupBlockUserViewController::blockPressed()
{
    // The popup stays alive through its listener's call, whatever it does.
    auto keep = std::static_pointer_cast<KOTAN_PopupBlockUserViewController>(shared_from_this());
    if (m_Delegate)
        m_Delegate->blockUser();
    closeItself();
}

void KOTAN_PopupBlockUserViewController::cancelPressed()
{
    closeItself();
}

} // namespace zorb
