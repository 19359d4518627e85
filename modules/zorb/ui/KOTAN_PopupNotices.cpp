/*
 * Builds the one-button notices and the spinner message, and passes their presses on to a
 * delegate. The shared notice class makes the button and the text setters, and its subclasses
 * decide what a press means by overriding button1Pressed. None of the handlers here closes its
 * popup, so that is left to whoever receives the call.
 */
#include "zorb/ui/KOTAN_PopupNotices.h"

#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_Texts.h"

#include "viewkit/Button.h"
#include "viewkit/Indicators.h"
#include "viewkit/Label.h"

namespace zorb {

void KOTAN_PopupNoticeViewController::buildOutlets(const KOTAN_LayoutSource& source)
{
    m_Button1View = makeButton(source, "mButton1View", qf::ui::MakeRect(70, 125, 140, 36));
    // button1Pressed is virtual, so this one action runs the handler of whichever subclass was
    // built.
    m_Button1View->addAction([this](qf::ui::Button&) { button1Pressed(); });
}

void KOTAN_PopupNoticeViewController::setTitle(const std::string& title)
{
    view();
    setText(*m_TitleLblView, title);
}

void KOTAN_PopupNoticeViewController::setMessage(const std::string& message)
{
    view();
    setText(*m_MessageLblView, message);
}

void KOTAN_PopupNoticeViewController::setButton1Title(const std::string& title)
{
    view();
    // Sets the title for the normal state alone, unlike the setBothTitles used by other popups.
    m_Button1View->setTitle(KOTAN_ShownText(title), qf::ui::ControlState::Normal);
}

void KOTAN_PopupRegSuccessViewController::viewDidLoad()
{
    setText(*m_MessageLblView, KOTAN_TextOf("KOTAN_STRING_VELORA_ACCOUNT_CREATED_AND_LOGGEDIN_STR"));
}

void KOTAN_PopupRegSuccessViewController::button1Pressed()
{
    // The button and a dismissal from outside share one path, so the delegate gets the same call
    // for both.
    dismissPopup();
}

void KOTAN_PopupRegSuccessViewController::dismissPopup()
{
    auto keep = shared_from_this();
    if (m_Delegate != nullptr)
        m_Delegate->regSuccessPopupDismissed();
}

void KOTAN_PopupRequiredSignInViewController::button1Pressed()
{
    // A press is reported apart from a dismissal, which goes through popupDismissed instead.
    auto keep = shared_from_this();
    if (m_Delegate != nullptr)
        m_Delegate->signInButtonPressed();
}

void KOTAN_PopupRequiredSignInViewController::dismissPopup()
{
    auto keep = shared_from_this();
    if (m_Delegate != nullptr)
        m_Delegate->popupDismissed();
}

KOTAN_PopupMessageViewController::~KOTAN_PopupMessageViewController() = default;

void KOTAN_PopupMessageViewController::buildOutlets(const KOTAN_LayoutSource& source)
{
    m_Activity = std::make_shared<qf::ui::ActivityIndicatorView>(qf::ui::Image::imageNamed("spinner.png"));
    m_Activity->setFrame(source.frame("mActivityIndicatorView", qf::ui::MakeRect(20, 50, 20, 20)));
    view()->addSubview(m_Activity);
    m_CloseBtnView = makeButton(source, "mCloseBtnView", qf::ui::MakeRect(230, 4, 26, 26));
    m_CloseBtnView->addAction([this](qf::ui::Button&) { closePressed(); });
}

void KOTAN_PopupMessageViewController::setMessage(const std::string& message)
{
    view();
    setText(*m_MessageLblView, message);
    // Every new message starts the spinner again; nothing in this class stops it.
    m_Activity->startAnimating();
}

void KOTAN_PopupMessageViewController::closePressed()
{
    // Without a delegate a press does nothing, and the popup stays.
    if (m_Delegate != nullptr)
        m_Delegate->popupMessageClosePressed();
}

} // namespace zorb
