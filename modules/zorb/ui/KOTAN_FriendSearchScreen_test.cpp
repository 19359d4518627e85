// The Friends screen's Add Friends tab: the network selection view's rows
// with and without the no-results row, the searches per network with
// results, without results and with a refused web-mail login, pending rows
// from the sent invitations, adding, the invitations through the composers
// and the permission texts.
#include "zorb/overlay/KOTAN_PopupMessageManager.h"
#include "zorb/overlay/KOTAN_RootControllerTestSupport.h"
#include "zorb/ui/KOTAN_CellClasses.h"
#include "zorb/ui/KOTAN_FriendAddInviteCell.h"
#include "zorb/ui/KOTAN_FriendsNetworkSelectionTableView.h"
#include "zorb/ui/KOTAN_FriendsViewController.h"
#include "zorb/ui/KOTAN_NativeFieldTestSupport.h"
#include "zorb/ui/KOTAN_TestStrings.h"
#include "zorb/ui/KOTAN_Texts.h"

#include "DataManagerHarness.h"
#include "viewkit/Button.h"
#include "viewkit/Composers.h"
#include "viewkit/Label.h"
#include "viewkit/TextField.h"
#include "viewkit/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using qf::ui::IndexPath;
using zorb::KOTAN_FriendsNetworkSelectionTableView;
using zorb::KOTAN_FriendsViewController;
using zorb::KOTAN_Utf8;
using zorb::SocialUser;
using zorb::Value;

// Records what the Friends screen asks of the main controller as texts in m_Calls. Tests look at
// the last entry, at the whole list for an exact order, or use called() when just the presence of
// an entry matters.
class SearchHostRoot : public zorb::test::RecordingRootController {
public:
    void showPopupRequiredSignIn() override { m_Calls.push_back("showPopupRequiredSignIn"); }
    void showContactsPermissionView(zorb::KOTAN_PopupContactsPermissionViewControllerDelegate*) override
    {
        m_Calls.push_back("showContactsPermissionView");
    }
    // The title and message arrive in calls separate from the one that shows the popup, so their
    // prefixes tell them apart in the list.
    void setContactsPermissionViewTitle(const std::string& title) override { m_Calls.push_back("title " + title); }
    void setContactsPermissionViewMessage(const std::string& message) override
    {
        m_Calls.push_back("message " + message);
    }
    void showGmailLoginView(zorb::KOTAN_GmailLoginViewControllerDelegate*) override
    {
        m_Calls.push_back("showGmailLoginView");
    }
    void closeGmailLoginView() override { m_Calls.push_back("closeGmailLoginView"); }
    void openSMSClient(const std::optional<std::string>& to, const std::optional<std::string>& text) override
    {
        // A missing value is written as "-" and an empty one as nothing. "email  Come", with two
        // spaces, therefore means an empty recipient was passed, not an absent one.
        m_Calls.push_back("sms " + to.value_or("-") + " " + text.value_or("-"));
    }
    void openEmailClient(const std::optional<std::string>& to, const std::optional<std::string>& text) override
    {
        m_Calls.push_back("email " + to.value_or("-") + " " + text.value_or("-"));
    }
    // Compares the whole entry, so a call recorded with arguments has to be given with them.
    bool called(const std::string& call) const { return std::count(m_Calls.begin(), m_Calls.end(), call) > 0; }
};

// Serves as both the mail and the text composer, with two switches for what the device can send.
// Composing does nothing, because the tests watch the host's openEmailClient and openSMSClient
// instead.
struct Composers : qf::ui::MailComposer, qf::ui::MessageComposer {
    bool mail = true;
    bool text = true;
    bool canSendMail() const override { return mail; }
    bool canSendText() const override { return text; }
    void compose(const qf::ui::MailMessage&, std::function<void(qf::ui::ComposeResult)>) override {}
    void compose(const qf::ui::TextMessage&, std::function<void(qf::ui::ComposeResult)>) override {}
};

// A sent invitation to the identity `id`, as the data layer archives it.
Value Invite(const std::string& id)
{
    SocialUser user;
    user.nodusId = id;
    return user.encodeWithCoder();
}

