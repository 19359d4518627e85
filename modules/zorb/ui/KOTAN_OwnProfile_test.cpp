// The own profile screen: the card's two heights, the rows with and without
// a banner and the banner that comes after back was pressed, the games in
// their order with the more-games tile, the loading popup cancelled while
// the profile or a document loads, the documents, the banner's telemetry,
// logging out, the frames of the following mode, and the settings' working
// copy that never carries the typed password.
#include "zorb/core/BannerArchive.h"
#include "zorb/overlay/KOTAN_MyProfile.h"
#include "zorb/overlay/KOTAN_PopupMessageManager.h"
#include "zorb/overlay/KOTAN_RootControllerTestSupport.h"
#include "zorb/overlay/KOTAN_UniversalUtilities.h"
#include "zorb/ui/HTMLDocumentViewController.h"
#include "zorb/ui/KOTAN_CellClasses.h"
#include "zorb/ui/KOTAN_FRAFeedCell.h"
#include "zorb/ui/KOTAN_ProfileTestSdk.h"
#include "zorb/ui/KOTAN_ProfileViewController.h"
#include "zorb/ui/KOTAN_TestStrings.h"
#include "zorb/ui/KOTAN_Texts.h"
#include "zorb/wire/ContentRecordArchive.h"

#include "DataManagerHarness.h"
#include "qf/NotificationCenter.h"
#include "viewkit/Label.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using qf::ui::IndexPath;
using zorb::GameInfo;
using zorb::KOTAN_MyProfile;
using zorb::KOTAN_ProfileViewController;
using zorb::Value;

// Adds to the recording controller the calls that these tests compare. They land in m_Calls in the
// order they were made, so a test that cares about one step clears the list just before it.
class ProfileHostRoot : public zorb::test::RecordingRootController {
public:
    void goBackToPreviousScreen() override { m_Calls.push_back("goBackToPreviousScreen"); }
    void goToProfileSettings(const KOTAN_MyProfile* profile) override
    {
        // Records the profile's id after the call's name, or "none" for a null profile, so a test
        // sees which profile was handed over.
        m_Calls.push_back("goToProfileSettings " + (profile ? profile->nodusId : std::string("none")));
    }
    void hideCellFriendsBlank() override { m_Calls.push_back("hideCellFriendsBlank"); }
    int getKOTANUIMode() override { return s_Mode; }
    // Static because the factory makes a new host for each SetUp and a test sets the mode without
    // holding one. It outlives the host, so SetUp and TearDown both put it back to 0.
    static inline int s_Mode = 0;
};

GameInfo Game(int sellId, int productId)
{
    GameInfo game;
    game.m_sellId = sellId;
    game.m_productId = productId;
    return game;
}

// The id decides whose profile it is: "1" is the signed-in user of the fixture, any other id is
// somebody else's.
KOTAN_MyProfile Profile(const std::string& nodusId, const std::string& mobileId)
{
    KOTAN_MyProfile profile;
    profile.nodusId = nodusId;
    profile.vnmobileUserId = mobileId;
    profile.username = "user" + nodusId;
    return profile;
}

