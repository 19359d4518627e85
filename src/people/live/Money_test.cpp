// What a person earns and spends for the player: the three currencies with
// their telemetry and floating values, treasure and its prize dialog, the
// cupcake, consumable purchases, the costs of actions, hobby skill gains and
// the celebration after an action.
#include "RecordingNotificationDirector.h"
#include "people/live/ZebObject.h"

#include "MessageBoxTestSupport.h"
#include "RecordingSoundManager.h"
#include "TestAppEngine.h"
#include "TestSupport.h"
#include "data/DataTableTestSupport.h"
#include "data/DigReward.h"
#include "data/Meal.h"
#include "data/MealFactory.h"
#include "goals/Hobby.h"
#include "goals/ui/ThumbnailRewardDialog.h"
#include "maz/MAZDescription.h"
#include "notifications/ui/GameLayer.h"
#include "people/live/PeopleTestLot.h"
#include "people/live/ValueEffectsTestSupport.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "qf/serialization/Enum.h"
#include "savegame/BuffFactory.h"
#include "savegame/CareerFactory.h"
#include "savegame/CareerTestSupport.h"
#include "savegame/NeedsTestSupport.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/Tweaks.h"
#include "worldview/ui/IconLayer.h"
#include "zorb/LogTelemetry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using test::PeopleTestActions;

// Fixture shared by every test here. SetUp ties a temporary directory to the virtual path
// /published, opens the test app on the lot's scene, sets the home ingredient fee and loads the
// object types. Derived fixtures call Money::SetUp first and then Ship their own tables, because
// Ship writes below m_Root, which is set there. A test adds its own actions to m_Actions before
// installing them in m_Factory.
class Money : public test::PeopleTestLot, protected test::ValueTestApp {
protected:
    void SetUp() override
    {
        test::PeopleTestLot::SetUp();
        m_Root = zt::MakeTempDir("money");
        std::filesystem::create_directories(m_Root + "/data");
        // The file system is shared by the whole process, so mounts left by an earlier test are
        // dropped first. After the mount, a path such as /published/data/buffs.sb leads to
        // m_Root/data/buffs.sb.
        VFS::GetVFS()->Clear();
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(m_Root.c_str()), "/published");
        OpenApp(m_Scene);
        m_Save->EnableMetascore(true);
        // The fee is a global tweak. Its old value is kept so that TearDown can put it back,
        // otherwise later tests in the same process would see halved prices.
        m_FeeBefore = Tweaks::BUY_INGREDIENTS_FROM_HOME_FEE;
        Tweaks::BUY_INGREDIENTS_FROM_HOME_FEE = 0.5f;
        LoadObjectTypes();
        PeopleTestActions::AddPhase(m_Actions.Add("ACTION_IDLE", {"Idle"}), "PHASE_IDLE");
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the tweak first, then the app, then the mount, and the lot last
        // because SetUp brought it up first.
        Tweaks::BUY_INGREDIENTS_FROM_HOME_FEE = m_FeeBefore;
        CloseApp();
        VFS::GetVFS()->Clear();
        test::PeopleTestLot::TearDown();
    }

    // Writes a table as data/<name>.sb, where it can be read back as /published/data/<name>.sb. A
    // failed ASSERT returns from this method alone, so the caller still runs on, with the failure
    // recorded.
    void Ship(const char* name, serialization::Database& database) const
    {
        const std::string image = test::DatabaseImage(database);
        ASSERT_FALSE(image.empty());
        ASSERT_TRUE(zt::WriteFile(m_Root + "/data/" + name + ".sb", image));
    }

    // People, pets and the priced things they buy.
    void LoadObjectTypes()
    {
        // The second argument names the parent type. Tables keyed by a parent, such as the needs
        // under OBJECT_ABSTRACT_ZEB, thereby reach OBJECT_ADULT too.
        test::ObjectsDatabaseBuilder types;
        types.AddType("OBJECT_ABSTRACT_ZEB");
        types.AddType("OBJECT_ADULT", "OBJECT_ABSTRACT_ZEB");
        types.AddType("OBJECT_INFANT", "OBJECT_ABSTRACT_ZEB");
        types.AddType("OBJECT_ABSTRACT_PET");
        types.AddType("OBJECT_ABSTRACT_DOG", "OBJECT_ABSTRACT_PET");
        types.AddType("OBJECT_TEST_DOG", "OBJECT_ABSTRACT_DOG");
        types.AddType("OBJECT_ABSTRACT_CAT", "OBJECT_ABSTRACT_PET");
        types.AddType("OBJECT_TEST_CAT", "OBJECT_ABSTRACT_CAT");
        types.AddType("OBJECT_TEST_CHEST").Set<int32_t>("quality", 2);
        types.AddType("OBJECT_BOX");
        // A type carries its price in one of two fields, and that field decides which currency
        // pays for it. OBJECT_TEST_PRIZE below has neither and so is free. The seed and the soup
        // have odd prices so that the fee of 0.5 leaves a fraction, which shows how costs are
        // rounded.
        types.AddType("OBJECT_TEST_SODA").Set<int32_t>("buy_price_zebcoins", 5);
        types.AddType("OBJECT_TEST_TONIC").Set<int32_t>("buy_price_lsp", 3);
        types.AddType("OBJECT_TEST_SEED").Set<int32_t>("buy_price_zebcoins", 25);
        types.AddType("OBJECT_TEST_RING").Set<int32_t>("buy_price_zebcoins", 40);
        types.AddType("OBJECT_MEAL_TEST_SOUP").Set<int32_t>("buy_price_zebcoins", 9);
        types.AddType("OBJECT_TEST_PRIZE");
        ASSERT_TRUE(zt::WriteFile(m_Root + "/data/objects.sb", types.Image()));
        // Loaded by its real path in the temporary directory, with an "@" in front, and not
        // through the /published mount.
        ASSERT_TRUE(m_Types.GetObjectsDatabase().Reload(CString(("@" + m_Root + "/data/objects.sb").c_str())));
        serialization::Database meals;
        // The soup is the single meal known to m_Meals. The seed has a price but no meal entry,
        // which the cost test relies on for its meal that costs nothing.
        meals.GetRoot().Set("object_id", Symbol("OBJECT_MEAL_TEST_SOUP"));
        m_Meals.AddMeal(meals.GetRoot());
    }

    // Stands a person or pet on tile (4, 4, 0). A second reference stays in m_Keep, so the object
    // outlives a loop pass or a call chained onto the result. Without a record the person has
    // neither hobbies nor needs to look up, so tests of those pass one in.
    qf::Ref<ZebObject> Make(const char* id, const char* type = "OBJECT_ADULT", std::shared_ptr<ZebRecord> record = nullptr,
                            bool active = true)
    {
        qf::Ref<ZebObject> person = MakePerson(id, Tile(4, 4, 0), active, std::move(record), type);
        m_Keep.push_back(person);
        return person;
    }
    // Gives the least a record needs here: an id, an adult age and an empty hobby list. Each call
    // makes a new object in the shared m_Records, so changes to one record do not show in the
    // next, although the id is the same.
    std::shared_ptr<ZebRecord> MakeRecord()
    {
        serialization::Object zeb = m_Records->CreateObject();
        zeb.Set("zebid", Symbol("ZEB_TEST_MONEY"));
        zeb.GetOrCreateObject("event_extra").GetOrCreateObject("maz_description").Set("age", MAZDescription::AgeAdult);
        zeb.GetOrCreateArray("hobbies", serialization::FieldType(serialization::TYPE_OBJECT, 0), 0);
        return std::make_shared<ZebRecord>(nullptr, m_Records, zeb);
    }

    float m_FeeBefore = 0.0f;
    ObjectFactory m_Types;
    PeopleTestActions m_Actions;
    ActionFactory m_Factory;
    // Held by shared pointer because each ZebRecord is handed the database along with the object
    // that lives in it.
    std::shared_ptr<serialization::Database> m_Records = std::make_shared<serialization::Database>();
    std::string m_Root;
};

