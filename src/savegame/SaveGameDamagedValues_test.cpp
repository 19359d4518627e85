// Damaged values in a save on disk: each case writes its damage into a new
// game's generation, loads the save the way the game does and checks what
// the value loads as, that the log names it once, and that the value put
// right is what the save writes back (the next load says nothing).
#include "savegame/SaveGame.h"

#include "savegame/GameDefinitionsTestSupport.h"
#include "savegame/HouseRecord.h"
#include "savegame/ObjectRecord.h"
#include "savegame/SaveGameTestSupport.h"
#include "savegame/ScrambleKey.h"
#include "savegame/ZebRecord.h"
#include "buildmode/Footprint.h"
#include "worldgrid/Tile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>

namespace qf::app {
namespace {

// Ids of the home and the two Zebs that the cases below damage and read.
constexpr const char kDamagedHome[] = "HOUSE_PLAYER_HOME";
constexpr const char kDamagedZeb[] = "ZEB_PLAYER_CREATED";
constexpr const char kDamagedPartner[] = "ZEB_PLAYER_PARTNER";
// The template's start marker of the home.
constexpr Tile kDamagedStart(-5, 0, 0);
// Every ordered comparison with NaN is false, so a plain test for below the lowest or above the
// highest does not catch it. It also equals nothing, itself included, so the cases compare the
// repaired value and not this one.
constexpr float kDamagedNaN = std::numeric_limits<float>::quiet_NaN();

// One row of a test's table. The damage runs on the save before it is written, and the same check
// runs after both loads, so it must describe the repaired state only. The log line is a plain
// pointer: a string built for it has to live until Run returns.
struct DamageCase {
    const char* name;
    std::function<void(SaveGame&)> damage;
    std::function<void(SaveGame&)> expect;
    // What the one log line says; null when the value is sound.
    const char* logLine;
};

// Counts matches that do not overlap, since the search goes on behind each match. The part must
// not be empty, or the position would never advance.
size_t DamagedCount(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Each test fills a table of cases and hands it to Run, which damages, loads, checks, saves and
// loads again.
class SaveGameDamagedValues : public test::SaveGameTest {
protected:
    // The shipped definitions give the needs their highest level and the
    // relationships their thresholds, as in the game.
    void SetUp() override
    {
        test::SaveGameTest::SetUp();
        m_Definitions = std::make_unique<test::ScopedGameDefinitions>();
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the definitions go while the base fixture is
        // still up.
        m_Definitions.reset();
        test::SaveGameTest::TearDown();
    }

    // The loaded save and what loading it logged.
    std::shared_ptr<SaveGame> LoadLogged(std::string& log)
    {
        // The capture surrounds the load alone, so that the messages of writing the generation do
        // not count. It must be ended before the next one starts, as GoogleTest allows one capture
        // of stderr at a time.
        testing::internal::CaptureStderr();
        std::shared_ptr<SaveGame> game = LoadOne();
        log = testing::internal::GetCapturedStderr();
        return game;
    }

    // Takes the cases as a half-open range. A failed ASSERT leaves this function and so skips the
    // cases after it, while a failed EXPECT goes on to the next check.
    void Run(const DamageCase* begin, const DamageCase* end)
    {
        for (const DamageCase* c = begin; c != end; ++c) {
            // Adds the case's name to each failure reported inside this round of the loop.
            SCOPED_TRACE(c->name);
            WriteGeneration(c->damage);
            std::string log;
            std::shared_ptr<SaveGame> game = LoadLogged(log);
            ASSERT_NE(game, nullptr) << log;
            c->expect(*game);
            if (c->logLine) {
                // Exactly one match is wanted: none means that the repair went unreported, two
                // that it was reported twice. The text may be just a part of the logged line.
                EXPECT_EQ(DamagedCount(log, c->logLine), 1u) << log;
            }
            // Saved back as it was put right: the next load finds nothing.
            ASSERT_TRUE(game->Save());
            // Lets go of the first save, so that the second load reads what was written and does
            // not share the object already repaired.
            game.reset();
            std::shared_ptr<SaveGame> again = LoadLogged(log);
            ASSERT_NE(again, nullptr) << log;
            // The same check again: the saved file must hold the repaired value, not the damaged
            // one.
            c->expect(*again);
            if (c->logLine) {
                EXPECT_EQ(DamagedCount(log, c->logLine), 0u) << log;
            }
        }
    }

    std::unique_ptr<test::ScopedGameDefinitions> m_Definitions;
};

// The template's home, which every case damages.
SaveGame::HouseRecordPointer DamagedHomeOf(SaveGame& game)
{
    SaveGame::HouseRecordPointer record = game.GetHouseRecord(Symbol(kDamagedHome));
    // EXPECT and not ASSERT, since GoogleTest's ASSERT macros return without a value and this
    // function has one to return.
    EXPECT_NE(record, nullptr);
    // After the failure is noted, a record over an empty object lets the callers go on without a
    // null check.
    return record ? record : std::make_shared<HouseRecord>(serialization::Object());
}

TEST_F(SaveGameDamagedValues, AStoreyCountAHouseCannotHoldKeepsTheStoreysItsRoomsStandOn)
{
    // Both helpers return a function that holds its own copy of the count, so it is still valid
    // when Run calls it.
    const auto storeys = [](int32_t floors) {
        return [floors](SaveGame& game) { DamagedHomeOf(game)->SetFloors(floors); };
    };
    const auto loadsWith = [](int32_t floors) {
        return [floors](SaveGame& game) { EXPECT_EQ(DamagedHomeOf(game)->GetFloors(), floors); };
    };
    // The messages are named strings because the cases keep only pointers to their text.
    const std::string line = std::string("SaveGame: house ") + kDamagedHome + " holds ";
    const std::string huge = line + "1000 storeys, outside 1 to 16; it keeps 1";
    const std::string largest = line + "2147483647 storeys, outside 1 to 16; it keeps 1";
    const std::string none = line + "0 storeys, outside 1 to 16; it keeps 1";
    const std::string below = line + "-3 storeys, outside 1 to 16; it keeps 1";
    const std::string past = line + "17 storeys, outside 1 to 16; it keeps 1";
    const std::string upstairs = line + "1000 storeys, outside 1 to 16; it keeps 3";
    const DamageCase cases[] = {
        {"1000 storeys", storeys(1000), loadsWith(1), huge.c_str()},
        {"the largest count", storeys(2147483647), loadsWith(1), largest.c_str()},
        {"no storey", storeys(0), loadsWith(1), none.c_str()},
        {"below the ground", storeys(-3), loadsWith(1), below.c_str()},
        {"one past the most", storeys(kMaxStoreys + 1), loadsWith(1), past.c_str()},
        {"the most a house holds", storeys(kMaxStoreys), loadsWith(kMaxStoreys), nullptr},
        {"two storeys", storeys(2), loadsWith(2), nullptr},
        // Rooms up to storey 2 keep three storeys; a room on a storey no
        // house has counts for nothing (the house leaves it out).
        {"rooms above the ground",
         [](SaveGame& game) {
             // The first number of the footprint is the storey, counted from 0. A room on storey 2
             // needs storeys 0, 1 and 2, hence the three that are kept; the room on storey 500
             // would ask for 501 if it counted.
             const SaveGame::HouseRecordPointer home = DamagedHomeOf(game);
             home->AddRoom(Footprint(2, 0, 0, 2, 2), Symbol("SURFACE_TEST_FLOOR"), Symbol("SURFACE_TEST_WALL"));
             home->AddRoom(Footprint(500, 0, 0, 2, 2), Symbol("SURFACE_TEST_FLOOR"), Symbol("SURFACE_TEST_WALL"));
             home->SetFloors(1000);
         },
         loadsWith(3), upstairs.c_str()},
    };
    Run(std::begin(cases), std::end(cases));
}

// The Zeb's record in the save.
SaveGame::ZebRecordPointer DamagedZebOf(SaveGame& game, const char* id = kDamagedZeb)
{
    // The created Zeb is the default; the relationship case passes the partner's id to look from
    // the other side.
    SaveGame::ZebRecordPointer record = game.GetZebRecord(Symbol(id));
    EXPECT_NE(record, nullptr) << id;
    return record;
}

// A scrambled progress value written as the save writes it, under the key
// that the generation's root names.
void DamagedProgress(SaveGame& game, const char* object, const char* field, int value)
{
    serialization::Object holder = game.GetRoot().GetOrCreateObject(object);
    // The value is scrambled with the save's current synchronization value, and the next line
    // stores that same value in the root. The two belong together: under another key the load
    // would unscramble a different number than the case wrote.
    WriteScrambledValue(holder, field, value, game.GetSynchronizationValue());
    game.GetRoot().Set<int32_t>("synchronization", int32_t(game.GetSynchronizationValue()));
}

TEST_F(SaveGameDamagedValues, CurrenciesOutsideTheirLimitsAreHeldToThem)
{
    const auto money = [](int value) {
        return [value](SaveGame& game) { DamagedProgress(game, "player_data", "money", value); };
    };
    // Checks all four values in each case, so that damage to one is seen to leave the others as
    // they were.
    const auto loads = [](int zebcoins, int lifestyle, int third, int xp) {
        return [=](SaveGame& game) {
            EXPECT_EQ(game.GetMoney(), zebcoins);
            EXPECT_EQ(game.GetLifestylePoints(), lifestyle);
            EXPECT_EQ(game.GetCurrency3(), third);
            EXPECT_EQ(game.GetMetascoreXP(), xp);
        };
    };
    // Zebcoins are held between 0 and 100000000, and both ends are sound values: exactly 100000000
    // and exactly 0 load unchanged and have no message to look for.
    const DamageCase cases[] = {
        {"a million in debt", money(-1000000), loads(0, 0, 0, 0),
         "SaveGame: the player's progress: Zebcoins -1000000 kept as 0"},
        {"the largest number", money(2147483647), loads(100000000, 0, 0, 0),
         "SaveGame: the player's progress: Zebcoins 2147483647 kept as 100000000"},
        {"the most there may be", money(100000000), loads(100000000, 0, 0, 0), nullptr},
        {"none", money(0), loads(0, 0, 0, 0), nullptr},
        {"every other value below 0",
         [](SaveGame& game) {
             // 20 lies within the limits, so it stays and is missing from the message. The three
             // values below 0 share one line, parted by semicolons.
             DamagedProgress(game, "player_data", "money", 20);
             DamagedProgress(game, "player_data", "lifeStylePoints", -5);
             DamagedProgress(game, "player_data", "currency3", -1);
             DamagedProgress(game, "metascore", "xp", -10);
         },
         loads(20, 0, 0, 0),
         "SaveGame: the player's progress: lifestyle points -5 kept as 0; third currency -1 kept as 0; "
         "experience -10 kept as 0"},
    };
    Run(std::begin(cases), std::end(cases));
}

// The element of the Zeb's saved need: the last that names it, which the
// Zeb reads.
serialization::Object DamagedNeed(SaveGame& game, const char* motive)
{
    // Searches from the back, so that with two elements of one need the later one is found.
    const serialization::Array motives = DamagedZebOf(game)->GetZebObject().GetArray("motives");
    for (int i = motives.Size() - 1; i >= 0; --i)
        if (motives.GetObject(i).Get<Symbol>("motiveid", Symbol()) == Symbol(motive))
            return motives.GetObject(i);
    // Reports the missing need as a failure; the empty handle is there only because the function
    // must return something.
    ADD_FAILURE() << "no saved need " << motive;
    return serialization::Object();
}

// The record the Zeb and its partner share.
serialization::Object DamagedBilateral(SaveGame& game)
{
    const SaveGame::ZebRecordPointer record = DamagedZebOf(game);
    EXPECT_TRUE(record->HasRelationship(Symbol(kDamagedPartner)));
    // Goes in through the created Zeb's entry, but the object reached belongs to both, so a level
    // set here is damaged for the partner as well.
    return record->GetRelationship(Symbol(kDamagedPartner)).GetEntry().GetObject("bilateral");
}

TEST_F(SaveGameDamagedValues, NeedsAndRelationshipLevelsThatAreNoNumberOrOutOfRangeFollowTheirRules)
{
    const DamageCase cases[] = {
        {"needs",
         [](SaveGame& game) {
             // Three needs are damaged, each in its own way, and the fourth is sound: NaN becomes
             // 0, 7.5 comes down to the highest level 1, -0.5 comes up to 0, and 0.25 stays and is
             // not logged.
             DamagedNeed(game, "MOTIVE_HUNGER").Set<float>("value", kDamagedNaN);
             DamagedNeed(game, "MOTIVE_ENERGY").Set<float>("value", 7.5f);
             DamagedNeed(game, "MOTIVE_FUN").Set<float>("value", -0.5f);
             DamagedNeed(game, "MOTIVE_SOCIAL").Set<float>("value", 0.25f);
         },
         [](SaveGame& game) {
             const SaveGame::ZebRecordPointer record = DamagedZebOf(game);
             EXPECT_EQ(record->GetMotiveLevel(Symbol("MOTIVE_HUNGER")), 0.0f);
             EXPECT_EQ(record->GetMotiveLevel(Symbol("MOTIVE_ENERGY")), 1.0f) << "the highest level";
             EXPECT_EQ(record->GetMotiveLevel(Symbol("MOTIVE_FUN")), 0.0f);
             EXPECT_EQ(record->GetMotiveLevel(Symbol("MOTIVE_SOCIAL")), 0.25f);
             // Reads the stored field itself, past the record's getter, to show that the repair
             // was written and not just applied while reading. The fallback of -1 would give away
             // a missing field.
             EXPECT_EQ(DamagedNeed(game, "MOTIVE_HUNGER").Get<float>("value", -1.0f), 0.0f) << "in the save too";
         },
         "SaveGame: Zeb ZEB_PLAYER_CREATED: need MOTIVE_HUNGER nan kept as 0; need MOTIVE_ENERGY 7.5 kept as 1; "
         "need MOTIVE_FUN -0.5 kept as 0"},
        {"the friendship level",
         [](SaveGame& game) { DamagedBilateral(game).Set<float>("friendship_level", kDamagedNaN); },
         [](SaveGame& game) {
             EXPECT_EQ(DamagedBilateral(game).Get<float>("friendship_level", -1.0f), 0.0f);
             // Asks the partner for its relationship with the created Zeb, the opposite direction
             // to the damage: one repair must answer for both sides.
             const SaveGame::ZebRecordPointer partner = DamagedZebOf(game, kDamagedPartner);
             EXPECT_EQ(partner->GetRelationship(Symbol(kDamagedZeb)).GetFriendshipLevel(), 0.0f) << "shared";
         },
         "SaveGame: Zeb ZEB_PLAYER_CREATED: friendship with ZEB_PLAYER_PARTNER nan kept as 0"},
        {"the romance level",
         [](SaveGame& game) { DamagedBilateral(game).Set<float>("romance_level", kDamagedNaN); },
         [](SaveGame& game) { EXPECT_EQ(DamagedBilateral(game).Get<float>("romance_level", -1.0f), 0.0f); },
         "SaveGame: Zeb ZEB_PLAYER_CREATED: romance with ZEB_PLAYER_PARTNER nan kept as 0"},
    };
    Run(std::begin(cases), std::end(cases));
}

// The Zeb restorable at its home, standing on `tile`.
std::function<void(SaveGame&)> DamagedStanding(const Tile& tile)
{
    // Holds a copy of the tile, as the caller's is a temporary that is gone when the damage runs.
    return [tile](SaveGame& game) {
        const SaveGame::ZebRecordPointer record = DamagedZebOf(game);
        // Home, position and the valid mark are set together, so that the tile is the one thing
        // that differs between the cases.
        record->SetMapLocation(Symbol(kDamagedHome));
        ObjectRecord(record->GetOrCreateObjectRecordObject()).SetPosition(tile);
        record->GetOrCreateZebPersistence().Set("valid", true);
    };
}

TEST_F(SaveGameDamagedValues, AZebOffItsLotGoesToTheLotsStartPosition)
{
    // The flag tells the two outcomes apart: a Zeb moved to the start position stays restorable,
    // one that could not be moved does not.
    const auto loadsAt = [](const Tile& tile, bool restorable) {
        return [tile, restorable](SaveGame& game) {
            const SaveGame::ZebRecordPointer record = DamagedZebOf(game);
            EXPECT_EQ(ObjectRecord(record->GetObjectRecordObject()).GetPosition(), tile);
            EXPECT_EQ(record->IsPersistentStateValid(), restorable);
        };
    };
    // Builds the message up to the outcome; the tile is passed as text, the way the log prints it.
    const auto line = [](const char* tile, const char* outcome) {
        return std::string("SaveGame: Zeb ") + kDamagedZeb + ": tile " + tile + " off its lot " + kDamagedHome +
               outcome;
    };
    const std::string far = line("(500, -500, 0)", " moved to the lot's start position (-5, 0, 0)");
    // The cases meet at the border of the ground: x 32 is off the lot, while x 31 and y -32 are
    // still on it. The third number is the storey, which puts (1, 1, 1) off the lot although its
    // ground tile is fine.
    const std::string edge = line("(32, 0, 0)", " moved to the lot's start position (-5, 0, 0)");
    const std::string upstairs = line("(1, 1, 1)", " moved to the lot's start position (-5, 0, 0)");
    // Without a start marker the tile stays at (500, -500, 0) and the persistent state is made
    // invalid instead, which is what the last case checks.
    const std::string nowhere = line("(500, -500, 0)", ", which has no start position: the lot places it anew");
    const DamageCase cases[] = {
        {"far off", DamagedStanding(Tile(500, -500, 0)), loadsAt(kDamagedStart, true), far.c_str()},
        {"just past the lot's ground", DamagedStanding(Tile(32, 0, 0)), loadsAt(kDamagedStart, true), edge.c_str()},
        {"the lot ground's last tiles", DamagedStanding(Tile(31, -32, 0)), loadsAt(Tile(31, -32, 0), true), nullptr},
        {"on the lot", DamagedStanding(Tile(1, 1, 0)), loadsAt(Tile(1, 1, 0), true), nullptr},
        {"on a storey the house lacks", DamagedStanding(Tile(1, 1, 1)), loadsAt(kDamagedStart, true),
         upstairs.c_str()},
        {"without a start position",
         [](SaveGame& game) {
             // Makes the damage function and calls it at once, to reuse the far-off case before
             // the marker is taken away.
             DamagedStanding(Tile(500, -500, 0))(game);
             const SaveGame::HouseRecordPointer home = DamagedHomeOf(game);
             // Runs from the last object down, so that removing one does not shift those still to
             // be looked at.
             for (int i = home->GetObjectCount() - 1; i >= 0; --i)
                 if (home->GetObject(i).GetType() == Symbol("OBJECT_STARTPOS_ATHOME"))
                     home->RemoveObject(home->GetObject(i));
         },
         loadsAt(Tile(500, -500, 0), false), nowhere.c_str()},
    };
    Run(std::begin(cases), std::end(cases));
}

// Every id held among the home's objects, each held once, and the save's
// counter past them all.
void DamagedIdsDistinct(SaveGame& game)
{
    const SaveGame::HouseRecordPointer home = DamagedHomeOf(game);
    // The set keeps equal ids once while the counter below counts each holder. Ids 4, 4 and 9
    // would give a set of 2 against 3 held, and the comparison fails.
    std::set<int32_t> ids;
    int held = 0;
    for (int i = 0; i < home->GetObjectCount(); ++i) {
        const int32_t id = home->GetObject(i).GetSaveIDIfExists();
        // An id of 0 stands for an object without one; several objects may have none, so they are
        // left out.
        if (id != 0) {
            ++held;
            ids.insert(id);
        }
    }
    // The highest id is read from the set below, which needs at least one element.
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(int(ids.size()), held);
    // The set is sorted, so its last element is the highest id. The counter has to be above it, or
    // the next object placed could get an id already in use.
    EXPECT_GT(game.GetRoot().Get<int32_t>("next_object_sid", 0), *ids.rbegin());
}

TEST_F(SaveGameDamagedValues, ASaveIdHeldTwiceStaysWithTheFirstAndTheOtherGetsAFreshOne)
{
    const DamageCase cases[] = {
        {"two objects of one id",
         [](SaveGame& game) {
             const SaveGame::HouseRecordPointer home = DamagedHomeOf(game);
             // Inside a lambda a failed ASSERT leaves just the lambda; it guards the use of index
             // 1 below.
             ASSERT_GE(home->GetObjectCount(), 2);
             serialization::Object second = home->GetObject(1).GetRecordObject();
             // The second object takes over the first one's id, so two records now hold the same
             // one.
             second.Set<int32_t>("sid", home->GetObject(0).GetSaveIDIfExists());
         },
         [](SaveGame& game) {
             DamagedIdsDistinct(game);
             const SaveGame::HouseRecordPointer home = DamagedHomeOf(game);
             EXPECT_NE(home->GetObject(0).GetSaveIDIfExists(), home->GetObject(1).GetSaveIDIfExists());
         },
         "save id, held by an earlier one too,"},
        // Ids far apart from the rest are told apart by another search.
        {"two objects of one id far past every other",
         [](SaveGame& game) {
             const SaveGame::HouseRecordPointer home = DamagedHomeOf(game);
             ASSERT_GE(home->GetObjectCount(), 3);
             // Objects 0 and 2 get the same large id and the one between them keeps its own, so
             // the duplicates are not neighbours.
             for (const int index : {0, 2}) {
                 serialization::Object object = home->GetObject(index).GetRecordObject();
                 object.Set<int32_t>("sid", 1000000000);
             }
         },
         [](SaveGame& game) {
             DamagedIdsDistinct(game);
             const SaveGame::HouseRecordPointer home = DamagedHomeOf(game);
             // The first holder keeps even so large an id. The counter must then lie above
             // 1000000000, which the shared check has already made sure of.
             EXPECT_EQ(home->GetObject(0).GetSaveIDIfExists(), 1000000000);
             EXPECT_NE(home->GetObject(2).GetSaveIDIfExists(), 1000000000);
         },
         "save id, held by an earlier one too,"},
        {"a counter behind the ids", [](SaveGame& game) { game.GetRoot().Set<int32_t>("next_object_sid", 2); },
         DamagedIdsDistinct,
         "SaveGame: the placed objects' save ids: next id, not above the highest in use, 2 kept as"},
        {"the template's ids", [](SaveGame&) {}, DamagedIdsDistinct, nullptr},
    };
    // The last case damages nothing: it shows that the template's own ids already pass the check
    // the repaired saves are held to. The text expected for the counter stops before the new
    // number, which depends on the highest id in the save.
    Run(std::begin(cases), std::end(cases));
}

} // namespace
} // namespace qf::app
