// The Friends screen's My Friends tab: the friend list and the sent
// invitations in either order, the groups' headers and collapse after every
// load, the no-friends row, the quick list replaced by the full one, the
// scroll when the pending group opens below a long list, one action row at
// a time, challenge or recommendation, and the error popups' buttons.
#include "zorb/core/CoreStates.h"
#include "zorb/overlay/KOTAN_PopupMessageManager.h"
#include "zorb/overlay/KOTAN_RootControllerTestSupport.h"
#include "zorb/overlay/KOTAN_UniversalUtilities.h"
#include "zorb/ui/KOTAN_CellClasses.h"
#include "zorb/ui/KOTAN_CommonUserCell.h"
#include "zorb/ui/KOTAN_FRAFeedCell.h"
#include "zorb/ui/KOTAN_FriendSectionHeaderCell.h"
#include "zorb/ui/KOTAN_FriendsBlankCell.h"
#include "zorb/ui/KOTAN_FriendsViewController.h"
#include "zorb/ui/KOTAN_TestStrings.h"
#include "zorb/ui/KOTAN_Texts.h"
#include "zorb/wire/ContentRecordArchive.h"

#include "DataManagerHarness.h"
#include "ScriptedZorbWire.h"
#include "viewkit/Label.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <tuple>
#include <vector>

namespace {

using qf::ui::IndexPath;
using zorb::KOTAN_FriendsViewController;
using zorb::KOTAN_Utf8;
using zorb::SocialUser;
using zorb::Value;

// Drives the Friends screen without drawing and reads the outcome from row counts, cell types,
// frames and recorded calls. The fixture installs this recording root through the overlay factory,
// then creates the screen with it as delegate. Presses are direct calls to the screen's handlers,
// requests pile up in m_Data.sdk.sent, and the tests deliver the answers through the data manager.
// A load is complete only when both the friend list and the sent invitations have been answered,
// in either order. The root's mode and granted height are static, so the fixture resets them
// between tests.
class FriendsHostRoot : public zorb::test::RecordingRootController {
public:
    // The two composers record only their names, without the arguments, since the tests just count
    // how often each is opened.
    void openSMSClient(const std::optional<std::string>&, const std::optional<std::string>&) override
    {
        m_Calls.push_back("openSMSClient");
    }
    void openEmailClient(const std::optional<std::string>&, const std::optional<std::string>&) override
    {
        m_Calls.push_back("openEmailClient");
    }
    // The id goes into the record, so a test can tell whose profile was opened, as in
    // "goToFriendProfile h1".
    void goToFriendProfile(const SocialUser& user) override { m_Calls.push_back("goToFriendProfile " + user.nodusId); }
    void showPopupRequiredSignIn() override { m_Calls.push_back("showPopupRequiredSignIn"); }
    int getKOTANUIMode() override { return s_Mode; }
    // The tablet's background: the heights asked for and the one granted.
    float resizeView(float height) override
    {
        // The height asked for is only recorded. The answer is s_Granted whatever was asked, so a
        // test can check the request and the reaction to the grant separately.
        m_Asked.push_back(height);
        return s_Granted;
    }
    // Static, because the factory creates the root and a test can set these without holding the
    // object.
    static inline int s_Mode = 0;
    static inline float s_Granted = 0.0f;
    std::vector<float> m_Asked;
};

// A friend as the data layer archives it; no last login when `login` is 0.
Value Friend(const std::string& id, int appUser, double login = 1781000000)
{
    SocialUser user;
    user.nodusId = id;
    user.vnmobileUserId = "m" + id;
    user.username = "user" + id;
    user.is_app_user = appUser;
    // Leaving the field unset, instead of storing 0, is what makes the screen see a friend without
    // a last login and ask for the full list.
    if (login != 0)
        user.lastLogin = login;
    return user.encodeWithCoder();
}

// Numbers the ids from 0, so Friends("h", 2, 2) gives h0 and h1. A count of 0 gives an empty
// array, which is still a valid answer.
Value Friends(const std::string& prefix, int count, int appUser, double login = 1781000000)
{
    Value list = Value::MakeArray();
    for (int i = 0; i < count; ++i)
        list.Append(Friend(prefix + std::to_string(i), appUser, login));
    return list;
}

class FriendsScreen : public testing::Test {
public:
    void SetUp() override
    {
        FriendsHostRoot::s_Mode = 0;
        // Entries left from an earlier overlay are dropped before the new factory is set, and the
        // check below then brings up a FriendsHostRoot, on which Host() relies.
        zorb::ResetOverlayEntries();
        zorb::SetOverlayFactory([]() -> zorb::IZorbOverlay* { return new FriendsHostRoot; });
        zorb::CheckKOTANUIViewController();
        zorb::RegisterKOTANCellClasses();
        SocialUser me;
        // This id becomes the challenger's in the challenge tests, which expect "mme" in the
        // starter's arguments and in the link.
        me.vnmobileUserId = "mme";
        m_Data.sdk.currentUser = me;
        m_Screen = std::make_shared<KOTAN_FriendsViewController>();
        m_Screen->setRootControllerDelegate(&Host());
        // Asking for the view loads it, so that the table exists when its frame is set on the next
        // line.
        m_Screen->view();
        // The scroll test counts on this height of 317 points; its cases are chosen to fall on
        // either side of it.
        m_Screen->mMainTableView()->setFrame(qf::ui::MakeRect(0, 0, 320, 317));
    }
    void TearDown() override
    {
        // The starter is static and a test's lambda captures its locals by reference, so it must
        // not stay set after that test.
        KOTAN_FriendsViewController::setChallengeStarter({});
        zorb::KOTAN_UniversalUtilities::sharedInstance()->setOrientation(m_Orientation);
        FriendsHostRoot::s_Mode = 0;
        FriendsHostRoot::s_Granted = 0.0f;
        // The screen goes before the overlay entries are reset, because the root it was given as
        // delegate belongs to them.
        m_Screen.reset();
        zorb::KOTAN_PopupMessageManager::freeSharedInstance();
        zorb::ResetOverlayEntries();
        zorb::SetOverlayFactory(nullptr);
    }
    // Dereferences the cast without a check, so it may only be used while the root from SetUp is
    // installed.
    static FriendsHostRoot& Host() { return *dynamic_cast<FriendsHostRoot*>(zorb::GetKOTANUIMainViewController()); }