// ---- The three currencies ----

TEST_F(Money, EachCurrencyChangesTheSaveWithTelemetryOnlyForAReasonAndFloatsOverAnActivePerson)
{
    enum Kind { kZebcoins, kLifestylePoints, kXP };
    struct Case {
        const char* what;
        Kind kind;
        int amount;
        const wchar_t* reason;  // null: none (an empty text for the first two)
        const char* type;
        bool active;
        // The balance expected after the call, counted from the 100 that each case starts with.
        int after;
        // Whether a telemetry text with the reason is heard. It is false for an amount of 0, for a
        // missing reason and for a pet's experience.
        bool telemetry;
        // The floating values in order, as kind and signed amount. Empty where the person is not
        // active, where no Zebcoins change hands and where negative experience is ignored; a
        // change of 0 lifestyle points still gives an entry.
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"Zebcoins earned", kZebcoins, 7, L"why", "OBJECT_ADULT", true, 107, true, {"money:7"}},
        {"Zebcoins spent", kZebcoins, -7, L"why", "OBJECT_ADULT", true, 93, true, {"money:-7"}},
        {"no Zebcoins change nothing and show nothing", kZebcoins, 0, L"why", "OBJECT_ADULT", true, 100, false, {}},
        {"Zebcoins without a reason", kZebcoins, 7, nullptr, "OBJECT_ADULT", true, 107, false, {"money:7"}},
        {"away from the lot nothing floats", kZebcoins, 7, L"why", "OBJECT_ADULT", false, 107, true, {}},
        {"lifestyle points spent", kLifestylePoints, -4, L"why", "OBJECT_ADULT", true, 96, true, {"lsp:-4"}},
        {"no lifestyle points still float", kLifestylePoints, 0, L"why", "OBJECT_ADULT", true, 100, false,
         {"lsp:0"}},
        {"lifestyle points without a reason", kLifestylePoints, 4, nullptr, "OBJECT_ADULT", true, 104, false,
         {"lsp:4"}},
        {"experience", kXP, 6, L"why", "OBJECT_ADULT", true, 106, true, {"xp:6"}},
        {"negative experience is ignored", kXP, -6, L"why", "OBJECT_ADULT", true, 100, false, {}},
        {"experience without a reason", kXP, 6, nullptr, "OBJECT_ADULT", true, 106, false, {"xp:6"}},
        {"a pet's experience has no telemetry", kXP, 6, L"why", "OBJECT_TEST_DOG", true, 106, false, {"xp:6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_Icons->m_Shown.clear();
        m_Save->SetMoney(100);
        m_Save->SetLifestylePoints(100);
        // Experience is brought to 100 by adding the difference, since it is changed by an amount
        // here and not set outright. After a case that ended at 106 the step is -6, which this
        // call applies although AdjustXP on a person ignores negative amounts.
        m_Save->AdjustMetascoreXPNoTelemetry(100 - m_Save->GetMetascoreXP());
        qf::Ref<ZebObject> person = Make("zeb_money", c.type, nullptr, c.active);
        const std::wstring reason = c.reason ? c.reason : L"";
        // Created after the balances are reset, so that what it records belongs to the adjustment
        // under test.
        test::TelemetryTextRecorder telemetry;
        switch (c.kind) {
        case kZebcoins:
            person->AdjustZebcoins(c.amount, reason);
            EXPECT_EQ(m_Save->GetMoney(), c.after);
            break;
        case kLifestylePoints:
            person->AdjustLifestylePoints(c.amount, reason);
            EXPECT_EQ(m_Save->GetLifestylePoints(), c.after);
            break;
        case kXP:
            person->AdjustXP(c.amount, c.reason ? &reason : nullptr);
            EXPECT_EQ(m_Save->GetMetascoreXP(), c.after);
            break;
        }
        EXPECT_EQ(telemetry.Heard(L"why"), c.telemetry);
        // Not hearing "why" would also be true if some other text had been sent. Without a reason
        // the check is therefore stricter: nothing may be sent at all.
        if (!c.reason) {
            EXPECT_TRUE(telemetry.Silent());
        }
        EXPECT_EQ(m_Icons->m_Shown, c.shown);
    }
}

// ---- Treasure ----

class MoneyTreasure : public Money {
protected:
    // A treasure table whose entry for each type gives one reward.
    struct Reward {
        // The type the table is searched by: the pet's own type when a pet digs, the target's type
        // when a person finds something.
        const char* type;
        const char* award;  // a name of AwardType
        int amount;
        // The object type to hand out for an "Object" award, with amount as its quantity. Null for
        // the currencies, and then the field is left out of the record.
        const char* awardId;
    };
    // Writes the table and puts a DigReward of this fixture in place of the global instance. Call
    // it after SetUp and once per test: a second call would take the fixture's own earlier
    // instance for the one to restore.
    void ShipTreasure(std::initializer_list<Reward> rewards)
    {
        serialization::Database database;
        serialization::Array names =
            database.CreateArray(serialization::FieldType(serialization::TYPE_STRING, 0), 5);
        const char* const kinds[] = {"None", "Zebcoins", "Lifepoints", "XP", "Object"};
        for (int i = 0; i < 5; ++i)
            names.Set(i, kinds[i]);
        // The enum has to exist before the records are filled, because each award_type is stored
        // as a value of this enum, together with the enum's index.
        serialization::Enum awardTypes = database.CreateEnumWithArray("AwardType", names.GetObjectIndex());
        serialization::Array array = test::MakeRecords(database.GetRoot(), "treasureArray", int(rewards.size()));
        int index = 0;
        for (const Reward& reward : rewards) {
            serialization::Object record = array.GetOrCreateObject(index++);
            record.Set("objectType", reward.type);
            record.Set("frequency_secs", 60);
            record.Set("timeout_secs", 60);
            // One chance per record leaves nothing to luck, so the tests can expect exact amounts.
            serialization::Object chance = test::MakeRecords(record, "chances", 1).GetOrCreateObject(0);
            chance.Set("chance", 1);
            chance.Set("award", reward.amount);
            if (reward.awardId)
                chance.Set("awardid", reward.awardId);
            chance.Set("award_type", awardTypes.GetValue(reward.award),
                       serialization::FieldType(serialization::TYPE_ENUM, awardTypes.GetIndex()));
        }
        // The table is shipped before DigReward is created, so it is in place whenever the rewards
        // come to be read.
        Ship("treasure", database);
        m_Rewards = std::make_unique<DigReward>();
        m_RewardsBefore = DigReward::m_Instance;
        DigReward::m_Instance = m_Rewards.get();
    }
    void TearDown() override
    {
        // Restores the instance if ShipTreasure ran. Without the check, a test that never shipped
        // a table would overwrite the global with the null in m_RewardsBefore. The pointer is put
        // back while m_Rewards is still alive, so it does not dangle.
        if (m_Rewards)
            DigReward::m_Instance = m_RewardsBefore;
        Money::TearDown();
    }

    std::unique_ptr<DigReward> m_Rewards;
    DigReward* m_RewardsBefore = nullptr;
};

// Runs in two parts whose order matters. The first dig pays the tutorial's lifestyle points in
// place of the dog's 30 Zebcoins and disables the tutorial in the save. The later finds are paid
// from the table because that mark is already set.
TEST_F(MoneyTreasure, TheFirstTreasureIsTheTutorialsLifestylePointsAndLaterOnesNameTheirFinder)
{
    ShipTreasure({{"OBJECT_TEST_DOG", "Zebcoins", 30, nullptr},
                  {"OBJECT_TEST_CAT", "Zebcoins", 12, nullptr},
                  {"OBJECT_TEST_CHEST", "XP", 20, nullptr},
                  {"OBJECT_BOX", "Lifepoints", 3, nullptr}});
    m_Save->SetLifestylePoints(0);
    // A global tweak, so it is kept here and put back right after the award, before any result is
    // checked.
    const int tutorialBefore = Tweaks::DOG_DIG_TUTE_LP_COUNT;
    Tweaks::DOG_DIG_TUTE_LP_COUNT = 5;
    qf::Ref<ZebObject> dog = Make("zeb_dog", "OBJECT_TEST_DOG");
    // Any value but 0 would do: it lets the check below show that finding treasure resets the
    // timer.
    dog->m_RegularAutonomousActionTimer = 5000;
    {
        test::TelemetryTextRecorder telemetry;
        dog->AwardTreasure();
        Tweaks::DOG_DIG_TUTE_LP_COUNT = tutorialBefore;
        EXPECT_EQ(m_Save->GetLifestylePoints(), 5);
        EXPECT_TRUE(m_Save->IsTutorialDisabled(Symbol(EVENT_DOG_TUTE_REWARD)));
        EXPECT_TRUE(telemetry.Heard(L"Dog Treasure:5"));
        EXPECT_EQ(dog->m_RegularAutonomousActionTimer, 0);
        // The watchers are told in this order: a treasure found, lifestyle points found by this
        // type of finder, then lifestyle points found by anyone.
        EXPECT_EQ(m_Scene.m_MoneyWatched,
                  (std::vector<std::string>{"WATCHERTYPE_FINDTREASURE", "WATCHERTYPE_FINDTREASURE_LP:OBJECT_TEST_DOG",
                                            "WATCHERTYPE_FINDTREASURE_LP"}));
    }

    PeopleTestActions::AddPhase(m_Actions.Add("ACTION_TEST_OPEN"), "PHASE_IDLE");
    m_Actions.Install(m_Factory);
    const qf::Ref<MapObject> chest = Place("OBJECT_TEST_CHEST", m_Types.GetObjectType(Symbol("OBJECT_TEST_CHEST")),
                                           Tile(5, 4, 0));
    const qf::Ref<MapObject> box = Place("OBJECT_BOX", m_Types.GetObjectType(Symbol("OBJECT_BOX")), Tile(6, 4, 0));
    struct Case {
        const char* finder;
        // A plain pointer. The chest and box references above keep the objects alive through the
        // loop.
        MapObject* target;
        const wchar_t* reason;
        int money;
        int xp;
        int lifestylePoints;
    };
    // The target's type name gives its last four characters, or all of a
    // shorter one; a person finds by its target, a pet by its own type.
    const Case cases[] = {
        {"OBJECT_TEST_DOG", nullptr, L"Dog Treasure:30", 30, 0, 0},
        {"OBJECT_TEST_CAT", nullptr, L"Cat Treasure:12", 12, 0, 0},
        {"OBJECT_ADULT", chest.get(), L"HEST Treasure:20", 0, 20, 0},
        {"OBJECT_ADULT", box.get(), L"_BOX Treasure:3", 0, 0, 3},
    };
    // The expected texts come from the type names: OBJECT_TEST_CHEST ends in "HEST" and OBJECT_BOX
    // in "_BOX", while the pets are called Dog and Cat. The number after the colon is the amount
    // in the table, whatever the currency.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.finder);
        m_Save->SetMoney(0);
        m_Save->SetLifestylePoints(0);
        // Takes away whatever is there, which leaves 0. With all three balances at 0, the checks
        // after the award also show that the other two currencies were left alone.
        m_Save->AdjustMetascoreXPNoTelemetry(-m_Save->GetMetascoreXP());
        qf::Ref<ZebObject> finder = Make("zeb_finder", c.finder);
        // The treasure is looked up through the target of the finder's current action, so the
        // action has to be queued before AwardTreasure. Pets get a null target and are still paid,
        // by their own type.
        Queue(*finder, "ACTION_TEST_OPEN", c.target);
        test::TelemetryTextRecorder telemetry;
        finder->AwardTreasure();
        EXPECT_TRUE(telemetry.Heard(c.reason));
        EXPECT_EQ(m_Save->GetMoney(), c.money);
        EXPECT_EQ(m_Save->GetMetascoreXP(), c.xp);
        EXPECT_EQ(m_Save->GetLifestylePoints(), c.lifestylePoints);
    }
}

