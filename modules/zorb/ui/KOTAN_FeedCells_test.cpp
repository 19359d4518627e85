// The news's rows and the rows other screens borrow: the expanded stories'
// button states and what their buttons ask, the promotion's button, the
// name line with its separator, titles that shrink to fit, the friend
// action row's name and buttons, the info row's description, the collapsed
// row and the banner.
#include "zorb/ui/KOTAN_FRAFeedCell.h"
#include "zorb/ui/KOTAN_FeedCellListeners.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_NewsFeedCell.h"
#include "zorb/ui/KOTAN_NewsFeedSuperCell.h"
#include "zorb/ui/KOTAN_NewsViewController.h"
#include "zorb/ui/KOTAN_TestStrings.h"
#include "zorb/ui/KOTAN_Texts.h"
#include "zorb/ui/KOTAN_UITestSupport.h"

#include "qf/scene2dnew/TextTestSupport.h"
#include "viewkit/Button.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qf::ui::MakeRect;
using zorb::KOTAN_NewsFeedExpandedCell;
using zorb::KOTAN_TableViewCell;
using zorb::KOTAN_Utf8;

// Reads the normal state's title as UTF-8, so that it compares directly with the string literals
// in the tests.
std::string FeedTitle(const qf::ui::Button& button)
{
    return KOTAN_Utf8(button.titleForState(qf::ui::ControlState::Normal));
}

// A font of `advance` points a letter (measures are kept per font).
std::shared_ptr<qf::text_test::MetricFont> LetterFont(float advance)
{
    auto font = std::make_shared<qf::text_test::MetricFont>();
    // Set before the font is handed to a label, since a measure kept for this font would not
    // follow a later change. With an advance of 10, "abc" measures 30.
    font->m_Advance = advance;
    return font;
}

// Hears every row operation as "operation row".
class NewsScreen : public zorb::KOTAN_NewsFeedSuperCellDelegate,
                   public zorb::KOTAN_NewsFeedStoryDelegate,
                   public zorb::KOTAN_NewsFeedScoreCellDelegate,
                   public zorb::KOTAN_NewsFeedAchievementCellDelegate,
                   public zorb::KOTAN_NewsFeedGameplayCellDelegate,
                   public zorb::KOTAN_NewsFeedPromotionCellDelegate,
                   public zorb::KOTAN_NewsFeedNewsCellDelegate,
                   public zorb::KOTAN_FriendActionDelegate {
public:
    void newsFeedSuperAlternate(const qf::ui::IndexPath& p) override { hear("alternate", p); }
    void newsFeedSuperClose(const qf::ui::IndexPath& p) override { hear("close", p); }
    void showLaunchErrorPopup(const qf::ui::IndexPath& p) override { hear("launchError", p); }
    // Writes its entry itself because it gets a bare row, while hear() needs an index path.
    void buyAction(int row) override { m_Heard.push_back("buy " + std::to_string(row)); }
    void newsFeedScoreProfile(const qf::ui::IndexPath& p) override { hear("scoreProfile", p); }
    void newsFeedScoreLaunch(const qf::ui::IndexPath& p) override { hear("scoreLaunch", p); }
    void newsFeedScoreChallenge(const qf::ui::IndexPath& p) override { hear("scoreChallenge", p); }
    void newsFeedAchievementProfile(const qf::ui::IndexPath& p) override { hear("achievementProfile", p); }
    void newsFeedAchievementLaunch(const qf::ui::IndexPath& p) override { hear("achievementLaunch", p); }
    void newsFeedAchievementChallenge(const qf::ui::IndexPath& p) override { hear("achievementChallenge", p); }
    void newsFeedGameplayLaunch(const qf::ui::IndexPath& p) override { hear("gameplayLaunch", p); }
    void newsFeedGameplayChallenge(const qf::ui::IndexPath& p) override { hear("gameplayChallenge", p); }
    void newsFeedGameplayProfile(const qf::ui::IndexPath& p) override { hear("gameplayProfile", p); }
    void newsFeedPromotionLaunch(const qf::ui::IndexPath& p) override { hear("promotionLaunch", p); }
    void newsFeedPromotionGetIt(const qf::ui::IndexPath& p) override { hear("promotionGetIt", p); }
    void newsFeedNewsGoTo(const qf::ui::IndexPath& p) override { hear("goTo", p); }
    // These four are declared in KOTAN_FRAFeedDelegate and reach this class through
    // KOTAN_FriendActionDelegate, so both the feed row and the friend action row can be heard
    // here.
    void profilePressed(const qf::ui::IndexPath& p) override { hear("profile", p); }
    void dismissPressed(const qf::ui::IndexPath& p) override { hear("dismiss", p); }
    void challengePressed(const qf::ui::IndexPath& p) override { hear("challenge", p); }
    void feedClosed(const qf::ui::IndexPath& p) override { hear("feedClosed", p); }

    // Entries stand in the order they were heard. Tests compare the whole vector, so an extra,
    // missing or misplaced call fails them, and a test that runs several cases has to clear it
    // between them.
    std::vector<std::string> m_Heard;

private:
    // Writes the row and leaves the section out: IndexPath{0, 5} with "close" gives "close 5".
    void hear(const char* what, const qf::ui::IndexPath& p) { m_Heard.push_back(std::string(what) + " " + std::to_string(p.row)); }
};

