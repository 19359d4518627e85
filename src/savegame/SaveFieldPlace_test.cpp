#include "savegame/SaveFieldPlace.h"

#include "qf/MemoryBufferStream.h"
#include "qf/MemoryInputStream.h"
#include "qf/serialization/Database.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using serialization::Database;
using serialization::Object;

// A save with a player object under the root holding the stamp among other
// entries; `padding` names interned first, so that the stamp's name and the
// player object get other indexes than in a save made without them.
void FillSave(Database& database, int padding)
{
    for (int i = 0; i < padding; ++i) {
        database.GetCData(("padding_" + std::to_string(i)).c_str());
        database.CreateObject();
    }
    Object player = database.GetRoot().GetOrCreateObject("player");
    player.Set<int32_t>("level", 3);
    player.Set<int64_t>("stamp", 100);
    player.Set<int32_t>("money", 50);
}

// A save whose player holds, under the string index the stamp's name has in
// `stampIndex`, another 64-bit entry: a place that kept the name's index
// across a load of this save would read and write that entry.
void FillSaveWithDecoy(Database& database, int stampIndex)
{
    for (int i = 0; database.GetCDataCount() < stampIndex; ++i)
        database.GetCData(("padding_" + std::to_string(i)).c_str());
    ASSERT_EQ(database.GetCData("decoy"), stampIndex);
    FillSave(database, 0);
    database.GetRoot().GetObject("player").Set<int64_t>("decoy", 999);
}

Object Player(Database& database)
{
    return database.GetRoot().GetObject("player");
}

// What the place's exchange gives against the same exchange by name, and
// the value each leaves stored.
struct Exchanged {
    int64_t m_Previous;
    int64_t m_Stored;
    bool operator==(const Exchanged&) const = default;
};

void PrintTo(const Exchanged& exchanged, std::ostream* out)
{
    *out << "previous " << exchanged.m_Previous << ", stored " << exchanged.m_Stored;
}

Exchanged ExchangeByName(Database& database, int64_t value)
{
    Object player = Player(database);
    const int64_t previous = player.Get<int64_t>("stamp", -1);
    player.Set<int64_t>("stamp", value);
    return { previous, Player(database).Get<int64_t>("stamp", -2) };
}

Exchanged ExchangeByPlace(SaveFieldPlace& place, Database& database, int64_t value)
{
    Object player = Player(database);
    const int64_t previous = place.Exchange<int64_t>(player, value, -1);
    return { previous, Player(database).Get<int64_t>("stamp", -2) };
}