// Runs the Friends screen on its Add Friends tab with a recording host. A test starts a search or
// an invitation, plays the data layer's answers through m_Data, and then reads the rows, the
// telemetry lines and the popups. Requests and telemetry pile up over a test, so the looped cases
// clear them or count from a baseline.
class FriendSearchScreen : public testing::Test {
public:
    void SetUp() override
    {
        zorb::ResetOverlayEntries();
        // As the factory decides which overlay is made, it is set before the controller check that
        // Host() relies on.
        zorb::SetOverlayFactory([]() -> zorb::IZorbOverlay* { return new SearchHostRoot; });
        zorb::CheckKOTANUIViewController();
        zorb::RegisterKOTANCellClasses();
        SocialUser me;
        me.vnmobileUserId = "mme";
        // This name comes back as the USERNAME value of the invitation templates.
        me.username = "Meg";
        m_Data.sdk.currentUser = me;
        qf::ui::MailComposer::install(m_Composers);
        qf::ui::MessageComposer::install(m_Composers);
        // Writes an event as one line, "event key1:value1 key2:value2". A manual search gives
        // "80043 15:Manual Input 0:", where the second pair has key 0 and an empty value.
        KOTAN_FriendsViewController::setTelemetryRecorder(
            [this](int event, int key1, const std::string& value1, int key2, const std::string& value2) {
                m_Telemetry.push_back(std::to_string(event) + " " + std::to_string(key1) + ":" + value1 + " " +
                                      std::to_string(key2) + ":" + value2);
            });
        m_Screen = std::make_shared<KOTAN_FriendsViewController>();
        m_Screen->setRootControllerDelegate(&Host());
        // Called for its effect of loading the view, before the tables are given their frames.
        m_Screen->view();
        // Both tables get a full 320 by 480 area, since the tests fetch their rows by index path.
        m_Screen->mMainTableView()->setFrame(qf::ui::MakeRect(0, 0, 320, 480));
        Selection().mTableView()->setFrame(qf::ui::MakeRect(0, 0, 320, 480));
        m_Screen->showFriendFinder();
    }
    void TearDown() override
    {
        // The recorder is static and captures this fixture, so it must be gone before the fixture
        // is.
        KOTAN_FriendsViewController::setTelemetryRecorder({});
        // Released while the host and the popup manager it works with still exist.
        m_Screen.reset();
        // The installed composers are global, so they are taken out again for whatever test runs
        // next.
        qf::ui::MailComposer::install(nullptr);
        qf::ui::MessageComposer::install(nullptr);
        zorb::KOTAN_PopupMessageManager::freeSharedInstance();
        zorb::ResetOverlayEntries();
        zorb::SetOverlayFactory(nullptr);
    }
    static SearchHostRoot& Host() { return *dynamic_cast<SearchHostRoot*>(zorb::GetKOTANUIMainViewController()); }
    KOTAN_FriendsNetworkSelectionTableView& Selection() { return *m_Screen->getMNetworkView(); }

    // The search's answer and, for a logged-in user, the friend list and
    // the sent invitations that come with it; null `result`: the data layer
    // answered the search itself.
    void AnswerSearch(const char* result, const Value& invites = Value::MakeArray())
    {
        if (result)
            m_Data.manager().handleDataLayerCallCompleted("DL_FRIENDS_SEARCH_RETRIEVED", zt::Json(result));
        Value friends = Value::MakeDictionary();
        friends.Set("resultHas", Value::MakeArray());
        friends.Set("resultDontHave", Value::MakeArray());
        m_Data.manager().handleDataLayerCallCompleted("DL_FRIENDS_RETRIEVED", friends);
        m_Data.manager().handleDataLayerCallCompleted("DL_FRIENDS_SENT_INVITES_RETRIEVED", invites);
    }
    // One count per section. Sections 1 and 3 hold the people found on the platform and those
    // found outside it; sections 0 and 2 add a single row above a group that is not empty. Two
    // platform users and nobody else give {1, 2, 0, 0}.
    std::vector<int> Rows()
    {
        auto& table = *m_Screen->mMainTableView();
        std::vector<int> rows;
        for (int section = 0; section < table.numberOfSections(); ++section)
            rows.push_back(table.numberOfRowsInSection(section));
        return rows;
    }
    template <class Cell>
    Cell* SelectionCell(int row)
    {
        // A row of another type gives null, so asserting on the result also checks what kind of
        // row stands there.
        return dynamic_cast<Cell*>(Selection().mTableView()->cellForRowAtIndexPath(IndexPath{0, row}).get());
    }
    zorb::KOTAN_FriendAddInviteCell* ResultCell(int section, int row)
    {
        return dynamic_cast<zorb::KOTAN_FriendAddInviteCell*>(
            m_Screen->mMainTableView()->cellForRowAtIndexPath(IndexPath{section, row}).get());
    }
    // The platform search row's Go with `text` typed.
    void SearchPlatform(const std::string& text)
    {
        // The no-results row takes index 0 when shown and pushes the search row down to 1.
        auto* row = SelectionCell<zorb::KOTAN_FriendsNetworkVeloraCell>(Selection().getMShowNoResults() ? 1 : 0);
        ASSERT_TRUE(row);
        row->mSearchTextView()->setText(qf::StringFromCString(qf::CString(text.c_str())));
        row->searchBtnPressed();
    }
    std::string LastErrorMessage()
    {
        auto* popups = zorb::KOTAN_PopupMessageManager::getSharedInstance();
        // Gives the newest error's message, or an empty text without errors, so one comparison
        // covers both outcomes.
        return popups->hasErrors() ? KOTAN_Utf8(popups->errors().back()->messageLabel()->text()) : std::string();
    }
    int Sent(const std::string& function) const
    {
        int sent = 0;
        for (const auto& entry : m_Data.sdk.sent)
            sent += entry.function == function ? 1 : 0;
        return sent;
    }

    // Without a map the string keys show as their own names, which is why the tests compare
    // messages with names such as "KOTAN_STRING_GMAIL_AUTH_FAILED_STR".
    zorb::test::KeyNameStrings m_Strings;
    zt::DataManagerHarness m_Data;
    std::shared_ptr<Composers> m_Composers = std::make_shared<Composers>();
    std::vector<std::string> m_Telemetry;
    // Declared last, so it would be destroyed before the data layer, composers and telemetry list
    // above it, although TearDown has normally released it by then.
    std::shared_ptr<KOTAN_FriendsViewController> m_Screen;
};

