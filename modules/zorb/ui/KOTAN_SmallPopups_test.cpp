// The small popups and the disabled platform's dialog: the block popup's
// title and buttons, the report popup's keyboard lift and comment, the
// tablet's greyed navigation bar, the contacts question's answers, the
// notices the main controller hosts, and the dialog's page: asked for on
// showing, ignored once left, and only web links leave it.
#include "zorb/overlay/KOTAN_RootControllerTestSupport.h"
#include "zorb/ui/KOTAN_PopupBlockUserViewController.h"
#include "zorb/ui/KOTAN_PopupContactsPermissionViewController.h"
#include "zorb/ui/KOTAN_PopupNotices.h"
#include "zorb/ui/KOTAN_PopupReportUserViewController.h"
#include "zorb/ui/KOTAN_TestStrings.h"
#include "zorb/ui/KOTAN_Texts.h"
#include "zorb/ui/KOTAN_TwoBtnUserDescriptionCell.h"
#include "zorb/ui/KOTAN_UserCellListeners.h"
#include "zorb/ui/KOTAN_VeloraDisabledDialog.h"

#include "DataManagerHarness.h"
#include "qf/NotificationCenter.h"
#include "viewkit/Button.h"
#include "viewkit/ImageView.h"
#include "viewkit/Indicators.h"
#include "viewkit/Label.h"
#include "viewkit/TextField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qf::ui::MakeRect;
using zorb::KOTAN_Utf8;

// The overlay the popups ask: a root controller in a chosen UI mode with a
// navigation bar's grey image and a background 700 points high.
class PopupHostRoot : public zorb::test::RecordingRootController, public zorb::KOTAN_SmallPopupHost {
public:
    int getKOTANUIMode() override { return s_Mode; }
    qf::ui::ImageView* navBarDisabledImage() override { return &m_Grey; }
    float defaultBackgroundHeight() override { return 700.0f; }

    // Static, so a test can choose the mode without reaching the host object. It outlives each
    // test, which is why SetUp puts it back to 0.
    static inline int s_Mode = 0;
    qf::ui::ImageView m_Grey;
};

// Gives each test a fresh overlay whose main controller is a PopupHostRoot, and undoes the global
// factory and link opener afterwards so that nothing carries over to the next test.
class SmallPopups : public testing::Test {
public:
    void SetUp() override
    {
        PopupHostRoot::s_Mode = 0;
        zorb::ResetOverlayEntries();
        // The factory has to be in place before CheckKOTANUIViewController, since Host() below
        // relies on the main controller being a PopupHostRoot.
        zorb::SetOverlayFactory([]() -> zorb::IZorbOverlay* { return new PopupHostRoot; });
        zorb::CheckKOTANUIViewController();
        // Starts hidden, so a visible grey image later can only mean that a popup showed it.
        Host().m_Grey.setHidden(true);
    }
    void TearDown() override
    {
        // The dialog tests install an opener that captures the fixture, so it must go before the
        // fixture does.
        zorb::KOTAN_VeloraDisabledDialog::setLinkOpener({});
        zorb::ResetOverlayEntries();
        zorb::SetOverlayFactory(nullptr);
    }
    // Dereferences the cast without a check: call it only between SetUp and the reset in TearDown,
    // while the controller exists.
    static PopupHostRoot& Host() { return *dynamic_cast<PopupHostRoot*>(zorb::GetKOTANUIMainViewController()); }
    // The popup over the overlay as its opener puts it.
    template <class Popup>
    std::shared_ptr<Popup> Open()
    {
        auto popup = std::make_shared<Popup>();
        Host().m_View->addSubview(popup->view());
        // The frame is set before viewWillAppear because on a tablet that call stretches the
        // height from 240 to 700; the other way round, this line would undo the stretch.
        popup->view()->setFrame(MakeRect(20, 200, 280, 240));
        popup->viewWillAppear(false);
        return popup;
    }
    static std::string PopupTitle(const qf::ui::Button& button, qf::ui::ControlState state = qf::ui::ControlState::Normal)
    {
        return KOTAN_Utf8(button.titleForState(state));
    }

    // Only these two keys get a real text. The tests expect other keys to come back as their own
    // names, which shows which key a label or button asked for.
    zorb::test::KeyNameStrings m_Strings{{{"KOTAN_FRIENDS_BLOCK_USER_STR", "Block %USERNAME%?"},
                                          {"KOTAN_FRIENDS_REPORT_USER_STR", "Report %USERNAME% %USERNAME%"}}};
    zt::DataManagerHarness m_Data;
};

