// One Zeb's needs over its saved array: levels held between 0 and the
// highest level, missing motives, appended elements, averages and ordering.
#include "savegame/MotiveKeeper.h"

#include "savegame/Motive.h"
#include "savegame/NeedsTestSupport.h"
#include "qf/serialization/Struct.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qf::app {
namespace {

// Checks MotiveKeeper against a saved array, reading results both through the keeper and straight
// from the array's elements. The fixture holds an installed motive factory, and SetUp gives it a
// highest level of 100 and three motives, so that clamping, list building and decay have
// definitions to work from. Each test makes its own save database, wraps an empty array in a
// keeper and adds what motives it needs in code. Some tests then build a second keeper on the same
// array, which stands for loading the save again.
class MotiveKeeperTest : public test::DefinitionTablesTest {
public:
    void SetUp() override
    {
        test::DefinitionTablesTest::SetUp();
        serialization::Database database;
        // With a highest level of 100, FillMotiveTable also sets high to 75, low to 25 and danger
        // to 10. The adult is the one object type given a rate, which leaves others free for the
        // test of missing rates.
        test::FillMotiveTable(database, 100.0f,
                              {{"MOTIVE_HUNGER", {{"OBJECT_ADULT", -1.0f}}},
                               {"MOTIVE_ENERGY", {{"OBJECT_ADULT", -1.0f}}},
                               {"MOTIVE_FUN", {{"OBJECT_ADULT", -1.0f}}}});
        Ship("motives", database);
        m_Factory->ApplyDatabaseUpdate("/published/data/motives.sb");
    }

    // An array of the save's "Motive" struct, as new Zebs get.
    static serialization::Array MakeStructArray(serialization::Database& save)
    {
        serialization::Struct motive = save.CreateStruct("Motive");
        motive.AddField("motiveid", serialization::FieldType(serialization::TYPE_SYMBOL, 0));
        motive.AddField("value", serialization::FieldType(serialization::TYPE_FLOAT, 0));
        motive.AddField("adjust", serialization::FieldType(serialization::TYPE_INT32, 0));
        // The array starts with no elements but is made from the struct, so the fields of appended
        // elements have declared types.
        serialization::Array array = save.CreateArray(motive, 0);
        save.GetRoot().Set("motives", array);
        return array;
    }

