/*
 * Asks a yes-or-no question whose title and message come from the opener, while viewDidLoad
 * supplies the button texts. Each button leads to yesPressed or noPressed, which first tells the
 * delegate, if there is one, and then closes the popup. The setters ask for the view before they
 * touch a label, so they can be called ahead of showing.
 */
#include "zorb/ui/KOTAN_PopupContactsPermissionViewController.h"

#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_Texts.h"

#include "viewkit/Button.h"
#include "viewkit/Label.h"

namespace zorb {

void KOTAN_PopupContactsPermissionViewController::buildOutlets(const KOTAN_LayoutSource& source)
{
    m_YesView = makeButton(source, "mYesView", qf::ui::MakeRect(20, 145, 110, 36));
    m_NoView = makeButton(source, "mNoView", qf::ui::MakeRect(150, 145, 110, 36));
    m_CloseView = makeButton(source, "mCloseView", qf::ui::MakeRect(250, 4, 26, 26));
    m_YesView->addAction([this](qf::ui::Button&) { yesPressed(); });
    m_NoView->addAction([this](qf::ui::Button&) { noPressed(); });
    // Closing from the corner counts as No, so the delegate hears of it too.
    m_CloseView->addAction([this](qf::ui::Button&) { noPressed(); });
}

void KOTAN_PopupContactsPermissionViewController::viewDidLoad()
{
    setBothTitles(*m_YesView, KOTAN_TextOf("KOTAN_FRIEND_CONTINUE_TO_ADD_FRIEND_YES_STR"));
    setBothTitles(*m_NoView, KOTAN_TextOf("KOTAN_FRIEND_CONTINUE_TO_ADD_FRIEND_NO_STR"));
}

void KOTAN_PopupContactsPermissionViewController::setTitle(const std::string& title)
{
    view();
    setText(*m_TitleLblView, title);
}

void KOTAN_PopupContactsPermissionViewController::setMessage(const std::string& message)
{
    view();
    setText(*m_MessageLblView, message);
}

void KOTAN_PopupContactsPermissionViewController::yesPressed()
{
    // The delegate may drop the last owner of the popup during its call; keep holds the object
    // until closeItself has run.
    auto keep = shared_from_this();
    if (m_Delegate != nullptr)
        m_Delegate->continueContactsPermission();
    closeItself();
}

void KOTAN_PopupContactsPermissionViewController::noPressed()
{
    auto keep = shared_from_this();
    if (m_Delegate != nullptr)
        m_Delegate->cancelContactsPermission();
    closeItself();
}

} // namespace zorb
