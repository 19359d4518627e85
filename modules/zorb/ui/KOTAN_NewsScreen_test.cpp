// The News screen: pages of stories merged into the updates tab (the
// load-more row after a full page, refreshes without duplicates, next pages
// dropped or ending the list), the expanded story's button by the game's
// state and what each button does, the invites tab's actions guarded
// against a second tap, the badge rules, and the avatar retry timer.
#include "zorb/core/BannerArchive.h"
#include "zorb/core/ZorbSocial.h"
#include "zorb/overlay/KOTAN_PopupMessageManager.h"
#include "zorb/overlay/KOTAN_RootControllerTestSupport.h"
#include "zorb/ui/KOTAN_CellClasses.h"
#include "zorb/ui/KOTAN_CommonUserCell.h"
#include "zorb/ui/KOTAN_FriendsBlankCell.h"
#include "zorb/ui/KOTAN_LoadMoreView.h"
#include "zorb/ui/KOTAN_NewsFeedCell.h"
#include "zorb/ui/KOTAN_NewsFeedSuperCell.h"
#include "zorb/ui/KOTAN_NewsSdk.h"
#include "zorb/ui/KOTAN_NewsViewController.h"
#include "zorb/ui/KOTAN_TestStrings.h"
#include "zorb/wire/ContentRecordArchive.h"

#include "DataManagerHarness.h"
#include "qf/MainThreadQueue.h"
#include "viewkit/Timers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace news_screen_test {

using qf::ui::IndexPath;
using zorb::KOTAN_NewsFeed;
using zorb::KOTAN_NewsViewController;
using zorb::SocialUser;
using zorb::Value;

// The root controller the overlay factory hands out in these tests. It appends what the screen
// asks of its host to m_Calls, and takes its answers from two statics, so a test can change them
// without reaching the instance.
class NewsHostRoot : public zorb::test::RecordingRootController {
public:
    void goToFriendProfile(const SocialUser& user) override { m_Calls.push_back("goToFriendProfile " + user.nodusId); }
    void updateNewsBadgeCounter() override { m_Calls.push_back("updateNewsBadgeCounter"); }
    int getKOTANUIMode() override { return s_Mode; }
    // The tablet's background grows up to 700 points (nothing grows when
    // there is none).
    float resizeView(float height) override { return s_Grows ? std::min(height, 700.0f) : 0.0f; }
    // Statics outlive a test, so whatever a test sets here must be put back: s_Mode by SetUp and
    // TearDown, s_Grows by TearDown.
    static inline int s_Mode = 0;
    static inline bool s_Grows = true;
};

// The SDK core as the screen sees it: cached users and games, the newest
// cached story, and every call that leaves the screen, in order.
class ScriptedNewsSdk : public zorb::KOTAN_NewsSdk {
public:
    // One line of text per call, the function's name and then its arguments. Tests compare the
    // whole list, so order counts as well as content, and they clear it just before the action
    // they check.
    std::vector<std::string> calls;
    // Both user lookups read this one map by its key; the nodusId field of the stored user is not
    // compared. An id without an entry is an unknown user.
    std::map<std::string, SocialUser> users;
    std::optional<SocialUser> current;
    // The id that counts as the newest cached story. Tests change it between two answers to steer
    // how the second page is merged.
    std::string newestCached;
    // Pairs of sell id and product id. The data manager's harness keeps sets of its own,
    // m_Data.sdk.launchable and m_Data.sdk.currentApp, and filling one side does not fill the
    // other.
    std::set<std::pair<int, int>> launchable;
    std::set<std::pair<int, int>> thisGame;
    // Three cases by sell id: no entry means the game is unknown, false a known game that takes no
    // challenges, true one that does.
    std::map<int, bool> challengeable;
    bool linksOpen = true;

    std::optional<SocialUser> CurrentUser() override { return current; }
    std::optional<SocialUser> UserImmediate(const std::string& id) override
    {
        auto found = users.find(id);
        return found == users.end() ? std::nullopt : std::optional<SocialUser>(found->second);
    }
    std::optional<SocialUser> UserImmediateByNodusId(const std::string& id) override { return UserImmediate(id); }
    std::optional<Value> GameInfoImmediate(int sellId) override
    {
        // The game comes back archived as a Value, with a title made from its id: sell id 31 is
        // titled "Game31".
        auto found = challengeable.find(sellId);
        if (found == challengeable.end())
            return std::nullopt;
        zorb::GameInfo game;
        game.m_sellId = sellId;
        game.m_title = "Game" + std::to_string(sellId);
        game.m_isChallengeable = found->second;
        return zorb::ArchiveGameInfo(game);
    }
    bool IsCurrentApp(int sellId, int productId) override { return thisGame.count({sellId, productId}) > 0; }
    bool IsAppLaunchableOnDevice(int sellId, int productId) override
    {
        return launchable.count({sellId, productId}) > 0;
    }
    // An empty id never matches, even while newestCached is empty too, so a story without an id is
    // not taken for the cached one.
    bool IsFeedEqualToFirstInCache(const std::string& id) override { return !id.empty() && id == newestCached; }
    void ClearReceivedInvites() override { calls.push_back("ClearReceivedInvites"); }
    void ExitKotanUI() override { calls.push_back("ExitKotanUI"); }
    bool InitiateAppLaunch(int sellId, int productId, const std::string& source) override
    {
        calls.push_back("InitiateAppLaunch " + Ids(sellId, productId) + " " + source);
        return true;
    }
    bool InitiateChallenge(const std::string& challenger, const std::string& challenged, int sellId, int productId,
                           const std::string& source) override
    {
        calls.push_back("InitiateChallenge " + challenger + " " + challenged + " " + Ids(sellId, productId) + " " +
                        source);
        return true;
    }
    bool AcceptChallenge(const std::string& metadata, int sellId, int productId, const std::string& source) override
    {
        calls.push_back("AcceptChallenge " + metadata + " " + Ids(sellId, productId) + " " + source);
        return true;
    }
    bool LaunchGame(int sellId, int productId, const std::string& source) override
    {
        calls.push_back("LaunchGame " + Ids(sellId, productId) + " " + source);
        return true;
    }
    bool OpenURL(const std::string& url) override
    {
        // The call is recorded whether or not the link opens, so a failing link can still be
        // checked for its address.
        calls.push_back("OpenURL " + url);
        return linksOpen;
    }
    void LogEvent(int event, int keyType1, const std::string& value1, int keyType2, const std::string& value2) override
    {
        // Each key type is joined to its value by a colon: event 80047 with 15 "Launch" and 12
        // "41" reads "LogEvent 80047 15:Launch 12:41".
        calls.push_back("LogEvent " + std::to_string(event) + " " + std::to_string(keyType1) + ":" + value1 + " " +
                        std::to_string(keyType2) + ":" + value2);
    }

private:
    static std::string Ids(int sellId, int productId) { return std::to_string(sellId) + "/" + std::to_string(productId); }
};

