// The icons over placed objects on the real icon layer and the published
// layouts: the cot's icon and its three taps, the mailbox portrait, car
// prizes, meal and fruit icons, and the goal prompts.
#include "IconsTestScene.h"

#include "worldview/ui/ConstructionProgressIcon.h"
#include "worldview/ui/SlotMachineIconWidget.h"
#include "worldview/ui/WorldspacePortraitIcon.h"

#include "game/TimeValue.h"
#include "qf/layer/LayerStack.h"
#include "symbols/SymbolConstant.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

using Vectormath::Aos::Point3;

// Drives the icon layer against a test scene whose objects are plain values and whose operations
// are logged as short texts such as "harvest PLANT 1". A test adds icons through the layer, taps
// them or lets frames pass, and then compares the log, the layer's tables and what is still shown.
// The player's Zeb is set up for every test, and the prompts are read as a snapshot in the layer's
// order. Checks made before and after the frames tell what happens at the tap from what waits for
// a clip or a lifetime to end.
class IconLayerObjectsTest : public IconsTest {
protected:
    void SetUp() override
    {
        IconsTest::SetUp();
        m_Icons.m_PlayerZeb = m_Player.AsZebObject();
    }
    std::vector<std::shared_ptr<ClickableWorldspaceWidget>> Prompts() const
    {
        std::vector<std::shared_ptr<ClickableWorldspaceWidget>> prompts;
        // Copies the pointers, so a test can still look at a prompt after the layer has dropped
        // it.
        for (const auto& data : m_Layer->GetObjectActionEffects())
            prompts.push_back(data.m_Widget);
        return prompts;
    }

    IconTestObject m_Player{"ZEB_PLAYER", Point3(50, 0, 10), true};
};

TEST_F(IconLayerObjectsTest, TheCotsIconIsReusedAndItsTapDependsOnTheBabysState)
{
    struct Case {
        bool m_Ready;
        bool m_Timer;
        const char* m_Call;
    };
    // The first case has both the flag and the timer set and expects the child, which fixes the
    // order of the handler's checks.
    const Case cases[] = {
        {true, true, "child COT"},
        {false, true, "progress COT"},
        {false, false, "new baby COT"},
    };
    IconTestObject cot("COT", Point3(100, 0, 10));
    const auto icon = m_Layer->AddInfantIcon(cot.AsMapObject());
    ASSERT_TRUE(icon);
    EXPECT_EQ(LayoutOf(icon), "icon_layer_add_zeb");
    EXPECT_EQ(m_Layer->GetMapObjectEffect(cot.AsMapObject()), icon);
    EXPECT_EQ(m_Layer->AddInfantIcon(cot.AsMapObject()), icon) << "the cot's icon is reused";
    EXPECT_TRUE(IsShown(icon)) << "reusing it does not dismiss it";
    EXPECT_EQ(icon->GetImage(ConstructionProgressIcon::IMAGE_COMPLETE),
              CString("hud_construct_building/icon_townmap_add_zeb_green.tif"));
    // The test cot's box is 40 high, and half of that is 20.
    EXPECT_FLOAT_EQ(icon->GetWorldOffset().getY(), 20.0f) << "half the cot's box";
    EXPECT_FLOAT_EQ(icon->GetPosition().getY(), 5.0f) << "at the box's centre";
    for (const Case& c : cases) {
        cot.m_ReadyForChild = c.m_Ready;
        cot.m_InfantTimer = c.m_Timer;
        // Emptied for each case, so the comparison below also proves that a tap makes one call and
        // no more.
        m_Icons.m_Calls.clear();
        Tap(icon);
        EXPECT_EQ(m_Icons.m_Calls, (std::vector<std::string>{c.m_Call})) << c.m_Call;
        // Puts the icon back to its starting state after the tap, so that the next case can tap
        // the same icon.
        icon->ResetState();
    }

    // A cot that carries another kind of icon gets none.
    IconTestObject other("COT_B", Point3(300, 0, 10));
    // Fills the object's place in the table with a slot machine icon, which the infant icon must
    // not replace.
    m_Layer->AddMealReadyEffect(other.AsMapObject(), "icon/meal.tif");
    EXPECT_FALSE(m_Layer->AddInfantIcon(other.AsMapObject()));
    // Without a model the icon comes back unconfigured and is not shown.
    IconTestObject bare("COT_C", Point3(0, 0, 10));
    bare.m_HasModel = false;
    const auto unconfigured = m_Layer->AddInfantIcon(bare.AsMapObject());
    // The pointer is set although nothing is on screen, so the two checks after it are the ones
    // that tell a bare cot from a proper one.
    ASSERT_TRUE(unconfigured);
    EXPECT_FALSE(IsShown(unconfigured));
    EXPECT_FALSE(m_Layer->HasEffect(bare.AsMapObject()));
}