class OwnProfile : public testing::Test {
public:
    // Tests that loop over cases call this themselves, the first time directly after the
    // framework's own call. It must therefore bear running twice in a row, which is why it resets
    // the overlay entries and makes a new screen.
    void SetUp() override
    {
        ProfileHostRoot::s_Mode = 0;
        zorb::ResetOverlayEntries();
        // The factory has to be in place before CheckKOTANUIViewController, since Host casts the
        // main controller to the type made here.
        zorb::SetOverlayFactory([]() -> zorb::IZorbOverlay* { return new ProfileHostRoot; });
        zorb::CheckKOTANUIViewController();
        zorb::RegisterKOTANCellClasses();
        m_Me = Profile("1", "m1");
        // The same user goes to the data layer and to the profile's interface, so that both agree
        // on who is signed in.
        m_Data.sdk.currentUser = m_Me;
        // The launch error test expects its opened addresses to begin with this property's value.
        m_Data.sdk.properties["MoreGamesURL"] = "https://games.example/more";
        m_Sdk->m_CurrentUser = m_Me;
        zorb::SetKOTANProfileSdk(m_Sdk);
        // The orientation lives in a shared instance, so it is kept here for TearDown to put back
        // after a test has turned the device.
        m_Orientation = zorb::KOTAN_UniversalUtilities::sharedInstance()->getOrientation();
        m_Screen = std::make_shared<KOTAN_ProfileViewController>();
        m_Screen->setRootControllerDelegate(&Host());
        Host().m_View->addSubview(m_Screen->view());
    }
    void TearDown() override
    {
        zorb::KOTAN_UniversalUtilities::sharedInstance()->setOrientation(m_Orientation);
        // The screen was given the host as a plain pointer, so it goes first, while the host still
        // exists.
        m_Screen.reset();
        zorb::SetKOTANProfileSdk(nullptr);
        zorb::KOTAN_PopupMessageManager::freeSharedInstance();
        zorb::ResetOverlayEntries();
        zorb::SetOverlayFactory(nullptr);
        ProfileHostRoot::s_Mode = 0;
    }
    // Needs the main controller that SetUp made through the factory; the result of the cast is
    // used without a check.
    static ProfileHostRoot& Host() { return *dynamic_cast<ProfileHostRoot*>(zorb::GetKOTANUIMainViewController()); }

    // Also used to reopen the screen after closingView. It sends no answer, so the state right
    // after it is that of a screen still waiting for its profile.
    void Open()
    {
        m_Screen->viewWillAppear(false);
        m_Screen->openingView();
    }
    // Stands in for the data layer's answer by posting its notification with the profile and the
    // owned games. The list keeps the order given, which the sorting test relies on.
    void AnswerProfile(const KOTAN_MyProfile& shown, const std::vector<GameInfo>& games)
    {
        Value info = Value::MakeDictionary();
        info.Set("fetchUserProfile", shown.toValue());
        Value list = Value::MakeArray();
        for (const GameInfo& game : games)
            list.Append(zorb::ArchiveGameInfo(game));
        info.Set("fetchOwnedGames", list);
        qf::NotificationCenter::defaultCenter().postNotification("DM_PROFILE_DATA_RETRIEVED", nullptr, info);
    }
    // Goes through the data manager as a finished call. An empty vector is still an answer, one
    // that holds no banner.
    void AnswerBanners(const std::vector<zorb::Banner>& banners)
    {
        Value list = Value::MakeArray();
        for (const zorb::Banner& banner : banners)
            list.Append(zorb::ArchiveBanner(banner));
        m_Data.manager().handleDataLayerCallCompleted("DL_BANNER_RETRIEVED", list);
    }
    void AnswerDocument(const std::string& html)
    {
        m_Data.manager().handleDataLayerCallCompleted("DL_FETCH_HTML_DOCUMENT", Value::MakeText(html));
    }
    // Each row's cell class and height, as the table lays them out.
    std::vector<std::pair<std::string, float>> Rows()
    {
        auto& table = *m_Screen->mMainTableView();
        // Reloading first makes the row count follow the screen's present state and not an earlier
        // layout.
        table.reloadData();
        std::vector<std::pair<std::string, float>> rows;
        for (int row = 0; row < table.numberOfRowsInSection(0); ++row) {
            // The cells are asked of the controller and not of the table, so rows outside the
            // visible part are listed too.
            const auto cell = std::dynamic_pointer_cast<zorb::KOTAN_TableViewCell>(
                m_Screen->cellForRowAtIndexPath(table, IndexPath{0, row}));
            // The expanded card is tried before the plain one, so a cell that is both gets the
            // narrower name. "none" stands for a null cell as well as for one of an unrelated
            // class.
            std::string name = !cell ? "none"
                               : std::dynamic_pointer_cast<zorb::KOTAN_ProfileInfoExpandedCell>(cell) ? "expanded card"
                               : std::dynamic_pointer_cast<zorb::KOTAN_ProfileInfoCell>(cell)         ? "card"
                               : std::dynamic_pointer_cast<zorb::KOTAN_ProfileGamesCell>(cell)        ? "games"
                               : std::dynamic_pointer_cast<zorb::KOTAN_FeedBannerCell>(cell)          ? "banner"
                               : std::dynamic_pointer_cast<zorb::KOTAN_ProfileTermsAndPolicyCell>(cell) ? "terms"
                                                                                                          : "other";
            rows.emplace_back(name, m_Screen->heightForRowAtIndexPath(table, IndexPath{0, row}));
        }
        return rows;
    }
    // Writes each game as sellId/productId, such as "30/3". A list not yet loaded reads as empty
    // here, so a test that needs the difference asks mGames itself.
    std::vector<std::string> GameIds() const
    {
        std::vector<std::string> ids;
        for (const GameInfo& game : m_Screen->mGames().value_or(std::vector<GameInfo>{}))
            ids.push_back(std::to_string(game.m_sellId) + "/" + std::to_string(game.m_productId));
        return ids;
    }
    // Gives the text of the current popup, or "none" without one. As the strings mostly come back
    // as their keys, an expected message is usually a key.
    std::string ErrorMessage() const
    {
        const auto* popup = zorb::KOTAN_PopupMessageManager::getSharedInstance()->current();
        return popup ? zorb::KOTAN_Utf8(popup->messageLabel()->text()) : "none";
    }

