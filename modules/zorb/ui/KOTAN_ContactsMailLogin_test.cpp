// The web-mail login form: the address suffix a bare user name gets, the
// move out of the keyboard's way once each way, and what Done and Cancel
// hand to the listener.
#include "zorb/overlay/KOTAN_RootControllerTestSupport.h"
#include "zorb/ui/KOTAN_GmailLoginViewController.h"
#include "zorb/ui/KOTAN_NativeFieldTestSupport.h"
#include "zorb/ui/KOTAN_TestStrings.h"
#include "zorb/ui/KOTAN_Texts.h"

#include "viewkit/Button.h"
#include "viewkit/Label.h"
#include "viewkit/TextField.h"
#include "viewkit/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using zorb::KOTAN_GmailLoginViewController;

// Writes each callback as one line of text, in order, so a single comparison checks which callback
// came, with what arguments and how often. User "anna" with password "pw" would read "done anna
// pw".
class RecordingLoginListener : public zorb::KOTAN_GmailLoginViewControllerDelegate {
public:
    std::vector<std::string> calls;
    void gmailLoginDoneSelected(const std::string& userName, const std::string& password) override
    {
        calls.push_back("done " + userName + " " + password);
    }
    void gmailLoginCancelSelected() override { calls.push_back("cancel"); }
};

qf::String Shown(const std::string& text) { return qf::StringFromCString(qf::CString(text.c_str())); }

class ContactsMailLogin : public testing::Test {
public:
    // The top edge of 100 is the resting place that the movement tests count from: moved up by 55
    // it reads 45.
    void SetUp() override
    {
        m_Login->setDelegate(&m_Listener);
        m_Login->view();
        m_Login->viewDidLoad();
        m_Login->view()->setFrame(qf::ui::MakeRect(20, 100, 280, 230));
    }
    float Y() { return m_Login->view()->frame().origin.y; }

    // Members are destroyed in reverse order, so the strings and the listener, whose bare address
    // the form holds, outlive the form.
    zorb::test::KeyNameStrings m_Strings;
    RecordingLoginListener m_Listener;
    std::shared_ptr<KOTAN_GmailLoginViewController> m_Login = std::make_shared<KOTAN_GmailLoginViewController>();
};

TEST_F(ContactsMailLogin, ABareUserNameOfFourCharactersOrMoreGetsTheAddressSuffix)
{
    struct Case {
        const char* typed;
        const char* passed;
    };
    // The first two rows fix the limit between three and four characters. The last two tell
    // characters from bytes: the three-letter name has six bytes and would pass a limit of four
    // bytes, yet it must stay as typed.
    const Case cases[] = {
        {"anna", "anna@mail.example"},
        {"ann", "ann"},
        {"", ""},
        {"anna@mail.example", "anna@mail.example"},
        // The suffix anywhere counts; another address is still bare.
        {"x@mail.example.org", "x@mail.example.org"},
        {"anna@elsewhere.example", "anna@elsewhere.example@mail.example"},
        // Characters, not bytes: three letters of two bytes each stay bare.
        {"\xc3\xa9\xc3\xa9\xc3\xa9", "\xc3\xa9\xc3\xa9\xc3\xa9"},
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9@mail.example"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The record grows with each call, so it is emptied for every case; otherwise the second
        // comparison would also see the first case's line.
        m_Listener.calls.clear();
        m_Login->mUsernameTxfView()->setText(Shown(c.typed));
        m_Login->mPasswordTxfView()->setText(Shown("pw"));
        m_Login->donePressed();
        EXPECT_EQ(m_Listener.calls, (std::vector<std::string>{"done " + std::string(c.passed) + " pw"}));
    }
    // Done with both fields empty hands on two empty texts.
    m_Listener.calls.clear();
    m_Login->mUsernameTxfView()->setText(Shown(""));
    m_Login->mPasswordTxfView()->setText(Shown(""));
    m_Login->donePressed();
    // Two spaces follow "done": the listener's own one and the separator between the two empty
    // texts.
    EXPECT_EQ(m_Listener.calls, (std::vector<std::string>{"done  "}));
    m_Listener.calls.clear();
    m_Login->cancelPressed();
    EXPECT_EQ(m_Listener.calls, (std::vector<std::string>{"cancel"}));
}

