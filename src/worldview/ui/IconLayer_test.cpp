// What the scene asks of the icon layers is kept: the object-icon state
// follows the last state asked, the town map's intro level refreshes the
// icons, and hiding is kept.
#include "worldview/ui/IconLayer.h"
#include "worldview/ui/TownMapIcon.h"
#include "worldview/ui/TownMapIconLayer.h"

#include "RecordingIconLayer.h"

#include <gtest/gtest.h>

#include <memory>

#include "worldview/ui/BusyZebProgressWidget.h"
#include "worldview/ui/ClickableWorldspaceWidget.h"
#include "worldview/ui/FloatyValueWidget.h"
#include "worldview/ui/WorldspaceEvents.h"
#include "IconLayerTestSupport.h"
#include "LayoutFactoryTestSupport.h"
#include "RecordingSoundManager.h"
#include "WorldspaceTestScene.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/layer/LayerStack.h"
#include "qf/scene2dnew/Group.h"
#include "qf/scene2dnew/LayoutEvents.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/LayoutLayerRoot.h"
#include "toolkit/UILayoutFactory.h"
#include <string>
#include <vector>

namespace {

using qf::app::IconLayer;
using qf::app::RecordingTownMapIconLayer;

// Despite its name, ToggleMapObjectIcons sets the state it is given and does not flip it. The
// layer is used here without a scene or layouts.
TEST(IconLayer, TheObjectIconStateIsTheLastStateAsked)
{
    struct Case {
        int m_Asked;
        int m_State;
    };
    // Hidden is asked for twice in a row; a real toggle would show the icons again at the third
    // step.
    const Case cases[] = {{IconLayer::kIconsEnabled, IconLayer::kIconsEnabled},
                          {IconLayer::kIconsHidden, IconLayer::kIconsHidden},
                          {IconLayer::kIconsHidden, IconLayer::kIconsHidden},
                          {IconLayer::kIconsEnabled, IconLayer::kIconsEnabled}};
    // One layer serves all the cases, so each starts from the state that the one before left
    // behind.
    IconLayer layer;
    EXPECT_EQ(layer.GetMapObjectIconState(), IconLayer::kIconsEnabled) << "icons show from the start";
    for (const Case& c : cases) {
        layer.ToggleMapObjectIcons(c.m_Asked);
        EXPECT_EQ(layer.GetMapObjectIconState(), c.m_State) << c.m_Asked;
    }
}

// Uses a recording layer that counts refreshes, so the test needs no map icons and no layouts.
TEST(TownMapIconLayer, IntroLevelRefreshesAndHidingIsKept)
{
    RecordingTownMapIconLayer layer;
    EXPECT_EQ(layer.GetTownMapIconIntroLevel(), 2) << "the home shows from the start";
    layer.SetTownMapIconIntroLevel(1);
    layer.SetTownMapIconIntroLevel(2);
    EXPECT_EQ(layer.GetTownMapIconIntroLevel(), 2);
    // The level goes from 2 to 1 and back to 2, which makes two refreshes although it ends where
    // it began.
    EXPECT_EQ(layer.m_RefreshCount, 2);

    EXPECT_FALSE(layer.AreTownMapIconsHidden());
    layer.HideTownMapIconsExcept(qf::app::Symbol("OBJECT_MM_PLAYER_HOME"));
    EXPECT_TRUE(layer.AreTownMapIconsHidden());

    // Without icons there is no home icon.
    EXPECT_EQ(layer.GetHomeIcon(), nullptr);
}

} // namespace

// ---- The icon layer over the published layouts --------------------------------------------
// The layer's frame, queues, tables and floating values, over the content's
// floating-value layouts and a scripted scene; an owner destroyed while its
// icons live is dropped at the next frame (run under ASan, nothing freed is
// read).



