// The ad widgets over real ad views of the local ad network: when an ad
// shows and hides (two agreeing updates, the hide events at once, the
// displayed dialog, the fade), where a banner's ad goes and how its widget
// follows the ad's size, and the view's end with the widget.
#include "store/ui/BurstlyBanner.h"
#include "store/ui/BurstlyVNSquaredWidget.h"

#include "burstly/BurstlyBaseView.h"
#include "burstly/BurstlyQueues.h"
#include "burstly/IBurstlyView.h"
#include "burstly/LocalAdNetwork.h"
#include "game/IGameApplication.h"
#include "notifications/INotificationDirector.h"
#include "qf/BaseRectangle.h"
#include "qf/Event.h"
#include "qf/FutureQueue.h"
#include "qf/Platform.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/Group.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "toolkit/GameUIEvents.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

using burstly::LocalAdNetwork;
using scene2d_new::layouts::LayoutEntity;
using scene2d_new::layouts::SubLayoutEntity;

// Runs the banner and square widgets over real ad views, with the application and the notification
// director replaced by fakes. Both fakes register themselves on construction, so the widgets reach
// them through the usual global lookups. A test builds a widget, sends it layer or hide events,
// steps it with Update and compares its shown state and bounds. SetUp gives the zone "strip" a 320
// x 50 ad, the zone that the fake's banner view asks for.
class AdsApplication final : public IGameApplication {
public:
    AdsApplication() { RegisterApplication(this); }
    ~AdsApplication() { DeregisterApplication(this); }
    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    std::shared_ptr<burstly::IBurstlyView> CreateBurstlyBanner(const Symbol& placement) override
    {
        // Recorded before the refusal below, so a request counts even when no view is handed out.
        m_Placements.push_back(placement);
        if (m_NoBanner)
            return nullptr;
        auto view = burstly::IBurstlyView::CreateBurstlyBannerView();
        // The zone is the same for every placement, so the ad's size does not depend on the
        // layout's "Ad".
        view->SetZoneID("strip");
        return view;
    }
    bool IsFadeLayerClear() const override { return m_FadeClear; }

    // Starts clear, so the fade holds no ad back until a test lowers this.
    bool m_FadeClear = true;
    bool m_NoBanner = false;
    std::vector<Symbol> m_Placements;
};

// A director whose displayed notification is a node the test names.
class AdsDirector final : public INotificationDirector {
public:
    AdsDirector() { Register(this); }
    // Unregistered with null, so that no later lookup finds a director that is gone.
    ~AdsDirector() { Register(nullptr); }
    void AddNotification(const std::shared_ptr<NotificationWidget>&) override {}
    void AddGoalStarted(const Goal&, int32_t, bool) override {}
    void AddGoalCheck(const Goal&, int32_t) override {}
    void AddGoalFinished(const Goal&, int32_t) override {}
    // With nothing displayed, ShouldAdShow falls back on the insert event.
    bool IsDisplayingNotification() const override { return m_Displayed != nullptr; }
    bool IsDisplayingNotificationOfType(int32_t) const override { return false; }
    bool IsDisplayingNotificationWithAnyFlag(int32_t) const override { return false; }
    bool IsNodeOnActiveNotification(const scene2d_new::Node* node) const override
    {
        // The climb starts at the node itself, so the displayed node and everything beneath it
        // count as being on the notification.
        for (; node; node = node->GetParent())
            if (node == m_Displayed)
                return true;
        return false;
    }

    const scene2d_new::Node* m_Displayed = nullptr;
};

// Takes edges, not a size: 100, 600, 440, 670 is 340 wide and 70 high.
scene2d_new::layouts::Rectangle Rect(float left, float top, float right, float bottom)
{
    scene2d_new::layouts::Rectangle rect;
    rect.m_Left = left;
    rect.m_Top = top;
    rect.m_Right = right;
    rect.m_Bottom = bottom;
    return rect;
}