std::vector<uint8_t> ImageOf(Database& database)
{
    MemoryBuffer buffer;
    MemoryBufferStream stream(buffer);
    EXPECT_TRUE(database.Save(stream));
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// Every change below reaches the stamp (or the object holding it) by another
// path than the place, between two exchanges; the place then gives what the
// exchange by name gives on a twin save that saw the same change.
TEST(SaveFieldPlace, ExchangesAsByNameAfterEveryOtherChange)
{
    struct Change {
        const char* m_What;
        std::function<void(Database&)> m_Make;
    };
    const int64_t rawValue = 555;
    const std::vector<Change> changes = {
        { "nothing", [](Database&) {} },
        { "a write through another handle", [](Database& database) { Player(database).Set<int64_t>("stamp", 41); } },
        { "raw bytes written by the caller",
          [&](Database& database) {
              uint8_t* storage =
                  Player(database).GetDataForWrite("stamp", serialization::FieldType(serialization::TYPE_INT64, 0));
              ASSERT_NE(storage, nullptr);
              std::memcpy(storage, &rawValue, sizeof(rawValue));
          } },
        { "the entry removed", [](Database& database) { Player(database).Unset("stamp"); } },
        { "the entry removed and added again after others",
          [](Database& database) {
              Object player = Player(database);
              player.Unset("stamp");
              player.Set<int32_t>("extra", 1);
              player.Set<int64_t>("stamp", 77);
          } },
        { "the entry retyped", [](Database& database) { Player(database).Set<int32_t>("stamp", 9, serialization::FieldType(serialization::TYPE_INT32, 0)); } },
        { "another player object",
          [](Database& database) {
              Object player = database.CreateObject();
              player.Set<int64_t>("stamp", 12);
              player.Set<int64_t>("other", 13);
              database.GetRoot().Set("player", player);
          } },
        { "compaction that renumbers the objects",
          [](Database& database) {
              database.GetRoot().Unset("player");
              Object player = database.CreateObject();
              player.Set<int32_t>("money", 1);
              player.Set<int64_t>("stamp", 21);
              database.GetRoot().Set("player", player);
              ASSERT_TRUE(database.InternalCompact(true));
          } },
        { "a load of another image",
          [](Database& database) {
              Database other;
              FillSaveWithDecoy(other, database.GetCDataIfExists("stamp"));
              Player(other).Set<int64_t>("stamp", 31);
              const std::vector<uint8_t> image = ImageOf(other);
              MemoryInputStream stream(image.data(), uint32_t(image.size()));
              ASSERT_TRUE(database.Load(stream));
          } },
    };
    Database byPlace;
    Database byName;
    FillSave(byPlace, 0);
    FillSave(byName, 0);
    SaveFieldPlace place("stamp");
    int64_t value = 1000;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.m_What);
        ++value;
        ASSERT_EQ(ExchangeByPlace(place, byPlace, value), ExchangeByName(byName, value));
        change.m_Make(byPlace);
        change.m_Make(byName);
        EXPECT_EQ(place.Get<int64_t>(Player(byPlace), -1), Player(byName).Get<int64_t>("stamp", -1));
        ++value;
        EXPECT_EQ(ExchangeByPlace(place, byPlace, value), ExchangeByName(byName, value));
        ++value;
        EXPECT_EQ(ExchangeByPlace(place, byPlace, value), ExchangeByName(byName, value));
    }
}

// Reads and writes on their own follow the same changes as the exchange.
TEST(SaveFieldPlace, GetsAndSetsAsByNameAfterOtherChanges)
{
    Database byPlace;
    Database byName;
    FillSave(byPlace, 0);
    FillSave(byName, 0);
    SaveFieldPlace place("stamp");
    const std::vector<std::function<void(Database&)>> changes = {
        [](Database&) {},
        [](Database& database) { Player(database).Set<int64_t>("stamp", 41); },
        [](Database& database) { Player(database).Unset("stamp"); },
        [](Database& database) { Player(database).Set<int32_t>("stamp", 9, serialization::FieldType(serialization::TYPE_INT32, 0)); },
        [](Database& database) {
            Database other;
            FillSaveWithDecoy(other, database.GetCDataIfExists("stamp"));
            const std::vector<uint8_t> image = ImageOf(other);
            MemoryInputStream stream(image.data(), uint32_t(image.size()));
            ASSERT_TRUE(database.Load(stream));
        },
    };
    int32_t value = 0;
    for (size_t index = 0; index < changes.size(); ++index) {
        SCOPED_TRACE(index);
        changes[index](byPlace);
        changes[index](byName);
        EXPECT_EQ(place.Get<int32_t>(Player(byPlace), -1), Player(byName).Get<int32_t>("stamp", -1));
        ++value;
        Object placed = Player(byPlace);
        Object named = Player(byName);
        EXPECT_EQ(place.Set<int32_t>(placed, value), named.Set<int32_t>("stamp", value));
        EXPECT_EQ(Player(byPlace).GetFieldType("stamp"), Player(byName).GetFieldType("stamp"));
        EXPECT_EQ(place.Get<int64_t>(Player(byPlace), -1), Player(byName).Get<int64_t>("stamp", -1));
        EXPECT_EQ(Player(byPlace).Get<int64_t>("decoy", -1), Player(byName).Get<int64_t>("decoy", -1));
    }
}

