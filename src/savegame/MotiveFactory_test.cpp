// The motives data set: thresholds, definitions with their decay rates, the
// drain bands, new Zebs' motives, and reloads that keep old definitions alive.
#include "savegame/MotiveFactory.h"

#include "savegame/MotiveKeeper.h"
#include "savegame/NeedsTestSupport.h"
#include "symbols/DataUpdater.h"

#include <gtest/gtest.h>

#include <optional>

namespace qf::app {
namespace {

// Checks MotiveFactory against tables built in memory, shipped as the "motives" data set and
// loaded from kPath. A test fills a database, ships it, and only then calls ApplyDatabaseUpdate,
// since the factory's constructor loads nothing. Tests that follow a Zeb's needs also build a
// MotiveKeeper over a separate save database, so that a reload of the definitions and the levels
// held by the Zeb can be watched apart.
class MotiveFactoryTest : public test::DefinitionTablesTest {
public:
    static constexpr const char* kPath = "/published/data/motives.sb";
};

TEST_F(MotiveFactoryTest, DrainBandsEndExclusiveWithPercentHeldBetweenZeroAndOne)
{
    // An empty optional leaves the key out of the record, so the loader's own default is tested
    // and not a written value.
    struct Band {
        int32_t m_Start;
        std::optional<int32_t> m_End;
        std::optional<int32_t> m_Percent;
    };
    struct Case {
        const char* m_Name;
        std::initializer_list<Band> m_Bands;
        int m_Count;
        float m_Factor;
    };
    const std::initializer_list<Band> twoBands = {{0, 5, 100}, {5, 99999, 50}};
    // With the two bands, a count of 5 fails 5 < 5 in the first and matches the second, giving
    // 0.5. A band without an end gets 99999, still exclusive: 99998 gives 0.4, while 99999 matches
    // nothing and falls back to 1.
    const Case cases[] = {
        {"first band", twoBands, 4, 1.0f},
        {"second band starts at its start", twoBands, 5, 0.5f},
        {"inside the second band", twoBands, 6, 0.5f},
        {"end is exclusive", twoBands, 99999, 1.0f},
        {"below every band", twoBands, -1, 1.0f},
        {"percent above 100", {{0, 10, 150}}, 3, 1.0f},
        {"negative percent", {{0, 10, -20}}, 3, 0.0f},
        {"without end reaches 99998", {{0, std::nullopt, 40}}, 99998, 0.4f},
        {"without end stops before 99999", {{0, std::nullopt, 40}}, 99999, 1.0f},
        {"without percent is 100", {{0, 10, std::nullopt}}, 3, 1.0f},
        {"the first matching band wins", {{0, 10, 30}, {0, 10, 60}}, 3, 0.3f},
        {"largest percent", {{0, 10, 2147483647}}, 3, 1.0f},
    };
    // Every case ships its own table and loads it into a new factory, which is destroyed at the
    // end of the pass, so no band carries over to the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        serialization::Database database;
        serialization::Array bands = test::MakeRecords(database.GetRoot(), "drain_adjustment", int(c.m_Bands.size()));
        int index = 0;
        for (const Band& band : c.m_Bands) {
            serialization::Object entry = bands.GetOrCreateObject(index++);
            entry.Set<int32_t>("start", band.m_Start);
            if (band.m_End)
                entry.Set<int32_t>("end", *band.m_End);
            if (band.m_Percent)
                entry.Set<int32_t>("percent", *band.m_Percent);
        }
        Ship("motives", database);
        MotiveFactory factory;
        factory.ApplyDatabaseUpdate(kPath);
        EXPECT_FLOAT_EQ(factory.GetMotiveDrainAdjustment(c.m_Count), c.m_Factor);
    }
}

TEST_F(MotiveFactoryTest, LoadsThresholdsAndDefinitionsWithLaterEntriesReplacingEarlier)
{
    serialization::Database database;
    // Two kinds of repetition are laid here. MOTIVE_HUNGER names OBJECT_ADULT twice, and the later
    // rate, -3.5, must win. MOTIVE_FUN appears as two whole records, and the second replaces the
    // first without merging.
    test::FillMotiveTable(database, 100.0f,
                          {{"MOTIVE_HUNGER", {{"OBJECT_ADULT", 1.0f}, {"OBJECT_CAT", 2.0f}, {"OBJECT_ADULT", -3.5f}}},
                           {"MOTIVE_FUN", {{"OBJECT_ADULT", 9.0f}}},
                           {"MOTIVE_ENERGY", {}},
                           {"MOTIVE_FUN", {{"OBJECT_CAT", 4.0f}}}});
    // The description is added to the first record by hand, and has to be set before Ship for the
    // load to see it.
    database.GetRoot().GetArray("motives").GetObject(0).Set("description", Symbol("STR_MOTIVE_HUNGER"));
    Ship("motives", database);

    MotiveFactory factory;
    factory.ApplyDatabaseUpdate(kPath);
    EXPECT_FLOAT_EQ(factory.m_Highest, 100.0f);
    // The test passes only the highest level, 100, to FillMotiveTable; 75, 25 and 10 are what the
    // helper writes for the other thresholds.
    EXPECT_FLOAT_EQ(factory.m_High, 75.0f);
    EXPECT_FLOAT_EQ(factory.m_Low, 25.0f);
    EXPECT_FLOAT_EQ(factory.m_Danger, 10.0f);

    const Motive* hunger = factory.getMotive(Symbol("MOTIVE_HUNGER"));
    ASSERT_NE(hunger, nullptr);
    EXPECT_EQ(hunger->GetDescription(), Symbol("STR_MOTIVE_HUNGER"));
    EXPECT_FLOAT_EQ(hunger->GetDecayRate(Symbol("OBJECT_ADULT")), -3.5f);
    EXPECT_FLOAT_EQ(hunger->GetDecayRate(Symbol("OBJECT_CAT")), 2.0f);
    // GetDecayRate gives 0 both for a missing rate and for a rate of 0, so absence needs this
    // separate check.
    EXPECT_FALSE(hunger->HasDecayRateFor(Symbol("OBJECT_DOG")));
    EXPECT_FLOAT_EQ(hunger->GetDecayRate(Symbol("OBJECT_DOG")), 0.0f);

    const Motive* fun = factory.getMotive(Symbol("MOTIVE_FUN"));
    ASSERT_NE(fun, nullptr);
    // The rate of 9 for adults belonged to the replaced record and must be gone, leaving just the
    // cat's rate.
    EXPECT_FALSE(fun->HasDecayRateFor(Symbol("OBJECT_ADULT")));
    EXPECT_TRUE(fun->HasDecayRateFor(Symbol("OBJECT_CAT")));
    EXPECT_EQ(factory.getMotive(Symbol("MOTIVE_SOCIAL")), nullptr);
    // Four records with one repeated id leave three definitions; the repeated id must not be
    // listed twice.
    EXPECT_EQ(factory.GetMotives().size(), 3u);
    EXPECT_FLOAT_EQ(factory.GetMotiveDrainAdjustment(12), 1.0f);
}

TEST_F(MotiveFactoryTest, AFileThatDoesNotLoadChangesNothing)
{
    serialization::Database database;
    test::FillMotiveTable(database, 80.0f, {{"MOTIVE_HUNGER", {{"OBJECT_ADULT", 1.0f}}}});
    Ship("motives", database);
    MotiveFactory factory;
    factory.ApplyDatabaseUpdate(kPath);
    // The failed load comes after a good one, so a factory that cleared its tables too early would
    // lose the 80 and MOTIVE_HUNGER here.
    factory.ApplyDatabaseUpdate("/published/data/missing.sb");
    EXPECT_FLOAT_EQ(factory.m_Highest, 80.0f);
    EXPECT_NE(factory.getMotive(Symbol("MOTIVE_HUNGER")), nullptr);

    // With no successful load at all, the factory answers from its member defaults, and the drain
    // factor is a neutral 1.
    MotiveFactory empty;
    empty.ApplyDatabaseUpdate("/published/data/missing.sb");
    EXPECT_TRUE(empty.GetMotives().empty());
    EXPECT_FLOAT_EQ(empty.m_Highest, 0.0f);
    EXPECT_FLOAT_EQ(empty.GetMotiveDrainAdjustment(3), 1.0f);
}

TEST_F(MotiveFactoryTest, NewZebGetsExactlyTheMotivesThatDecayForItsType)
{
    serialization::Database database;
    // Four of the six motives list OBJECT_ADULT. MOTIVE_HYGIENE does so with a rate of 0 and still
    // counts, MOTIVE_FUN decays only for cats, and MOTIVE_SOCIAL has no rates.
    test::FillMotiveTable(database, 100.0f,
                          {{"MOTIVE_HUNGER", {{"OBJECT_ADULT", -1.0f}}},
                           {"MOTIVE_ENERGY", {{"OBJECT_ADULT", -1.0f}}},
                           {"MOTIVE_FUN", {{"OBJECT_CAT", -1.0f}}},
                           {"MOTIVE_HYGIENE", {{"OBJECT_CAT", -1.0f}, {"OBJECT_ADULT", 0.0f}}},
                           {"MOTIVE_BLADDER", {{"OBJECT_ADULT", -2.0f}}},
                           {"MOTIVE_SOCIAL", {}}});
    Ship("motives", database);
    test::InstalledMotiveFactory factory;
    factory->ApplyDatabaseUpdate(kPath);

    serialization::Database save;
    MotiveKeeper keeper(test::MakeZebArray(save, "motives"));
    factory->InitializeKeeper(keeper, Symbol("OBJECT_ADULT"), 60.0f);
    // This counts the elements in the save array itself, so it would also catch a motive appended
    // twice, which HasMotive cannot show.
    EXPECT_EQ(keeper.GetArray().Size(), 4);
    for (const char* motive : {"MOTIVE_HUNGER", "MOTIVE_ENERGY", "MOTIVE_HYGIENE", "MOTIVE_BLADDER"}) {
        SCOPED_TRACE(motive);
        EXPECT_TRUE(keeper.HasMotive(Symbol(motive)));
        EXPECT_FLOAT_EQ(keeper.GetMotiveLevel(Symbol(motive)), 60.0f);
    }
    EXPECT_FALSE(keeper.HasMotive(Symbol("MOTIVE_FUN")));
    EXPECT_FALSE(keeper.HasMotive(Symbol("MOTIVE_SOCIAL")));
}

TEST_F(MotiveFactoryTest, ReloadKeepsListedDefinitionsAliveAndNewThresholdsApplyOnTheNextWrite)
{
    serialization::Database first;
    test::FillMotiveTable(first, 100.0f, {{"MOTIVE_HUNGER", {{"OBJECT_ADULT", -1.0f}}}});
    Ship("motives", first);
    // The keeper finds its factory through MotiveFactory::GetInstance, both to build its list and
    // to limit a level, so a plain local factory would not do.
    test::InstalledMotiveFactory factory;
    factory->ApplyDatabaseUpdate(kPath);

    serialization::Database save;
    MotiveKeeper keeper(test::MakeZebArray(save, "motives"));
    factory->InitializeKeeper(keeper, Symbol("OBJECT_ADULT"), 90.0f);
    // InitializeKeeper adds levels but does not build the motive list; without this call the list
    // would still be empty.
    keeper.ConstructMotiveList();
    ASSERT_EQ(keeper.GetMotives().size(), 1u);
    const Motive* listed = keeper.GetMotives().front();

    serialization::Database second;
    // The second table drops MOTIVE_HUNGER altogether and halves the highest level to 50.
    test::FillMotiveTable(second, 50.0f, {{"MOTIVE_ENERGY", {{"OBJECT_ADULT", -1.0f}}}});
    Ship("motives", second);
    factory->ApplyDatabaseUpdate(kPath);
    EXPECT_EQ(factory->getMotive(Symbol("MOTIVE_HUNGER")), nullptr);

    // The old definition is still readable through the Zeb's list.
    EXPECT_EQ(listed->GetID(), Symbol("MOTIVE_HUNGER"));
    // Reading through the old pointer works because the factory still owns the definition,
    // although its look-up no longer finds it.
    EXPECT_FLOAT_EQ(listed->GetDecayRate(Symbol("OBJECT_ADULT")), -1.0f);
    // The reload does not touch the keeper, so 90 stands above the new top of 50. Writing the same
    // 90 again applies the limit: min(90, 50) is 50.
    EXPECT_FLOAT_EQ(keeper.GetMotiveLevel(Symbol("MOTIVE_HUNGER")), 90.0f);
    keeper.SetMotiveLevel(Symbol("MOTIVE_HUNGER"), 90.0f);
    EXPECT_FLOAT_EQ(keeper.GetMotiveLevel(Symbol("MOTIVE_HUNGER")), 50.0f);
    // Rebuilding asks the factory for each held motive. MOTIVE_HUNGER is no longer defined and
    // MOTIVE_ENERGY was never added to this Zeb, so nothing is left to list.
    keeper.ConstructMotiveList();
    EXPECT_TRUE(keeper.GetMotives().empty());
}

TEST_F(MotiveFactoryTest, OwnsTheMotivesDataSetWhileItLives)
{
    {
        MotiveFactory factory;
        EXPECT_EQ(DataUpdater::GetDataInstanceFromName(MotiveFactory::kDataSetName), &factory);
    }
    // The inner block has ended, so the factory's destructor has already given up the name.
    EXPECT_EQ(DataUpdater::GetDataInstanceFromName(MotiveFactory::kDataSetName), nullptr);
}

} // namespace
} // namespace qf::app