// Who the rows call, by network: 1 search, 0/2/3 a network, 5 an invitation.
class RecordingSelectionListener : public zorb::KOTAN_FriendsNetworkSelectionViewDelegate {
public:
    // One text per callback in call order. The invitation row makes two calls for one press, first
    // "type 5" and then "email" or "sms".
    std::vector<std::string> calls;
    void inviteBySMS(const std::shared_ptr<zorb::KOTAN_SocialUserSearchResult>&) override { calls.push_back("sms"); }
    void inviteByEmail(const std::shared_ptr<zorb::KOTAN_SocialUserSearchResult>&) override { calls.push_back("email"); }
    void searchFriend(const std::string& text) override { calls.push_back("search " + text); }
    void connectToNetwork(int network) override { calls.push_back("network " + std::to_string(network)); }
    void setSearchNetworkType(int network) override { calls.push_back("type " + std::to_string(network)); }
    void networkSearchVeloraError() override { calls.push_back("refused"); }
};

// Guards against a press acting on the wrong network when the no-results row disappears under it.
// Removing that row shifts the others up by one, so a button that worked from its old index would
// reach its neighbour.
TEST_F(FriendSearchScreen, FiveRowsOrSixWithTheNoResultsRowAndEveryButtonKeepsItsNetworkWhenThatRowGoes)
{
    RecordingSelectionListener listener;
    Selection().setMDelegate(&listener);
    // Indexed by the row's position, 1 to 5, not by network number: position 4 is network 0. Entry
    // 0 is unused.
    const std::vector<std::string> byNetwork = {"", "search abc", "network 2", "network 3", "network 0",
                                                "type 5|email"};
    auto& table = *Selection().mTableView();
    // Each row's button pressed once: with the no-results row shown, the
    // first press (network `first`) takes it away and the later ones act
    // on the rows as they now stand.
    for (int first = 0; first <= 5; ++first) {
        // Round 0 starts without the no-results row. Rounds 1 to 5 show it and press the row at
        // position `first` before the others.
        const bool noResults = first > 0;
        Selection().showNoResultsFound(noResults);
        ASSERT_EQ(table.numberOfRowsInSection(0), noResults ? 6 : 5);
        if (noResults) {
            EXPECT_TRUE(SelectionCell<zorb::KOTAN_FriendsNetworkNoResultsCell>(0));
        }
        std::vector<int> order;
        // Round 3, for example, presses in the order 3, 1, 2, 4, 5, while round 0 goes straight
        // from 1 to 5.
        if (noResults)
            order.push_back(first);
        for (int network = 1; network <= 5; ++network)
            if (network != first)
                order.push_back(network);
        for (int network : order) {
            SCOPED_TRACE(testing::Message() << "first " << first << ", network " << network);
            // Worked out before each press, because the first press changes the table: position 3
            // is row 3 while the no-results row stands and row 2 once it is gone.
            const int row = Selection().getMShowNoResults() ? network : network - 1;
            listener.calls.clear();
            if (network == 1) {
                auto* cell = SelectionCell<zorb::KOTAN_FriendsNetworkVeloraCell>(row);
                ASSERT_TRUE(cell);
                cell->mSearchTextView()->setText(qf::StringFromCString(qf::CString("abc")));
                cell->searchBtnPressed();
            } else if (network == 5) {
                auto* cell = SelectionCell<zorb::KOTAN_FriendsNetworkVeloraInviteCell>(row);
                ASSERT_TRUE(cell);
                cell->inviteBtnPressed();
            } else {
                auto* cell = SelectionCell<zorb::KOTAN_FriendsNetworkCell>(row);
                ASSERT_TRUE(cell);
                cell->networkBtnPressed();
            }
            // Joins several callbacks with a bar, so the invitation's pair reads "type 5|email"
            // and a stray extra call would show up too.
            std::string heard;
            for (const std::string& call : listener.calls)
                heard += (heard.empty() ? "" : "|") + call;
            EXPECT_EQ(heard, byNetwork[network]);
            // The no-results row went away with the first touch.
            EXPECT_FALSE(Selection().getMShowNoResults());
            EXPECT_EQ(table.numberOfRowsInSection(0), 5);
        }
    }
    // A touch on a row only takes the no-results row away.
    Selection().showNoResultsFound(true);
    listener.calls.clear();
    // Touches the row itself, not its button, so the listener must hear nothing.
    Selection().didSelectRowAtIndexPath(*Selection().mTableView(), IndexPath{0, 2});
    EXPECT_EQ(Selection().mTableView()->numberOfRowsInSection(0), 5);
    EXPECT_TRUE(listener.calls.empty());
    // With SMS chosen the invitation goes by text message.
    auto* invite = SelectionCell<zorb::KOTAN_FriendsNetworkVeloraInviteCell>(4);
    ASSERT_TRUE(invite);
    invite->smsBtnPressed();
    invite->inviteBtnPressed();
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"type 5", "sms"}));
    // The listener is a local object, so the selection view gets its real delegate back before the
    // listener goes out of scope.
    Selection().setMDelegate(m_Screen.get());
}