TEST_F(IconLayerObjectsTest, TheDeviceSetsTheCotsScaleAndTheSideOfAGoalPrompt)
{
    struct Case {
        bool m_Tablet;
        float m_CotScale;
        float m_PromptOffset;
    };
    // The objects' boxes are 40 high, so the prompt stands 20 above the centre on a tablet and 20
    // below it elsewhere.
    const Case cases[] = {{true, 0.65f, 20.0f}, {false, 0.6f, -20.0f}};
    for (const Case& c : cases) {
        m_Layer->ClearIcons();
        m_Layer->RemoveAllObjectActionEffects();
        m_Icons.m_Tablet = c.m_Tablet;
        IconTestObject cot("COT", Point3(100, 0, 10));
        IconTestObject bin("BIN", Point3(200, 0, 10));
        const auto icon = m_Layer->AddInfantIcon(cot.AsMapObject());
        ASSERT_TRUE(icon);
        // The scale range is fixed: the icon's scale is that figure at any
        // distance.
        Frame();
        // A base width of zero would let the comparison below pass at any scale.
        ASSERT_GT(icon->GetBaseWidth(), 0);
        // The tolerance of one leaves room for a width rounded to a whole number.
        EXPECT_NEAR(float(icon->GetBounds().width), float(icon->GetBaseWidth()) * c.m_CotScale, 1.0f) << c.m_Tablet;
        m_Layer->AddObjectActionEffect(bin.AsMapObject(), Symbol("ACTION_EMPTY"));
        ASSERT_EQ(Prompts().size(), 1u);
        EXPECT_FLOAT_EQ(Prompts()[0]->GetWorldOffset().getY(), c.m_PromptOffset) << c.m_Tablet;
        // Cleared while the cot and the bin still exist, as both are destroyed at the end of each
        // pass.
        m_Layer->RemoveAllObjectActionEffects();
        m_Layer->ClearIcons();
    }
}

TEST_F(IconLayerObjectsTest, ASecondOwnerPortraitTakesTheFirstOutOfTheLayer)
{
    IconTestObject mailbox("MAILBOX", Point3(100, 0, 10));
    m_Layer->AddOwnerPortrait(mailbox.AsMapObject());
    const auto first = m_Layer->GetMailboxPortrait();
    ASSERT_TRUE(first);
    EXPECT_TRUE(IsShown(first));
    m_Layer->AddOwnerPortrait(mailbox.AsMapObject());
    const auto second = m_Layer->GetMailboxPortrait();
    ASSERT_TRUE(second);
    // The first portrait is still held here, so the second cannot sit at the same address and the
    // comparison is sound.
    EXPECT_NE(first, second);
    EXPECT_FALSE(IsShown(first)) << "no stale portrait with its own mail prompt";
    EXPECT_TRUE(IsShown(second));
    m_Layer->ShowDailyMailEffect();
    m_Layer->HideDailyMailEffect();
    // Clearing the icons also makes the layer forget its portrait, which the call after it relies
    // on.
    m_Layer->ClearIcons();
    m_Layer->ShowDailyMailEffect(); // no portrait: nothing happens
    EXPECT_FALSE(m_Layer->GetMailboxPortrait());
}

