// The overlay's layout by UI mode and orientation: the geometry per layout,
// where popups and screens go, which turns each mode accepts, and what a
// turn rebuilds or moves.
#include "zorb/ui/KOTAN_OverlayLayout.h"

#include "zorb/overlay/KOTAN_PopupMessageManager.h"
#include "zorb/overlay/KOTAN_UniversalUtilities.h"
#include "zorb/ui/KOTAN_CatBarViewController.h"
#include "zorb/ui/KOTAN_NavBarViewController.h"
#include "zorb/ui/KOTAN_UITestSupport.h"

#include "qf/PlatformSettings.h"
#include "viewkit/Device.h"
#include "viewkit/ImageView.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using qf::ui::MakeRect;
using qf::ui::Rect;
using zorb::KOTAN_OverlayLayout;

// The device the overlay runs on: phone (0) or tablet (1) and its screen.
struct Device {
    // The whole settings object is copied into m_Saved before the body changes its three fields,
    // so the destructor can put everything back. Declare a Device ahead of the layout built on it:
    // the screen must be set before the layout is made, and stays set until the layout is gone.
    Device(int32_t idiom, int32_t width, int32_t height) : m_Saved(qf::PlatformSettings::Get())
    {
        qf::PlatformSettings& settings = qf::PlatformSettings::Get();
        settings.m_Idiom = idiom;
        settings.m_ScreenWidth = width;
        settings.m_ScreenHeight = height;
    }
    ~Device()
    {
        // Besides the settings, the status bar orientation is reset, because
        // showKOTANUI_HandleOrientation changes it and the next case would otherwise start from
        // the last one's.
        qf::PlatformSettings::Get() = m_Saved;
        qf::ui::Device::resetStatusBarOrientation();
    }
    qf::PlatformSettings m_Saved;
};

// Overrides just the questions the tests steer or count. The rest keep the interface's defaults,
// so the bars get a null listener and there is no account flow view.
class Host : public zorb::KOTAN_OverlayLayoutHost {
public:
    int getKOTANUIMode() override { return m_Mode; }
    std::shared_ptr<qf::ui::View> getCurrentScreenView() override { return m_Screen; }
    void currentScreenOrientationChanged() override { ++m_ScreenTurns; }
    bool isComposerOpen() override { return m_ComposerOpen; }
    // Keeps the styles in call order, so a test sees both how often the message was made again and
    // for which kind of layout: 1 after turning to landscape, 2 after turning to portrait.
    void rebuildShownLogoMessage(int arrowStyle) override { m_LogoStyles.push_back(arrowStyle); }

    int m_Mode = 0;
    std::shared_ptr<qf::ui::View> m_Screen;
    bool m_ComposerOpen = false;
    int m_ScreenTurns = 0;
    std::vector<int> m_LogoStyles;
};

// The bars' layouts: the navigation bar 320 by 44, the portrait category bar
// 320 by 50, the landscape one 80 by 320.
class OverlayLayout : public testing::Test {
public:
    void SetUp() override
    {
        // The four numbers of a child are its edges, left, top, right and bottom, not a size. The
        // landscape bar's logo at 20, 8, 60, 52 is therefore 40 wide and 44 high, which is the
        // size the logo frame checks expect.
        zorb::test::LoadTestLayouts({{"KOTAN_NavBarView", 320, 44, {{"mLogoImgView", 276, 4, 310, 40}}},
                                     {"KOTAN_CatBarView", 320, 50, {{"mLogoImgView", 4, 7, 38, 43}}},
                                     {"KOTAN_LandscapeCatBar", 80, 320, {{"mLogoImgView", 20, 8, 60, 52}}}},
                                    "kotan-layout.sb");
        // The popup manager is one shared object, so it is dropped both before and after a test; a
        // popup left in it could otherwise be placed again by another test's turn.
        zorb::KOTAN_PopupMessageManager::freeSharedInstance();
    }
    void TearDown() override
    {
        zorb::KOTAN_PopupMessageManager::freeSharedInstance();
        // The layouts loaded in SetUp sit in a process-wide cache and would be found by later
        // tests if left there.
        qf::scene2d_new::layouts::LayoutCache::GetLayoutCache()->Clear();
    }