// Hears the popups' answers.
class Answers : public zorb::KOTAN_PopupBlockUserViewControllerDelegate,
                public zorb::KOTAN_PopupReportUserViewControllerDelegate,
                public zorb::KOTAN_PopupContactsPermissionViewControllerDelegate {
public:
    void blockUser() override { m_Heard.push_back("block"); }
    void reportUserWithMessage(const std::string& message) override { m_Heard.push_back("report '" + message + "'"); }
    void continueContactsPermission() override { m_Heard.push_back("continue"); }
    void cancelContactsPermission() override { m_Heard.push_back("cancel"); }
    // The answers in the order they came, so a test checks their number and order as well as their
    // content.
    std::vector<std::string> m_Heard;
};

TEST_F(SmallPopups, TheBlockPopupNamesTheUserAndBlockBlocksAndClosesWhileCancelOnlyCloses)
{
    auto answers = std::make_shared<Answers>();
    auto popup = Open<zorb::KOTAN_PopupBlockUserViewController>();
    popup->setDelegate(answers);
    popup->setUserName("Ann");
    // The name takes the place of the %USERNAME% mark in "Block %USERNAME%?".
    EXPECT_EQ(KOTAN_Utf8(popup->mTitleLblView()->text()), "Block Ann?");
    EXPECT_EQ(KOTAN_Utf8(popup->mMessageLblView()->text()), "KOTAN_FRIENDS_BLOCKING_A_USER_STR");
    EXPECT_EQ(PopupTitle(*popup->mBlockView(), qf::ui::ControlState::Highlighted), "KOTAN_FRIENDS_BLOCK_STR");
    EXPECT_EQ(PopupTitle(*popup->mCancelView()), "KOTAN_GMAIL_CANCEL_STR");
    popup->cancelPressed();
    // The popup object is still held here; closing only takes its view off the overlay.
    EXPECT_EQ(popup->view()->superview(), nullptr);
    EXPECT_TRUE(answers->m_Heard.empty());
    // A second popup is opened because the first has already left the screen. The shared listener
    // is still empty, so the final list holds the second popup's answer alone.
    popup = Open<zorb::KOTAN_PopupBlockUserViewController>();
    popup->setDelegate(answers);
    popup->blockPressed();
    EXPECT_EQ(popup->view()->superview(), nullptr);
    EXPECT_EQ(answers->m_Heard, (std::vector<std::string>{"block"}));
}

TEST_F(SmallPopups, TheReportPopupMovesUpOncePerKeyboardAndSendsTheCommentAsTyped)
{
    auto answers = std::make_shared<Answers>();
    auto popup = Open<zorb::KOTAN_PopupReportUserViewController>();
    popup->setDelegate(answers);
    popup->setUserName("Bo");
    // The report text carries the mark twice, so this fails if only the first one is replaced.
    EXPECT_EQ(KOTAN_Utf8(popup->mTitleLblView()->text()), "Report Bo Bo");
    // The top of the popup goes from 200 to 80, a lift of 120. The notice is posted twice on
    // purpose: a lift repeated for the second one would end at -40.
    const qf::ui::Rect keyboard = MakeRect(0, 264, 320, 216);
    qf::ui::Keyboard::post(qf::ui::KeyboardNotification::WillShow, keyboard);
    qf::ui::Keyboard::post(qf::ui::KeyboardNotification::WillShow, keyboard);
    EXPECT_EQ(popup->view()->frame().origin.y, 80);
    EXPECT_TRUE(popup->getMMovedUp());
    // Hiding is posted twice for the same reason: the first brings the popup back from 80 to 200,
    // and a second drop of 120 would leave it at 320.
    qf::ui::Keyboard::post(qf::ui::KeyboardNotification::WillHide, keyboard);
    qf::ui::Keyboard::post(qf::ui::KeyboardNotification::WillHide, keyboard);
    EXPECT_EQ(popup->view()->frame().origin.y, 200);
    // An empty comment goes as it is; each showing starts empty.
    popup->reportPressed();
    EXPECT_EQ(popup->view()->superview(), nullptr);
    popup = Open<zorb::KOTAN_PopupReportUserViewController>();
    popup->setDelegate(answers);
    popup->mReportText()->setText(zorb::KOTAN_ShownText("rude"));
    popup->reportPressed();
    // The first popup was sent without typing, hence the empty quotes; the second sends its own
    // text with nothing added.
    EXPECT_EQ(answers->m_Heard, (std::vector<std::string>{"report ''", "report 'rude'"}));
    // Gone from the screen, it no longer hears the keyboard.
    qf::ui::Keyboard::post(qf::ui::KeyboardNotification::WillShow, keyboard);
    // The variable keeps the closed popup alive, so one still listening would move to 80 here.
    EXPECT_EQ(popup->view()->frame().origin.y, 200);
}