// The badge counts as the social module keeps them.
class NewsBadgeSocial : public zorb::DefaultZorbSocial {
public:
    int challenges = 0;
    // Only the challenges count is scripted; the rest of the social module keeps its default
    // behaviour.
    int getChallengesBadgeCounter() override { return challenges; }
};

// A story whose fields follow from its arguments: id "ch" gives the metadata "meta-ch", and
// confluo id "c1" the nodus id "nc1". Sell and product ids are stored as text. mChallengeable is
// left as constructed, so tests that depend on it set it themselves.
KOTAN_NewsFeed Story(const std::string& id, int type = KOTAN_NewsFeed::kFeedTypeScore, int sellId = 31,
                     int productId = 41, const std::string& confluoId = "c1")
{
    KOTAN_NewsFeed feed;
    feed.mNewsFeedId = id;
    feed.mFeedType = type;
    feed.mSellId = std::to_string(sellId);
    feed.mProductId = std::to_string(productId);
    feed.mConfluoId = confluoId;
    feed.mNodusId = "n" + confluoId;
    feed.mMessage = "message " + id;
    feed.mMetadata = "meta-" + id;
    return feed;
}

// The range is half open: Ids("s", 0, 3) gives s0, s1 and s2, so the difference of the bounds is
// the number of stories.
std::vector<std::string> Ids(const std::string& prefix, int from, int to)
{
    std::vector<std::string> ids;
    for (int i = from; i < to; ++i)
        ids.push_back(prefix + std::to_string(i));
    return ids;
}

// Puts the parts one after another and keeps duplicates, so an expected list shows a story twice
// if it is written twice.
std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// An answer of score stories with the default ids of Story, in the order given.
Value Page(const std::vector<std::string>& ids)
{
    Value page = Value::MakeArray();
    for (const std::string& id : ids)
        page.Append(Story(id).toValue());
    return page;
}

// Each test gets its own screen, scripted core and data manager, joined through process-wide
// setters. Requests leave through m_Data, where Sent counts them; its manager is then handed the
// answers by their DL_ names, and the screen's own calls land in m_Sdk->calls.
class NewsScreen : public testing::Test {
public:
    void SetUp() override
    {
        qf::MainThreadQueue& queue = qf::MainThreadQueue::Get();
        queue.SetMainThread();
        // The queue reads its time from m_Now, so timers move only when Wait does. The lambda
        // holds this fixture's address, which is why TearDown replaces it.
        queue.SetClock([this] { return m_Now; });
        NewsHostRoot::s_Mode = 0;
        zorb::ResetOverlayEntries();
        // The factory has to be in place before the controller is asked for on the next line,
        // since Host() later casts that controller to NewsHostRoot.
        zorb::SetOverlayFactory([]() -> zorb::IZorbOverlay* { return new NewsHostRoot; });
        zorb::CheckKOTANUIViewController();
        zorb::RegisterKOTANCellClasses();
        zorb::SetZorbSocial(&m_Social);
        m_Sdk = std::make_shared<ScriptedNewsSdk>();
        SocialUser me;
        me.vnmobileUserId = "mme";
        me.gamesOwned = std::vector<zorb::GameInfo>();
        m_Sdk->current = me;
        // The same user goes to both sources, the scripted core and the data manager's sdk. A test
        // that changes the owned games changes the one its scenario reads.
        m_Data.sdk.currentUser = me;
        // The expected buy links in the tests below start with this property's value, followed by
        // their query.
        m_Data.sdk.properties["MoreGamesURL"] = "http://127.0.0.1:1/mg";
        zorb::SetKOTANNewsSdk(m_Sdk);
        m_Screen = std::make_shared<KOTAN_NewsViewController>();
        // The delegate is set before the view is first asked for, so the host is already known
        // while the view is built.
        m_Screen->setRootControllerDelegate(&Host());
        m_Screen->view();
        // A fixed frame gives every test the same starting height, whatever the layout loaded.
        m_Screen->mMainTableView()->setFrame(qf::ui::MakeRect(0, 0, 320, 317));
    }
    void TearDown() override
    {
        // The screen goes first, while the core, the social module and the root controller it may
        // call are still installed.
        m_Screen.reset();
        zorb::SetKOTANNewsSdk(nullptr);
        // SetZorbSocial was given the address of a member of this fixture, so the pointer is
        // withdrawn before the fixture is destroyed.
        zorb::SetZorbSocial(nullptr);
        zorb::KOTAN_PopupMessageManager::freeSharedInstance();
        zorb::ResetOverlayEntries();
        zorb::SetOverlayFactory(nullptr);
        NewsHostRoot::s_Mode = 0;
        // The tablet test ends with this false; without the reset later tests in the process would
        // run with a background that refuses to grow.
        NewsHostRoot::s_Grows = true;
        qf::MainThreadQueue::Get().SetClock({});
    }
    // The reference holds only between SetUp and TearDown, while the main controller is the
    // NewsHostRoot made by the factory.
    static NewsHostRoot& Host() { return *dynamic_cast<NewsHostRoot*>(zorb::GetKOTANUIMainViewController()); }