// Covers the other way the no-results row can go: the search field gaining focus, without a button
// press.
TEST_F(FriendSearchScreen, StartingToTypeASearchTakesTheNoResultsRowAwayAndTheRowsKeepTheirNetworks)
{
    zorb::test::QuietNativeFields fields;
    auto window = std::make_shared<qf::ui::Window>(qf::ui::MakeRect(0, 0, 320, 480));
    // The screen is put in a window so that its field can become first responder.
    window->addSubview(m_Screen->view());
    Selection().showNoResultsFound(true);
    auto* search = SelectionCell<zorb::KOTAN_FriendsNetworkVeloraCell>(1);
    ASSERT_TRUE(search);
    ASSERT_TRUE(search->mSearchTextView()->becomeFirstResponder());
    EXPECT_FALSE(Selection().getMShowNoResults());
    EXPECT_EQ(Selection().mTableView()->numberOfRowsInSection(0), 5);
    RecordingSelectionListener listener;
    Selection().setMDelegate(&listener);
    // Index 1 was the search row a moment ago. With the no-results row gone it is the Facebook
    // row, and its button must report network 2.
    auto* facebook = SelectionCell<zorb::KOTAN_FriendsNetworkCell>(1);
    ASSERT_TRUE(facebook);
    facebook->networkBtnPressed();
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"network 2"}));
    Selection().setMDelegate(m_Screen.get());
    // Taken out again because the window is local to this test while the screen lives until
    // TearDown.
    m_Screen->view()->removeFromSuperview();
}

// The length is measured after trimming: "ab " is three characters as typed but two once trimmed,
// so it is refused, while "  ann  " leaves exactly three and is sent as "ann". An at sign switches
// the request from a user name to an address search.
TEST_F(FriendSearchScreen, ThePlatformSearchTakesThreeLettersOnceTrimmedAndAnAtSignMeansAnAddress)
{
    struct Case {
        const char* typed;
        const char* function;  // null: refused
        const char* key;
        const char* sent;
    };
    const Case cases[] = {
        {"ab ", nullptr, nullptr, nullptr},
        {" \t\n", nullptr, nullptr, nullptr},
        {"  ann  ", "SBSearchUser", "username", "ann"},
        {"ann@example.org", "SBSearchUsersByEmail", "emails", "ann@example.org"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        m_Data.sdk.sent.clear();
        m_Telemetry.clear();
        zorb::KOTAN_PopupMessageManager::getSharedInstance()->closePopupErrorMessage();
        SearchPlatform(c.typed);
        if (!c.function) {
            // The sum being 0 shows that neither kind of search left the device.
            EXPECT_EQ(Sent("SBSearchUser") + Sent("SBSearchUsersByEmail"), 0);
            EXPECT_EQ(LastErrorMessage(), "KOTAN_ERROR_SEARCH_STRING_RESTRICTIONS_STR");
            EXPECT_EQ(m_Screen->getMSearchState(), 0);
            continue;
        }
        const auto* sent = m_Data.sdk.Last(c.function);
        ASSERT_TRUE(sent);
        const Value* value = sent->arguments.Find(c.key);
        ASSERT_TRUE(value);
        // The user name travels as a text, the address as the first element of a list.
        EXPECT_EQ(value->IsArray() ? value->Elements().front().AsText() : value->AsText(), c.sent);
        EXPECT_EQ(m_Telemetry, (std::vector<std::string>{"80043 15:Manual Input 0:"}));
        EXPECT_TRUE(m_Screen->getMIsSearchingFriends());
        // Completes the search with nobody found, so the next case does not begin with one still
        // running.
        AnswerSearch(R"({"resultInKotan": [], "resultNotInKotan": []})");
    }
}

// Drives each network through its own steps up to the point where the search is running, then
// answers it and checks the shared outcome. With results the table shows and the tab state becomes
// 2. Without them the table stays hidden, the state is 0 and the selection view shows its
// no-results row.
TEST_F(FriendSearchScreen, SearchesPerNetworkShowTheirResultsOrTheNoResultsRow)
{
    struct Case {
        const char* name;
        int network;
        // null: the data layer answers by itself (the address book).
        const char* answer;
        std::vector<int> rows;
        bool results;
        const char* telemetry;
    };
    const Case cases[] = {
        {"platform", 1,
         R"({"resultInKotan": [{"mDisplayName": "Ann", "mNodusId": "n1"}, {"mDisplayName": "Bo", "mNodusId": "n2"}],
             "resultNotInKotan": []})",
         {1, 2, 0, 0}, true, "Manual Input"},
        {"facebook", 2,
         R"({"resultInKotan": [{"mDisplayName": "Ann", "mNodusId": "n1"}],
             "resultNotInKotan": [{"mDisplayName": "Cy", "mFriendStatus": 1, "mFacebookId": "7"}]})",
         {1, 1, 1, 1}, true, "Facebook"},
        {"web mail", 3,
         R"({"resultInKotan": [], "resultNotInKotan": [{"mDisplayName": "Di", "mFriendStatus": 1, "mEmail": "d@x"}]})",
         {0, 0, 1, 1}, true, "Google"},
        {"address book", 0, nullptr, {0, 0, 1, 1}, true, "Contacts"},
        {"platform, nobody", 1, R"({"resultInKotan": [], "resultNotInKotan": []})", {0, 0, 0, 0}, false,
         "Manual Input"},
    };
    // A contact with a phone number and no platform account. He is the one person the address book
    // search finds, hence one result in section 3.
    zorb::KOTAN_AddressBookPerson zed;
    zed.firstName = "Zed";
    zed.phones = {"+1555"};
    m_Data.sdk.addressBook = std::vector<zorb::KOTAN_AddressBookPerson>{zed};
    m_Data.sdk.fbLoggedIn = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The former case may have left the results showing, so the selection view is brought back
        // first.
        m_Screen->showFriendFinder();
        Host().m_Calls.clear();
        m_Telemetry.clear();
        switch (c.network) {
        case 1: SearchPlatform("ann"); break;
        case 2:
            m_Screen->connectToNetwork(2);
            ASSERT_TRUE(m_Data.sdk.Last("SBFBLogin"));
            // Even with Facebook marked as logged in, the screen asks for a login. The answer "1"
            // is what starts the friend search.
            m_Data.manager().handleDataLayerCallCompleted("DL_FB_LOGIN", Value::MakeText("1"));
            break;
        case 3:
            m_Screen->connectToNetwork(3);
            // Web mail needs two steps before a request: the permission popup is accepted, and
            // then the login view supplies the address and password.
            m_Screen->continueContactsPermission();
            ASSERT_TRUE(Host().called("showGmailLoginView"));
            m_Screen->gmailLoginDoneSelected("me@mail.example", "secret");
            EXPECT_TRUE(Host().called("closeGmailLoginView"));
            ASSERT_TRUE(m_Data.sdk.Last("SBGetGoogleContacts"));
            EXPECT_EQ(m_Data.sdk.Last("SBGetGoogleContacts")->arguments.TextOf("password"), "secret");
            break;
        case 0:
            m_Screen->connectToNetwork(0);
            // The address book needs the permission alone, with no login view after it.
            m_Screen->continueContactsPermission();
            break;
        }
        ASSERT_TRUE(m_Screen->getMIsSearchingFriends());
        AnswerSearch(c.answer);
        EXPECT_FALSE(m_Screen->getMIsSearchingFriends());
        // Comparing the whole list proves that a search is reported once, under its network's
        // name.
        EXPECT_EQ(m_Telemetry, (std::vector<std::string>{"80043 15:" + std::string(c.telemetry) + " 0:"}));
        EXPECT_EQ(m_Screen->getMSearchState(), c.results ? 1 : 0);
        EXPECT_EQ(m_Screen->mMainTableView()->isHidden(), !c.results);
        EXPECT_EQ(m_Screen->getEditBackTabState(), c.results ? 2 : 0);
        EXPECT_EQ(Selection().getMShowNoResults(), !c.results);
        // Row counts are compared just for shown results; otherwise the table is hidden.
        if (c.results) {
            EXPECT_EQ(Rows(), c.rows);
        } else {
            EXPECT_TRUE(SelectionCell<zorb::KOTAN_FriendsNetworkNoResultsCell>(0));
        }
    }
}