// Builds the row class that belongs to the kind and returns it as the shared base, so one table of
// cases can drive all three stories.
std::shared_ptr<KOTAN_NewsFeedExpandedCell> MakeStory(KOTAN_NewsFeedExpandedCell::Kind kind)
{
    switch (kind) {
    case KOTAN_NewsFeedExpandedCell::Kind::Score: return KOTAN_TableViewCell::createCell<zorb::KOTAN_NewsFeedScoreCell>();
    case KOTAN_NewsFeedExpandedCell::Kind::Achievement:
        return KOTAN_TableViewCell::createCell<zorb::KOTAN_NewsFeedAchievementCell>();
    case KOTAN_NewsFeedExpandedCell::Kind::Gameplay:
        return KOTAN_TableViewCell::createCell<zorb::KOTAN_NewsFeedGameplayCell>();
    }
    // Reached only by a value outside the three kinds; the switch has no default, which lets a
    // compiler warn when a new kind is not handled.
    return nullptr;
}

// GoogleTest builds a new fixture for each test, so the strings and the screen start fresh. The
// image pack and the layout cache are shared by the whole process, which is why they are set and
// undone by hand.
class FeedCells : public testing::Test {
public:
    void SetUp() override
    {
        // Must be in place before a test creates its rows; the pack is given one picture name,
        // with the size 40.
        qf::ui::Image::setImagePack(std::make_shared<zorb::test::SizedImagePack>(
            std::map<std::string, int>{{"default_avatar_40x40.png", 40}}));
    }
    void TearDown() override
    {
        qf::ui::Image::setImagePack(nullptr);
        // Some tests load layouts of their own under a real row's name, such as
        // KOTAN_NewsFeedScoreCell without a name label. Clearing the cache keeps those from
        // reaching the rows of a later test.
        qf::scene2d_new::layouts::LayoutCache::GetLayoutCache()->Clear();
    }

    // Makes a looked-up text come out as its own key, so titles can be compared with key names
    // whatever the language.
    zorb::test::KeyNameStrings m_Strings;
    NewsScreen m_Screen;
};