    // Opening the tab or refreshing it is answered in two parts, the stories and the owned games.
    // A next page is answered by the stories alone, so the paging test sends that one itself.
    void AnswerUpdates(const Value& page)
    {
        m_Data.manager().handleDataLayerCallCompleted("DL_NEWS_UPDATES_RETRIEVED", page);
        m_Data.manager().handleDataLayerCallCompleted("DL_OWNED_GAMES_RETRIEVED", Value::MakeArray());
    }
    // The updates tab opened on a first page of these stories.
    void LoadUpdates(const std::vector<KOTAN_NewsFeed>& stories)
    {
        // The tab is opened before the answers are delivered, so they arrive on the tab they are
        // meant for.
        m_Screen->leftTabPressed(nullptr);
        Value page = Value::MakeArray();
        for (const KOTAN_NewsFeed& story : stories)
            page.Append(story.toValue());
        AnswerUpdates(page);
    }
    // The invites tab opened on these requests and challenges.
    void LoadInvites(const std::vector<KOTAN_NewsFeed>& requests, const std::vector<KOTAN_NewsFeed>& challenges)
    {
        // Three answers complete this tab. The friends answer is an empty dictionary; who is a
        // friend comes from is_friend in m_Sdk->users, which a test fills beforehand.
        m_Screen->rightTabPressed(nullptr);
        Value received = Value::MakeArray();
        for (const KOTAN_NewsFeed& request : requests)
            received.Append(request.toValue());
        Value sent = Value::MakeArray();
        for (const KOTAN_NewsFeed& challenge : challenges)
            sent.Append(challenge.toValue());
        auto& manager = m_Data.manager();
        manager.handleDataLayerCallCompleted("DL_FRIENDS_RECEIVED_INVITES_RETRIEVED", received);
        manager.handleDataLayerCallCompleted("DL_NEWS_CHALLENGES_RETRIEVED", sent);
        manager.handleDataLayerCallCompleted("DL_FRIENDS_RETRIEVED", Value::MakeDictionary());
    }
    // The rows of the updates tab by story id, "more" for the load-more row.
    std::vector<std::string> Rows()
    {
        // Reads the rows through the screen's data source and its own list, not through the table,
        // so it shows the merged data even if the table was not reloaded. A screen without a list
        // gives no rows.
        std::vector<std::string> rows;
        auto& table = *m_Screen->mMainTableView();
        const int count = m_Screen->tableViewNumberOfRowsInSection(table, 0);
        const auto& list = m_Screen->getMUpdatesList();
        for (int row = 0; list && row < count; ++row) {
            const KOTAN_NewsFeed& feed = (*list)[static_cast<size_t>(row)];
            rows.push_back(feed.mFeedType == KOTAN_NewsFeed::kFeedTypeLoadMore ? "more" : feed.mNewsFeedId);
        }
        return rows;
    }
    std::shared_ptr<qf::ui::TableViewCell> CellAt(int row)
    {
        // Asks the screen for the cell directly, with no drawing or scrolling. The request has the
        // side effects of a real one: for a friend request without a picture it arms the retry
        // timer.
        return m_Screen->tableViewCellForRowAtIndexPath(*m_Screen->mMainTableView(), IndexPath{0, row});
    }
    void Select(int row) { m_Screen->didSelectRowAtIndexPath(*m_Screen->mMainTableView(), IndexPath{0, row}); }
    // Counts from the start of the test, not from the last action. Tests that loop over cases take
    // the count beforehand and compare the difference, or clear the list.
    int Sent(const std::string& function) const
    {
        int sent = 0;
        for (const auto& entry : m_Data.sdk.sent)
            sent += entry.function == function ? 1 : 0;
        return sent;
    }
    // Moves the clock first and then lets the queue run what has come due, with no real delay:
    // Wait(3.0) on a fresh fixture makes it 1003.0.
    void Wait(double seconds)
    {
        m_Now += seconds;
        qf::MainThreadQueue::Get().Pump();
    }

    double m_Now = 1000.0;
    // Just one string gets a text here. For others the key itself is what appears, as the row of
    // the empty invites tab shows.
    zorb::test::KeyNameStrings m_Strings{{{"KOTAN_FRIENDS_LAUNCH_MANUALLY_STR", "Start %GAMENAME% by hand"}}};
    zt::DataManagerHarness m_Data;
    NewsBadgeSocial m_Social;
    std::shared_ptr<ScriptedNewsSdk> m_Sdk;
    std::shared_ptr<KOTAN_NewsViewController> m_Screen;
};