    void AnswerFriends(const Value& has, const Value& dontHave)
    {
        Value result = Value::MakeDictionary();
        result.Set("resultHas", has);
        result.Set("resultDontHave", dontHave);
        m_Data.manager().handleDataLayerCallCompleted("DL_FRIENDS_RETRIEVED", result);
    }
    void AnswerInvites(const Value& pending)
    {
        m_Data.manager().handleDataLayerCallCompleted("DL_FRIENDS_SENT_INVITES_RETRIEVED", pending);
    }
    // The My Friends tab loaded with these groups, the friends answering first.
    void Load(int has, int dontHave, int pending)
    {
        // The press starts a new load, which also resets what earlier ones left open or closed.
        // The friends made here all have a last login, so the first list is final and these two
        // answers finish the load.
        m_Screen->leftTabPressed(nullptr);
        AnswerFriends(Friends("h", has, 2), Friends("d", dontHave, 1));
        AnswerInvites(Friends("p", pending, 0));
    }
    // One number per section, so {1, 2, 1, 3, 1, 0} reads as a header with two friends, a header
    // with three, and a pending header whose group is collapsed. An empty group has 0 for its
    // header too.
    std::vector<int> Rows()
    {
        auto& table = *m_Screen->mMainTableView();
        std::vector<int> rows;
        for (int section = 0; section < table.numberOfSections(); ++section)
            rows.push_back(table.numberOfRowsInSection(section));
        return rows;
    }
    // Gives null when the row's cell is of another class, so the tests use it both to reach a cell
    // and to check which kind a row has.
    template <class Cell>
    Cell* CellAt(int section, int row)
    {
        return dynamic_cast<Cell*>(m_Screen->mMainTableView()->cellForRowAtIndexPath(IndexPath{section, row}).get());
    }
    void Select(int section, int row) { m_Screen->didSelectRowAtIndexPath(*m_Screen->mMainTableView(), IndexPath{section, row}); }
    int Sent(const std::string& function) const
    {
        // Counts since the fixture was made, not since the last step. A test that wants one step's
        // requests takes the count before it and compares.
        int sent = 0;
        for (const auto& entry : m_Data.sdk.sent)
            sent += entry.function == function ? 1 : 0;
        return sent;
    }

