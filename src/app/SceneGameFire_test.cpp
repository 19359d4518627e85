// The game scene's fire alarms following the burning objects, the closest
// fire, the shops that shop ids open and the inventory cheats, over a saved
// new game with the test's own object types.
#include "RecordingNotificationDirector.h"
#include "app/SceneGameCheatsTestScene.h"

#include "savegame/Inventory.h"
#include "maz/ui/MAZLayer.h"
#include "maz/ui/MAZSalonLayer.h"
#include "notifications/ui/GameLayer.h"
#include "app/GameLoadingTask.h"
#include "store/ui/CaryardLayer.h"
#include "store/ui/PetShopLayer.h"
#include "RecordingShopFactory.h"
#include "world/live/IPlacedObjectScene.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qf::app::test {
namespace {

using FirePoint = Vectormath::Aos::Point3;
using FireAnims = std::vector<std::string>;

// Makes the scene the current one for placed objects, so that an object's StartFire and PutOutFire
// reach the scene's list of burning objects.
class SceneGameFireTest : public SceneGameCheatsTest {
public:
    void SetUp() override
    {
        // The base has to run first because the scene is read from m_Scene on the next line.
        // TearDown goes the other way round, so that the current pointer is cleared before the
        // base cleans up.
        SceneGameCheatsTest::SetUp();
        IPlacedObjectScene::SetCurrent(m_Scene.get());
    }
    void TearDown() override
    {
        IPlacedObjectScene::SetCurrent(nullptr);
        SceneGameCheatsTest::TearDown();
    }
};

// The alarms react to the change between no fire and some fire, not to each fire. With two fires
// the expected list still holds a single "ANIM_ON", and "ANIM_IDLE" follows when the second one is
// out.
TEST_F(SceneGameFireTest, TheAlarmsSwitchOnWithTheFirstFireAndOffWithTheLast)
{
    CheatsAnimatedObject* alarm = Place("OBJECT_FIRE_EXTINGUISHER_RECEPTICLE", "alarm");
    CheatsAnimatedObject* stove = Place("OBJECT_TEST_LAMP", "stove");
    CheatsAnimatedObject* sofa = Place("OBJECT_TEST_LAMP", "sofa");
    EXPECT_FALSE(m_Scene->AreObjectsBurning());

    stove->StartFire();
    EXPECT_EQ(alarm->m_Anims, (FireAnims { "ANIM_ON" }));
    sofa->StartFire();
    // The stove is already registered by its own StartFire. Registering it again must not switch
    // the alarm a second time, nor count as another fire that would keep the alarm on at the end.
    m_Scene->RegisterBurningObject(stove);
    EXPECT_EQ(alarm->m_Anims, (FireAnims { "ANIM_ON" }));
    EXPECT_TRUE(m_Scene->AreObjectsBurning());

    stove->PutOutFire();
    // The stove is already off the list. Removing it again must not end the alarm while the sofa
    // is still burning.
    m_Scene->UnregisterBurningObject(stove);
    EXPECT_EQ(alarm->m_Anims, (FireAnims { "ANIM_ON" }));
    // An alarm placed during the fire keeps its idle animation until the
    // next switch.
    CheatsAnimatedObject* late = Place("OBJECT_FIRE_EXTINGUISHER_RECEPTICLE", "late");
    EXPECT_TRUE(late->m_Anims.empty());

    sofa->PutOutFire();
    EXPECT_EQ(alarm->m_Anims, (FireAnims { "ANIM_ON", "ANIM_IDLE" }));
    // The late alarm was never switched on, yet it gets the idle animation too: the switch goes to
    // the alarms present at that moment, not to those that were on.
    EXPECT_EQ(late->m_Anims, (FireAnims { "ANIM_IDLE" }));
    EXPECT_FALSE(m_Scene->AreObjectsBurning());
    // Only the alarms are told.
    EXPECT_TRUE(stove->m_Anims.empty());
}

// Measured from the origin, the far lamp is at 5 (from 3 and 4), and the near and tie lamps are
// both at 2, on different axes.
TEST_F(SceneGameFireTest, TheClosestFireIsTheFirstOfTheNearestInTheOrderTheyCaughtFire)
{
    // With nothing burning there is no closest object, and the answer is null.
    EXPECT_EQ(m_Scene->GetClosestBurningObject(FirePoint(0.0f, 0.0f, 0.0f)), nullptr);
    CheatsAnimatedObject* far = Place("OBJECT_TEST_LAMP", "far", FirePoint(3.0f, 4.0f, 0.0f));
    CheatsAnimatedObject* near = Place("OBJECT_TEST_LAMP", "near", FirePoint(0.0f, 0.0f, 2.0f));
    CheatsAnimatedObject* tie = Place("OBJECT_TEST_LAMP", "tie", FirePoint(0.0f, -2.0f, 0.0f));
    // The order of this list is the order of the fires, and it decides between the two lamps at
    // equal distance.
    for (CheatsAnimatedObject* object : { far, near, tie })
        object->StartFire();
    EXPECT_EQ(m_Scene->GetClosestBurningObject(FirePoint(0.0f, 0.0f, 0.0f)), near);
    // From here the far lamp is 1 away and the others more than 5, so the result follows the point
    // given and not the order of the fires.
    EXPECT_EQ(m_Scene->GetClosestBurningObject(FirePoint(3.0f, 4.0f, 1.0f)), far);
    // With the near lamp out, the tie lamp at 2 is chosen over the far one at 5, although the far
    // one caught fire first.
    near->PutOutFire();
    EXPECT_EQ(m_Scene->GetClosestBurningObject(FirePoint(0.0f, 0.0f, 0.0f)), tie);
}

// The stove is never put out. Ending the visit alone has to empty the list, or a later search
// could return an object of the visit that ended.
TEST_F(SceneGameFireTest, AVisitEndingWithAFireLeavesNoBurningObjectForTheNext)
{
    Place("OBJECT_FIRE_EXTINGUISHER_RECEPTICLE", "alarm");
    Place("OBJECT_TEST_LAMP", "stove")->StartFire();
    ASSERT_TRUE(m_Scene->AreObjectsBurning());
    m_Scene->End(false);
    EXPECT_FALSE(m_Scene->AreObjectsBurning());
    EXPECT_EQ(m_Scene->GetClosestBurningObject(FirePoint(0.0f, 0.0f, 0.0f)), nullptr);
}

// Adds what opening a shop needs: a game layer to carry the menus, a factory that records the shop
// browsers, and a director for the notices.
class SceneGameShopTest : public SceneGameCheatsTest {
public:
    void SetUp() override
    {
        SceneGameCheatsTest::SetUp();
        m_GameLayer = std::make_unique<GameLayer>();
        m_Shops = std::make_unique<test::RecordingShopFactory>();
        // The scene gets a plain pointer to a member of the fixture, which lives until after
        // TearDown.
        m_Scene->m_Director = &m_Director;
    }
    void TearDown() override
    {
        // Released in the reverse order of their creation, and before the base cleans up.
        m_Shops.reset();
        m_GameLayer.reset();
        SceneGameCheatsTest::TearDown();
    }

