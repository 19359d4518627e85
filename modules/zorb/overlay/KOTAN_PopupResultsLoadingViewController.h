// The overlay's loading popup: a waiting text over three dots that blink in
// turn and a cancel button, built from its layout. The popup grows and
// shrinks about its centre with its texts.
#pragma once

#include "viewkit/ViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace qf::ui {
class AnimatedImageView;
class Button;
class ImageView;
class Label;
}

namespace zorb {

class KOTAN_PopupResultsLoadingDelegate {
public:
    virtual ~KOTAN_PopupResultsLoadingDelegate() = default;
    // The user cancelled; the listener closes the popup through the manager.
    virtual void resultsLoadingCancelled() = 0;
};

class KOTAN_PopupResultsLoadingViewController : public qf::ui::ViewController {
public:
    static const char* getNibName() { return "KOTAN_PopupResultsLoadingViewController"; }
    // The images of the dots' two looks, and the seconds of one blink cycle.
    static constexpr const char* kActiveDotImage = "loading_progress_blue.png";
    static constexpr const char* kIdleDotImage = "loading_progress_grey.png";
    static constexpr double kDotCycleSeconds = 1.5;

    // Made with its view loaded.
    static std::shared_ptr<KOTAN_PopupResultsLoadingViewController> create();
    ~KOTAN_PopupResultsLoadingViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    // The dots stop; the controller lets go of its view.
    void viewDidUnload();

    // The title label takes the text's height and the rest moves with it.
    void setTitle(const std::optional<std::string>& title);
    // The message area opens for a first message and closes for none.
    void setMessage(const std::optional<std::string>& message);
    // The bottom grows by `distance` and the popup stays centred.
    void moveBottomElements(int distance);
    void setDelegate(KOTAN_PopupResultsLoadingDelegate* delegate) { m_Delegate = delegate; }
    KOTAN_PopupResultsLoadingDelegate* delegate() const { return m_Delegate; }
    // Records the cancel, takes the popup off the screen, tells the listener.
    void cancelPressed();

    int messageTextPadding() const { return mMessageTextPadding; }
    const std::shared_ptr<qf::ui::Label>& titleLabel() const { return mTitleLblView; }
    const std::shared_ptr<qf::ui::Label>& messageLabel() const { return mMessageLblView; }
    const std::shared_ptr<qf::ui::AnimatedImageView>& leftDot() const { return mActivityIndicatorLeftView; }
    const std::shared_ptr<qf::ui::AnimatedImageView>& middleDot() const { return mActivityIndicatorMiddleView; }
    const std::shared_ptr<qf::ui::AnimatedImageView>& rightDot() const { return mActivityIndicatorRightView; }
    const std::shared_ptr<qf::ui::Button>& cancelButton() const { return mCancelBtn; }
    const std::shared_ptr<qf::ui::ImageView>& backgroundMiddle() const { return mBackgroundMiddle; }
    const std::shared_ptr<qf::ui::ImageView>& backgroundBottom() const { return mBackgroundBottom; }

    // The screen the cancel is recorded for ("Newsfeed", "SignIn", ...).
    static std::string screenNameForTelemetry();

private:
    KOTAN_PopupResultsLoadingViewController() = default;

    KOTAN_PopupResultsLoadingDelegate* m_Delegate = nullptr;
    std::shared_ptr<qf::ui::Label> mTitleLblView;
    std::shared_ptr<qf::ui::Label> mMessageLblView;
    std::shared_ptr<qf::ui::AnimatedImageView> mActivityIndicatorLeftView;
    std::shared_ptr<qf::ui::AnimatedImageView> mActivityIndicatorMiddleView;
    std::shared_ptr<qf::ui::AnimatedImageView> mActivityIndicatorRightView;
    std::shared_ptr<qf::ui::Button> mCancelBtn;
    std::shared_ptr<qf::ui::ImageView> mBackgroundMiddle;
    std::shared_ptr<qf::ui::ImageView> mBackgroundBottom;
    int mMessageTextPadding = 0;
};

} // namespace zorb
