// Slot-machine tap icons: a chance tap spins SLOT_MACHINE_SPINS turns, then
// shows the outcome and collects; the object's other icons are held while it
// spins; the player-driven reel stops on the item under it at the release.
#include "worldview/ui/PlayerDrivenSlotMachineIconWidget.h"
#include "worldview/ui/SlotMachineIconWidget.h"

#include "RecordingSoundManager.h"
#include "WorldspaceTestScene.h"

#include "qf/PointerEvent.h"
#include "qf/scene2dnew/LayoutEvents.h"
#include "symbols/SymbolConstant.h"
#include "symbols/Tweaks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using scene2d_new::layouts::ClipSignalLayoutEvent;

// A reel "ICONS" inside a button, with the clips the layouts give them.
struct Reel {
    // The tree is button, then ICONS, then part. The part stands in as the source node of the clip
    // events that the helpers send.
    Reel()
    {
        button = std::make_shared<LayoutWidget>(
            WorldspaceTestEntity({{"CHANCE", 0.5f}, {"ACTIVE", 0.5f}, {"PRESSING", 0.2f}, {"IDLE", 0.2f}}));
        icons = std::make_shared<LayoutWidget>(WorldspaceTestEntity(
            {{"ROTATE", 0.3f}, {"WIN", 0.5f}, {"LOSE", 0.5f}, {"RESULT_1", 0.2f}, {"RESULT_2", 0.2f}, {"RESULT_3", 0.2f}}));
        // The slot widget knows its reel by this identifier: the bare widget tested below has no
        // such node and reports its slot machine as not enabled.
        icons->SetIdentifier(qf::Symbol("ICONS"));
        part = std::make_shared<LayoutWidget>();
        icons->AppendChild(part);
        button->AppendChild(icons);
    }
    // The reel's current clip ends; returns the clip that ended.
    std::string EndClip()
    {
        // The name is copied before the event goes out, because handling the end of one clip can
        // start the next and change what GetAnimEndClip returns.
        const std::string clip = icons->GetAnimEndClip().c_str();
        icons->OnAnimationEndEvent(ClipSignalLayoutEvent(icons->GetAnimEndClip(), part.get(), 1));
        return clip;
    }

    std::shared_ptr<LayoutWidget> button, icons, part;
};

// One slot icon with its own reel, fixed answers for chance and win, and a count of its collects.
// The collect callback captures this, so an instance must stay where it was built.
struct SlotIcon {
    SlotIcon(const MapObject* owner, bool chance, bool win)
    {
        widget = std::make_shared<SlotMachineIconWidget>(Symbol("SLOT"), nullptr);
        widget->SetBox(0, 0, 40, 40, false);
        widget->AppendChild(reel.button);
        widget->SetOwner(owner);
        // Both answers are captured by value, so they outlive the constructor's parameters.
        widget->SetupSlotMachine([chance] { return chance; }, [win] { return win; });
        widget->m_CollectCallback = [this] { ++collects; };
        widget->m_CollectSound = Symbol(SOUND_UI_MISC_EARNEDMONEY);
    }
    // A tap is a press (type 1) followed by a release (type 3) at the same point; 10, 10 lies
    // inside the 40 by 40 box set above.
    void Tap()
    {
        widget->OnEvent(PointerEvent(1, 10, 10, 1));
        widget->OnEvent(PointerEvent(3, 10, 10, 1));
    }

    Reel reel;
    std::shared_ptr<SlotMachineIconWidget> widget;
    int collects = 0;
};

// The spin count is a global tweak, so the fixture saves it, pins it for the test and puts it
// back, which keeps a changed value from leaking into other tests.
class SlotMachineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_SavedSpins = Tweaks::SLOT_MACHINE_SPINS;
        // Three spins give a fixed script: three ROTATE clips and one outcome clip, hence the four
        // EndClip calls in the tests below.
        Tweaks::SLOT_MACHINE_SPINS = 3;
    }
    // This runs after a failed ASSERT too, so the tweak is restored even when a test stops early.
    void TearDown() override { Tweaks::SLOT_MACHINE_SPINS = m_SavedSpins; }

    int m_SavedSpins = 0;
    WorldspaceTestScene m_Scene;
    sound::RecordingSoundManager m_Sounds;
    WorldspaceTestObject m_Plant;
};