    // Other texts come back as their key names. This one is spelled out so that a test can see the
    // game's name replace the placeholder.
    zorb::test::KeyNameStrings m_Strings{{{"KOTAN_FRIENDS_FRIENDS_WHO_HAVE_STR", "Have %GAMENAME%"}}};
    zt::DataManagerHarness m_Data;
    std::shared_ptr<KOTAN_FriendsViewController> m_Screen;
    // Read while the fixture is constructed, before a test can turn the device, so TearDown can
    // restore the orientation it found.
    const int m_Orientation = zorb::KOTAN_UniversalUtilities::sharedInstance()->getOrientation();
};

TEST_F(FriendsScreen, EitherAnswerOrderShowsTheGroupsWithThePendingOneCollapsedAndEmptyGroupsWithoutHeader)
{
    struct Case {
        bool friendsFirst;
        int has, dontHave, pending;
        std::vector<int> rowsAfterFirst;  // the table once the first answer is in
        std::vector<int> rows;            // and once both are
    };
    // In the first case the friends alone already fill sections 0 to 3, and the invitation then
    // adds only its header. In the second the invitation comes first and the table stays empty
    // until the friends are there.
    const Case cases[] = {
        {true, 2, 3, 1, {1, 2, 1, 3, 0, 0}, {1, 2, 1, 3, 1, 0}},
        {false, 2, 3, 1, {0, 0, 0, 0, 0, 0}, {1, 2, 1, 3, 1, 0}},
        {true, 0, 2, 0, {0, 0, 1, 2, 0, 0}, {0, 0, 1, 2, 0, 0}},
        {false, 1, 0, 2, {0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 1, 0}},
        // The invitations alone still wait for the friend list.
        {false, 0, 0, 2, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.friendsFirst << " " << c.has << " " << c.dontHave << " " << c.pending);
        // Each case starts a new load on the same screen, so its first row counts also show that
        // nothing of the previous case remains.
        m_Screen->leftTabPressed(nullptr);
        auto friends = [&] { AnswerFriends(Friends("h", c.has, 2), Friends("d", c.dontHave, 1)); };
        auto invites = [&] { AnswerInvites(Friends("p", c.pending, 0)); };
        c.friendsFirst ? friends() : invites();
        EXPECT_EQ(Rows(), c.rowsAfterFirst);
        c.friendsFirst ? invites() : friends();
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_FALSE(m_Screen->getMEmptyFriendsList());
        // Collapsing is kept for the sections with people, 1, 3 and 5, not for the headers whose
        // rows are pressed.
        EXPECT_TRUE(m_Screen->isSectionCollapsed(5));
        EXPECT_FALSE(m_Screen->isSectionCollapsed(1));
        EXPECT_FALSE(m_Screen->isSectionCollapsed(3));
    }
    Load(1, 0, 2);
    auto* header = CellAt<zorb::KOTAN_FriendSectionHeaderCell>(0, 0);
    ASSERT_TRUE(header);
    // The stored text is "Have %GAMENAME%", so this also checks that the placeholder was filled
    // in. The pending header below shows its bare key.
    EXPECT_EQ(KOTAN_Utf8(header->mTitleLblView()->text()), "Have Zebtown");
    header = CellAt<zorb::KOTAN_FriendSectionHeaderCell>(4, 0);
    ASSERT_TRUE(header);
    EXPECT_EQ(KOTAN_Utf8(header->mTitleLblView()->text()), "KOTAN_FRIENDS_PENDINGINVITES_STR");
}

TEST_F(FriendsScreen, AGroupOpenedByHandIsCollapsedAgainByTheNextLoad)
{
    Load(1, 1, 2);
    // Pressing a header toggles the section after it: section 5 goes from 0 rows to 2, and
    // pressing section 0 next takes section 1 from 1 row to 0.
    Select(4, 0);
    EXPECT_EQ(Rows(), (std::vector<int>{1, 1, 1, 1, 1, 2}));
    Select(0, 0);
    EXPECT_EQ(Rows(), (std::vector<int>{1, 0, 1, 1, 1, 2}));
    Load(1, 1, 2);
    // The new load undoes both presses: the pending group closes and the first group opens again.
    EXPECT_EQ(Rows(), (std::vector<int>{1, 1, 1, 1, 1, 0}));
}

TEST_F(FriendsScreen, NoFriendsAndNoInvitationsShowTheOneNoFriendsRowWhoseGoOpensAddFriends)
{
    Load(0, 0, 0);
    EXPECT_TRUE(m_Screen->getMEmptyFriendsList());
    // The whole table shrinks to a single section with one row, so the usual numbering in pairs
    // does not apply here.
    EXPECT_EQ(Rows(), (std::vector<int>{1}));
    auto* blank = CellAt<zorb::KOTAN_FriendsBlankCell>(0, 0);
    ASSERT_TRUE(blank);
    EXPECT_EQ(KOTAN_Utf8(blank->mNameLblView()->text()), "KOTAN_FRIENDS_NO_FRIENDS_TITLE_STR");
    EXPECT_TRUE(blank->mNameLongLblView()->isHidden());
    Select(0, 0);
    // The no-friends row is not a friend, so selecting it must leave no selection behind that
    // could turn into an action row.
    EXPECT_FALSE(m_Screen->getMCurrSelRow());
    blank->goPressed();
    EXPECT_EQ(m_Screen->getMCurrentTab(), 1);
}

TEST_F(FriendsScreen, AQuickListWithoutLastLoginsShowsAtOnceAndTheFullFetchReplacesIt)
{
    m_Screen->leftTabPressed(nullptr);
    // The invitations are answered first, so the quick friend list below completes the load and
    // can be shown at once.
    AnswerInvites(Value::MakeArray());
    const int fullBefore = Sent("SBGetFriendList");
    Value quick = Value::MakeArray();
    quick.Append(Friend("a", 2));
    // One friend without a last login is enough to mark the list as the quick one. It shows with 2
    // rows, and one more fetch goes out.
    quick.Append(Friend("b", 2, 0));
    AnswerFriends(quick, Value::MakeArray());
    EXPECT_EQ(Rows(), (std::vector<int>{1, 2, 0, 0, 0, 0}));
    EXPECT_EQ(Sent("SBGetFriendList"), fullBefore + 1);
    AnswerFriends(Friends("f", 3, 2), Value::MakeArray());
    // Three rows, not five: the full list replaces a and b instead of being added to them.
    EXPECT_EQ(Rows(), (std::vector<int>{1, 3, 0, 0, 0, 0}));
    EXPECT_EQ(m_Screen->mMyFriends_()[0]->at(2).nodusId, "f2");
    // With every last login known no further fetch follows.
    EXPECT_EQ(Sent("SBGetFriendList"), fullBefore + 1);
}

TEST_F(FriendsScreen, AFullFetchStillWithoutALastLoginEndsTheLoadWhileTheNextLoadAsksAgain)
{
    // The second round shows that the limit of one extra fetch holds per load and is not used up
    // for good by the first.
    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE(load);
        m_Screen->leftTabPressed(nullptr);
        AnswerInvites(Value::MakeArray());
        const int fullBefore = Sent("SBGetFriendList");
        Value neverSeen = Value::MakeArray();
        neverSeen.Append(Friend("a", 2));
        neverSeen.Append(Friend("b", 2, 0));
        AnswerFriends(neverSeen, Value::MakeArray());
        EXPECT_EQ(Sent("SBGetFriendList"), fullBefore + 1);
        // The full list: b has never logged in, so no last login can come.
        AnswerFriends(neverSeen, Value::MakeArray());
        // The same list comes back still lacking b's last login. If the screen judged it as it did
        // the first, it would fetch without end, so the count must not move.
        EXPECT_EQ(Sent("SBGetFriendList"), fullBefore + 1);
        EXPECT_EQ(Rows(), (std::vector<int>{1, 2, 0, 0, 0, 0}));
    }
}

