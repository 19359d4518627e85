// The content's icon layouts, each made as the widget the icon layer makes of
// it and run through real frames of the layer: the parts each widget looks
// up are there, the clips last as drawn, the one-shot effects leave when
// their clip ends, and the reels turn, send their item events and stop.
#include "worldview/ui/BusyZebProgressWidget.h"
#include "worldview/ui/IconLayer.h"
#include "worldview/ui/PlayerDrivenSlotMachineIconWidget.h"
#include "worldview/ui/Portrait.h"
#include "worldview/ui/QuickCompleteWidget.h"
#include "worldview/ui/SlotMachineIconWidget.h"
#include "worldview/ui/WorldspacePortraitIcon.h"

#include "IconLayerTestSupport.h"

#include "qf/PointerEvent.h"
#include "qf/layer/LayerStack.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/scene2dnew/Sprite.h"
#include "symbols/SymbolConstant.h"
#include "symbols/Tweaks.h"
#include "toolkit/LayoutLayerRoot.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/UILayoutFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using Vectormath::Aos::Point3;

class IconLayoutsTest : public PublishedIconLayerTest {
protected:
    IconLayoutsTest()
        : PublishedIconLayerTest({{"ProgressBar", &UILayoutFactory::CreateWidgetOfType<ProgressBar>},
                                  {"Portrait", &UILayoutFactory::CreateWidgetOfType<Portrait>}})
    {
    }

    // Frames of the layer's longest step.
    void Frame(int ms = IconLayer::kMaxFrameMilliseconds) { PublishedIconLayerTest::Frame(ms); }
    // Shows the widget (in the layer, or added to it) at the screen point
    // (100, 150) of the ground storey, at its layout size.
    void Show(const std::shared_ptr<WorldspaceWidget>& widget)
    {
        widget->SetLocationAccessor([] { return Point3(100.0f, 50.0f, 10.0f); });
        if (widget->GetParent() == nullptr)
            m_Layer->AddLayoutChild(widget);
        Frame(0);
    }
    static float ClipSeconds(scene2d_new::Node& node, const char* clip)
    {
        float length = -1.0f;
        node.GetAnimationTime(Symbol(clip).GetSymbol(), length);
        return length;
    }
    static int32_t DefaultHeight(scene2d_new::Node& node)
    {
        auto root = std::dynamic_pointer_cast<scene2d_new::layouts::SubLayoutEntity>(node.GetLayoutEntity());
        return root ? root->m_DefaultSize.m_Height : 0;
    }
    template <class T>
    static std::shared_ptr<T> Make(const char* layout)
    {
        return UILayoutFactory::CreateLayoutOfType<T>(Symbol("ICON"), CString(layout));
    }
};

