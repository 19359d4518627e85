// Meals on the shipped stove with the published meals and the kitchen
// fixture's meal that never burns: selling, burning, the platinum bonus, the
// birthday cake, unknown meals, fire put out, and a stove kept in the save
// file and loaded again.
#include "world/live/MapObject.h"

#include "MessageBoxTestSupport.h"
#include "TestAppEngine.h"
#include "data/MealFactory.h"
#include "game/Time.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/VFS.h"
#include "qf/m3g/ObjectCache.h"
#include "savegame/ObjectFactory.h"
#include "savegame/SaveGame.h"
#include "symbols/Tweaks.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/PublishedObjectTypesTestSupport.h"
#include "world/live/StoveBehaviour.h"
#include "world/model/AnimData3D.h"
#include "world/model/ModelTestSupport.h"
#include "worldview/ui/IconLayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using Point3 = MapObject::Point3;
constexpr const char* kStove = "OBJECT_STOVE_BASIC";
constexpr const char* kSalad = "OBJECT_MEAL_GARDEN_SALAD_PLATTER";
constexpr const char* kCake = "OBJECT_MEAL_BIRTHDAYCAKE";

// Logs sounds in place of playing them, so a test can check which were asked for and in what
// order.
class StoveObject : public MapObject {
public:
    void PlaySound(const Symbol& sound) override { m_Sounds.push_back(std::string("play ") + sound.c_str()); }
    void StopSound() override { m_Sounds.push_back("stop"); }
    std::vector<std::string> m_Sounds;
};

// Writes each effect call to one list. The order of money, experience and removal can then be
// compared as a whole.
class StoveIcons : public IconLayer {
public:
    void AddMealReadyEffect(MapObject*, const std::string&) override { m_Calls.push_back("meal ready"); }
    void RemoveMapObjectEffect(const MapObject*) override { m_Calls.push_back("removed"); }
    void AddMoneyEffect(const MapObject*, const Point3&, int amount, int) override
    {
        m_Calls.push_back("money " + std::to_string(amount));
    }
    void AddXPEffect(const MapObject*, const Point3&, int amount, int) override
    {
        m_Calls.push_back("xp " + std::to_string(amount));
    }
    std::vector<std::string> m_Calls;
};

// Makes itself the current scene while it lives, which is how MapObject finds the icon layer and
// reports fires. The icons are mutable because the const GetIconLayer hands out a pointer that can
// change them.
class StoveScene : public IPlacedObjectScene {
public:
    StoveScene() { SetCurrent(this); }
    ~StoveScene() { SetCurrent(nullptr); }
    bool IsTownMapView() const override { return false; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Vectormath::Aos::Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    // A net count: an object added twice or removed without having been added leaves it off 0.
    void AddBurningObject(MapObject&) override { ++m_Burning; }
    void RemoveBurningObject(MapObject&) override { --m_Burning; }
    IconLayer* GetIconLayer() const override { return &m_Icons; }
    mutable StoveIcons m_Icons;
    int m_Burning = 0;
};

// Gives each test a kitchen: object types, meals, a loaded save and a scene. The meal factory, the
// current scene, the tweaks and the mounted file systems are global, so what is set here has to be
// undone in TearDown.
class MapObjectMealsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AnimData3D::ClearCache();
        m_Factory = std::make_unique<ObjectFactory>();
        ASSERT_TRUE(test::LoadPublishedObjectTypes(*m_Factory, "/published"));
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_FIXTURES_DIR "/kitchen", "/kitchen");
        m_Meals.AddDatabase(CString("/published/data/meals.sb"));
        // Added to the published meals in the same factory, so a test can use meals from both.
        m_Meals.AddDatabase(CString("/kitchen/data/meals.sb"));
        // Points at a fixture member, so TearDown has to null it before the fixture is destroyed.
        MealFactory::m_Instance = &m_Meals;
        m_Save = std::make_shared<SaveGame>(VFS::GetVFS()->OpenInputStream(CString("/published/savegames/default.sb")));
        ASSERT_TRUE(m_Save->IsLoaded());
        m_Engine.SetSaveGame(m_Save);
        m_Pyromaniac = Tweaks::PYROMANIAC;
        m_Platinum = Tweaks::PLATINUM_MOOD_ACTION_XP_MODIFIER;
        // Fixed here so that the expected sums do not hang on the tuning data.
        Tweaks::PLATINUM_MOOD_ACTION_XP_MODIFIER = 1.5f;
    }
    void TearDown() override
    {
        Tweaks::PYROMANIAC = m_Pyromaniac;
        Tweaks::PLATINUM_MOOD_ACTION_XP_MODIFIER = m_Platinum;
        // Objects are released first, while the meal factory and the save are still in place.
        m_Objects.clear();
        MealFactory::m_Instance = nullptr;
        m_Engine.SetSaveGame(nullptr);
        VFS::GetVFS()->Clear();
        AnimData3D::ClearCache();
    }

    // The record is set before Init so that Init finds the saved state; a stove saved burning is
    // on fire as soon as this returns. The pointer is owned by m_Objects and is valid until that
    // list is cleared.
    StoveObject* Create(const char* type, const serialization::Object& record)
    {
        qf::Ref<StoveObject> object = new StoveObject();
        object->SetRecord(ObjectRecord(record));
        object->Init(Symbol(type), Point3(80.0f, 0.0f, 112.0f), 0, Symbol("stove_1"));
        m_Objects.push_back(object);
        return object.get();
    }
    // A fresh record in the save's database gives the persistent values somewhere to be kept.
    StoveObject* Create(const char* type) { return Create(type, m_Save->GetDatabase().CreateObject()); }

    qf::m3g::ObjectCache m_Cache;
    test::CacheApplication m_Application { &m_Cache };
    std::unique_ptr<ObjectFactory> m_Factory;
    MealFactory m_Meals;
    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save;
    StoveScene m_Scene;
    // Declared after m_Scene and so destroyed before it, since objects report to the current
    // scene.
    std::vector<qf::Ref<StoveObject>> m_Objects;
    bool m_Pyromaniac = false;
    float m_Platinum = 0.0f;
};