TEST_F(FeedCells, AnExpandedStorysButtonFollowsItsStateAndStateZeroLeavesOnlyTheProfileButtonInItsPlace)
{
    using Kind = KOTAN_NewsFeedExpandedCell::Kind;
    struct Case {
        Kind kind;
        int state;
        const char* title;  // null: the action button hidden
    };
    // State 4 is worded by kind: the achievement story says buy where the others say get it. State
    // 3 shows the same title as 2 and differs in what it asks, which the next test covers. State 7
    // checks that a number with no meaning of its own hides the button just as 0 does.
    const Case cases[] = {
        {Kind::Score, 1, "KOTAN_NEWS_CHALLENGE_STR"},    {Kind::Score, 2, "KOTAN_NEWS_LAUNCH_STR"},
        {Kind::Score, 3, "KOTAN_NEWS_LAUNCH_STR"},       {Kind::Score, 4, "KOTAN_NEWS_GET_IT_STR"},
        {Kind::Achievement, 4, "KOTAN_FRIENDS_BUY_STR"}, {Kind::Gameplay, 4, "KOTAN_NEWS_GET_IT_STR"},
        {Kind::Score, 0, nullptr},                       {Kind::Achievement, 0, nullptr},
        {Kind::Gameplay, 7, nullptr},
    };
    for (const Case& c : cases) {
        auto story = MakeStory(c.kind);
        ASSERT_TRUE(story);
        // Both frames are taken before any state is set, because setButtonState may move the
        // profile button and these are the places it is compared with.
        const qf::ui::Rect profile = story->mProfileBtnView()->frame();
        const qf::ui::Rect action = story->actionButton()->frame();
        EXPECT_EQ(FeedTitle(*story->mProfileBtnView()), "KOTAN_CAT_PROFILE_STR");
        story->setButtonState(c.state);
        EXPECT_EQ(!story->actionButton()->isHidden(), c.title != nullptr) << c.state;
        if (c.title) {
            EXPECT_EQ(FeedTitle(*story->actionButton()), c.title) << c.state;
            EXPECT_EQ(story->mProfileBtnView()->frame(), profile);
        } else {
            // The profile button takes the action button's whole frame, size included, unlike in
            // the friend action row, where it keeps its own size.
            EXPECT_EQ(story->mProfileBtnView()->frame(), action) << c.state;
        }
        // Only the achievement story lights when touched.
        EXPECT_EQ(story->getMIsSelectable(), c.kind == Kind::Achievement) << c.state;
        // State 2 brings the action back and the profile button home.
        story->setButtonState(2);
        // After state 0 or 7 this proves that the move is undone; after the other states, that
        // nothing has drifted. The row must therefore remember the profile button's laid-out
        // frame.
        EXPECT_FALSE(story->actionButton()->isHidden());
        EXPECT_EQ(story->mProfileBtnView()->frame(), profile);
    }
}

TEST_F(FeedCells, AnExpandedStorysButtonsAskTheListenerByKindAndState)
{
    using Kind = KOTAN_NewsFeedExpandedCell::Kind;
    struct Case {
        Kind kind;
        int state;
        const char* heard;  // null: nothing
    };
    // State 3 asks for the error popup in place of a launch, and state 4 asks to buy. With state 0
    // a press must stay silent even though the handler is called directly.
    const Case cases[] = {
        {Kind::Score, 1, "scoreChallenge 5"},   {Kind::Score, 2, "scoreLaunch 5"},
        {Kind::Score, 3, "launchError 5"},      {Kind::Score, 4, "buy 5"},
        {Kind::Achievement, 1, "achievementChallenge 5"}, {Kind::Achievement, 2, "achievementLaunch 5"},
        {Kind::Gameplay, 1, "gameplayChallenge 5"}, {Kind::Gameplay, 2, "gameplayLaunch 5"},
        {Kind::Gameplay, 3, "launchError 5"},   {Kind::Gameplay, 0, nullptr},
    };
    for (const Case& c : cases) {
        // The screen outlives the cases, so what the last one heard has to go first.
        m_Screen.m_Heard.clear();
        auto story = MakeStory(c.kind);
        story->setMDelegate(&m_Screen);
        story->setMIndexPath(qf::ui::IndexPath{0, 5});
        story->setButtonState(c.state);
        story->actionPressed();
        // A null `heard` becomes an empty vector, so such a case fails if anything at all is
        // heard.
        EXPECT_EQ(m_Screen.m_Heard, c.heard ? std::vector<std::string>{c.heard} : std::vector<std::string>{})
            << c.state;
    }
    m_Screen.m_Heard.clear();
    // No state is set here: the profile and close buttons work without one. Profile has an
    // operation for each kind, while close is the same newsFeedSuperClose for all three.
    for (Kind kind : {Kind::Score, Kind::Achievement, Kind::Gameplay}) {
        auto story = MakeStory(kind);
        story->setMDelegate(&m_Screen);
        story->setMIndexPath(qf::ui::IndexPath{0, 1});
        story->profilePressed();
        story->closePressed();
    }
    EXPECT_EQ(m_Screen.m_Heard, (std::vector<std::string>{"scoreProfile 1", "close 1", "achievementProfile 1",
                                                          "close 1", "gameplayProfile 1", "close 1"}));
}

