// The overlay's bars and badge: the badge's number and bubble, the category
// bar's selection, texts, taps and mirroring, and the navigation bar's.
#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/ui/KOTAN_CatBarViewController.h"
#include "zorb/ui/KOTAN_CounterView.h"
#include "zorb/ui/KOTAN_NavBarViewController.h"
#include "zorb/ui/KOTAN_UITestSupport.h"

#include "viewkit/Button.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qf::ui::MakeRect;
using zorb::KOTAN_CatBarViewController;
using zorb::KOTAN_CounterView;
using zorb::KOTAN_NavBarViewController;
using zorb::test::LoadTestLayouts;

std::string Utf8(const qf::String& text)
{
    // The length comes from the converted bytes, so the result doesn't depend on a terminator.
    const qf::CString bytes = qf::StringToCString(text);
    return std::string(bytes.data(), bytes.size());
}

// The bars' and the badge's layouts, and the badge's two bubbles (8 and 12
// points wide).
class KOTANBars : public testing::Test {
public:
    void SetUp() override
    {
        // Each element's row gives left, top, right and bottom, not a size: the badge label's 2,
        // 2, 22, 18 becomes a frame at 2, 2 that is 20 wide and 16 high, as the badge test
        // expects.
        LoadTestLayouts(
            {
                {"KOTAN_CounterView", 24, 20, {{"mCounterImg", 0, 0, 24, 20}, {"mCounterLbl", 2, 2, 22, 18}}},
                {"KOTAN_CatBarView",
                 320,
                 50,
                 {{"mNavImgView", 0, 0, 320, 50},
                  {"mNewsImgView", 40, 0, 120, 50},
                  {"mFriendsImgView", 120, 0, 200, 50},
                  {"mProfileImgView", 200, 0, 280, 50},
                  {"mNewsBtnView", 40, 0, 120, 50},
                  {"mFriendsBtnView", 120, 0, 200, 50},
                  {"mProfileBtnView", 200, 0, 280, 50},
                  {"mLogoImgView", 4, 7, 38, 43},
                  {"mCloseImgView", 282, 7, 318, 43},
                  {"mNewsBadgeCounter", 55, 2, 79, 22}}},
                {"KOTAN_NavBarView",
                 320,
                 44,
                 {{"mNavImgView", 0, 0, 320, 44},
                  {"mTitleLblView", 60, 0, 260, 44},
                  {"mLogoImgView", 276, 4, 310, 40},
                  {"mCloseImgView", 10, 7, 40, 37},
                  {"mDisabledImgView", 0, 0, 320, 44}}},
            },
            "kotan-bars.sb");
        // The two bubbles differ in width so that a test can tell which one is showing by
        // measuring the image, without comparing pictures.
        qf::ui::Image::setImagePack(std::make_shared<zorb::test::SizedImagePack>(
            std::map<std::string, int>{{KOTAN_CounterView::kPlainImage, 8}, {KOTAN_CounterView::kHighlightedImage, 12}}));
    }
    void TearDown() override
    {
        // The image pack and the layout cache are shared by the whole process, so both are emptied
        // here; otherwise they would carry over into whichever test runs next.
        qf::ui::Image::setImagePack(nullptr);
        qf::scene2d_new::layouts::LayoutCache::GetLayoutCache()->Clear();
    }

    // 8: the plain bubble, 12: the lit one, 0: none.
    static int BubbleWidth(const KOTAN_CounterView& counter)
    {
        const auto& image = counter.mCounterImg()->image();
        return image ? static_cast<int>(image->size().width) : 0;
    }
};

// Covers the badge alone, made from its layout: first the frames, then the number, then the
// bubble. The text is checked for hidden values too, because the badge writes 0 and -3 even though
// neither is shown.
TEST_F(KOTANBars, TheBadgeHidesForNothingToCountAndWritesItsNumberEitherWay)
{
    auto counter = KOTAN_CounterView::counterViewFromNib();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->frame(), MakeRect(0, 0, 24, 20));
    EXPECT_EQ(counter->mCounterLbl()->frame(), MakeRect(2, 2, 20, 16));
    struct Case {
        int value;
        bool hidden;
        const char* text;
    };
    // The rows run on one badge, so order matters: 0 and -3 hide it after 12 showed it, and the
    // closing 1 proves that a positive number brings it back.
    const Case cases[] = {{12, false, "12"}, {0, true, "0"}, {-3, true, "-3"}, {1, false, "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        counter->setLblValue(c.value);
        EXPECT_EQ(counter->mCounterImg()->isHidden(), c.hidden);
        EXPECT_EQ(counter->mCounterLbl()->isHidden(), c.hidden);
        EXPECT_EQ(Utf8(counter->mCounterLbl()->text()), c.text);
    }
    // Four changes of number have left the plain bubble in place: which bubble shows is switched
    // separately from the count.
    EXPECT_EQ(BubbleWidth(*counter), 8);
    counter->hilightNumberCounter(true);
    EXPECT_EQ(BubbleWidth(*counter), 12);
    counter->hilightNumberCounter(false);
    EXPECT_EQ(BubbleWidth(*counter), 8);
}