// A cooked meal's tap: sold for its reward and experience (the platinum
// bonus once), or burnt for nothing; always reset afterwards.
TEST_F(MapObjectMealsTest, MealReadyTapSellsOrBurnsByFireRiskAndPyromaniac)
{
    // The fire question is asked only where m_AskFire is set, because a stove keeps the answer and
    // its sale acts on it. The cake has a fire risk, so its row leaves the question out and
    // expects a plain sale.
    struct Case {
        const char* m_What;
        const char* m_Meal;
        bool m_Pyromaniac;
        bool m_Platinum;
        bool m_AskFire;
        bool m_CanFire;
        bool m_Burns;
        int m_Money;
        int m_Bakes;
    };
    // The salad sells for 15; with the platinum modifier 15 * 1.5 = 22.5, truncated to 22.
    const Case cases[] = {
        { "safe meal sells", kSalad, false, false, true, false, false, 15, 0 },
        { "safe meal under PYROMANIAC burns", kSalad, true, false, true, true, true, 0, 0 },
        { "platinum mood: reward times the modifier", kSalad, false, true, true, false, false, 22, 0 },
        { "birthday cake sells and bakes one", kCake, false, false, false, true, false, 25, 1 },
        { "unknown meal gives nothing", "OBJECT_MEAL_NOT_IN_DATA", false, false, false, false, false, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        Tweaks::PYROMANIAC = c.m_Pyromaniac;
        StoveObject* stove = Create(kStove);
        stove->SetMealPersistence(Symbol(c.m_Meal), c.m_Platinum);
        stove->SetMealCooked(Symbol(c.m_Meal));
        EXPECT_EQ(stove->StoveCanStartFire(), c.m_CanFire);
        if (c.m_AskFire) {
            EXPECT_EQ(stove->StoveWillStartFire(), c.m_Burns);
        }
        // Rows share one save and its money adds up, so each row is checked by difference.
        const int money = m_Save->GetMoney();
        const int cakes = m_Save->GetInventory().GetQuantity(Symbol("OBJECT_MEAL_BIRTHDAYCAKE_BAKED"));
        stove->SellMealFromStove();
        EXPECT_EQ(m_Save->GetMoney() - money, c.m_Money);
        EXPECT_EQ(m_Save->GetInventory().GetQuantity(Symbol("OBJECT_MEAL_BIRTHDAYCAKE_BAKED")) - cakes, c.m_Bakes);
        EXPECT_EQ(stove->GetPersistentValue("burning", false), c.m_Burns);
        EXPECT_EQ(stove->GetPersistentValue("meal_made", Symbol()), Symbol());
        EXPECT_EQ(stove->GetPersistentValue("meal_in_progress", Symbol()), Symbol());
        // The fallback is true, so this passes only if false was really stored, not if the value
        // is missing.
        EXPECT_FALSE(stove->GetPersistentValue("was_platinum", true)) << "the bonus is paid once";
        // Does nothing on the rows that sold. On the burning row it takes the stove off the
        // scene's count, which must end at 0.
        stove->PutOutFire();
        stove->Destroy();
    }
    EXPECT_EQ(m_Scene.m_Burning, 0);
}

// The sale shows the floating values at the stove; experience is truncated
// like the reward.
TEST_F(MapObjectMealsTest, SaleShowsMoneyAndExperienceOverTheStove)
{
    StoveObject* stove = Create(kStove);
    stove->SetMealPersistence(Symbol(kSalad), true);
    stove->SetMealCooked(Symbol(kSalad));
    // Drops the "meal ready" entry from cooking, so the list holds the sale's calls alone.
    m_Scene.m_Icons.m_Calls.clear();
    stove->SellMealFromStove();
    EXPECT_EQ(m_Scene.m_Icons.m_Calls, std::vector<std::string>({ "money 22", "xp 10", "removed" }));
}

// Only a burning object is put out: one that is not keeps its sound.
TEST_F(MapObjectMealsTest, PutOutFireOnlyWhenBurning)
{
    StoveObject* stove = Create(kStove);
    // On a stove that does not burn this must return early: no "stop" in the log, and the count
    // stays at 0 instead of going to -1.
    stove->PutOutFire();
    EXPECT_TRUE(stove->m_Sounds.empty());
    EXPECT_EQ(m_Scene.m_Burning, 0);

    stove->StartFire();
    EXPECT_EQ(stove->m_Sounds, std::vector<std::string>({ "play SOUND_OBJECTS_OVENONFIRE" }));
    EXPECT_TRUE(stove->IsOnFire());
    EXPECT_EQ(m_Scene.m_Burning, 1);
    stove->PutOutFire();
    EXPECT_EQ(stove->m_Sounds.back(), "stop");
    // True as the fallback proves that the value was written and not just absent.
    EXPECT_FALSE(stove->GetPersistentValue("burning", true));
    EXPECT_EQ(m_Scene.m_Burning, 0);
}

// Putting a meal on: the first one with a fire risk explains the risk, once;
// after that (or for a safe meal) the consumables-refund check runs once.
TEST_F(MapObjectMealsTest, TheFirstRiskyMealExplainsTheFireOnce)
{
    // One stove and one save serve all the rows, so the tutorial flags left by a row are the
    // starting point of the next and the row order matters.
    StoveObject* stove = Create(kStove);
    const Symbol riskTutorial("TUTORIAL_MEAL_FIRE");
    const Symbol refundCheck("CONSUMABLE_REFUND");
    struct Case {
        const char* m_What;
        const char* m_Meal;
        const char* m_Title; // null: no box
        bool m_RiskToldAfter;
        bool m_RefundCheckedAfter;
    };
    // The salad has no risk and takes the refund branch, which shows no box with this save. The
    // cake then takes the risk branch and shows its title. By the third row both flags are set, so
    // neither branch has anything to do.
    const Case cases[] = {
        { "a safe meal first: the refund check", kSalad, nullptr, false, true },
        { "the first risky meal", kCake, "STRING_FIRST_RISKREWARD_BAKED_GOOD_TITLE", true, true },
        { "a risky meal again", kCake, nullptr, true, true },
    };
    {
        MessageBoxTestApplication boxes;
        ASSERT_FALSE(m_Save->IsTutorialDisabled(riskTutorial));
        ASSERT_FALSE(m_Save->IsTutorialDisabled(refundCheck));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.m_What);
            // Leaves only this row's boxes to be counted.
            boxes.ClearBoxes();
            stove->SetMealPersistence(Symbol(c.m_Meal), false);
            EXPECT_EQ(stove->GetPersistentValue("meal_in_progress", Symbol()), Symbol(c.m_Meal));
            const auto shown = boxes.Boxes();
            ASSERT_EQ(shown.size(), c.m_Title != nullptr ? 1u : 0u);
            if (c.m_Title != nullptr) {
                EXPECT_EQ(MessageBoxTestApplication::TextID(*shown.front(), "TITLE"), Symbol(c.m_Title));
            }
            EXPECT_EQ(m_Save->IsTutorialDisabled(riskTutorial), c.m_RiskToldAfter);
            EXPECT_EQ(m_Save->IsTutorialDisabled(refundCheck), c.m_RefundCheckedAfter);
        }
        boxes.ClearBoxes();
    }
    // The block's own application is gone by now, so the fixture's is registered again for what
    // still runs, teardown included.
    RegisterApplication(&m_Application);
}