TEST_F(FeedCells, AReusedScoreStoryThatCannotLaunchKeepsTheLaunchTitleAndAsksForTheErrorPopup)
{
    auto story = KOTAN_TableViewCell::createCell<zorb::KOTAN_NewsFeedScoreCell>();
    story->setMDelegate(&m_Screen);
    story->setButtonState(3);
    // Puts the launch title on by hand, as a row that has been used before may already carry one;
    // viewWillAppear must then leave it as it is for state 3.
    story->actionButton()->setTitle(zorb::KOTAN_ShownText("KOTAN_NEWS_LAUNCH_STR"), qf::ui::ControlState::Normal);
    story->viewWillAppear(false);
    EXPECT_EQ(FeedTitle(*story->actionButton()), "KOTAN_NEWS_LAUNCH_STR");
    story->actionPressed();
    // No index path was given, so the row reported is the default 0.
    EXPECT_EQ(m_Screen.m_Heard, (std::vector<std::string>{"launchError 0"}));
}

TEST_F(FeedCells, AnExpandedStorysTitlesShrinkWhenTheirTextsAreWiderThanTheButtons)
{
    struct Case {
        float advance;
        float actionSize;
        float profileSize;
    };
    // Buttons 70 wide; "KOTAN_NEWS_CHALLENGE_STR" is 24 letters and
    // "KOTAN_CAT_PROFILE_STR" 21, each measured within 90 points.
    const Case cases[] = {{2.0f, 12, 12}, {3.0f, 11, 12}, {4.0f, 11, 10}};
    for (const Case& c : cases) {
        auto story = KOTAN_TableViewCell::createCell<zorb::KOTAN_NewsFeedGameplayCell>();
        // The fonts go in before the state and the appearing, since the titles' sizes are decided
        // from what these fonts measure.
        story->actionButton()->titleLabel()->setFont(LetterFont(c.advance));
        story->mProfileBtnView()->titleLabel()->setFont(LetterFont(c.advance));
        story->setButtonState(1);
        story->viewWillAppear(false);
        // At 3 points a letter the action title is 24 * 3 = 72, over the button's 70, and drops to
        // 11, while the profile title is 21 * 3 = 63 and stays at 12. At 4 points the profile
        // title is 84 and drops to 10, so the two buttons have different smaller sizes.
        EXPECT_EQ(story->actionTitleFontSize(), c.actionSize) << c.advance;
        EXPECT_EQ(story->profileTitleFontSize(), c.profileSize) << c.advance;
        // Shrinking changes the font size alone; the text stays whole.
        EXPECT_EQ(FeedTitle(*story->actionButton()), "KOTAN_NEWS_CHALLENGE_STR");
    }
}

