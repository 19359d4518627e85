// The icons over people on the real icon layer and the published layouts:
// responses and bubbles through the display queue, busy bars, censors, the
// fashion slot machine's cycle, and the pet and hobby icons.
#include "IconsTestScene.h"

#include "worldview/ui/BusyZebProgressWidget.h"
#include "worldview/ui/PlayerDrivenSlotMachineIconWidget.h"
#include "worldview/ui/QuickCompleteWidget.h"

#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/Sprite.h"
#include "symbols/SymbolConstant.h"

#include <gtest/gtest.h>

#include <vector>

namespace qf::app {
namespace {

using Vectormath::Aos::Point3;

// Puts one person and one player into the icons' scene. The tests act on m_Layer and then read
// either its children and tables or the calls that the scene recorded in m_Icons.
class IconLayerPeopleTest : public IconsTest {
protected:
    void SetUp() override
    {
        IconsTest::SetUp();
        // Pet icons open their menu for the scene's player, so one has to exist before a pet icon
        // is tapped.
        m_Icons.m_PlayerZeb = m_Player.AsZebObject();
    }
    // This and ZebAsObject are two views of the same test object: the layer's people functions
    // take the person, while its object icon table is keyed by the map object.
    ZebObject* Zeb() { return m_Zeb.AsZebObject(); }
    const MapObject* ZebAsObject() { return m_Zeb.AsMapObject(); }
    // The widgets the layer shows now.
    std::vector<std::shared_ptr<WorldspaceWidget>> Shown() const
    {
        // A snapshot of shared pointers, so the widgets stay alive for the checks even if the
        // layer drops them. Children of other classes are left out.
        std::vector<std::shared_ptr<WorldspaceWidget>> shown;
        for (const auto& child : m_Layer->GetLayoutRoot()->GetChildren())
            if (auto widget = std::dynamic_pointer_cast<WorldspaceWidget>(child))
                shown.push_back(widget);
        return shown;
    }

