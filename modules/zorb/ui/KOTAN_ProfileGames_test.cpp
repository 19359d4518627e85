// The games row: its heights, the grid of tiles and the badge that leaves
// out the more-games tile, each tile's action by whose profile it is and
// what the data layer says of the game, and what pressing each action does,
// in order.
#include "zorb/ui/KOTAN_CounterView.h"
#include "zorb/ui/KOTAN_ProfileGamesCell.h"
#include "zorb/ui/KOTAN_ProfileTestSdk.h"
#include "zorb/ui/KOTAN_TestStrings.h"
#include "zorb/ui/KOTAN_Texts.h"
#include "zorb/ui/KOTAN_UITestSupport.h"

#include "qf/scene2dnew/TextTestSupport.h"
#include "viewkit/Button.h"
#include "viewkit/ImageView.h"
#include "viewkit/Indicators.h"
#include "viewkit/Label.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using zorb::GameInfo;
using zorb::KOTAN_GameView;
using zorb::KOTAN_ProfileGamesCell;
using zorb::KOTAN_TableViewCell;
using zorb::KOTAN_Utf8;
using zorb::SocialUser;

// Stands in for the profile screen and writes down each call as text. Both strings put the product
// id first, the order of the delegate's arguments, so a game made with ProfileGame(11, 21) is
// heard as 21/11, while the SDK's record of a launch reads 11/21.
class GamesScreen : public zorb::KOTAN_ProfileGamesDelegate {
public:
    void showLaunchErrorPopup(int productId, int sellId) override
    {
        m_Heard.push_back("launchError " + std::to_string(productId) + "/" + std::to_string(sellId));
    }
    void buyAction(int productId, int sellId) override
    {
        m_Heard.push_back("buy " + std::to_string(productId) + "/" + std::to_string(sellId));
    }
    std::vector<std::string> m_Heard;
};

// Takes the sell id first and the product id second. The icon address comes from the sell id
// alone, so a recorded request tells which game asked.
GameInfo ProfileGame(int sellId, int productId)
{
    GameInfo game;
    game.m_sellId = sellId;
    game.m_productId = productId;
    game.m_imageUrl = "https://icons.example/" + std::to_string(sellId) + ".png";
    return game;
}

SocialUser ProfileUser(const char* nodusId, const char* mobileId, int isFriend)
{
    SocialUser user;
    user.nodusId = nodusId;
    user.vnmobileUserId = mobileId;
    user.is_friend = isFriend;
    return user;
}

// Picks the tiles out of the row's subviews by their type and keeps the subview order, which the
// tests read as the order of the games. The result shares ownership, so tiles the row has dropped
// live on while the caller keeps the vector.
std::vector<std::shared_ptr<KOTAN_GameView>> GameTilesOf(const KOTAN_ProfileGamesCell& cell)
{
    std::vector<std::shared_ptr<KOTAN_GameView>> tiles;
    for (const auto& view : cell.subviews())
        if (auto tile = std::dynamic_pointer_cast<KOTAN_GameView>(view))
            tiles.push_back(tile);
    return tiles;
}

// Gives "hidden" for a hidden button whatever title it still carries, so one string tells both
// whether a tile offers an action and what the button says.
std::string GameTitleOf(const KOTAN_GameView& tile)
{
    return tile.mGameBtn()->isHidden() ? "hidden"
                                       : KOTAN_Utf8(tile.mGameBtn()->titleForState(qf::ui::ControlState::Normal));
}

class ProfileGames : public testing::Test {
public:
    void SetUp() override
    {
        // The pack holds a single picture, 42 wide, so a tile whose image is 42 wide is showing
        // more_games.png. Pack and SDK are global: they are set before a test builds a row, and
        // TearDown takes them away again.
        qf::ui::Image::setImagePack(
            std::make_shared<zorb::test::SizedImagePack>(std::map<std::string, int>{{"more_games.png", 42}}));
        zorb::SetKOTANProfileSdk(m_Sdk);
        m_Sdk->m_CurrentUser = m_Me;
    }
    void TearDown() override
    {
        zorb::SetKOTANProfileSdk(nullptr);
        qf::ui::Image::setImagePack(nullptr);
    }