TEST_F(FeedCells, TheNameLineSetsTheSeparatorAfterTheNameAndTheDescriptionToTheLoadedRightEdge)
{
    auto story = KOTAN_TableViewCell::createCell<zorb::KOTAN_NewsFeedAchievementCell>();
    story->mNameLblView()->setFont(LetterFont(10));
    // Taken before setTitle, which moves the label: its right edge as loaded is what the new width
    // is reckoned from.
    const qf::ui::Rect description = story->mDescriptionLblView()->frame();
    story->setTitle("Ann");
    EXPECT_EQ(story->mNameLblView()->frame(), MakeRect(60, 8, 30, 18));
    // The name starts at 60 and "Ann" is 30 wide, so it ends at 90 and the separator follows 3
    // points later.
    EXPECT_EQ(story->mSeparator()->frame().origin.x, 93);
    EXPECT_FALSE(story->mSeparator()->isHidden());
    const float after = 93 + story->mSeparator()->frame().size.width;
    EXPECT_EQ(story->mDescriptionLblView()->frame(),
              MakeRect(after, description.origin.y, description.maxX() - after, description.size.height));
    // A layout without a name: the description starts where the name would.
    zorb::test::LoadTestLayouts({{"KOTAN_NewsFeedScoreCell", 320, 90,
                                  {{"mDescriptionLblView", 170, 8, 290, 26}, {"mSeparator", 160, 8, 168, 26}}}},
                                "kotan-feed-cells.sb");
    // Created after the layout is loaded, because the row takes its parts from the layout when it
    // is made. The numbers in a test layout are left, top, right and bottom, so the description
    // loads at x 170 with a width of 120.
    auto nameless = KOTAN_TableViewCell::createCell<zorb::KOTAN_NewsFeedScoreCell>();
    ASSERT_TRUE(nameless);
    EXPECT_EQ(nameless->mNameLblView(), nullptr);
    nameless->setTitle("Ann");
    EXPECT_TRUE(nameless->mSeparator()->isHidden());
    // The left edge of 60 comes from the row's code, as nothing in this layout stands there. The
    // right edge stays at 290, which gives 290 - 60 = 230.
    EXPECT_EQ(nameless->mDescriptionLblView()->frame(), MakeRect(60, 8, 230, 18));
}

TEST_F(FeedCells, ThePromotionsOneButtonGetsOrLaunchesByState)
{
    auto promotion = KOTAN_TableViewCell::createCell<zorb::KOTAN_NewsFeedPromotionCell>();
    ASSERT_TRUE(promotion);
    promotion->setMDelegate(&m_Screen);
    EXPECT_EQ(FeedTitle(*promotion->mGetItLaunchBtnView()), "KOTAN_NEWS_GET_IT_STR");
    EXPECT_FALSE(promotion->getMIsSelectable());
    struct Case {
        int state;
        bool shown;
        const char* title;
        const char* heard;
    };
    // Title and request are checked apart because they are decided apart: of these states only 1
    // asks for a launch, though 3 carries the launch title too. State 2 hides the button, and a
    // direct call of its handler still asks to get it.
    const Case cases[] = {{0, true, "KOTAN_NEWS_GET_IT_STR", "promotionGetIt 0"},
                          {1, true, "KOTAN_NEWS_LAUNCH_STR", "promotionLaunch 0"},
                          {3, true, "KOTAN_NEWS_LAUNCH_STR", "promotionGetIt 0"},
                          {2, false, nullptr, "promotionGetIt 0"}};
    for (const Case& c : cases) {
        m_Screen.m_Heard.clear();
        promotion->setButtonState(c.state);
        // Run after the state is set, so the checks below see what the row shows once it has
        // appeared.
        promotion->viewWillAppear(false);
        EXPECT_EQ(!promotion->mGetItLaunchBtnView()->isHidden(), c.shown) << c.state;
        if (c.title) {
            EXPECT_EQ(FeedTitle(*promotion->mGetItLaunchBtnView()), c.title) << c.state;
        }
        promotion->getItLaunchPressed();
        EXPECT_EQ(m_Screen.m_Heard, std::vector<std::string>{c.heard}) << c.state;
    }
    auto news = KOTAN_TableViewCell::createCell<zorb::KOTAN_NewsFeedNewsCell>();
    news->setMDelegate(&m_Screen);
    EXPECT_EQ(FeedTitle(*news->mGoToBtnView()), "KOTAN_NEWS_GO_TO_STR");
    EXPECT_TRUE(news->mAlternateBtnView()->isHidden());
    news->goToPressed();
    news->alternatePressed();
    // The list was not cleared after the loop, so it still begins with the entry of the last
    // promotion case.
    EXPECT_EQ(m_Screen.m_Heard, (std::vector<std::string>{"promotionGetIt 0", "goTo 0", "alternate 0"}));
}

