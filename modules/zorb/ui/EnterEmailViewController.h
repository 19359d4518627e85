// The account flow's e-mail entry, where every login begins: the server's
// welcome message, an address, and a look-up of the address that leads to
// sign-in for a registered user and to the registration form for a new one.
#pragma once

#include "zorb/ui/RegistrationController.h"

#include "viewkit/Geometry.h"
#include "viewkit/TextField.h"

#include <memory>
#include <optional>
#include <string>

namespace qf::ui {
class Button;
class Label;
class ScrollView;
class TextField;
class WebView;
}

namespace zorb {

class EnterEmailViewController : public RegistrationScreen, public qf::ui::TextFieldDelegate {
public:
    static const char* getNibName() { return "EnterEmailViewController"; }
    // The string keys of the screen's texts and messages.
    static constexpr int kContinueKey = 54;
    static constexpr int kEmailCaptionKey = 69;
    static constexpr int kPlaceholderKey = 74;
    static constexpr int kInstructionKey = 77;
    static constexpr int kTitleKey = 260;
    static constexpr int kCheckingEmailKey = 41;
    static constexpr int kInvalidEmailKey = 195;
    static constexpr int kLoginDisabledKey = 418;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void setRootControllerDelegate(RegistrationViewControllerProtocol* root) override { mRoot = root; }
    void setParameters(const Value*) override {}
    void handleEventCallBackWithEvent(int event, int requestId, const Value& data) override;
    void orientationChanged() override;

    // The field may outlive the screen: it stops telling it.
    ~EnterEmailViewController() override;

    void actionOk();
    void actionCancel();
    void didStartKeyboard();
    void textFieldDidBeginEditing(qf::ui::TextField& field) override;
    void hideKeyboard();
    void setWelcomeMessage(const std::string& html);

    int messageId() const { return mMessageId; }
    const std::optional<std::string>& registrationMessage() const { return mRegistrationMessage; }
    std::string enteredEmail() const;

    const std::shared_ptr<qf::ui::TextField>& m_txfEmail() const { return mEmailField; }
    const std::shared_ptr<qf::ui::Button>& m_btnContinue() const { return mContinueBtn; }
    const std::shared_ptr<qf::ui::Button>& m_btnHideKeyboard() const { return mHideKeyboardBtn; }
    const std::shared_ptr<qf::ui::WebView>& m_wvMessage() const { return mMessageView; }
    const std::shared_ptr<qf::ui::Label>& m_lblPageTitle() const { return mPageTitleLbl; }

private:
    void setTexts();

    RegistrationViewControllerProtocol* mRoot = nullptr;
    std::shared_ptr<qf::ui::Label> mPageTitleLbl;
    std::shared_ptr<qf::ui::Label> mEnterEmailLbl;
    std::shared_ptr<qf::ui::Label> mEmailLbl;
    std::shared_ptr<qf::ui::TextField> mEmailField;
    std::shared_ptr<qf::ui::Button> mContinueBtn;
    std::shared_ptr<qf::ui::Button> mHideKeyboardBtn;
    std::shared_ptr<qf::ui::WebView> mMessageView;
    std::shared_ptr<qf::ui::ScrollView> mScrollView;
    qf::ui::Size mOriginalScrollViewContentSize;
    std::optional<std::string> mRegistrationMessage;
    int mMessageId = 0;
};

// The text of an event's entry `key`: a text as it is, a number in decimal,
// empty for anything else.
std::string AccountEventText(const Value& data, std::string_view key);
// An event's entry `key` as a whole number; `fallback` when it is neither a
// number nor a decimal text.
int AccountEventInt(const Value* value, int fallback);

} // namespace zorb