namespace qf::app {
namespace {

using Vectormath::Aos::Point3;

// Adds two people with their own ids to the published-layout fixture, plus helpers that read what
// the layer shows and which sounds it played. Most tests ask for something, run frames and then
// compare what is pending with what is shown.
class IconLayerTest : public PublishedIconLayerTest {
protected:
    void SetUp() override
    {
        // The base makes the layer and loads the layouts; here just the people are named and
        // placed.
        PublishedIconLayerTest::SetUp();
        m_Zeb.m_ID = Symbol("ZEB_A");
        m_Zeb.m_Position = Point3(100, 0, 10);
        m_Other.m_ID = Symbol("ZEB_B");
        m_Other.m_Position = Point3(200, 0, 10);
    }

    // Frames until nothing of the layer's children lives longer (values
    // rise for their FLOAT clip).
    void FramesFor(int ms)
    {
        // Steps of 33 ms, because the layer counts no more than that for one frame. Asking for
        // 1600 gives 49 frames, or 1617 ms.
        for (int t = 0; t < ms; t += 33)
            Frame(33);
    }
    // Lists the values that have already become children of the layer; those still waiting are
    // found through GetPendingFloatyValues instead.
    std::vector<std::shared_ptr<FloatyValueWidget>> ShownValues() const
    {
        std::vector<std::shared_ptr<FloatyValueWidget>> shown;
        for (const auto& child : m_Layer->GetLayoutRoot()->GetChildren())
            if (auto value = std::dynamic_pointer_cast<FloatyValueWidget>(child))
                shown.push_back(value);
        return shown;
    }
    // The names of the sound events in the order they were recorded, so a comparison covers order
    // and count as well.
    std::vector<std::string> Played() const
    {
        std::vector<std::string> played;
        for (const auto& sound : m_Sounds.m_Played)
            played.emplace_back(sound.m_Event.c_str());
        return played;
    }

    WorldspaceTestObject m_Zeb;
    WorldspaceTestObject m_Other;
};

// Follows values from pending to shown. Gains of the same kind join while they are pending, and
// once shown they are left as they are.
TEST_F(IconLayerTest, GainsOfOnePersonBetweenTwoFramesRiseAsOneSummedValue)
{
    m_Layer->AddMoneyEffect(m_Zeb.AsZebObject(), 10);
    m_Layer->AddMoneyEffect(m_Zeb.AsZebObject(), 20);
    m_Layer->AddMoneyEffect(m_Zeb.AsZebObject(), 30);
    // The three gains are already one pending value before any frame has run, so the sum is built
    // on adding and not on showing.
    ASSERT_EQ(m_Layer->GetPendingFloatyValues().size(), 1u) << "the published layout exists";
    Frame();
    const auto shown = ShownValues();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->GetValue(), 60);
    EXPECT_EQ(std::wstring(shown[0]->GetText().c_str()), L"60");
    EXPECT_TRUE(shown[0]->GetIdentifier() == Symbol("ZEB_A").GetSymbol());
    // One sound for three gains: it belongs to the value that is shown and not to the single
    // requests.
    EXPECT_EQ(Played(), std::vector<std::string>{"sound/ui/misc/earnedmoney"});