// The dog's prize is a known type and arrives with its quantity of 2. The cat's names no loaded
// type, so nothing is stored and no money is paid in its place, which is why the 10 Zebcoins are
// checked at the end.
TEST_F(MoneyTreasure, AnObjectFoundJoinsTheInventoryAndOneNamingNoTypeGivesNothing)
{
    ShipTreasure({{"OBJECT_TEST_DOG", "Object", 2, "OBJECT_TEST_PRIZE"},
                  {"OBJECT_TEST_CAT", "Object", 2, "OBJECT_TEST_NO_SUCH_PRIZE"}});
    // Marks the tutorial as done, so that the very first dig already goes to the table.
    m_Save->DisableTutorial(Symbol(EVENT_DOG_TUTE_REWARD));
    m_Save->SetMoney(10);
    Make("zeb_dog", "OBJECT_TEST_DOG")->AwardTreasure();
    Make("zeb_cat", "OBJECT_TEST_CAT")->AwardTreasure();
    EXPECT_EQ(m_Save->GetInventory().GetQuantity(Symbol("OBJECT_TEST_PRIZE")), 2);
    EXPECT_EQ(m_Save->GetInventory().GetQuantity(Symbol("OBJECT_TEST_NO_SUCH_PRIZE")), 0);
    EXPECT_EQ(m_Save->GetMoney(), 10);
}

