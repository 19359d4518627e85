// One Zeb's running buffs over its saved array: times, adding and removing
// in order, definitions, and the uniform choice of an idle action.
#include "savegame/BuffKeeper.h"

#include "savegame/Buff.h"
#include "savegame/BuffFactory.h"
#include "savegame/NeedsTestSupport.h"
#include "game/Random.h"
#include "qf/MemoryBufferStream.h"
#include "qf/MemoryInputStream.h"
#include "qf/serialization/Struct.h"
#include "symbols/SymbolConstants.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

// Each case puts a BuffKeeper over an array in a serialization database, changes it through the
// keeper or behind its back, and then compares the keeper's answers with the array itself. The
// arrays come from test::MakeZebArray, or from MakeStructArray where the case needs to fix the
// fields of the elements. Running buffs live in the save while their definitions live in a
// factory, so a case that needs definitions calls Define before it asks for them. Two later cases
// load a second image into a save whose keeper has already read from the first one.
class BuffKeeperTest : public test::DefinitionTablesTest {
public:
    void SetUp() override
    {
        test::DefinitionTablesTest::SetUp();
        // GoogleTest builds a new fixture object for each test, so the shared pointer has to be
        // aimed at this test's factory again, and definitions added by one test do not reach the
        // next.
        BuffFactory::m_Instance = &m_Factory;
    }

    // Defines the buffs in the game's factory.
    void Define(std::initializer_list<test::BuffEntry> buffs)
    {
        // The definitions get a database of their own, so filling the table adds nothing to
        // m_Save.
        serialization::Database database;
        test::FillBuffTable(database, buffs);
        Ship("buffs", database);
        m_Factory.AddDatabase("/published/data/buffs.sb");
    }

    static Symbol IdAt(const BuffKeeper& keeper, int index)
    {
        // Reads the id by field name straight from the array, so a check of what was stored does
        // not lean on the keeper's own lookups.
        return keeper.GetArray().GetObject(index).Get<Symbol>("buffid");
    }

    using BuffFields = std::vector<std::pair<const char*, serialization::PrimitiveType>>;

    // An empty "buffs" array of struct elements with the fields given.
    static serialization::Array MakeStructArray(serialization::Database& save, const BuffFields& fields)
    {
        // Fields are added in the order given. The layout case depends on this: it passes the same
        // two fields in opposite orders to get the id and the time in different places.
        serialization::Struct declared = save.CreateStruct("Buff");
        for (const auto& [name, type] : fields)
            declared.AddField(name, serialization::FieldType(type, 0));
        serialization::Array array = save.CreateArray(declared, 0);
        // Setting the array in the root makes it part of the image, so it goes along when a case
        // saves one database and loads it into another.
        save.GetRoot().Set("buffs", array);
        return array;
    }

    // Goes through GetBuffs and therefore sees only buffs with a definition. A case that expects
    // ids here must have called Define for them; an empty result does not mean an empty array.
    static std::vector<Symbol> Held(const BuffKeeper& keeper)
    {
        std::vector<Symbol> ids;
        for (const Buff* buff : keeper.GetBuffs())
            ids.push_back(buff->m_ID);
        return ids;
    }

    BuffFactory m_Factory;
    serialization::Database m_Save;
};

TEST_F(BuffKeeperTest, TimeIsMinusOneWithoutTheBuffAndCountsFromZeroAfterAdding)
{
    BuffKeeper keeper(test::MakeZebArray(m_Save, "buffs"), Symbol("ADULT_1"));
    const Symbol sleepy = SYMBOL_BUFF_SLEEPY;
    EXPECT_FALSE(keeper.HasBuff(sleepy));
    EXPECT_EQ(keeper.GetTime(sleepy), -1);
    // Neither adding time nor resetting it may create an element for a buff that is not running,
    // which the size of 0 below confirms.
    keeper.UpdateTimeBy(sleepy, 1500);
    keeper.ResetTime(sleepy);
    EXPECT_EQ(keeper.GetArray().Size(), 0);

    keeper.AddBuff(sleepy);
    EXPECT_TRUE(keeper.HasBuff(sleepy));
    EXPECT_EQ(keeper.GetTime(sleepy), 0);
    keeper.UpdateTimeBy(sleepy, 1500);
    // The second 1500 is added to the first, giving 3000; a call that stored its argument would
    // leave 1500.
    keeper.UpdateTimeBy(sleepy, 1500);
    EXPECT_EQ(keeper.GetTime(sleepy), 3000);
    keeper.ResetTime(sleepy);
    EXPECT_EQ(keeper.GetTime(sleepy), 0);
}