    // Built together with the fixture, so it is already the game's instance when SetUp loads the
    // table through it.
    test::InstalledMotiveFactory m_Factory;
};

TEST_F(MotiveKeeperTest, SetLevelHoldsItBetweenZeroAndHighestAndWritesThrough)
{
    struct Case {
        float m_Set;
        float m_Stored;
    };
    // NaN is among the cases because it fails every range comparison, so a clamp made of plain
    // comparisons could let it through; here it has to come out as 0.
    const Case cases[] = {
        {130.0f, 100.0f},
        {-5.0f, 0.0f},
        {42.5f, 42.5f},
        {100.0f, 100.0f},
        {std::numeric_limits<float>::infinity(), 100.0f},
        {-std::numeric_limits<float>::infinity(), 0.0f},
        {std::nanf(""), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Set);
        serialization::Database save;
        MotiveKeeper keeper(MakeStructArray(save));
        // The start level of 50 is none of the expected results, so a write that did nothing would
        // fail every case.
        keeper.AddMotive(Symbol("MOTIVE_HUNGER"), 50.0f);
        keeper.SetMotiveLevel(Symbol("MOTIVE_HUNGER"), c.m_Set);
        EXPECT_FLOAT_EQ(keeper.GetMotiveLevel(Symbol("MOTIVE_HUNGER")), c.m_Stored);
        // The fallback of -1 cannot be mistaken for a stored 0 if the field is absent.
        EXPECT_FLOAT_EQ(keeper.GetArray().GetObject(0).Get<float>("value", -1.0f), c.m_Stored);
        // A keeper read again from the array sees the same level.
        EXPECT_FLOAT_EQ(MotiveKeeper(keeper.GetArray()).GetMotiveLevel(Symbol("MOTIVE_HUNGER")), c.m_Stored);
    }
}

TEST_F(MotiveKeeperTest, MissingMotiveReadsHalfAndIgnoresWrites)
{
    serialization::Database save;
    MotiveKeeper keeper(test::MakeZebArray(save, "motives"));
    EXPECT_FALSE(keeper.HasMotive(Symbol("MOTIVE_FUN")));
    // The 0.5 is a fixed answer rather than a stored level, so a caller that must tell a missing
    // motive from a low one has to ask HasMotive.
    EXPECT_FLOAT_EQ(keeper.GetMotiveLevel(Symbol("MOTIVE_FUN")), 0.5f);
    EXPECT_FLOAT_EQ(keeper.GetMotiveAverage(), 0.0f);
    keeper.SetMotiveLevel(Symbol("MOTIVE_FUN"), 20.0f);
    EXPECT_EQ(keeper.GetArray().Size(), 0);
    EXPECT_FLOAT_EQ(keeper.GetMotiveLevel(Symbol("MOTIVE_FUN")), 0.5f);
    EXPECT_FALSE(keeper.HasMotives());
}

TEST_F(MotiveKeeperTest, AddMotiveAppendsEvenWhenHeldAndARebuiltKeeperTakesTheLaterElement)
{
    // The same steps run over plain objects and over struct elements, since the stored field types
    // have to come out alike for both.
    for (bool structured : {false, true}) {
        SCOPED_TRACE(structured);
        serialization::Database save;
        MotiveKeeper keeper(structured ? MakeStructArray(save) : test::MakeZebArray(save, "motives"));
        keeper.AddMotive(Symbol("MOTIVE_HUNGER"), 30.0f);
        keeper.AddMotive(Symbol("MOTIVE_ENERGY"), 40.0f);
        // Not clamped: the level is taken as given.
        keeper.AddMotive(Symbol("MOTIVE_HUNGER"), 150.0f);
        const serialization::Array& array = keeper.GetArray();
        ASSERT_EQ(array.Size(), 3);
        EXPECT_FLOAT_EQ(keeper.GetMotiveLevel(Symbol("MOTIVE_HUNGER")), 150.0f);
        EXPECT_FLOAT_EQ(array.GetObject(0).Get<float>("value", 0.0f), 30.0f);
        EXPECT_EQ(array.GetObject(2).Get<Symbol>("motiveid"), Symbol("MOTIVE_HUNGER"));
        // No "adjust" value is passed to AddMotive, so this shows that an appended element still
        // has the whole set of fields.
        EXPECT_EQ(array.GetObject(2).GetFieldType("adjust").m_Type, serialization::TYPE_INT32);
        EXPECT_EQ(array.GetObject(2).GetFieldType("value").m_Type, serialization::TYPE_FLOAT);
        EXPECT_EQ(array.GetObject(2).GetFieldType("motiveid").m_Type, serialization::TYPE_SYMBOL);

        // The later element is the one a write reaches, and the one read back.
        keeper.SetMotiveLevel(Symbol("MOTIVE_HUNGER"), 70.0f);
        EXPECT_FLOAT_EQ(array.GetObject(0).Get<float>("value", 0.0f), 30.0f);
        EXPECT_FLOAT_EQ(array.GetObject(2).Get<float>("value", 0.0f), 70.0f);
        const MotiveKeeper rebuilt(array);
        EXPECT_FLOAT_EQ(rebuilt.GetMotiveLevel(Symbol("MOTIVE_HUNGER")), 70.0f);
        // Three elements hold two motives, and the average counts each motive once: (70 + 40) / 2
        // = 55. The 30 in the first element plays no part.
        EXPECT_FLOAT_EQ(rebuilt.GetMotiveAverage(), 55.0f);
        // AddMotive leaves the list alone; building it lists each motive once.
        EXPECT_TRUE(keeper.GetMotives().empty());
        keeper.ConstructMotiveList();
        EXPECT_EQ(keeper.GetMotives().size(), 2u);
    }
}

TEST_F(MotiveKeeperTest, ListLeavesOutUndefinedMotivesAndSortsLowestFirst)
{
    serialization::Database save;
    MotiveKeeper keeper(test::MakeZebArray(save, "motives"));
    keeper.AddMotive(Symbol("MOTIVE_HUNGER"), 80.0f);
    // The table made in SetUp has no such motive, yet the keeper accepts it into the array.
    keeper.AddMotive(Symbol("MOTIVE_UNDEFINED"), 1.0f);
    keeper.AddMotive(Symbol("MOTIVE_ENERGY"), 20.0f);
    keeper.AddMotive(Symbol("MOTIVE_FUN"), 50.0f);
    keeper.ConstructMotiveList();
    ASSERT_EQ(keeper.GetMotives().size(), 3u);
    EXPECT_TRUE(keeper.HasMotives());
    // The undefined motive still counts in the average and keeps its level.
    EXPECT_FLOAT_EQ(keeper.GetMotiveAverage(), 151.0f / 4.0f);

    keeper.SortMotives();
    const char* expected[] = {"MOTIVE_ENERGY", "MOTIVE_FUN", "MOTIVE_HUNGER"};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(keeper.GetMotives()[i]->GetID(), Symbol(expected[i])) << i;
    // The list is sorted again without being rebuilt, so its entries have to show the new level: 5
    // now lies below 20 and 50.
    keeper.SetMotiveLevel(Symbol("MOTIVE_HUNGER"), 5.0f);
    keeper.SortMotives();
    EXPECT_EQ(keeper.GetMotives().front()->GetID(), Symbol("MOTIVE_HUNGER"));
}

TEST_F(MotiveKeeperTest, SavedNotANumberLevelSortsFirstWithoutBreakingTheOrder)
{
    serialization::Database save;
    serialization::Array array = test::MakeZebArray(save, "motives");
    MotiveKeeper writer(array);
    writer.AddMotive(Symbol("MOTIVE_HUNGER"), 60.0f);
    // AddMotive takes the level as given, so NaN reaches the array this way; SetMotiveLevel would
    // store 0.
    writer.AddMotive(Symbol("MOTIVE_ENERGY"), std::nanf(""));
    writer.AddMotive(Symbol("MOTIVE_FUN"), 10.0f);
    MotiveKeeper keeper(array);
    keeper.ConstructMotiveList();
    // Under a plain less-than, NaN would tie with both 60 and 10 although those two differ. That
    // is no strict weak ordering, and std::sort has undefined behaviour without one.
    keeper.SortMotives();
    ASSERT_EQ(keeper.GetMotives().size(), 3u);
    EXPECT_EQ(keeper.GetMotives()[0]->GetID(), Symbol("MOTIVE_ENERGY"));
    EXPECT_EQ(keeper.GetMotives()[1]->GetID(), Symbol("MOTIVE_FUN"));
    EXPECT_EQ(keeper.GetMotives()[2]->GetID(), Symbol("MOTIVE_HUNGER"));
}

TEST_F(MotiveKeeperTest, DecayComesFromTheFactoryDefinition)
{
    serialization::Database save;
    // The array stays empty, because a decay rate is looked up by object type and motive and needs
    // no motive to be held.
    const MotiveKeeper keeper(test::MakeZebArray(save, "motives"));
    EXPECT_FLOAT_EQ(keeper.GetMotiveDecay(Symbol("OBJECT_ADULT"), Symbol("MOTIVE_HUNGER")), -1.0f);
    EXPECT_FLOAT_EQ(keeper.GetMotiveDecay(Symbol("OBJECT_CAT"), Symbol("MOTIVE_HUNGER")), 0.0f);
    EXPECT_FLOAT_EQ(keeper.GetMotiveDecay(Symbol("OBJECT_ADULT"), Symbol("MOTIVE_UNDEFINED")), 0.0f);
}

} // namespace
} // namespace qf::app