TEST_F(SlotMachineTest, AChanceTapSpinsThenShowsTheOutcomeThenCollects)
{
    for (const bool win : {true, false}) {
        SlotIcon icon(m_Plant.AsMapObject(), true, win);
        // Without an enabled slot machine the clip sequence below would mean nothing, so this
        // check is an assert and ends the test.
        ASSERT_TRUE(icon.widget->IsSlotMachineEnabled());
        icon.Tap();
        std::vector<std::string> clips;
        // Ends one to three close the turns and the fourth closes the outcome, after which the
        // collect is expected.
        for (int i = 0; i < 4; ++i)
            clips.push_back(icon.reel.EndClip());
        EXPECT_EQ(clips, (std::vector<std::string>{"ROTATE", "ROTATE", "ROTATE", win ? "WIN" : "LOSE"}));
        EXPECT_EQ(icon.collects, 1);
    }
}

// There are two ways to have no spin: the chance answer is false, or the widget has no reel to
// turn even though the chance answer is true.
TEST_F(SlotMachineTest, WithoutChanceOrReelATapCollectsAtOnce)
{
    SlotIcon noChance(m_Plant.AsMapObject(), false, true);
    noChance.Tap();
    EXPECT_EQ(noChance.collects, 1);
    EXPECT_EQ(std::string(noChance.reel.icons->GetAnimEndClip().c_str()), "") << "no spin";

    auto bare = std::make_shared<SlotMachineIconWidget>(Symbol("SLOT"), nullptr);
    bare->SetupSlotMachine([] { return true; }, [] { return true; });
    EXPECT_FALSE(bare->IsSlotMachineEnabled()) << "no ICONS node";
}

TEST_F(SlotMachineTest, TheObjectsOtherIconsAreHeldWhileOneSpins)
{
    // The sibling is enabled again after a win, or after a loss with m_AlwaysSendEvent set; only
    // the loss without it leaves the sibling disabled.
    struct Case {
        const char* m_What;
        bool m_Win;
        bool m_AlwaysSendEvent;
        bool m_SiblingEnabledAfter;
    };
    const Case cases[] = {
        {"a win", true, false, true},
        {"a loss announced", false, true, true},
        {"a loss not announced leaves the sibling disabled", false, false, false},
    };
    for (const Case& c : cases) {
        auto parent = std::make_shared<LayoutWidget>();
        SlotIcon spinner(m_Plant.AsMapObject(), true, c.m_Win);
        // The sibling has the same owner as the spinner and its own chance of true, so its slot
        // machine can only be off because the spinner's tap switched it off.
        SlotIcon sibling(m_Plant.AsMapObject(), true, true);
        WorldspaceTestObject otherPlant;
        // The stranger shares the parent but not the owner, which shows that the hold goes by
        // owner and not by place in the tree.
        SlotIcon stranger(otherPlant.AsMapObject(), true, true);
        spinner.widget->m_AlwaysSendEvent = c.m_AlwaysSendEvent;
        parent->AppendChild(spinner.widget);
        parent->AppendChild(sibling.widget);
        parent->AppendChild(stranger.widget);
        spinner.Tap();
        EXPECT_FALSE(sibling.widget->IsEnabled()) << c.m_What;
        EXPECT_FALSE(sibling.widget->IsSlotMachineEnabled()) << c.m_What;
        EXPECT_TRUE(stranger.widget->IsEnabled()) << "another object's icon: " << c.m_What;
        for (int i = 0; i < 4; ++i)
            spinner.reel.EndClip();
        EXPECT_EQ(sibling.widget->IsEnabled(), c.m_SiblingEnabledAfter) << c.m_What;
        EXPECT_FALSE(sibling.widget->IsSlotMachineEnabled()) << "never re-armed: " << c.m_What;
    }
}