TEST_F(BuffKeeperTest, TimeStaysWithinTheThirtyTwoBitRange)
{
    BuffKeeper keeper(test::MakeZebArray(m_Save, "buffs"), Symbol("ADULT_1"));
    keeper.AddBuff(SYMBOL_BUFF_SAD);
    keeper.UpdateTimeBy(SYMBOL_BUFF_SAD, INT_MAX - 10);
    // The exact sum would be INT_MAX + 990, so the time has to stop at INT_MAX instead of wrapping
    // to a negative number.
    keeper.UpdateTimeBy(SYMBOL_BUFF_SAD, 1000);
    EXPECT_EQ(keeper.GetTime(SYMBOL_BUFF_SAD), INT_MAX);
    keeper.ResetTime(SYMBOL_BUFF_SAD);
    // From 0 this lands exactly on the lower bound, and the further -5 has to leave it there.
    // Negative times are kept as they are, so a GetTime of -1 alone does not prove that the buff
    // is missing; HasBuff does.
    keeper.UpdateTimeBy(SYMBOL_BUFF_SAD, INT_MIN);
    keeper.UpdateTimeBy(SYMBOL_BUFF_SAD, -5);
    EXPECT_EQ(keeper.GetTime(SYMBOL_BUFF_SAD), INT_MIN);
}

TEST_F(BuffKeeperTest, AddingToTheTimeGivesTheTimeStoredOrMinusOneWithoutTheBuff)
{
    BuffKeeper keeper(test::MakeZebArray(m_Save, "buffs"), Symbol("ADULT_1"));
    EXPECT_EQ(keeper.UpdateTimeBy(SYMBOL_BUFF_SAD, 500), -1);
    keeper.AddBuff(SYMBOL_BUFF_SLEEPY);
    keeper.AddBuff(SYMBOL_BUFF_SAD);
    EXPECT_EQ(keeper.UpdateTimeBy(SYMBOL_BUFF_SAD, 500), 500);
    // 500 + INT_MAX does not fit in 32 bits. The value handed back has to be the limited one that
    // was stored, the same that GetTime gives next.
    EXPECT_EQ(keeper.UpdateTimeBy(SYMBOL_BUFF_SAD, INT_MAX), INT_MAX);
    EXPECT_EQ(keeper.GetTime(SYMBOL_BUFF_SAD), INT_MAX);
    // The sleepy buff sits in front of the sad one, so its untouched 0 shows that the time went to
    // the element found by id and not to the first in the array.
    EXPECT_EQ(keeper.GetTime(SYMBOL_BUFF_SLEEPY), 0);
}

TEST_F(BuffKeeperTest, RemovingKeepsTheOthersInOrderAndActsOnTheFirstElementOnly)
{
    BuffKeeper keeper(test::MakeZebArray(m_Save, "buffs"), Symbol("ADULT_1"));
    for (const Symbol& buff : {SYMBOL_BUFF_SLEEPY, SYMBOL_BUFF_HUNGRY, SYMBOL_BUFF_SAD})
        keeper.AddBuff(buff);
    // Taking out the middle one of three shows both sides: the element before it stays at index 0
    // and the one after it moves from 2 to 1.
    keeper.RemoveBuff(SYMBOL_BUFF_HUNGRY);
    ASSERT_EQ(keeper.GetArray().Size(), 2);
    EXPECT_EQ(IdAt(keeper, 0), SYMBOL_BUFF_SLEEPY);
    EXPECT_EQ(IdAt(keeper, 1), SYMBOL_BUFF_SAD);
    // The buff is gone by now, so a second removal finds nothing and must leave the size at 2.
    keeper.RemoveBuff(SYMBOL_BUFF_HUNGRY);
    EXPECT_EQ(keeper.GetArray().Size(), 2);

    // AddBuff does not look for a running one; each operation finds the first.
    keeper.UpdateTimeBy(SYMBOL_BUFF_SAD, 700);
    // The array now holds sleepy, sad at 700 and sad at 0. The different times tell the two sad
    // elements apart in the checks that follow.
    keeper.AddBuff(SYMBOL_BUFF_SAD);
    EXPECT_EQ(keeper.GetTime(SYMBOL_BUFF_SAD), 700);
    keeper.RemoveBuff(SYMBOL_BUFF_SAD);
    ASSERT_EQ(keeper.GetArray().Size(), 2);
    EXPECT_EQ(IdAt(keeper, 1), SYMBOL_BUFF_SAD);
    // A time of 0 proves that the later element survived and the one with 700 was removed.
    EXPECT_EQ(keeper.GetTime(SYMBOL_BUFF_SAD), 0);
}