TEST_F(FriendsScreen, OpeningThePendingGroupScrollsBy30OnlyWhenTheRowsAboveWouldPassTheTable)
{
    struct Case {
        int has, dontHave;
        bool collapseFirstGroup;
        float offset;
    };
    // 90 + 130 + 195 = 415 passes the table's 317 points; 90 + 195 and
    // 90 + 65 do not.
    const Case cases[] = {{2, 3, false, 30}, {2, 3, true, 0}, {0, 1, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.has << " " << c.dontHave << " " << c.collapseFirstGroup);
        Load(c.has, c.dontHave, 3);
        // The previous case may have left the table scrolled by 30, and the check below reads the
        // absolute offset.
        m_Screen->mMainTableView()->setContentOffset(qf::ui::Point{0, 0}, false);
        // With the first group closed, 90 + 195 = 285 points lie above the pending group instead
        // of 415. That fits into 317, so opening it must not scroll.
        if (c.collapseFirstGroup)
            Select(0, 0);
        Select(4, 0);
        EXPECT_FALSE(m_Screen->isSectionCollapsed(5));
        EXPECT_EQ(m_Screen->mMainTableView()->contentOffset().y, c.offset);
    }
}

TEST_F(FriendsScreen, OneFriendAtATimeIsTheActionRowAndPendingRowsNeverAre)
{
    Load(2, 1, 1);
    // The pending group is opened first, since its row in section 5 does not exist while it is
    // collapsed.
    Select(4, 0);
    Select(1, 0);
    EXPECT_TRUE(CellAt<zorb::KOTAN_FriendActionCell>(1, 0));
    EXPECT_TRUE(CellAt<zorb::KOTAN_FriendCell>(1, 1));
    Select(3, 0);
    // Choosing a friend in the other group turns the earlier one back into a plain row, so one
    // action row is there at a time across both groups.
    EXPECT_TRUE(CellAt<zorb::KOTAN_FriendCell>(1, 0));
    EXPECT_TRUE(CellAt<zorb::KOTAN_FriendActionCell>(3, 0));
    // Choosing the same friend again keeps the action row; it is not a toggle. Closing goes
    // through feedClosed, as below.
    Select(3, 0);
    EXPECT_TRUE(CellAt<zorb::KOTAN_FriendActionCell>(3, 0));
    Select(5, 0);
    // Pressing a pending row neither takes over the selection nor clears it: the friend in section
    // 3 stays chosen.
    EXPECT_EQ(m_Screen->getMCurrSelRow()->section, 3);
    EXPECT_TRUE(CellAt<zorb::KOTAN_FriendCell>(5, 0));
    m_Screen->feedClosed(IndexPath{3, 0});
    EXPECT_FALSE(m_Screen->getMCurrSelRow());
    EXPECT_TRUE(CellAt<zorb::KOTAN_FriendCell>(3, 0));
    m_Screen->profilePressed(IndexPath{1, 1});
    EXPECT_EQ(Host().m_Calls.back(), "goToFriendProfile h1");
}