    // A layout built for `mode` with the metrics in `orientation`.
    std::unique_ptr<KOTAN_OverlayLayout> build(int mode, int orientation = 1, bool rightBars = false)
    {
        // The mode is set first because the building steps below depend on it. m_Host outlives a
        // single build, so a screen or composer flag set earlier in the same test is still there
        // when the next layout is built.
        m_Host.m_Mode = mode;
        // Replaces the metrics of the previous build, to which that earlier layout holds a
        // reference. Finish with one layout before building the next.
        m_Metrics = std::make_unique<zorb::KOTAN_UniversalUtilities>();
        // Measured upright, as at start-up.
        m_Metrics->getDeviceScreenHeight();
        m_Metrics->setOrientation(orientation);
        auto layout = std::make_unique<KOTAN_OverlayLayout>(m_Host, *m_Metrics);
        // Set directly rather than by a turn, so the layout and the metrics start out agreeing and
        // no turn is counted by the host.
        layout->setKotanOrientation(orientation);
        layout->loadView();
        layout->viewDidLoad();
        // The side is chosen after the bars exist and before viewWillAppear, the step that frames
        // the bar for its side and takes the logo's frame.
        layout->setMRightNavBar(rightBars);
        layout->viewWillAppear();
        return layout;
    }

    Host m_Host;
    std::unique_ptr<zorb::KOTAN_UniversalUtilities> m_Metrics;
};