TEST_F(BuffKeeperTest, ReadingAStarvingZebStartsItsStarvingTimeAgain)
{
    serialization::Array array = test::MakeZebArray(m_Save, "buffs");
    {
        // This keeper is built over a still empty array, so its constructor finds nothing to
        // restart. The times it writes are then in place before the second keeper is built.
        BuffKeeper writer(array, Symbol("ADULT_1"));
        writer.AddBuff(SYMBOL_BUFF_HUNGRY);
        writer.AddBuff(SYMBOL_BUFF_STARVING);
        writer.UpdateTimeBy(SYMBOL_BUFF_HUNGRY, 4000);
        writer.UpdateTimeBy(SYMBOL_BUFF_STARVING, 9000);
    }
    const BuffKeeper keeper(array, Symbol("ADULT_1"));
    // The constructor alone changed 9000 to 0, in the array itself. The hungry buff keeps its
    // 4000, so the restart touches only the starving one.
    EXPECT_EQ(keeper.GetTime(SYMBOL_BUFF_STARVING), 0);
    EXPECT_EQ(keeper.GetTime(SYMBOL_BUFF_HUNGRY), 4000);
    EXPECT_EQ(keeper.GetZebID(), Symbol("ADULT_1"));
}

TEST_F(BuffKeeperTest, DefinitionsListAndClearOnlyDefinedBuffs)
{
    Define({{"BUFF_SLEEPY", "OBJECT_ADULT", ""}, {"BUFF_SAD", "OBJECT_ADULT", ""}});
    BuffKeeper keeper(test::MakeZebArray(m_Save, "buffs"), Symbol("ADULT_1"));
    keeper.AddBuff(SYMBOL_BUFF_SAD);
    keeper.AddBuff(Symbol("BUFF_NOT_DEFINED"));
    // Even an empty id gets an element. Together with the undefined buff before it, it stands
    // between two defined ones, so skipping has to work in the middle of the array.
    keeper.AddBuff(Symbol());
    keeper.AddBuff(SYMBOL_BUFF_SLEEPY);
    const vnstl::vector<const Buff*> buffs = keeper.GetBuffs();
    ASSERT_EQ(buffs.size(), 2u);
    EXPECT_EQ(buffs[0]->m_ID, SYMBOL_BUFF_SAD);
    EXPECT_EQ(buffs[1]->m_ID, SYMBOL_BUFF_SLEEPY);

    keeper.ClearBuffs();
    // Clearing takes out indexes 0 and 3. The undefined id and the empty one remain, in their old
    // order, because removal goes by definition.
    ASSERT_EQ(keeper.GetArray().Size(), 2);
    EXPECT_EQ(IdAt(keeper, 0), Symbol("BUFF_NOT_DEFINED"));
    EXPECT_EQ(IdAt(keeper, 1), Symbol());
    EXPECT_FLOAT_EQ(keeper.MotiveModifier(SYMBOL_MOTIVE_FUN, -12.5f), -12.5f);
}