TEST_F(MoneyTreasure, AnObjectFoundIsShownInTheMysteryPrizeDialog)
{
    // The shipped content has no layout for the dialog yet; a test one shows
    // what the dialog is made of.
    scene2d_new::layouts::LayoutTestLayouts layouts;
    // The widget class named in the layout decides which dialog is built. The cast at the end of
    // the test confirms that the notification really is of that class.
    layouts.AddLayout("_parallel_goals_prize_unlocked").Set("widget_class", "ThumbnailRewardDialog");
    ASSERT_TRUE(zt::WriteFile(m_Root + "/money_prize_layouts.sb",
                              scene2d_new::layouts::LayoutTestImage(layouts.GetDatabase())));
    // The layout has to be in the shared cache before the treasure is awarded, as the dialog is
    // built from it by name.
    scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts("/published/money_prize_layouts.sb", false);
    ShipTreasure({{"OBJECT_TEST_DOG", "Object", 3, "OBJECT_TEST_PRIZE"}});
    m_Save->DisableTutorial(Symbol(EVENT_DOG_TUTE_REWARD));
    Make("zeb_dog", "OBJECT_TEST_DOG")->AwardTreasure();
    EXPECT_EQ(m_Save->GetInventory().GetQuantity(Symbol("OBJECT_TEST_PRIZE")), 3);
    const auto& queue = Recorded(m_App.GetNotificationDirector()).GetQueue();
    // An ASSERT, because the lines below read the first entry and must not run on an empty queue.
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].m_Kind, "Notification");
    EXPECT_EQ(queue[0].m_Layout, "_parallel_goals_prize_unlocked");
    EXPECT_NE(std::dynamic_pointer_cast<ThumbnailRewardDialog>(queue[0].m_Notification), nullptr);
}

// ---- The cupcake ----

// The scene of a cupcake eater: the game events it completes.
class MoneyCupcakeScene final : public test::PeopleLotScene {
public:
    // Adds ":<id>" when a person is passed along. The cupcake test expects plain
    // "GOAL_USECUPCAKE", so it also checks that the goal is completed without naming a person.
    void CompleteEvent(const Symbol& event, ZebObject* zeb) override
    {
        m_Completed.push_back(std::string(event.c_str()) + (zeb ? ":" + std::string(zeb->GetID().c_str()) : ""));
    }
    std::vector<std::string> m_Completed;
};