    zt::DataManagerHarness m_Data;
    // One key gets a real text because its placeholder has to be seen filled in; the messages the
    // other tests expect are the bare keys.
    zorb::test::KeyNameStrings m_Strings{
        std::map<std::string, std::string>{{"KOTAN_FRIENDS_LAUNCH_MANUALLY_STR", "Open %GAMENAME% by hand"}}};
    std::shared_ptr<zorb::test::ScriptedProfileSdk> m_Sdk = std::make_shared<zorb::test::ScriptedProfileSdk>();
    std::shared_ptr<KOTAN_ProfileViewController> m_Screen;
    KOTAN_MyProfile m_Me;
    int m_Orientation = 1;
};

// The id and the productid in the link both come back in the expected telemetry: banner 40 gives
// 17:40 and this link gives 12:77.
zorb::Banner ProfileBanner(int id)
{
    zorb::Banner banner;
    banner.m_iBannerId = id;
    banner.m_URL = "https://store.example/item?productid=77&x=1";
    return banner;
}

TEST_F(OwnProfile, TheCardIsExpandedOnEveryOpeningAndTheLayoutButtonSwitchesIt)
{
    Open();
    AnswerProfile(m_Me, {});
    EXPECT_EQ(Rows().front(), std::make_pair(std::string("expanded card"), 165.0f));
    m_Screen->switchLayout();
    EXPECT_EQ(Rows().front(), std::make_pair(std::string("card"), 150.0f));
    m_Screen->switchLayout();
    EXPECT_EQ(Rows().front(), std::make_pair(std::string("expanded card"), 165.0f));
    // This third switch closes the screen with the plain card showing, so the expanded card after
    // reopening proves that the choice is not kept.
    m_Screen->switchLayout();
    m_Screen->closingView();
    Open();
    EXPECT_EQ(Rows().front(), std::make_pair(std::string("expanded card"), 165.0f));
}

