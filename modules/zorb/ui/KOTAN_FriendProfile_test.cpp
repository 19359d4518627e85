// Another user's profile: the compact and expanded cards of friends and
// strangers, removing a friend through its confirmation, the block and
// report results, the block or report popup that leaving or a reload
// closes, the games row's title, and the launch-error popup's get-it.
#include "zorb/core/BannerArchive.h"
#include "zorb/overlay/KOTAN_MyProfile.h"
#include "zorb/overlay/KOTAN_PopupMessageManager.h"
#include "zorb/overlay/KOTAN_RootControllerTestSupport.h"
#include "zorb/ui/KOTAN_CellClasses.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_PopupBlockUserViewController.h"
#include "zorb/ui/KOTAN_PopupReportUserViewController.h"
#include "zorb/ui/KOTAN_ProfileFriendViewController.h"
#include "zorb/ui/KOTAN_ProfileTestSdk.h"
#include "zorb/ui/KOTAN_TestStrings.h"
#include "zorb/ui/KOTAN_Texts.h"
#include "zorb/ui/UnderlinedLabel.h"
#include "zorb/wire/ContentRecordArchive.h"

#include "DataManagerHarness.h"
#include "qf/NotificationCenter.h"
#include "viewkit/Label.h"
#include "viewkit/TextField.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using qf::ui::IndexPath;
using zorb::KOTAN_MyProfile;
using zorb::KOTAN_ProfileFriendViewController;
using zorb::Value;

// Stands in for the main controller and writes the two ways of leaving the profile into the same
// m_Calls list the base class uses, so a test can compare plain texts in call order.
class FriendHostRoot : public zorb::test::RecordingRootController {
public:
    void goBackToPreviousScreen() override { m_Calls.push_back("goBackToPreviousScreen"); }
    void goToFriendsWithForceToMyFriends(bool force) override
    {
        // The flag becomes part of the text: a call with true reads
        // "goToFriendsWithForceToMyFriends true", which is what the tests expect after a removal
        // or a block.
        m_Calls.push_back(std::string("goToFriendsWithForceToMyFriends ") + (force ? "true" : "false"));
    }
};

KOTAN_MyProfile Person(const std::string& nodusId, int isFriend)
{
    KOTAN_MyProfile person;
    person.nodusId = nodusId;
    person.vnmobileUserId = "m" + nodusId;
    person.username = "user" + nodusId;
    person.is_friend = isFriend;
    person.email = nodusId + "@mail.example";
    person.lastLogin = 1781524800.0 - 3600.0; // an hour before the data layer's clock
    return person;
}

// Runs the real profile screen against a recording host and scripted SDKs. A test usually calls
// Show, presses something on the card or popup, answers the request through m_Data, and then looks
// at Navigation(), the popup manager and mPopupType. One screen serves all the cases of a test, so
// each case has to close its popups and the screen before the next begins.
class FriendProfile : public testing::Test {
public:
    void SetUp() override
    {
        zorb::ResetOverlayEntries();
        // The factory has to be in place before the controller check on the next line, because
        // that check is what makes Host() find a FriendHostRoot.
        zorb::SetOverlayFactory([]() -> zorb::IZorbOverlay* { return new FriendHostRoot; });
        zorb::CheckKOTANUIViewController();
        zorb::RegisterKOTANCellClasses();
        // The player has id "1", which none of the tests use for the person shown, so the profile
        // is always somebody else's.
        KOTAN_MyProfile me = Person("1", zorb::SocialFlagUnknown);
        m_Data.sdk.currentUser = me;
        m_Data.sdk.properties["MoreGamesURL"] = "https://games.example/more";
        // The profile SDK and the data layer's SDK are separate fakes and must agree on who the
        // player is.
        m_Sdk->m_CurrentUser = me;
        zorb::SetKOTANProfileSdk(m_Sdk);
        m_Screen = std::make_shared<KOTAN_ProfileFriendViewController>();
        m_Screen->setRootControllerDelegate(&Host());
        Host().m_View->addSubview(m_Screen->view());
    }
    void TearDown() override
    {
        // The screen goes first, while the SDK, the popup manager and the host it was given by
        // bare pointer still exist.
        m_Screen.reset();
        zorb::SetKOTANProfileSdk(nullptr);
        zorb::KOTAN_PopupMessageManager::freeSharedInstance();
        zorb::ResetOverlayEntries();
        zorb::SetOverlayFactory(nullptr);
    }
    // Valid between SetUp and the overlay reset in TearDown. Outside that span the cast has no
    // FriendHostRoot to find, and the result is dereferenced unchecked.
    static FriendHostRoot& Host() { return *dynamic_cast<FriendHostRoot*>(zorb::GetKOTANUIMainViewController()); }
    // The screens the main controller was asked to open.
    static std::vector<std::string> Navigation()
    {
        std::vector<std::string> calls;
        for (const std::string& call : Host().m_Calls)
            if (call.rfind("goTo", 0) == 0 || call.rfind("goBack", 0) == 0)
                calls.push_back(call);
        return calls;
    }