    // Experience while the money rises waits until it is gone; a rising
    // value is never summed into.
    m_Layer->AddXPEffect(m_Zeb.AsZebObject(), 5);
    // The 7 is money like the 60 on show, but does not join it; it waits as a second pending value
    // behind the experience.
    m_Layer->AddMoneyEffect(m_Zeb.AsZebObject(), 7);
    Frame();
    EXPECT_EQ(ShownValues().size(), 1u);
    EXPECT_EQ(ShownValues()[0]->GetValue(), 60);
    EXPECT_EQ(m_Layer->GetPendingFloatyValues().size(), 2u);
    // 49 frames outlast the first value's rise. The experience then shows while the 7 still waits,
    // so one value is on screen.
    FramesFor(1600);
    ASSERT_EQ(ShownValues().size(), 1u) << "then one at a time, in order";
    EXPECT_EQ(ShownValues()[0]->GetType(), FloatyValueWidget::TYPE_XP);
}

// A table of kinds and amounts, followed by the conversion of hobby skill into whole numbers.
TEST_F(IconLayerTest, ValueKindsAmountsAndWhatMakesNone)
{
    struct Case {
        const char* m_What;
        int32_t m_Type;
        int32_t m_Amount;
        bool m_Platinum;
        bool m_Made;
        int32_t m_Value;
        const char* m_Sound;
    };
    // The two losses make a value but no sound, and lifestyle points and construction coins share
    // one sound. Type 6 lies outside the kinds and, like TYPE_NONE, makes nothing.
    const Case cases[] = {
        {"a payment", FloatyValueWidget::TYPE_MONEY, -100, false, true, -100, ""},
        {"a platinum loss", FloatyValueWidget::TYPE_XP, -3, true, true, -3, ""},
        {"lifestyle points", FloatyValueWidget::TYPE_LIFESTYLE_POINTS, 4, false, true, 4, "sound/ui/misc/earnedlp"},
        {"construction coins", FloatyValueWidget::TYPE_CONSTRUCTION_COINS, 2, false, true, 2, "sound/ui/misc/earnedlp"},
        {"no kind", FloatyValueWidget::TYPE_NONE, 5, false, false, 0, ""},
        {"beyond the kinds", 6, 5, false, false, 0, ""},
    };
    for (const Case& c : cases) {
        m_Layer->ClearIcons();
        // The recorder keeps what it heard, so it is emptied before each case.
        m_Sounds.m_Played.clear();
        m_Zeb.m_Platinum = c.m_Platinum;
        m_Layer->AddEffect(c.m_Type, m_Zeb.AsZebObject(), c.m_Amount);
        EXPECT_EQ(m_Layer->GetPendingFloatyValues().size(), c.m_Made ? 1u : 0u) << c.m_What;
        Frame();
        // Cases that make nothing end here, after a frame has run over the empty list.
        if (!c.m_Made)
            continue;
        ASSERT_EQ(ShownValues().size(), 1u) << c.m_What;
        EXPECT_EQ(ShownValues()[0]->GetValue(), c.m_Value) << c.m_What;
        const std::vector<std::string> expected =
            *c.m_Sound ? std::vector<std::string>{c.m_Sound} : std::vector<std::string>{};
        EXPECT_EQ(Played(), expected) << c.m_What;
    }
    // Hobby skill: hundredths, truncated.
    m_Layer->ClearIcons();
    m_Layer->AddHobbySkillEffect(m_Zeb.AsZebObject(), 0.257f);
    ASSERT_EQ(m_Layer->GetPendingFloatyValues().size(), 1u);
    // 0.257 in hundredths is 25.7, which is cut to 25 and not rounded to 26.
    EXPECT_EQ(m_Layer->GetPendingFloatyValues()[0]->GetValue(), 25);
    // Far too large for a 32-bit value; the request is dropped and the pending 25 stays as it was.
    m_Layer->AddHobbySkillEffect(m_Zeb.AsZebObject(), 1e30f);
    EXPECT_EQ(m_Layer->GetPendingFloatyValues()[0]->GetValue(), 25) << "a gain beyond the integers makes none";
}

// Values tied to a point follow other rules than those of a person: they are not summed, and a
// value waits when the same object already shows one under the same key.
TEST_F(IconLayerTest, ValuesAtAPointWaitOnlyForTheSameObjectAndKey)
{
    WorldspaceTestObject plant(Point3(50, 0, 10));
    plant.m_ID = Symbol("PLANT");
    m_Layer->AddMoneyEffect(plant.AsMapObject(), plant.m_Position, 5, 0);
    // Key 1 is used twice for the plant, so 6 shows and 7 has to wait, while 5 under key 0 holds
    // up neither.
    m_Layer->AddMoneyEffect(plant.AsMapObject(), plant.m_Position, 6, 1);
    m_Layer->AddMoneyEffect(plant.AsMapObject(), plant.m_Position, 7, 1);
    // Without an object there is nothing to wait for, so both of these show at once although point
    // and key are the same.
    m_Layer->AddMoneyEffect(nullptr, Point3(0, 0, 10), 8, 0);
    m_Layer->AddMoneyEffect(nullptr, Point3(0, 0, 10), 9, 0);
    Frame();
    std::vector<int32_t> values;
    for (const auto& value : ShownValues())
        values.push_back(value->GetValue());
    // Sorted first, since the layer arranges its children by height and their order says nothing
    // about the values.
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<int32_t>{5, 6, 8, 9})) << "never summed; the second of key 1 waits";
    ASSERT_EQ(m_Layer->GetPendingFloatyValues().size(), 1u);
    EXPECT_EQ(m_Layer->GetPendingFloatyValues()[0]->GetValue(), 7);
}

