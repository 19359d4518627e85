/*
 * Runs the form that reports a user with a comment. Each time it appears it empties the comment
 * field and registers for keyboard notifications, and it gives that registration up on
 * disappearing or on destruction. Between the two, mMovedUp pairs each lift of the popup with one
 * move back. Report hands the comment to the delegate before closing; Cancel and the corner button
 * close without it.
 */
#include "zorb/ui/KOTAN_PopupReportUserViewController.h"

#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_Texts.h"

#include "viewkit/Button.h"
#include "viewkit/Label.h"

namespace zorb {

namespace {

constexpr int kTabletUIMode = 2;

bool OnTablet()
{
    // Without a host the answer is no, so the popup then moves with the keyboard as on a phone.
    KOTAN_SmallPopupHost* host = GetKOTANSmallPopupHost();
    return host != nullptr && host->getKOTANUIMode() == kTabletUIMode;
}

} // namespace

KOTAN_PopupReportUserViewController::~KOTAN_PopupReportUserViewController()
{
    // Covers a popup destroyed without viewWillDisappear: the observer captures this and must not
    // outlive it.
    stopObservingKeyboard();
}

void KOTAN_PopupReportUserViewController::buildOutlets(const KOTAN_LayoutSource& source)
{
    m_ReportText = std::make_shared<qf::ui::TextField>(source.frame("mReportText", qf::ui::MakeRect(20, 100, 240, 70)));
    view()->addSubview(m_ReportText);
    m_ReportView = makeButton(source, "mReportView", qf::ui::MakeRect(20, 185, 110, 36));
    m_CancelView = makeButton(source, "mCancelView", qf::ui::MakeRect(150, 185, 110, 36));
    m_CloseView = makeButton(source, "mCloseView", qf::ui::MakeRect(250, 4, 26, 26));
    m_ReportView->addAction([this](qf::ui::Button&) { reportPressed(); });
    m_CancelView->addAction([this](qf::ui::Button&) { cancelPressed(); });
    m_CloseView->addAction([this](qf::ui::Button&) { cancelPressed(); });
}

void KOTAN_PopupReportUserViewController::viewDidLoad()
{
    setText(*m_MessageLblView, KOTAN_TextOf("KOTAN_FRIENDS_COMMENT_STR"));
    setBothTitles(*m_ReportView, KOTAN_TextOf("KOTAN_FRIENDS_REPORT_STR"));
    setBothTitles(*m_CancelView, KOTAN_TextOf("KOTAN_GMAIL_CANCEL_STR"));
}

void KOTAN_PopupReportUserViewController::setUserName(const std::string& name)
{
    view();
    const int key = KOTAN_StringKeyOfName("KOTAN_FRIENDS_REPORT_USER_STR");
    setText(*m_TitleLblView,
            KOTAN_StringManager::getSharedInstance()->getStringWithKeyAndData(key, "%USERNAME%", name).value_or(""));
}

void KOTAN_PopupReportUserViewController::viewWillAppear(bool)
{
    // An identity transform, so nothing left from an earlier showing affects this one.
    view()->setTransform(qf::ui::AffineTransform{});
    m_ReportText->setText(qf::String());
    // Appearing twice in a row would otherwise overwrite the first token and leave that observer
    // registered for good.
    stopObservingKeyboard();
    m_KeyboardToken = qf::ui::Keyboard::addObserver([this](qf::ui::KeyboardNotification notification, const qf::ui::Rect&) {
        // Whatever is not WillShow counts as hiding; repeats are harmless because keyboardWillHide
        // checks mMovedUp.
        if (notification == qf::ui::KeyboardNotification::WillShow)
            keyboardWillShow();
        else
            keyboardWillHide();
    });
    showOverTablet();
}

void KOTAN_PopupReportUserViewController::viewWillDisappear(bool)
{
    stopObservingKeyboard();
    hideOverTablet();
}

void KOTAN_PopupReportUserViewController::stopObservingKeyboard()
{
    // Zero stands for no registration, so this may be called any number of times.
    if (m_KeyboardToken != 0)
        qf::ui::Keyboard::removeObserver(m_KeyboardToken);
    m_KeyboardToken = 0;
}

void KOTAN_PopupReportUserViewController::reportPressed()
{
    auto keep = std::static_pointer_cast<KOTAN_PopupReportUserViewController>(shared_from_this());
    // An empty comment is sent as it is.
    if (m_Delegate)
        m_Delegate->reportUserWithMessage(KOTAN_Utf8(m_ReportText->text()));
    // Comes after the text is read and before closing, while the keyboard observer has not yet
    // been removed by viewWillDisappear.
    hideKeyboard();
    closeItself();
}

void KOTAN_PopupReportUserViewController::cancelPressed()
{
    hideKeyboard();
    closeItself();
}

void KOTAN_PopupReportUserViewController::hideKeyboard()
{
    m_ReportText->resignFirstResponder();
}

void KOTAN_PopupReportUserViewController::moveBy(float dy)
{
    // The caller has flipped mMovedUp already, so on a tablet the flag follows the keyboard
    // although the frame stays put.
    if (OnTablet())
        return;
    const qf::ui::Rect frame = view()->frame();
    view()->setFrame(qf::ui::MakeRect(frame.origin.x, frame.origin.y + dy, frame.size.width, frame.size.height));
}

void KOTAN_PopupReportUserViewController::keyboardWillShow()
{
    // A second show while the popup is up would lift it by another 120 points.
    if (mMovedUp)
        return;
    mMovedUp = true;
    // With the lift of 120, a popup at y 150 goes to 30, and keyboardWillHide brings it back to
    // 150.
    moveBy(-kKeyboardLift);
}

void KOTAN_PopupReportUserViewController::keyboardWillHide()
{
    // A hide with no show before it would push the popup 120 points below its place.
    if (!mMovedUp)
        return;
    mMovedUp = false;
    moveBy(kKeyboardLift);
}

} // namespace zorb