TEST_F(FeedCells, TheFriendActionRowsTitlesTakeTheirSizeByHowMuchWiderTheyAreThanTheButtons)
{
    struct Case {
        const char* text;
        float challenge;
        float dismiss;
        float profile;
    };
    // Buttons 70 wide, 10 points a letter: 7 letters are exactly as wide.
    const Case cases[] = {{"abcdef", 11, 12, 11},      {"abcdefg", 10, 12, 10},  {"abcdefgh", 9, 10, 10},
                          {"abcdefghi", 9, 10, 10},     {"abcde", 11, 12, 11}};
    for (const Case& c : cases) {
        auto row = KOTAN_TableViewCell::createCell<zorb::KOTAN_FRAFeedCell>();
        ASSERT_TRUE(row);
        for (const auto& button : {row->mChallengeBtnView(), row->mDismissBtnView(), row->mProfileBtnView()}) {
            // Forces the width to 70 whatever the layout says, keeping the place. Width and font
            // both have to be set before the texts, because the setters compare the two to choose
            // a size.
            button->setFrame(MakeRect(button->frame().origin.x, button->frame().origin.y, 70, 28));
            button->titleLabel()->setFont(LetterFont(10));
        }
        row->setChallengeText(c.text);
        row->setDismissText(c.text);
        row->setProfileText(c.text);
        // The challenge title has three steps: 11 while narrower than the button, 10 when exactly
        // as wide, 9 when wider. Dismiss stays at 12 up to and including 70 and then drops to 10;
        // profile drops from 11 to 10 already at 70.
        EXPECT_EQ(row->challengeFontSize(), c.challenge) << c.text;
        EXPECT_EQ(row->dismissFontSize(), c.dismiss) << c.text;
        EXPECT_EQ(row->profileFontSize(), c.profile) << c.text;
        EXPECT_EQ(FeedTitle(*row->mChallengeBtnView()), c.text);
    }
}

TEST_F(FeedCells, TheFriendActionRowsNameIsCutToItsLoadedWidthAndTheMessageKeepsTheGap)
{
    struct Case {
        const char* name;
        float width;
        float messageX;
    };
    // The name at 60, 100 wide as loaded; the message 5 points after it.
    const Case cases[] = {{"abc", 30, 95}, {"abcdefghijklmno", 100, 165}, {"abcdefghij", 100, 165}};
    for (const Case& c : cases) {
        auto row = KOTAN_TableViewCell::createCell<zorb::KOTAN_FRAFeedCell>();
        row->mUserNameLblView()->setFont(LetterFont(10));
        // The limit is recorded when the row is loaded. It must not follow the label's frame, or a
        // short name would leave a reused row too narrow for a longer one.
        EXPECT_EQ(row->getUserNameOriginalWidth(), 100);
        row->setUserName(c.name);
        EXPECT_EQ(row->mUserNameLblView()->frame().size.width, c.width) << c.name;
        // "abc" ends at 60 + 30 = 90, so the message starts at 95. Fifteen letters would need 150
        // but are held to 100, which gives 165; ten letters fit the limit exactly.
        EXPECT_EQ(row->mMessageLblView()->frame().origin.x, c.messageX) << c.name;
        // The message's right edge stays put while its left edge moves, so its width gives way:
        // 190 after "abc", 120 after a full-width name.
        EXPECT_EQ(row->mMessageLblView()->frame().maxX(), 285) << c.name;
        EXPECT_EQ(row->mDecorationLblView()->frame().origin.x, c.messageX + 5) << c.name;
    }
}