// Without a starter of its own the screen starts the SDK's challenge of
// this game, which the game receives as its challenge link.
TEST_F(FriendsScreen, TheSdksChallengeReachesTheGameWhenNoStarterIsSet)
{
    zorb::GameInfo game;
    game.m_isChallengeable = true;
    // The game information is stored under the app's own sell id, which is how the screen finds
    // out whether this game can be challenged.
    m_Data.sdk.games[m_Data.sdk.appSellId] = zorb::ArchiveGameInfo(game);
    // The user info is global. It is saved and put back because the ids set here would otherwise
    // end up in later tests.
    const zorb::CoreUserInfo saved = zorb::mtxUserInfo();
    zorb::mtxUserInfo().m_iAppSellId = 321;
    zorb::mtxUserInfo().m_iAppProdId = 654;
    zt::RecordingZorbSink sink;
    zorb::SetZorbEventSink(&sink);
    Load(1, 0, 0);
    m_Screen->challengePressed(IndexPath{1, 0});
    // The sink is a local and the user info is global, so both are put back before the checks; an
    // ASSERT that returns early then leaves nothing behind.
    zorb::SetZorbEventSink(nullptr);
    zorb::mtxUserInfo() = saved;
    EXPECT_EQ(Host().m_Calls.back(), "exitAndGoToGamePlay");
    ASSERT_FALSE(sink.events.empty());
    EXPECT_EQ(sink.events.back(), (zt::RecordingZorbSink::Event{'g', zorb::Event_ChallengeInitiated, 0, {}}));
    // The link combines the ids set above: 321 in the scheme, mh0 as the friend's second id, mme
    // as the signed-in user and 654 as the launching product.
    EXPECT_EQ(sink.events.back().data.AsText(),
              "vn321://velora/initiateChallenge/?targetUid=mh0&initiatorUid=mme&veloraLaunch=true&"
              "veloraLaunchSourceAppProdId=654&veloraLaunchSourceUI=Friends_Page");
}