// While the notification flag is set, frames still run but pending values are neither shown nor
// heard; they are kept and not lost.
TEST_F(IconLayerTest, AFreezingNotificationKeepsValuesPendingAndTheLayerInactive)
{
    EXPECT_TRUE(m_Layer->IsActive());
    m_Scene.m_NotificationFlags = 0x100;
    EXPECT_FALSE(m_Layer->IsActive());
    m_Layer->AddMoneyEffect(m_Zeb.AsZebObject(), 10);
    // Two frames, so that a value which is merely late by one frame would be noticed.
    Frame();
    Frame();
    EXPECT_TRUE(ShownValues().empty());
    EXPECT_TRUE(Played().empty());
    // With the flag cleared, the very next frame shows the value and plays its sound, once.
    m_Scene.m_NotificationFlags = 0;
    Frame();
    EXPECT_EQ(ShownValues().size(), 1u);
    EXPECT_EQ(Played(), std::vector<std::string>{"sound/ui/misc/earnedmoney"});
}

// A plain widget without a layout, given a box for its size and a lifetime in milliseconds. It
// lets the queue and lifetime tests run independently of the published layouts.
std::shared_ptr<WorldspaceWidget> Bubble(int lifetime)
{
    auto bubble = std::make_shared<WorldspaceWidget>(std::shared_ptr<scene2d_new::layouts::LayoutEntity>());
    bubble->SetBox(0, 0, 20, 20, false);
    bubble->SetLifetime(lifetime);
    return bubble;
}

// The queue works per person: widgets of one person take turns, and those of different people show
// side by side.
TEST_F(IconLayerTest, QueuedWidgetsOfOnePersonShowOneAfterAnother)
{
    auto first = Bubble(100);
    auto second = Bubble(100);
    auto other = Bubble(100);
    m_Layer->AddToQueue(first, m_Zeb.AsZebObject());
    m_Layer->AddToQueue(second, m_Zeb.AsZebObject());
    m_Layer->AddToQueue(other, m_Other.AsZebObject());
    Frame();
    // The parent tells the two states apart: a widget gets one when the layer shows it and has
    // none while it waits in the queue.
    EXPECT_NE(first->GetParent(), nullptr);
    EXPECT_EQ(second->GetParent(), nullptr);
    EXPECT_NE(other->GetParent(), nullptr) << "another person's does not wait";
    // Four frames make 132 ms, enough for the first bubble's 100 ms to run out, for it to leave
    // and for the second to take its place.
    for (int i = 0; i < 4; ++i)
        Frame(33);
    EXPECT_EQ(first->GetParent(), nullptr);
    EXPECT_NE(second->GetParent(), nullptr);

    // A bubble waits for a floating value of the same person.
    m_Layer->ClearIcons();
    // The value is shown before the bubble is queued, so the bubble meets something of the same
    // person already on screen.
    m_Layer->AddMoneyEffect(m_Zeb.AsZebObject(), 10);
    Frame();
    auto third = Bubble(100);
    m_Layer->AddToQueue(third, m_Zeb.AsZebObject());
    Frame();
    EXPECT_EQ(third->GetParent(), nullptr);
    FramesFor(1600);
    EXPECT_NE(third->GetParent(), nullptr);
}

// Checks two things a frame does to its children: it limits how far their time moves, and it puts
// them in drawing order.
TEST_F(IconLayerTest, AFrameMovesIconsAtMost33MsAndSortsThemByHeight)
{
    auto high = Bubble(1000);
    auto low = Bubble(1000);
    high->SetPosition(Point3(0, 100, 10)); // screen y 100
    low->SetPosition(Point3(0, 0, 10));    // screen y 200
    // Added in the wrong order on purpose, so that the check of the order fails unless the frame
    // sorts the children.
    m_Layer->AddLayoutChild(low);
    m_Layer->AddLayoutChild(high);
    Frame(200);
    // The frame was given 200 ms but took off 33, from 1000 to 967.
    EXPECT_EQ(high->GetLifetime(), 967);
    Frame(16);
    const auto& children = m_Layer->GetLayoutRoot()->GetChildren();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0], high) << "the lower icon draws over the higher one";
    EXPECT_EQ(children[1], low);
}