// Two needs and one buff a person may hold, a cupcake of 10 lifestyle points
// for a mood of at most 0.5, and housebound at 0.2.
class MoneyCupcake : public Money {
protected:
    void SetUp() override
    {
        Money::SetUp();
        // These three tweaks and the buff factory below are global. The old values are kept for
        // TearDown, and the numbers set here are the limits that the cases of the test sit on or
        // just beside.
        m_CostBefore = Tweaks::CUPCAKE_LIFEPOINTS_COST;
        m_MaxMoodBefore = Tweaks::CUPCAKE_MAX_MOOD;
        m_HouseboundBefore = Tweaks::MOOD_HOUSEBOUND;
        Tweaks::CUPCAKE_LIFEPOINTS_COST = 10;
        Tweaks::CUPCAKE_MAX_MOOD = 0.5f;
        Tweaks::MOOD_HOUSEBOUND = 0.2f;
        serialization::Database motives;
        // Both needs are defined for the abstract person type and reach the adult through its
        // parent.
        test::FillMotiveTable(motives, 1.0f,
                              {{"MOTIVE_HUNGER", {{"OBJECT_ABSTRACT_ZEB", -0.01f}}},
                               {"MOTIVE_FUN", {{"OBJECT_ABSTRACT_ZEB", -0.01f}}}});
        Ship("motives", motives);
        m_Motives->ApplyDatabaseUpdate("/published/data/motives.sb");
        serialization::Database buffs;
        test::FillBuffTable(buffs, {{"BUFF_TEST_GLUM", "OBJECT_ABSTRACT_ZEB", ""}});
        Ship("buffs", buffs);
        m_Buffs.AddDatabase("/published/data/buffs.sb");
        // The fixture's factory takes the global place before any person is made, since Eater adds
        // a buff that has to be known by then.
        m_BuffsBefore = BuffFactory::m_Instance;
        BuffFactory::m_Instance = &m_Buffs;
        // The people of these tests belong to a second scene, which is given the same world as the
        // lot so that they can be placed on its tiles.
        m_CupcakeScene.m_World = &m_World;
        for (const char* action : {"ACTION_PERSONALITY", "ACTION_LEAVEAREA", "ACTION_TEST_CHORE"})
            PeopleTestActions::AddPhase(m_Actions.Add(action), "PHASE_COMPETE");
        m_Actions.Install(m_Factory);
        ZebObject::InstallPhaseSetup(nullptr);
    }
    void TearDown() override
    {
        // Has to happen before the fixture is destroyed, as m_Buffs goes with it and the global
        // would be left pointing at it.
        BuffFactory::m_Instance = m_BuffsBefore;
        Tweaks::CUPCAKE_LIFEPOINTS_COST = m_CostBefore;
        Tweaks::CUPCAKE_MAX_MOOD = m_MaxMoodBefore;
        Tweaks::MOOD_HOUSEBOUND = m_HouseboundBefore;
        Money::TearDown();
    }

    // An active adult whose two needs stand at `level`, feeling glum.
    qf::Ref<ZebObject> Eater(float level)
    {
        serialization::Object zeb = m_Records->CreateObject();
        zeb.Set("zebid", Symbol("ZEB_TEST_EATER"));
        zeb.Set("objectType", Symbol("OBJECT_ADULT"));
        const serialization::FieldType objects(serialization::TYPE_OBJECT, 0);
        serialization::Array needs = zeb.GetOrCreateArray("motives", objects, 2);
        const char* const names[] = {"MOTIVE_HUNGER", "MOTIVE_FUN"};
        for (int i = 0; i < 2; ++i) {
            serialization::Object need = m_Records->CreateObject();
            need.Set("motiveid", Symbol(names[i]));
            // Both needs get the same level, so the mood comes out at that level too. This is why
            // the cases can give a mood and pass it straight in.
            need.Set<float>("value", level);
            needs.Set(i, need);
        }
        zeb.GetOrCreateArray("buffs", objects, 0);
        auto record = std::make_shared<ZebRecord>(nullptr, m_Records, zeb);
        record->GetBuffKeeper().AddBuff(Symbol("BUFF_TEST_GLUM"));
        // Made by hand and not through Make, because the person must belong to m_CupcakeScene,
        // which records completed events.
        qf::Ref<ZebObject> person = new ZebObject(&m_CupcakeScene, record);
        StandPerson(*person, "ZEB_TEST_EATER", "OBJECT_ADULT", Tile(4, 4, 0));
        // Values float over an active person, so the -10 lifestyle points would not show without
        // this.
        person->m_Active = true;
        m_Keep.push_back(person);
        return person;
    }

    test::InstalledMotiveFactory m_Motives;
    BuffFactory m_Buffs;
    BuffFactory* m_BuffsBefore = nullptr;
    MoneyCupcakeScene m_CupcakeScene;
    int m_CostBefore = 0;
    float m_MaxMoodBefore = 0.0f;
    float m_HouseboundBefore = 0.0f;
};