TEST_F(IconLayerObjectsTest, ACarPrizeLeavesByItsLifetimeAndATapPaysIt)
{
    LayerStack stack;
    stack.Push(m_Layer);
    IconTestObject car("CAR", Point3(100, 0, 10));
    // The layer only hands the car on to the scene and never looks inside it, so a recast pointer
    // will do as its key.
    TownCarObject* carKey = reinterpret_cast<TownCarObject*>(car.AsMapObject());
    m_Layer->AddCarPrize(carKey, TimeValue(10, Denomination::kSeconds));
    ASSERT_EQ(m_Layer->GetLayoutRoot()->GetChildCount(), 1);
    // A prize is in no table, so it is fetched as the layout's only child, which the count above
    // has made sure of.
    const auto prize = std::dynamic_pointer_cast<ClickableWorldspaceWidget>(m_Layer->GetLayoutRoot()->GetChildren()[0]);
    ASSERT_TRUE(prize);
    EXPECT_FALSE(m_Layer->HasEffect(car.AsMapObject())) << "a prize is in no table";
    // Ten seconds at 1000 milliseconds each.
    EXPECT_EQ(prize->GetLifetime(), 10000);
    EXPECT_TRUE(prize->IsDismissAnimated());
    EXPECT_TRUE(prize->IsImageReplaced());

    Tap(prize);
    EXPECT_EQ(m_Icons.m_Calls, (std::vector<std::string>{"prize CAR"}));
    EXPECT_FALSE(prize->IsEnabled()) << "played ACTIVE at the tap";
    EXPECT_FALSE(prize->IsDismissAnimated()) << "no second animation when it ends";
    // 304 frames of 33 milliseconds make 10032, just past the lifetime of 10000.
    for (int t = 0; t < 10000; t += 33)
        Frame(33);
    EXPECT_FALSE(IsShown(prize));
    // The stack is local while the layer belongs to the fixture, so the layer is taken off before
    // the stack goes.
    stack.Remove(m_Layer);
}

TEST_F(IconLayerObjectsTest, AMealIconIsTheStovesOnlyIconAndItsCollectionSellsTheMeal)
{
    IconTestObject stove("STOVE", Point3(100, 0, 10));
    m_Layer->AddMealReadyEffect(stove.AsMapObject(), "icon/meal.tif");
    const auto meal = std::dynamic_pointer_cast<SlotMachineIconWidget>(m_Layer->GetMapObjectEffect(stove.AsMapObject()));
    ASSERT_TRUE(meal);
    // Another picture is asked for on purpose: the icon must stay the same one even when the
    // request differs.
    m_Layer->AddMealReadyEffect(stove.AsMapObject(), "icon/other.tif");
    EXPECT_EQ(m_Layer->GetMapObjectEffect(stove.AsMapObject()), meal) << "a second meal icon is not made";
    EXPECT_FLOAT_EQ(meal->GetPosition().getY(), 20.0f);
    ASSERT_TRUE(meal->m_CollectCallback);
    // Called directly, without a tap or a spin, so only the sale itself is tested.
    meal->m_CollectCallback();
    EXPECT_EQ(m_Icons.m_Calls, (std::vector<std::string>{"meal STOVE"}));
    EXPECT_EQ(m_Layer->GetMapObjectEffect(stove.AsMapObject()), meal) << "the stove removes it itself";
}