TEST_F(KOTANBars, WithoutItsLayoutThereIsNoBadgeButTheBarStillHasOne)
{
    // Drops the layouts that SetUp loaded. From here the badge's factory has nothing to build from
    // and returns null, while the category bar must still come up with a badge of its own and a
    // view with some height.
    qf::scene2d_new::layouts::LayoutCache::GetLayoutCache()->Clear();
    EXPECT_EQ(KOTAN_CounterView::counterViewFromNib(), nullptr);
    auto bar = KOTAN_CatBarViewController::create(KOTAN_CatBarViewController::kLandscapeNibName);
    // Fatal on failure, since the next line dereferences the badge.
    ASSERT_NE(bar->mNewsBadgeCounter(), nullptr);
    EXPECT_TRUE(bar->mNewsBadgeCounter()->mCounterImg()->isHidden());
    EXPECT_GT(bar->view()->frame().size.height, 0.0f);
}

TEST_F(KOTANBars, SelectingACategoryLightsOnlyItsImageAndButtonAndTheBadgeOnlyForNews)
{
    auto bar = KOTAN_CatBarViewController::create(KOTAN_CatBarViewController::kPortraitNibName);
    // Nothing is selected when the bar comes up, and the badge is hidden.
    EXPECT_EQ(bar->getCurrCatString(), "Default At Entrance");
    EXPECT_TRUE(bar->mNewsBadgeCounter()->mCounterImg()->isHidden());
    EXPECT_EQ(bar->mNewsBadgeCounter()->frame(), MakeRect(55, 2, 24, 20));
    struct Case {
        int category;
        const char* name;
        bool news, friends, profile, badgeLit;
    };
    // Each row starts from the selection the row before it left, so it also checks that the old
    // category goes dark. News comes twice so that both 0 and 4 follow a lit badge and have to put
    // it out. The bar keeps 4 as its highlighted category although it has no name for it: the name
    // falls back to the default and nothing lights.
    const Case cases[] = {
        {2, "Friends", false, true, false, false},
        {1, "Newsfeed", true, false, false, true},
        {3, "Profile", false, false, true, false},
        {0, "Default At Entrance", false, false, false, false},
        {1, "Newsfeed", true, false, false, true},
        {4, "Default At Entrance", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        bar->selectCat(c.category);
        EXPECT_EQ(bar->getMHighlightedCat(), c.category);
        EXPECT_EQ(bar->getCurrCatString(), c.name);
        // A category's image is lit by being shown and its button by being selected, so the two
        // are checked through different properties.
        EXPECT_EQ(!bar->mNewsImgView()->isHidden(), c.news);
        EXPECT_EQ(!bar->mFriendsImgView()->isHidden(), c.friends);
        EXPECT_EQ(!bar->mProfileImgView()->isHidden(), c.profile);
        EXPECT_EQ(bar->mNewsBtnView()->isSelected(), c.news);
        EXPECT_EQ(bar->mFriendsBtnView()->isSelected(), c.friends);
        EXPECT_EQ(bar->mProfileBtnView()->isSelected(), c.profile);
        EXPECT_EQ(BubbleWidth(*bar->mNewsBadgeCounter()), c.badgeLit ? 12 : 8);
    }
    // The last row left no category selected, so this also shows that the count appears whatever
    // the selection is.
    bar->setNewsBadgeCounter(5);
    EXPECT_FALSE(bar->mNewsBadgeCounter()->mCounterImg()->isHidden());
    EXPECT_EQ(Utf8(bar->mNewsBadgeCounter()->mCounterLbl()->text()), "5");
}

TEST_F(KOTANBars, TheCategoryTextsComeFromTheStringTableAndTheExitTextEndsInTwoSpaces)
{
    zorb::KOTAN_StringManager& strings = *zorb::KOTAN_StringManager::getSharedInstance();
    auto bar = KOTAN_CatBarViewController::create(KOTAN_CatBarViewController::kPortraitNibName);
    auto title = [](const std::shared_ptr<qf::ui::Button>& button) {
        return Utf8(button->titleForState(qf::ui::ControlState::Normal));
    };
    // The expected texts are read from the same string table by key, so the test holds for
    // whatever wording the table gives. Only the exit button's text has something added to it.
    EXPECT_EQ(title(bar->mNewsBtnView()), strings.getStringWithKey(154));
    EXPECT_EQ(title(bar->mFriendsBtnView()), strings.getStringWithKey(100));
    EXPECT_EQ(title(bar->mProfileBtnView()), strings.getStringWithKey(206));
    EXPECT_EQ(title(bar->mCloseImgView()), strings.getStringWithKey(80) + "  ");
}

// Hears the logo and the News and Friends buttons, not the Profile button.
class WithoutProfile : public zorb::KOTAN_CATBarDelagate, public zorb::KOTAN_NAVBarDelagate {
public:
    // Logo taps from both bars end in this one override, which is why the expected list holds
    // "logo" twice.
    void logoPressed() override { m_Heard.push_back("logo"); }
    void goToFriends() override { m_Heard.push_back("friends"); }
    void goToNewsFeed() override { m_Heard.push_back("news"); }
    std::vector<std::string> m_Heard;
};

// Drives the press methods directly, first with no listener and then with one that leaves out the
// Profile button. The taps made before the listener was set must not reach it later.
TEST_F(KOTANBars, EachTapGoesToTheListenerOnlyWhenItTakesIt)
{
    auto bar = KOTAN_CatBarViewController::create(KOTAN_CatBarViewController::kPortraitNibName);
    auto nav = KOTAN_NavBarViewController::create();
    // No listener yet: taps go nowhere.
    bar->newsFeedPressed();
    nav->logoPressed();
    WithoutProfile listener;
    bar->setMDelegate(&listener);
    nav->setMDelegate(&listener);
    bar->profilePressed();
    bar->friendsPressed();
    bar->newsFeedPressed();
    bar->logoPressed();
    nav->logoPressed();
    // Five taps leave four entries in the order they were made: the Profile tap is dropped without
    // disturbing the ones after it, and the last logo is the navigation bar's.
    EXPECT_EQ(listener.m_Heard, (std::vector<std::string>{"friends", "news", "logo", "logo"}));
}

TEST_F(KOTANBars, MirroringTheCategoryBarMovesItsElementsAndUnmirroringMovesOnlyTheBadgeBack)
{
    auto bar = KOTAN_CatBarViewController::create(KOTAN_CatBarViewController::kPortraitNibName);
    // Both values match left edges in the test layout: 200 is where the Profile image and button
    // begin, 40 where the News ones do.
    EXPECT_FLOAT_EQ(bar->getArrowImgXPos(), 200.0f);
    EXPECT_FLOAT_EQ(bar->getButtonsXPos(), 40.0f);
    bar->flipNavImage(true);
    EXPECT_EQ(bar->mNavImgView()->transform(), qf::ui::AffineTransform::MakeScale(-1, 1));
    struct Case {
        const char* name;
        // Held as plain views so that images, buttons and the badge share one table, and so that
        // both loops look at the same objects before and after the bar is turned back.
        std::shared_ptr<qf::ui::View> view;
        float flipped;
        float unflipped;
    };
    // Set against the two positions above, the mirrored images stand at 200 + 1, the News and
    // Friends buttons at 40 + 2, and the Profile and exit buttons at 40 + 4. The badge moves 2
    // from its own 55 to 57, and its row is the one where the two columns differ.
    const Case cases[] = {
        {"news image", bar->mNewsImgView(), 201, 201},
        {"friends image", bar->mFriendsImgView(), 201, 201},
        {"profile image", bar->mProfileImgView(), 201, 201},
        {"news button", bar->mNewsBtnView(), 42, 42},
        {"friends button", bar->mFriendsBtnView(), 42, 42},
        {"profile button", bar->mProfileBtnView(), 44, 44},
        {"exit button", bar->mCloseImgView(), 44, 44},
        {"badge", bar->mNewsBadgeCounter(), 57, 55},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.view->frame().origin.x, c.flipped) << c.name;
    // Taken while the bar is mirrored, so the last check proves that turning it back moves the
    // badge sideways and not up or down.
    const float badgeY = bar->mNewsBadgeCounter()->frame().origin.y;
    bar->flipNavImage(false);
    EXPECT_TRUE(bar->mNavImgView()->transform().isIdentity());
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.view->frame().origin.x, c.unflipped) << c.name;
    EXPECT_FLOAT_EQ(bar->mNewsBadgeCounter()->frame().origin.y, badgeY);
}