// A refused login is an error, not an empty search: the no-results row must stay away. The popup's
// button leads back to the permission popup with web mail still chosen as the network.
TEST_F(FriendSearchScreen, ARefusedWebMailLoginShowsItsErrorAndItsButtonAsksForTheLoginAgain)
{
    m_Screen->connectToNetwork(3);
    m_Screen->continueContactsPermission();
    m_Screen->gmailLoginDoneSelected("me@mail.example", "wrong");
    AnswerSearch(R"({"googleContactsError": "YES"})");
    EXPECT_EQ(LastErrorMessage(), "KOTAN_STRING_GMAIL_AUTH_FAILED_STR");
    EXPECT_EQ(m_Screen->getMSearchState(), 0);
    EXPECT_TRUE(m_Screen->mMainTableView()->isHidden());
    EXPECT_FALSE(Selection().getMShowNoResults());
    Host().m_Calls.clear();
    m_Screen->errorPopupClickedButtonAtIndex(0);
    // Being the last entry, the message shows that the popup's texts are set after it has been
    // asked for.
    EXPECT_EQ(Host().m_Calls.back(), "message KOTAN_FRIEND_PERMISSION_GOOGLE_STR");
    EXPECT_TRUE(Host().called("showContactsPermissionView"));
    EXPECT_EQ(m_Screen->getMSearchNetwork(), 3);
    // An empty user name or password is refused before any request.
    m_Data.sdk.sent.clear();
    Host().m_Calls.clear();
    m_Screen->gmailLoginDoneSelected("me@mail.example", "");
    EXPECT_EQ(LastErrorMessage(), "KOTAN_ERROR_USERNAME_PASSWORD_REQUIRED_STR");
    EXPECT_FALSE(m_Data.sdk.Last("SBGetGoogleContacts"));
    // The login view stays open, so the missing field can still be filled in.
    EXPECT_FALSE(Host().called("closeGmailLoginView"));
}