    // The screen's fill: every game of the list in order, then the spinner
    // stops.
    std::shared_ptr<KOTAN_ProfileGamesCell> fill(const std::vector<GameInfo>& games, const SocialUser& user)
    {
        auto cell = KOTAN_TableViewCell::createCell<KOTAN_ProfileGamesCell>();
        EXPECT_TRUE(cell);
        // The tiles are added one by one here, not with showGames, so this row can serve as the
        // fresh one that a reused row is compared with.
        cell->removeGames();
        cell->setDelegate(&m_Screen);
        for (const GameInfo& game : games)
            cell->addGame(game, user);
        cell->stopAnimation();
        return cell;
    }

    // A single tile as the row makes it.
    std::shared_ptr<KOTAN_GameView> tile(const GameInfo& game, const SocialUser& user)
    {
        // Keeping the row in m_Cell keeps it alive while the test uses the tile; the next call
        // lets go of the row before.
        m_Cell = fill({game}, user);
        return GameTilesOf(*m_Cell).at(0);
    }

    zorb::test::KeyNameStrings m_Strings;
    std::shared_ptr<zorb::test::ScriptedProfileSdk> m_Sdk = std::make_shared<zorb::test::ScriptedProfileSdk>();
    GamesScreen m_Screen;
    SocialUser m_Me = ProfileUser("100", "m100", zorb::SocialFlagUnknown);
    SocialUser m_Friend = ProfileUser("200", "m200", zorb::SocialFlagYes);
    SocialUser m_Stranger = ProfileUser("300", "m300", zorb::SocialFlagNo);
    std::shared_ptr<KOTAN_ProfileGamesCell> m_Cell;
};

TEST_F(ProfileGames, TheRowIsFortyFivePointsEmptyAndGrowsByARowOfFour)
{
    // The pairs sit on either side of each step: 4 tiles still take 139 and the fifth adds 94 for
    // 233. Thirteen tiles start four rows, so 45 + 4 * 94 gives 421.
    const std::pair<int, int> heights[] = {{0, 45},  {1, 139}, {4, 139},  {5, 233},
                                           {8, 233}, {9, 327}, {12, 327}, {13, 421}};
    for (const auto& [tiles, height] : heights)
        EXPECT_EQ(KOTAN_ProfileGamesCell::getNewHeight(tiles), height) << tiles;
}

TEST_F(ProfileGames, AFillPlacesTilesFourToARowAndTheBadgeLeavesOutTheMoreGamesTile)
{
    auto empty = fill({}, m_Me);
    EXPECT_FLOAT_EQ(empty->frame().size.height, 45.0f);
    EXPECT_EQ(KOTAN_Utf8(empty->mCounter()->mCounterLbl()->text()), "0");
    EXPECT_FALSE(empty->mActivityIndicatorView()->isAnimating());
    EXPECT_EQ(KOTAN_Utf8(empty->mTitleLbl()->text()), "KOTAN_PROFILE_MY_GAMES_STR");

    // Three games and the more-games tile: one grid row, badge 3.
    auto own = fill({ProfileGame(11, 21), ProfileGame(12, 22), ProfileGame(13, 23), ProfileGame(1, 1)}, m_Me);
    EXPECT_FLOAT_EQ(own->frame().size.height, 139.0f);
    // The two counters part here: mNumGameEntries counts the more-games tile as well, mNumGames
    // leaves it out.
    EXPECT_EQ(own->mNumGames(), 3);
    EXPECT_EQ(own->mNumGameEntries(), 4);
    EXPECT_EQ(KOTAN_Utf8(own->mCounter()->mCounterLbl()->text()), "3");
    const auto ownTiles = GameTilesOf(*own);
    ASSERT_EQ(ownTiles.size(), 4u);
    EXPECT_EQ(ownTiles[3]->mGameActionType(), KOTAN_GameView::ActionMoreGames);
    ASSERT_TRUE(ownTiles[3]->mGameImg()->image());
    EXPECT_EQ(static_cast<int>(ownTiles[3]->mGameImg()->image()->size().width), 42);
    // Only the three downloaded icons were asked for.
    EXPECT_EQ(m_Sdk->m_ImageUrls.size(), 3u);

    // The fifth tile starts the second grid row.
    auto five = fill({ProfileGame(11, 21), ProfileGame(12, 22), ProfileGame(13, 23), ProfileGame(14, 24), ProfileGame(15, 25)}, m_Friend);
    EXPECT_FLOAT_EQ(five->frame().size.height, 233.0f);
    auto tiles = GameTilesOf(*five);
    ASSERT_EQ(tiles.size(), 5u);
    const qf::ui::Size size = tiles[0]->frame().size;
    for (size_t k = 0; k < tiles.size(); ++k) {
        // Neighbouring tiles are one tile size plus 4 apart. The division is on whole numbers, so
        // k = 3 ends the first row at 22 + 3 * (width + 4), and k = 4 goes back to x 22, one
        // height plus 4 lower.
        EXPECT_FLOAT_EQ(tiles[k]->frame().origin.x, 22.0f + static_cast<float>(k % 4) * (size.width + 4)) << k;
        EXPECT_FLOAT_EQ(tiles[k]->frame().origin.y, 33.0f + static_cast<float>(k / 4) * (size.height + 4)) << k;
    }

    // A refill rebuilds the tiles from none, and the tiles that went let go
    // of the icons they waited for.
    const void* gone = tiles[0].get();
    five->removeGames();
    EXPECT_TRUE(GameTilesOf(*five).empty());
    EXPECT_EQ(five->mNumGames(), 0);
    EXPECT_TRUE(five->mActivityIndicatorView()->isAnimating());
    five->stopAnimation();
    // The row has dropped its tiles, but the vector still holds them, so the request is still
    // pending. Clearing the vector destroys them, and the request must go with them. The bare
    // pointer is only a key and is not followed, so it may outlive its tile.
    EXPECT_TRUE(m_Sdk->m_Pending.count(gone));
    tiles.clear();
    EXPECT_FALSE(m_Sdk->m_Pending.count(gone));
}