// A set of the value the field already holds with the value's own type
// leaves the object unwritten; any other field takes the set by name's path
// and ends as it does, written.
TEST(SaveFieldPlace, SetIfDifferentWritesOnlyAChange)
{
    struct Case {
        const char* m_What;
        std::function<void(Object&)> m_Before;
        bool m_Written;
    };
    const std::vector<Case> cases = {
        { "the same value, same type", [](Object& player) { player.Set<int32_t>("stamp", 7, serialization::FieldType(serialization::TYPE_INT32, 0)); }, false },
        { "another value, same type", [](Object& player) { player.Set<int32_t>("stamp", 8, serialization::FieldType(serialization::TYPE_INT32, 0)); }, true },
        { "the same value, wider type", [](Object& player) { player.Set<int64_t>("stamp", 7); }, true },
        { "no field", [](Object& player) { player.Unset("stamp"); }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        Database byPlace;
        Database byName;
        FillSave(byPlace, 0);
        FillSave(byName, 0);
        Object placed = Player(byPlace);
        Object named = Player(byName);
        c.m_Before(placed);
        c.m_Before(named);
        SaveFieldPlace place("stamp");
        EXPECT_EQ(place.Get<int32_t>(placed, -1), named.Get<int32_t>("stamp", -1));
        const uint64_t stamp = byPlace.GetObjectWriteStamp(placed.GetObjectIndex());
        const uint64_t writes = byPlace.GetWriteCount();
        EXPECT_EQ(place.SetIfDifferent<int32_t>(placed, 7), named.Set<int32_t>("stamp", 7));
        EXPECT_EQ(byPlace.GetObjectWriteStamp(placed.GetObjectIndex()) != stamp, c.m_Written);
        EXPECT_EQ(byPlace.GetWriteCount() != writes, c.m_Written);
        EXPECT_EQ(Player(byPlace).GetFieldType("stamp"), Player(byName).GetFieldType("stamp"));
        EXPECT_EQ(Player(byPlace).Get<int64_t>("stamp", -1), 7);
        EXPECT_EQ(place.Get<int32_t>(Player(byPlace), -1), 7);
    }
}

// The place serves one save after another, whose names and objects lie at
// other indexes; the exchange counts as a write of the object it wrote.
TEST(SaveFieldPlace, FollowsANewSaveAndCountsItsWrite)
{
    Database first;
    FillSave(first, 0);
    SaveFieldPlace place("stamp");
    Object player = Player(first);
    EXPECT_EQ(place.Exchange<int64_t>(player, 200, -1), 100);
    const uint64_t writes = first.GetWriteCount();
    const uint64_t stamp = first.GetObjectWriteStamp(player.GetObjectIndex());
    EXPECT_EQ(place.Exchange<int64_t>(player, 300, -1), 200);
    EXPECT_GT(first.GetWriteCount(), writes);
    EXPECT_GT(first.GetObjectWriteStamp(player.GetObjectIndex()), stamp);

    Database second;
    FillSave(second, 7);
    Object secondPlayer = Player(second);
    ASSERT_NE(secondPlayer.GetObjectIndex(), player.GetObjectIndex());
    EXPECT_EQ(place.Exchange<int64_t>(secondPlayer, 400, -1), 100);
    EXPECT_EQ(secondPlayer.Get<int64_t>("stamp", 0), 400);
    EXPECT_EQ(player.Get<int64_t>("stamp", 0), 300) << "the first save is left alone";

    // A save without the name gains it as Set makes it.
    Database bare;
    Object barePlayer = bare.GetRoot().GetOrCreateObject("player");
    EXPECT_EQ(place.Exchange<int64_t>(barePlayer, 5, -1), -1);
    EXPECT_EQ(place.Exchange<int64_t>(barePlayer, 6, -1), 5);
    Object none;
    EXPECT_EQ(place.Exchange<int64_t>(none, 7, -3), -3);
}

} // namespace
} // namespace qf::app