// The keeper is a view of the save: what it writes into struct elements is
// what any other reader sees, and what another path writes is what it reads.
TEST_F(BuffKeeperTest, StructElementsShowWritesMadeByTheKeeperAndByOtherPaths)
{
    using serialization::TYPE_FLOAT;
    using serialization::TYPE_INT32;
    using serialization::TYPE_STRING;
    using serialization::TYPE_SYMBOL;
    struct Case {
        const char* m_Name;
        BuffFields m_Fields;
    };
    // The keeper can work in place on the first two layouts, wherever the fields lie and whatever
    // stands between them. The float time of the third rules that out, so the keeper has to go by
    // field name and still give the same results.
    const Case cases[] = {
        {"the saves' layout", {{"buffid", TYPE_SYMBOL}, {"time", TYPE_INT32}}},
        {"other order and a text id", {{"time", TYPE_INT32}, {"note", TYPE_FLOAT}, {"buffid", TYPE_STRING}}},
        {"a time of another type", {{"buffid", TYPE_SYMBOL}, {"time", TYPE_FLOAT}}},
    };
    Define({{"BUFF_SLEEPY", "OBJECT_ADULT", ""}, {"BUFF_SAD", "OBJECT_ADULT", ""}, {"BUFF_BORED", "OBJECT_ADULT", ""}});
    for (const Case& given : cases) {
        SCOPED_TRACE(given.m_Name);
        serialization::Database save;
        serialization::Array array = MakeStructArray(save, given.m_Fields);
        BuffKeeper keeper(array, Symbol("ADULT_1"));
        keeper.AddBuff(SYMBOL_BUFF_SLEEPY);
        keeper.AddBuff(SYMBOL_BUFF_SAD);
        EXPECT_EQ(keeper.UpdateTimeBy(SYMBOL_BUFF_SAD, 1500), 1500);
        serialization::Object first = array.GetObject(0);
        serialization::Object second = array.GetObject(1);
        EXPECT_EQ(second.Get<Symbol>("buffid"), SYMBOL_BUFF_SAD);
        EXPECT_EQ(second.Get<int32_t>("time", -1), 1500);

        // The id and time of element 0 are replaced without the keeper knowing. It must look at
        // the stored id on each call and not remember which buff an index held; its next addition
        // then starts from 40 and gives 42.
        first.Set("buffid", SYMBOL_BUFF_BORED);
        first.Set<int32_t>("time", 40);
        EXPECT_FALSE(keeper.HasBuff(SYMBOL_BUFF_SLEEPY));
        EXPECT_EQ(keeper.GetTime(SYMBOL_BUFF_BORED), 40);
        EXPECT_EQ(keeper.UpdateTimeBy(SYMBOL_BUFF_BORED, 2), 42);
        EXPECT_EQ(Held(keeper), (std::vector<Symbol>{SYMBOL_BUFF_BORED, SYMBOL_BUFF_SAD}));

        // Readers that keep what they read (the save's existence state)
        // see the keeper's writes in the database's write count, and never
        // its reads.
        const uint64_t beforeReads = save.GetWriteCount();
        EXPECT_TRUE(keeper.HasBuff(SYMBOL_BUFF_SAD));
        EXPECT_EQ(keeper.GetTime(SYMBOL_BUFF_SAD), 1500);
        EXPECT_EQ(Held(keeper).size(), 2u);
        // The lookups the keeper fills in while reading are its own members, so reading must leave
        // the database's count as it was.
        EXPECT_EQ(save.GetWriteCount(), beforeReads);
        keeper.ResetTime(SYMBOL_BUFF_SAD);
        // A time written directly into an element's storage has to raise the count too, or readers
        // that rely on it would keep an old time.
        EXPECT_GT(save.GetWriteCount(), beforeReads);
        EXPECT_EQ(second.Get<int32_t>("time", -1), 0);
        keeper.RemoveBuff(SYMBOL_BUFF_BORED);
        ASSERT_EQ(array.Size(), 1);
        EXPECT_EQ(Held(keeper), std::vector<Symbol>{SYMBOL_BUFF_SAD});
        // A text the database did not hold when the keeper last read.
        array.GetObject(0).Set("buffid", Symbol("BUFF_NOT_DEFINED"));
        // The id is found although it has no definition, while GetBuffs leaves it out, so Held is
        // empty with one element still in the array.
        EXPECT_TRUE(keeper.HasBuff(Symbol("BUFF_NOT_DEFINED")));
        EXPECT_TRUE(Held(keeper).empty());
    }
}