TEST_F(IconLayerObjectsTest, EachFruitSlotSellsOnceWhenItsClipEndsAndAMonsterTakesThemAllUnsold)
{
    LayerStack stack;
    stack.Push(m_Layer);
    IconTestObject plant("PLANT", Point3(100, 0, 10));
    // Slot 1 comes twice, and the second request must add nothing.
    for (int slot : {0, 1, 2, 1})
        m_Layer->AddFruitReadyEffect(plant.AsMapObject(), slot);
    auto fruits = m_Layer->GetFruitEffects(plant.AsMapObject());
    ASSERT_EQ(fruits.size(), 3u) << "one icon a slot";
    // The plant stands at x 100 and the test scene puts slot 2 a further 20 along.
    EXPECT_FLOAT_EQ(fruits[2]->GetPosition().getX(), 120.0f) << "over its slot";

    // The list is a copy, so this fruit can still be checked after the layer has let go of it.
    const auto tapped = fruits[1];
    m_Layer->DismissFruitEffectWidget(tapped);
    m_Layer->DismissFruitEffectWidget(tapped); // a second tap while the clip plays
    EXPECT_TRUE(m_Icons.m_Calls.empty()) << "sold when the clip ends";
    EXPECT_EQ(m_Layer->GetFruitEffectCount(plant.AsMapObject()), 2u);
    // 12 frames of 33 milliseconds make 396, enough for a clip of about 333.
    for (int i = 0; i < 12; ++i)
        Frame(33); // ACTIVE lasts a third of a second
    EXPECT_EQ(m_Icons.m_Calls, (std::vector<std::string>{"harvest PLANT 1"}));
    EXPECT_FALSE(IsShown(tapped));

    // Slots 0 and 2 are left. They stop counting at once, although their icons still need the
    // frames below to go.
    m_Layer->RemoveFruitEffects(plant.AsMapObject());
    EXPECT_EQ(m_Layer->GetFruitEffectCount(plant.AsMapObject()), 0u);
    for (int i = 0; i < 12; ++i)
        Frame(33);
    // Covers the tapped fruit too, which must not come back with the others.
    for (const auto& fruit : fruits)
        EXPECT_FALSE(IsShown(fruit));
    // The one call is the earlier sale of slot 1, so the two fruits removed here added none.
    EXPECT_EQ(m_Icons.m_Calls.size(), 1u) << "a monster's removal sells nothing";
    stack.Remove(m_Layer);
}

TEST_F(IconLayerObjectsTest, PromptsAreRemovedByActionByObjectOrAllAndTheRestKeepTheirOrder)
{
    IconTestObject bin("BIN", Point3(100, 0, 10));
    IconTestObject sink("SINK", Point3(200, 0, 10));
    IconTestObject bed("BED", Point3(300, 0, 10));
    struct Case {
        const char* m_What;
        std::function<void(IconLayer&)> m_Remove;
        // The owners expected to remain, in the order in which their prompts were added.
        std::vector<std::string> m_Left;
    };
    const Case cases[] = {
        {"action A", [](IconLayer& l) { l.RemoveObjectActionEffectsOfAction(Symbol("ACTION_A")); }, {"SINK"}},
        {"the bed", [&](IconLayer& l) { l.RemoveObjectActionEffects(bed.AsMapObject()); }, {"BIN", "SINK"}},
        {"all", [](IconLayer& l) { l.RemoveAllObjectActionEffects(); }, {}},
        {"all by null", [](IconLayer& l) { l.RemoveObjectActionEffects(nullptr); }, {}},
    };
    for (const Case& c : cases) {
        // Each case starts from the same three prompts, whatever the one before it left behind.
        m_Layer->RemoveAllObjectActionEffects();
        m_Layer->AddObjectActionEffect(bin.AsMapObject(), Symbol("ACTION_A"));
        m_Layer->AddObjectActionEffect(sink.AsMapObject(), Symbol("ACTION_B"));
        m_Layer->AddObjectActionEffect(bed.AsMapObject(), Symbol("ACTION_A"));
        // Taken before the removal, so that prompts the layer has dropped can still be asked
        // whether they are shown.
        const auto before = Prompts();
        c.m_Remove(*m_Layer);
        std::vector<std::string> left;
        for (const auto& prompt : Prompts())
            left.push_back(IconsTestScene::Id(prompt->GetOwner()));
        EXPECT_EQ(left, c.m_Left) << c.m_What;
        const auto after = Prompts();
        for (const auto& prompt : before) {
            // A prompt must be on screen exactly when it is still in the list, which catches one
            // that left the list but not the layout.
            const bool kept = std::find(after.begin(), after.end(), prompt) != after.end();
            EXPECT_EQ(IsShown(prompt), kept) << c.m_What;
        }
        // A prompt counts as an effect of its object. The bin keeps its own only in the case that
        // leaves two prompts, so the size serves as the test for it.
        EXPECT_EQ(m_Layer->HasEffect(bin.AsMapObject()), c.m_Left.size() == 2) << c.m_What;
    }
}