    // Opens the screen on `person`, whose profile the data layer returns.
    void Show(const KOTAN_MyProfile& person, bool expanded = true)
    {
        // The person is set before the screen appears and opens, and the profile answer is posted
        // last, as the reply to what opening asked for.
        m_Screen->setMCurrentUser(person);
        m_Screen->viewWillAppear(false);
        m_Screen->openingView();
        Value info = Value::MakeDictionary();
        // The notification carries the profile and the owned games under the names of the fetches.
        // The empty games list still leaves a games row below the card.
        info.Set("fetchUserProfile", person.toValue());
        info.Set("fetchOwnedGames", Value::MakeArray());
        qf::NotificationCenter::defaultCenter().postNotification("DM_PROFILE_DATA_RETRIEVED", nullptr, info);
        // A freshly opened screen shows the compact card, so one switch expands it. Passing false
        // lets a test look at the compact card first.
        if (expanded)
            m_Screen->switchLayout();
        // Forgets what opening recorded, so Navigation() reports just what the test itself causes.
        Host().m_Calls.clear();
    }
    std::shared_ptr<qf::ui::TableViewCell> Row(int row)
    {
        return m_Screen->mMainTableView()->cellForRowAtIndexPath(IndexPath{0, row});
    }
    zorb::KOTAN_ProfileFriendLinksCell& Card()
    {
        // The local pointer ends with this call, so the returned reference depends on the cell
        // having another owner. EXPECT is used because ASSERT cannot appear in a function that
        // returns a value.
        auto card = std::dynamic_pointer_cast<zorb::KOTAN_ProfileFriendLinksCell>(Row(0));
        EXPECT_TRUE(card);
        return *card;
    }
    float Height(int row) { return m_Screen->heightForRowAtIndexPath(*m_Screen->mMainTableView(), IndexPath{0, row}); }
    static zorb::KOTAN_PopupErrorMessageViewController* Popup()
    {
        // The manager hands out its current popup as const, but the tests have to press its
        // buttons.
        return const_cast<zorb::KOTAN_PopupErrorMessageViewController*>(
            zorb::KOTAN_PopupMessageManager::getSharedInstance()->current());
    }
    static std::string PopupMessage()
    {
        // "none" keeps a missing popup apart from one with an empty message when a comparison
        // fails.
        return Popup() ? zorb::KOTAN_Utf8(Popup()->messageLabel()->text()) : "none";
    }
    static void Press(const std::string& button)
    {
        // A missing popup ends this helper but not the calling test, which goes on to its own
        // checks. Names other than "first" and "second" dismiss the popup.
        ASSERT_TRUE(Popup());
        if (button == "first")
            Popup()->button1Pressed();
        else if (button == "second")
            Popup()->button2Pressed();
        else
            Popup()->dismissPopup();
    }
    int Sent(const std::string& function) const
    {
        int count = 0;
        for (const auto& sent : m_Data.sdk.sent)
            count += sent.function == function;
        return count;
    }

    zt::DataManagerHarness m_Data;
    // Keys listed here get a readable template, so the replacement of %USERNAME% or %GAMENAME% can
    // be checked. A key left out shows as its own name, which is why the block link is expected to
    // read "KOTAN_FRIENDS_BLOCK_STR".
    zorb::test::KeyNameStrings m_Strings{std::map<std::string, std::string>{
        {"KOTAN_FRIENDS_GAME_LIST_TITLE_STR", "Games of %USERNAME%"},
        {"KOTAN_FRIEND_REMOVE_CONFIRMATION_DESCRIPTION_STR", "Remove %USERNAME%?"},
        {"KOTAN_FRIEND_SENDING_BLOCK_STR", "%USERNAME% is blocked"},
        {"KOTAN_FRIEND_SENDING_REPORT_STR", "%USERNAME% is reported"},
        {"KOTAN_FRIENDS_LAUNCH_MANUALLY_STR", "Open %GAMENAME% by hand"}}};
    std::shared_ptr<zorb::test::ScriptedProfileSdk> m_Sdk = std::make_shared<zorb::test::ScriptedProfileSdk>();
    std::shared_ptr<KOTAN_ProfileFriendViewController> m_Screen;
};