// Each case opens the tab on a first page, delivers at most one more answer, and compares the
// rows. One screen serves all cases, so pressing the tab and answering must also replace what the
// previous case left.
TEST_F(NewsScreen, PagesMergeIntoTheUpdatesWithTheLoadMoreRowAfterAFullPage)
{
    enum Step { kNone, kRefresh, kNextPage };
    struct Case {
        const char* what;
        int firstPage;
        Step step;
        std::vector<std::string> page;  // the second answer
        std::string newestCached;       // the cache's newest story then
        std::vector<std::string> rows;
    };
    // Twenty stories make a full page: 20 are followed by the load-more row, 19 are not. A refresh
    // puts new stories in front and keeps old ones, so n1, n0, s0 to s17 merged into s0 to s19
    // gives 22 stories and the load-more row. An empty answer keeps the stories but ends the list.
    // A next page that starts with the newest cached story is dropped whole, and the load-more row
    // stays.
    const Case cases[] = {
        {"a full first page", 20, kNone, {}, "", Joined({Ids("s", 0, 20), {"more"}})},
        {"a short first page", 19, kNone, {}, "", Ids("s", 0, 19)},
        {"a refresh that brings nothing new", 20, kRefresh, Ids("s", 0, 20), "s0", Joined({Ids("s", 0, 20), {"more"}})},
        {"a refresh with two new stories", 20, kRefresh, Joined({{"n1", "n0"}, Ids("s", 0, 18)}), "n1",
         Joined({{"n1", "n0"}, Ids("s", 0, 20), {"more"}})},
        {"a refresh of a short list", 3, kRefresh, {"n0", "s0", "s1"}, "n0", {"n0", "s0", "s1", "s2"}},
        {"an empty refresh", 20, kRefresh, {}, "s0", Ids("s", 0, 20)},
        {"a full next page", 20, kNextPage, Ids("p", 0, 20), "s0",
         Joined({Ids("s", 0, 20), Ids("p", 0, 20), {"more"}})},
        {"a short next page", 20, kNextPage, Ids("p", 0, 5), "s0", Joined({Ids("s", 0, 20), Ids("p", 0, 5)})},
        {"a next page starting with the newest cached story", 20, kNextPage, Ids("p", 0, 20), "p0",
         Joined({Ids("s", 0, 20), {"more"}})},
        {"an empty next page", 20, kNextPage, {}, "s0", Ids("s", 0, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first page starts with s0, so it opens on the story the cache holds as newest.
        m_Sdk->newestCached = "s0";
        m_Screen->leftTabPressed(nullptr);
        AnswerUpdates(Page(Ids("s", 0, c.firstPage)));
        // Changed only after the first page has arrived, so it affects how the second answer is
        // judged.
        m_Sdk->newestCached = c.newestCached;
        if (c.step == kRefresh) {
            // A refresh is answered with stories and owned games, like the opening of the tab.
            m_Screen->reloadTableViewDataSource(false);
            AnswerUpdates(Page(c.page));
        } else if (c.step == kNextPage) {
            m_Screen->loadMore();
            m_Data.manager().handleDataLayerCallCompleted("DL_NEWS_UPDATES_RETRIEVED", Page(c.page));
        }
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(m_Screen->mustShowLoadMore(), !c.rows.empty() && c.rows.back() == "more");
        // Rows() asks the screen, this asks the table. A difference would mean the list changed
        // without the table being reloaded.
        EXPECT_EQ(m_Screen->mMainTableView()->numberOfRowsInSection(0), static_cast<int>(c.rows.size()));
        if (!c.rows.empty() && c.rows.back() == "more") {
            EXPECT_TRUE(dynamic_cast<zorb::KOTAN_LoadMoreView*>(CellAt(static_cast<int>(c.rows.size()) - 1).get()));
        }
    }
}

// The state comes from four facts about game 31/41: can the device start it, is it the running
// game, does it take challenges, does the user own it.
TEST_F(NewsScreen, AnExpandedStoryOffersTheButtonOfItsGamesStateOnThisDevice)
{
    struct Case {
        const char* what;
        int type;
        bool launchable, thisGame, challengeable, owned;
        int state;  // 0 profile only, 1 challenge, 2 launch, 3 launch error, 4 buy
    };
    // A startable game gives 1 if it takes challenges and 2 if not, here even when it is not
    // owned; the running game gives 0. For a game the device cannot start, ownership decides
    // between 3 and 4.
    const Case cases[] = {
        {"a startable challengeable game", KOTAN_NewsFeed::kFeedTypeScore, true, false, true, false, 1},
        {"this very game", KOTAN_NewsFeed::kFeedTypeScore, true, true, false, true, 0},
        {"another startable game", KOTAN_NewsFeed::kFeedTypeAchievement, true, false, false, false, 2},
        {"an owned game this device cannot start", KOTAN_NewsFeed::kFeedTypeGameplay, false, false, true, true, 3},
        {"a game neither installed nor owned", KOTAN_NewsFeed::kFeedTypeScore, false, false, true, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This test fills the sets of the data manager's sdk, not those of m_Sdk. They are emptied
        // per case because the fixture is shared by the loop.
        m_Data.sdk.launchable.clear();
        m_Data.sdk.currentApp.clear();
        if (c.launchable)
            m_Data.sdk.launchable.insert({31, 41});
        if (c.thisGame)
            m_Data.sdk.currentApp.insert({31, 41});
        zorb::GameInfo game;
        game.m_sellId = 31;
        game.m_isChallengeable = c.challengeable;
        m_Data.sdk.games[31] = zorb::ArchiveGameInfo(game);
        // A changed copy of the user replaces the old one before the stories are loaded, so
        // loading and drawing both see the case's owned games.
        SocialUser me = *m_Data.sdk.currentUser;
        me.gamesOwned = c.owned ? std::vector<zorb::GameInfo>{game} : std::vector<zorb::GameInfo>();
        m_Data.sdk.currentUser = me;
        // The info story takes row 0, so the story under test is row 1.
        LoadUpdates({Story("a", KOTAN_NewsFeed::kFeedTypeInfo), Story("b", c.type)});
        EXPECT_TRUE(dynamic_cast<zorb::KOTAN_NewsFeedCell*>(CellAt(1).get())) << "collapsed";
        Select(1);
        // The shared pointer keeps the cell alive while the raw pointer from the cast is used.
        const auto cell = CellAt(1);
        auto* expanded = dynamic_cast<zorb::KOTAN_NewsFeedExpandedCell*>(cell.get());
        ASSERT_TRUE(expanded);
        EXPECT_EQ(expanded->getState(), c.state);
    }
}

// Selecting replaces the expanded row, and a second touch on the same row changes nothing;
// collapsing is done by the close button's call. An IndexPath here is section, then row.
TEST_F(NewsScreen, OneRowIsExpandedAtATimeAndTouchingItAgainKeepsIt)
{
    LoadUpdates({Story("a"), Story("b"), Story("c")});
    Select(1);
    Select(1);
    EXPECT_EQ(m_Screen->getMCurrSelRow(), (IndexPath{0, 1}));
    EXPECT_TRUE(dynamic_cast<zorb::KOTAN_NewsFeedScoreCell*>(CellAt(1).get()));
    Select(2);
    EXPECT_EQ(m_Screen->getMCurrSelRow(), (IndexPath{0, 2}));
    EXPECT_TRUE(dynamic_cast<zorb::KOTAN_NewsFeedCell*>(CellAt(1).get()));
    m_Screen->newsFeedSuperClose(IndexPath{0, 2});
    EXPECT_FALSE(m_Screen->getMCurrSelRow());
}

TEST_F(NewsScreen, StoryButtonsRecordTheirEventAndAChallengeClosesTheOverlayFirst)
{
    m_Sdk->users["c1"].nodusId = "nc1";
    // The cases below address these stories by position, so their order matters: score 0,
    // achievement 1, gameplay 2, the story with sell and product id 1 at 3, promotion 4.
    LoadUpdates({Story("score", KOTAN_NewsFeed::kFeedTypeScore), Story("ach", KOTAN_NewsFeed::kFeedTypeAchievement),
                 Story("play", KOTAN_NewsFeed::kFeedTypeGameplay), Story("mg", KOTAN_NewsFeed::kFeedTypeScore, 1, 1),
                 Story("promo", KOTAN_NewsFeed::kFeedTypePromotion)});
    struct Case {
        const char* what;
        std::function<void(KOTAN_NewsViewController&)> press;
        std::vector<std::string> calls;
    };
    // A challenge leaves the overlay before it logs and starts, naming the current user "mme" and
    // the story's "c1". A launch does not ask to leave the overlay. An operation on a row of
    // another kind makes no call at all. Ids 1 and 1 take a separate path in buyAction, with
    // another event and another link.
    const Case cases[] = {
        {"a score's challenge", [](auto& s) { s.newsFeedScoreChallenge(IndexPath{0, 0}); },
         {"ExitKotanUI", "LogEvent 80047 15:Challenge 12:41", "InitiateChallenge mme c1 31/41 Score_NewsFeed"}},
        {"an achievement's challenge", [](auto& s) { s.newsFeedAchievementChallenge(IndexPath{0, 1}); },
         {"ExitKotanUI", "LogEvent 80047 15:Challenge 12:41", "InitiateChallenge mme c1 31/41 Achievement_NewsFeed"}},
        {"a gameplay story's launch", [](auto& s) { s.newsFeedGameplayLaunch(IndexPath{0, 2}); },
         {"LogEvent 80047 15:Launch 12:41", "InitiateAppLaunch 31/41 Score_NewsFeed"}},
        {"a score operation on a row of another kind", [](auto& s) { s.newsFeedScoreChallenge(IndexPath{0, 1}); }, {}},
        {"buying a game", [](auto& s) { s.buyAction(0); },
         {"LogEvent 80047 15:Get It 12:41",
          "OpenURL http://127.0.0.1:1/mg?ep=mg&p=41&mc=VELORA_CH_NowPlaying&u1=Velora_NowPlaying"}},
        {"buying with sell and product id 1", [](auto& s) { s.buyAction(3); },
         {"LogEvent 30001 15:KOTAN Profile 0:", "OpenURL http://127.0.0.1:1/mg?p=0&mc=VELORA-CH-P1"}},
        {"a promotion's get-it", [](auto& s) { s.newsFeedPromotionGetIt(IndexPath{0, 4}); },
         {"LogEvent 80047 15:Get Game 12:41", "OpenURL "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops what loading or the previous case recorded, since the comparison covers the whole
        // list.
        m_Sdk->calls.clear();
        c.press(*m_Screen);
        EXPECT_EQ(m_Sdk->calls, c.calls);
    }
    // The profile button goes to the host, not to the SDK core, so it is checked in the root's
    // calls. The friend shown is the one whose nodus id is "nc1".
    m_Screen->newsFeedScoreProfile(IndexPath{0, 0});
    EXPECT_EQ(Host().m_Calls.back(), "goToFriendProfile nc1");
}

// Every action runs against each form of answer, 5 by 4. The lock set by the first tap must hold
// back the second and be released by the answer, whether that reports success or failure.
TEST_F(NewsScreen, InviteActionsSendOneRequestForTwoTapsUntilTheirAnswer)
{
    struct Case {
        const char* what;
        int type;
        std::function<void(KOTAN_NewsViewController&)> tap;
        const char* function;
        const char* answer;
        bool telemetry;
    };
    // Each row pairs the request a tap sends with the name its answer arrives under. Only
    // accepting a friend request also logs an event, 80045.
    const Case cases[] = {
        {"accepting a friend request", KOTAN_NewsFeed::kFeedTypeFriendRequest,
         [](auto& s) { s.acceptFriend(IndexPath{0, 0}); }, "SBAcceptInvite", "DL_ACCEPT_FRIEND_FETCHED", true},
        {"declining a friend request", KOTAN_NewsFeed::kFeedTypeFriendRequest,
         [](auto& s) { s.rejectFriend(IndexPath{0, 0}); }, "SBDeclineInvite", "DL_REJECT_FRIEND_FETCHED", false},
        {"ignoring a challenge", KOTAN_NewsFeed::kFeedTypeChallenge,
         [](auto& s) { s.ignoreFriendChallenge(IndexPath{0, 0}); }, "SBDeleteStory", "DL_NEWS_STORY_DELETED", false},
        {"reporting", KOTAN_NewsFeed::kFeedTypeFriendRequest,
         [](auto& s) { s.reportUserAtIndex(IndexPath{0, 0}, "rude"); }, "SBReportUser", "DL_USER_RERPORTED", false},
        {"blocking", KOTAN_NewsFeed::kFeedTypeFriendRequest, [](auto& s) { s.blockUserAtIndex(IndexPath{0, 0}); },
         "SBBlockUser", "DL_USER_BLOCKED", false},
    };
    // The answers as a flag and as the data layer writes them, "1" or "0".
    const struct {
        const char* shown;
        Value answer;
        bool succeeded;
    } answers[] = {{"true", Value::MakeBool(true), true},
                   {"false", Value::MakeBool(false), false},
                   {"\"1\"", Value::MakeText("1"), true},
                   {"\"0\"", Value::MakeText("0"), false}};
    // Without this the challenge record would be filtered out of the list, as challenges from
    // non-friends are, and row 0 would not exist.
    m_Sdk->users["f"].is_friend = zorb::SocialFlagYes;
    for (const Case& c : cases) {
        for (const auto& [shown, answer, succeeded] : answers) {
            SCOPED_TRACE(testing::Message() << c.what << ", answered " << shown);
            KOTAN_NewsFeed record = Story("i", c.type, 31, 41, "f");
            record.mChallengeable = true;
            // Requests and challenges arrive in separate answers. Exactly one list holds the
            // record, so it is at row 0 for either kind.
            LoadInvites(c.type == KOTAN_NewsFeed::kFeedTypeFriendRequest ? std::vector<KOTAN_NewsFeed>{record}
                                                                         : std::vector<KOTAN_NewsFeed>{},
                        c.type == KOTAN_NewsFeed::kFeedTypeChallenge ? std::vector<KOTAN_NewsFeed>{record}
                                                                     : std::vector<KOTAN_NewsFeed>{});
            ASSERT_EQ(m_Screen->getMInvitesList()->size(), 1u);
            // The requests of earlier cases are still in the list, so the check is for one more
            // than before, not for one.
            const int before = Sent(c.function);
            m_Sdk->calls.clear();
            // Both taps come before any answer; the second must find the operation in progress and
            // send nothing.
            c.tap(*m_Screen);
            c.tap(*m_Screen);
            EXPECT_EQ(Sent(c.function), before + 1);
            EXPECT_TRUE(m_Screen->getMNetworkOpInProgress());
            int accepted = 0;
            // rfind with position 0 tests for a prefix, so any arguments of event 80045 are
            // accepted.
            for (const std::string& call : m_Sdk->calls)
                accepted += call.rfind("LogEvent 80045", 0) == 0 ? 1 : 0;
            EXPECT_EQ(accepted, c.telemetry ? 1 : 0);
            m_Data.manager().handleDataLayerCallCompleted(c.answer, answer);
            EXPECT_FALSE(m_Screen->getMNetworkOpInProgress());
            auto* popups = zorb::KOTAN_PopupMessageManager::getSharedInstance();
            EXPECT_EQ(popups->hasErrors(), !succeeded);
            // The popup manager is shared by all cases; an error left open would make hasErrors()
            // true for the next one.
            popups->closePopupErrorMessage();
        }
    }
    // A button of another kind of row sends nothing and leaves neither a
    // loading popup nor the actions locked.
    const struct {
        const char* what;
        int type;
        std::function<void(KOTAN_NewsViewController&)> tap;
    } mismatched[] = {
        {"accept on a challenge", KOTAN_NewsFeed::kFeedTypeChallenge, [](auto& s) { s.acceptFriend(IndexPath{0, 0}); }},
        {"decline on a challenge", KOTAN_NewsFeed::kFeedTypeChallenge, [](auto& s) { s.rejectFriend(IndexPath{0, 0}); }},
        {"ignore on a friend request", KOTAN_NewsFeed::kFeedTypeFriendRequest,
         [](auto& s) { s.ignoreFriendChallenge(IndexPath{0, 0}); }},
    };
    for (const auto& m : mismatched) {
        SCOPED_TRACE(m.what);
        KOTAN_NewsFeed record = Story("i", m.type, 31, 41, "f");
        record.mChallengeable = true;
        const bool request = m.type == KOTAN_NewsFeed::kFeedTypeFriendRequest;
        LoadInvites(request ? std::vector<KOTAN_NewsFeed>{record} : std::vector<KOTAN_NewsFeed>{},
                    request ? std::vector<KOTAN_NewsFeed>{} : std::vector<KOTAN_NewsFeed>{record});
        // The total over all functions is compared, so a request of any kind would be noticed, not
        // just the one belonging to the button.
        const size_t sent = m_Data.sdk.sent.size();
        m.tap(*m_Screen);
        EXPECT_EQ(m_Data.sdk.sent.size(), sent);
        EXPECT_FALSE(m_Screen->getMNetworkOpInProgress());
    }

    // A cancelled loading popup frees the actions too.
    LoadInvites({Story("i", KOTAN_NewsFeed::kFeedTypeFriendRequest, 31, 41, "f")}, {});
    m_Screen->acceptFriend(IndexPath{0, 0});
    // No answer is ever delivered here: the cancellation alone has to release the lock.
    m_Screen->resultsLoadingCancelled();
    EXPECT_FALSE(m_Screen->getMNetworkOpInProgress());
}

// Accepting either starts the game, shows the launch error, or opens the buy link. The challenge
// is deleted from the server only when the game is started.
TEST_F(NewsScreen, AnAcceptedChallengeLeavesTheOverlayForItsGameOrOffersToBuyIt)
{
    struct Case {
        const char* what;
        bool launchable, thisGame, challengeable, owned;
        std::vector<std::string> calls;
        bool launchErrorPopup;
        bool deleted;
    };
    // The running game is launched even though it is not owned. Another startable game that is not
    // owned leads to the buy link instead, and an owned game the device cannot start to the error
    // popup; in both of these the challenge stays for later.
    const Case cases[] = {
        {"a challengeable game", true, false, true, true,
         {"ExitKotanUI", "AcceptChallenge meta-ch 31/41 Challenge_NewsFeed"}, false, true},
        {"a game that is not challengeable", true, true, false, false,
         {"ExitKotanUI", "LaunchGame 31/41 Challenge_NewsFeed"}, false, true},
        {"an owned game this device cannot start", false, false, true, true, {}, true, false},
        {"a game neither owned nor this one", true, false, true, false,
         {"LogEvent 80047 15:Get It 12:41",
          "OpenURL http://127.0.0.1:1/mg?ep=mg&p=41&mc=VELORA_CH_NowPlaying&u1=Velora_NowPlaying"},
         false, false},
    };
    m_Sdk->users["f"].is_friend = zorb::SocialFlagYes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Here the facts come from m_Sdk and its current user, unlike the button state test, which
        // sets them in the data manager's sdk.
        m_Sdk->launchable.clear();
        m_Sdk->thisGame.clear();
        if (c.launchable)
            m_Sdk->launchable.insert({31, 41});
        if (c.thisGame)
            m_Sdk->thisGame.insert({31, 41});
        m_Sdk->challengeable[31] = c.challengeable;
        zorb::GameInfo game;
        game.m_sellId = 31;
        m_Sdk->current->gamesOwned = c.owned ? std::vector<zorb::GameInfo>{game} : std::vector<zorb::GameInfo>();
        KOTAN_NewsFeed challenge = Story("ch", KOTAN_NewsFeed::kFeedTypeChallenge, 31, 41, "f");
        challenge.mChallengeable = true;
        LoadInvites({}, {challenge});
        // Deletions pile up over the cases, so only the difference is checked.
        const int deletes = Sent("SBDeleteStory");
        m_Sdk->calls.clear();
        m_Screen->launchFriendChallenge(IndexPath{0, 0});
        EXPECT_EQ(m_Sdk->calls, c.calls);
        EXPECT_EQ(Sent("SBDeleteStory"), deletes + (c.deleted ? 1 : 0));
        EXPECT_FALSE(m_Screen->getMNetworkOpInProgress());
        auto* popups = zorb::KOTAN_PopupMessageManager::getSharedInstance();
        // An assertion that stops the test, because the branch below presses a button of this
        // popup.
        ASSERT_EQ(popups->hasErrors(), c.launchErrorPopup);
        if (c.launchErrorPopup) {
            // Its get-it opens the game's product page.
            m_Screen->errorPopupClickedButtonAtIndex(0);
            // Only the last call is compared, so what the popup's button records before opening
            // the link is left open.
            EXPECT_EQ(m_Sdk->calls.back(),
                      "OpenURL http://127.0.0.1:1/mg?ep=mg&p=41&mc=VELORA_CH_NowPlaying&u1=Velora_NowPlaying");
            EXPECT_FALSE(popups->hasErrors());
        }
    }
}

// A user marked as no friend and a user the core does not know are treated alike: their challenges
// are deleted on the server and not listed. Friend requests are not filtered, so the one from the
// unknown "r" stays.
TEST_F(NewsScreen, ChallengesFromNonFriendsAreNeverListedAndLeaveTheServerAndTheBadge)
{
    struct Case {
        int badge;
        int badgeAfter;
    };
    m_Sdk->users["f"].is_friend = zorb::SocialFlagYes;
    m_Sdk->users["s"].is_friend = zorb::SocialFlagNo;
    // Two of the three challenges are removed, so the badge falls by two but not below zero: 4
    // gives 2, 1 gives 0 and 0 stays 0.
    const Case cases[] = {{4, 2}, {1, 0}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.badge);
        // The badge is set before the load, because the new count is worked out from it when the
        // challenges arrive.
        m_Social.challenges = c.badge;
        // Emptied so that the deletions and the last badge request found below belong to this
        // case.
        m_Data.sdk.sent.clear();
        LoadInvites({Story("req", KOTAN_NewsFeed::kFeedTypeFriendRequest, 31, 41, "r")},
                    {Story("fromFriend", KOTAN_NewsFeed::kFeedTypeChallenge, 31, 41, "f"),
                     Story("fromStranger", KOTAN_NewsFeed::kFeedTypeChallenge, 31, 41, "s"),
                     Story("fromUnknown", KOTAN_NewsFeed::kFeedTypeChallenge, 31, 41, "u")});
        std::vector<std::string> listed;
        for (const KOTAN_NewsFeed& feed : *m_Screen->getMInvitesList())
            listed.push_back(feed.mNewsFeedId);
        // Friend requests are listed before challenges.
        EXPECT_EQ(listed, (std::vector<std::string>{"req", "fromFriend"}));
        std::vector<std::string> deleted;
        for (const auto& entry : m_Data.sdk.sent)
            if (entry.function == "SBDeleteStory")
                deleted.push_back(entry.arguments.TextOf("storyId"));
        EXPECT_EQ(deleted, (std::vector<std::string>{"fromStranger", "fromUnknown"}));
        const auto* set = m_Data.sdk.Last("SBSetChallengesBadgeCount");
        // The count is sent even when it was 0 already, so a request must exist in all three
        // cases.
        ASSERT_TRUE(set);
        EXPECT_EQ(set->arguments.Find("count")->AsNumber(), c.badgeAfter);
    }
}

// Opening the invites only marks the badge for clearing; the request goes out when the tab is left
// or the screen closes. Pressing the updates tab again, with no visit to the invites between,
// sends nothing more.
TEST_F(NewsScreen, LeavingTheInvitesTabForTheUpdatesClearsTheBadgeTheOtherWayNot)
{
    m_Screen->leftTabPressed(nullptr);
    m_Screen->rightTabPressed(nullptr);
    EXPECT_EQ(Sent("SBResetKotanBadgesCount"), 0);
    EXPECT_TRUE(m_Screen->getMMustResetInvitesBadgeCount());
    // Earlier tab changes may have called the host, and the count below must cover just this one
    // change.
    Host().m_Calls.clear();
    m_Screen->leftTabPressed(nullptr);
    EXPECT_EQ(Sent("SBResetKotanBadgesCount"), 1);
    EXPECT_EQ(std::count(Host().m_Calls.begin(), Host().m_Calls.end(), "updateNewsBadgeCounter"), 1);
    m_Screen->leftTabPressed(nullptr);
    EXPECT_EQ(Sent("SBResetKotanBadgesCount"), 1);
    // Closing the screen on the invites tab clears it as well.
    m_Screen->rightTabPressed(nullptr);
    m_Screen->closingView();
    EXPECT_EQ(Sent("SBResetKotanBadgesCount"), 2);
}

// The empty list still has one row, the blank cell, so the table and the list differ in length.
// Touching that row must not select it.
TEST_F(NewsScreen, AnEmptyInvitesTabShowsTheNoInvitesRowWhichCannotExpand)
{
    LoadInvites({}, {});
    EXPECT_EQ(m_Screen->mMainTableView()->numberOfRowsInSection(0), 1);
    const auto cell = CellAt(0);
    auto* blank = dynamic_cast<zorb::KOTAN_FriendsBlankCell*>(cell.get());
    ASSERT_TRUE(blank);
    EXPECT_EQ(zorb::KOTAN_Utf8(blank->mNameLongLblView()->text()), "KOTAN_NEWS_NO_INVITES_STR");
    Select(0);
    EXPECT_FALSE(m_Screen->getMCurrSelRow());
}

// Neither "a" nor "b" is known to the core, so both rows lack a picture. The first cell arms the
// timer and the second finds it already there.
TEST_F(NewsScreen, FriendRequestsWithoutPicturesShareOneRetryThatTheUnloadedViewStops)
{
    LoadInvites({Story("r1", KOTAN_NewsFeed::kFeedTypeFriendRequest, 31, 41, "a"),
                 Story("r2", KOTAN_NewsFeed::kFeedTypeFriendRequest, 31, 41, "b")},
                {});
    CellAt(0);
    // Held by the test, so its state can still be read after the screen has let go of it.
    const std::shared_ptr<qf::ui::Timer> timer = m_Screen->getMReloadAvatarsTimer();
    ASSERT_TRUE(timer);
    CellAt(1);
    EXPECT_EQ(m_Screen->getMReloadAvatarsTimer(), timer);
    // After 3 seconds the rows try again, and one new retry is armed.
    Wait(3.0);
    EXPECT_FALSE(timer->isValid());

    // Asking for the row again makes sure a retry is pending, whether or not the table has redrawn
    // its rows after the timer fired.
    m_Screen->tableViewCellForRowAtIndexPath(*m_Screen->mMainTableView(), IndexPath{0, 0});
    const std::shared_ptr<qf::ui::Timer> pending = m_Screen->getMReloadAvatarsTimer();
    ASSERT_TRUE(pending);
    ASSERT_TRUE(pending->isValid());
    // Unloading must both drop the pointer and invalidate the timer, as the queue could otherwise
    // still run it.
    m_Screen->viewDidUnload();
    EXPECT_FALSE(m_Screen->getMReloadAvatarsTimer());
    EXPECT_FALSE(pending->isValid()) << "a dropped timer still fires into the screen";
}

// The table gets 66 points for each collapsed story, up to the 700 points the host grants. With 20
// stories the load-more row is present but adds nothing to the height.
TEST_F(NewsScreen, OnATabletTheScreenFollowsItsContentLessTheLoadMoreRow)
{
    // The mode changes after SetUp has built the screen in mode 0, so the screen has to ask the
    // host when it lays itself out.
    NewsHostRoot::s_Mode = 2;
    struct Case {
        int stories;
        float table;  // the content's height granted, less the table's top
    };
    // Three rows need 198 points and 20 need 1320, which runs into the limit; the 5 rows after
    // that need 330 and show that the table shrinks again.
    for (const Case c : {Case{3, 3 * 66.0f}, Case{20, 20 * 66.0f}, Case{5, 5 * 66.0f}}) {
        SCOPED_TRACE(c.stories);
        LoadUpdates([&] {
            std::vector<KOTAN_NewsFeed> stories;
            for (int i = 0; i < c.stories; ++i)
                stories.push_back(Story("s" + std::to_string(i)));
            return stories;
        }());
        const float top = m_Screen->mContentView()->frame().origin.y + 44.0f - 22.0f;
        // The limit applies to the whole height, so the table's top is added before the minimum is
        // taken and subtracted afterwards.
        const float expected = std::min(top + c.table, 700.0f) - top;
        EXPECT_FLOAT_EQ(m_Screen->mMainTableView()->frame().size.height, expected);
        EXPECT_FLOAT_EQ(m_Screen->getMainTableViewHeight(), expected);
    }
    // Without a background that grows the frames stay as they were, rather
    // than a screen of no height.
    NewsHostRoot::s_Grows = false;
    const qf::ui::Rect before = m_Screen->mMainTableView()->frame();
    LoadUpdates({Story("a")});
    EXPECT_EQ(m_Screen->mMainTableView()->frame(), before);
    EXPECT_GT(m_Screen->view()->frame().size.height, 0.0f);
}

TEST_F(NewsScreen, TheBannerFloatsOnlyOverTheUpdatesAndOpensItsLink)
{
    // A banner answer is a list, here with one entry. The bytes become the picture data as they
    // are, so a test can pass data that cannot be decoded.
    auto bannerAnswer = [](const std::string& bytes) {
        zorb::Banner banner;
        banner.m_iBannerId = 7;
        banner.m_URL = "http://127.0.0.1:1/store?productid=55&x=1";
        banner.m_ImgData.assign(bytes.begin(), bytes.end());
        Value list = Value::MakeArray();
        list.Append(zorb::ArchiveBanner(banner));
        return list;
    };
    LoadUpdates({Story("a")});
    // Measured before the banner arrives, as the height that must come back once the banner is
    // gone.
    const float full = m_Screen->getMainTableViewHeight();
    // Bytes that are no picture leave the banner blank.
    m_Data.manager().handleDataLayerCallCompleted("DL_BANNER_RETRIEVED", bannerAnswer("not a picture"));
    // This copy keeps the banner alive after the screen drops it, so its view can still be checked
    // for having left the host.
    const auto banner = m_Screen->getMFeedBanner();
    ASSERT_TRUE(banner);
    // The banner hangs in the host's main view, not in the screen's own, so the screen has to take
    // it out itself.
    EXPECT_EQ(banner->view()->superview(), Host().mainView().get());
    EXPECT_FALSE(banner->mBannerImgView()->image());
    // The table gives up the banner's height and a gap of 4 points.
    EXPECT_FLOAT_EQ(m_Screen->mMainTableView()->frame().size.height,
                    full - zorb::KOTAN_FeedBannerViewController::kHeight - 4.0f);

    for (bool opens : {true, false}) {
        SCOPED_TRACE(opens);
        m_Sdk->linksOpen = opens;
        m_Sdk->calls.clear();
        banner->bannerClicked();
        // The event carries the banner's id, 7, and the product id read from the link's query, 55.
        // It is logged before the link is tried, so a link that fails to open is counted too.
        EXPECT_EQ(m_Sdk->calls, (std::vector<std::string>{"LogEvent 80048 17:7 12:55",
                                                          "OpenURL http://127.0.0.1:1/store?productid=55&x=1"}));
        auto* popups = zorb::KOTAN_PopupMessageManager::getSharedInstance();
        EXPECT_EQ(popups->hasErrors(), !opens);
        popups->closePopupErrorMessage();
    }

    // The invites tab takes it away and gives the table its height back;
    // one that arrives there is not shown.
    m_Screen->rightTabPressed(nullptr);
    EXPECT_FALSE(m_Screen->getMFeedBanner());
    EXPECT_EQ(banner->view()->superview(), nullptr);
    EXPECT_FLOAT_EQ(m_Screen->mMainTableView()->frame().size.height, full);
    // The handler is called directly with the notification the data manager would post, its info a
    // dictionary holding the banner list, so the answer surely reaches the screen while the
    // invites are showing.
    m_Screen->handleNewsBannerRetrieved(qf::Notification{"DM_BANNER_RETRIEVED", nullptr, [&] {
        Value info = Value::MakeDictionary();
        info.Set("fetchBanner:", bannerAnswer(""));
        return std::any(info);
    }()});
    EXPECT_FALSE(m_Screen->getMFeedBanner());
}

} // namespace news_screen_test