TEST_F(FriendsScreen, AChallengeableGameLeavesTheOverlayAndChallengesOtherwiseTheGameIsRecommended)
{
    struct Case {
        std::optional<bool> challengeable;  // none: no game information held
        bool challenges;
    };
    const Case cases[] = {{true, true}, {false, false}, {std::nullopt, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.challengeable ? (*c.challengeable ? "challengeable" : "not challengeable") : "no game info");
        // The stored games outlive a round, and the last case needs none at all, which must act
        // like a game that cannot be challenged.
        m_Data.sdk.games.clear();
        if (c.challengeable) {
            zorb::GameInfo game;
            game.m_isChallengeable = *c.challengeable;
            m_Data.sdk.games[m_Data.sdk.appSellId] = zorb::ArchiveGameInfo(game);
        }
        std::vector<std::string> heard;
        KOTAN_FriendsViewController::setChallengeStarter(
            [&](const std::string& from, const std::string& to, int sellId, int productId, const std::string& source) {
                // Notes the root's last call at the moment the starter runs. That proves the
                // order: the overlay is left first and the challenge starts after it.
                heard.push_back(Host().m_Calls.empty() ? std::string() : Host().m_Calls.back());
                heard.push_back(from + " " + to + " " + std::to_string(sellId) + " " + std::to_string(productId) +
                                " " + source);
            });
        Host().m_Calls.clear();
        Load(1, 0, 0);
        const int recommendations = Sent("SBSendChallenge");
        m_Screen->challengePressed(IndexPath{1, 0});
        if (c.challenges) {
            // The friend goes in by the second id, mh0. The two -1 are the sell and product ids
            // while a test sets none in the user info.
            EXPECT_EQ(heard, (std::vector<std::string>{"exitAndGoToGamePlay", "mme mh0 -1 -1 Friends_Page"}));
            EXPECT_EQ(Sent("SBSendChallenge"), recommendations);
            continue;
        }
        EXPECT_TRUE(heard.empty());
        // Despite its name, this request is what the screen sends for a recommendation. A real
        // challenge goes through the starter and must not raise the count.
        ASSERT_EQ(Sent("SBSendChallenge"), recommendations + 1);
        Value sent = Value::MakeBool(true);
        m_Data.manager().handleDataLayerCallCompleted("DL_GET_IT_INVITE_SENT", sent);
        auto* popups = zorb::KOTAN_PopupMessageManager::getSharedInstance();
        ASSERT_TRUE(popups->hasErrors());
        // The confirmation of a sent recommendation is kept in the same list as the error popups,
        // and the newest entry is the last.
        EXPECT_EQ(KOTAN_Utf8(popups->errors().back()->titleLabel()->text()), "KOTAN_FRIENDS_RECOMMEND_SENT_STR");
        // Its OK leaves the screen on the Add Friends tab.
        m_Screen->errorPopupClickedButtonAtIndex(0);
        EXPECT_EQ(m_Screen->getMCurrentTab(), 1);
    }
}

TEST_F(FriendsScreen, OkOnAnErrorPopupClosesThePopupsForEverySearchNetworkWithoutAnEmptyComposer)
{
    for (int network : {0, 1, 2, 3, 5}) {
        SCOPED_TRACE(network);
        // The calls are cleared in each round, so a composer opened for one network cannot be
        // counted for another.
        Host().m_Calls.clear();
        m_Screen->setMSearchNetwork(network);
        m_Screen->errorPopupClickedButtonAtIndex(0);
        EXPECT_EQ(std::count(Host().m_Calls.begin(), Host().m_Calls.end(), "openSMSClient"), 0);
        EXPECT_EQ(m_Screen->getMCurrentTab(), 1);
    }
    Host().m_Calls.clear();
    // No network is set before this press, so it works with what the last round left. The second
    // button opens the mail composer exactly once.
    m_Screen->errorPopupClickedButtonAtIndex(1);
    EXPECT_EQ(std::count(Host().m_Calls.begin(), Host().m_Calls.end(), "openEmailClient"), 1);
}

TEST_F(FriendsScreen, AFailedRemovalShowsTheErrorAndKeepsTheListWhileASuccessLoadsItAgain)
{
    Load(2, 0, 0);
    // Row 1 of section 1 is h1. The press sends the removal at once, but the row stays until the
    // answer comes.
    m_Screen->dismissPressed(IndexPath{1, 1});
    ASSERT_TRUE(m_Data.sdk.Last("SBDeleteFriend"));
    m_Data.manager().handleDataLayerCallCompleted("DL_DELETE_FRIEND_FETCHED", Value::MakeBool(false));
    EXPECT_TRUE(zorb::KOTAN_PopupMessageManager::getSharedInstance()->hasErrors());
    EXPECT_EQ(Rows(), (std::vector<int>{1, 2, 0, 0, 0, 0}));
    // A request for the sent invitations is part of each load, so one more of them after the
    // success shows that the list is loaded again.
    const int loads = Sent("SBGetPendingSentInvites");
    m_Screen->dismissPressed(IndexPath{1, 1});
    m_Data.manager().handleDataLayerCallCompleted("DL_DELETE_FRIEND_FETCHED", Value::MakeBool(true));
    EXPECT_EQ(Sent("SBGetPendingSentInvites"), loads + 1);
}