TEST_F(FeedCells, OnlyANonChallengeableFriendMovesTheProfileButtonIntoTheChallengesPlace)
{
    auto row = KOTAN_TableViewCell::createCell<zorb::KOTAN_FriendActionCell>();
    ASSERT_TRUE(row);
    EXPECT_EQ(FeedTitle(*row->mDismissBtnView()), "KOTAN_FRIENDS_REMOVE_FRIEND_STR");
    EXPECT_EQ(FeedTitle(*row->mChallengeBtnView()), "KOTAN_NEWS_CHALLENGE_STR");
    // Taken before either setter runs, since both may move the profile button.
    const qf::ui::Rect profile = row->mProfileBtnView()->frame();
    const qf::ui::Rect challenge = row->mChallengeBtnView()->frame();
    row->setMIsChallengeable(true);
    EXPECT_TRUE(row->getMIsChallengeable());
    EXPECT_EQ(row->mProfileBtnView()->frame(), profile);
    row->setMIsChallengeable(false);
    EXPECT_TRUE(row->mChallengeBtnView()->isHidden());
    // Only the origin comes from the challenge button; the profile button keeps its own width and
    // height.
    EXPECT_EQ(row->mProfileBtnView()->frame(),
              MakeRect(challenge.origin.x, challenge.origin.y, profile.size.width, profile.size.height));
    row->setMIsAppUser(1);
    EXPECT_FALSE(row->mChallengeBtnView()->isHidden());
    // Showing the challenge button again does not wait for setMIsChallengeable(true). The profile
    // button is placed from the challenge button's right edge, not put back where the layout had
    // it.
    EXPECT_EQ(row->mProfileBtnView()->frame(),
              MakeRect(challenge.maxX() + 10, challenge.origin.y, profile.size.width, profile.size.height));
    row->setMDelegate(&m_Screen);
    row->setMIndexPath(qf::ui::IndexPath{0, 2});
    row->challengeAction();
    row->dismissAction();
    row->profileAction();
    row->feedCloseAction();
    EXPECT_EQ(m_Screen.m_Heard,
              (std::vector<std::string>{"challenge 2", "dismiss 2", "profile 2", "feedClosed 2"}));
}

TEST_F(FeedCells, AnInfoStorysDescriptionNeverGrowsBeyondItsLoadedFrame)
{
    auto info = std::make_shared<zorb::KOTAN_NewsFeedInfoCell>();
    // The frame is given before initialize(), which records it as the largest the description may
    // take.
    info->mDescriptionLblView()->setFrame(MakeRect(60, 30, 100, 45));
    info->mDescriptionLblView()->setFont(LetterFont(10));
    info->mDescriptionLblView()->setNumberOfLines(0);
    info->initialize();
    struct Case {
        const char* text;
        float height;
    };
    // A line is 20 high and holds ten letters. "abcdef ghijkl" needs 130 points and breaks at the
    // space into two lines, 40 high. The last text makes four lines, 80 high, and is held to the
    // recorded 45.
    const Case cases[] = {{"abc", 20}, {"abcdef ghijkl", 40}, {"abcdef ghijkl mnopqr stuvwx yz", 45}};
    for (const Case& c : cases) {
        info->setDescText(c.text);
        // One row serves all the cases, so the label must grow from 20 to 40 after the short text.
        // That works only if each text is measured against the recorded frame, not the shrunken
        // current one. The width stays 100 even for "abc".
        EXPECT_EQ(info->mDescriptionLblView()->frame(), MakeRect(60, 30, 100, c.height)) << c.text;
        EXPECT_EQ(KOTAN_Utf8(info->mDescriptionLblView()->text()), c.text);
    }
    // A second initialise keeps the frame first recorded.
    info->mDescriptionLblView()->setFrame(MakeRect(60, 30, 50, 10));
    info->initialize();
    EXPECT_EQ(info->mOriginalLabelRect(), MakeRect(60, 30, 100, 45));
}

