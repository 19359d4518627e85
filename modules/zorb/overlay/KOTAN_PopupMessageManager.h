// The overlay's popups over whatever screen shows: at most one loading
// popup, and error popups queued by priority (a smaller number first), of
// which only the first is visible. Both lie on the main controller's view,
// which gives their rectangles and blocks the screen's buttons meanwhile.
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qf {
struct Notification;
}

namespace qf::ui {
class Image;
}

namespace zorb {

class KOTAN_PopupErrorMessageViewController;
class KOTAN_PopupErrorMessageViewControllerDelegate;
class KOTAN_PopupResultsLoadingDelegate;
class KOTAN_PopupResultsLoadingViewController;

// -1 when the first popup is the more important, 1 when the second is, 0
// for equal priorities; the context is ignored.
int ComparePriorities(const KOTAN_PopupErrorMessageViewController& first,
                      const KOTAN_PopupErrorMessageViewController& second, const void* context);

class KOTAN_PopupMessageManager {
public:
    // The server's own messages come first; everything else has 1.
    static constexpr int kServerMessagePriority = 0;
    static constexpr int kScreenPriority = 1;

    static KOTAN_PopupMessageManager* getSharedInstance();
    static void freeSharedInstance();

    // --- the loading popup ------------------------------------------------------
    // Nothing while the server has switched the corner logo off; else the
    // one loading popup (a former one goes), below the current error popup.
    void showPopupLoadingMessage(const std::string& text, KOTAN_PopupResultsLoadingDelegate* delegate,
                                 bool forceFullScreen);
    void showPopupLoadingMessage(const std::string& text, KOTAN_PopupResultsLoadingDelegate* delegate)
    {
        showPopupLoadingMessage(text, delegate, false);
    }
    void showPopupLoadingMessage(const std::string& text, bool forceFullScreen)
    {
        showPopupLoadingMessage(text, nullptr, forceFullScreen);
    }
    void showPopupLoadingMessage(const std::string& text) { showPopupLoadingMessage(text, nullptr, false); }
    // Tells the main controller, then lets go of the loading popup.
    void closePopupMessage();
    const std::shared_ptr<KOTAN_PopupResultsLoadingViewController>& popupMessageViewController() const
    {
        return mPopupMessageViewController;
    }

    // --- error popups -----------------------------------------------------------
    void showPopupErrorMessage(const std::optional<std::string>& title, const std::optional<std::string>& message,
                               KOTAN_PopupErrorMessageViewControllerDelegate* delegate,
                               const std::optional<std::string>& cancelButton,
                               const std::optional<std::string>& otherButton, int priority, bool forceFullScreen);
    void showPopupErrorMessage(const std::optional<std::string>& title, const std::optional<std::string>& message,
                               KOTAN_PopupErrorMessageViewControllerDelegate* delegate,
                               const std::optional<std::string>& cancelButton,
                               const std::optional<std::string>& otherButton, int priority)
    {
        showPopupErrorMessage(title, message, delegate, cancelButton, otherButton, priority, false);
    }
    // As above, then the error image hidden and `cancelImage` behind the
    // first button.
    void showPopupErrorMessage(const std::optional<std::string>& title, const std::optional<std::string>& message,
                               KOTAN_PopupErrorMessageViewControllerDelegate* delegate,
                               const std::optional<std::string>& cancelButton,
                               const std::optional<std::string>& otherButton, bool hideErrorImg,
                               const std::shared_ptr<qf::ui::Image>& cancelImage, int priority, bool forceFullScreen);
    void showPopupErrorMessage(const std::optional<std::string>& title, const std::optional<std::string>& message,
                               KOTAN_PopupErrorMessageViewControllerDelegate* delegate,
                               const std::optional<std::string>& cancelButton,
                               const std::optional<std::string>& otherButton, bool hideErrorImg,
                               const std::shared_ptr<qf::ui::Image>& cancelImage, int priority)
    {
        showPopupErrorMessage(title, message, delegate, cancelButton, otherButton, hideErrorImg, cancelImage, priority,
                              false);
    }
    // The generic error popup, the main controller its listener; the buttons
    // are blocked.
    void showPopupErrorMessage(int priority, bool forceFullScreen);
    void showPopupErrorMessage(int priority) { showPopupErrorMessage(priority, false); }
    // Tells the main controller, then drops every queued popup.
    void closePopupErrorMessage();
    // The server's custom message of the data layer's notification, first
    // in the queue.
    void queueError(const qf::Notification& notification);

    const KOTAN_PopupErrorMessageViewController* current() const;
    bool hasErrors() const { return !mErrors.empty(); }
    // Drops every queued popup (those behind the current one go with it)
    // and, when there was one, tells the main controller.
    void removeCurrentError();
    // Null is ignored.
    void queueErrorViewController(const std::shared_ptr<KOTAN_PopupErrorMessageViewController>& popup);
    void displayFirstError();
    // Whether a new popup of `priority` starts hidden; a more important one
    // hides the current popup instead.
    bool prioritizePopupErrorMessage(int priority);

    const std::vector<std::shared_ptr<KOTAN_PopupErrorMessageViewController>>& errors() const { return mErrors; }

    KOTAN_PopupMessageManager();
    ~KOTAN_PopupMessageManager();
    KOTAN_PopupMessageManager(const KOTAN_PopupMessageManager&) = delete;
    KOTAN_PopupMessageManager& operator=(const KOTAN_PopupMessageManager&) = delete;

private:
    std::shared_ptr<KOTAN_PopupErrorMessageViewController> queueTextPopup(
        const std::optional<std::string>& title, const std::optional<std::string>& message,
        KOTAN_PopupErrorMessageViewControllerDelegate* delegate, const std::optional<std::string>& cancelButton,
        const std::optional<std::string>& otherButton, int priority, bool forceFullScreen);

    std::vector<std::shared_ptr<KOTAN_PopupErrorMessageViewController>> mErrors;
    std::shared_ptr<KOTAN_PopupResultsLoadingViewController> mPopupMessageViewController;
};

} // namespace zorb