// The offset is where the 320-wide content column starts. On a landscape phone it is centred: (480
// - 320) / 2 = 80, and (568 - 320) / 2 = 124. On a tablet it stands 95 from the bars' side: 95
// with bars left, 768 - 95 - 320 = 353 with bars right, 1024 - 95 - 320 = 609 when turned.
TEST_F(OverlayLayout, EachLayoutHasItsRectanglesAndBarHeights)
{
    struct Case {
        const char* name;
        int idiom, width, height;
        int mode, orientation;
        bool rightBars;
        Rect main;
        float screenWidth, screenHeight, offset, navHeight, catHeight;
    };
    // Two results are easy to misread. A turned tablet swaps its screen width and height but keeps
    // the upright main rectangle, and mode 3 in landscape still reports a navigation bar height of
    // 44, while mode 1 reports 0. The category bar has a height only in the portrait layouts;
    // elsewhere it stands at the side.
    const Case cases[] = {
        {"phone portrait", 0, 320, 480, 0, 1, false, MakeRect(0, 0, 320, 480), 320, 480, 0, 44, 50},
        {"tall phone portrait", 0, 320, 568, 0, 1, false, MakeRect(0, 0, 320, 568), 320, 568, 0, 44, 50},
        {"phone landscape", 0, 320, 480, 1, 3, false, MakeRect(0, 0, 480, 320), 480, 320, 80, 0, 0},
        {"phone landscape, whatever the device does", 0, 320, 480, 1, 1, false, MakeRect(0, 0, 480, 320), 480, 320,
         80, 0, 0},
        {"tall phone landscape", 0, 320, 568, 1, 3, false, MakeRect(0, 0, 568, 320), 568, 320, 124, 0, 0},
        {"following the device, landscape", 0, 320, 480, 3, 4, false, MakeRect(0, 0, 480, 320), 480, 320, 80, 44, 0},
        {"following the device, portrait", 0, 320, 480, 3, 2, false, MakeRect(0, 0, 320, 480), 320, 480, 0, 44, 50},
        {"tablet upright", 1, 768, 1024, 2, 1, false, MakeRect(0, 0, 768, 1024), 768, 1024, 95, 44, 0},
        {"tablet upright, bars right", 1, 768, 1024, 2, 1, true, MakeRect(0, 0, 768, 1024), 768, 1024, 353, 44, 0},
        {"tablet turned, bars right", 1, 768, 1024, 2, 3, true, MakeRect(0, 0, 768, 1024), 1024, 768, 609, 44, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device device(c.idiom, c.width, c.height);
        auto layout = build(c.mode, c.orientation, c.rightBars);
        EXPECT_EQ(layout->getMainRect(), c.main);
        EXPECT_FLOAT_EQ(layout->getScreenWidth(), c.screenWidth);
        EXPECT_FLOAT_EQ(layout->getScreenHeight(), c.screenHeight);
        EXPECT_FLOAT_EQ(layout->getContentXOffset(), c.offset);
        EXPECT_FLOAT_EQ(layout->getNavBarHeight(), c.navHeight);
        EXPECT_FLOAT_EQ(layout->getCatBarHeight(), c.catHeight);
    }
}

// The popup's own origin is ignored. Across, it is centred in the column: 80 + (320 - 200) / 2 =
// 140 in landscape, 60 in portrait, 155 on a tablet. Down, it is centred on a phone, (480 - 100) /
// 2 = 190, and a popup taller than the screen starts at 0 and is cut to the screen's height.
TEST_F(OverlayLayout, PopupsGoToTheContentColumnCutToTheScreen)
{
    struct Case {
        const char* name;
        int idiom, height, mode, orientation;
        float screenHeight;  // 0: no current screen
        Rect popup;
        bool force;
        Rect expected;
    };
    // The tablet measures against the current screen. With a screen 300 high, a popup of 200 lands
    // at 32 + (300 - 200) / 2 = 82, and one of 400 is cut to 300 + 44 = 344 at the column's top,
    // 10. Without a screen, 1024 is the height used: 32 + (1024 - 200) / 2 = 444. Forced full
    // screen gives 425, 748 or 1004 depending on the screen's height.
    const Case cases[] = {
        {"landscape: cut to 320", 0, 480, 1, 3, 0, MakeRect(5, 5, 200, 400), false, MakeRect(140, 0, 200, 320)},
        {"landscape: centred", 0, 480, 1, 3, 0, MakeRect(5, 5, 200, 100), true, MakeRect(140, 110, 200, 100)},
        {"portrait: taller than the screen", 0, 480, 0, 1, 0, MakeRect(0, 0, 200, 600), false,
         MakeRect(60, 0, 200, 480)},
        {"portrait: centred", 0, 480, 0, 1, 0, MakeRect(0, 0, 200, 100), false, MakeRect(60, 190, 200, 100)},
        {"portrait: full screen only in mode 3", 0, 480, 0, 1, 0, MakeRect(0, 0, 200, 100), true,
         MakeRect(60, 190, 200, 100)},
        {"mode 3 portrait: full screen", 0, 568, 3, 1, 0, MakeRect(0, 0, 200, 100), true, MakeRect(60, 0, 200, 568)},
        {"tablet: full screen on a short screen", 1, 1024, 2, 1, 300, MakeRect(0, 0, 200, 100), true,
         MakeRect(155, 10, 200, 425)},
        {"tablet: full screen on a very tall screen", 1, 1024, 2, 1, 1004, MakeRect(0, 0, 200, 100), true,
         MakeRect(155, 10, 200, 1004)},
        {"tablet: full screen otherwise", 1, 1024, 2, 3, 700, MakeRect(0, 0, 200, 100), true,
         MakeRect(155, 10, 200, 748)},
        {"tablet: within the screen", 1, 1024, 2, 1, 300, MakeRect(0, 0, 200, 200), false,
         MakeRect(155, 82, 200, 200)},
        {"tablet: taller than the screen", 1, 1024, 2, 1, 300, MakeRect(0, 0, 200, 400), false,
         MakeRect(155, 10, 200, 344)},
        {"tablet: no screen", 1, 1024, 2, 1, 0, MakeRect(0, 0, 200, 200), false, MakeRect(155, 444, 200, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device device(c.idiom, c.idiom == 1 ? 768 : 320, c.height);
        auto layout = build(c.mode, c.orientation);
        // Assigned in every case, null included, because the host would otherwise still hold the
        // previous case's screen.
        m_Host.m_Screen = c.screenHeight > 0
                              ? std::make_shared<qf::ui::View>(MakeRect(0, 0, 320, c.screenHeight))
                              : nullptr;
        EXPECT_EQ(layout->getLoadingPopupRect(c.popup, c.force), c.expected);
        // The short overload passes false for forceFullScreen, so it can be compared only where
        // the case does not force.
        if (!c.force) {
            EXPECT_EQ(layout->getLoadingPopupRect(c.popup), c.expected);
        }
    }
}

// A mask has bit 1 << orientation, so 6 is orientations 1 and 2, 24 is 3 and 4, and 30 is all
// four. With a composer open the phone modes 0 and 1 report 26 (2 + 8 + 16, everything but upside
// down) as supported, while their own allowed mask stays as it was. The tablet mode is unaffected.
TEST_F(OverlayLayout, EachModeTurnsOnlyToItsOrientations)
{
    struct Case {
        const char* name;
        int mode;
        bool composer;
        int mask;
        int supported;
    };
    // Bits: portrait 2, upside down 4, the landscapes 8 and 16.
    const Case cases[] = {
        {"portrait", 0, false, 6, 6},
        {"landscape", 1, false, 24, 24},
        {"tablet", 2, false, 30, 30},
        {"following the device", 3, false, 30, 30},
        {"portrait with a composer", 0, true, 6, 26},
        {"landscape with a composer", 1, true, 24, 26},
        {"tablet with a composer", 2, true, 30, 30},
    };
    // A phone is used even for mode 2: the expected masks go by the UI mode, not by the device.
    Device device(0, 320, 480);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Mode 1 starts in orientation 3 and the others in 1, so each layout begins in an
        // orientation its mask contains.
        auto layout = build(c.mode == 2 ? 2 : c.mode, c.mode == 1 ? 3 : 1);
        m_Host.m_ComposerOpen = c.composer;
        EXPECT_EQ(layout->getAllowedAutoRotateOrientationMask(), c.mask);
        EXPECT_EQ(layout->supportedInterfaceOrientations(), c.supported);
        EXPECT_TRUE(layout->shouldAutorotate());
        // The host is shared with the next build, which should start without a composer.
        m_Host.m_ComposerOpen = false;
    }
    // Following the device, the orientation already laid out for is taken
    // only by its own kind.
    auto following = build(3, 3);
    EXPECT_TRUE(following->canAutoRotateToOrientation(3));
    following->setKotanOrientation(4);
    EXPECT_TRUE(following->canAutoRotateToOrientation(4));
    // The metrics now say portrait while the layout still holds 4. Asking for 4 again is refused
    // because it is not the metrics' kind, and 1 is accepted.
    m_Metrics->setOrientation(1);
    EXPECT_FALSE(following->canAutoRotateToOrientation(4));
    EXPECT_TRUE(following->canAutoRotateToOrientation(1));
}

// An open composer swaps the test from the mode's own orientations to the composer's mask, so
// portrait mode briefly accepts 3 and refuses 2. Accepting a turn then must not record it: the
// window orientation stays 0 until the composer is closed, and after that the accepted 2 is
// stored.
TEST_F(OverlayLayout, WhileAComposerIsOpenAPhoneRefusesUpsideDownAndKeepsItsOrientation)
{
    Device device(0, 320, 480);
    auto layout = build(0, 1);
    m_Host.m_ComposerOpen = true;
    EXPECT_FALSE(layout->shouldAutorotateToInterfaceOrientation(2));
    EXPECT_TRUE(layout->shouldAutorotateToInterfaceOrientation(3));
    EXPECT_TRUE(layout->shouldAutorotateToInterfaceOrientation(1));
    EXPECT_EQ(layout->getWindowOrientation(), 0);
    m_Host.m_ComposerOpen = false;
    EXPECT_FALSE(layout->shouldAutorotateToInterfaceOrientation(3));
    EXPECT_TRUE(layout->shouldAutorotateToInterfaceOrientation(2));
    EXPECT_EQ(layout->getWindowOrientation(), 2);
}

TEST_F(OverlayLayout, BackgroundsAndTheContentColumnFollowTheModeAndOrientation)
{
    struct Case {
        const char* name;
        int idiom, width, height, mode, orientation;
        const char* background;
        const char* column;
        Rect columnFrame;
    };
    // An empty Rect means the case has no column to check. The landscape column is 422 high on a
    // screen of 320, so it runs past the bottom edge; the tablet's starts 10 below the top and is
    // 1024 high.
    const Case cases[] = {
        {"portrait", 0, 320, 480, 0, 1, "global_bg.png", "", Rect{}},
        {"landscape", 0, 320, 480, 1, 3, "land_global_bg.png", "global_bg.png", MakeRect(80, 0, 320, 422)},
        {"following, landscape", 0, 320, 480, 3, 3, "land_global_bg.png", "global_bg.png", MakeRect(80, 0, 320, 422)},
        {"tablet", 1, 768, 1024, 2, 1, "ipad_portrait_black_bg.png", "ipad_global_bg.png",
         MakeRect(95, 10, 320, 1024)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device device(c.idiom, c.width, c.height);
        auto layout = build(c.mode, c.orientation);
        EXPECT_EQ(layout->bgImageName(), c.background);
        // The background must be the first subview, since later subviews are drawn over earlier
        // ones.
        EXPECT_EQ(layout->mainView()->subviews().front(), layout->mBGImage());
        EXPECT_EQ(layout->columnImageName(), c.column);
        if (c.columnFrame.size.width > 0) {
            ASSERT_NE(layout->getDefaultBGImgView(), nullptr);
            EXPECT_EQ(layout->getDefaultBGImgView()->frame(), c.columnFrame);
            EXPECT_EQ(layout->getDefaultBGImgView()->superview(), layout->mainView().get());
        }
    }
    // The tablet's background turns with it.
    Device tablet(1, 768, 1024);
    // Turning to 4 and then to 2 checks both directions: image name, swapped frame and landscape
    // flag have to change together, and come back together.
    auto layout = build(2, 1);
    EXPECT_TRUE(layout->autoRotateToOrientation(4));
    EXPECT_EQ(layout->bgImageName(), "ipad_landscape_black_bg.png");
    EXPECT_EQ(layout->mBGImage()->frame(), MakeRect(0, 0, 1024, 768));
    EXPECT_TRUE(layout->getMOrientationLandscape());
    EXPECT_TRUE(layout->autoRotateToOrientation(2));
    EXPECT_EQ(layout->bgImageName(), "ipad_portrait_black_bg.png");
    EXPECT_EQ(layout->mBGImage()->frame(), MakeRect(0, 0, 768, 1024));
    EXPECT_FALSE(layout->getMOrientationLandscape());
}

// The navigation bar is still built in mode 1, so getNavBar stays usable, but its view has no
// superview. With bars on the right the category bar starts at 480 - 80 = 400, and its logo frame,
// given in main view coordinates, moves from 20 to 400 + 20 = 420.
TEST_F(OverlayLayout, InLandscapeTheNavigationBarIsNeverOnScreen)
{
    Device device(0, 320, 480);
    auto layout = build(1, 3);
    EXPECT_EQ(layout->getNavBar()->view()->superview(), nullptr);
    EXPECT_EQ(layout->getCatBar()->nibName(), "KOTAN_LandscapeCatBar");
    EXPECT_TRUE(layout->getMIsLandscapeModeCatBarFixChecked());
    // The logo message's anchor: the bar's logo in the main view.
    EXPECT_EQ(layout->getMCatLogoFrame(), MakeRect(20, 8, 40, 44));
    auto right = build(1, 3, true);
    EXPECT_EQ(right->getCatBar()->view()->frame(), MakeRect(400, 0, 80, 320));
    EXPECT_EQ(right->getMCatLogoFrame(), MakeRect(420, 8, 40, 44));
}

// The screen's top is tucked under the navigation bar. In portrait it starts at 22 and ends where
// the category bar begins, at 480 - 50 = 430, hence 408 high, and it is widened from 300 to 320.
// In landscape it starts at -22 and is 320 + 22 = 342 high. Landscape and tablet keep the view's
// own width of 300.
TEST_F(OverlayLayout, ScreensArePlacedUnderTheNavigationBarPerLayout)
{
    struct Case {
        const char* name;
        int idiom, width, height, mode, orientation;
        Rect frame;
    };
    const Case cases[] = {
        {"portrait", 0, 320, 480, 0, 1, MakeRect(0, 22, 320, 408)},
        {"landscape", 0, 320, 480, 1, 3, MakeRect(80, -22, 300, 342)},
        {"tablet", 1, 768, 1024, 2, 1, MakeRect(95, 32, 300, 1024)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device device(c.idiom, c.width, c.height);
        auto layout = build(c.mode, c.orientation);
        auto screen = std::make_shared<qf::ui::View>(MakeRect(0, 0, 300, 400));
        layout->placeScreenView(screen);
        EXPECT_EQ(screen->frame(), c.frame);
        const auto& views = layout->mainView()->subviews();
        const auto at = std::find(views.begin(), views.end(), screen);
        ASSERT_NE(at, views.end());
        // Stacking order matters too: in portrait the navigation bar's view comes directly after
        // the screen and so covers its top, while in the other layouts the screen is the last
        // subview.
        if (c.mode == 0) {
            EXPECT_EQ(*(at + 1), layout->getNavBar()->view());
        } else {
            EXPECT_EQ(at + 1, views.end());
        }
    }
}

// The height is held between 425 and 1000 upright, and between 425 and 748 when turned. Asking for
// 300 gives 425 both ways, 800 gives 800 upright but 748 turned, and 1200 gives 1000 and 748.
TEST_F(OverlayLayout, TheTabletsColumnTakesAHeightWithinItsLimits)
{
    Device device(1, 768, 1024);
    auto layout = build(2, 1);
    struct Case {
        float asked, upright, turned;
    };
    const Case cases[] = {{300, 425, 425}, {425, 425, 425}, {800, 800, 748}, {1200, 1000, 748}};
    for (const Case& c : cases) {
        // The previous case left the tablet turned, so it goes back upright before the upright
        // limit is checked.
        layout->autoRotateToOrientation(1);
        EXPECT_FLOAT_EQ(layout->resizeBGImage(c.asked), c.upright) << c.asked;
        EXPECT_FLOAT_EQ(layout->getDefaultBGImgView()->frame().size.height, c.upright) << c.asked;
        layout->autoRotateToOrientation(3);
        EXPECT_FLOAT_EQ(layout->resizeBGImage(c.asked), c.turned) << c.asked;
    }
    // Nested on top of the tablet's Device, this one saves the tablet's settings. Destruction in
    // reverse order restores those first and the original ones last.
    Device phone(0, 320, 480);
    auto portrait = build(0, 1);
    EXPECT_FLOAT_EQ(portrait->resizeBGImage(300), 0.0f);
}

TEST_F(OverlayLayout, FollowingTheDeviceRebuildsTheBarOnlyWhenTheOrientationChanges)
{
    Device device(0, 320, 480);
    auto layout = build(3, 1);
    m_Host.m_Screen = std::make_shared<qf::ui::View>(MakeRect(0, 0, 320, 400));
    layout->placeScreenView(m_Host.m_Screen);
    // Selecting a category before the turn lets the test see that the highlight is carried over to
    // the newly built bar.
    layout->getCatBar()->selectCat(2);
    // Holding the old bar keeps it alive, so the new one cannot reuse its address and the pointer
    // comparison after the turn is reliable.
    const auto portraitBar = layout->getCatBar();
    EXPECT_EQ(portraitBar->nibName(), "KOTAN_CatBarView");

    EXPECT_TRUE(layout->autoRotateToOrientation(3));
    const auto landscapeBar = layout->getCatBar();
    EXPECT_NE(landscapeBar, portraitBar);
    EXPECT_EQ(landscapeBar->nibName(), "KOTAN_LandscapeCatBar");
    EXPECT_EQ(landscapeBar->getMHighlightedCat(), 2);
    EXPECT_TRUE(m_Metrics->isLandscape());
    EXPECT_EQ(m_Host.m_Screen->frame(), MakeRect(80, -22, 320, 342));
    EXPECT_EQ(layout->bgImageName(), "land_global_bg.png");
    EXPECT_EQ(layout->getNavBar()->view()->superview(), nullptr);
    EXPECT_EQ(m_Host.m_LogoStyles, std::vector<int>{1});

    // The same orientation again changes nothing.
    EXPECT_TRUE(layout->autoRotateToOrientation(3));
    EXPECT_EQ(layout->getCatBar(), landscapeBar);
    EXPECT_EQ(m_Host.m_LogoStyles, std::vector<int>{1});

    EXPECT_TRUE(layout->autoRotateToOrientation(1));
    EXPECT_EQ(layout->getCatBar()->nibName(), "KOTAN_CatBarView");
    // The rebuilt portrait bar sits at the bottom, 480 - 50 = 430, and the screen goes back to the
    // frame it had before the first turn.
    EXPECT_EQ(layout->getCatBar()->view()->frame(), MakeRect(0, 430, 320, 50));
    EXPECT_EQ(m_Host.m_Screen->frame(), MakeRect(0, 22, 320, 408));
    EXPECT_EQ(layout->getNavBar()->view()->superview(), layout->mainView().get());
    // The landscape column is taken out of the main view but kept as an object, so this pointer is
    // still valid in portrait.
    EXPECT_EQ(layout->getDefaultBGImgView()->superview(), nullptr);
    EXPECT_EQ(m_Host.m_LogoStyles, (std::vector<int>{1, 2}));
    // Three turns were accepted but only two changed the layout, and only those reach the screen.
    EXPECT_EQ(m_Host.m_ScreenTurns, 2);
}

// The device's orientation wins when it is a known one that the mode allows. In mode 0 a device at
// 3 is not allowed, so the game's 1 is taken; a device value of 5 or 0 is unknown and also falls
// back. When neither fits, as in mode 1 with both at 1, the result is landscape 3.
TEST_F(OverlayLayout, AtOpeningEachModeTakesTheDevicesOrientationOrFallsBackOnTheGames)
{
    struct Case {
        int mode, device, game, expected;
    };
    const Case cases[] = {
        {0, 2, 1, 2}, {0, 5, 2, 2}, {0, 3, 1, 1}, {1, 4, 1, 4}, {1, 0, 4, 4},
        {1, 1, 1, 3}, {3, 3, 1, 3}, {3, 6, 4, 4}, {2, 2, 1, 2}, {2, 0, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.device << " " << c.game);
        Device device(c.mode == 2 ? 1 : 0, c.mode == 2 ? 768 : 320, c.mode == 2 ? 1024 : 480);
        auto layout = build(c.mode, c.expected);
        // The game's orientation is read from the status bar, so it must be set before the call.
        // The call then moves the status bar to the chosen one: with mode 0, device 2 and game 1
        // it goes from 1 to 2.
        qf::ui::Device::setStatusBarOrientation(static_cast<qf::ui::InterfaceOrientation>(c.game));
        layout->showKOTANUI_HandleOrientation(c.device);
        EXPECT_EQ(layout->getGameOrientation(), c.game);
        EXPECT_EQ(layout->getKotanOrientation(), c.expected);
        EXPECT_EQ(static_cast<int>(qf::ui::Device::statusBarOrientation()), c.expected);
    }
}

// With bars on the right, the turn widens the screen from 768 to 1024 and everything tied to that
// side has to follow. The bar goes to 1024 - 80 = 944 and its logo to 944 + 20 = 964, while the
// navigation bar, column and current screen share the offset 609.
TEST_F(OverlayLayout, ATurnedTabletMovesItsColumnsToTheBarsSide)
{
    Device device(1, 768, 1024);
    auto layout = build(2, 1, true);
    m_Host.m_Screen = std::make_shared<qf::ui::View>(MakeRect(0, 0, 320, 400));
    layout->placeScreenView(m_Host.m_Screen);
    layout->autoRotateToOrientation(3);
    EXPECT_EQ(layout->getCatBar()->view()->frame().origin.x, 944.0f);
    EXPECT_EQ(layout->getNavBar()->view()->frame().origin.x, 609.0f);
    EXPECT_EQ(layout->getDefaultBGImgView()->frame().origin.x, 609.0f);
    EXPECT_EQ(m_Host.m_Screen->frame().origin.x, 609.0f);
    EXPECT_EQ(layout->getMCatLogoFrame().origin.x, 964.0f);
    EXPECT_EQ(m_Host.m_ScreenTurns, 1);
}

TEST_F(OverlayLayout, AViewBuiltBeforeTheModeBecameLandscapeGetsItsLandscapeBarOnceOnAppearing)
{
    Device device(0, 320, 480);
    auto layout = build(0, 1);
    EXPECT_FALSE(layout->getMIsLandscapeModeCatBarFixChecked());
    // The mode changes with the portrait views already built, and the metrics still say portrait.
    // Mode 1 counts as landscape regardless of them, so viewWillAppear has to exchange the bar,
    // take the navigation bar off, and change the background and column.
    m_Host.m_Mode = 1;
    layout->setMRightNavBar(true);
    layout->viewWillAppear();
    const auto bar = layout->getCatBar();
    EXPECT_EQ(bar->nibName(), "KOTAN_LandscapeCatBar");
    EXPECT_EQ(bar->view()->frame(), MakeRect(400, 0, 80, 320));
    EXPECT_EQ(bar->mNavImgView()->transform().sx, -1.0f);
    EXPECT_TRUE(layout->getMIsLandscapeModeCatBarFixChecked());
    EXPECT_EQ(layout->getNavBar()->view()->superview(), nullptr);
    EXPECT_EQ(layout->bgImageName(), "land_global_bg.png");
    EXPECT_EQ(layout->mBGImage()->frame(), MakeRect(0, 0, 480, 320));
    // The column lies just above the background.
    ASSERT_GE(layout->mainView()->subviews().size(), 2u);
    EXPECT_EQ(layout->mainView()->subviews()[1], layout->getDefaultBGImgView());
    EXPECT_EQ(layout->getDefaultBGImgView()->frame(), MakeRect(80, 0, 320, 422));
    // A second appearance must not build another bar: the checked flag set by the first one limits
    // the exchange to once.
    layout->viewWillAppear();
    EXPECT_EQ(layout->getCatBar(), bar);
}

TEST_F(OverlayLayout, ALayoutAskedBeforeItsViewExistsBuildsItFirstOrLeavesThingsAlone)
{
    Device device(0, 320, 480);
    m_Host.m_Mode = 3;
    // build() is bypassed because it would create the view. The metrics are declared before the
    // layout, which keeps a reference to them and so must be destroyed first.
    zorb::KOTAN_UniversalUtilities metrics;
    KOTAN_OverlayLayout layout(m_Host, metrics);
    // Without a main view these three calls return without creating one. Placing a screen, by
    // contrast, needs somewhere to put it and builds the view itself.
    layout.orientationChanged(3);
    layout.updateUniversalUI();
    layout.stretchSelfToSuperViewBounds();
    EXPECT_EQ(layout.mainView(), nullptr);
    auto screen = std::make_shared<qf::ui::View>(MakeRect(0, 0, 320, 400));
    layout.placeScreenView(screen);
    ASSERT_NE(layout.mainView(), nullptr);
    EXPECT_EQ(screen->superview(), layout.mainView().get());
    // Placing a null view must be harmless, and the layout still turns normally afterwards.
    layout.placeScreenView(nullptr);
    EXPECT_TRUE(layout.autoRotateToOrientation(4));
    EXPECT_EQ(layout.getCatBar()->nibName(), "KOTAN_LandscapeCatBar");
}

} // namespace