// The sent invitations are matched to search results by identity, and a match turns an addable
// person into a pending one. Afterwards an add is tried on the second person, refused first and
// accepted second.
TEST_F(FriendSearchScreen, APlatformUserWithASentInvitationShowsPendingAndAddingTurnsARowPending)
{
    SearchPlatform("ann");
    Value invites = Value::MakeArray();
    invites.Append(Invite("n1"));
    invites.Append(Invite("n3"));
    AnswerSearch(R"({"resultInKotan": [{"mDisplayName": "Ann", "mNodusId": "n1"},
                                       {"mDisplayName": "Bo", "mNodusId": "n2"},
                                       {"mDisplayName": "Cy", "mNodusId": "n3", "mFriendStatus": 3},
                                       {"mDisplayName": "Dee"}],
                     "resultNotInKotan": []})",
                 invites);
    // Refers to the screen's own platform group, so the statuses read after an add are the updated
    // ones.
    const auto& found = *m_Screen->getMSearchResults()[0];
    ASSERT_EQ(found.size(), 4u);
    std::vector<int> statuses;
    for (const auto& result : found)
        statuses.push_back(result->mFriendStatus);
    // Ann is invited and goes from 0 to 2, and Bo has no invitation. Cy is invited too but stays
    // 3, because a friend is not turned back into a pending one. Dee has no identity to match and
    // stays 0.
    EXPECT_EQ(statuses, (std::vector<int>{2, 0, 3, 0}));
    ASSERT_TRUE(ResultCell(1, 0));
    EXPECT_FALSE(ResultCell(1, 0)->mPendingBtnView()->isHidden());
    EXPECT_TRUE(ResultCell(1, 0)->mAddInviteBtnView()->isHidden());

    // The data layer answers "1" or "0".
    struct Case {
        const char* answer;
        bool added;
        int status;
    };
    // The refusal has to come first: it leaves the row addable for the second press. Once the row
    // is pending, a press no longer reaches the listener.
    for (const Case& c : {Case{"0", false, 0}, Case{"1", true, 2}}) {
        SCOPED_TRACE(c.answer);
        m_Telemetry.clear();
        auto* row = ResultCell(1, 1);
        ASSERT_TRUE(row);
        row->addInviteBtnPressed();
        ASSERT_TRUE(m_Data.sdk.Last("SBInviteFriend"));
        EXPECT_EQ(m_Data.sdk.Last("SBInviteFriend")->arguments.TextOf("nodusId"), "n2");
        EXPECT_EQ(m_Telemetry, (std::vector<std::string>{"80044 15:Manual Input 15:Velora User Invite"}));
        m_Data.manager().handleDataLayerCallCompleted("DL_ADD_FRIEND_FETCHED", Value::MakeText(c.answer));
        EXPECT_EQ(found[1]->mFriendStatus, c.status);
        // The row is fetched again, because the answer may have replaced the cell the press came
        // from.
        ASSERT_TRUE(ResultCell(1, 1));
        EXPECT_EQ(ResultCell(1, 1)->mPendingBtnView()->isHidden(), !c.added);
        EXPECT_EQ(zorb::KOTAN_PopupMessageManager::getSharedInstance()->hasErrors(), !c.added);
        zorb::KOTAN_PopupMessageManager::getSharedInstance()->closePopupErrorMessage();
    }
    // Without a logged-in user the add asks to sign in and sends nothing.
    m_Data.sdk.loggedIn = false;
    // Both adds above are in this count, so an unchanged number proves that the signed-out add
    // sent nothing.
    const int sent = Sent("SBInviteFriend");
    m_Screen->addFriend(IndexPath{1, 3}, *found[3]);
    EXPECT_EQ(Host().m_Calls.back(), "showPopupRequiredSignIn");
    EXPECT_EQ(Sent("SBInviteFriend"), sent);
}

// The answers come as texts, and "0" is a text with something in it, so testing for mere presence
// would take a refusal for a yes.
TEST_F(FriendSearchScreen, TheDataLayersTextAnswersAreReadAsTheYesOrNoTheySay)
{
    // A removal and a recommendation of the My Friends tab, as the data
    // layer answers them.
    struct Case {
        const char* answer;
        bool yes;
    };
    for (const Case& c : {Case{"1", true}, Case{"0", false}, Case{"", false}}) {
        SCOPED_TRACE(c.answer);
        auto* popups = zorb::KOTAN_PopupMessageManager::getSharedInstance();
        popups->closePopupErrorMessage();
        SocialUser friendOfMine;
        friendOfMine.nodusId = "f1";
        friendOfMine.vnmobileUserId = "mf1";
        Value has = Value::MakeArray();
        has.Append(friendOfMine.encodeWithCoder());
        Value friends = Value::MakeDictionary();
        friends.Set("resultHas", has);
        friends.Set("resultDontHave", Value::MakeArray());
        m_Screen->leftTabPressed(nullptr);
        m_Data.manager().handleDataLayerCallCompleted("DL_FRIENDS_RETRIEVED", friends);
        m_Data.manager().handleDataLayerCallCompleted("DL_FRIENDS_SENT_INVITES_RETRIEVED", Value::MakeArray());
        // A successful removal loads the friends again, which shows as one more request for the
        // sent invitations. A failed one raises an error and loads nothing.
        const int loads = Sent("SBGetPendingSentInvites");
        m_Screen->dismissPressed(IndexPath{1, 0});
        m_Data.manager().handleDataLayerCallCompleted("DL_DELETE_FRIEND_FETCHED", Value::MakeText(c.answer));
        EXPECT_EQ(Sent("SBGetPendingSentInvites"), loads + (c.yes ? 1 : 0));
        EXPECT_EQ(popups->hasErrors(), !c.yes);
        // Answers the reload that a successful removal starts, so the friend is back in section 1
        // before the recommendation is sent to the same row.
        m_Data.manager().handleDataLayerCallCompleted("DL_FRIENDS_RETRIEVED", friends);
        m_Data.manager().handleDataLayerCallCompleted("DL_FRIENDS_SENT_INVITES_RETRIEVED", Value::MakeArray());
        popups->closePopupErrorMessage();
        m_Screen->challengePressed(IndexPath{1, 0});
        m_Data.manager().handleDataLayerCallCompleted("DL_GET_IT_INVITE_SENT", Value::MakeText(c.answer));
        ASSERT_TRUE(popups->hasErrors());
        // A recommendation raises a popup for both answers, so its title is what tells success
        // from failure.
        EXPECT_EQ(KOTAN_Utf8(popups->errors().back()->titleLabel()->text()) == "KOTAN_FRIENDS_RECOMMEND_SENT_STR",
                  c.yes);
    }
}