TEST_F(SmallPopups, OnATabletTheReportPopupStaysForTheKeyboardAndEveryPopupGreysTheNavigationBar)
{
    // Set before Open, because the popup reads the mode while it appears.
    PopupHostRoot::s_Mode = 2;
    auto report = Open<zorb::KOTAN_PopupReportUserViewController>();
    EXPECT_FALSE(Host().m_Grey.isHidden());
    // Place and width stay as Open set them; only the height goes from 240 to the host's 700.
    EXPECT_EQ(report->view()->frame(), MakeRect(20, 200, 280, 700));
    qf::ui::Keyboard::post(qf::ui::KeyboardNotification::WillShow, MakeRect(0, 264, 320, 216));
    // On a phone the same notice would lift the popup to 80; in tablet mode it must stay at 200.
    EXPECT_EQ(report->view()->frame().origin.y, 200);
    report->cancelPressed();
    // Each popup is closed before the next one opens, because they share one grey image and its
    // state would otherwise not tell which popup set it.
    EXPECT_TRUE(Host().m_Grey.isHidden());
    auto block = Open<zorb::KOTAN_PopupBlockUserViewController>();
    EXPECT_FALSE(Host().m_Grey.isHidden());
    block->cancelPressed();
    EXPECT_TRUE(Host().m_Grey.isHidden());
    auto contacts = Open<zorb::KOTAN_PopupContactsPermissionViewController>();
    EXPECT_FALSE(Host().m_Grey.isHidden());
    contacts->noPressed();
    EXPECT_TRUE(Host().m_Grey.isHidden());
    // On a phone nothing is greyed.
    PopupHostRoot::s_Mode = 1;
    block = Open<zorb::KOTAN_PopupBlockUserViewController>();
    EXPECT_TRUE(Host().m_Grey.isHidden());
    // In mode 1 the height also stays at 240, so both halves of the tablet handling are skipped.
    EXPECT_EQ(block->view()->frame(), MakeRect(20, 200, 280, 240));
}

TEST_F(SmallPopups, TheContactsQuestionsNoCancelsAndYesContinuesAndBothClose)
{
    // This popup takes a plain pointer to its listener, so the listener is declared outside the
    // loop and outlives both popups.
    Answers answers;
    // No comes first and yes second, which gives the order of the expected list: cancel, then
    // continue.
    for (bool yes : {false, true}) {
        auto popup = Open<zorb::KOTAN_PopupContactsPermissionViewController>();
        popup->setDelegate(&answers);
        popup->setTitle("Contacts");
        popup->setMessage("May we?");
        EXPECT_EQ(KOTAN_Utf8(popup->mTitleLblView()->text()), "Contacts");
        EXPECT_EQ(PopupTitle(*popup->mYesView()), "KOTAN_FRIEND_CONTINUE_TO_ADD_FRIEND_YES_STR");
        EXPECT_EQ(PopupTitle(*popup->mNoView()), "KOTAN_FRIEND_CONTINUE_TO_ADD_FRIEND_NO_STR");
        yes ? popup->yesPressed() : popup->noPressed();
        EXPECT_EQ(popup->view()->superview(), nullptr);
    }
    EXPECT_EQ(answers.m_Heard, (std::vector<std::string>{"cancel", "continue"}));
}