// A banner laid out at (100, 600) 340 x 70 with its "BANNER_POSITION" 10
// points in, 320 x 50.
std::shared_ptr<BurstlyBanner> MakeBanner(std::initializer_list<std::pair<const char*, const char*>> properties = {})
{
    auto entity = std::make_shared<SubLayoutEntity>(LayoutEntity::EntitySubLayout);
    entity->SetRect(Rect(100, 600, 440, 670));
    for (const auto& [key, value] : properties)
        entity->SetProperty(key, value);
    auto banner = std::make_shared<BurstlyBanner>(entity);
    auto positionEntity = std::make_shared<LayoutEntity>(LayoutEntity::EntityGroup);
    // Leaves 10 points on each side, so the widget is 20 wider and 20 higher than its ad.
    positionEntity->SetRect(Rect(10, 10, 330, 60));
    auto position = std::make_shared<scene2d_new::Node>(positionEntity);
    position->SetIdentifier(qf::Symbol("BANNER_POSITION"));
    position->SetVisible(true);
    // Appended before Init, which looks the node up and would otherwise add an empty one of its
    // own.
    banner->AppendChild(position);
    banner->Init();
    return banner;
}

// Reaches the concrete view through the handle. The cast is unchecked, so it holds only for a
// non-null view whose handle points at a BurstlyBaseView.
burstly::BurstlyBaseView& Native(const std::shared_ptr<burstly::IBurstlyView>& view)
{
    return *static_cast<burstly::BurstlyBaseView*>(view->GetViewHandle().m_View);
}

// The test thread is the main thread and the game thread.
class BurstlyWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::GetPlatform();
        // Cleared before the zone is set, so that nothing from an earlier test is left and "strip"
        // survives.
        LocalAdNetwork::Get().ResetForTest();
        burstly::AdZoneEntry strip;
        strip.m_Width = 320;
        strip.m_Height = 50;
        LocalAdNetwork::Get().SetZone("strip", strip);
    }
    void TearDown() override
    {
        // Work still queued for the game thread runs before the network is reset, not in the
        // middle of the next test.
        burstly::GetGameThreadQueue().Flush();
        LocalAdNetwork::Get().ResetForTest();
    }
    // Steps the widget the given number of times. The count is what matters to the widget's own
    // logic: one call records a new wish, a second that agrees carries it out.
    static void Update(BurstlyWidget& widget, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            widget.OnUpdate(Timestep(16));
    }

    // As fixture members these are built before SetUp and destroyed after TearDown, so they
    // outlive the widgets local to a test body.
    AdsApplication m_Application;
    AdsDirector m_Director;
};