// A player-driven icon that records the items it stops on. Its reel is moved by hand through Clip,
// so a test decides exactly which events come before and after the release.
struct DrivenReel {
    DrivenReel()
    {
        widget = std::make_shared<PlayerDrivenSlotMachineIconWidget>(Symbol("DRIVEN"), nullptr);
        widget->SetBox(0, 0, 40, 40, false);
        widget->AppendChild(reel.button);
        widget->SetupSlotMachine(1.0f / 30.0f);
        widget->m_StopCallback = [this](int item) { results.push_back(item); };
        widget->m_StopSound = Symbol(SOUND_UI_GENERIC_SELECTITEM);
    }
    void Clip(const char* type, const char* value)
    {
        widget->OnEvent(scene2d_new::layouts::ClipEventLayoutEvent(type, value, nullptr, reel.part.get()));
    }
    // The default x of 10 is inside the 40 wide box and the 80 used by the tests is outside it.
    // The result tells whether the widget took the event.
    bool Press(float x = 10) { return widget->OnEvent(PointerEvent(1, x, 10, 1)); }
    bool Release(float x = 10) { return widget->OnEvent(PointerEvent(3, x, 10, 1)); }

    Reel reel;
    std::shared_ptr<PlayerDrivenSlotMachineIconWidget> widget;
    std::vector<int> results;
};

// Both cases end on item 1; they differ only in whether that item's centre event came before the
// release.
TEST_F(SlotMachineTest, ThePlayerDrivenReelStopsOnTheItemUnderItAtTheRelease)
{
    struct Case {
        const char* m_What;
        bool m_CentrePassed;
    };
    for (const Case& c : {Case{"released before the centre: on going forwards", false},
                          Case{"released just after the centre: turns back", true}}) {
        DrivenReel driven;
        // This reel turns from its set-up on, without a first tap.
        EXPECT_TRUE(driven.widget->IsSpinning());
        driven.Clip("EVENT_SLOTMACHINE_ITEM_START", "1");
        if (c.m_CentrePassed)
            driven.Clip("EVENT_SLOTMACHINE_ITEM", "1");
        EXPECT_FALSE(driven.Press(80)) << "a press elsewhere is not taken";
        EXPECT_TRUE(driven.Press());
        EXPECT_FALSE(driven.Release(80)) << "a release elsewhere is not taken";
        EXPECT_FALSE(driven.widget->IsStopRequested());
        EXPECT_TRUE(driven.Release());
        EXPECT_TRUE(driven.widget->IsStopRequested());
        // Segment starts after the release no longer change the item.
        driven.Clip("EVENT_SLOTMACHINE_ITEM_START", "2");
        // The stop completes on the event of the item chosen at the release, although the segment
        // of item 2 has already begun.
        driven.Clip("EVENT_SLOTMACHINE_ITEM", "1");
        EXPECT_TRUE(driven.widget->IsStopped()) << c.m_What;
        EXPECT_EQ(driven.results, std::vector<int>{1}) << c.m_What;
        EXPECT_EQ(m_Sounds.m_Played.size(), 1u);
        // The sound record belongs to the fixture and outlives the loop round; uncleared, the
        // second case would count two sounds.
        m_Sounds.m_Played.clear();
        // Stopped: presses and releases are swallowed.
        EXPECT_TRUE(driven.Press(80));
        EXPECT_TRUE(driven.Release(80));
        EXPECT_EQ(driven.results.size(), 1u);
    }
}

TEST_F(SlotMachineTest, AClipEventWithoutANumberSelectsTheFirstItem)
{
    DrivenReel driven;
    // Starting from 3 makes the zero after the unreadable value a real change and not just the
    // initial state.
    driven.Clip("EVENT_SLOTMACHINE_ITEM_START", "3");
    EXPECT_EQ(driven.widget->GetCurrentItem(), 3);
    driven.Clip("EVENT_SLOTMACHINE_ITEM_START", "three");
    EXPECT_EQ(driven.widget->GetCurrentItem(), 0);
    driven.Clip("EVENT_SLOTMACHINE_ITEM_START", nullptr);
    EXPECT_EQ(driven.widget->GetCurrentItem(), 0);
}

} // namespace
} // namespace qf::app