// Follows the table from the opening through the profile's answer to the banner's. The banner is
// asked for by the type of the shown profile, 11 for the own and 12 for another's, and its row
// goes between games and terms.
TEST_F(OwnProfile, TheRowsGainTheBannerOfTheProfilesTypeUnlessBackWasPressedBeforeIt)
{
    using Rows_ = std::vector<std::pair<std::string, float>>;
    struct Case {
        const char* name;
        bool own;
        // Back is pressed after the banner was asked for but before its answer, so the request is
        // still seen and only the row stays away.
        bool backFirst;
        int banners;
        double bannerType;
        Rows_ rows;
    };
    // The own profile's games row holds the more-games tile (139 points).
    const Case cases[] = {
        {"own, no banner", true, false, 0, 11, {{"expanded card", 165}, {"games", 139}, {"terms", 80}}},
        {"own, a banner", true, false, 1, 11,
         {{"expanded card", 165}, {"games", 139}, {"banner", 60}, {"terms", 80}}},
        {"another's, a banner", false, false, 2, 12,
         {{"expanded card", 165}, {"games", 45}, {"banner", 60}, {"terms", 80}}},
        {"own, back before the banner", true, true, 1, 11, {{"expanded card", 165}, {"games", 139}, {"terms", 80}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Open();
        // Before the profile's answer the games row has no tiles and is 45 points high; the own
        // profile's more-games tile then raises it to 139.
        EXPECT_EQ(Rows(), (Rows_{{"expanded card", 165}, {"games", 45}, {"terms", 80}}));
        AnswerProfile(c.own ? m_Me : Profile("2", "m2"), {});
        // Last gives null when the call was never sent, so this must hold before the next line
        // reads its arguments.
        ASSERT_NE(m_Data.sdk.Last("SBGetBanner"), nullptr);
        EXPECT_EQ(m_Data.sdk.Last("SBGetBanner")->arguments.Find("banner")->AsNumber(), c.bannerType);
        if (c.backFirst)
            m_Screen->backPressed();
        std::vector<zorb::Banner> banners;
        // Two banners get the ids 40 and 41, and the check below expects the first of the list to
        // be shown.
        for (int i = 0; i < c.banners; ++i)
            banners.push_back(ProfileBanner(40 + i));
        AnswerBanners(banners);
        EXPECT_EQ(Rows(), c.rows);
        if (c.banners > 0 && !c.backFirst) {
            EXPECT_EQ(m_Screen->mProfileBanner()->m_iBannerId, 40);
        }
        TearDown();
    }
    // The last case was torn down by hand, so the fixture is set up once more for the TearDown
    // that the framework runs itself.
    SetUp();
}

// Banner 5 outlives the closing of the screen, and an empty answer on the second opening does not
// clear it, so the table still has its four rows.
TEST_F(OwnProfile, AnEmptyBannerListKeepsTheBannerShownBefore)
{
    Open();
    AnswerProfile(m_Me, {});
    AnswerBanners({ProfileBanner(5)});
    m_Screen->closingView();
    Open();
    AnswerProfile(m_Me, {});
    AnswerBanners({});
    ASSERT_TRUE(m_Screen->mProfileBanner());
    EXPECT_EQ(m_Screen->mProfileBanner()->m_iBannerId, 5);
    EXPECT_EQ(Rows().size(), 4u);
}

TEST_F(OwnProfile, InstalledGamesComeFirstInTheDataLayersOrderAndTheMoreGamesTileLastOnTheOwnProfile)
{
    // Of the owned games 20, 30, 40, 10 these two are installed. They move ahead as 30, 10, the
    // rest follows as 20, 40, and both groups keep their order from the owned list. The tile 1/1
    // is then added for the own profile.
    m_Sdk->m_Installed = {30, 10};
    const std::vector<GameInfo> owned = {Game(20, 2), Game(30, 3), Game(40, 4), Game(10, 1)};
    Open();
    AnswerProfile(m_Me, owned);
    EXPECT_EQ(GameIds(), (std::vector<std::string>{"30/3", "10/1", "20/2", "40/4", "1/1"}));
    // Five tiles take a second row of the grid.
    EXPECT_EQ(Rows().at(1), std::make_pair(std::string("games"), 233.0f));
    m_Screen->closingView();
    Open();
    // After reopening the list is null and not merely empty, until the next answer brings games.
    EXPECT_FALSE(m_Screen->mGames());
    AnswerProfile(Profile("2", "m2"), owned);
    EXPECT_EQ(GameIds(), (std::vector<std::string>{"30/3", "10/1", "20/2", "40/4"}));
    // Without the more-games tile four tiles fit one line. The heights go up by 94 a line: 45 with
    // none, 139 with one, 233 with two.
    EXPECT_EQ(Rows().at(1), std::make_pair(std::string("games"), 139.0f));
}

// Cancelling drops the pending request in both cases, but just the first one leaves the screen:
// while the terms load there is already a profile to stay on.
TEST_F(OwnProfile, CancellingTheLoadingPopupLeavesOnlyWhileTheProfileLoads)
{
    struct Case {
        const char* name;
        bool document;
        std::vector<std::string> calls;
        bool stillObserving;
    };
    const Case cases[] = {
        {"while the profile loads", false, {"goBackToPreviousScreen"}, false},
        {"while the terms load", true, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Open();
        // The table stays hidden as long as the profile has not arrived.
        EXPECT_TRUE(m_Screen->mMainTableView()->isHidden());
        if (c.document) {
            // The profile is answered first, so that the document is the thing still loading when
            // the popup is cancelled.
            AnswerProfile(m_Me, {});
            m_Screen->showTermsOfUse();
            EXPECT_FALSE(m_Screen->canCancelReload());
        }
        // Forgets what the opening recorded, so that the calls below come from the cancelling
        // alone.
        Host().m_Calls.clear();
        m_Screen->resultsLoadingCancelled();
        // The host may record other calls as well, so only the steps back are picked out and
        // compared.
        std::vector<std::string> navigation;
        for (const std::string& call : Host().m_Calls)
            if (call == "goBackToPreviousScreen")
                navigation.push_back(call);
        EXPECT_EQ(navigation, c.calls);
        // The data layer abandons what it was asked.
        EXPECT_NE(m_Data.sdk.Last("SBCancelNetworkRequest"), nullptr);
        EXPECT_TRUE(m_Screen->canCancelReload());
        // A late answer finds nobody waiting.
        AnswerDocument("<p>late</p>");
        AnswerProfile(Profile("9", "m9"), {});
        EXPECT_EQ(m_Screen->webViewController(), nullptr);
        // In the first case no profile ever arrived, so an empty one stands in for a null user;
        // either way the late profile "9" must not have been taken over.
        EXPECT_NE(m_Screen->mCurrentUser().value_or(KOTAN_MyProfile()).nodusId, "9");
        TearDown();
    }
    SetUp();
}

TEST_F(OwnProfile, EachLinkFetchesItsDocumentAndShowsItInTheViewerOverTheScreen)
{
    struct Case {
        // A pointer to the screen's method lets one loop press all three links; the name beside it
        // is the document expected in the request.
        void (KOTAN_ProfileViewController::*link)();
        const char* name;
    };
    Open();
    AnswerProfile(m_Me, {});
    // Holding the former viewer keeps it alive, so a new one cannot reuse its address and its view
    // can still be asked for its superview.
    std::shared_ptr<zorb::HTMLDocumentViewController> previous;
    for (const Case& c : {Case{&KOTAN_ProfileViewController::showTermsOfUse, "tos"},
                          Case{&KOTAN_ProfileViewController::showPrivacyPolicy, "privacy"},
                          Case{&KOTAN_ProfileViewController::showAbout, "license"}}) {
        SCOPED_TRACE(c.name);
        ((*m_Screen).*c.link)();
        ASSERT_NE(m_Data.sdk.Last("SBGetDocument"), nullptr);
        EXPECT_EQ(m_Data.sdk.Last("SBGetDocument")->arguments.TextOf("name"), c.name);
        AnswerDocument(std::string("<p>The ") + c.name + " text</p>");
        const auto& viewer = m_Screen->webViewController();
        ASSERT_NE(viewer, nullptr);
        EXPECT_NE(viewer, previous);
        // The viewer's view hangs on the host's view and not on the screen's, so it would stay
        // visible if the screen did not take it away on the next link and on closing.
        EXPECT_EQ(viewer->view()->superview(), Host().m_View.get());
        // The page's text has lost its paragraph markup: for the first link it reads "The tos
        // text".
        EXPECT_EQ(viewer->m_wbvWebView()->text(), std::string("The ") + c.name + " text");
        if (previous) {
            EXPECT_EQ(previous->view()->superview(), nullptr);
        }
        previous = viewer;
    }
    // Closing clears the controller's viewer and also takes its view off the host; `previous` now
    // refers to the last viewer shown.
    m_Screen->closingView();
    EXPECT_EQ(m_Screen->webViewController(), nullptr);
    EXPECT_EQ(previous->view()->superview(), nullptr);
}

// An empty text counts as a failed load: no viewer appears, reloading can be cancelled again, and
// whether the device is online decides which message is shown.
TEST_F(OwnProfile, AnEmptyDocumentShowsTheGenericPopupOnlineAndTheNetworkPopupOffline)
{
    for (const bool online : {true, false}) {
        SCOPED_TRACE(online ? "online" : "offline");
        SetUp();
        // SetUp keeps the same scripted interface, so the flag is written again in each case
        // before the screen opens.
        m_Sdk->m_Online = online;
        Open();
        AnswerProfile(m_Me, {});
        m_Screen->showPrivacyPolicy();
        AnswerDocument("");
        EXPECT_EQ(m_Screen->webViewController(), nullptr);
        EXPECT_TRUE(m_Screen->canCancelReload());
        EXPECT_EQ(ErrorMessage(), online ? "KOTAN_ERROR_UNEXPECTED_ERROR_STR"
                                         : "KOTAN_ERROR_Velora_NET_NOT_REACHED_STR");
        TearDown();
    }
    SetUp();
}

TEST_F(OwnProfile, TheBannerRecordsItsEventAndOpensItsLinkOrTheGenericPopup)
{
    struct Case {
        bool own;
        bool opens;
        const char* event;
        const char* popup;
    };
    // The event's number depends on whose profile is shown, 80059 for the own and 80056 for
    // another's. The rest follows from the banner: its id 40 and the productid 77 from its link.
    for (const Case& c : {Case{true, true, "log 80059 17:40 12:77", "none"},
                          Case{false, false, "log 80056 17:40 12:77", "KOTAN_ERROR_UNEXPECTED_ERROR_STR"}}) {
        SCOPED_TRACE(c.event);
        SetUp();
        m_Sdk->m_UrlOpens = c.opens;
        Open();
        AnswerProfile(c.own ? m_Me : Profile("2", "m2"), {});
        AnswerBanners({ProfileBanner(40)});
        m_Sdk->m_Calls.clear();
        m_Screen->bannerSelected();
        // The event is recorded before the link is opened, so it is there even when opening fails;
        // the failure then brings up the popup.
        EXPECT_EQ(m_Sdk->m_Calls,
                  (std::vector<std::string>{c.event, "open https://store.example/item?productid=77&x=1"}));
        EXPECT_EQ(ErrorMessage(), c.popup);
        TearDown();
    }
    SetUp();
}

TEST_F(OwnProfile, TheLaunchErrorPopupsGetItOpensTheStorePageOrTheMoreGamesPage)
{
    Open();
    AnswerProfile(m_Me, {});
    struct Case {
        int productId;
        int sellId;
        const char* opened;
    };
    // Product 55 opens its own page with p=55. The pair 1, 1 is that of the more-games tile and
    // leads to the general page with p=0.
    for (const Case& c : {Case{55, 9, "open https://games.example/more?ep=mg&p=55&mc=VELORA_CH_NowPlaying&u1=Velora_NowPlaying"},
                          Case{1, 1, "open https://games.example/more?p=0&mc=VELORA-CH-P1"}}) {
        SCOPED_TRACE(c.opened);
        m_Sdk->m_Calls.clear();
        m_Screen->showLaunchErrorPopup(c.productId, c.sellId);
        // The placeholder has been replaced by the game's name, and the message is the same for
        // both pairs.
        EXPECT_EQ(ErrorMessage(), "Open Zebtown by hand");
        // Index 0 is the button that opens the page; the screen has to remember the game from
        // showLaunchErrorPopup, since the click carries only the index.
        m_Screen->errorPopupClickedButtonAtIndex(0);
        EXPECT_EQ(m_Sdk->m_Calls, std::vector<std::string>{c.opened});
    }
}

TEST_F(OwnProfile, LoggingOutGoesThroughTheDataLayerAndBackToTheGame)
{
    Open();
    AnswerProfile(m_Me, {});
    Host().m_Calls.clear();
    m_Screen->logout();
    // The order of the two calls is the point here: both positions are searched in this one copy,
    // and both must be found before they can be compared.
    const std::vector<std::string> sent = m_Data.sdk.Functions();
    const auto logOut = std::find(sent.begin(), sent.end(), "SBLogOut");
    const auto fbLogOut = std::find(sent.begin(), sent.end(), "SBFBLogout");
    ASSERT_NE(logOut, sent.end());
    ASSERT_NE(fbLogOut, sent.end());
    EXPECT_LT(logOut, fbLogOut);
    EXPECT_EQ(Host().m_Calls, (std::vector<std::string>{"exitAndGoToGamePlay", "hideCellFriendsBlank"}));
    // The screen still holds its profile after logging out, so the edit button and the settings
    // row both hand over id "1".
    m_Screen->editPressed(*m_Screen->view());
    EXPECT_EQ(Host().m_Calls.back(), "goToProfileSettings 1");
    Host().m_Calls.clear();
    m_Screen->editSetting(IndexPath{0, 3});
    EXPECT_EQ(Host().m_Calls, std::vector<std::string>{"goToProfileSettings 1"});
}

TEST_F(OwnProfile, InTheFollowingModeTheTableFitsTheOrientation)
{
    zorb::KOTAN_UniversalUtilities& device = *zorb::KOTAN_UniversalUtilities::sharedInstance();
    // The extra height of a tall display is added for orientation 1 alone; on other displays it is
    // 0 and the table is 339 points high.
    const float tall = device.isTallDisplay() ? device.getTallDisplayHeightDelta() : 0.0f;
    ProfileHostRoot::s_Mode = 3;
    for (const auto& [orientation, height] : {std::pair{3, 281.0f}, {4, 281.0f}, {1, 339.0f + tall}}) {
        SCOPED_TRACE(orientation);
        device.setOrientation(orientation);
        // The mode and the orientation must be set before this call, which fits the table's frame
        // without openingView or any answer.
        m_Screen->viewWillAppear(false);
        EXPECT_EQ(m_Screen->mMainTableView()->frame(), qf::ui::MakeRect(0, 51, 320, height));
    }
}

// Works on the record alone, without the fixture's screen, host or data layer.
TEST(OwnProfileRecord, TheSettingsWorkingCopyTakesEveryChoiceButNeverThePassword)
{
    KOTAN_MyProfile typed = Profile("1", "m1");
    typed.setPrivacy(2);
    typed.setEmailDiscoverable(true);
    typed.setFacebookDiscoverable(2);
    typed.setScoresNewsEnabled(true);
    typed.setAchievementsNewsEnabled(true);
    typed.setGamesPlayedNewsEnabled(true);
    typed.setHome("Lyon");
    typed.setAge("31");
    typed.setPassword("s3cret!");
    // The factory goes field by field in effect: a choice that it misses fails one of the checks
    // below, and so would a plain copy, which would bring the password along.
    const KOTAN_MyProfile copy = KOTAN_MyProfile::initFromOtherProfile(typed);
    EXPECT_EQ(copy.getPassword(), "");
    EXPECT_EQ(copy.nodusId, "1");
    EXPECT_EQ(copy.getPrivacy(), 2);
    EXPECT_TRUE(copy.getEmailDiscoverable());
    EXPECT_EQ(copy.getFacebookDiscoverable(), 2);
    EXPECT_TRUE(copy.getScoresNewsEnabled() && copy.getAchievementsNewsEnabled() && copy.getGamesPlayedNewsEnabled());
    EXPECT_EQ(copy.getHome(), "Lyon");
    EXPECT_EQ(copy.getAge(), "31");
}

} // namespace