// The dead test remembers which children are world-space widgets; a child
// swapped for another between frames, the count unchanged, is looked at anew.
TEST_F(IconLayerTest, AChildSwappedBetweenFramesIsJudgedByItsOwnLifetime)
{
    // One widget with a long life and one plain node, so that the layer has something of each kind
    // to remember.
    auto lasting = Bubble(1000);
    auto plain = std::make_shared<scene2d_new::Group>();
    m_Layer->AddLayoutChild(lasting);
    m_Layer->AddLayoutChild(plain);
    // This frame lets the layer look at both children; without it there would be nothing
    // remembered that could go stale.
    Frame(16);
    const auto& children = m_Layer->GetLayoutRoot()->GetChildren();
    ASSERT_EQ(children.size(), 2u);

    // Both children replaced in place: a widget where a plain node was and
    // a short-lived one where the lasting one was.
    auto first = Bubble(10);
    auto second = Bubble(10);
    // Two leave and two arrive with no frame between, so the count is 2 before and after and gives
    // no hint of the change.
    m_Layer->RemoveLayoutChild(lasting);
    m_Layer->RemoveLayoutChild(plain);
    m_Layer->AddLayoutChild(first);
    m_Layer->AddLayoutChild(second);
    // The 10 ms run out in this frame, but the widgets leave in the one after it.
    Frame(16); // their lifetimes run out
    Frame(16); // and they leave
    EXPECT_EQ(first->GetParent(), nullptr);
    EXPECT_EQ(second->GetParent(), nullptr);
    EXPECT_TRUE(m_Layer->GetLayoutRoot()->GetChildren().empty());
}

// An object's icon without a layout. The type matters to the icon state: MINIGAME_ICON is switched
// off along with the mini-games.
std::shared_ptr<ClickableWorldspaceWidget> ObjectIcon(const MapObject* owner, const char* type = "")
{
    auto icon = std::make_shared<ClickableWorldspaceWidget>(std::shared_ptr<scene2d_new::layouts::LayoutEntity>());
    icon->SetBox(0, 0, 20, 20, false);
    icon->SetOwner(owner);
    icon->SetIconType(Symbol(type));
    return icon;
}

// Covers the table of object icons: one icon per object, the newest wins, and the layer's icon
// state applies to icons already there as well as to later ones.
TEST_F(IconLayerTest, ObjectIconsReplaceEachOtherAndFollowTheIconState)
{
    WorldspaceTestObject stove;
    auto first = ObjectIcon(stove.AsMapObject());
    auto second = ObjectIcon(stove.AsMapObject(), "MINIGAME_ICON");
    m_Layer->AddMapObjectEffectWidget(stove.AsMapObject(), first);
    EXPECT_TRUE(m_Layer->HasEffect(stove.AsMapObject()));
    m_Layer->AddMapObjectEffectWidget(stove.AsMapObject(), second);
    EXPECT_EQ(first->GetParent(), nullptr) << "the former icon is dismissed (not in a stack: at once)";
    EXPECT_EQ(m_Layer->GetMapObjectEffect(stove.AsMapObject()), second);

    struct Step {
        int m_State;
        bool m_Enabled;
        bool m_Suppressed;
    };
    // Enabled and suppressed are separate switches. The mini-game icon is disabled in the first
    // two states and suppressed in the hidden one; the last step resets both.
    for (const Step& s : {Step{IconLayer::ICONS_MINIGAMES_DISABLED, false, false},
                          Step{IconLayer::ICONS_HIDDEN, false, true}, Step{IconLayer::ICONS_ENABLED, true, false}}) {
        m_Layer->ToggleMapObjectIcons(s.m_State);
        EXPECT_EQ(second->IsEnabled(), s.m_Enabled) << s.m_State;
        EXPECT_EQ(second->IsSuppressed(), s.m_Suppressed) << s.m_State;
    }
    // Hidden before the second object gets its icon, to show that a new icon takes over the state
    // in force.
    m_Layer->ToggleMapObjectIcons(IconLayer::ICONS_HIDDEN);
    WorldspaceTestObject cot;
    auto late = ObjectIcon(cot.AsMapObject());
    m_Layer->AddMapObjectEffectWidget(cot.AsMapObject(), late);
    EXPECT_TRUE(late->IsSuppressed()) << "an icon added while hidden starts hidden";
    EXPECT_TRUE(late->IsEnabled()) << "only mini-game icons are disabled";

    m_Layer->RemoveMapObjectEffect(stove.AsMapObject());
    EXPECT_FALSE(m_Layer->HasEffect(stove.AsMapObject()));
    m_Layer->RemoveMapObjectEffect(stove.AsMapObject()); // nothing left: nothing happens
}