TEST_F(SmallPopups, ATwoButtonRowHearsTheReportAndBlockPopupsAsTheirListener)
{
    // Stands for the screen behind the row: it records the row number with each answer, to show
    // that the row adds its own index path to what the popup told it.
    struct Screen : zorb::KOTAN_TwoBtnUserDescDelegate {
        void reportUserAtIndex(const qf::ui::IndexPath& path, const std::string& message) override
        {
            m_Heard.push_back("report " + std::to_string(path.row) + " " + message);
        }
        void blockUserAtIndex(const qf::ui::IndexPath& path) override { m_Heard.push_back("block " + std::to_string(path.row)); }
        std::vector<std::string> m_Heard;
    } screen;
    auto row = std::make_shared<zorb::KOTAN_TwoBtnUserDescriptionCell>();
    row->setMDelegate(&screen);
    // Section 0, row 3. The 3 differs from the default row 0, so a row that lost its path would be
    // noticed.
    row->setMIndexPath(qf::ui::IndexPath{0, 3});
    auto report = Open<zorb::KOTAN_PopupReportUserViewController>();
    // The row itself is the popup's listener and passes the answer on to its own delegate, the
    // screen.
    report->setDelegate(row);
    report->mReportText()->setText(zorb::KOTAN_ShownText("spam"));
    report->reportPressed();
    auto block = Open<zorb::KOTAN_PopupBlockUserViewController>();
    block->setDelegate(row);
    block->blockPressed();
    EXPECT_EQ(screen.m_Heard, (std::vector<std::string>{"report 3 spam", "block 3"}));
}

TEST_F(SmallPopups, TheNoticesTellTheirListenersAndTheMessagePopupSpins)
{
    // One listener for three notices. The strings differ, so a notice that calls the wrong
    // operation shows up in the list.
    struct Main : zorb::KOTAN_PopupRegSuccessViewControllerDelegate,
                  zorb::KOTAN_PopupRequiredSignInViewControllerDelegate,
                  zorb::KOTAN_PopupMessageDelegate {
        void regSuccessPopupDismissed() override { m_Heard.push_back("regSuccess"); }
        void signInButtonPressed() override { m_Heard.push_back("signIn"); }
        void popupDismissed() override { m_Heard.push_back("dismissed"); }
        void popupMessageClosePressed() override { m_Heard.push_back("messageClose"); }
        std::vector<std::string> m_Heard;
    } main;
    auto success = std::make_shared<zorb::KOTAN_PopupRegSuccessViewController>();
    // The label may not exist until the view is loaded, so a null pointer counts as an empty text
    // here.
    EXPECT_EQ(KOTAN_Utf8(success->mMessageLblView() ? success->mMessageLblView()->text() : qf::String()), "");
    // Asking for the view loads it, which creates the label with its default text; setMessage then
    // replaces that text.
    success->view();
    EXPECT_EQ(KOTAN_Utf8(success->mMessageLblView()->text()), "KOTAN_STRING_VELORA_ACCOUNT_CREATED_AND_LOGGEDIN_STR");
    success->setMessage("Made");
    success->setButton1Title("Start");
    EXPECT_EQ(KOTAN_Utf8(success->mMessageLblView()->text()), "Made");
    EXPECT_EQ(PopupTitle(*success->mButton1View()), "Start");
    success->setDelegate(&main);
    success->mButton1View()->touchesBegan(qf::ui::Touch{});
    // The touch above and this dismissal together must leave a single "regSuccess" in the list.
    success->dismissPopup();
    auto signIn = std::make_shared<zorb::KOTAN_PopupRequiredSignInViewController>();
    signIn->setDelegate(&main);
    signIn->setTitle("Sign in");
    EXPECT_EQ(KOTAN_Utf8(signIn->mTitleLblView()->text()), "Sign in");
    // Dismissing is not signing in: the list must get "dismissed" and no "signIn".
    signIn->dismissPopup();
    auto message = std::make_shared<zorb::KOTAN_PopupMessageViewController>();
    message->setMessage("Wait");
    EXPECT_TRUE(message->mActivityIndicatorView()->isAnimating());
    // Closing without a listener must pass quietly. Only the second close, after setDelegate, adds
    // "messageClose".
    message->closePressed();
    message->setDelegate(&main);
    message->closePressed();
    EXPECT_EQ(main.m_Heard, (std::vector<std::string>{"regSuccess", "dismissed", "messageClose"}));
}