    std::unique_ptr<GameLayer> m_GameLayer;
    std::unique_ptr<test::RecordingShopFactory> m_Shops;
    RecordingNotificationDirector m_Director;
};

// Each row fills exactly one of the menu, editor and browser columns. All three are checked for
// every id, so a shop that opened in two ways at once would fail as well.
TEST_F(SceneGameShopTest, EachShopIdOpensItsShop)
{
    struct Case {
        const char* m_Id;
        // The menu layer pushed over the game, or empty.
        const char* m_Menu;
        // The editor shop opened in place of the scene, or empty.
        const char* m_EditorShop;
        const wchar_t* m_Context;
        // The shop browser's shop, or empty.
        const char* m_Browser;
    };
    const Case cases[] = {
        { "OBJECT_MM_PETSTORE", "PetShopLayer", "", L"", "" },
        { "OBJECT_MM_SALON", "", "SHOP_SALON", L"Salon", "" },
        { "OBJECT_MM_COSTUMESTORE", "", "SHOP_COSTUME", L"Costumes", "" },
        { "OBJECT_MM_CARYARD", "CaryardLayer", "", L"", "" },
        { "SHOP_MAZ", "", "SHOP_MAZ", L"MAZ", "" },
        { "SHOP_FURNITURE", "", "", L"", "SHOP_FURNITURE" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Id);
        // The menu, the loading layer and the log are emptied for each id, so what is found
        // afterwards comes from this call.
        m_GameLayer->ClearMenuLayers();
        m_Scene->m_LoadingLayer.reset();
        m_Scene->m_Log.clear();
        // The factory's list cannot start empty for each id, so the check looks at the difference.
        const size_t browsersBefore = m_Shops->GetShopsCreated().size();
        m_Scene->OpenShopHUD(Symbol(c.m_Id));

        const std::shared_ptr<Layer> menu = m_GameLayer->GetActiveMenuLayer();
        // No active menu counts as an empty name, which is what the rows without a menu expect.
        EXPECT_EQ(menu ? std::string(menu->GetName()) : std::string(), std::string(c.m_Menu));
        std::string editorShop;
        // The editor shops replace the scene, so they are found as the layer that follows a
        // loading layer. For the other ids there is none, and the shop's name stays empty.
        if (m_Scene->m_LoadingLayer) {
            auto* salon = dynamic_cast<MAZSalonLayer*>(m_Scene->m_LoadingLayer->GetNextLayer().get());
            ASSERT_NE(salon, nullptr);
            editorShop = salon->GetShopId().c_str();
            EXPECT_EQ(salon->GetTelemetryContext(), String(c.m_Context));
            EXPECT_EQ(salon->GetSaveGame(), m_Save);
            // Only the character editor edits the player's person.
            EXPECT_EQ(salon->GetZebRecord(),
                      editorShop == "SHOP_MAZ" ? m_Scene->Zeb("ANN")->GetRecordPointer() : nullptr);
            auto* task = dynamic_cast<GameLoadingTask*>(m_Scene->m_LoadingLayer->GetTask().get());
            ASSERT_NE(task, nullptr);
            EXPECT_EQ(task->GetMask(), 0x107u);
            EXPECT_TRUE(m_Engine->HasPendingSceneChange());
        }
        // Outside the condition on purpose: it also fails when an editor row opened no loading
        // layer, or when another row did.
        EXPECT_EQ(editorShop, std::string(c.m_EditorShop));
        const bool browser = *c.m_Browser != '\0';
        ASSERT_EQ(m_Shops->GetShopsCreated().size(), browsersBefore + (browser ? 1 : 0));
        if (browser) {
            EXPECT_EQ(m_Shops->GetShopsCreated().back(), Symbol(c.m_Browser));
            // Entering the shop browser is the one way of opening that completes an event; the
            // other rows expect an empty log.
            EXPECT_EQ(m_Scene->m_Log, (std::vector<std::string> { "event:EVENT_ENTER_SUPERMARKET" }));
        } else {
            EXPECT_TRUE(m_Scene->m_Log.empty());
        }
    }
}

// Opening the editor on a person closes one kind of notice, keeps the person's present look for
// comparison and shortens a long telemetry context.
TEST_F(SceneGameShopTest, TheCharacterEditorRestylesThePersonAfterClosingItsNotice)
{
    struct Case {
        std::string m_Context;
        const wchar_t* m_Kept;
    };
    // The limit is 20 characters, kept from the end. The first context has exactly 20 and stays
    // whole; the second has 25 and loses its first five, "01234".
    const Case cases[] = {
        { "abcdefghijklmnopqrst", L"abcdefghijklmnopqrst" },
        { "0123456789abcdefghijklmno", L"56789abcdefghijklmno" },
    };
    CheatsZeb* bob = m_Scene->Zeb("BOB");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Context);
        // Two notices of different types are queued, so the test can tell closing the one type
        // from emptying the whole queue.
        m_Director.AddDialog(SceneGame::kNotificationClosedForEditor, "notice");
        m_Director.AddDialog(3, "other");
        m_Scene->OpenMAZShop(bob, CString(c.m_Context.c_str()));
        ASSERT_NE(m_Scene->m_LoadingLayer, nullptr);
        auto* editor = dynamic_cast<MAZLayer*>(m_Scene->m_LoadingLayer->GetNextLayer().get());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->GetMode(), 6);
        EXPECT_EQ(editor->GetZebRecord(), bob->GetRecordPointer());
        EXPECT_EQ(editor->GetTelemetryContext(), String(c.m_Kept));
        auto* task = dynamic_cast<GameLoadingTask*>(m_Scene->m_LoadingLayer->GetTask().get());
        ASSERT_NE(task, nullptr);
        EXPECT_EQ(task->GetMask(), 0x107u);
        // The look was kept before the editor opened: a change shows.
        MAZDescription look = bob->GetZebRecord()->GetMAZDescription(MAZDescription::Default);
        // The context differs between the cases, so the eye gets a new symbol each time and the
        // second case shows a real change too.
        look.m_LeftEye = Symbol(c.m_Context.c_str());
        bob->GetZebRecord()->SetMAZDescription(look, MAZDescription::Default);
        EXPECT_TRUE(bob->GetZebRecord()->HasAppearanceChanged());
        EXPECT_FALSE(m_Director.IsDisplayingNotificationOfType(SceneGame::kNotificationClosedForEditor));
        ASSERT_EQ(m_Director.GetQueue().size(), 1u);
        // Removes the notice that was left, so the next case starts with an empty queue.
        m_Director.CloseNotificationOfType(3);
        EXPECT_TRUE(m_Engine->HasPendingSceneChange());
    }
    // The layer from the last case has to go first, or the check for null below would see that
    // one.
    m_Scene->m_LoadingLayer.reset();
    m_Scene->OpenMAZShop(nullptr, "HUD");
    EXPECT_EQ(m_Scene->m_LoadingLayer, nullptr);
}