TEST_F(FeedCells, TheCollapsedRowShowsTheArrowOrTheGetItButtonAndLightsOnlyWithTheArrow)
{
    auto row = KOTAN_TableViewCell::createCell<zorb::KOTAN_NewsFeedCell>();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->reuseIdentifier(), "CellNewsFeed");
    row->setMoreButton(true);
    EXPECT_FALSE(row->mMoreImgView()->isHidden());
    EXPECT_TRUE(row->mGetItBtnView()->isHidden());
    EXPECT_TRUE(row->getMIsSelectable());
    // Swaps the arrow for the button and also takes away the lighting on touch, so the row no
    // longer lights as a whole when it has a button to press.
    row->showGetIt();
    EXPECT_TRUE(row->mMoreImgView()->isHidden());
    EXPECT_FALSE(row->mGetItBtnView()->isHidden());
    EXPECT_EQ(FeedTitle(*row->mGetItBtnView()), "KOTAN_NEWS_GET_IT_STR");
    EXPECT_FALSE(row->getMIsSelectable());
    // No arrow means no lighting either, so the flag follows the arrow in both directions.
    row->setMoreButton(false);
    EXPECT_TRUE(row->mMoreImgView()->isHidden());
    EXPECT_FALSE(row->getMIsSelectable());
}

TEST_F(FeedCells, TheBannerTellsOnlyAListenerThatAnswers)
{
    struct BannerScreen : zorb::KOTAN_FeedBannerDelegate {
        void bannerSelected() override { ++m_Selected; }
        int m_Selected = 0;
    } screen;
    auto banner = KOTAN_TableViewCell::createCell<zorb::KOTAN_FeedBannerCell>();
    ASSERT_TRUE(banner);
    // NewsScreen is a cell listener but not a KOTAN_FeedBannerDelegate, so the banner must accept
    // it and let this click pass without telling anyone.
    banner->setMDelegate(&m_Screen);
    banner->bannerClicked();
    banner->setMDelegate(&screen);
    banner->bannerClicked();
    EXPECT_EQ(screen.m_Selected, 1);
    banner->setImage(qf::ui::test::MakeImage(300, 10));
    // A width of 300 shows that the given picture has reached the image view.
    EXPECT_EQ(banner->mBannerImgView()->image()->size().width, 300);
}

TEST_F(FeedCells, TheFloatingBannerPlacesItsPictureAndTouchByItsLayout)
{
    zorb::test::LoadTestLayouts({{"KOTAN_FeedBannerViewController", 320, 50,
                                  {{"mBannerImgView", 4, 2, 316, 48}, {"mBannerBtnView", 0, 0, 160, 50}}}},
                                "kotan-floating-banner.sb");
    // This banner is a view controller, not a row, so it is built directly, after the layout that
    // its view is made from.
    zorb::KOTAN_FeedBannerViewController banner;
    EXPECT_EQ(banner.view()->frame(), MakeRect(0, 0, 320, 50));
    // The layout's corners become origin and size: 316 - 4 = 312 wide and 48 - 2 = 46 high. The
    // touch area has a frame of its own and need not match the picture; here it covers the left
    // half of the banner.
    EXPECT_EQ(banner.mBannerImgView()->frame(), MakeRect(4, 2, 312, 46));
    EXPECT_EQ(banner.mBannerBtnView()->frame(), MakeRect(0, 0, 160, 50));
}

} // namespace