// A save that loads another image may hold other texts under the string
// indexes the keeper has read before.
TEST_F(BuffKeeperTest, StructElementsOfAnotherImageAreReadAfresh)
{
    Define({{"BUFF_SLEEPY", "OBJECT_ADULT", ""}, {"BUFF_SAD", "OBJECT_ADULT", ""}});
    const BuffFields fields = {{"buffid", serialization::TYPE_SYMBOL}, {"time", serialization::TYPE_INT32}};
    serialization::Database save;
    serialization::Array array = MakeStructArray(save, fields);
    BuffKeeper keeper(array, Symbol("ADULT_1"));
    keeper.AddBuff(SYMBOL_BUFF_SLEEPY);
    keeper.UpdateTimeBy(SYMBOL_BUFF_SLEEPY, 300);
    // Reading here makes the keeper remember the string index of the sleepy id. Without it the
    // load below would have no old lookup to replace.
    EXPECT_EQ(Held(keeper), std::vector<Symbol>{SYMBOL_BUFF_SLEEPY});

    // The same steps with another buff: its id takes the same string index.
    serialization::Database other;
    serialization::Array otherArray = MakeStructArray(other, fields);
    // The keeper's array handle is not renewed after the load, so it reaches the new array only if
    // both have the same object index.
    ASSERT_EQ(otherArray.GetObjectIndex(), array.GetObjectIndex());
    BuffKeeper(otherArray, Symbol("ADULT_1")).AddBuff(SYMBOL_BUFF_SAD);
    // With equal string indexes, a symbol kept from the first image would turn the stored sad id
    // into sleepy. This makes sure the case really sets that up.
    ASSERT_EQ(other.GetCDataIfExists(SYMBOL_BUFF_SAD.c_str()), save.GetCDataIfExists(SYMBOL_BUFF_SLEEPY.c_str()));
    MemoryBuffer image;
    MemoryBufferStream stream(image);
    ASSERT_TRUE(other.Save(stream));
    MemoryInputStream input(image.GetData(), uint32_t(image.GetSize()));
    ASSERT_TRUE(save.Load(input));

    EXPECT_FALSE(keeper.HasBuff(SYMBOL_BUFF_SLEEPY));
    // The sad buff was added and never given time, so 0 comes from the new image; the 300 belonged
    // to the sleepy buff of the old one.
    EXPECT_EQ(keeper.GetTime(SYMBOL_BUFF_SAD), 0);
    EXPECT_EQ(Held(keeper), std::vector<Symbol>{SYMBOL_BUFF_SAD});
}

// The keeper keeps where the id and time lie in the element struct while
// the image stays; an image whose struct of the same index and size lays
// them out otherwise is read by its own layout.
TEST_F(BuffKeeperTest, StructElementsOfAnotherLayoutAreReadByIt)
{
    Define({{"BUFF_SLEEPY", "OBJECT_ADULT", ""}, {"BUFF_SAD", "OBJECT_ADULT", ""}});
    serialization::Database save;
    serialization::Array array =
        MakeStructArray(save, {{"buffid", serialization::TYPE_SYMBOL}, {"time", serialization::TYPE_INT32}});
    BuffKeeper keeper(array, Symbol("ADULT_1"));
    keeper.AddBuff(SYMBOL_BUFF_SLEEPY);
    // Makes the keeper find and keep the offsets of the first layout before the image is
    // exchanged.
    EXPECT_EQ(keeper.UpdateTimeBy(SYMBOL_BUFF_SLEEPY, 300), 300);

    serialization::Database other;
    serialization::Array otherArray =
        MakeStructArray(other, {{"time", serialization::TYPE_INT32}, {"buffid", serialization::TYPE_SYMBOL}});
    ASSERT_EQ(otherArray.GetObjectIndex(), array.GetObjectIndex());
    // Index and stride are the same in both databases, so neither can tell the keeper that the
    // fields have changed places.
    ASSERT_EQ(otherArray.GetStride(), array.GetStride());
    BuffKeeper otherKeeper(otherArray, Symbol("ADULT_1"));
    otherKeeper.AddBuff(SYMBOL_BUFF_SAD);
    otherKeeper.UpdateTimeBy(SYMBOL_BUFF_SAD, 700);
    MemoryBuffer image;
    MemoryBufferStream stream(image);
    ASSERT_TRUE(other.Save(stream));
    MemoryInputStream input(image.GetData(), uint32_t(image.GetSize()));
    ASSERT_TRUE(save.Load(input));

    EXPECT_EQ(Held(keeper), std::vector<Symbol>{SYMBOL_BUFF_SAD});
    // 700 from the new image plus 5. With the old offsets the keeper would take the id's bytes for
    // the time and write over them, which the two reads by name below would show.
    EXPECT_EQ(keeper.UpdateTimeBy(SYMBOL_BUFF_SAD, 5), 705);
    EXPECT_EQ(IdAt(keeper, 0), SYMBOL_BUFF_SAD);
    EXPECT_EQ(keeper.GetArray().GetObject(0).Get<int32_t>("time"), 705);
}

