// The engine program catches its household up after time away: a first run
// on a root holding the game the first Zeb's accept left plays and saves
// it, a second run on the same
// root, whose back-end clock stands two hours ahead, loads it, restores both
// people of the household from their saved state and brings them up to
// date, saying so in its log.
#include <gtest/gtest.h>

#include "DevServicesProcess.h"
#include "SeededSave.h"
#include "TestSupport.h"

#include <filesystem>
#include <string>

namespace {

constexpr const char* kCatchUpProgramHousehold[] = {"ZEB_PLAYER_CREATED", "ZEB_PLAYER_PARTNER"};

// The log line of a person caught up.
std::string CatchUpProgramLine(const char* zeb) { return std::string("Catch-up: ") + zeb + " caught up "; }

// Whether the save folder holds a generation with its marker.
bool CatchUpProgramSaved(const std::string& saveFile)
{
    std::error_code missing;
    const bool empty = std::filesystem::is_empty(saveFile + "/success", missing);
    return !missing && !empty;
}

} // namespace

TEST(CatchUpProgram, TwoHoursAwayCatchesUpBothOfTheHousehold)
{
    const std::string dir = zt::MakeTempDir("catch-up-run");
    // The game the first Zeb's accept left, which opens on the lot.
    ASSERT_TRUE(zt::SeedRunningGame(ZT_PUBLISHED_CONTENT_DIR, dir + "/root")) << "no running game was written";
    const auto command = [&dir](const zt::DevServicesProcess& services, const std::string& waits,
                                const std::string& log) {
        return std::string(ZT_ENGINE_PATH) + " --headless " + waits + " --root " + dir +
               "/root --property RuckusServerURL=" + services.GetBaseURL() + " --property ZORBDirectorDev=" +
               services.GetBaseURL() + " > " + dir + "/" + log + " 2>&1";
    };

    // The first run plays until the new game is on disk: it is saved once
    // the back-end's time is known, which a loaded machine (or a sanitized
    // build) reaches late.
    {
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
        const std::string saveFile = dir + "/root/documents/savegames/savegame.ssf";
        EXPECT_EQ(zt::RunCommand(command(services, "--until saved", "first.txt")), 0);
        const std::string first = zt::ReadFile(dir + "/first.txt");
        EXPECT_NE(first.find("Time: synchronised"), std::string::npos) << first;
        ASSERT_TRUE(CatchUpProgramSaved(saveFile)) << "the first run saved nothing:\n" << first;
    }

    // The second run's back-end is two hours ahead; it ends once both
    // people say they caught up.
    zt::DevServicesProcess ahead(ZDEVSERVICES_BINARY, {"--time-offset-ms", "7200000"});
    ASSERT_FALSE(ahead.GetAddress().empty()) << "the dev services did not start";
    std::string waits;
    for (const char* zeb : kCatchUpProgramHousehold)
        waits += " --until 'log:" + CatchUpProgramLine(zeb) + "'";
    EXPECT_EQ(zt::RunCommand(command(ahead, waits, "second.txt")), 0);
    const std::string second = zt::ReadFile(dir + "/second.txt");
    EXPECT_NE(second.find("AppEngine: save game of slot 1 ready"), std::string::npos) << second;
    for (const char* zeb : kCatchUpProgramHousehold) {
        const size_t line = second.find(CatchUpProgramLine(zeb));
        ASSERT_NE(line, std::string::npos) << zeb << " was not caught up:\n" << second;
        // About two hours: the seconds the run took to start come on top.
        const long seconds = std::stol(second.substr(line + CatchUpProgramLine(zeb).size()));
        EXPECT_GE(seconds, 7200 - 60) << zeb;
        EXPECT_LE(seconds, 7200 + 600) << zeb;
        // From the state the first run saved: nobody is placed afresh.
        EXPECT_EQ(second.find(std::string("Zeb ") + zeb + " activated"), std::string::npos)
            << zeb << " was placed afresh, not restored:\n" << second;
    }
}