// The screen shows each answer's games in the tiles the row already holds:
// each shows as a fresh tile would, with no picture or pending request of
// the game it showed before.
TEST_F(ProfileGames, AShownListReusesTheRowsTilesAsFreshOnes)
{
    // Both answers are for somebody else's profile. The second fill shows the same two games on
    // the own profile, so each action has to be worked out anew rather than carried over.
    m_Sdk->m_ActionTypes = {{{11, 1}, KOTAN_GameView::ActionBuy}, {{12, 1}, KOTAN_GameView::ActionLaunchOwned}};
    auto cell = KOTAN_TableViewCell::createCell<KOTAN_ProfileGamesCell>();
    ASSERT_TRUE(cell);
    cell->setDelegate(&m_Screen);
    cell->showGames({ProfileGame(11, 21), ProfileGame(12, 22), ProfileGame(13, 23), ProfileGame(14, 24),
                     ProfileGame(15, 25)},
                    m_Friend);
    // Holding the old tiles keeps their addresses taken, so an equal pointer later proves reuse
    // and not a new tile at the same address.
    const auto before = GameTilesOf(*cell);
    ASSERT_EQ(before.size(), 5u);
    auto picture = std::make_shared<zorb::PictureImage>();
    picture->m_Width = 3;
    picture->m_Height = 2;
    // 3 by 2 pixels of three bytes each make the 18 bytes.
    picture->m_Rgb.assign(18, 200);
    ASSERT_TRUE(m_Sdk->deliver(before[0].get(), picture));
    ASSERT_TRUE(before[0]->mGameImg()->image());

    // Fewer games, the last the more-games tile, on another profile.
    const std::vector<GameInfo> games = {ProfileGame(12, 22), ProfileGame(11, 21), ProfileGame(1, 1)};
    // Games 11 and 12 have changed places and the third tile goes from game 13 to more games, so
    // each reused tile shows something else than before. Emptying the record leaves only this
    // fill's requests to check.
    m_Sdk->m_ImageUrls.clear();
    cell->showGames(games, m_Me);
    cell->stopAnimation();
    const auto after = GameTilesOf(*cell);
    ASSERT_EQ(after.size(), 3u);
    for (size_t k = 0; k < after.size(); ++k)
        EXPECT_EQ(after[k], before[k]) << k;
    EXPECT_FLOAT_EQ(cell->frame().size.height, 139.0f);
    EXPECT_EQ(cell->mNumGames(), 2);
    EXPECT_EQ(KOTAN_Utf8(cell->mCounter()->mCounterLbl()->text()), "2");
    // Tile 0 got its picture for game 11 and now shows 12, so the old picture has to be gone
    // before the new one arrives.
    EXPECT_FALSE(after[0]->mGameImg()->image());
    EXPECT_EQ(m_Sdk->m_ImageUrls, (std::vector<std::string>{games[0].m_imageUrl, games[1].m_imageUrl}));
    // Tile 2 was still waiting for game 13's icon. Left pending, that delivery could later replace
    // the more-games picture.
    EXPECT_FALSE(m_Sdk->m_Pending.count(after[2].get()));
    ASSERT_TRUE(after[2]->mGameImg()->image());
    EXPECT_EQ(static_cast<int>(after[2]->mGameImg()->image()->size().width), 42);

    // As the same games on tiles made fresh.
    const auto freshCell = fill(games, m_Me);
    const auto fresh = GameTilesOf(*freshCell);
    ASSERT_EQ(fresh.size(), after.size());
    for (size_t k = 0; k < after.size(); ++k) {
        EXPECT_EQ(after[k]->mGameActionType(), fresh[k]->mGameActionType()) << k;
        EXPECT_EQ(GameTitleOf(*after[k]), GameTitleOf(*fresh[k])) << k;
        EXPECT_EQ(after[k]->frame(), fresh[k]->frame()) << k;
        EXPECT_EQ(after[k]->mGameInfo().m_sellId, games[k].m_sellId) << k;
    }
}