    IconTestObject m_Zeb{"ZEB_A", Point3(100, 0, 10), true};
    IconTestObject m_Player{"ZEB_PLAYER", Point3(50, 0, 10), true};
};

// Runs each kind of response through the same path: request, look at the queued widget, then one
// frame to show it.
TEST_F(IconLayerPeopleTest, ResponsesPickTheirLayoutAndLiveTheirSecondsOnceShown)
{
    struct Case {
        const char* m_What;
        std::function<void(IconLayer&, const ZebObject*)> m_Add;
        const char* m_Layout;
        int32_t m_Lifetime;
    };
    // The hearts cover both ends of the clamp, with 0 raised to 1 and 7 lowered to 3. The minus
    // case lasts 0.0015 seconds, which is 1.5 ms and is cut to 1.
    const Case cases[] = {
        {"heart 0", [](IconLayer& l, const ZebObject* z) { l.AddHeart(z, 0, 5); }, "icon_layer_heart_1", 5000},
        {"heart 2", [](IconLayer& l, const ZebObject* z) { l.AddHeart(z, 2, 1.5f); }, "icon_layer_heart_2", 1500},
        {"heart 7", [](IconLayer& l, const ZebObject* z) { l.AddHeart(z, 7, 5); }, "icon_layer_heart_3", 5000},
        {"plus 5", [](IconLayer& l, const ZebObject* z) { l.AddPlus(z, 5, 5); }, "icon_layer_plus_1", 5000},
        {"minus", [](IconLayer& l, const ZebObject* z) { l.AddMinus(z, 9, 0.0015f); }, "icon_layer_minus_1", 1},
        {"bubble", [](IconLayer& l, const ZebObject* z) { l.AddSpeech(Symbol("ICON_FOOD"), z, 1.5f, -15); },
         "icon_layer_speech", 1500},
    };
    for (const Case& c : cases) {
        m_Layer->ClearIcons();
        c.m_Add(*m_Layer, Zeb());
        ASSERT_EQ(m_Layer->GetDisplayQueue().size(), 1u) << c.m_What;
        // Taken before the frame, because the frame moves the widget from the queue into the
        // layer.
        const auto queued = m_Layer->GetDisplayQueue().front();
        EXPECT_EQ(LayoutOf(queued), c.m_Layout) << c.m_What;
        EXPECT_EQ(queued->GetLifetime(), c.m_Lifetime) << c.m_What;
        const bool bubble = std::string(c.m_What) == "bubble";
        // The bubble asked for an offset of -15 on its base of 38, which makes 23; responses have
        // a fixed 15.
        EXPECT_FLOAT_EQ(queued->GetWorldOffset().getY(), bubble ? 23.0f : 15.0f) << c.m_What;
        EXPECT_FLOAT_EQ(queued->GetScaleHeight(), bubble ? 16.0f : 6.0f) << c.m_What;
        EXPECT_EQ(queued->GetIdentifier(), Symbol("ZEB_A").GetSymbol()) << "queued under the person: " << c.m_What;
        Frame();
        EXPECT_TRUE(IsShown(queued)) << c.m_What;
    }
}

// The queue holds a widget back while something with the same identifier is showing. The two
// halves of the test differ just in whether the shown widget carries the person's id.
TEST_F(IconLayerPeopleTest, ABubbleWaitsForTheSlotMachineButNotForTheBusyBar)
{
    m_Layer->AddBusyEffect(Zeb());
    m_Layer->AddSpeech(Symbol("ICON_FOOD"), Zeb(), 1.5f, 0);
    Frame();
    EXPECT_TRUE(m_Layer->GetDisplayQueue().empty()) << "the bar carries no id of the person";

    // Takes away the bar and the bubble of the first half, so that the queue count below speaks of
    // the new bubble alone.
    m_Layer->ClearIcons();
    m_Layer->AddPlayerSlotMachineEffect(Zeb(), 1.0f);
    ASSERT_TRUE(m_Layer->HasPlayerSlotMachineEffect(Zeb()));
    m_Layer->AddSpeech(Symbol("ICON_FOOD"), Zeb(), 1.5f, 0);
    Frame();
    EXPECT_EQ(m_Layer->GetDisplayQueue().size(), 1u) << "the machine carries the person's id";
    // Removes the icon itself and not just its table entry; the bubble can follow once the machine
    // has left the layer.
    m_Layer->RemoveMapObjectEffect(ZebAsObject());
    Frame();
    Frame();
    EXPECT_TRUE(m_Layer->GetDisplayQueue().empty()) << "shown once the machine is gone";
}

// The icons a person's bubble shows (an action's, drawn from the whole set,
// and the failures' own) each name a picture of the interface pack: a bubble
// whose icon names none shows an empty bubble.
TEST_F(IconLayerPeopleTest, EveryBubbleAPersonShowsHoldsItsPicture)
{
    const CString pack("/published/texturepacks_ui/common.m3g");
    auto* cache = scene2d_new::layouts::LayoutCache::GetLayoutCache();
    // The pack has to be in the cache before the bubbles are made, as their pictures are looked up
    // while AddSpeech runs.
    cache->LoadTexturePack(pack);
    std::vector<Symbol> icons = {Symbol(ICON_HEART), Symbol(ICON_MONEY), Symbol(ICON_BAG), Symbol(ICON_FOOTPRINTS),
                                 Symbol(ICON_CHAIR)};
    // Sixteen random draws are a sample: icons may repeat, and a pass does not prove that each
    // icon of the set has a picture.
    for (int draw = 0; draw < 16; ++draw)
        icons.push_back(m_Layer->GetIconManager().GetRandomIcon(Symbol(ICONGROUP_ALL)));
    for (const Symbol& icon : icons) {
        SCOPED_TRACE(icon.c_str());
        m_Layer->ClearIcons();
        m_Layer->AddSpeech(icon, Zeb(), 1.5f, 0);
        ASSERT_EQ(m_Layer->GetDisplayQueue().size(), 1u);
        const auto sprite = m_Layer->GetDisplayQueue().front()->GetCastNodeFromSymbolNoCreate<scene2d_new::Sprite>(
            Symbol("ICON_REPLACE"));
        ASSERT_TRUE(sprite);
        EXPECT_TRUE(sprite->GetImage()) << "named " << m_Layer->GetIconManager().GetIconPath(icon).c_str();
    }
    // The last bubble goes before the pack that its picture came from.
    m_Layer->ClearIcons();
    cache->ReleaseTexturePack(pack);
}

// Follows busy bars first and censors second. They treat a repeated request differently: the bar
// that is there stays, while a censor is replaced.
TEST_F(IconLayerPeopleTest, APersonHasOneBusyBarAndOneCensorAndRemovingWhatIsNotThereDoesNothing)
{
    m_Layer->RemoveBusyEffect(Zeb());
    m_Layer->RemoveCensor(Zeb());
    m_Layer->AddBusyEffect(Zeb());
    const auto bar = m_Layer->GetBusyEffect(Zeb());
    ASSERT_TRUE(bar);
    // The same pointer must come back and the child count must stay 1, so a second bar that was
    // added but not registered would also be caught.
    m_Layer->AddBusyEffect(Zeb());
    EXPECT_EQ(m_Layer->GetBusyEffect(Zeb()), bar);
    EXPECT_EQ(Shown().size(), 1u);
    EXPECT_FLOAT_EQ(bar->GetWorldOffset().getY(), 11.0f);
    m_Layer->RemoveBusyEffect(Zeb());
    EXPECT_FALSE(IsShown(bar));

    IconTestObject modelless("ZEB_NOMODEL", Point3(0, 0, 0), true);
    modelless.m_HasModel = false;
    m_Layer->AddBusyEffect(modelless.AsZebObject());
    EXPECT_FALSE(m_Layer->GetBusyEffect(modelless.AsZebObject())) << "without a model nothing is added";

    // The censor: a given scale sets its height, else 16; a second one
    // replaces the first.
    m_Layer->AddCensor(Zeb(), Point3(0, 3, 0), [] { return 42.0f; }, {});
    // The auto drops the reference that GetCensor returns and copies the shared pointer. This
    // keeps the first censor alive to be checked after its entry has been replaced.
    const auto first = m_Layer->GetCensor(Zeb());
    ASSERT_TRUE(first);
    EXPECT_FLOAT_EQ(first->GetScaleHeight(), 42.0f);
    EXPECT_FLOAT_EQ(first->GetWorldOffset().getY(), 3.0f);
    m_Layer->AddCensor(Zeb());
    const auto second = m_Layer->GetCensor(Zeb());
    // The second request gave no scale, so the height is the fixed 16 and not the 42 of the censor
    // it replaced.
    EXPECT_FLOAT_EQ(second->GetScaleHeight(), 16.0f);
    EXPECT_FALSE(IsShown(first));
    m_Layer->RemoveCensor(Zeb());
    EXPECT_FALSE(IsShown(second));
    EXPECT_FALSE(m_Layer->GetCensor(Zeb()));
}

// Both effects are requested for one person before any frame, and both must show: they wait
// neither for each other nor for a queue.
TEST_F(IconLayerPeopleTest, CancelAndQuickCompleteEffectsShowTheirLayoutAtThePelvis)
{
    m_Layer->AddCancelActionEffect(Zeb());
    m_Layer->AddQuickCompleteEffect(Zeb());
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 2u);
    std::vector<std::string> layouts;
    for (const auto& widget : shown) {
        EXPECT_TRUE(std::dynamic_pointer_cast<QuickCompleteWidget>(widget));
        EXPECT_FLOAT_EQ(widget->GetScaleHeight(), 64.0f);
        layouts.push_back(LayoutOf(widget));
    }
    // Sorted because the order of the layer's children is not what is tested here.
    std::sort(layouts.begin(), layouts.end());
    EXPECT_EQ(layouts, (std::vector<std::string>{"hud_cancel_action", "hud_lifepoints_main"}));
    EXPECT_EQ(m_Layer->GetQuickFinishEffectCount(), 2u);
}

// Follows one machine from its spin to the person's reaction, then checks that dropping the table
// entry leaves the widget alone.
TEST_F(IconLayerPeopleTest, TheSlotMachineShowsItsResultTwoSecondsThenThePersonHandlesIt)
{
    m_Layer->AddPlayerSlotMachineEffect(Zeb(), 1.0f);
    const auto machine = m_Layer->GetMapObjectEffect(ZebAsObject());
    ASSERT_TRUE(std::dynamic_pointer_cast<PlayerDrivenSlotMachineIconWidget>(machine));
    m_Layer->AddPlayerSlotMachineEffect(Zeb(), 2.0f);
    EXPECT_EQ(m_Layer->GetMapObjectEffect(ZebAsObject()), machine) << "a second request is dropped";
    EXPECT_FALSE(machine->HasLifetime()) << "no lifetime until it stops";

    // The stop is reported straight to the layer, in place of a tap on the machine, with 3 as the
    // result.
    m_Layer->OnStopPlayerDrivenSlotMachine(ZebAsObject(), 3);
    EXPECT_EQ(machine->GetLifetime(), 2000);
    // The loop makes 60 frames of 33 ms, 1980 ms in all, which leaves 20 of the 2000.
    for (int t = 0; t < 1980; t += 33)
        Frame(200); // capped at 33 ms each
    EXPECT_TRUE(m_Icons.m_Calls.empty()) << "still showing its result";
    EXPECT_TRUE(IsShown(machine));
    // The first of these frames uses up the last 20 ms and the second is there for the dismissal,
    // which runs the callback and removes the widget.
    Frame(200);
    Frame(200);
    EXPECT_EQ(m_Icons.m_Calls, (std::vector<std::string>{"fashion ZEB_A 3"}));
    EXPECT_FALSE(IsShown(machine));

    // The person lets go of its entry before the next spin.
    m_Layer->AddPlayerSlotMachineEffect(Zeb(), 1.0f);
    ASSERT_TRUE(m_Layer->HasPlayerSlotMachineEffect(Zeb()));
    // Kept because the table no longer leads to the widget once its entry is erased.
    const auto next = m_Layer->GetMapObjectEffect(ZebAsObject());
    m_Layer->RemovePlayerSlotMachineEffect(Zeb());
    EXPECT_FALSE(m_Layer->HasPlayerSlotMachineEffect(Zeb()));
    EXPECT_TRUE(IsShown(next)) << "the widget stays until its own lifetime ends";
}

// Each case goes through four checks: the icon's look, its place, a repeated request and a tap.
TEST_F(IconLayerPeopleTest, PetAndHobbyIconsPickTheirLayoutPictureAndAnchor)
{
    struct Case {
        const char* m_What;
        bool m_Pet;
        const char* m_Action;
        const char* m_Layout;
        bool m_DigPicture;
        bool m_Minigame;
    };
    // The picture is replaced for the pouncing pet and for any hobby but ghost hunting; the
    // mini-game type belongs to the hobby icons alone.
    const Case cases[] = {
        {"pouncing pet", true, "ACTION_CAT_POUNCETREASURE", "hud_mailbox_dog_dig", true, false},
        {"digging pet", true, "ACTION_DOG_DIG", "hud_mailbox_dog_dig", false, false},
        {"ghost hunter", false, "ACTION_SEARCHFORGHOSTS_WAIT", "btn_hud_ghost_found", false, true},
        {"fisher", false, "ACTION_FISH_WAIT", "hud_mailbox_dog_dig", true, true},
    };
    for (const Case& c : cases) {
        // All cases use the same person, who can carry one object icon, so an icon left from the
        // case before would block the next request.
        m_Layer->ClearIcons();
        m_Icons.m_Calls.clear();
        if (c.m_Pet)
            m_Layer->AddPetActionIcon(Zeb(), Symbol(c.m_Action));
        else
            m_Layer->AddHobbyReadyIcon(m_Zeb.AsMapObject(), Zeb(), Symbol(c.m_Action));
        const auto icon = std::dynamic_pointer_cast<ClickableWorldspaceWidget>(m_Layer->GetMapObjectEffect(ZebAsObject()));
        ASSERT_TRUE(icon) << c.m_What;
        EXPECT_EQ(LayoutOf(icon), c.m_Layout) << c.m_What;
        EXPECT_EQ(icon->IsImageReplaced(), c.m_DigPicture) << c.m_What;
        EXPECT_EQ(icon->GetIconType() == Symbol(MINIGAME_ICON), c.m_Minigame) << c.m_What;
        // The pet's offset is half of a box 40 high. A hobby icon over a person keeps an offset of
        // 0 and relies on its location accessor alone.
        EXPECT_FLOAT_EQ(icon->GetWorldOffset().getY(), c.m_Pet ? 20.0f : 0.0f) << "half the box: " << c.m_What;
        EXPECT_EQ(icon->GetIdentifier(), Symbol("ZEB_A").GetSymbol()) << c.m_What;

        // Another request while the person carries an icon is dropped.
        if (c.m_Pet)
            m_Layer->AddPetActionIcon(Zeb(), Symbol(c.m_Action));
        else
            m_Layer->AddHobbyReadyIcon(m_Zeb.AsMapObject(), Zeb(), Symbol(c.m_Action));
        EXPECT_EQ(m_Layer->GetMapObjectEffect(ZebAsObject()), icon) << c.m_What;

        Tap(icon);
        // A pet's icon is tapped on behalf of the player, a hobby icon on behalf of the person
        // whose hobby it is.
        const std::string tapper = c.m_Pet ? "ZEB_PLAYER" : "ZEB_A";
        EXPECT_EQ(m_Icons.m_Calls.back(), "menu ZEB_A for " + tapper) << c.m_What;
    }
}

TEST_F(IconLayerPeopleTest, AHobbyIconIsDisabledDuringMiniGamesAndSitsAboveAnObjectsCentre)
{
    // Not a person, so the icon takes the fixed position above the centre and not the accessor
    // that follows someone.
    IconTestObject pond("POND", Point3(200, 0, 10));
    // Set before the icon exists, to show that the state is applied to icons added later as well.
    m_Layer->ToggleMapObjectIcons(IconLayer::kIconsMinigamesDisabled);
    m_Layer->AddHobbyReadyIcon(pond.AsMapObject(), Zeb(), Symbol("ACTION_FISH_WAIT"));
    const auto icon = m_Layer->GetMapObjectEffect(pond.AsMapObject());
    ASSERT_TRUE(icon);
    EXPECT_FALSE(icon->IsEnabled());
    Frame();
    // The object stands at x 200 and its centre lies at 201, so the icon uses the centre and not
    // the object's position.
    EXPECT_FLOAT_EQ(icon->GetPosition().getX(), 201.0f) << "the footprint's centre";
    EXPECT_FLOAT_EQ(icon->GetPosition().getY(), 20.0f) << "raised by 20";
    m_Layer->ToggleMapObjectIcons(IconLayer::kIconsEnabled);
    EXPECT_TRUE(icon->IsEnabled());

    IconTestObject modelless("BOX", Point3(0, 0, 0));
    modelless.m_HasModel = false;
    m_Layer->AddHobbyReadyIcon(modelless.AsMapObject(), Zeb(), Symbol("ACTION_FISH_WAIT"));
    EXPECT_FALSE(m_Layer->HasEffect(modelless.AsMapObject())) << "the generic icon needs a model";
}

// Checks the name lookup that lets a picture be given as a path: folder and extension are dropped
// before the cache is asked.
TEST_F(IconLayerPeopleTest, PicturesNamedByAFilePathAreFoundByTheirFileName)
{
    const CString pack("/published/texturepacks_ui/common.m3g");
    auto* cache = scene2d_new::layouts::LayoutCache::GetLayoutCache();
    cache->LoadTexturePack(pack);
    const auto dig = cache->FindTextureImage(CString("events_icon_dig2"));
    ASSERT_TRUE(dig) << "the common pack holds the dig picture";
    struct Case {
        const char* m_Name;
        const char* m_Found;
    };
    // A name that ends in a slash leaves no file name after the folder, and so finds nothing.
    const Case cases[] = {
        {"hud_events/events_icon_dig2.tif", "events_icon_dig2"},
        {"events_icon_car", "events_icon_car"},
        {"events_icon_car.tif", "events_icon_car"},
        {"hud_events/missing.tif", nullptr},
        {"hud_events/", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const auto expected = c.m_Found ? cache->FindTextureImage(CString(c.m_Found)) : nullptr;
        EXPECT_EQ(WorldspaceWidget::FindImage(CString(c.m_Name)), expected) << c.m_Name;
        // Without this check a picture missing from the pack would pass above, as null would equal
        // null.
        if (c.m_Found) {
            EXPECT_TRUE(expected) << c.m_Name;
        }
    }

    // The pouncing pet's icon shows it.
    m_Layer->AddPetActionIcon(Zeb(), Symbol(ACTION_CAT_POUNCETREASURE));
    const auto icon = m_Layer->GetMapObjectEffect(ZebAsObject());
    ASSERT_TRUE(icon);
    const auto sprite = icon->GetCastNodeFromSymbolNoCreate<scene2d_new::Sprite>(Symbol("ICON_REPLACE"));
    ASSERT_TRUE(sprite);
    // Compares the image object itself, so the icon must show the very picture that the cache
    // holds.
    EXPECT_EQ(sprite->GetImage(), dig);
    cache->ReleaseTexturePack(pack);
}

} // namespace
} // namespace qf::app
