#include "zorb/overlay/KOTAN_PopupMessageManager.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/Value.h"
#include "zorb/overlay/KOTANUIRootControllerDelegate.h"
#include "zorb/overlay/KOTAN_PopupErrorMessageViewController.h"
#include "zorb/overlay/KOTAN_PopupResultsLoadingViewController.h"

#include "qf/NotificationCenter.h"
#include "viewkit/View.h"

#include <algorithm>

namespace zorb {

namespace {

// The server message's title ("Error") and button ("Dismiss").
constexpr int kErrorTitleKey = 78;
constexpr int kDismissKey = 60;

std::unique_ptr<KOTAN_PopupMessageManager>& SharedManager()
{
    static std::unique_ptr<KOTAN_PopupMessageManager> s_Manager;
    return s_Manager;
}

} // namespace

KOTANUIRootControllerDelegate* GetKOTANUIRootController()
{
    return dynamic_cast<KOTANUIRootControllerDelegate*>(GetKOTANUIMainViewController());
}

int ComparePriorities(const KOTAN_PopupErrorMessageViewController& first,
                      const KOTAN_PopupErrorMessageViewController& second, const void* /*context*/)
{
    if (first.errorPriority() < second.errorPriority())
        return -1;
    if (first.errorPriority() > second.errorPriority())
        return 1;
    return 0;
}

KOTAN_PopupMessageManager* KOTAN_PopupMessageManager::getSharedInstance()
{
    std::unique_ptr<KOTAN_PopupMessageManager>& manager = SharedManager();
    if (!manager)
        manager = std::make_unique<KOTAN_PopupMessageManager>();
    return manager.get();
}

void KOTAN_PopupMessageManager::freeSharedInstance()
{
    SharedManager().reset();
}

KOTAN_PopupMessageManager::KOTAN_PopupMessageManager() = default;

KOTAN_PopupMessageManager::~KOTAN_PopupMessageManager() = default;

void KOTAN_PopupMessageManager::showPopupLoadingMessage(const std::string& text,
                                                        KOTAN_PopupResultsLoadingDelegate* delegate,
                                                        bool forceFullScreen)
{
    if (IsVeloraLogoDisabled())
        return;
    closePopupMessage();
    mPopupMessageViewController = KOTAN_PopupResultsLoadingViewController::create();
    KOTANUIRootControllerDelegate* root = GetKOTANUIRootController();
    const std::shared_ptr<qf::ui::View>& popup = mPopupMessageViewController->view();
    std::shared_ptr<qf::ui::View> overlay = root != nullptr ? root->mainView() : nullptr;
    if (overlay) {
        // Below the error popup that shows, if one does.
        const auto& siblings = overlay->subviews();
        const auto at = mErrors.empty() ? siblings.end()
                                        : std::find(siblings.begin(), siblings.end(), mErrors.front()->view());
        if (at == siblings.end())
            overlay->addSubview(popup);
        else
            overlay->insertSubviewAtIndex(popup, size_t(at - siblings.begin()));
    }
    mPopupMessageViewController->setTitle(text);
    mPopupMessageViewController->setDelegate(delegate);
    if (root == nullptr)
        return;
    popup->setFrame(root->getLoadingPopupRect(popup->frame(), forceFullScreen));
    root->disableButtonsWhileLoading();
}

void KOTAN_PopupMessageManager::closePopupMessage()
{
    if (KOTANUIRootControllerDelegate* root = GetKOTANUIRootController())
        root->closePopupMessage();
    if (!mPopupMessageViewController)
        return;
    mPopupMessageViewController->view()->removeFromSuperview();
    mPopupMessageViewController.reset();
}

void KOTAN_PopupMessageManager::showPopupErrorMessage(const std::optional<std::string>& title,
                                                      const std::optional<std::string>& message,
                                                      KOTAN_PopupErrorMessageViewControllerDelegate* delegate,
                                                      const std::optional<std::string>& cancelButton,
                                                      const std::optional<std::string>& otherButton, int priority,
                                                      bool forceFullScreen)
{
    queueTextPopup(title, message, delegate, cancelButton, otherButton, priority, forceFullScreen);
}

std::shared_ptr<KOTAN_PopupErrorMessageViewController> KOTAN_PopupMessageManager::queueTextPopup(
    const std::optional<std::string>& title, const std::optional<std::string>& message,
    KOTAN_PopupErrorMessageViewControllerDelegate* delegate, const std::optional<std::string>& cancelButton,
    const std::optional<std::string>& otherButton, int priority, bool forceFullScreen)
{
    const bool hidden = prioritizePopupErrorMessage(priority);
    const auto popup = KOTAN_PopupErrorMessageViewController::create();
    popup->setErrorPriority(priority);
    queueErrorViewController(popup);
    popup->setTitle(title);
    popup->setMessage(message);
    popup->setButton1Title(cancelButton);
    popup->setButton2Title(otherButton);
    const std::shared_ptr<qf::ui::View>& view = popup->view();
    view->setHidden(hidden);
    KOTANUIRootControllerDelegate* root = GetKOTANUIRootController();
    if (root != nullptr)
        if (const auto overlay = root->mainView())
            overlay->addSubview(view);
    popup->setDelegate(delegate);
    if (root != nullptr)
        popup->setFrame(root->getLoadingPopupRect(view->frame(), forceFullScreen));
    else
        PRINT_LOG("Popup error message without an overlay: " + title.value_or(std::string()));
    return popup;
}

void KOTAN_PopupMessageManager::showPopupErrorMessage(const std::optional<std::string>& title,
                                                      const std::optional<std::string>& message,
                                                      KOTAN_PopupErrorMessageViewControllerDelegate* delegate,
                                                      const std::optional<std::string>& cancelButton,
                                                      const std::optional<std::string>& otherButton,
                                                      bool hideErrorImg,
                                                      const std::shared_ptr<qf::ui::Image>& cancelImage, int priority,
                                                      bool forceFullScreen)
{
    const auto made = queueTextPopup(title, message, delegate, cancelButton, otherButton, priority, forceFullScreen);
    if (hideErrorImg)
        made->hideErrorImage();
    made->setButton1Img(cancelImage);
}

void KOTAN_PopupMessageManager::showPopupErrorMessage(int priority, bool forceFullScreen)
{
    const bool hidden = prioritizePopupErrorMessage(priority);
    const auto popup = KOTAN_PopupErrorMessageViewController::create();
    popup->setErrorPriority(priority);
    popup->setGenericError();
    const std::shared_ptr<qf::ui::View>& view = popup->view();
    view->setHidden(hidden);
    queueErrorViewController(popup);
    KOTANUIRootControllerDelegate* root = GetKOTANUIRootController();
    if (root == nullptr) {
        PRINT_LOG("Popup error message without an overlay: " + popup->getPopupTitle());
        return;
    }
    if (const auto overlay = root->mainView()) {
        overlay->addSubview(view);
        overlay->bringSubviewToFront(view);
    }
    popup->setDelegate(root);
    popup->setFrame(root->getLoadingPopupRect(view->frame(), forceFullScreen));
    root->disableButtonsWhileLoading();
}

void KOTAN_PopupMessageManager::closePopupErrorMessage()
{
    if (KOTANUIRootControllerDelegate* root = GetKOTANUIRootController())
        root->closePopupErrorMessage();
    if (mErrors.empty())
        return;
    const auto errors = std::move(mErrors);
    mErrors.clear();
    for (const auto& popup : errors)
        popup->view()->removeFromSuperview();
}

void KOTAN_PopupMessageManager::queueError(const qf::Notification& notification)
{
    // A message of another form still shows, with no text.
    std::string text;
    if (const Value* info = std::any_cast<Value>(&notification.userInfo))
        if (const Value* custom = info->Find("notifyCustomServerErrorMessage"))
            text = custom->TextOf("userMessage");
    KOTAN_StringManager& strings = *KOTAN_StringManager::getSharedInstance();
    showPopupErrorMessage(strings.getStringWithKey(kErrorTitleKey), text, GetKOTANUIRootController(),
                          strings.getStringWithKey(kDismissKey), std::nullopt, kServerMessagePriority);
}

const KOTAN_PopupErrorMessageViewController* KOTAN_PopupMessageManager::current() const
{
    return mErrors.empty() ? nullptr : mErrors.front().get();
}

void KOTAN_PopupMessageManager::removeCurrentError()
{
    const bool had = !mErrors.empty();
    while (!mErrors.empty()) {
        const std::shared_ptr<KOTAN_PopupErrorMessageViewController> popup = mErrors.front();
        mErrors.erase(mErrors.begin());
        popup->view()->removeFromSuperview();
    }
    if (!had)
        return;
    if (KOTANUIRootControllerDelegate* root = GetKOTANUIRootController())
        root->closePopupErrorMessage();
}

void KOTAN_PopupMessageManager::queueErrorViewController(
    const std::shared_ptr<KOTAN_PopupErrorMessageViewController>& popup)
{
    if (!popup)
        return;
    if (mErrors.empty()) {
        mErrors.push_back(popup);
    } else if (popup->errorPriority() < mErrors.front()->errorPriority()) {
        mErrors.insert(mErrors.begin(), popup);
    } else {
        // Stable: a newcomer waits behind every popup of its own priority.
        mErrors.push_back(popup);
        std::stable_sort(mErrors.begin(), mErrors.end(), [](const auto& a, const auto& b) {
            return ComparePriorities(*a, *b, nullptr) < 0;
        });
    }
    displayFirstError();
}

void KOTAN_PopupMessageManager::displayFirstError()
{
    if (mErrors.empty())
        return;
    const std::shared_ptr<KOTAN_PopupErrorMessageViewController> first = mErrors.front();
    if (KOTANUIRootControllerDelegate* root = GetKOTANUIRootController())
        first->setFrame(root->getLoadingPopupRect(first->view()->frame()));
    first->view()->setHidden(false);
}

bool KOTAN_PopupMessageManager::prioritizePopupErrorMessage(int priority)
{
    if (mErrors.empty())
        return false;
    if (priority < mErrors.front()->errorPriority()) {
        mErrors.front()->view()->setHidden(true);
        return false;
    }
    return true;
}

} // namespace zorb
