/*
 * Builds a web view over a single button and fills the web view with a message fetched anew at
 * each appearance. The request goes to the data manager and the answer comes back as a
 * notification, so an observer exists from viewWillAppear until the first answer, the closing or
 * the destructor. Navigation inside the page passes through webViewShouldStartLoadWithRequest,
 * which lets the base page load, hands tapped web links to the opener and refuses the rest.
 */
#include "zorb/ui/KOTAN_VeloraDisabledDialog.h"

#include "zorb/core/Value.h"
#include "zorb/overlay/KOTAN_PopupMessageManager.h"
#include "zorb/social/KOTAN_DataManager.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_Texts.h"
#include "zorb/ui/KOTAN_WebLinks.h"
#include "zorb/wire/LinkRouter.h"

#include "qf/LogBuffer.h"
#include "viewkit/Button.h"

namespace zorb {

namespace {

qf::log::LogBuffer s_DisabledLog("zorb", nullptr, true, false);

constexpr const char* kDisabledMessageName = "DM_FETCH_VELORA_DISABLED_MSG";
const qf::ui::Size kDefaultDialogSize{320, 416};

KOTAN_VeloraDisabledDialog::LinkOpener& Opener()
{
    // Built on first use, so setLinkOpener works even when called while other files' globals are
    // still being set up.
    static KOTAN_VeloraDisabledDialog::LinkOpener opener;
    return opener;
}

} // namespace

void KOTAN_VeloraDisabledDialog::setLinkOpener(LinkOpener opener)
{
    Opener() = std::move(opener);
}

std::shared_ptr<KOTAN_VeloraDisabledDialog> KOTAN_VeloraDisabledDialog::initFromNib(
    KOTAN_VeloraDisabledDialogDelegate* delegate)
{
    auto dialog = std::make_shared<KOTAN_VeloraDisabledDialog>(delegate);
    dialog->view();
    return dialog;
}

KOTAN_VeloraDisabledDialog::~KOTAN_VeloraDisabledDialog()
{
    // The observer's callback captures this, and the shared web view may outlive the dialog, so
    // both ties are cut here. The web view is null if loadView never ran.
    removeDataManagerObservers();
    if (m_UserFeedbackText)
        m_UserFeedbackText->setDelegate(nullptr);
}

void KOTAN_VeloraDisabledDialog::loadView()
{
    const KOTAN_LayoutSource source(getNibName(), kDefaultDialogSize);
    const qf::ui::Size size = source.view()->frame().size;
    auto root = std::make_shared<qf::ui::View>(qf::ui::MakeRect(0, 0, size.width, size.height));
    source.view()->setFrame(qf::ui::MakeRect(0, 0, size.width, size.height));
    root->addSubview(source.view());
    // At the default 320 by 416 the fallbacks give a page of 300 by 336 and a button at 60, 356,
    // 20 points below it.
    m_UserFeedbackText = std::make_shared<qf::ui::WebView>(
        source.frame("mUserFeedbackText", qf::ui::MakeRect(10, 10, size.width - 20, size.height - 80)));
    m_UserFeedbackText->setFont(KOTAN_ArialFont(13.0f));
    m_UserFeedbackText->setDelegate(this);
    m_BackToGame = std::make_shared<qf::ui::Button>(
        source.frame("mBackToGame", qf::ui::MakeRect(60, size.height - 60, size.width - 120, 40)));
    m_BackToGame->titleLabel()->setFont(KOTAN_ArialFont(15.0f));
    m_BackToGame->addAction([this](qf::ui::Button&) { backToGamePressed(); });
    root->addSubview(m_UserFeedbackText);
    root->addSubview(m_BackToGame);
    setView(root);
}

void KOTAN_VeloraDisabledDialog::viewWillAppear(bool)
{
    m_BackToGame->setTitle(KOTAN_ShownText(KOTAN_TextOf("KOTAN_RETURN_RETURN_TO_GAME_STR")),
                           qf::ui::ControlState::Normal);
    // A second appearance without a closing would overwrite the token and leave the older observer
    // registered, so that one goes first. The new one is in place before the fetch, so an answer
    // given during the call is heard too.
    removeDataManagerObservers();
    m_MessageObserver = qf::NotificationCenter::defaultCenter().addObserver(
        kDisabledMessageName, [this](const qf::Notification& notification) { handleMessageReceived(notification); });
    KOTAN_DataManager::getSharedInstance()->fetchVeloraDisabledMessage();
}

void KOTAN_VeloraDisabledDialog::handleMessageReceived(const qf::Notification& notification)
{
    // The pointer form of any_cast gives null for another type instead of throwing; the message is
    // then empty and the page stays as it was.
    const Value* info = std::any_cast<Value>(&notification.userInfo);
    const std::string message = info != nullptr ? info->TextOf("fetchVeloraDisabledMessage") : std::string();
    if (!message.empty())
        m_UserFeedbackText->loadHTMLString(message, kPageBaseAddress);
    removeDataManagerObservers();
}

void KOTAN_VeloraDisabledDialog::resetDialogContent()
{
    if (m_UserFeedbackText)
        m_UserFeedbackText->loadHTMLString("", kPageBaseAddress);
}

void KOTAN_VeloraDisabledDialog::closingView()
{
    KOTANUIViewController::closingView();
    KOTAN_PopupMessageManager::getSharedInstance()->closePopupMessage();
    removeDataManagerObservers();
}

void KOTAN_VeloraDisabledDialog::removeDataManagerObservers()
{
    if (m_MessageObserver)
        qf::NotificationCenter::defaultCenter().removeObserver(*m_MessageObserver);
    m_MessageObserver.reset();
}

void KOTAN_VeloraDisabledDialog::backToGamePressed()
{
    if (mDelegate != nullptr)
        mDelegate->backToGamePressed();
}

bool KOTAN_VeloraDisabledDialog::webViewShouldStartLoadWithRequest(qf::ui::WebView&, const std::string& address,
                                                                   qf::ui::WebViewNavigationType type)
{
    // The page itself, as the dialog loads it.
    if (type == qf::ui::WebViewNavigationType::Other && address == kPageBaseAddress)
        return true;
    // A web address that loads without a tap does not come in here and is refused below.
    if (type == qf::ui::WebViewNavigationType::LinkClicked && KOTAN_IsWebAddress(address)) {
        if (Opener())
            Opener()(address);
        else
            OpenURLFromZORB(address);
        return false;
    }
    s_DisabledLog.GetStream() << "The disabled platform's page may not open " << address << "\n";
    return false;
}

} // namespace zorb