TEST_F(BuffKeeperTest, WithoutIdleActionsThereIsNoneToChoose)
{
    Define({{"BUFF_SLEEPY", "OBJECT_ADULT", ""}, {"BUFF_SAD", "OBJECT_ADULT", ""}});
    BuffKeeper keeper(test::MakeZebArray(m_Save, "buffs"), Symbol("ADULT_1"));
    // There are two ways to have no candidate: no running buff at all, and running buffs whose
    // definitions name no idle action. Both must give the empty symbol.
    EXPECT_FALSE(keeper.HasBuffIdleAction());
    EXPECT_EQ(keeper.GetBuffIdleAction(), Symbol());
    keeper.AddBuff(SYMBOL_BUFF_SLEEPY);
    keeper.AddBuff(SYMBOL_BUFF_SAD);
    EXPECT_FALSE(keeper.HasBuffIdleAction());
    EXPECT_EQ(keeper.GetBuffIdleAction(), Symbol());
}

TEST_F(BuffKeeperTest, IdleActionIsChosenUniformlyAmongTheBuffsThatHaveOne)
{
    Define({{"BUFF_SLEEPY", "OBJECT_ADULT", "ACTION_YAWN"},
            {"BUFF_SAD", "OBJECT_ADULT", ""},
            {"BUFF_BORED", "OBJECT_ADULT", "ACTION_SIGH"},
            {"BUFF_HUNGRY", "OBJECT_ADULT", "ACTION_GRUMBLE"}});
    BuffKeeper keeper(test::MakeZebArray(m_Save, "buffs"), Symbol("ADULT_1"));
    // The sad buff, which has no idle action, comes first, so the choice has to pass over it
    // instead of counting it as a possible draw.
    for (const Symbol& buff : {SYMBOL_BUFF_SAD, SYMBOL_BUFF_SLEEPY, SYMBOL_BUFF_BORED, SYMBOL_BUFF_HUNGRY})
        keeper.AddBuff(buff);
    EXPECT_TRUE(keeper.HasBuffIdleAction());

    // A fixed seed gives the same draws on every run, so the counts do not vary from one run to
    // the next.
    Random::Seed(20261214);
    constexpr int kDraws = 3000;
    std::map<std::string, int> counts;
    for (int draw = 0; draw < kDraws; ++draw)
        ++counts[keeper.GetBuffIdleAction().c_str()];
    // Exactly the three actions may appear; an empty symbol drawn for the sad buff would add a
    // fourth key.
    ASSERT_EQ(counts.size(), 3u);
    // Each of three is chosen about a third of the time; the bounds are wide
    // enough that a fair draw never misses them, narrow enough to catch a
    // choice that favours array order.
    for (const auto& [action, count] : counts) {
        SCOPED_TRACE(action);
        // With 3000 draws the expected count is 1000 and the bounds are 750 and 1250. The standard
        // deviation is about 26, so both lie more than nine deviations away.
        EXPECT_GT(count, kDraws / 4);
        EXPECT_LT(count, kDraws * 5 / 12);
    }
}

} // namespace
} // namespace qf::app