// A stove saved with a meal waiting and one saved burning, written as the
// save file's database and loaded again: the meal is still waiting and the
// fire starts again.
TEST_F(MapObjectMealsTest, SavedMealAndFireComeBackAfterReload)
{
    serialization::Object waiting = m_Save->GetDatabase().CreateObject();
    serialization::Object burning = m_Save->GetDatabase().CreateObject();
    // Hung on the root under a name, so that the same record can be found in the reloaded save.
    m_Save->GetRoot().Set("test_waiting_stove", waiting);
    m_Save->GetRoot().Set("test_burning_stove", burning);
    StoveObject* first = Create(kStove, waiting);
    first->SetMealPersistence(Symbol(kSalad), true);
    first->SetMealCooked(Symbol(kSalad));
    StoveObject* second = Create(kStove, burning);
    second->StartFire();

    MemoryBuffer buffer;
    {
        MemoryBufferStream out(buffer);
        // Written while the fire still burns and the meal still waits; the objects are destroyed
        // only afterwards.
        ASSERT_TRUE(m_Save->GetDatabase().Save(out));
    }
    first->Destroy();
    second->Destroy();
    // Releases the objects; first and second must not be used from here on.
    m_Objects.clear();
    EXPECT_EQ(m_Scene.m_Burning, 0) << "a destroyed object leaves the burning list";
    // Persistent values sit in the record's "state" object. The empty object and false as
    // fallbacks make a lost record fail the check.
    EXPECT_TRUE(burning.Get<serialization::Object>("state", serialization::Object()).Get<bool>("burning", false))
        << "and keeps burning in its save";
    auto reloaded = std::make_shared<SaveGame>(std::make_unique<MemoryBufferStream>(buffer));
    ASSERT_TRUE(reloaded->IsLoaded());
    m_Save = reloaded;
    // The engine has to serve the new save before stoves are created from its records, since the
    // sale below is checked against its money.
    m_Engine.SetSaveGame(reloaded);

    StoveObject* stove = Create(kStove, reloaded->GetRoot().GetObject("test_waiting_stove"));
    EXPECT_EQ(stove->GetPersistentValue("meal_made", Symbol()), Symbol(kSalad));
    EXPECT_TRUE(stove->GetPersistentValue("was_platinum", false));
    EXPECT_FALSE(stove->IsOnFire());
    StoveObject* fire = Create(kStove, reloaded->GetRoot().GetObject("test_burning_stove"));
    EXPECT_TRUE(fire->IsOnFire());
    // The count was 0 before the reload, so this 1 comes from the reloaded stove starting its fire
    // again.
    EXPECT_EQ(m_Scene.m_Burning, 1);
    const int money = reloaded->GetMoney();
    stove->SellMealFromStove();
    // 22 rather than 15 shows that the platinum flag came through the save along with the meal.
    EXPECT_EQ(reloaded->GetMoney() - money, 22);
    fire->PutOutFire();
}