TEST_F(KOTANBars, TheNavigationBarPutsItsLogoAndCloseButtonAtTheSidesItIsTold)
{
    auto nav = KOTAN_NavBarViewController::create();
    // The layout stretches this image over the whole bar, so it has to start hidden.
    EXPECT_TRUE(nav->mDisabledImgView()->isHidden());
    nav->setTitle("News");
    EXPECT_EQ(Utf8(nav->mTitleLblView()->text()), "News");
    struct Case {
        bool flip;
        float logoX, closeX;
        bool mirrored;
    };
    // The logo is 34 wide, the close button 30.
    const Case cases[] = {{true, 10, 280, true}, {false, 276, 10, false}, {true, 10, 280, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flip);
        nav->flipImage(c.flip);
        // The heights and vertical positions stay the layout's own, 4 for the logo and 7 for the
        // close button, whichever side each is on.
        EXPECT_EQ(nav->mLogoImgView()->frame(), MakeRect(c.logoX, 4, 34, 36));
        EXPECT_EQ(nav->mCloseImgView()->frame(), MakeRect(c.closeX, 7, 30, 30));
        EXPECT_EQ(nav->mNavImgView()->transform().sx, c.mirrored ? -1.0f : 1.0f);
    }
    // Despite its name, the call hides and shows the close button together with the logo.
    nav->disableLogoIcon(true);
    EXPECT_TRUE(nav->mLogoImgView()->isHidden());
    EXPECT_TRUE(nav->mCloseImgView()->isHidden());
    nav->disableLogoIcon(false);
    EXPECT_FALSE(nav->mLogoImgView()->isHidden());
    EXPECT_FALSE(nav->mCloseImgView()->isHidden());
}

} // namespace