TEST_F(IconLayerObjectsTest, PromptsHideShowAndActAsATapOnTheirObject)
{
    IconTestObject bin("BIN", Point3(100, 0, 10));
    IconTestObject tv("TV", Point3(200, 0, 10));
    tv.m_HasLocator = true;
    tv.m_Locator = Point3(200, 70, 10);
    IconTestObject bare("BARE", Point3(0, 0, 10));
    bare.m_HasModel = false;

    // Build mode is on only while the bin's prompt is added, so only that one starts hidden.
    m_Icons.m_BuildMode = true;
    m_Layer->AddObjectActionEffect(bin.AsMapObject(), Symbol("ACTION_A"));
    m_Icons.m_BuildMode = false;
    m_Layer->AddObjectActionEffect(tv.AsMapObject(), Symbol("ACTION_B"));
    // This object has no model and the next call has no object at all, and neither may add to the
    // list.
    m_Layer->AddObjectActionEffect(bare.AsMapObject(), Symbol("ACTION_B"));
    m_Layer->AddObjectActionEffect(nullptr, Symbol("ACTION_B"));
    const auto prompts = Prompts();
    ASSERT_EQ(prompts.size(), 2u) << "no prompt without a model or an object";
    EXPECT_FALSE(prompts[0]->GetVisible()) << "added during build mode";
    EXPECT_TRUE(prompts[1]->GetVisible());
    EXPECT_FLOAT_EQ(prompts[1]->GetWorldOffset().getY(), 0.0f) << "the locator takes no offset";

    m_Layer->ShowObjectActionEffects();
    EXPECT_TRUE(prompts[0]->GetVisible());
    // Hiding by action must leave the bin's prompt alone, since it belongs to the other action.
    m_Layer->HideObjectActionEffects(Symbol("ACTION_B"));
    EXPECT_TRUE(prompts[0]->GetVisible());
    EXPECT_FALSE(prompts[1]->GetVisible());
    m_Layer->ShowObjectActionEffectsOfAction(Symbol("ACTION_B"));
    EXPECT_TRUE(prompts[1]->GetVisible());
    // The default symbol names no action and hides both prompts.
    m_Layer->HideObjectActionEffects(Symbol());
    EXPECT_FALSE(prompts[0]->GetVisible());
    EXPECT_FALSE(prompts[1]->GetVisible());
    // Brings back the prompt on one object only, so the bin's stays hidden.
    m_Layer->ShowObjectActionEffectsOn(tv.AsMapObject());
    EXPECT_FALSE(prompts[0]->GetVisible());
    EXPECT_TRUE(prompts[1]->GetVisible());

    // The prompt was placed at the object's centre when it was added. The frame lets it ask its
    // accessor, which moves it to the locator at height 70.
    Frame();
    EXPECT_FLOAT_EQ(prompts[1]->GetPosition().getY(), 70.0f) << "at the locator";
    Tap(prompts[1]);
    // The log names the object and not the prompt, as the tap is passed on to the set itself.
    EXPECT_EQ(m_Icons.m_Calls, (std::vector<std::string>{"tap TV"}));
}

} // namespace
} // namespace qf::app