TEST_F(IconLayoutsTest, EveryIconLayoutIsItsWidgetWithItsPartsAndClipLengths)
{
    // Bubbles, responses and the censor patch are plain world-space widgets.
    struct Clip {
        const char* m_Layout;
        const char* m_Clip;
        float m_Seconds;
    };
    const Clip clips[] = {
        {"icon_layer_speech", nullptr, 0.0f},         {"icon_layer_plus_1", "FLASH", 0.5f},
        {"icon_layer_minus_1", "FLASH", 0.5f},        {"icon_layer_heart_1", "FLASH", 0.5f},
        {"icon_layer_heart_2", "FLASH", 0.5f},        {"icon_layer_heart_3", "FLASH", 0.5f},
        {"icon_layer_censor", "ANIM", 0.4f},          {"hud_mailbox_daily_reward", "ATTENTION", 1.0f},
        {"icon_layer_fruit_ready", "IDLE", 1.0f / 30}, {"icon_layer_slot_machine", "IDLE", 1.0f / 30},
        {"icon_layer_xp_platinum", "FLOAT", 1.5f},    {"icon_layer_ghost", "FLOAT", 2.0f},
    };
    for (const Clip& c : clips) {
        auto widget = Make<WorldspaceWidget>(c.m_Layout);
        ASSERT_TRUE(widget) << c.m_Layout;
        EXPECT_GT(DefaultHeight(*widget), 0) << c.m_Layout;
        if (c.m_Clip == nullptr)
            continue;
        EXPECT_NEAR(ClipSeconds(*widget, c.m_Clip), c.m_Seconds, 1e-4) << c.m_Layout << " " << c.m_Clip;
        EXPECT_TRUE(widget->SetAnimation(Symbol(c.m_Clip).GetSymbol(), 0.0f, false, 1.0f)) << c.m_Layout;
    }
    // A widget size from the layout: the responses' hearts grow with their count.
    EXPECT_LT(DefaultHeight(*Make<WorldspaceWidget>("icon_layer_heart_1")),
              DefaultHeight(*Make<WorldspaceWidget>("icon_layer_heart_3")));

    // The bubble's icon is the layout's own sprite, not one made on demand.
    auto bubble = Make<WorldspaceWidget>("icon_layer_speech");
    auto icon = bubble->GetCastNodeFromSymbolNoCreate<scene2d_new::Sprite>(Symbol("ICON_REPLACE"));
    ASSERT_TRUE(icon);
    const size_t children = bubble->GetChildCount();
    bubble->ReplaceImage(Symbol("ICON_REPLACE"), CString("icon_check"));
    EXPECT_EQ(bubble->GetChildCount(), children);

    // The busy bar finds its bar and fills it.
    auto busy = Make<BusyZebProgressWidget>("hud_zeb_busy_progress_bar_main");
    ASSERT_TRUE(busy);
    ASSERT_TRUE(busy->GetProgressBar());
    EXPECT_NEAR(ClipSeconds(*busy->GetProgressBar(), "PROGRESS"), 1.0f, 1e-4);
    busy->GetProgressBar()->SetProgress(0.5f);
    EXPECT_FLOAT_EQ(busy->GetProgressBar()->GetProgress(), 0.5f);

    // The mailbox portrait: the button first, the portrait in it with its picture.
    auto mailbox = Make<WorldspacePortraitIcon>("hud_mailbox_daily_reward");
    ASSERT_TRUE(mailbox);
    auto portrait = mailbox->GetCastNodeNoCreate<Portrait>("PORTRAIT");
    ASSERT_TRUE(portrait);
    ASSERT_TRUE(portrait->GetImageNode());
    EXPECT_TRUE(portrait->GetImageNode()->GetLayoutEntity()) << "the layout's PORTRAIT_IMAGE";
    EXPECT_TRUE(mailbox->PlayButtonAnimation(Symbol(ACTIVE)));
    EXPECT_TRUE(mailbox->PlayButtonAnimation(Symbol(PRESSING)));
}

TEST_F(IconLayoutsTest, TheOneShotEffectsLeaveTheLayerWhenTheirClipEnds)
{
    struct Case {
        const char* m_Layout;
        int m_Frames; // whole 33-ms frames its TRANSITION_IN lasts
    };
    for (const Case& c : {Case{"hud_cancel_action", 20}, Case{"hud_lifepoints_main", 24}}) {
        auto effect = Make<QuickCompleteWidget>(c.m_Layout);
        ASSERT_TRUE(effect) << c.m_Layout;
        Show(effect);
        for (int i = 0; i + 1 < c.m_Frames; ++i)
            Frame();
        EXPECT_EQ(effect->GetParent(), m_Layer->GetLayoutRoot().get()) << c.m_Layout << " still playing";
        for (int i = 0; i < 3; ++i)
            Frame();
        EXPECT_EQ(effect->GetParent(), nullptr) << c.m_Layout << " gone once its clip has ended";
    }
}