// Checks the order of decisions behind an invitation. An address is preferred to a phone number,
// then the device must be able to send that kind of message, then the game's name must be known,
// and only then is the message template asked for.
TEST_F(FriendSearchScreen, InvitationsPreferMailThenTextAndNeedAComposerAndTheGameName)
{
    struct Case {
        const char* name;
        int network;
        const char* email;
        const char* mobile;
        bool canMail, canText;
        bool gameName;
        const char* templateText;
        const char* templateLabel;  // null: none asked for
        const char* composer;       // the composer opened, or null
        const char* error;          // the error popup's message, or null
    };
    const Case cases[] = {
        {"mail before text", 3, "d@x", "+1", true, true, true, "Join", "velora_invite_email", "email d@x Join", nullptr},
        {"text without mail", 0, "", "+1555", true, true, true, "Join", "velora_invite_sms", "sms +1555 Join", nullptr},
        {"no mail", 3, "d@x", "", false, true, true, "Join", nullptr, nullptr,
         "KOTAN_FRIENDS_EMAIL_ACCOUNT_NOT_SETUP_ON_DEVICE_STR"},
        {"no text", 0, "", "+1555", true, false, true, "Join", nullptr, nullptr,
         "KOTAN_FRIENDS_DEVICE_DOESNT_SUPPORT_TEXT_MSG_STR"},
        {"no game name", 3, "d@x", "", true, true, false, "Join", nullptr, nullptr, nullptr},
        {"empty template", 3, "d@x", "", true, true, true, "", "velora_invite_email", nullptr, nullptr},
        {"neither", 0, "", "", true, true, true, "Join", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Composers->mail = c.canMail;
        m_Composers->text = c.canText;
        // Without a name the invitation ends quietly, with neither a template request nor an error
        // popup.
        m_Data.sdk.gameName = c.gameName ? std::optional<std::string>("Zebtown") : std::nullopt;
        m_Data.sdk.sent.clear();
        m_Telemetry.clear();
        Host().m_Calls.clear();
        auto* popups = zorb::KOTAN_PopupMessageManager::getSharedInstance();
        popups->closePopupErrorMessage();
        m_Screen->setMSearchNetwork(c.network);
        zorb::KOTAN_SocialUserSearchResult contact;
        contact.mFriendStatus = 1;
        contact.mEmail = c.email;
        contact.mMobileNo = c.mobile;
        m_Screen->inviteFriend(IndexPath{3, 0}, contact);
        // The attempt is reported in every case, including those where no message can be sent.
        EXPECT_EQ(m_Telemetry, (std::vector<std::string>{"80044 15:" +
                                                         KOTAN_FriendsViewController::getSearchNetworkString(c.network) +
                                                         " 15:Other User Invite"}));
        const auto* asked = m_Data.sdk.Last("SBGetMessageTemplate");
        // The template request must exist exactly when the case names a label; a failure to send
        // has to be found before it.
        ASSERT_EQ(asked != nullptr, c.templateLabel != nullptr);
        if (asked) {
            EXPECT_EQ(asked->arguments.TextOf("label"), c.templateLabel);
            const Value* values = asked->arguments.Find("values");
            ASSERT_TRUE(values);
            // The player's name and the game's name are sent along as values for the template.
            EXPECT_EQ(values->TextOf("USERNAME"), "Meg");
            EXPECT_EQ(values->TextOf("GAMENAME"), "Zebtown");
            m_Data.manager().handleDataLayerCallCompleted("DL_GET_TEMPLATE_MESSAGE", Value::MakeText(c.templateText));
        }
        // Picks out the calls that open a composer, since m_Calls may hold others.
        std::vector<std::string> opened;
        for (const std::string& call : Host().m_Calls)
            if (call.rfind("email ", 0) == 0 || call.rfind("sms ", 0) == 0)
                opened.push_back(call);
        EXPECT_EQ(opened, c.composer ? std::vector<std::string>{c.composer} : std::vector<std::string>{});
        EXPECT_EQ(LastErrorMessage(), c.error ? c.error : "");
        // No loading popup may be left behind, whether the invitation went out or stopped early.
        EXPECT_FALSE(popups->popupMessageViewController());
    }
}

// The invitation row is not tied to a found person, so after the template arrives the mail client
// opens with an empty recipient. The Facebook part posts to a friend and then stays silent.
TEST_F(FriendSearchScreen, TheInvitationRowOpensTheComposerWithoutARecipientAndFacebookConfirmsNothing)
{
    auto* invite = SelectionCell<zorb::KOTAN_FriendsNetworkVeloraInviteCell>(4);
    ASSERT_TRUE(invite);
    invite->inviteBtnPressed();
    EXPECT_EQ(m_Screen->getMSearchNetwork(), 5);
    m_Data.manager().handleDataLayerCallCompleted("DL_GET_TEMPLATE_MESSAGE", Value::MakeText("Come"));
    EXPECT_EQ(Host().m_Calls.back(), "email  Come");

    // A successful and a failed post look alike to the player: no error and no message popup.
    for (bool posted : {true, false}) {
        SCOPED_TRACE(posted);
        m_Screen->setMSearchNetwork(2);
        zorb::KOTAN_SocialUserSearchResult friendOnFacebook;
        friendOnFacebook.mFriendStatus = 1;
        friendOnFacebook.mFacebookId = "77";
        m_Screen->inviteFriend(IndexPath{3, 0}, friendOnFacebook);
        ASSERT_TRUE(m_Data.sdk.Last("SBPublishStreamPostFriend"));
        m_Data.manager().handleDataLayerCallCompleted("DL_FACEBOOK_INVITE", Value::MakeBool(posted));
        auto* popups = zorb::KOTAN_PopupMessageManager::getSharedInstance();
        EXPECT_FALSE(popups->hasErrors());
        EXPECT_FALSE(popups->popupMessageViewController());
    }
}

// The server's two permission templates are fetched and kept, but the popup takes its title and
// message from the string table.
TEST_F(FriendSearchScreen, ThePermissionPopupShowsTheStringTableTextsWhateverTheServersTemplatesSaid)
{
    m_Screen->fetchPermissionTemplates();
    ASSERT_EQ(m_Data.sdk.Last("SBGetMessageTemplate")->arguments.TextOf("label"), "velora_access_contacts_permissions");
    // The underscore separates title from message, giving "Your book" and "May we?". The second
    // template has none, so all of it becomes the message.
    m_Data.manager().handleDataLayerCallCompleted("DL_GET_TEMPLATE_MESSAGE", Value::MakeText("Your book_May we?"));
    // The second template is requested once the first has been answered, so the two replies cannot
    // be mixed up.
    ASSERT_EQ(m_Data.sdk.Last("SBGetMessageTemplate")->arguments.TextOf("label"), "velora_access_gmail_permissions");
    m_Data.manager().handleDataLayerCallCompleted("DL_GET_TEMPLATE_MESSAGE", Value::MakeText("Only a message"));
    EXPECT_EQ(m_Screen->getMContactsAccessPermissionTitle(), "Your book");
    EXPECT_EQ(m_Screen->getMContactsAccessPermissionMessage(), "May we?");
    EXPECT_EQ(m_Screen->getMGmailAccessPermissionMessage(), "Only a message");
    struct Case {
        int network;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {0, {"showContactsPermissionView", "title KOTAN_FRIEND_PERMISSION_CONTACTS_TITLE_STR",
             "message KOTAN_FRIEND_PERMISSION_CONTACTS_STR"}},
        {3, {"showContactsPermissionView", "title KOTAN_FRIEND_PERMISSION_GOOGLE_TITLE_STR",
             "message KOTAN_FRIEND_PERMISSION_GOOGLE_STR"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.network);
        Host().m_Calls.clear();
        m_Screen->connectToNetwork(c.network);
        // The whole list is compared, which fixes the order: show the popup, then its title, then
        // its message.
        EXPECT_EQ(Host().m_Calls, c.calls);
    }
    // Declining lets the screen take touches again and searches nothing.
    Host().m_Calls.clear();
    m_Screen->cancelContactsPermission();
    // A single entry proves that declining opens no login view and no further popup.
    EXPECT_EQ(Host().m_Calls, (std::vector<std::string>{"enableButtonsAfterLoading"}));
}

// Coming back to the screen while results are showing repeats the search. For web mail this needs
// the address and password of the first login, since the player is not asked again.
TEST_F(FriendSearchScreen, ResumingWithResultsShownRunsTheLastSearchAgainWithItsPassword)
{
    m_Screen->connectToNetwork(3);
    m_Screen->continueContactsPermission();
    m_Screen->gmailLoginDoneSelected("me@mail.example", "secret");
    AnswerSearch(R"({"resultInKotan": [], "resultNotInKotan": [{"mDisplayName": "Di", "mFriendStatus": 1}]})");
    ASSERT_EQ(m_Screen->getMSearchState(), 1);
    // Emptied so that the request found below can only come from resuming.
    m_Data.sdk.sent.clear();
    m_Screen->resumingView();
    const auto* again = m_Data.sdk.Last("SBGetGoogleContacts");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->arguments.TextOf("username"), "me@mail.example");
    EXPECT_EQ(again->arguments.TextOf("password"), "secret");
    // The back tab returns to the selection view.
    AnswerSearch(R"({"resultInKotan": [], "resultNotInKotan": [{"mDisplayName": "Di", "mFriendStatus": 1}]})");
    // Going back hides the results and puts the search and tab states at 0, as before the search.
    m_Screen->editBackTabPressed(nullptr);
    EXPECT_EQ(m_Screen->getMSearchState(), 0);
    EXPECT_TRUE(m_Screen->mMainTableView()->isHidden());
    EXPECT_EQ(m_Screen->getEditBackTabState(), 0);
}

// Uses a screen of its own, because SetUp has already touched the fixture's selection table before
// opening the tab and would hide a choice view that starts out empty.
TEST_F(FriendSearchScreen, TheNetworkChoiceShowsItsRowsTheFirstTimeTheTabOpensIt)
{
    // Nothing has loaded this screen's choice before the tab does.
    auto screen = std::make_shared<KOTAN_FriendsViewController>();
    screen->setRootControllerDelegate(&Host());
    screen->view();
    screen->showFriendFinder();
    auto& table = *screen->getMNetworkView()->mTableView();
    // Five rows means the list without a no-results row, and the platform search has to be the
    // first of them.
    ASSERT_EQ(table.numberOfRowsInSection(0), 5);
    EXPECT_TRUE(dynamic_cast<zorb::KOTAN_FriendsNetworkVeloraCell*>(
        table.cellForRowAtIndexPath(qf::ui::IndexPath{0, 0}).get()));
}

} // namespace