// Walks the three friend flags through the compact and then the expanded card. An unknown relation
// has to look exactly like a stranger: height 150, the email alone and no remove link. A friend's
// card is 34 points higher, at 184, and lists the last login before the email.
TEST_F(FriendProfile, OnlyAFriendSeesTheLastLoginAndTheRemoveLinkOnAHigherExpandedCard)
{
    struct Case {
        int isFriend;
        bool removeLink;
        float expandedHeight;
        std::vector<std::string> facts;
    };
    // The expected labels come from the cell's own category table, so the test checks which facts
    // appear and in what order, not their wording.
    const std::string lastLogin = *zorb::KOTAN_ProfileBaseInfoCell::getCatString(11);
    const std::string email = *zorb::KOTAN_ProfileBaseInfoCell::getCatString(6);
    for (const Case& c : {Case{zorb::SocialFlagYes, true, 184, {lastLogin, email}},
                          Case{zorb::SocialFlagNo, false, 150, {email}},
                          Case{zorb::SocialFlagUnknown, false, 150, {email}}}) {
        SCOPED_TRACE(c.isFriend);
        Show(Person("7", c.isFriend), false);
        EXPECT_EQ(m_Screen->numberOfRowsInSection(*m_Screen->mMainTableView(), 0), 2);
        auto compact = Row(0);
        // The two casts together pin the compact card: it must not be the kind with links, and it
        // must still be a friend info cell.
        EXPECT_FALSE(std::dynamic_pointer_cast<zorb::KOTAN_ProfileFriendLinksCell>(compact));
        EXPECT_TRUE(std::dynamic_pointer_cast<zorb::KOTAN_ProfileFriendInfoCell>(compact));
        EXPECT_EQ(Height(0), 133);
        m_Screen->switchLayout();
        zorb::KOTAN_ProfileFriendLinksCell& card = Card();
        EXPECT_EQ(Height(0), c.expandedHeight);
        // The remove link belongs to this cell type, so the result of the cast tells whether the
        // card offers removal.
        EXPECT_EQ(dynamic_cast<zorb::KOTAN_ProfileFriendInfoExpandedCell*>(&card) != nullptr, c.removeLink);
        EXPECT_EQ(zorb::KOTAN_Utf8(card.mBlockBtn()->text()), "KOTAN_FRIENDS_BLOCK_STR");
        EXPECT_EQ(zorb::KOTAN_Utf8(card.mReportBtn()->text()), "KOTAN_FRIENDS_REPORT_STR");
        std::vector<std::string> facts;
        // Goes by the entry count instead of the size of the entry list, so just the facts in use
        // are compared.
        for (int i = 0; i < card.getMNumEntries(); ++i)
            facts.push_back(zorb::KOTAN_Utf8(card.mEntries()[static_cast<size_t>(i)]->mCategoryLbl()->text()));
        EXPECT_EQ(facts, c.facts);
        EXPECT_EQ(zorb::KOTAN_Utf8(card.mUserNameLbl()->text()), "user7");
        auto games = std::dynamic_pointer_cast<zorb::KOTAN_ProfileGamesCell>(Row(1));
        ASSERT_TRUE(games);
        EXPECT_EQ(zorb::KOTAN_Utf8(games->mTitleLbl()->text()), "Games of user7");
        // Closing lets the next case open on the compact card again, although this one left it
        // expanded.
        m_Screen->closingView();
    }
}