TEST_F(IconLayoutsTest, TheFruitIconSpinsItsReelThenCollectsAndIsDismissedWithItsButton)
{
    const int32_t savedSpins = Tweaks::SLOT_MACHINE_SPINS;
    Tweaks::SLOT_MACHINE_SPINS = 3;
    WorldspaceTestObject plant;
    for (const bool win : {true, false}) {
        auto icon = Make<SlotMachineIconWidget>("icon_layer_fruit_ready");
        ASSERT_TRUE(icon);
        icon->SetMainIcon(CString("icon_check"));
        icon->SetLoseIcon(CString("icon_cross"));
        int collects = 0;
        icon->m_CollectCallback = [&collects] { ++collects; };
        icon->SetupSlotMachine([] { return true; }, [win] { return win; });
        ASSERT_TRUE(icon->IsSlotMachineEnabled()) << "the reel ICONS is there";
        EXPECT_NEAR(ClipSeconds(*icon->GetIconsNode(), "ROTATE"), 0.4f, 1e-4);
        m_Layer->AddMapObjectEffectWidget(plant.AsMapObject(), icon);
        Show(icon);

        icon->OnPointerReleased();
        // Three turns of 0.4 s, then 1/3 s of the outcome: the collect comes
        // within 1.6 s of frames, not before 1.2 s.
        for (int i = 0; i < 36; ++i)
            Frame();
        EXPECT_EQ(collects, 0) << "still spinning";
        for (int i = 0; i < 20 && collects == 0; ++i)
            Frame();
        EXPECT_EQ(collects, 1);
        EXPECT_EQ(icon->GetSpinCount(), 4) << "three turns, then the outcome";
        m_Layer->RemoveLayoutChild(icon);
    }

    // In the layer stack, a dismissal plays ACTIVE on BTN_COLLECT and the
    // icon leaves when it ends, a third of a second later.
    LayerStack stack;
    stack.Push(m_Layer);
    auto icon = Make<SlotMachineIconWidget>("icon_layer_fruit_ready");
    ASSERT_TRUE(icon);
    m_Layer->AddMapObjectEffectWidget(plant.AsMapObject(), icon);
    Show(icon);
    m_Layer->RemoveMapObjectEffect(plant.AsMapObject());
    for (int i = 0; i < 8; ++i)
        Frame();
    EXPECT_NE(icon->GetParent(), nullptr) << "ACTIVE plays first";
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_EQ(icon->GetParent(), nullptr);
    stack.Remove(m_Layer);
    Tweaks::SLOT_MACHINE_SPINS = savedSpins;
}

TEST_F(IconLayoutsTest, ThePlayersReelStopsOnTheItemUnderItWhenLetGo)
{
    // Each item passes the window in 0.2 s, its centre at 0.1 s into it:
    // letting go after the centre turns back to it, before it goes on to it.
    struct Case {
        const char* m_What;
        int m_FramesBeforeRelease;
        int m_Item;
    };
    const Case cases[] = {
        {"after the first item's centre: back to it", 5, 0},
        {"before the second item's centre: on to it", 8, 1},
        {"after the second item's centre, a turn later: back to it", 12 + 11, 1},
    };
    for (const Case& c : cases) {
        auto reel = Make<PlayerDrivenSlotMachineIconWidget>("icon_layer_slot_machine");
        ASSERT_TRUE(reel);
        std::vector<int> results;
        reel->m_StopCallback = [&results](int item) { results.push_back(item); };
        reel->SetupSlotMachine(1.0f);
        Show(reel);
        for (int i = 0; i < c.m_FramesBeforeRelease; ++i)
            Frame();
        EXPECT_TRUE(reel->IsSpinning()) << c.m_What;
        // The press and release reach the widget in its own coordinates: its middle.
        EXPECT_TRUE(reel->OnEvent(PointerEvent(EventPointerPress, 20, 20, 1))) << c.m_What;
        reel->OnEvent(PointerEvent(EventPointerRelease, 20, 20, 1));
        ASSERT_TRUE(reel->IsStopRequested()) << c.m_What;
        for (int i = 0; i < 12 && results.empty(); ++i)
            Frame();
        EXPECT_EQ(results, std::vector<int>{c.m_Item}) << c.m_What;
        EXPECT_TRUE(reel->IsStopped());
        m_Layer->RemoveLayoutChild(reel);
    }
}

} // namespace
} // namespace qf::app