TEST_F(BurstlyWidgetTest, AnAdShowsAfterTwoAgreeingUpdatesAndTheHideEventsActAtOnce)
{
    auto banner = MakeBanner();
    ASSERT_NE(banner->GetView(), nullptr);
    EXPECT_FALSE(banner->GetVisible());
    enum Step { Updates, Insert, Remove, ForceHide, AllowUnhide, FadeOut, FadeClear };
    struct Row {
        const char* what;
        Step step;
        bool shownAfter;
    };
    // The rows run in order on a single banner, so each expectation rests on the rows before it,
    // and adding or moving one can shift the rest. After the hide event is lifted, for instance,
    // "one update" only records the wish and "two updates" shows the ad.
    const Row rows[] = {
        { "not inserted: nothing", Updates, false },
        { "inserted", Insert, false },
        { "first agreeing update", Updates, false },
        { "second", Updates, true },
        { "force-hide hides in the event", ForceHide, false },
        { "still hidden", Updates, false },
        { "allowed again", AllowUnhide, false },
        { "one update", Updates, false },
        { "two updates", Updates, true },
        { "fade out", FadeOut, true },
        { "first update under the fade", Updates, true },
        { "second", Updates, false },
        { "fade clear", FadeClear, false },
        { "back after one", Updates, false },
        { "and two", Updates, true },
        { "layer removed hides at once", Remove, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        switch (row.step) {
        case Updates: Update(*banner); break;
        case Insert: banner->OnEvent(Event(EventLayerInsert)); break;
        case Remove: banner->OnEvent(Event(EventLayerRemove)); break;
        case ForceHide: banner->OnEvent(Event(EventForceHideNativeViews)); break;
        case AllowUnhide: banner->OnEvent(Event(EventAllowUnhideNativeViews)); break;
        // Changing the fade sends the widget no event, so the ad stays as it was until two updates
        // have seen the change.
        case FadeOut: m_Application.m_FadeClear = false; break;
        case FadeClear: m_Application.m_FadeClear = true; break;
        }
        // The widget's own flag and the native view are both checked, since the two must stay in
        // step.
        EXPECT_EQ(banner->IsAdShown(), row.shownAfter);
        EXPECT_EQ(banner->GetView()->IsVisible(), row.shownAfter);
    }
}

TEST_F(BurstlyWidgetTest, AWishThatChangesBetweenUpdatesNeverShowsTheAd)
{
    auto banner = MakeBanner();
    // Each round gives one yes and then one no. The removal finds nothing to hide and leaves the
    // remembered yes in place; the update after it replaces that with a no, so the next round
    // starts from scratch.
    for (int round = 0; round < 4; ++round) {
        banner->OnEvent(Event(EventLayerInsert));
        Update(*banner);
        banner->OnEvent(Event(EventLayerRemove));
        Update(*banner);
    }
    EXPECT_FALSE(banner->IsAdShown());
    // The end state alone would miss an ad that appeared briefly; the missing ad manager rules
    // that out.
    EXPECT_EQ(Native(banner->GetView()).GetAdManager(), nullptr) << "never shown";
}

TEST_F(BurstlyWidgetTest, ADialogsAdShowsWhileItsDialogIsTheDisplayedOne)
{
    auto dialog = std::make_shared<scene2d_new::Group>();
    auto banner = MakeBanner();
    dialog->AppendChild(banner);
    // Needed because ShouldAdShow turns down a widget with a hidden ancestor, even one on the
    // displayed dialog.
    dialog->SetVisible(true);
    m_Director.m_Displayed = dialog.get();
    Update(*banner, 2);
    EXPECT_TRUE(banner->IsAdShown()) << "without an insert event";
    // A node unrelated to the banner: a notification is still displayed, but the banner is no
    // longer on it.
    auto other = std::make_shared<scene2d_new::Node>();
    m_Director.m_Displayed = other.get();
    Update(*banner, 2);
    EXPECT_FALSE(banner->IsAdShown());
    // A hidden ancestor keeps it off too.
    m_Director.m_Displayed = dialog.get();
    dialog->SetVisible(false);
    Update(*banner, 2);
    EXPECT_FALSE(banner->IsAdShown());
    dialog->RemoveChild(banner);
}

TEST_F(BurstlyWidgetTest, ABannerFollowsItsAdsSizeFromItsAnchorEdge)
{
    // The rectangles are left, top, width and height. When the ad grows from 50 to 100 the
    // widget's height goes from 70 to 120. Hung from the top it stays at 600; stood on the bottom
    // its top moves up by the same 50, to 550.
    struct Case {
        const char* anchorProperty;
        bool atTop;
        BaseRectangle<int> at50, at100;
    };
    const Case cases[] = {
        { nullptr, true, { 100, 600, 340, 70 }, { 100, 600, 340, 120 } },
        { "yes", true, { 100, 600, 340, 70 }, { 100, 600, 340, 120 } },
        { "NO", false, { 100, 600, 340, 70 }, { 100, 550, 340, 120 } },
        { "no", false, { 100, 600, 340, 70 }, { 100, 550, 340, 120 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchorProperty ? c.anchorProperty : "none");
        // The row without a property also leaves out "Ad", which lets the end of the test check
        // the default placement.
        auto banner = c.anchorProperty ? MakeBanner({ { "AnchorAdAtTop", c.anchorProperty }, { "Ad", "hud" } })
                                       : MakeBanner();
        EXPECT_EQ(banner->IsAnchoredAtTop(), c.atTop);
        banner->OnEvent(Event(EventLayerInsert));
        Update(*banner, 2);
        ASSERT_TRUE(banner->IsAdShown());
        EXPECT_EQ(Native(banner->GetView()).GetAnchorFlags(), c.atTop ? 2 : 1);
        EXPECT_EQ(banner->GetBounds(), c.at50);
        burstly::BurstlyBaseView& native = Native(banner->GetView());
        // Delivers the size change by hand, new size first and old size second. It needs the ad
        // manager, so the banner must have been shown by now.
        native.OnAdSizeChanged(*native.GetAdManager(), 320, 100, 320, 50);
        // One update is enough here: only showing and hiding wait for a second one.
        Update(*banner);
        EXPECT_EQ(banner->GetBounds(), c.at100);
    }
    // Four banners, four requests: Init asks for a view once, and later updates do not ask again.
    ASSERT_EQ(m_Application.m_Placements.size(), 4u);
    EXPECT_EQ(m_Application.m_Placements[0], Symbol("pause"));
    EXPECT_EQ(m_Application.m_Placements[1], Symbol("hud"));
}

TEST_F(BurstlyWidgetTest, ABannerWithoutAViewStaysInvisible)
{
    // Set before MakeBanner, because the view is requested during Init.
    m_Application.m_NoBanner = true;
    auto banner = MakeBanner();
    banner->OnEvent(Event(EventLayerInsert));
    // More than the two updates that would show an ad, so a missing view is the only thing keeping
    // it off.
    Update(*banner, 3);
    EXPECT_EQ(banner->GetView(), nullptr);
    EXPECT_FALSE(banner->GetVisible());
}

TEST_F(BurstlyWidgetTest, TheWidgetsViewIsOnTheViewStackOnceAndEndsWithIt)
{
    Platform& platform = *Platform::GetPlatform();
    const size_t before = platform.GetViewCount(0);
    // Held outside the block, so that the view can still be examined after its widget is gone.
    std::shared_ptr<burstly::IBurstlyView> view;
    {
        auto banner = MakeBanner();
        view = banner->GetView();
        banner->OnEvent(Event(EventLayerInsert));
        Update(*banner, 2);
        // The first event hides the ad at once and the second lifts the ban, so the next two
        // updates show it again and push the same view a second time.
        banner->OnEvent(Event(EventForceHideNativeViews));
        banner->OnEvent(Event(EventAllowUnhideNativeViews));
        Update(*banner, 2);
        ASSERT_TRUE(banner->IsAdShown());
        EXPECT_EQ(platform.GetViewCount(0), before + 1) << "shown twice, pushed once";
    }
    // The widget's destructor has taken the view off the stack, although this test still holds it.
    EXPECT_EQ(platform.GetViewCount(0), before);
    EXPECT_EQ(Native(view).GetAdManager(), nullptr) << "hidden and destroyed";
}

TEST_F(BurstlyWidgetTest, ASquareAdIsCentredOnItsWidget)
{
    auto entity = std::make_shared<SubLayoutEntity>(LayoutEntity::EntitySubLayout);
    // 80 wide and 40 high, with its centre at (80, 80).
    entity->SetRect(Rect(40, 60, 120, 100));
    auto square = std::make_shared<BurstlyVNSquaredWidget>(entity);
    square->Init();
    ASSERT_NE(square->GetView(), nullptr);
    // Whichever zone the view has, the network answers with a 50-point square.
    burstly::AdZoneEntry square50;
    square50.m_Width = 50;
    square50.m_Height = 50;
    LocalAdNetwork::Get().SetZone(Native(square->GetView()).ZoneID(), square50);
    // An update before the insert event is answered with no, so two more are still needed
    // afterwards.
    Update(*square);
    square->OnEvent(Event(EventLayerInsert));
    Update(*square, 2);
    EXPECT_TRUE(square->IsAdShown());
    EXPECT_EQ(Native(square->GetView()).GetAnchorFlags(), 0);
    // A 50-point square centred on 80 runs from 55 to 105, which puts 56 inside and 54 outside.
    EXPECT_TRUE(Native(square->GetView()).PointInside(80, 80));
    EXPECT_TRUE(Native(square->GetView()).PointInside(56, 56));
    EXPECT_FALSE(Native(square->GetView()).PointInside(54, 80));
    // The widget is 40 high and the ad 50, yet the bounds stay, since this widget leaves
    // UpdateBounds empty.
    const BaseRectangle<int> unchanged { 40, 60, 80, 40 };
    EXPECT_EQ(square->GetBounds(), unchanged) << "the square never resizes its widget";
}

} // namespace
} // namespace qf::app
