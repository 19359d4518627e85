// Test support for the save migrations: old-save fixtures (zdb JSON beside
// the tests, built with zdb into the build tree), a save game over a fixture
// without initialisation, a fixture placed as the newest save generation, and
// the game data the migration steps read, as small test data sets.
#pragma once

#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/SaveGame.h"
#include "savegame/SaveGameMigration.h"
#include "savegame/SaveGameTestSupport.h"
#include "savegame/ScrambleKey.h"
#include "game/Random.h"
#include "game/Time.h"
#include "savegame/GoalFactory.h"
#include "savegame/GoalFactoryTestSupport.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/serialization/Database.h"
#include "symbols/UpdatableDatabase.h"
#include "worldgrid/Tile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace qf::app::test {

using zt::ScopedTimeZone;

// Fixture for the migration tests. SetUp swaps the global object and goal factories for ones built
// from small data sets, and TearDown puts the earlier ones back. A test then either opens a
// fixture with OpenWithoutInit and calls one step by hand, or places it with
// PlaceAsNewestGeneration and loads it through the save list, which runs the whole chain. The
// remaining helpers read the database afterwards, so that expectations can be written as ids,
// tiles and lists.
class SaveMigrationTest : public SaveGameTest {
public:
    // Every fixture's plain progress values (their files hold them scrambled
    // with the fixture's own synchronization value).
    static constexpr int32_t kFixtureLevel = 7;
    // ExpectFixtureProgress compares these with what the getters return. The one fixture without a
    // synchronization value, "v13sync0", is checked against reset values instead.
    static constexpr int32_t kFixtureXP = 1234;
    static constexpr int32_t kFixtureMoney = 56789;
    static constexpr int32_t kFixtureLifestylePoints = 321;
    static constexpr int32_t kFixtureCurrency3 = 0;

    // Every fixture file of the suite.
    static std::vector<std::string> AllFixtures()
    {
        // The chain test compares the length of this list with its case table, so a name added
        // here needs a row there too. The names are file names without the extension.
        return { "v01", "v02", "v03", "v04", "v05", "v06", "v07", "v08", "v20", "noversion", "v13sync0" };
    }

    void SetUp() override
    {
        // The base class comes first because the two install calls write their databases below
        // m_Root.
        SaveGameTest::SetUp();
        // A fixed seed makes whatever draws from Random repeat from run to run.
        Random::Seed(25);
        InstallObjectTypes();
        InstallGoals();
    }

    void TearDown() override
    {
        // Each global pointer is put back before the factory it pointed to is destroyed, so it is
        // not left dangling. The goal factory also goes before m_GoalData, the databases it was
        // fed from.
        GoalFactory::m_Instance = m_PreviousGoals;
        m_Goals.reset();
        m_GoalData.clear();
        ObjectFactory::m_Instance = m_PreviousObjects;
        m_Objects.reset();
        SaveGameTest::TearDown();
    }

    // The built fixture's path in the build tree.
    static std::string FixturePath(const std::string& name)
    {
        // The directory is a macro set by the build. "v01" gives the path of "v01.sb" inside it.
        return std::string(ZT_SAVEGAME_FIXTURE_DIR) + "/" + name + ".sb";
    }