// Follows a removal from the card's link through the confirmation to the server's answer. The
// first button and a dismissal must send nothing. The second button sends the request: answer 212
// opens the friends list, while 213 raises an error and leaves the profile open.
TEST_F(FriendProfile, TheConfirmationsSecondButtonRemovesAndASuccessOpensTheOwnFriendsList)
{
    struct Case {
        const char* button;
        int answer; // the server's answer to the removal, 0 for none sent
        std::vector<std::string> navigation;
        bool errorShown;
    };
    for (const Case& c : {Case{"first", 0, {}, false}, Case{"dismiss", 0, {}, false},
                          Case{"second", 212, {"goToFriendsWithForceToMyFriends true"}, false},
                          Case{"second", 213, {}, true}}) {
        SCOPED_TRACE(std::string(c.button) + " " + std::to_string(c.answer));
        Show(Person("8", zorb::SocialFlagYes));
        auto* card = dynamic_cast<zorb::KOTAN_ProfileFriendInfoExpandedCell*>(&Card());
        ASSERT_TRUE(card);
        EXPECT_EQ(zorb::KOTAN_Utf8(card->mRemoveBtn()->text()), "KOTAN_FRIENDS_REMOVE_FRIEND_STR");
        // Earlier cases may have sent removals already, so the check below looks for exactly one
        // more than this count, or for no change.
        const int before = Sent("SBDeleteFriend");
        card->removePressed();
        EXPECT_EQ(PopupMessage(), "Remove user8?");
        Press(c.button);
        EXPECT_EQ(Sent("SBDeleteFriend"), before + (c.answer != 0 ? 1 : 0));
        if (c.answer != 0) {
            EXPECT_EQ(m_Data.sdk.Last("SBDeleteFriend")->arguments.TextOf("nodusId"), "8");
            // While the request is out the message popup is up, and the answer has to take it away
            // whether the removal worked or failed.
            EXPECT_TRUE(zorb::KOTAN_PopupMessageManager::getSharedInstance()->popupMessageViewController());
            m_Data.Answer(c.answer, m_Data.sdk.IdOf("SBDeleteFriend"));
            EXPECT_FALSE(zorb::KOTAN_PopupMessageManager::getSharedInstance()->popupMessageViewController());
        }
        EXPECT_EQ(Navigation(), c.navigation);
        EXPECT_EQ(zorb::KOTAN_PopupMessageManager::getSharedInstance()->hasErrors(), c.errorShown);
        // Whichever way the confirmation ended, its popup kind must be cleared, or a button of the
        // next popup could be read as an answer to the old one.
        EXPECT_EQ(m_Screen->mPopupType(), 0);
        m_Screen->closingView();
        // The error of a failed removal would otherwise still be standing when the test goes on.
        zorb::KOTAN_PopupMessageManager::getSharedInstance()->closePopupErrorMessage();
    }
}

// Takes a block and a report from the card's own popup to the server's success answer, 216 or 248.
// Pressing OK and dismissing the result must have the same effect. After a block that means
// leaving for the friends list; after a report the profile stays and nothing is navigated.
TEST_F(FriendProfile, OkAfterABlockOpensTheFriendsListWhileOkAfterAReportKeepsTheProfile)
{
    struct Case {
        const char* action;
        int answer;
        const char* button;
        const char* message;
        std::vector<std::string> navigation;
    };
    const std::vector<std::string> friends{"goToFriendsWithForceToMyFriends true"};
    for (const Case& c : {Case{"block", 216, "first", "user9 is blocked", friends},
                          Case{"block", 216, "dismiss", "user9 is blocked", friends},
                          Case{"report", 248, "first", "user9 is reported", {}},
                          Case{"report", 248, "dismiss", "user9 is reported", {}}}) {
        SCOPED_TRACE(std::string(c.action) + " " + c.button);
        Show(Person("9", zorb::SocialFlagNo));
        zorb::KOTAN_ProfileFriendLinksCell& card = Card();
        const bool block = std::string(c.action) == "block";
        if (block) {
            card.blockPressed();
            ASSERT_TRUE(card.popupBlockUserViewController());
            // The card opens the popup, but its view has to sit on the screen's view and not
            // inside the table row.
            EXPECT_EQ(card.popupBlockUserViewController()->view()->superview(), m_Screen->view().get());
            card.popupBlockUserViewController()->blockPressed();
            ASSERT_NE(m_Data.sdk.Last("SBBlockUser"), nullptr);
            EXPECT_EQ(m_Data.sdk.Last("SBBlockUser")->arguments.TextOf("nodusId"), "9");
            m_Data.Answer(c.answer, m_Data.sdk.IdOf("SBBlockUser"));
        } else {
            card.reportPressed();
            ASSERT_TRUE(card.popupReportUserViewController());
            // The typed words must come back unchanged as the request's "message" argument, next
            // to the reported person's id.
            card.popupReportUserViewController()->mReportText()->setText(zorb::KOTAN_ShownText("rude words"));
            card.popupReportUserViewController()->reportPressed();
            ASSERT_NE(m_Data.sdk.Last("SBReportUser"), nullptr);
            EXPECT_EQ(m_Data.sdk.Last("SBReportUser")->arguments.TextOf("nodusId"), "9");
            EXPECT_EQ(m_Data.sdk.Last("SBReportUser")->arguments.TextOf("message"), "rude words");
            m_Data.Answer(c.answer, m_Data.sdk.IdOf("SBReportUser"));
        }
        // The kind is set while the result popup stands, 1 for a block and 2 for a report, and it
        // decides what the button does. It has to be 0 again once the popup is closed.
        EXPECT_EQ(m_Screen->mPopupType(), block ? 1 : 2);
        EXPECT_EQ(PopupMessage(), c.message);
        Press(c.button);
        EXPECT_EQ(Navigation(), c.navigation);
        EXPECT_FALSE(zorb::KOTAN_PopupMessageManager::getSharedInstance()->hasErrors());
        EXPECT_EQ(m_Screen->mPopupType(), 0);
        m_Screen->closingView();
    }
}

