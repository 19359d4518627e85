// Damaged values in a save on disk: each case writes its damage into a new
// game's generation, loads the save the way the game does and checks what
// the value loads as, that the log names it once, and that the value put
// right is what the save writes back (the next load says nothing).
#include "savegame/SaveGame.h"

#include "savegame/HouseRecord.h"
#include "savegame/SaveGameTestSupport.h"
#include "buildmode/Footprint.h"
#include "worldgrid/Tile.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace qf::app {
namespace {

constexpr const char kDamagedHome[] = "HOUSE_PLAYER_HOME";

struct DamageCase {
    const char* name;
    std::function<void(SaveGame&)> damage;
    std::function<void(SaveGame&)> expect;
    // What the one log line says; null when the value is sound.
    const char* logLine;
};

size_t DamagedCount(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

class SaveGameDamagedValues : public test::SaveGameTest {
protected:
    // The loaded save and what loading it logged.
    std::shared_ptr<SaveGame> LoadLogged(std::string& log)
    {
        testing::internal::CaptureStderr();
        std::shared_ptr<SaveGame> game = LoadOne();
        log = testing::internal::GetCapturedStderr();
        return game;
    }

    void Run(const DamageCase* begin, const DamageCase* end)
    {
        for (const DamageCase* c = begin; c != end; ++c) {
            SCOPED_TRACE(c->name);
            WriteGeneration(c->damage);
            std::string log;
            std::shared_ptr<SaveGame> game = LoadLogged(log);
            ASSERT_NE(game, nullptr) << log;
            c->expect(*game);
            if (c->logLine) {
                EXPECT_EQ(DamagedCount(log, c->logLine), 1u) << log;
            }
            // Saved back as it was put right: the next load finds nothing.
            ASSERT_TRUE(game->Save());
            game.reset();
            std::shared_ptr<SaveGame> again = LoadLogged(log);
            ASSERT_NE(again, nullptr) << log;
            c->expect(*again);
            if (c->logLine) {
                EXPECT_EQ(DamagedCount(log, c->logLine), 0u) << log;
            }
        }
    }

};

// The template's home, which every case damages.
SaveGame::HouseRecordPointer Home(SaveGame& game)
{
    SaveGame::HouseRecordPointer record = game.GetHouseRecord(Symbol(kDamagedHome));
    EXPECT_NE(record, nullptr);
    return record ? record : std::make_shared<HouseRecord>(serialization::Object());
}

TEST_F(SaveGameDamagedValues, AStoreyCountAHouseCannotHoldKeepsTheStoreysItsRoomsStandOn)
{
    const auto storeys = [](int32_t floors) { return [floors](SaveGame& game) { Home(game)->SetFloors(floors); }; };
    const auto loadsWith = [](int32_t floors) {
        return [floors](SaveGame& game) { EXPECT_EQ(Home(game)->GetFloors(), floors); };
    };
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
             const SaveGame::HouseRecordPointer home = Home(game);
             home->AddRoom(Footprint(2, 0, 0, 2, 2), Symbol("SURFACE_TEST_FLOOR"), Symbol("SURFACE_TEST_WALL"));
             home->AddRoom(Footprint(500, 0, 0, 2, 2), Symbol("SURFACE_TEST_FLOOR"), Symbol("SURFACE_TEST_WALL"));
             home->SetFloors(1000);
         },
         loadsWith(3), upstairs.c_str()},
    };
    Run(std::begin(cases), std::end(cases));
}

} // namespace
} // namespace qf::app