    static std::string FixtureBytes(const std::string& name)
    {
        // A file that cannot be opened yields an empty string rather than an error, which is why
        // the callers test for emptiness. Binary mode keeps the bytes as they are.
        std::ifstream file(FixturePath(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    static std::shared_ptr<serialization::Database> LoadFixture(const std::string& name)
    {
        const std::string bytes = FixtureBytes(name);
        MemoryBufferStream stream(MemoryBuffer(bytes.data(), bytes.size()));
        // The bytes are a local that ends with this function, while the database is returned, so
        // it is loaded as a copy.
        auto database = std::make_shared<serialization::Database>(stream, serialization::Database::kLoadCopy);
        // EXPECT is used because ASSERT cannot be used in a function that returns a value. A
        // broken fixture is reported here by name, and the caller still receives the database.
        EXPECT_TRUE(!bytes.empty() && database->IsValid()) << name;
        return database;
    }

    // A save game over the fixture as it stands: no step has run.
    static std::unique_ptr<SaveGame> OpenWithoutInit(const std::string& name)
    {
        // The tag skips initialisation, so the stored version and layout are still the fixture's
        // own when a test calls its step.
        auto game = std::make_unique<SaveGame>(LoadFixture(name), SaveGame::WithoutInit {});
        EXPECT_TRUE(game->IsLoaded()) << name;
        return game;
    }

    // Writes the fixture's bytes as the newest generation of the save file.
    static void PlaceAsNewestGeneration(const std::string& name)
    {
        const std::string bytes = FixtureBytes(name);
        // A failed ASSERT ends only this helper, not the calling test, which then goes on with
        // whatever generation was the newest before.
        ASSERT_FALSE(bytes.empty()) << name;
        std::unique_ptr<generic::SafeSaveFile::OutputStream> writer = SaveGame::GetSafeSaveFile().StartWrite();
        ASSERT_NE(writer, nullptr);
        ASSERT_EQ(writer->Write(bytes.data(), int(bytes.size())), int(bytes.size()));
        // The error flag is read after Close, so a failure that shows up only while closing is
        // caught too.
        writer->Close();
        ASSERT_FALSE(writer->HadError());
    }

    // The triggers of the save with the key.
    static std::vector<ISaveGame::TriggerData> TriggersWithKey(const SaveGame& game, const char* key)
    {
        // Matches are returned as a list, not just the first one, so that tests can tell a missing
        // trigger (size 0) from one added twice (size 2).
        std::vector<ISaveGame::TriggerData> found;
        for (const ISaveGame::TriggerData& trigger : game.GetAllTriggers()) {
            if (trigger.m_Key == Symbol(key))
                found.push_back(trigger);
        }
        return found;
    }

    // The first element of the root array whose `key` is `id`, or an invalid object.
    static serialization::Object FindEntry(SaveGame& game, const char* array, const char* key, const char* id)
    {
        const serialization::Array entries = game.GetRoot().GetArray(array);
        // With duplicate ids the first entry wins, so this cannot show that an entry is unique.
        // Tests that care about that count the entries themselves.
        for (int i = 0; i < entries.Size(); ++i)
            if (entries.GetObject(i).GetSymbol(key) == Symbol(id))
                return entries.GetObject(i);
        return serialization::Object();
    }

    // An object record's place: "x", "y" and its state's "floor".
    static Tile PlaceOf(const serialization::Object& object)
    {
        // A missing coordinate reads as 99, which occurs in no expected tile. It therefore fails
        // the comparison instead of passing for a genuine 0.
        return Tile(object.Get<int32_t>("x", 99), object.Get<int32_t>("y", 99),
                    object.GetObject("state").Get<int32_t>("floor", 99));
    }

    // The "goalid"s of "goal_data"."goal_order".
    static std::vector<std::string> GoalOrder(SaveGame& game)
    {
        std::vector<std::string> ids;
        const serialization::Array order = game.GetRoot().GetObject("goal_data").GetArray("goal_order");
        // An entry without a "goalid" gives an empty string and keeps its position, so the result
        // is as long as the stored array.
        for (int i = 0; i < order.Size(); ++i)
            ids.emplace_back(order.GetObject(i).Get<Symbol>("goalid", Symbol()).c_str());
        return ids;
    }

    // Replaces "goal_data"."goal_order" with entries holding the ids.
    static void SetGoalOrder(SaveGame& game, const std::vector<const char*>& ids)
    {
        serialization::Array order = game.GetRoot().GetObject("goal_data").GetArray("goal_order");
        // Emptying the array first drops the fixture's own order, and the loop then grows it by
        // one slot for each id. The array is a handle into the database, so the changes reach the
        // save directly.
        order.Resize(0);
        for (const char* id : ids) {
            order.Resize(order.Size() + 1);
            serialization::Object entry = order.GetObject(order.Size() - 1);
            // A freshly added slot may hold no object yet. In that case one is created in the same
            // database and stored in the slot before its field is set.
            if (!entry.IsValid()) {
                entry = game.GetDatabase().CreateObject();
                order.Set(order.Size() - 1, entry);
            }
            entry.Set("goalid", Symbol(id));
        }
    }

    // Object types: two with a rotation override ("angle_offset" 90 and 30)
    // and one derived from the first, plus the town buildings the fixtures name.
    void InstallObjectTypes()
    {
        ObjectsDatabaseBuilder types;
        types.AddType("OBJECT_TEST_ROTATED_90").GetOrCreateObject("extra").Set<int32_t>("angle_offset", 90);
        types.AddType("OBJECT_TEST_ROTATED_30").GetOrCreateObject("extra").Set<int32_t>("angle_offset", 30);
        // The child has no "angle_offset" of its own, so a step turns its objects only if it looks
        // the value up through the parent type.
        types.AddType("OBJECT_TEST_ROTATED_90_CHILD", "OBJECT_TEST_ROTATED_90");
        types.AddType("OBJECT_TEST_PLAIN");
        types.AddType("OBJECT_ABSTRACT_BUSINESS");
        types.AddType("OBJECT_MM_PETSTORE", "OBJECT_ABSTRACT_BUSINESS");
        types.AddType("OBJECT_ABSTRACT_ZEB");
        types.AddType("OBJECT_ADULT_ZEB", "OBJECT_ABSTRACT_ZEB");
        types.AddType("OBJECT_ADULT", "OBJECT_ADULT_ZEB");
        // Town buildings under their lot-type kinds and a robot pet (versions 5 to 8).
        types.AddType("OBJECT_ABSTRACT_TOWN_BUILDING");
        types.AddType("OBJECT_ABSTRACT_WORKPLACE", "OBJECT_ABSTRACT_TOWN_BUILDING");
        types.AddType("OBJECT_MM_PLAYER_HOME", "OBJECT_ABSTRACT_TOWN_BUILDING");
        // Three workplaces share one parent kind, so a step that numbers buildings within their
        // lot type has more than one to put in order.
        for (const char* workplace : { "OBJECT_MM_FIXTURE_OFFICE", "OBJECT_MM_FIXTURE_FACTORY", "OBJECT_MM_FIXTURE_BANK" })
            types.AddType(workplace, "OBJECT_ABSTRACT_WORKPLACE");
        types.AddType("OBJECT_ABSTRACT_PET", "OBJECT_ABSTRACT_ZEB");
        types.AddType("OBJECT_DOG_ROBOT", "OBJECT_ABSTRACT_PET");
        InstallObjectTypes(types);
    }

    // A test can call this again after SetUp to replace the default types, as the test without
    // rotation overrides does.
    void InstallObjectTypes(ObjectsDatabaseBuilder& types)
    {
        ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/migration_types.sb", types.Image()));
        // Only the first call remembers the earlier instance. On a second call m_Instance is
        // already this fixture's factory, which is about to be destroyed, and TearDown would
        // restore a dead pointer.
        if (!m_Objects)
            m_PreviousObjects = ObjectFactory::m_Instance;
        m_Objects = std::make_unique<ObjectFactory>();
        ObjectFactory::m_Instance = m_Objects.get();
        // The file was written below m_Root, but is named here relative to that root.
        ASSERT_TRUE(m_Objects->GetObjectsDatabase().Reload("/tmp/migration_types.sb"));
    }

    // Main goals of releases 1 to 4 (tutorials among them) and achievements
    // of releases 1, 8 and 9.
    void InstallGoals()
    {
        // The number given to each goal is the release that introduced it. The step tests expect
        // step 2 to add only goals of release 3 and step 4 only those of release 4, so goals of
        // the neighbouring releases, such as GOAL_TUTE_V5, check that nothing else is let in.
        GoalDatabaseBuilder goals;
        AddTestGoal(goals, "GOAL_TUTE_V1_A", 1, { "Tutorial" });
        AddTestGoal(goals, "GOAL_TUTE_V1_B", 1, { "Tutorial" });
        AddTestGoal(goals, "GOAL_TUTE_V2", 2, { "Tutorial" });
        AddTestGoal(goals, "GOAL_TUTE_V3", 3, { "Tutorial" });
        AddTestGoal(goals, "GOAL_TUTE_V4", 4, { "Tutorial" });
        AddTestGoal(goals, "GOAL_TUTE_V5", 5, { "Tutorial" });
        AddTestGoal(goals, "GOAL_BUYHOUSE_1_QUALITY", 1, {});
        AddTestGoal(goals, "GOAL_ZEBCOUNT_3", 1, {});
        AddTestGoal(goals, "GOAL_REPEAT_V1", 1, { "Repeatable" });
        AddTestGoal(goals, "GOAL_ONCE_V1", 1, { "OnceOnly" });
        AddTestGoal(goals, "GOAL_PLAIN_V2", 2, {});
        GoalDatabaseBuilder::SetWatcher(AddTestGoal(goals, "GOAL_CAREERS_V2", 2, {}), "WATCHERTYPE_ZEBSHAVECAREERX",
                                        nullptr, 2);
        AddTestGoal(goals, "GOAL_NEW_V3_A", 3, {});
        AddTestGoal(goals, "GOAL_NEW_V3_B", 3, {});
        AddTestGoal(goals, "GOAL_NEW_V4", 4, {});

        // Achievements have a builder of their own because they go into a separate bucket of the
        // factory.
        GoalDatabaseBuilder achievements;
        AddTestGoal(achievements, "ACHIEVEMENT_V1_A", 1, {});
        AddTestGoal(achievements, "ACHIEVEMENT_V1_B", 1, {});
        AddTestGoal(achievements, "ACHIEVEMENT_V8", 8, {});
        AddTestGoal(achievements, "ACHIEVEMENT_V9", 9, {});
        InstallGoals(goals, achievements);
    }

    void InstallGoals(GoalDatabaseBuilder& goals, GoalDatabaseBuilder& achievements)
    {
        // As with the object types, only the first call may save the earlier instance, or TearDown
        // would bring back a factory of this fixture's own.
        if (!m_Goals)
            m_PreviousGoals = GoalFactory::m_Instance;
        m_Goals = std::make_unique<GoalFactory>();
        GoalFactory::m_Instance = m_Goals.get();
        // The assignment above has already destroyed any previous factory, so its databases can
        // now be freed.
        m_GoalData.clear();
        const struct {
            const char* m_Bucket;
            GoalDatabaseBuilder* m_Builder;
        } sets[] = { { GoalFactory::kGoalBucket, &goals }, { GoalFactory::kAchievementBucket, &achievements } };
        for (const auto& set : sets) {
            // The list was just cleared, so the goals go to number 0 and the achievements to
            // number 1. A second call writes over the same two files.
            const std::string path = "/tmp/migration_" + std::to_string(m_GoalData.size()) + ".sb";
            MemoryBuffer image;
            MemoryBufferStream out(image);
            ASSERT_TRUE(set.m_Builder->GetDatabase().Save(out));
            // The image is binary and may hold zero bytes, so its length is passed along with the
            // pointer.
            ASSERT_TRUE(zt::WriteFile(m_Root + path,
                                      std::string(reinterpret_cast<const char*>(image.GetData()), image.GetSize())));
            // Unlike the file paths, the database names come from a counter that is not reset, so
            // a second install in the same process gets new names.
            const std::string name = "migration_goals_" + std::to_string(s_GoalDataSerial++);
            m_GoalData.push_back(std::make_unique<UpdatableDatabase>(CString(name.c_str())));
            ASSERT_TRUE(m_GoalData.back()->Reload(CString(path.c_str())));
            m_Goals->UpdateDatabase(Symbol(set.m_Bucket), *m_GoalData.back(), true);
        }
    }

    static serialization::Object AddTestGoal(GoalDatabaseBuilder& builder, const char* id, int32_t version,
                                             std::initializer_list<const char*> flags)
    {
        serialization::Object goal = builder.AddGoal(id);
        goal.GetOrCreateObject("extra").Set<int32_t>("version", version);
        builder.SetFlags(goal, flags);
        // The handle is returned so that a caller can go on to extend the goal, as GOAL_CAREERS_V2
        // does with its watcher.
        return goal;
    }

    // The progress values as the game reads them.
    static void ExpectFixtureProgress(const SaveGame& game, const std::string& name)
    {
        // The values go through the getters rather than the raw fields, so a wrong synchronization
        // value after a migration shows up here as well.
        EXPECT_EQ(game.GetMetascoreLevel(), kFixtureLevel) << name;
        EXPECT_EQ(game.GetMetascoreXP(), kFixtureXP) << name;
        EXPECT_EQ(game.GetMoney(), kFixtureMoney) << name;
        EXPECT_EQ(game.GetLifestylePoints(), kFixtureLifestylePoints) << name;
        EXPECT_EQ(game.GetCurrency3(), kFixtureCurrency3) << name;
    }

protected:
    std::unique_ptr<ObjectFactory> m_Objects;
    // Not owned: this is the instance found at the first install, kept only so that TearDown can
    // restore it.
    ObjectFactory* m_PreviousObjects = nullptr;
    std::unique_ptr<GoalFactory> m_Goals;
    GoalFactory* m_PreviousGoals = nullptr;
    // Owns the databases handed to m_Goals. They are released only after the factory that was
    // using them.
    std::vector<std::unique_ptr<UpdatableDatabase>> m_GoalData;
    static inline int s_GoalDataSerial = 0;
};

} // namespace qf::app::test