TEST_F(ContactsMailLogin, TheFormMovesUp55PointsOnceWhileEditingAndDownOnceOnReturn)
{
    struct Step {
        const char* what;
        float y;
        bool up;
    };
    auto& name = *m_Login->mUsernameTxfView();
    auto& password = *m_Login->mPasswordTxfView();
    // The steps share one form and each starts where the last one left it, so their order matters:
    // y goes 100, 45, 45, 100, 100, 155, 100, 45. An ordinary move is skipped when the form is
    // already on that side, while a forced one shifts by 55 regardless. The flag follows the
    // direction of the last move, which is why it says up at y 100 after "forced up".
    const std::vector<std::pair<std::function<void()>, Step>> steps = {
        {[&] { m_Login->textFieldShouldBeginEditing(name); }, {"first field", 45, true}},
        {[&] { m_Login->textFieldShouldBeginEditing(password); }, {"second field", 45, true}},
        {[&] { m_Login->textFieldShouldReturn(password); }, {"return", 100, false}},
        {[&] { m_Login->textFieldShouldReturn(name); }, {"return again", 100, false}},
        {[&] { m_Login->moveDown(true); }, {"forced down", 155, false}},
        {[&] { m_Login->moveUp(true); }, {"forced up", 100, true}},
        {[&] { m_Login->moveUp(true); }, {"forced up again", 45, true}},
    };
    for (const auto& [act, step] : steps) {
        SCOPED_TRACE(step.what);
        act();
        // The expected positions are whole numbers that a float holds exactly, so plain equality
        // is enough.
        EXPECT_EQ(Y(), step.y);
        EXPECT_EQ(m_Login->getMViewMovedUp(), step.up);
    }
}

TEST_F(ContactsMailLogin, AFieldStartingToEditMovesTheFormUpAndTheClosedKeyboardMovesItDown)
{
    zorb::test::QuietNativeFields fields;
    auto window = std::make_shared<qf::ui::Window>(qf::ui::MakeRect(0, 0, 320, 480));
    window->addSubview(m_Login->view());
    ASSERT_TRUE(m_Login->mUsernameTxfView()->becomeFirstResponder());
    EXPECT_EQ(Y(), 45);
    // Passing from one field to the other must neither lower the form nor raise it a second time
    // to -10.
    ASSERT_TRUE(m_Login->mPasswordTxfView()->becomeFirstResponder());
    EXPECT_EQ(Y(), 45);
    // The cast gives null for another kind of native field, and the assertion then ends the test
    // before the pointer is used.
    auto* native = dynamic_cast<zorb::test::QuietNativeField*>(m_Login->mPasswordTxfView()->nativeField().get());
    ASSERT_TRUE(native);
    // Closes the keyboard from the native side, without textFieldShouldReturn being called by the
    // test; the form must come down on this path as well.
    native->dismiss();
    EXPECT_EQ(Y(), 100);
    EXPECT_FALSE(m_Login->getMViewMovedUp());
    // The window is local to this test while the form belongs to the fixture, so the view is
    // detached before the window goes.
    m_Login->view()->removeFromSuperview();
}

TEST_F(ContactsMailLogin, TheFormsTextsComeFromTheStringTable)
{
    // The string table in m_Strings answers with the key's own name, so these checks show which
    // key each view asks for and do not depend on the wording of a language.
    EXPECT_EQ(zorb::KOTAN_Utf8(m_Login->mMessageLblView()->text()), "KOTAN_GMAIL_ENTERGMAILDATA_STR");
    EXPECT_EQ(zorb::KOTAN_Utf8(m_Login->mUsernameLblView()->text()), "KOTAN_GMAIL_USERNAME_STR");
    EXPECT_EQ(zorb::KOTAN_Utf8(m_Login->mPasswordLblView()->text()), "KOTAN_GMAIL_PASSWORD_STR");
    EXPECT_EQ(zorb::KOTAN_Utf8(m_Login->mDoneBtnView()->titleForState(qf::ui::ControlState::Normal)),
              "KOTAN_GMAIL_DONE_STR");
}

} // namespace