// The stove keeps the fire decision its meal-ready icon takes and acts on it
// at the sale, and forgets it with its meal; any other object decides too,
// but only forgets its meal: it neither sells nor burns.
TEST_F(MapObjectMealsTest, OnlyTheStoveKeepsTheFireDecisionForItsSale)
{
    struct Case {
        const char* m_Type;
        bool m_Stove;
        bool m_ResetBetween;
        bool m_Burns;
        int m_Money;
    };
    // The first stove burns by its kept decision and earns nothing. The second loses the decision
    // in the reset and sells for 15. The lamp has no StoveBehaviour, so it neither burns nor
    // earns.
    const Case cases[] = {
        { kStove, true, false, true, 0 },
        { kStove, true, true, false, 15 },
        { "OBJECT_LAMP_FLOOR", false, false, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.m_Type) + (c.m_ResetBetween ? " reset between" : ""));
        StoveObject* object = Create(c.m_Type);
        ASSERT_EQ(object->GetBehaviour<StoveBehaviour>() != nullptr, c.m_Stove);
        object->SetMealPersistence(Symbol(kSalad), false);
        object->SetMealCooked(Symbol(kSalad));
        // On for the decision only and off again before the sale. The salad has no risk of its
        // own, so a fire at the sale can come only from the kept decision.
        Tweaks::PYROMANIAC = true;
        EXPECT_TRUE(object->StoveWillStartFire());
        Tweaks::PYROMANIAC = false;
        if (c.m_Stove) {
            EXPECT_TRUE(object->GetBehaviour<StoveBehaviour>()->IsFireNext());
        }
        if (c.m_ResetBetween) {
            object->ResetMealPersistence();
            EXPECT_FALSE(object->GetBehaviour<StoveBehaviour>()->IsFireNext());
            // The reset cleared the meal too, so it is cooked again to leave something to sell.
            object->SetMealCooked(Symbol(kSalad));
        }
        const int money = m_Save->GetMoney();
        object->SellMealFromStove();
        EXPECT_EQ(object->IsOnFire(), c.m_Burns);
        EXPECT_EQ(m_Save->GetMoney() - money, c.m_Money);
        EXPECT_EQ(object->GetPersistentValue("meal_made", Symbol()), Symbol());
        object->PutOutFire();
        object->Destroy();
    }
    EXPECT_EQ(m_Scene.m_Burning, 0);
}

} // namespace
} // namespace qf::app