// Separates three moments of an animated dismissal: the lifetime ends, the ACTIVE clip starts
// together with the callback, and the icon leaves when the clip ends.
TEST_F(IconLayerTest, AnAnimatedDismissalPlaysActiveOnceAndLeavesWhenItEnds)
{
    LayerStack stack;
    // The layer has to be in a stack for this, as an icon outside of one is dismissed at once
    // without its animation.
    stack.Push(m_Layer);
    WorldspaceTestObject plant;
    auto icon = ObjectIcon(plant.AsMapObject());
    // The icon plays its dismissal on a child of this name, so the test supplies one that has an
    // ACTIVE clip.
    auto collect = std::make_shared<LayoutWidget>(WorldspaceTestEntity({{"ACTIVE", 0.5f}}));
    collect->SetIdentifier(qf::Symbol("BTN_COLLECT"));
    auto part = std::make_shared<LayoutWidget>();
    collect->AppendChild(part);
    icon->AppendChild(collect);
    int dismissed = 0;
    icon->SetDismissCallback([&dismissed] { ++dismissed; });
    icon->SetDismissAnimated(true);
    icon->SetLifetime(10);
    m_Layer->AddLayoutChild(icon);
    Frame(33);
    // The 10 ms are used up in the frame before; this one begins the dismissal.
    Frame(33);
    EXPECT_EQ(dismissed, 1) << "the callback runs as the clip starts";
    EXPECT_NE(icon->GetParent(), nullptr) << "still there while ACTIVE plays";
    // A further frame finds the lifetime still spent, and must not start the dismissal over again.
    Frame(33);
    EXPECT_EQ(dismissed, 1) << "not dismissed a second time";
    // The end of the clip is reported by hand. The icon leaves within this call, with no further
    // frame needed.
    collect->OnAnimationEndEvent(scene2d_new::layouts::ClipSignalLayoutEvent(Symbol(ACTIVE).GetSymbol(), part.get(), 1));
    EXPECT_EQ(icon->GetParent(), nullptr);
    // The layer leaves the stack before the test ends, because the stack is local and goes before
    // the fixture's layer does.
    stack.Remove(m_Layer);
}

