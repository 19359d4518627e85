// The animated image view, the spinner and the progress bar, driven by the
// main thread's queue and its clock; and the alert box.
#include "viewkit/AlertView.h"
#include "viewkit/Indicators.h"
#include "viewkit/Window.h"

#include "qf/MainThreadQueue.h"

#include "viewkit/ViewKitTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using qf::ui::test::MakeImage;
using qf::MainThreadQueue;
using qf::ui::ActivityIndicatorView;
using qf::ui::AlertView;
using qf::ui::AnimatedImageView;
using qf::ui::Image;
using qf::ui::MakeRect;
using qf::ui::Point;
using qf::ui::ProgressView;
using qf::ui::Touch;
using qf::ui::Window;

// Replaces the queue's clock with m_Now, so time moves when a test calls AdvanceBy and the tests
// need no real waiting.
class ViewKitIndicators : public ::testing::Test {
protected:
    void SetUp() override
    {
        MainThreadQueue::Get().SetMainThread();
        // The clock captures the fixture, so TearDown has to remove it before the fixture is
        // destroyed; the queue outlives each test.
        MainThreadQueue::Get().SetClock([this] { return m_Now; });
    }
    void TearDown() override { MainThreadQueue::Get().SetClock({}); }
    void AdvanceBy(double seconds)
    {
        // The time moves before the pump, so timers that fall due within the step are seen as due.
        m_Now += seconds;
        MainThreadQueue::Get().Pump();
    }
    double m_Now = 50.0;
};

TEST_F(ViewKitIndicators, AnAnimatedImageViewPlaysItsImagesByTheClock)
{
    const auto still = MakeImage(4, 4);
    const std::vector<std::shared_ptr<Image>> frames{MakeImage(1, 1), MakeImage(2, 2), MakeImage(3, 3)};
    auto view = std::make_shared<AnimatedImageView>(MakeRect(0, 0, 10, 10));
    view->setImage(still);
    view->setAnimationImages(frames);
    // Over three images this makes each frame last 0.1 seconds, the step used below.
    view->setAnimationDuration(0.3);
    view->setAnimationRepeatCount(2);
    view->startAnimating();
    EXPECT_EQ(view->image(), frames[0]);
    // Frame 0 is already showing from the start, so the list begins with 1; the 0 in the middle is
    // the start of the second pass. The sixth tick, after the loop, ends that pass.
    const size_t expected[] = {1, 2, 0, 1, 2};
    for (size_t frame : expected) {
        AdvanceBy(0.1);
        EXPECT_EQ(view->image(), frames[frame]);
    }
    // Two passes played: the still image is back.
    AdvanceBy(0.1);
    EXPECT_FALSE(view->isAnimating());
    EXPECT_EQ(view->image(), still);
}

TEST_F(ViewKitIndicators, ASpinnerTurnsWhileAnimatingAndHidesWhenStopped)
{
    auto spinner = std::make_shared<ActivityIndicatorView>(MakeImage(20, 20));
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    // The small extra in each step keeps rounding from leaving the clock just short of the next
    // tick.
    for (int i = 0; i < 3; ++i)
        AdvanceBy(1.0 / 12.0 + 1e-6);
    EXPECT_EQ(spinner->step(), 3);
    // Three of twelve steps are a quarter turn, half of pi in radians.
    EXPECT_NEAR(spinner->imageView()->transform().rotation, 3.14159265f / 2.0f, 1e-4f);
    // Stopping keeps the step reached and, as hiding when stopped is the default, hides the
    // spinner.
    spinner->stopAnimating();
    AdvanceBy(1.0);
    EXPECT_EQ(spinner->step(), 3);
    EXPECT_TRUE(spinner->isHidden());
}

TEST_F(ViewKitIndicators, AProgressBarCoversItsPartOfTheTrack)
{
    auto bar = std::make_shared<ProgressView>(MakeRect(0, 0, 200, 10));
    // On a track 200 wide, 0.25 covers 50. Values past either end are held at 1 or 0, and a value
    // that is not a number counts as 0.
    const std::pair<float, float> cases[] = {{0.25f, 50}, {1.5f, 200}, {-1.0f, 0}, {std::nanf(""), 0}};
    for (const auto& [progress, width] : cases) {
        bar->setProgress(progress);
        EXPECT_FLOAT_EQ(bar->barView()->frame().size.width, width) << progress;
    }
}

TEST_F(ViewKitIndicators, AnAlertBoxTellsItsDelegateAndCloses)
{
    // Presses and dismissals go into separate lists because a box closed by its owner must add to
    // the second one alone.
    struct Recorder : qf::ui::AlertViewDelegate {
        void alertViewClickedButtonAtIndex(AlertView&, int index) override { m_Clicked.push_back(index); }
        void alertViewDidDismiss(AlertView&, int index) override { m_Dismissed.push_back(index); }
        std::vector<int> m_Clicked;
        std::vector<int> m_Dismissed;
    } recorder;
    auto window = std::make_shared<Window>(MakeRect(0, 0, 320, 480));
    // The cancel title takes index 0 and the other titles follow, so OK is button 1, there are two
    // buttons, and index 2 gives null.
    auto alert = std::make_shared<AlertView>(L"Store", L"Buying", &recorder, L"Cancel", std::vector<qf::String>{L"OK"});
    auto spinner = std::make_shared<ActivityIndicatorView>(MakeImage(20, 20));
    alert->contentView()->addSubview(spinner);
    alert->setContentHeight(30);
    ASSERT_EQ(alert->numberOfButtons(), 2);
    EXPECT_EQ(alert->buttonAtIndex(1)->titleForState(qf::ui::ControlState::Normal), L"OK");
    EXPECT_EQ(alert->buttonAtIndex(2), nullptr);
    alert->show(*window);
    EXPECT_TRUE(alert->isVisible());
    // The box sits in the middle of the window: half of 320 by 480 is 160 by 240.
    EXPECT_FLOAT_EQ(alert->center().x, 160.0f);
    EXPECT_FLOAT_EQ(alert->center().y, 240.0f);
    // A touch on the OK button, through the window's hit test.
    const auto ok = alert->buttonAtIndex(1);
    // Converting to a null view gives the point in the coordinates the window's hit test takes.
    // The hit test must find the button itself, not the box or a view lying over it.
    const Point onOk = ok->convertPointToView(Point{5, 5}, nullptr);
    ASSERT_EQ(window->hitTestScreenPoint(onOk), ok);
    // A touch that begins and ends on the same spot of the button is a press: the box closes and
    // the delegate hears of both the click and the dismissal, with index 1.
    ok->touchesBegan(Touch{onOk, 0});
    ok->touchesEnded(Touch{onOk, 0});
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(recorder.m_Clicked, (std::vector<int>{1}));
    EXPECT_EQ(recorder.m_Dismissed, (std::vector<int>{1}));
    // Closed by its owner: no press is reported.
    alert->show(*window);
    // The same box is shown a second time and closed from code with index 0. The dismissal is
    // added after the earlier one, giving {1, 0}, while the list of clicks stays {1}.
    alert->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(recorder.m_Clicked, (std::vector<int>{1}));
    EXPECT_EQ(recorder.m_Dismissed, (std::vector<int>{1, 0}));
}

} // namespace