// Eating sets both needs to 1.0, removes the buff, takes 10 points, sends telemetry, completes the
// goal and tells the watcher. A refusal must leave every one of these untouched, so the same
// checks run for both outcomes with the expectation switched by c.eaten.
TEST_F(MoneyCupcake, ACupcakeFillsEveryNeedForLifestylePointsWhileTheMoodIsLowEnough)
{
    struct Case {
        const char* what;
        int points;
        float mood;
        const char* running;  // null: idle
        bool eaten;
        const char* doingAfter;  // null: nothing
    };
    // The limits themselves are allowed: exactly 10 points and a mood of exactly 0.5 still buy a
    // cupcake, while 9 points or a mood of 0.6 do not. Housebound includes its limit as well, so
    // leaving fails at 0.2 and goes on at 0.3. The celebration, ACTION_PERSONALITY, appears when
    // the person is idle or when the leaving has failed.
    const Case cases[] = {
        {"a low mood, idle", 10, 0.4f, nullptr, true, "ACTION_PERSONALITY"},
        {"the highest mood allowed", 10, 0.5f, nullptr, true, "ACTION_PERSONALITY"},
        {"busy: no celebration", 25, 0.4f, "ACTION_TEST_CHORE", true, "ACTION_TEST_CHORE"},
        {"leaving while out of sorts goes on", 10, 0.3f, "ACTION_LEAVEAREA", true, "ACTION_LEAVEAREA"},
        {"too housebound to leave: the leaving fails", 10, 0.2f, "ACTION_LEAVEAREA", true, "ACTION_PERSONALITY"},
        {"one point short", 9, 0.4f, nullptr, false, nullptr},
        {"in too good a mood", 10, 0.6f, nullptr, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_Save->SetLifestylePoints(c.points);
        m_Icons->m_Shown.clear();
        m_CupcakeScene.m_MoneyWatched.clear();
        m_CupcakeScene.m_Completed.clear();
        qf::Ref<ZebObject> person = Eater(c.mood);
        if (c.running)
            QueueAtPhase(*person, c.running, nullptr, 0);
        ZebRecord& record = *person->GetZebRecord();
        // Asked before eating, because the cupcake itself changes the answer: with 10 points, none
        // are left afterwards.
        EXPECT_EQ(person->CanCupcake(), c.eaten);
        test::TelemetryTextRecorder telemetry;
        EXPECT_EQ(person->Cupcake(), c.eaten);
        const float mood = c.eaten ? 1.0f : c.mood;
        EXPECT_FLOAT_EQ(record.GetMotiveLevel(Symbol("MOTIVE_HUNGER")), mood);
        EXPECT_FLOAT_EQ(record.GetMotiveLevel(Symbol("MOTIVE_FUN")), mood);
        EXPECT_EQ(record.HasBuff(Symbol("BUFF_TEST_GLUM")), !c.eaten);
        EXPECT_EQ(m_Save->GetLifestylePoints(), c.eaten ? c.points - 10 : c.points);
        EXPECT_EQ(telemetry.Heard(L"Cupcake"), c.eaten);
        EXPECT_EQ(m_Icons->m_Shown, c.eaten ? std::vector<std::string>{"lsp:-10"} : std::vector<std::string>{});
        EXPECT_EQ(m_CupcakeScene.m_Completed,
                  c.eaten ? std::vector<std::string>{"GOAL_USECUPCAKE"} : std::vector<std::string>{});
        EXPECT_EQ(m_CupcakeScene.m_MoneyWatched,
                  c.eaten ? std::vector<std::string>{"WATCHERTYPE_CUPCAKE"} : std::vector<std::string>{});
        // An empty id means no action is running, which is what a refused cupcake leaves for an
        // idle person.
        EXPECT_STREQ(person->GetZebActionID().c_str(), c.doingAfter ? c.doingAfter : "");
    }
}

// ---- Consumables ----

TEST_F(Money, AConfirmedPurchaseIsPaidInZebcoinsElseLifestylePointsAndARefusedOneFailsAfterItsBox)
{
    // One action per item, for instance ACTION_TEST_BUY_OBJECT_TEST_SODA. The item stands in the
    // data of the purchase phase, which is where the purchase finds what is being bought.
    for (const char* item : {"OBJECT_TEST_SODA", "OBJECT_TEST_TONIC", "OBJECT_TEST_PRIZE"}) {
        serialization::Object action = m_Actions.Add((std::string("ACTION_TEST_BUY_") + item).c_str());
        PeopleTestActions::AddPhase(action, "PHASE_USECONSUMABLE").Set("object_type", Symbol(item));
        // Keeps running, so that a purchase that ends its phase shows here.
        PeopleTestActions::AddPhase(action, "PHASE_COMPETE");
    }
    m_Actions.Install(m_Factory);
    ZebObject::InstallPhaseSetup(nullptr);
    struct Case {
        const char* what;
        const char* item;
        bool confirmed;
        int money;
        int points;
        // Whether the purchase phase ends normally, so that the action moves on to its second
        // phase.
        bool ends;
        int moneyAfter;
        int pointsAfter;
        const char* boxTitle;  // null: no box
    };
    // The prices are 5 Zebcoins and 3 lifestyle points, so the first two cases pay exactly and the
    // next two are one short. With 4 Zebcoins the 10 lifestyle points stay untouched: the other
    // currency does not step in. Declining also fails the purchase but shows no box, since money
    // was not the cause.
    const Case cases[] = {
        {"paid in Zebcoins", "OBJECT_TEST_SODA", true, 5, 10, true, 0, 10, nullptr},
        {"paid in lifestyle points", "OBJECT_TEST_TONIC", true, 50, 3, true, 50, 0, nullptr},
        {"too few Zebcoins", "OBJECT_TEST_SODA", true, 4, 10, false, 4, 10, "STRING_NOT_ENOUGH_ZEBCOINS_TITLE"},
        {"too few lifestyle points", "OBJECT_TEST_TONIC", true, 50, 2, false, 50, 2, "STRING_NOT_ENOUGH_LSP_TITLE"},
        {"free", "OBJECT_TEST_PRIZE", true, 0, 0, true, 0, 0, nullptr},
        {"declined", "OBJECT_TEST_SODA", false, 5, 10, false, 5, 10, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_App.ClearBoxes();
        m_Save->SetMoney(c.money);
        m_Save->SetLifestylePoints(c.points);
        qf::Ref<ZebObject> person = Make("zeb_buyer");
        ActionData& entry = QueueAtPhase(*person, (std::string("ACTION_TEST_BUY_") + c.item).c_str(), nullptr, 0);
        const ActionData* running = &entry;
        person->ZebStateTransition(Symbol(ZEB_STATE_WAIT));
        person->BuyConsumableConfirmed(c.confirmed);
        // The first comparison has to come first: the entry is read through the pointer only while
        // it is still the current action, as a failed one may be gone from the queue. Being in
        // phase 1 is not enough either; the flag rules out an action that was cut short.
        const bool ended = person->GetCurrentActionData() == running && running->m_PhaseIndex == 1 &&
                           !person->GetRuntimeFlag(ZebObject::kRuntimeFlagEndedEarly);
        EXPECT_EQ(ended, c.ends);
        EXPECT_EQ(m_Save->GetMoney(), c.moneyAfter);
        EXPECT_EQ(m_Save->GetLifestylePoints(), c.pointsAfter);
        // An ASSERT, so that Boxes()[0] below is not read when the expected box is missing.
        ASSERT_EQ(m_App.Boxes().size(), c.boxTitle ? 1u : 0u);
        if (c.boxTitle) {
            EXPECT_EQ(MessageBoxTestApplication::TextID(*m_App.Boxes()[0], "TITLE"), Symbol(c.boxTitle));
        }
    }
}

// ---- Costs ----

TEST_F(Money, ActionsCostTheirArgumentsPriceAndEveryOtherActionNothing)
{
    for (const char* id : {"ACTION_PROPOSEMARRIAGE", "ACTION_PLANT", "ACTION_MAKEMEAL", "ACTION_TEST_OTHER"})
        PeopleTestActions::AddPhase(m_Actions.Add(id), "PHASE_IDLE");
    // The drink's price sits in the data of its second phase, PHASE_CHECKMONEY, so finding it
    // takes a look past the first phase.
    serialization::Object drink = m_Actions.Add("ACTION_CLUB_ORDERDRINK");
    PeopleTestActions::AddPhase(drink, "PHASE_IDLE");
    PeopleTestActions::PhaseExtra(PeopleTestActions::AddPhase(drink, "PHASE_CHECKMONEY"))
        .Set<int32_t>("zebcoin_price", 15);
    m_Actions.Install(m_Factory);
    struct Case {
        const char* action;
        const char* arg4;
        // Soups already in the inventory. With one at hand the meal costs nothing.
        int soupsHeld;
        int cost;
    };
    // The fee is 0.5: a seed of 25 costs trunc(12.5).
    const Case cases[] = {
        {"ACTION_PROPOSEMARRIAGE", "OBJECT_TEST_RING", 0, 40},
        {"ACTION_PROPOSEMARRIAGE", "OBJECT_TEST_NO_SUCH_RING", 0, 0},
        {"ACTION_PLANT", "OBJECT_TEST_SEED", 0, 12},
        {"ACTION_MAKEMEAL", "OBJECT_MEAL_TEST_SOUP", 0, 4},
        {"ACTION_MAKEMEAL", "OBJECT_MEAL_TEST_SOUP", 1, 0},
        {"ACTION_MAKEMEAL", "OBJECT_TEST_SEED", 0, 0},
        {"ACTION_CLUB_ORDERDRINK", "", 0, 15},
        {"ACTION_TEST_OTHER", "OBJECT_TEST_RING", 0, 0},
    };
    // The ring costs its full 40, since the fee does not apply to a proposal. The soup comes to 9
    // * 0.5 = 4.5 and is cut to 4. An unknown ring, a seed that is no meal and an action without a
    // price rule all give 0 and not an error, even when the argument itself has a price, as in the
    // last case.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.arg4);
        // Set for each case, because the inventory belongs to the save and would carry the soup
        // over into the next one.
        m_Save->GetInventory().SetQuantity(Symbol("OBJECT_MEAL_TEST_SOUP"), c.soupsHeld);
        qf::Ref<ZebObject> person = Make("zeb_payer");
        // The cost is worked out from the fourth argument of the queued action, so it has to be
        // set on the entry before the question is asked.
        Queue(*person, c.action).m_Arg4 = Symbol(c.arg4);
        EXPECT_EQ(person->GetZebcoanCostForAction(Symbol(c.action)), c.cost);
    }
    // A meal cooked from home also costs the lifestyle points of its type.
    const Meal* soup = m_Meals.GetMeal(Symbol("OBJECT_MEAL_TEST_SOUP"));
    // Starting at -1 shows that both results are written. The points come out as 0, because the
    // soup's type has no price in lifestyle points.
    int money = -1;
    int points = -1;
    m_Save->GetInventory().SetQuantity(Symbol("OBJECT_MEAL_TEST_SOUP"), 0);
    Make("zeb_cook")->GetMealCost(soup, money, points);
    EXPECT_EQ(money, 4);
    EXPECT_EQ(points, 0);
}

// ---- Hobbies ----

class MoneyHobby : public Money {
protected:
    void SetUp() override
    {
        Money::SetUp();
        test::CareerDatabase careers;
        serialization::Object hobby = careers.Add("HOBBY_TEST_KNIT", "HOBBY");
        // Three levels, each with a skill rate of 0.5, so a training amount counts for half of
        // itself as progress.
        for (int level = 0; level < 3; ++level)
            test::CareerDatabase::AddLevel(hobby, 0).Set("skill_rate", 0.5f);
        // Index 1 is the middle level, the one a promotion from level 0 reaches. It alone has an
        // unlock, with 50 Zebcoins and 8 experience as fallbacks.
        serialization::Object top = hobby.GetArray("levels").GetOrCreateObject(1);
        top.Set("unlock_event", Symbol("EVENT_TEST_KNIT_UNLOCK"));
        top.Set<int32_t>("unlock_zebcoins_fallback", 50);
        top.Set<int32_t>("unlock_xp_fallback", 8);
        Ship("careers", careers.GetDatabase());
        m_Careers = std::make_unique<CareerFactory>();
    }

    std::unique_ptr<CareerFactory> m_Careers;
};

// The steps build on each other: the second training starts from the progress of the first, and
// the payout needs the unlock which the second has set. Moving or dropping one changes the numbers
// after it.
TEST_F(MoneyHobby, TrainingAdvancesTheHobbyAndALevelGainedPaysItsFallbackOnceUnlocked)
{
    std::shared_ptr<ZebRecord> record = MakeRecord();
    qf::Ref<ZebObject> person = Make("zeb_knitter", "OBJECT_ADULT", record);
    // Set to a value other than 0 to show that training clears it. It does not enter this gain:
    // 1.2 * 0.5 gives 0.6, and not three times that.
    record->SetSkillRateFactor(3.0f);
    m_Save->SetMoney(0);

    person->HandleHobbySkillIncrease(Symbol("HOBBY_TEST_KNIT"), 1.2f);
    EXPECT_EQ(record->GetCurrentHobby().GetID(), Symbol("HOBBY_TEST_KNIT"));
    EXPECT_FLOAT_EQ(record->GetCurrentHobby().GetProgress(), 0.6f);
    EXPECT_EQ(record->GetCurrentHobby().GetCurrentLevel(), 0);
    EXPECT_FLOAT_EQ(record->GetSkillRateFactor(), 0.0f);
    EXPECT_EQ(m_Icons->m_Shown, std::vector<std::string>{"skill:0.60"});

    // The first promotion to a level with an unlock only sets the unlock.
    person->HandleHobbySkillIncrease(Symbol("HOBBY_TEST_KNIT"), 1.0f);
    // 0.6 plus 1.0 * 0.5 makes 1.1, which passes 1 and promotes. The 0.1 left over is dropped, so
    // progress starts again from 0.
    EXPECT_EQ(record->GetCurrentHobby().GetCurrentLevel(), 1);
    EXPECT_FLOAT_EQ(record->GetCurrentHobby().GetProgress(), 0.0f);
    EXPECT_EQ(m_Save->GetMoney(), 0);

    // Once it is set, reaching that level again pays the fallbacks.
    record->GetCurrentHobby().ApplyState({Symbol("HOBBY_TEST_KNIT"), 0, 0.9f, false});
    // From level 0 at 0.9 this adds 0.5 and passes 1 again. The level reached is the same as
    // before, but its unlock is now set, so the fallbacks are paid.
    person->HandleHobbySkillIncrease(Symbol("HOBBY_TEST_KNIT"), 1.0f);
    EXPECT_EQ(record->GetCurrentHobby().GetCurrentLevel(), 1);
    EXPECT_EQ(m_Save->GetMoney(), 50);
    // Experience is not reset between the two promotions, so a total of exactly 8 also shows that
    // the first one paid none.
    EXPECT_EQ(m_Save->GetMetascoreXP(), 8);

    // Nothing for no amount, nor for a hobby the data does not know.
    m_Icons->m_Shown.clear();
    person->HandleHobbySkillIncrease(Symbol("HOBBY_TEST_KNIT"), 0.0f);
    person->HandleHobbySkillIncrease(Symbol("HOBBY_TEST_GONE"), 5.0f);
    // Looking up the unknown hobby still gives an answer, at level 0 without progress, so the
    // failed training has left no trace in the record.
    EXPECT_EQ(record->GetHobby(Symbol("HOBBY_TEST_GONE")).GetCurrentLevel(), 0);
    EXPECT_FLOAT_EQ(record->GetHobby(Symbol("HOBBY_TEST_GONE")).GetProgress(), 0.0f);
    EXPECT_TRUE(m_Icons->m_Shown.empty());
}

// ---- Celebration ----

TEST_F(Money, ACompletedSignificantActionCelebratesUnlessCancelledOrThePersonCannot)
{
    PeopleTestActions::AddPhase(m_Actions.Add("ACTION_TEST_WORK"), "PHASE_IDLE");
    // The "Idle" tag is the one difference from ACTION_TEST_WORK, and it is what keeps this action
    // from being celebrated.
    PeopleTestActions::AddPhase(m_Actions.Add("ACTION_TEST_CHORE", {"Idle"}), "PHASE_IDLE");
    serialization::Object dance = m_Actions.Add("ACTION_TEST_DANCE");
    PeopleTestActions::AddPhase(dance, "PHASE_IDLE");
    PeopleTestActions::Extra(dance).Set("celebrate_action", Symbol("ACTION_TEST_BOW"));
    // Names ACTION_TEST_DANCE as its parent and sets no celebration itself, so the bow it gets in
    // the cases has to be inherited.
    PeopleTestActions::AddPhase(m_Actions.Add("ACTION_TEST_DANCE_SLOW", {}, "ACTION_TEST_DANCE"), "PHASE_IDLE");
    m_Actions.Install(m_Factory);
    const qf::Ref<MapObject> stage = Place("OBJECT_BOX", m_Types.GetObjectType(Symbol("OBJECT_BOX")), Tile(6, 6, 0));
    struct Case {
        const char* what;
        const char* type;
        const char* action;
        bool cancelled;
        const char* event;  // null: none
        const char* celebration;
        // Whether the celebration takes over the action's target. The action's own celebration
        // does; the general ones leave it null.
        bool targeted;
    };
    const Case cases[] = {
        {"completed", "OBJECT_ADULT", "ACTION_TEST_WORK", false, nullptr, "ACTION_COMPLETE", false},
        {"cancelled", "OBJECT_ADULT", "ACTION_TEST_WORK", true, nullptr, "", false},
        {"an idle action", "OBJECT_ADULT", "ACTION_TEST_CHORE", false, nullptr, "", false},
        {"a friendship made", "OBJECT_ADULT", "ACTION_TEST_WORK", false, "EVENT_RELATIONSHIP_CHANGED",
         "ACTION_PERSONALITY", false},
        {"an infant", "OBJECT_INFANT", "ACTION_TEST_WORK", false, nullptr, "", false},
        {"its own celebration, inherited", "OBJECT_ADULT", "ACTION_TEST_DANCE_SLOW", false, nullptr,
         "ACTION_TEST_BOW", true},
        {"never after a cancel", "OBJECT_ADULT", "ACTION_TEST_DANCE", true, nullptr, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // MakeRecord gives every person an adult age, the infant included. The infant case
        // therefore turns on the object type and not on the age in the record.
        qf::Ref<ZebObject> person = Make("zeb_dancer", c.type, MakeRecord());
        ActionData& entry = QueueAtPhase(*person, c.action, stage.get(), 0);
        // The event is put on the running entry before the question is asked. There it changes the
        // usual ACTION_COMPLETE into ACTION_PERSONALITY.
        if (c.event)
            entry.m_Events.push_back(Symbol(c.event));
        // Filled in by the call below. It starts as null, so a celebration without a target can be
        // told from one that passes the stage on.
        MapObject* target = nullptr;
        EXPECT_STREQ(person->GetActionCompleteCelebration(c.cancelled, target).c_str(), c.celebration);
        EXPECT_EQ(target, c.targeted ? stage.get() : nullptr);
    }
}

} // namespace
} // namespace qf::app