TEST_F(FriendsScreen, TheFollowingModeLaysTheTableOutByOrientationAndTheOthersKeepTheirLayoutsFrames)
{
    auto& device = *zorb::KOTAN_UniversalUtilities::sharedInstance();
    // Is 0 on an ordinary display. There mode 0 keeps its frames, while on a tall one it takes the
    // upright sizes of mode 3, 354 and 339 plus this difference.
    const float tall = device.isTallDisplay() ? device.getTallDisplayHeightDelta() : 0.0f;
    struct Case {
        int mode, orientation;
        float content, table;  // 0: the frames stay as they were
    };
    const Case cases[] = {{3, 3, 296, 291}, {3, 4, 296, 291}, {3, 1, 354 + tall, 339 + tall},
                          {1, 3, 0, 0}, {2, 1, 0, 0}, {0, 1, tall > 0 ? 354 + tall : 0, tall > 0 ? 339 + tall : 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.orientation);
        FriendsHostRoot::s_Mode = c.mode;
        device.setOrientation(c.orientation);
        // Odd values that no layout of the screen produces, so a frame that was left alone cannot
        // be confused with one that was computed. They are set again for each case.
        m_Screen->mContentView()->setFrame(qf::ui::MakeRect(1, 2, 300, 100));
        m_Screen->mMainTableView()->setFrame(qf::ui::MakeRect(3, 4, 300, 90));
        m_Screen->orientationChanged();
        const qf::ui::Rect content = m_Screen->mContentView()->frame();
        const qf::ui::Rect table = m_Screen->mMainTableView()->frame();
        if (c.content == 0) {
            EXPECT_EQ(content, qf::ui::MakeRect(1, 2, 300, 100));
            EXPECT_EQ(table, qf::ui::MakeRect(3, 4, 300, 90));
        } else {
            EXPECT_EQ(content, qf::ui::MakeRect(0, 53, 320, c.content));
            EXPECT_EQ(table, qf::ui::MakeRect(0, 0, 320, c.table));
        }
    }
}

TEST_F(FriendsScreen, BothTabsStayWithinReachOverTheTableAndTheNetworkChoiceInEveryMode)
{
    auto& device = *zorb::KOTAN_UniversalUtilities::sharedInstance();
    struct Case {
        int mode, orientation;
        float granted;  // the tablet's background, 0 elsewhere
    };
    const Case cases[] = {{0, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}, {2, 1, 700}};
    for (const Case& c : cases) {
        FriendsHostRoot::s_Mode = c.mode;
        FriendsHostRoot::s_Granted = c.granted;
        device.setOrientation(c.orientation);
        // My Friends comes first and Add Friends second in each mode, so the screen also has to
        // survive switching from one to the other and back.
        for (const bool addFriends : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " orientation " << c.orientation
                                            << (addFriends ? " Add Friends" : " My Friends"));
            if (addFriends)
                m_Screen->showFriendFinder();
            else
                Load(2, 1, 1);
            m_Screen->orientationChanged();
            m_Screen->reloadData();
            // The list the tab shows, in the screen's coordinates.
            const qf::ui::View& list =
                addFriends ? *m_Screen->getMNetworkView()->view() : static_cast<const qf::ui::View&>(*m_Screen->mMainTableView());
            // The lists have different parents, so their tops are converted into the screen view's
            // coordinates, the same ones used for the tabs below.
            const float listTop = list.convertPointToView(qf::ui::Point{0, 0}, m_Screen->view().get()).y;
            for (qf::ui::Button* tab : {m_Screen->mLeftTabBtnView().get(), m_Screen->mRightTabBtnView().get()}) {
                const qf::ui::Rect frame = tab->frame();
                const qf::ui::Point centre = tab->convertPointToView(
                    qf::ui::Point{frame.size.width / 2, frame.size.height / 2}, m_Screen->view().get());
                const std::shared_ptr<qf::ui::View> hit = m_Screen->view()->hitTest(centre);
                ASSERT_TRUE(hit);
                // The hit test returns the deepest view at the point, which may be a label inside
                // the button, so descendants count as well. Another view lying over the tab would
                // be returned instead and fail here.
                EXPECT_TRUE(hit.get() == tab || hit->isDescendantOfView(tab)) << "a touch on a tab reaches it";
                const float tabBottom = tab->convertPointToView(qf::ui::Point{0, frame.size.height}, m_Screen->view().get()).y;
                EXPECT_LE(tabBottom, listTop) << "the list starts below the tabs";
            }
        }
    }
}