TEST_F(ProfileGames, ATilesActionFollowsWhoseProfileItIsAndWhatTheDataLayerSaysOfTheGame)
{
    struct Case {
        const char* what;
        SocialUser user;
        int ownContextType;    // the data layer's answer for the own profile
        int otherContextType;  // and for somebody else's
        bool currentApp;
        int expectedType;
        const char* title;
    };
    // Each case scripts different answers for the two contexts, so asking in the wrong one shows:
    // the own profile with 0 and 4 must end hidden, not with the buy action. The data layer's
    // answer is not final either: the same 2 that lets a friend be challenged gives a stranger a
    // plain launch, or nothing when the game is the current app.
    const Case cases[] = {
        {"friend, installed and challengeable", m_Friend, 1, 2, false, 2, "KOTAN_PROFILE_CHALLENGE_STR"},
        {"stranger, installed and challengeable", m_Stranger, 1, 2, false, 1, "KOTAN_NEWS_LAUNCH_STR"},
        {"stranger, this game", m_Stranger, 0, 2, true, 0, "hidden"},
        {"friend, neither installed nor owned", m_Friend, 0, 4, false, 4, "KOTAN_FRIENDS_BUY_STR"},
        {"own, neither installed nor owned", m_Me, 0, 4, false, 0, "hidden"},
        {"own, installed", m_Me, 1, 2, false, 1, "KOTAN_NEWS_LAUNCH_STR"},
        {"friend, owned elsewhere", m_Friend, 0, 3, false, 3, "KOTAN_NEWS_LAUNCH_STR"},
    };
    for (const Case& c : cases) {
        // The key is the sell id and the context, 0 for the own profile and 1 for somebody else's.
        // The current apps are emptied too, or game 11 would stay one in the cases after the one
        // that adds it.
        m_Sdk->m_ActionTypes = {{{11, 0}, c.ownContextType}, {{11, 1}, c.otherContextType}};
        m_Sdk->m_CurrentApps.clear();
        if (c.currentApp)
            m_Sdk->m_CurrentApps.insert(11);
        auto t = tile(ProfileGame(11, 21), c.user);
        EXPECT_EQ(t->mGameActionType(), c.expectedType) << c.what;
        EXPECT_EQ(GameTitleOf(*t), c.title) << c.what;
    }
    // The more-games entry opens the more-games page whoever looks.
    m_Sdk->m_ActionTypes = {{{1, 0}, 0}, {{1, 1}, 4}};
    // Neither scripted answer, 0 or 4, is ActionMoreGames, so the tile can only get it from the
    // ids 1 and 1.
    for (const SocialUser& user : {m_Me, m_Friend}) {
        auto t = tile(ProfileGame(1, 1), user);
        EXPECT_EQ(t->mGameActionType(), KOTAN_GameView::ActionMoreGames);
        EXPECT_EQ(GameTitleOf(*t), "KOTAN_NEWS_LAUNCH_STR");
    }
}