// Calls the screen directly, without the card's popups, and answers with the failure codes 217 and
// 249. The error text itself is not pinned down; the test just rules out the two success messages
// and any navigation.
TEST_F(FriendProfile, AFailedBlockOrReportShowsTheGenericErrorAndTheScreenStays)
{
    for (const char* action : {"block", "report"}) {
        SCOPED_TRACE(action);
        Show(Person("9", zorb::SocialFlagYes));
        if (std::string(action) == "block") {
            m_Screen->blockFriend();
            m_Data.Answer(217, m_Data.sdk.IdOf("SBBlockUser"));
        } else {
            m_Screen->reportFriendWithMessage("");
            m_Data.Answer(249, m_Data.sdk.IdOf("SBReportUser"));
        }
        EXPECT_TRUE(zorb::KOTAN_PopupMessageManager::getSharedInstance()->hasErrors());
        EXPECT_NE(PopupMessage(), "user9 is blocked");
        EXPECT_NE(PopupMessage(), "user9 is reported");
        EXPECT_TRUE(Navigation().empty());
        // Clears the error between the two passes, so hasErrors() in the second cannot be
        // satisfied by the first.
        zorb::KOTAN_PopupMessageManager::getSharedInstance()->closePopupErrorMessage();
        m_Screen->closingView();
    }
}

// Opens the block or report popup and then disturbs the screen in four ways: leaving, a banner
// arriving, the screen appearing again, and a plain update. In each case the popup's view must be
// off the screen and the card must have let go of its controller.
TEST_F(FriendProfile, LeavingOrAnyReloadClosesAnOpenBlockOrReportPopup)
{
    struct Case {
        const char* popup;
        const char* event;
    };
    // A selection, not the full cross product: leaving and the banner run with both popups,
    // appearing again with the block popup alone, and the update with the report popup alone.
    const Case cases[] = {{"block", "leave"},  {"report", "leave"},  {"block", "banner"},
                          {"report", "banner"}, {"block", "appear"}, {"report", "reload"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.popup) + " " + c.event);
        Show(Person("5", zorb::SocialFlagYes));
        zorb::KOTAN_ProfileFriendLinksCell& card = Card();
        const bool report = std::string(c.popup) == "report";
        // The base type lets both popups share the checks below. Holding the pointer here also
        // keeps the controller alive after the card drops it, so its view can still be examined.
        std::shared_ptr<qf::ui::ViewController> popup;
        if (report) {
            card.reportPressed();
            popup = card.popupReportUserViewController();
        } else {
            card.blockPressed();
            popup = card.popupBlockUserViewController();
        }
        ASSERT_TRUE(popup);
        ASSERT_NE(popup->view()->superview(), nullptr);
        const std::string event = c.event;
        if (event == "leave") {
            m_Screen->closingView();
        } else if (event == "banner") {
            // One banner adds a third row below the card and the games row, at index 2 and 60
            // points high. That proves the table really was reloaded.
            Value list = Value::MakeArray();
            zorb::Banner banner;
            banner.m_iBannerId = 3;
            list.Append(zorb::ArchiveBanner(banner));
            m_Data.manager().handleDataLayerCallCompleted("DL_BANNER_RETRIEVED", list);
            EXPECT_EQ(m_Screen->numberOfRowsInSection(*m_Screen->mMainTableView(), 0), 3);
            EXPECT_EQ(Height(2), 60);
        } else if (event == "appear") {
            m_Screen->viewWillAppear(false);
        } else {
            m_Screen->updateView();
        }
        EXPECT_EQ(popup->view()->superview(), nullptr);
        EXPECT_FALSE(card.popupBlockUserViewController());
        EXPECT_FALSE(card.popupReportUserViewController());
        if (report) {
            // The closed form no longer follows the keyboard.
            auto form = std::static_pointer_cast<zorb::KOTAN_PopupReportUserViewController>(popup);
            // The keyboard frame starts at 264 and is 216 high, so it ends at 480. A form still
            // listening would move up for it.
            qf::ui::Keyboard::post(qf::ui::KeyboardNotification::WillShow, qf::ui::MakeRect(0, 264, 320, 216));
            EXPECT_FALSE(form->getMMovedUp());
        }
        // The "leave" case has closed the screen already as its event.
        if (event != "leave")
            m_Screen->closingView();
    }
}