// Fills the layer's different stores first, so that one call to ClearIcons can be checked against
// each of them.
TEST_F(IconLayerTest, ClearIconsEmptiesTheLayerButKeepsGoalPrompts)
{
    WorldspaceTestObject stove;
    WorldspaceTestObject sign;
    m_Layer->AddMapObjectEffectWidget(stove.AsMapObject(), ObjectIcon(stove.AsMapObject()));
    auto prompt = ObjectIcon(sign.AsMapObject());
    m_Layer->AddLayoutChild(prompt);
    // The prompt is both a child of the layer and an entry in the action table. This matters
    // below, where the two part ways.
    m_Layer->AddObjectActionData({Symbol("ACTION_READ"), prompt});
    auto busy = std::make_shared<BusyZebProgressWidget>(std::shared_ptr<scene2d_new::layouts::LayoutEntity>());
    m_Layer->SetBusyEffectWidget(m_Zeb.AsZebObject(), busy);
    m_Layer->AddMoneyEffect(m_Zeb.AsZebObject(), 10);
    m_Layer->AddToQueue(Bubble(100), m_Zeb.AsZebObject());

    // Preparing a screenshot hides the busy bar without removing it, so the cleanup can simply
    // show it again.
    m_Layer->PrepareScreenshot();
    EXPECT_FALSE(busy->GetVisible());
    m_Layer->CleanupScreenshot();
    EXPECT_TRUE(busy->GetVisible());

    m_Layer->ClearIcons();
    EXPECT_EQ(m_Layer->GetLayoutRoot()->GetChildCount(), 0);
    EXPECT_TRUE(m_Layer->GetPendingFloatyValues().empty());
    EXPECT_TRUE(m_Layer->GetDisplayQueue().empty());
    EXPECT_FALSE(m_Layer->GetBusyEffect(m_Zeb.AsZebObject()));
    EXPECT_FALSE(m_Layer->HasEffect(stove.AsMapObject()));
    // The prompt's widget has left the layer, as the child count of 0 shows, but its entry in the
    // action table stays and still counts as an effect.
    EXPECT_TRUE(m_Layer->HasEffect(sign.AsMapObject())) << "goal prompts stay";
}

// Gives two owners an entry in several tables, destroys them between frames and checks that the
// tables and the children both let go.
TEST_F(IconLayerTest, AnOwnerDestroyedMidLifeIsDroppedAtTheNextFrame)
{
    // Made on the heap and held by a reference count, so that Release can destroy them in the
    // middle of the test.
    auto* stove = new WorldspaceTestObject();
    stove->AddRef();
    auto* zeb = new WorldspaceTestObject(Point3(10, 0, 10));
    zeb->AddRef();
    zeb->m_ID = Symbol("ZEB_GONE");
    // Taken while the objects live. After the release these pointers serve as table keys and must
    // not be read through.
    const MapObject* stoveKey = stove->AsMapObject();
    const ZebObject* zebKey = zeb->AsZebObject();
    auto icon = ObjectIcon(stoveKey);
    m_Layer->AddMapObjectEffectWidget(stoveKey, icon);
    auto busy = std::make_shared<BusyZebProgressWidget>(std::shared_ptr<scene2d_new::layouts::LayoutEntity>());
    busy->SetZeb(zeb->AsZebObject());
    // The bar follows the person through this accessor, which therefore has to cope with the
    // person's end.
    busy->SetLocationAccessor(WorldspaceWidget::GetPelvisAccessor(zeb->AsZebObject()));
    m_Layer->SetBusyEffectWidget(zeb->AsZebObject(), busy);
    m_Layer->AddFruitEffectWidget(stoveKey, ObjectIcon(stoveKey));
    m_Layer->AddObjectActionData({Symbol("ACTION_COOK"), ObjectIcon(stoveKey)});
    // Runs once with both owners alive, which also moves the bar to the person's position at x 10.
    Frame();
    EXPECT_TRUE(m_Layer->TablesAgreeWithChildren());

    stove->Release();
    zeb->Release();
    // Asked before the next frame: the entry is still in the table, but its object is known to be
    // gone.
    EXPECT_FALSE(m_Layer->HasEffect(stoveKey)) << "an entry of a gone object counts as none";
    Frame();
    // The test's own pointers keep the two widgets alive, so a missing parent shows that the layer
    // has dropped them.
    EXPECT_EQ(icon->GetParent(), nullptr);
    EXPECT_EQ(busy->GetParent(), nullptr);
    EXPECT_EQ(m_Layer->GetFruitEffectCount(stoveKey), 0u);
    EXPECT_EQ(m_Layer->GetObjectActionEffectCount(), 0u);
    EXPECT_FALSE(m_Layer->GetBusyEffect(zebKey));
    EXPECT_TRUE(m_Layer->TablesAgreeWithChildren());
    EXPECT_FLOAT_EQ(busy->GetPosition().getX(), 10) << "the bar keeps its last position";
}

} // namespace
} // namespace qf::app