TEST_F(ProfileGames, PressingATileDoesItsActionInOrderAndTellsTheScreenWhatItMust)
{
    // Unlike the Case above, the answer for somebody else's profile comes before the one for the
    // own profile.
    struct Case {
        const char* what;
        SocialUser user;
        GameInfo game;
        int otherContextType;
        int ownContextType;
        bool launchOpens;
        std::vector<std::string> calls;
        std::vector<std::string> heard;
    };
    // The SDK's calls and the screen's are kept in separate lists, so order is checked within each
    // but not between them. The log comes before the challenge or launch, and its first number
    // goes by the profile: 80060 for the own, 80057 for another's. The more-games tile reaches the
    // screen without a log, and a tile with no action does nothing at all.
    const Case cases[] = {
        {"challenge a friend: the overlay closes first",
         m_Friend, ProfileGame(11, 21), 2, 0, true,
         {"exit", "log 80057 15:Challenge 12:21", "challenge m100->m200 11/21 Profile_Page"}, {}},
        {"launch from the own profile", m_Me, ProfileGame(11, 21), 0, 1, true,
         {"log 80060 15:Launch 12:21", "launch 11/21 Profile_Page"}, {}},
        {"launch from a stranger's profile", m_Stranger, ProfileGame(11, 21), 2, 0, true,
         {"log 80057 15:Launch 12:21", "launch 11/21 Profile_Page"}, {}},
        {"a launch that opens nothing", m_Me, ProfileGame(11, 21), 0, 3, false,
         {"log 80060 15:Launch 12:21", "launch 11/21 Profile_Page"}, {"launchError 21/11"}},
        {"get it on a friend's profile", m_Friend, ProfileGame(11, 21), 4, 0, true,
         {"log 80057 15:Get It 12:21"}, {"buy 21/11"}},
        {"the more-games tile", m_Me, ProfileGame(1, 1), 0, 0, true, {}, {"buy 1/1"}},
        {"no action", m_Me, ProfileGame(11, 21), 4, 0, true, {}, {}},
    };
    for (const Case& c : cases) {
        m_Sdk->m_ActionTypes = {{{c.game.m_sellId, 0}, c.ownContextType}, {{c.game.m_sellId, 1}, c.otherContextType}};
        m_Sdk->m_LaunchOpens = c.launchOpens;
        auto t = tile(c.game, c.user);
        // Whatever building the tile recorded does not belong to the press, so both lists are
        // emptied just before it.
        m_Sdk->m_Calls.clear();
        m_Screen.m_Heard.clear();
        t->gameBtnAction();
        EXPECT_EQ(m_Sdk->m_Calls, c.calls) << c.what;
        EXPECT_EQ(m_Screen.m_Heard, c.heard) << c.what;
    }
}

TEST_F(ProfileGames, ATileActsForTheUserAsFilledEvenWhenTheScreensRecordChangesOrGoes)
{
    m_Sdk->m_ActionTypes = {{{11, 1}, 2}};
    auto record = std::make_unique<SocialUser>(m_Friend);
    // The tile is filled from a record that is then changed and destroyed. The press must still
    // challenge m200, the id at the time of the fill; a tile that kept a pointer would follow it
    // to m999 or to freed memory.
    auto t = tile(ProfileGame(11, 21), *record);
    record->vnmobileUserId = "m999";
    record.reset();
    m_Sdk->m_Calls.clear();
    t->gameBtnAction();
    EXPECT_EQ(m_Sdk->m_Calls.back(), "challenge m100->m200 11/21 Profile_Page");
}

TEST(ProfileGamesFont, TheButtonsFontShrinksWhenTheChallengeTextIsWiderThanTheButton)
{
    struct Case {
        const char* text;
        float size;
    };
    const Case cases[] = {{"Go", 12.0f}, {"Challenge them all to a very long match", 10.0f}};
    for (const Case& c : cases) {
        zorb::test::KeyNameStrings strings(std::map<std::string, std::string>{{"KOTAN_PROFILE_CHALLENGE_STR", c.text}});
        auto tile = KOTAN_GameView::gameViewFromNib();
        // Five points a letter: "Go" fits the 66-point button, the long text
        // does not.
        auto font = std::make_shared<qf::text_test::MetricFont>();
        font->m_Advance = 5.0f;
        // The font goes in before initialize because the fit is measured there. "Go" comes to 10
        // points of the 66 and keeps size 12; the long text, 39 characters with its spaces, comes
        // to 195 and drops to 10, with the title still carrying all of it.
        tile->mGameBtn()->titleLabel()->setFont(font);
        tile->initialize();
        EXPECT_FLOAT_EQ(tile->buttonFontSize(), c.size) << c.text;
        EXPECT_EQ(KOTAN_Utf8(tile->mGameBtn()->titleForState(qf::ui::ControlState::Normal)), c.text);
    }
}

} // namespace
