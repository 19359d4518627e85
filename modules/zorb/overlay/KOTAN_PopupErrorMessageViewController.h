// The overlay's error popup: an error image beside a title, a message and
// up to two buttons on a black background, built from its layout; the
// popup manager queues it by priority.
#pragma once

#include "viewkit/Geometry.h"
#include "viewkit/ViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace qf::ui {
class Button;
class Image;
class ImageView;
class Label;
class LayoutView;
class View;
}

namespace zorb {

class KOTAN_PopupErrorMessageViewController;

// Told which button closed the popup: 0 the first, 1 the second, 2 a
// dismissal. A listener takes a call by overriding it and answering true;
// the popup tries the next form, or removes its own view, on false.
class KOTAN_PopupErrorMessageViewControllerDelegate {
public:
    virtual ~KOTAN_PopupErrorMessageViewControllerDelegate() = default;
    virtual bool errorPopupClickedButtonAtIndex(int /*index*/) { return false; }
    virtual bool errorPopupClickedButtonAtIndex(int /*index*/, KOTAN_PopupErrorMessageViewController& /*popup*/)
    {
        return false;
    }
};

class KOTAN_PopupErrorMessageViewController : public qf::ui::ViewController {
public:
    static const char* getNibName() { return "KOTAN_PopupErrorMessageViewController"; }
    // Made with its view loaded, so that its outlets exist at once.
    static std::shared_ptr<KOTAN_PopupErrorMessageViewController> create();
    ~KOTAN_PopupErrorMessageViewController() override;

    void loadView() override;
    void viewDidLoad() override;

    // Each lays the popup out again for its text (see the source).
    void setTitle(const std::optional<std::string>& title);
    void setMessage(const std::optional<std::string>& message);
    void setButton1Title(const std::optional<std::string>& title);
    void setButton2Title(const std::optional<std::string>& title);
    void setButton1Img(const std::shared_ptr<qf::ui::Image>& image);
    void hideErrorImage();
    // The generic texts: something went wrong, an unexpected error, OK.
    void setGenericError();
    std::string getPopupTitle() const;
    // The popup's view and its background take `frame`; the background is
    // black and opaque.
    void setFrame(const qf::ui::Rect& frame);

    void button1Pressed();
    void button2Pressed();
    void dismissPopup();

    void setDelegate(KOTAN_PopupErrorMessageViewControllerDelegate* delegate) { m_Delegate = delegate; }
    KOTAN_PopupErrorMessageViewControllerDelegate* delegate() const { return m_Delegate; }
    void setErrorPriority(int priority) { mErrorPriority = priority; }
    int errorPriority() const { return mErrorPriority; }
    const qf::ui::Rect& originalFrameRect() const { return mOriginalFrameRect; }
    void setOriginalFrameRect(const qf::ui::Rect& rect) { mOriginalFrameRect = rect; }
    const qf::ui::Rect& originalRect() const { return mOriginalRect; }

    const std::shared_ptr<qf::ui::Label>& titleLabel() const { return mTitleLblView; }
    const std::shared_ptr<qf::ui::Label>& messageLabel() const { return mMessageLblView; }
    const std::shared_ptr<qf::ui::Button>& button1() const { return mButton1View; }
    const std::shared_ptr<qf::ui::Button>& button2() const { return mButton2View; }
    const std::shared_ptr<qf::ui::ImageView>& errorImageView() const { return mErrorImgView; }
    const std::shared_ptr<qf::ui::View>& backgroundView() const { return mBGView; }

private:
    KOTAN_PopupErrorMessageViewController() = default;
    // Tells the listener of `index` (or takes the view away), then the
    // manager closes every queued popup.
    void closeWithButton(int index);

    KOTAN_PopupErrorMessageViewControllerDelegate* m_Delegate = nullptr;
    std::shared_ptr<qf::ui::Label> mTitleLblView;
    std::shared_ptr<qf::ui::Label> mMessageLblView;
    std::shared_ptr<qf::ui::Button> mButton1View;
    std::shared_ptr<qf::ui::Button> mButton2View;
    std::shared_ptr<qf::ui::ImageView> mErrorImgView;
    std::shared_ptr<qf::ui::View> mBGView;
    qf::ui::Rect mOriginalRect;
    qf::ui::Rect mOriginalFrameRect;
    int mErrorPriority = 1;
};

} // namespace zorb