// The dialog on screen, asked for its page.
class DisabledDialog : public SmallPopups {
public:
    // Runs the base set-up first, then puts the opener in place before the dialog exists, so that
    // no link can reach a real browser.
    void SetUp() override
    {
        SmallPopups::SetUp();
        zorb::KOTAN_VeloraDisabledDialog::setLinkOpener([this](const std::string& url) {
            m_Opened.push_back(url);
            return true;
        });
        m_Dialog = zorb::KOTAN_VeloraDisabledDialog::initFromNib(&m_Back);
        m_Dialog->viewWillAppear(false);
    }
    void TearDown() override
    {
        // The dialog goes first, while the overlay and the data harness it works with are still
        // there.
        m_Dialog.reset();
        SmallPopups::TearDown();
    }
    static void Explain(const std::string& html)
    {
        // Imitates the answer to the dialog's request: a notification whose dictionary holds the
        // page's HTML under the key the dialog reads.
        zorb::Value info = zorb::Value::MakeDictionary();
        info.SetText("fetchVeloraDisabledMessage", html);
        qf::NotificationCenter::defaultCenter().postNotification("DM_FETCH_VELORA_DISABLED_MSG", nullptr, info);
    }

    struct Back : zorb::KOTAN_VeloraDisabledDialogDelegate {
        void backToGamePressed() override { ++m_Pressed; }
        int m_Pressed = 0;
    } m_Back;
    std::vector<std::string> m_Opened;
    std::shared_ptr<zorb::KOTAN_VeloraDisabledDialog> m_Dialog;
};

TEST_F(DisabledDialog, ItAsksForTheExplanationOnShowingAndShowsItWithTheBackButton)
{
    // SetUp has already shown the dialog, so the last function the SDK was asked for is the
    // request for the page.
    EXPECT_EQ(m_Data.sdk.Functions().back(), "SBGetVeloraDisabledMessages");
    EXPECT_EQ(PopupTitle(*m_Dialog->mBackToGame()), "KOTAN_RETURN_RETURN_TO_GAME_STR");
    Explain("<p>The platform rests.</p>");
    // The text is compared without its tags, which shows that the HTML was parsed and not shown
    // raw.
    EXPECT_EQ(m_Dialog->mUserFeedbackText()->text(), "The platform rests.");
    EXPECT_EQ(m_Dialog->mUserFeedbackText()->baseAddress(), zorb::KOTAN_VeloraDisabledDialog::kPageBaseAddress);
    // Answered once: a second answer is not waited for.
    Explain("<p>Later</p>");
    EXPECT_EQ(m_Dialog->mUserFeedbackText()->text(), "The platform rests.");
    m_Dialog->backToGamePressed();
    EXPECT_EQ(m_Back.m_Pressed, 1);
    m_Dialog->resetDialogContent();
    EXPECT_EQ(m_Dialog->mUserFeedbackText()->text(), "");
}

TEST_F(DisabledDialog, AnEmptyExplanationKeepsThePageAndOneArrivingAfterLeavingIsIgnored)
{
    Explain("");
    EXPECT_EQ(m_Dialog->mUserFeedbackText()->text(), "");
    // Showing the dialog again makes it wait for an answer again, and closingView ends that wait.
    // Without the second showing, the late answer would be ignored merely because one had already
    // come.
    m_Dialog->viewWillAppear(false);
    m_Dialog->closingView();
    Explain("<p>Too late</p>");
    EXPECT_EQ(m_Dialog->mUserFeedbackText()->text(), "");
}

TEST_F(DisabledDialog, OnlyAWebLinkOfThePageLeavesForTheBrowserAndNothingOfTheApplicationOpens)
{
    // Five kinds of address: https, a local file, a relative one, HTTP in capitals and a script.
    // The capitals check that the scheme is matched whatever its case.
    Explain("<p><a href=\"https://help.example/off\">help</a> <a href=\"file:///etc/passwd\">file</a> "
            "<a href=\"kotan.m3g\">relative</a> <a href=\"HTTP://news.example/\">news</a> "
            "<a href=\"javascript:alert(1)\">script</a></p>");
    auto& page = *m_Dialog->mUserFeedbackText();
    // Stops the test if a link was not parsed, since the loop below would otherwise tap fewer
    // links than intended.
    ASSERT_EQ(page.links().size(), 5u);
    for (size_t i = 0; i < page.links().size(); ++i)
        EXPECT_FALSE(page.tapLink(i)) << page.links()[i].address;
    // The page never loads another page in place of the explanation.
    EXPECT_EQ(page.requestAddress(), zorb::KOTAN_VeloraDisabledDialog::kPageBaseAddress);
    // Only the two web links reach the opener, in page order and spelled as in the page, capitals
    // included.
    EXPECT_EQ(m_Opened, (std::vector<std::string>{"https://help.example/off", "HTTP://news.example/"}));
}

} // namespace