// The first button of the launch-error popup must open the store page even when another kind of
// popup was answered just before. A leftover popup kind would send the press to the report or
// removal handling instead.
TEST_F(FriendProfile, TheLaunchErrorPopupsGetItOpensTheStorePageWhateverPopupCameBefore)
{
    struct Case {
        const char* before;
    };
    for (const Case& c : {Case{"nothing"}, Case{"a report answered"}, Case{"a removal cancelled"}}) {
        SCOPED_TRACE(c.before);
        Show(Person("6", zorb::SocialFlagYes));
        const std::string before = c.before;
        if (before == "a report answered") {
            m_Screen->reportFriendWithMessage("x");
            m_Data.Answer(248, m_Data.sdk.IdOf("SBReportUser"));
            Press("first");
        } else if (before == "a removal cancelled") {
            // The first button of the removal confirmation is the cancelling one, so no request
            // goes out here.
            m_Screen->removeFriend();
            Press("first");
        }
        EXPECT_EQ(m_Screen->mPopupType(), 0);
        // Removes calls made while opening the profile, so the list compared below holds the store
        // link alone.
        m_Sdk->m_Calls.clear();
        // The first number ends up in the link as p=55. The second does not appear in the address.
        m_Screen->showLaunchErrorPopup(55, 9);
        EXPECT_EQ(PopupMessage(), "Open Zebtown by hand");
        Press("first");
        EXPECT_EQ(m_Sdk->m_Calls, (std::vector<std::string>{
                                      "open https://games.example/more?ep=mg&p=55&mc=VELORA_CH_NowPlaying&u1=Velora_NowPlaying"}));
        EXPECT_FALSE(zorb::KOTAN_PopupMessageManager::getSharedInstance()->hasErrors());
        EXPECT_TRUE(Navigation().empty());
        EXPECT_EQ(m_Screen->mPopupType(), 0);
        m_Screen->closingView();
    }
}

// Cancels while a request is still unanswered, once for the profile itself and once for a removal.
// Both must send a network cancel and go back one screen.
TEST_F(FriendProfile, CancellingTheLoadingPopupAbandonsTheRequestsAndGoesBack)
{
    for (const char* stage : {"profile", "removal"}) {
        SCOPED_TRACE(stage);
        if (std::string(stage) == "profile") {
            // Opens the screen by hand because Show would also post the profile answer, and then
            // nothing would be left to cancel.
            m_Screen->setMCurrentUser(Person("4", zorb::SocialFlagYes));
            m_Screen->viewWillAppear(false);
            m_Screen->openingView();
        } else {
            Show(Person("4", zorb::SocialFlagYes));
            // Skips the confirmation popup and starts the removal request directly.
            m_Screen->confirmRemoveFriend();
        }
        Host().m_Calls.clear();
        m_Screen->resultsLoadingCancelled();
        EXPECT_NE(m_Data.sdk.Last("SBCancelNetworkRequest"), nullptr);
        EXPECT_EQ(Navigation(), std::vector<std::string>{"goBackToPreviousScreen"});
        Host().m_Calls.clear();
        // An answer that still comes changes nothing.
        Value answer = Value::MakeDictionary();
        // "1" reports a successful removal, which normally opens the friends list. After the
        // cancel it must not navigate.
        answer.SetText("deleteFriend:", "1");
        qf::NotificationCenter::defaultCenter().postNotification("DM_DELETE_FRIEND_FETCHED", nullptr, answer);
        EXPECT_TRUE(Navigation().empty());
        m_Screen->closingView();
    }
}

} // namespace