// The quantities of every non-abstract type of the fixture.
using InventoryCounts = std::map<std::string, int>;

// Every cheat starts from the same holdings, and the whole inventory is compared afterwards, so a
// change to a type outside the cheat's group fails the test too.
TEST_F(SceneGameCheatsTest, EachInventoryCheatChangesOnlyTheTypesOfItsRow)
{
    const char* const typeIds[] = { "OBJECT_FIRE_EXTINGUISHER_RECEPTICLE", "OBJECT_TEST_LAMP", "OBJECT_CAR_RED",
                                    "OBJECT_CAR_BLUE", "OBJECT_TEST_GIFT", "OBJECT_MEAL_SOUP", "OBJECT_MEAL_PIE",
                                    "OBJECT_SEEDS_BEAN", "OBJECT_SEEDS_PEA", "OBJECT_TEST_PEBBLE" };
    // Before each cheat: a lamp, a blue car, a soup, three beans and a pebble held.
    const InventoryCounts start = { { "OBJECT_TEST_LAMP", 1 },  { "OBJECT_CAR_BLUE", 1 },   { "OBJECT_MEAL_SOUP", 1 },
                                    { "OBJECT_SEEDS_BEAN", 3 }, { "OBJECT_TEST_PEBBLE", 1 } };
    struct Case {
        const char* m_Name;
        // Holds a member function of the scene, so that all the cheats can go through the same
        // loop.
        void (SceneGame::*m_Cheat)();
        InventoryCounts m_After;
    };
    // Objects are added to what is held, so the lamp goes from 1 to 2. Cars, gifts and meals are
    // given only where missing: the blue car and the soup stay at 1. Seeds are given five at a
    // time but also only where missing, so the pea gets 5 and the bean keeps its 3. The pebble
    // belongs to no group, and RemoveAll alone takes it.
    const Case cases[] = {
        { "GiveAll", &SceneGame::GiveAll,
          { { "OBJECT_FIRE_EXTINGUISHER_RECEPTICLE", 1 }, { "OBJECT_TEST_LAMP", 2 }, { "OBJECT_CAR_RED", 1 },
            { "OBJECT_CAR_BLUE", 1 }, { "OBJECT_TEST_GIFT", 1 }, { "OBJECT_MEAL_SOUP", 1 },
            { "OBJECT_SEEDS_BEAN", 3 }, { "OBJECT_TEST_PEBBLE", 1 } } },
        { "GiveAllItems", &SceneGame::GiveAllItems,
          { { "OBJECT_TEST_LAMP", 1 }, { "OBJECT_CAR_RED", 1 }, { "OBJECT_CAR_BLUE", 1 }, { "OBJECT_TEST_GIFT", 1 },
            { "OBJECT_MEAL_SOUP", 1 }, { "OBJECT_SEEDS_BEAN", 3 }, { "OBJECT_TEST_PEBBLE", 1 } } },
        { "GiveAllObjects", &SceneGame::GiveAllObjects,
          { { "OBJECT_FIRE_EXTINGUISHER_RECEPTICLE", 1 }, { "OBJECT_TEST_LAMP", 2 }, { "OBJECT_CAR_BLUE", 1 },
            { "OBJECT_MEAL_SOUP", 1 }, { "OBJECT_SEEDS_BEAN", 3 }, { "OBJECT_TEST_PEBBLE", 1 } } },
        { "GiveAllMeals", &SceneGame::GiveAllMeals,
          { { "OBJECT_TEST_LAMP", 1 }, { "OBJECT_CAR_BLUE", 1 }, { "OBJECT_MEAL_SOUP", 1 }, { "OBJECT_MEAL_PIE", 1 },
            { "OBJECT_SEEDS_BEAN", 3 }, { "OBJECT_TEST_PEBBLE", 1 } } },
        { "GiveAllSeeds", &SceneGame::GiveAllSeeds,
          { { "OBJECT_TEST_LAMP", 1 }, { "OBJECT_CAR_BLUE", 1 }, { "OBJECT_MEAL_SOUP", 1 },
            { "OBJECT_SEEDS_BEAN", 3 }, { "OBJECT_SEEDS_PEA", 5 }, { "OBJECT_TEST_PEBBLE", 1 } } },
        { "RemoveAll", &SceneGame::RemoveAll, {} },
        { "RemoveAllItems", &SceneGame::RemoveAllItems,
          { { "OBJECT_TEST_LAMP", 1 }, { "OBJECT_MEAL_SOUP", 1 }, { "OBJECT_SEEDS_BEAN", 3 },
            { "OBJECT_TEST_PEBBLE", 1 } } },
        { "RemoveAllObjects", &SceneGame::RemoveAllObjects,
          { { "OBJECT_CAR_BLUE", 1 }, { "OBJECT_MEAL_SOUP", 1 }, { "OBJECT_SEEDS_BEAN", 3 },
            { "OBJECT_TEST_PEBBLE", 1 } } },
        { "RemoveAllMeals", &SceneGame::RemoveAllMeals,
          { { "OBJECT_TEST_LAMP", 1 }, { "OBJECT_CAR_BLUE", 1 }, { "OBJECT_SEEDS_BEAN", 3 },
            { "OBJECT_TEST_PEBBLE", 1 } } },
        { "RemoveAllSeeds", &SceneGame::RemoveAllSeeds,
          { { "OBJECT_TEST_LAMP", 1 }, { "OBJECT_CAR_BLUE", 1 }, { "OBJECT_MEAL_SOUP", 1 },
            { "OBJECT_TEST_PEBBLE", 1 } } },
    };
    Inventory& inventory = m_Save->GetInventory();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // All types go back to zero before the starting amounts are set, since the previous cheat
        // may have given types that the start does not list.
        for (const char* id : typeIds)
            inventory.SetQuantity(Symbol(id), 0);
        for (const auto& [id, count] : start)
            inventory.SetQuantity(Symbol(id.c_str()), count);
        (m_Scene.get()->*c.m_Cheat)();
        InventoryCounts after;
        // A type with quantity 0 is left out of the map, so a type absent from a row is expected
        // to be at zero.
        for (const char* id : typeIds)
            if (const int count = inventory.GetQuantity(Symbol(id)))
                after[id] = count;
        EXPECT_EQ(after, c.m_After);
    }
}

} // namespace
} // namespace qf::app::test