TEST_F(FriendsScreen, WithoutALoggedInUserTheMyFriendsTabAsksToSignInAndLoadsNothing)
{
    m_Data.sdk.loggedIn = false;
    m_Screen->leftTabPressed(nullptr);
    EXPECT_EQ(Host().m_Calls.back(), "showPopupRequiredSignIn");
    // Checks the whole list of requests, so it also shows that creating the screen in SetUp sent
    // nothing.
    EXPECT_TRUE(m_Data.sdk.sent.empty());
}

TEST_F(FriendsScreen, OnATabletTheBackgroundFitsTheNetworkChoiceOrTheTableAndTheScreenFollowsIt)
{
    using qf::ui::MakeRect;
    FriendsHostRoot::s_Mode = 2;
    // 700: the host's background grew to 700 points; 0: there is none to fit
    // and every frame stays.
    for (const float granted : {700.0f, 0.0f}) {
        SCOPED_TRACE(granted);
        FriendsHostRoot::s_Granted = granted;
        auto& table = *m_Screen->mMainTableView();
        auto& selection = *m_Screen->getMNetworkView()->view();
        auto& own = *m_Screen->view();
        // The frames are set again in each pass, because the pass with 700 points resizes them and
        // the next one expects unchanged starting values.
        own.setFrame(MakeRect(0, 44, 320, 400));

        m_Screen->mContentView()->setFrame(MakeRect(0, 53, 320, 354));
        table.setFrame(MakeRect(0, 0, 320, 339));
        Load(2, 3, 0);
        ASSERT_EQ(m_Screen->getMCurrentTab(), 0);
        // The table's content begins 97 points down: 53 for the content view within the screen and
        // 44 for the screen itself. This is added to the rows' height when asking for room.
        const float top = 53 + 44;
        ASSERT_FALSE(Host().m_Asked.empty());
        EXPECT_EQ(Host().m_Asked.back(), table.contentSize().height + top) << "the table's rows below the content's top";
        if (granted > 0) {
            // With 700 granted, the content and the table get 700 - 97 + 22 = 625 points, and the
            // screen gets 700 - 44 = 656.
            EXPECT_EQ(m_Screen->mContentView()->frame(), MakeRect(0, 53, 320, granted - top + 22));
            EXPECT_EQ(table.frame(), MakeRect(0, 0, 320, granted - top + 22));
            EXPECT_EQ(own.frame(), MakeRect(0, 44, 320, granted - 44));
        } else {
            EXPECT_EQ(m_Screen->mContentView()->frame(), MakeRect(0, 53, 320, 354));
            EXPECT_EQ(table.frame(), MakeRect(0, 0, 320, 339));
            EXPECT_EQ(own.frame(), MakeRect(0, 44, 320, 400));
        }

        // The load above has already changed the screen's frame, so it is put back to show that
        // Add Friends sets it too.
        own.setFrame(MakeRect(0, 44, 320, 400));
        selection.setFrame(MakeRect(0, 0, 320, 339));
        m_Screen->showFriendFinder();
        ASSERT_EQ(m_Screen->getMSearchState(), 0);
        // This time the request is the selection's own height as set above, with nothing added for
        // its position.
        EXPECT_EQ(Host().m_Asked.back(), 339) << "the network choice's height";
        if (granted > 0) {
            // Here 58 stands in place of the content's 53, so 700 - 58 - 44 + 22 gives 620 points,
            // 5 fewer than the table had.
            EXPECT_EQ(selection.frame(), MakeRect(0, 0, 320, granted - 58 - 44 + 22));
            EXPECT_EQ(own.frame(), MakeRect(0, 44, 320, granted - 44));
        } else {
            EXPECT_EQ(selection.frame(), MakeRect(0, 0, 320, 339));
            EXPECT_EQ(own.frame(), MakeRect(0, 44, 320, 400));
        }
        // Goes back to My Friends, so that the next pass starts on the tab it begins with.
        m_Screen->leftTabPressed(nullptr);
    }
}

} // namespace
