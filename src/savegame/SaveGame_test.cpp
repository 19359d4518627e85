// The save game's life cycle on real folders below the test's own root, with
// the published new-game template: new games, generations written by saves,
// the save list at start-up over damaged folders and downloaded copies, the
// versions, the existence states and the counters.
#include "savegame/SaveGame.h"

#include "savegame/SaveGameTestSupport.h"
#include "TestAppEngine.h"
#include "savegame/generic/MarkInvalidContentFilesForEachHandler.h"
#include "savegame/generic/SafeSaveFile.h"
#include "network/OnlineFriendCache.h"
#include "social/LeaderboardKeeper.h"
#include "zorb/LogTelemetry.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/application/BaseApplication.h"
#include "qf/VFS.h"

#include "FailingFileSystem.h"
#include "RecordingTelemetry.h"
#include "TestSupport.h"
#include "WithoutRights.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace qf::app {
namespace {

using serialization::Database;
using serialization::Object;
using zt::FailingFileSystem;

using test::SaveGameTest;
using Names = SaveGameTest::Names;

TEST_F(SaveGameTest, FirstStartListsNothingAndANewGameComesFromTheTemplate)
{
    // The list is read before a game exists, so it shows what a start without any completed save
    // returns: an empty list, not a game made from the template.
    EXPECT_TRUE(SaveGame::LoadSaveGames().empty());

    SaveGame game;
    ASSERT_TRUE(game.IsLoaded());
    EXPECT_EQ(game.GetSlot(), 1);
    EXPECT_EQ(game.GetCurrentSaveVersion(), 13);
    EXPECT_EQ(game.GetSavegameVersion(), 13);
    EXPECT_EQ(SaveGame::GetSupportedSavegameVersion(), 13);
    // The key is already set on a game that has not been saved yet, so zero can be told apart from
    // a real key.
    EXPECT_NE(game.GetSynchronizationValue(), 0u);
    // The template's game is new: it starts with the town-map intro.
    EXPECT_EQ(game.GetExistence(), SaveGame::kNewlyCreated);
    EXPECT_FALSE(game.IsDeleted());
    EXPECT_FALSE(game.GetInspireAllZebs()) << "a template is never inspired";
    EXPECT_FALSE(game.ShouldShowCloudsaveUpdateDialog());
    EXPECT_TRUE(game.IsMetascoreEnabled());
    EXPECT_TRUE(game.GetLeaderboardKeeper() && game.GetLeaderboardKeeper()->GetKeeperObject().IsValid());
    EXPECT_TRUE(game.GetOnlineFriendCache() && game.GetOnlineFriendCache()->GetCacheObject().IsValid());
    EXPECT_TRUE(game.GetTimers().IsValid());
    // The default of -1 tells a stored 0 from a missing field.
    EXPECT_EQ(game.GetPlayerData().Get<int32_t>("current_daily_reward", -1), 0);
    EXPECT_NE(game.GetOriginTime(), 0);
    // Nothing is written until the game saves.
    EXPECT_TRUE(List("content").empty());
}

TEST_F(SaveGameTest, TemplatePassesTheSaveFilesValidationAndDeclaresTheSchema)
{
    // The template has to pass the same check that is applied to content files, since the first
    // save of a new game is made from its data.
    EXPECT_TRUE(generic::MarkInvalidContentFilesForEachHandler::IsValidSave(SaveGame::kTemplatePath));
    Database database{CString(SaveGame::kTemplatePath)};
    ASSERT_TRUE(database.IsValid());
    for (const char* name :
         { "Zeb", "Motive", "Buff", "Trait", "Relationship", "BilateralRelationship2", "RelationshipCommodity", "Goal",
           "GoalOrder", "ActionLogItem", "LevelAttained", "Watcher", "BuildingUnlock2", "ActionData2", "House2", "Room2",
           "ObjectRecord", "InventoryObject", "MAZDescription" })
        EXPECT_TRUE(database.GetStruct(name).IsValid()) << name;
    // The existence names are stored in an order of their own, so that only
    // a lookup by name finds the state.
    EXPECT_EQ(database.GetEnum("ExistenceState").GetValue("NewlyCreated"), 2);
    EXPECT_EQ(database.GetEnum("BuildingUnlockState").GetValue("ReadyToAddZeb"), 3);
    const Object root = database.GetRoot();
    EXPECT_EQ(root.Get<int32_t>("version", 0), 13);
    EXPECT_EQ(root.Get<int32_t>("goal_version", 0), 3);
    // The player's Zeb is expected at index 0 and the home lot at index 0 of the houses, so
    // reordering the template's arrays breaks this test even though the ids stay the same.
    const Object zeb = root.GetArray("zebs").GetObject(0);
    EXPECT_EQ(Symbol(zeb.GetSymbol("zebid")), Symbol("ZEB_PLAYER_CREATED"));
    EXPECT_EQ(Symbol(root.GetArray("houses").GetObject(0).GetSymbol("houseid")), Symbol("HOUSE_PLAYER_HOME"));
    EXPECT_EQ(root.GetArray("buildingunlocks").Size(), 9);
}

TEST_F(SaveGameTest, TemplateStartsANewGameWithAnAdultOnTheFurnishedHomeLot)
{
    Database database{CString(SaveGame::kTemplatePath)};
    ASSERT_TRUE(database.IsValid());
    const Object root = database.GetRoot();
    // A new game: the town-map intro comes first, then the first Zeb is made.
    const int existence = root.GetObject("save_data").Get<int32_t>("existence", -1);
    EXPECT_EQ(existence, database.GetEnum("ExistenceState").GetValue("NewlyCreated"));
    EXPECT_TRUE(root.GetObject("goal_data").GetArray("goal_order").IsValid());

    const Object zeb = root.GetArray("zebs").GetObject(0);
    EXPECT_EQ(Symbol(zeb.GetSymbol("zebid")), Symbol("ZEB_PLAYER_CREATED"));
    EXPECT_EQ(Symbol(zeb.GetSymbol("objectType")), Symbol("OBJECT_ADULT"));
    EXPECT_EQ(Symbol(zeb.GetSymbol("home")), Symbol("HOUSE_PLAYER_HOME"));

    const serialization::Array houses = root.GetArray("houses");
    Object home;
    for (int i = 0; i < houses.Size(); ++i) {
        // The lot is searched by its id rather than taken by position, so this test holds if
        // houses are added before it.
        if (Symbol(houses.GetObject(i).GetSymbol("houseid")) == Symbol("HOUSE_PLAYER_HOME"))
            home = houses.GetObject(i);
    }
    ASSERT_TRUE(home.IsValid());
    const Object extra = home.GetObject("extra");
    EXPECT_EQ(extra.Get<int32_t>("lot_width", 0), 18);
    EXPECT_EQ(extra.Get<int32_t>("lot_height", 0), 18);
    // The starter household's two rooms and their furniture.
    EXPECT_EQ(extra.GetArray("rooms").Size(), 2);
    EXPECT_EQ(home.GetArray("objects").Size(), 21);

    // As the game loads it.
    SaveGame game;
    // The checks above read the raw template; this one goes through SaveGame, so a step in its
    // loading that altered the existence would show here.
    ASSERT_TRUE(game.IsLoaded());
    EXPECT_EQ(game.GetExistence(), SaveGame::kNewlyCreated);
}

TEST_F(SaveGameTest, TwoSavesWriteGenerationsZeroAndOneThatTheNextStartLists)
{
    SaveGame game;
    game.SetCounter("test_counter", 41);
    game.SetMoney(1234);
    ASSERT_TRUE(game.Save());
    // The key is remembered between the two saves, because the second save replaces it in the same
    // object.
    const uint32_t firstKey = game.GetSynchronizationValue();
    EXPECT_EQ(game.IncrementCounter("test_counter"), 42);
    ASSERT_TRUE(game.Save());
    EXPECT_NE(game.GetSynchronizationValue(), firstKey) << "every save draws a new key";
    // The two folders hold matching names: the file in "content" is the data, and the file of the
    // same number in "success" marks that generation as complete.
    EXPECT_EQ(List("success"), (Names { "0", "1" }));
    EXPECT_EQ(List("content"), (Names { "0", "1" }));

    // As a new process finds it: the file object is made afresh.
    ASSERT_TRUE(SaveGame::ReopenSafeSaveFile());
    const std::shared_ptr<SaveGame> loaded = LoadOne();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Counter(*loaded), 42);
    EXPECT_EQ(loaded->GetSlot(), 1);
    // The loaded key equals the one in memory after the second save, so a save has to draw its key
    // before it writes the data and not after it.
    EXPECT_EQ(loaded->GetSynchronizationValue(), game.GetSynchronizationValue());
    EXPECT_EQ(SaveGame::GetMoneyFromDb(loaded->GetDatabase()), 1234);
    EXPECT_EQ(loaded->GetClock().GetLastSaveTime(), game.GetClock().GetLastSaveTime());
    EXPECT_FALSE(SaveGame::IsLoadedFromDownloadedCopy());
}

TEST_F(SaveGameTest, SaveMeetingAReaderOnItsThreadFailsAndTheNextSaveHoldsTheChange)
{
    SaveGame game;
    game.SetCounter("test_counter", 1);
    ASSERT_TRUE(game.Save());
    {
        // The cloud upload's reader, on the saving thread.
        std::unique_ptr<generic::SafeSaveFile::InputStream> reader = SaveGame::GetSafeSaveFile().StartRead();
        ASSERT_NE(reader, nullptr);
        game.SetCounter("test_counter", 2);
        // The reader belongs to this very thread, so waiting for it would never end. The save has
        // to notice that and fail at once.
        EXPECT_FALSE(game.Save());
    }
    // The refused save must leave no completion marker, so generation 0 stays the one a start
    // would load.
    EXPECT_EQ(List("success"), (Names { "0" }));
    EXPECT_EQ(Counter(game), 2) << "the game in memory keeps the change";
    ASSERT_TRUE(game.Save());
    const std::shared_ptr<SaveGame> loaded = LoadOne();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Counter(*loaded), 2);
}

TEST_F(SaveGameTest, SaveWaitsForAReaderOfAnotherThreadAndThenCompletes)
{
    SaveGame game;
    game.SetCounter("test_counter", 1);
    ASSERT_TRUE(game.Save());
    // The mutex and the two flags form a handshake: the main thread starts its save after the
    // reader is open, and the reader's thread lets go after it has been told that a save is
    // coming.
    std::mutex lock;
    std::condition_variable changed;
    bool readerOpen = false;
    bool saving = false;
    std::thread upload([&] {
        std::unique_ptr<generic::SafeSaveFile::InputStream> reader = SaveGame::GetSafeSaveFile().StartRead();
        // This is an expectation and not an assertion on purpose: an assertion would return from
        // the thread's function before readerOpen is set, and the main thread would wait for it
        // without end.
        EXPECT_NE(reader, nullptr);
        std::unique_lock<std::mutex> guard(lock);
        readerOpen = true;
        changed.notify_all();
        // The wait releases the mutex, so the main thread can set the flag, and its predicate
        // covers a notification that arrives early. On return the guard is destroyed before the
        // reader, so the mutex is not held while the reader closes.
        changed.wait(guard, [&] { return saving; });
        // The reader closes as the save starts: the save waits for it or
        // comes just after it, and completes either way.
    });
    {
        std::unique_lock<std::mutex> guard(lock);
        // Waiting for the flag ensures that the reader was open before the save begins; without it
        // the thread might not have started yet and nothing would be tested.
        changed.wait(guard, [&] { return readerOpen; });
        saving = true;
        changed.notify_all();
    }
    game.SetCounter("test_counter", 2);
    EXPECT_TRUE(game.Save());
    // The thread uses locals of this function by reference, so it has to be joined before they go
    // out of scope.
    upload.join();
    const std::shared_ptr<SaveGame> loaded = LoadOne();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Counter(*loaded), 2);
}

TEST_F(SaveGameTest, FailedWritesCompleteNothingAndThePreviousSaveIsReadNext)
{
    struct Case {
        const char* m_Name;
        FailingFileSystem::Operation m_Operation;
        // Calls are counted from the moment the failure is armed, not from the start of the test:
        // the earlier successful save also opened files, yet 1 still means the content file and 2
        // the marker of the save that follows.
        int m_Nth;
    };
    const Case cases[] = {
        { "content open", FailingFileSystem::Operation::Open, 1 },
        { "marker open", FailingFileSystem::Operation::Open, 2 },
        { "content write", FailingFileSystem::Operation::Write, 1 },
        { "content sync", FailingFileSystem::Operation::Sync, 1 },
        { "success folder sync", FailingFileSystem::Operation::Sync, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // Each case starts from an empty folder, so that the good save is generation 0 and the
        // failed one would be generation 1.
        std::filesystem::remove_all(m_Root + "/savegames/savegame.ssf");
        ASSERT_TRUE(SaveGame::ReopenSafeSaveFile());
        SaveGame game;
        game.SetCounter("test_counter", 1);
        ASSERT_TRUE(game.Save());
        game.SetCounter("test_counter", 2);
        // The failure is armed after the first save, which has to complete to give the list
        // something to fall back on.
        m_SaveFiles->FailCall(c.m_Operation, c.m_Nth);
        EXPECT_FALSE(game.Save());
        // This shows that the chosen call was really reached. Without it, a save that failed for
        // another reason, or a number beyond the calls made, could go unnoticed.
        EXPECT_TRUE(m_SaveFiles->HasFailed());
        // The file system has to work again before the list is read, or the armed state could
        // disturb the loading that follows.
        m_SaveFiles->Reset();
        // A failed save must not move the current generation, whichever step it stopped at,
        // including the last sync after the marker was opened.
        EXPECT_EQ(SaveGame::GetSafeSaveFile().GetCurrentGeneration(), 0);
        std::shared_ptr<SaveGame> loaded = LoadOne();
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(Counter(*loaded), 1);
        // The next save completes the change.
        loaded.reset();
        ASSERT_TRUE(game.Save());
        const std::shared_ptr<SaveGame> again = LoadOne();
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(Counter(*again), 2);
    }
}

TEST_F(SaveGameTest, DatabaseThatCannotBeWrittenCompletesNoGeneration)
{
    SaveGame game;
    game.SetCounter("test_counter", 1);
    ASSERT_TRUE(game.Save());
    // A schema the writer refuses before it writes a byte: the stream itself
    // meets no error, so only the save game can tell the file.
    game.GetDatabase().CreateStruct("SaveGameTestBroken").AddField(
        "broken", serialization::FieldType(serialization::TYPE_ENUM, 999));
    game.SetCounter("test_counter", 2);
    EXPECT_FALSE(game.Save());
    // Without a marker for generation 1, whatever the refused write left behind does not count as
    // a save.
    EXPECT_EQ(List("success"), (Names { "0" }));
    EXPECT_EQ(SaveGame::GetSafeSaveFile().GetCurrentGeneration(), 0);
    const std::shared_ptr<SaveGame> loaded = LoadOne();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Counter(*loaded), 1);
}

TEST_F(SaveGameTest, NewerVersionIsWrittenBackUnchangedAndInspiresAll)
{
    // Version 20 is above the 13 this build supports. Loading keeps the 20 and saving writes it
    // back, so a newer build can still tell what wrote the data.
    WriteGeneration([](SaveGame& game) {
        game.SetCurrentSaveVersion(20);
        game.SetExistence(SaveGame::kGameRunning);
    });
    const std::shared_ptr<SaveGame> loaded = LoadOne();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetCurrentSaveVersion(), 20);
    EXPECT_EQ(loaded->GetSavegameVersion(), 20);
    // The existence is set to running here and in the next test as well, so the version alone
    // makes the difference: 20 inspires the Zebs and 13 does not.
    EXPECT_TRUE(loaded->GetInspireAllZebs());
    ASSERT_TRUE(loaded->Save());
    ASSERT_TRUE(SaveGame::ReopenSafeSaveFile());
    const std::shared_ptr<SaveGame> again = LoadOne();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetCurrentSaveVersion(), 20);
}

TEST_F(SaveGameTest, CurrentVersionLoadsWithoutInspiringAndOffsetRaisesIt)
{
    // The generation is written while the offset is still zero, so the file holds version 13 for
    // both loads below.
    WriteGeneration([](SaveGame& game) { game.SetExistence(SaveGame::kGameRunning); });
    {
        const std::shared_ptr<SaveGame> loaded = LoadOne();
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetCurrentSaveVersion(), 13);
        EXPECT_FALSE(loaded->GetInspireAllZebs());
    }
    // The offset raises the supported version from 13 to 13 + 2 = 15. The stored 13 is now an
    // older version, so loading lifts it to 15 and asks for the Zebs to be inspired.
    SaveGame::SetDebugSavegameVersionOffset(2);
    EXPECT_EQ(SaveGame::GetSupportedSavegameVersion(), 15);
    const std::shared_ptr<SaveGame> raised = LoadOne();
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(raised->GetCurrentSaveVersion(), 15);
    EXPECT_EQ(raised->GetSavegameVersion(), 15);
    EXPECT_TRUE(raised->GetInspireAllZebs());
}

TEST_F(SaveGameTest, DeveloperOffsetRewritesTheLayerHostsSave)
{
    TestAppEngine engine;
    auto game = std::make_shared<SaveGame>();
    // Handing the game to the engine makes it the one GetCurrent returns, which is how the static
    // offset setter below can reach it.
    engine.SetSaveGame(game);
    EXPECT_EQ(SaveGame::GetCurrent(), game);
    SaveGame::SetDebugSavegameVersionOffset(1);
    // The game was loaded at version 13 and is not loaded again. The setter itself has to rewrite
    // the current save, giving 13 + 1 = 14 in memory.
    EXPECT_EQ(game->GetSavegameVersion(), 14);
    EXPECT_EQ(game->GetCurrentSaveVersion(), 14);
    EXPECT_TRUE(engine.DoSave());
}

TEST_F(SaveGameTest, ExistenceIsMappedByNameAndDeletedSavesAreNotListed)
{
    SaveGame game;
    game.SetExistence(SaveGame::kGameRunning);
    // The stored number is the position of the state's name in the save's own enum, not the value
    // of the C++ constant. GameRunning stands at 0 there and NewlyCreated at 2.
    EXPECT_EQ(game.GetRoot().GetObject("save_data").Get<int32_t>("existence", -1), 0);
    EXPECT_EQ(game.GetExistence(), SaveGame::kGameRunning);
    game.SetExistence(SaveGame::ExistenceState(9));
    EXPECT_EQ(game.GetExistence(), SaveGame::kGameRunning) << "a state outside the list writes nothing";
    // Writing through the object bypasses the range check in SetExistence, so a number without a
    // name reaches the read, which answers with deleted.
    game.GetRoot().GetObject("save_data").Set<int32_t>("existence", 77);
    EXPECT_EQ(game.GetExistence(), SaveGame::kDeleted) << "a number the enum lacks";

    WriteGeneration([](SaveGame& deleted) { deleted.SetExistence(SaveGame::kDeleted); });
    EXPECT_TRUE(SaveGame::LoadSaveGames().empty());
    EXPECT_EQ(List("success"), (Names { "0" })) << "a deleted save is kept, only not listed";
}

// The frame reads the state where it found it the first time; every way of
// writing the field is read back as a lookup by name reads it.
TEST_F(SaveGameTest, ExistenceReadsBackHoweverTheFieldWasWritten)
{
    SaveGame game;
    // This first read fills the kept state, so that the steps below have an older answer to
    // replace.
    ASSERT_EQ(game.GetExistence(), SaveGame::kNewlyCreated);
    Database& database = game.GetDatabase();
    const serialization::Enum states = database.GetEnum("ExistenceState");
    // The number is looked up at the time of the call, because the steps write what the save's
    // enum says and not the constants of this build.
    const auto number = [&](const char* name) { return states.GetValue(name); };
    // The object is fetched again on each call, since two of the steps put another object under
    // "save_data" and an old handle would write into the one that was replaced.
    const auto saveData = [&] { return database.GetRoot().GetObject("save_data"); };
    // The steps run in order on one game, and each starts from what the one before left. The three
    // that rename an enum entry rely on the number stored just before them: the name at that
    // number becomes MAZCreate, then empty, then NewlyCreated again, and the state follows while
    // the number stays put.
    const struct Step {
        const char* m_What;
        std::function<void()> m_Write;
        SaveGame::ExistenceState m_Expected;
    } steps[] = {
        { "through the save", [&] { game.SetExistence(SaveGame::kMAZCreate); }, SaveGame::kMAZCreate },
        { "through the handle",
          [&] { saveData().Set<int32_t>("existence", number("AddZebTownmap")); }, SaveGame::kAddZebTownmap },
        { "through the save again", [&] { game.SetExistence(SaveGame::kGameRunning); }, SaveGame::kGameRunning },
        { "retyped through the handle",
          [&] { saveData().Set("existence", int64_t(number("Deleted")), serialization::FieldType(serialization::TYPE_INT64, 0)); },
          SaveGame::kDeleted },
        { "removed: number 0", [&] { saveData().Unset("existence"); }, SaveGame::kGameRunning },
        { "a number past the enum", [&] { saveData().Set<int32_t>("existence", 77); }, SaveGame::kDeleted },
        { "another object under the root's name",
          [&] {
              // The field is written while the new object is not yet reachable from the root. The
              // state must change when the root's reference does, so watching the old object for
              // writes would not be enough.
              Object replaced = database.CreateObject();
              replaced.Set<int32_t>("slot", 1);
              replaced.Set<int32_t>("existence", number("MansionComplete"));
              database.GetRoot().Set("save_data", replaced);
          },
          SaveGame::kMansionComplete },
        { "through the save into that object", [&] { game.SetExistence(SaveGame::kNewlyCreated); },
          SaveGame::kNewlyCreated },
        { "the enum's name at the stored number changed",
          [&] { states.GetValues().Set(saveData().Get<int32_t>("existence", -1), "MAZCreate"); },
          SaveGame::kMAZCreate },
        { "no longer named", [&] { states.GetValues().Set(saveData().Get<int32_t>("existence", -1), ""); },
          SaveGame::kDeleted },
        { "the enum's name written back", [&] { states.GetValues().Set(saveData().Get<int32_t>("existence", -1), "NewlyCreated"); },
          SaveGame::kNewlyCreated },
        { "the field's storage handed out and written by the caller",
          [&] {
              Object object = saveData();
              // The database hands out the storage before the new bytes are in it, and sees
              // nothing of the copy that follows. The next read of the state still has to find the
              // new value.
              uint8_t* storage = object.GetDataForWrite("existence", serialization::FieldType(serialization::TYPE_INT32, 0));
              const int32_t value = number("GameRunning");
              std::memcpy(storage, &value, sizeof(value));
          },
          SaveGame::kGameRunning },
        { "a write elsewhere, then the field through the handle",
          [&] {
              // The unrelated write comes first, so that one which leaves the kept state alone
              // does not hide the write to the field right after it.
              database.GetRoot().GetOrCreateObject("player_data").Set<int64_t>("last_revenue_update", 5);
              saveData().Set<int32_t>("existence", number("MAZCreate"));
          },
          SaveGame::kMAZCreate },
        { "compacted with new numbers",
          [&] {
              // Replacing save_data takes away the root's reference to its predecessor, and the
              // compaction then gives objects new numbers. A kept state tied to the old number
              // would watch the wrong object.
              Object moved = database.CreateObject();
              moved.Set<int32_t>("existence", number("AddZebTownmap"));
              database.GetRoot().Set("save_data", moved);
              database.InternalCompact(true);
          },
          SaveGame::kAddZebTownmap },
    };
    for (const Step& step : steps) {
        step.m_Write();
        EXPECT_EQ(game.GetExistence(), step.m_Expected) << step.m_What;
        // The first read may have to look the state up again, while the second can answer from
        // what was kept. Both have to agree.
        EXPECT_EQ(game.GetExistence(), step.m_Expected) << step.m_What << ", read again";
    }
}

// The state read is kept across writes to other objects (the game writes
// the save every second) and only a write of what it read ends it: here
// the field's bytes change behind the database's back, so the kept state
// shows until its object's write is counted.
TEST_F(SaveGameTest, ExistenceIsKeptAcrossWritesToOtherObjects)
{
    SaveGame game;
    // The state has to be read once before the bytes change, or there would be nothing kept for
    // the test to observe.
    ASSERT_EQ(game.GetExistence(), SaveGame::kNewlyCreated);
    Database& database = game.GetDatabase();
    Object saveData = database.GetRoot().GetObject("save_data");
    const int32_t stored = database.GetEnum("ExistenceState").GetValue("MAZCreate");
    // Copying through the const pointer changes the field without the database counting a write.
    // That makes the kept answer visible: a fresh lookup would give MAZCreate, the kept one still
    // gives NewlyCreated.
    std::memcpy(const_cast<uint8_t*>(saveData.GetData("existence")), &stored, sizeof(stored));

    // One write goes to another object under the root and the next to an object that has just been
    // created. Neither touches save_data, so the kept state has to survive both.
    database.GetRoot().GetOrCreateObject("player_data").Set<int64_t>("last_revenue_update", 5);
    database.CreateObject().Set<int32_t>("elsewhere", 1);
    EXPECT_EQ(game.GetExistence(), SaveGame::kNewlyCreated) << "a write elsewhere dropped the kept state";
    // Counting a write for save_data's own number is what ends the kept state, so the next read
    // meets the bytes copied above.
    database.CountObjectWrite(saveData.GetObjectIndex());
    EXPECT_EQ(game.GetExistence(), SaveGame::kMAZCreate);
}

TEST_F(SaveGameTest, SaveWithoutTheExistenceEnumCountsAsDeleted)
{
    // The database is built by hand with a version and a goal order, the latter being something a
    // save has to have to load. What it lacks is the enum, so the existence cannot be looked up by
    // name.
    Database database;
    database.GetRoot().Set<int32_t>("version", 13);
    database.GetRoot().GetOrCreateObject("goal_data").GetOrCreateArray(
        "goal_order", serialization::FieldType(serialization::TYPE_INT32, 0), 0);
    // The data goes straight into the save file, because SaveGame would start from the template
    // and bring the enum with it.
    std::unique_ptr<generic::SafeSaveFile::OutputStream> writer = SaveGame::GetSafeSaveFile().StartWrite();
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(database.Save(*writer));
    writer->Close();
    // The writer is closed and released before the list is read, so that the write is over when
    // the reading begins.
    writer.reset();
    EXPECT_TRUE(SaveGame::LoadSaveGames().empty());
}

TEST_F(SaveGameTest, NewestGenerationThatNoLongerLoadsIsSetAsideAndThePreviousIsListed)
{
    WriteGeneration([](SaveGame& game) { game.SetCounter("test_counter", 1); });
    WriteGeneration([](SaveGame& game) { game.SetCounter("test_counter", 2); });
    // Opening the file again checks the generations while both are still good, which leaves the
    // damage done next for the list to discover.
    ASSERT_TRUE(SaveGame::ReopenSafeSaveFile());
    // Damaged after the file was checked: the list meets it itself.
    ASSERT_TRUE(zt::WriteFile(Folder("content/1"), "damaged"));
    // The recorder has to exist before the load, since the event is sent while the damaged
    // generation is being set aside.
    zorb::RecordingTelemetry telemetry;
    const std::shared_ptr<SaveGame> loaded = LoadOne();
    // Exactly one event is expected for one damaged generation, and the assertion also guards the
    // index on the next line.
    ASSERT_EQ(telemetry.Get().size(), 1u);
    EXPECT_EQ(telemetry.Get()[0].m_EventType, generic::SafeSaveFile::kInvalidSaveEvent);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Counter(*loaded), 1);
    EXPECT_EQ(List("content"), (Names { "0", "1.invalid" }));
    // Setting a generation aside removes its marker too, so a later start does not count it as
    // complete.
    EXPECT_EQ(List("success"), (Names { "0" }));
    EXPECT_EQ(zt::ReadFile(Folder("content/1.invalid")), "damaged");

    // Both damaged: nothing is deleted, the log names it and a new game may start.
    ASSERT_TRUE(zt::WriteFile(Folder("content/0"), "also damaged"));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(SaveGame::LoadSaveGames().empty());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("generation 0 does not load as a save; it is set aside"), std::string::npos) << log;
    EXPECT_EQ(List("content"), (Names { "0.invalid", "1.invalid" }));
    SaveGame game;
    ASSERT_TRUE(game.Save());
    // The new game is written as generation 2. The numbers of the files set aside are not used
    // again, so their data cannot be mixed up with the new saves.
    EXPECT_EQ(List("content"), (Names { "0.invalid", "1.invalid", "2" }));
}

TEST_F(SaveGameTest, NewestGenerationWithOneChangedLetterIsSetAsideByTheList)
{
    WriteGeneration([](SaveGame& game) { game.SetCounter("test_counter", 1); });
    WriteGeneration([](SaveGame& game) { game.SetCounter("test_counter", 2); });
    ASSERT_TRUE(SaveGame::ReopenSafeSaveFile());
    // Changed after the file was checked, in a stored text: the image's
    // structure holds and only its checksum tells.
    std::string bytes = zt::ReadFile(Folder("content/1"));
    const size_t at = bytes.find("test_counter");
    ASSERT_NE(at, std::string::npos);
    // One letter is exchanged for another of the same size, so the length of the file and the
    // offsets in it stay as they were.
    bytes[at] = 'T';
    ASSERT_TRUE(zt::WriteFile(Folder("content/1"), bytes));
    const std::shared_ptr<SaveGame> loaded = LoadOne();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Counter(*loaded), 1);
    EXPECT_EQ(List("content"), (Names { "0", "1.invalid" }));
}

// The newest generation cannot be opened: it is set aside, or skipped when it
// cannot be moved either, and the one before it is listed and outlives the
// saves that follow.
TEST_F(SaveGameTest, UnreadableNewestGenerationLeavesTheOlderLoadedAndKept)
{
    struct Case {
        // Both cases prevent generation 1 from being opened. They differ in whether it can still
        // be renamed, which decides between "set aside" and "skipped" in the log.
        const char* m_Name;
        bool m_Movable;
        const char* m_Log;
        Names m_Content;
    };
    const Case cases[] = {
        { "cannot be opened", true, "generation 1 cannot be opened for reading; it is set aside",
          { "0", "1.invalid", "3", "4" } },
        { "can be neither opened nor moved", false,
          "generation 1 cannot be opened for reading; it cannot be set aside, so it is skipped",
          { "0", "1", "3", "4" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // A path broken in the previous case would otherwise stay broken and disturb the saves
        // that prepare this one.
        m_SaveFiles->Reset();
        std::filesystem::remove_all(m_Root + "/savegames/savegame.ssf");
        ASSERT_TRUE(SaveGame::ReopenSafeSaveFile());
        WriteGeneration([](SaveGame& game) { game.SetCounter("test_counter", 1); });
        WriteGeneration([](SaveGame& game) { game.SetCounter("test_counter", 2); });
        ASSERT_TRUE(SaveGame::ReopenSafeSaveFile());
        // Failing the next open leaves the rename working, so the file becomes 1.invalid. Breaking
        // the path makes the rename fail as well, so the file keeps its name and is passed over.
        if (c.m_Movable)
            m_SaveFiles->FailCall(FailingFileSystem::Operation::Open, 1);
        else
            m_SaveFiles->BreakPath(CString(Folder("content/1").c_str()));
        testing::internal::CaptureStderr();
        const std::shared_ptr<SaveGame> loaded = LoadOne();
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(Counter(*loaded), 1);
        EXPECT_NE(log.find(c.m_Log), std::string::npos) << log;
        // The new game's first saves purge nothing the list fell back on.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(loaded->Save());
        // The three saves write generations 2, 3 and 4. Generation 2 is purged as usual, 3 and 4
        // stay as the newest two, and 0 stays because the game was loaded from it.
        EXPECT_EQ(List("content"), c.m_Content);
    }
}

// The same with a real file of mode 000, run as a user without rights.
TEST_F(SaveGameTest, NewestGenerationTheUserMayNotReadLeavesTheOlderLoaded)
{
#if defined(__SANITIZE_THREAD__)
    // The child is forked from a process that runs the time limit's watch
    // thread and saves on threads of its own, which the thread sanitizer
    // cannot follow; the other builds run it.
    GTEST_SKIP() << "the thread sanitizer does not support threads started after a fork of a process with threads";
#endif
    WriteGeneration([](SaveGame& game) { game.SetCounter("test_counter", 1); });
    WriteGeneration([](SaveGame& game) { game.SetCounter("test_counter", 2); });
    // With mode 0 the owner cannot open the file, but a user with full rights still can, which is
    // why the load has to run without them.
    ASSERT_EQ(chmod(Folder("content/1").c_str(), 0), 0);
    // The function runs in a child process, where a failed expectation would not reach this one.
    // It therefore returns a different number for each step that can fail, and 0 when it got
    // through.
    const int result = zt::RunWithoutRights(m_Root + "/savegames", [] {
        if (!SaveGame::ReopenSafeSaveFile())
            return 10;
        const SaveGame::SaveGameList list = SaveGame::LoadSaveGames();
        if (list.size() != 1)
            return 11;
        if (Counter(*list.front()) != 1)
            return 12;
        for (int i = 0; i < 3; ++i)
            if (!list.front()->Save())
                return 13;
        return 0;
    });
    // Missing rights to switch users say nothing about the save game, so the test is skipped
    // instead of failing.
    if (result == zt::kCannotDropRights)
        GTEST_SKIP() << "no user without rights to run as here";
    EXPECT_EQ(result, 0);
    // The folder is read by the parent after the child has finished. The child's three saves wrote
    // 2, 3 and 4, with the same result as in the test before: 0 is kept and 2 is purged.
    EXPECT_EQ(List("content"), (Names { "0", "1.invalid", "3", "4" }));
}

// A save whose existence number names no state of this build (a newer
// build's state, or damage) would count as deleted: it is set aside with
// its generations, logged, and never overwritten by a new game's saves.
TEST_F(SaveGameTest, SaveWithAnUnknownExistenceIsSetAsideNotListed)
{
    struct Case {
        const char* m_Name;
        std::function<void(SaveGame&)> m_Existence;
    };
    const Case cases[] = {
        { "a number past the states", [](SaveGame& game) { game.GetRoot().GetObject("save_data").Set<int32_t>("existence", 77); } },
        { "a state of a newer build", [](SaveGame& game) {
              // The new name is appended, so its position equals the old size, and that position
              // is stored as the existence. The save is consistent in itself; only this build has
              // no state called "Retired".
              serialization::Array names = game.GetDatabase().GetEnum("ExistenceState").GetValues();
              const int count = names.Size();
              names.Resize(count + 1);
              names.Set(count, "Retired");
              game.GetRoot().GetObject("save_data").Set<int32_t>("existence", count); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        std::filesystem::remove_all(m_Root + "/savegames/savegame.ssf");
        ASSERT_TRUE(SaveGame::ReopenSafeSaveFile());
        // Both generations get the unknown state, so there is no older save to fall back on and
        // the list has to come back empty.
        WriteGeneration([&c](SaveGame& game) { game.SetCounter("test_counter", 1); c.m_Existence(game); });
        WriteGeneration([&c](SaveGame& game) { game.SetCounter("test_counter", 2); c.m_Existence(game); });
        {
            // The save loads and reports the unknown state, but does not report itself as deleted.
            // The list needs this difference, as a deleted save is kept in place while this one
            // has to be moved aside.
            SaveGame check(VFS::GetVFS()->OpenInputStream("/savegames/savegame.ssf/content/1"));
            ASSERT_TRUE(check.IsLoaded());
            EXPECT_TRUE(check.HasUnknownExistence());
            EXPECT_FALSE(check.IsDeleted());
        }
        // The bytes are kept for the comparison at the end, which shows that setting the file
        // aside and saving a new game left its content alone.
        const std::string newest = zt::ReadFile(Folder("content/1"));
        ASSERT_TRUE(SaveGame::ReopenSafeSaveFile());
        testing::internal::CaptureStderr();
        EXPECT_TRUE(SaveGame::LoadSaveGames().empty());
        const std::string log = testing::internal::GetCapturedStderr();
        for (const char* generation : { "0", "1" })
            EXPECT_NE(log.find(std::string("generation ") + generation
                               + " holds an existence state this build does not know; it is set aside"),
                      std::string::npos)
                << log;
        EXPECT_EQ(List("content"), (Names { "0.invalid", "1.invalid" }));
        SaveGame game;
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(game.Save());
        // The four saves are numbered 2 to 5, above the numbers set aside, and the purge leaves
        // the newest two. The files set aside are not counted among those two.
        EXPECT_EQ(List("content"), (Names { "0.invalid", "1.invalid", "4", "5" }));
        EXPECT_EQ(zt::ReadFile(Folder("content/1.invalid")), newest);
    }
}

TEST_F(SaveGameTest, DamagedFoldersListTheNewestSaveThatLoads)
{
    // Generations 0..3 with counters 0..3; then each case damages the folder.
    struct Case {
        const char* m_Name;
        std::function<void(SaveGameTest&)> m_Damage;
        // Generations and counters run in step, so the expected counter also names the generation
        // that has to be loaded: 2 means that the newest one was rejected.
        int m_Counter;
    };
    const Case cases[] = {
        { "intact", [](SaveGameTest&) {}, 3 },
        { "gap below", [](SaveGameTest& t) { std::filesystem::remove(t.Folder("content/2")); std::filesystem::remove(t.Folder("success/2")); }, 3 },
        { "unmarked newer content", [](SaveGameTest& t) { zt::WriteFile(t.Folder("content/4"), "partial"); }, 3 },
        { "marker without content", [](SaveGameTest& t) { std::filesystem::remove(t.Folder("content/3")); }, 2 },
        { "strange names", [](SaveGameTest& t) {
              // These names are put in both folders, so a marker alone does not make them a
              // generation. A negative number, one too large for 32 bits and one with leading
              // zeros must not be taken for the newest save.
              for (const char* name : { "notes", "-1", "7.invalid", "99999999999", "007" }) {
                  zt::WriteFile(t.Folder("content/") + name, "x");
                  zt::WriteFile(t.Folder("success/") + name, "");
              } }, 3 },
        { "newest does not load", [](SaveGameTest& t) { zt::WriteFile(t.Folder("content/3"), "damaged"); }, 2 },
        { "newest without goal order", [](SaveGameTest& t) {
              // The copy is loaded through the virtual path, changed and saved elsewhere, then
              // moved over the original. Database paths start at the test's root, while
              // std::filesystem needs m_Root in front of them.
              Database database(CString("/savegames/savegame.ssf/content/3"), Database::kLoadCopy);
              database.GetRoot().GetObject("goal_data").Unset("goal_order");
              ASSERT_TRUE(database.Save(CString("/tmp/3")));
              std::filesystem::rename(t.m_Root + "/tmp/3", t.Folder("content/3")); }, 2 },
        { "two set-aside files there", [](SaveGameTest& t) {
              zt::WriteFile(t.Folder("content/8.invalid"), "old");
              zt::WriteFile(t.Folder("content/9.invalid"), "old");
              zt::WriteFile(t.Folder("content/3"), "damaged"); }, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        std::filesystem::remove_all(m_Root + "/savegames/savegame.ssf");
        ASSERT_TRUE(SaveGame::ReopenSafeSaveFile());
        generic::SafeSaveFile& file = SaveGame::GetSafeSaveFile();
        // Saves normally purge older generations, which would leave just 2 and 3. Keeping them all
        // gives the damage cases the four generations they expect.
        file.SetKeepAllFiles(true);
        for (int i = 0; i < 4; ++i)
            WriteGeneration([i](SaveGame& game) { game.SetCounter("test_counter", i); });
        file.SetKeepAllFiles(false);
        c.m_Damage(*this);
        // The file is opened again after the damage, so that it takes stock of the folder as a new
        // start would.
        ASSERT_TRUE(SaveGame::ReopenSafeSaveFile());
        const std::shared_ptr<SaveGame> loaded = LoadOne();
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(Counter(*loaded), c.m_Counter);
        // A save after it continues above every number ever used.
        const Names before = List("content");
        ASSERT_TRUE(loaded->Save());
        const Names after = List("content");
        // Ordinary generations may be purged by the save, so they are left out. The names compared
        // are those set aside and those for which ParseGeneration returns a negative number.
        for (const std::string& name : before)
            if (name.find(".invalid") != std::string::npos || generic::SafeSaveFile::ParseGeneration(name.c_str()) < 0) {
                EXPECT_TRUE(after.count(name) || name == "7.invalid") << "set-aside and foreign names stay: " << name;
            }
    }
}

TEST_F(SaveGameTest, ConfirmedDownloadedCopyIsListedAndRemovedByTheFirstSave)
{
    WriteGeneration([](SaveGame& game) { game.SetCounter("test_counter", 1); });
    {
        SaveGame downloaded;
        downloaded.SetCounter("test_counter", 99);
        downloaded.GetRoot().GetOrCreateObject("facebook_data").Set<int32_t>("id", 5);
        SaveGame local;
        // The download address belongs to the local save and has to travel into the downloaded
        // one, while the downloaded facebook_data has to go. Both happen inside
        // CloneIntoDownloadedSave, before the copy is stored.
        local.GetCloud().SetSavegameDownloadUrl("https://example.invalid/save");
        local.GetCloud().CloneIntoDownloadedSave(downloaded.GetDatabase());
        EXPECT_FALSE(downloaded.GetRoot().GetObject("facebook_data").IsValid());
        EXPECT_EQ(downloaded.GetCloud().GetSavegameDownloadUrl(), "https://example.invalid/save");
        ASSERT_TRUE(downloaded.GetDatabase().Save(CString(SaveGame::GetDownloadedSaveGamePath())));
    }
    // The empty confirm file is what allows the copy to be adopted; a copy without it is removed
    // at the next load.
    ASSERT_TRUE(zt::WriteFile(m_Root + "/savegames/downloaded.confirm", ""));
    ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/rawsavedownload.sb", "raw"));
    const std::shared_ptr<SaveGame> loaded = LoadOne();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Counter(*loaded), 99);
    EXPECT_TRUE(SaveGame::IsLoadedFromDownloadedCopy());
    // The first save turns the adopted copy into an ordinary generation. Until then the downloaded
    // file is the only place on disk that holds its data, so it must not be removed earlier.
    ASSERT_TRUE(loaded->Save());
    EXPECT_FALSE(SaveGame::IsLoadedFromDownloadedCopy());
    for (const char* path : { "/savegames/downloaded.confirm", "/savegames/downloaded.sb", "/tmp/rawsavedownload.sb" })
        EXPECT_FALSE(std::filesystem::exists(m_Root + path)) << path;
    // With the downloaded files gone, the 99 can come only from the generation just saved.
    const std::shared_ptr<SaveGame> again = LoadOne();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Counter(*again), 99);
}

// The save a restore replaces: the generation the game reads until the
// downloaded copy has loaded, and, once that copy's first save is the
// newest, still kept as the generation before it.
TEST_F(SaveGameTest, ARestoredCopyLeavesTheReplacedSaveReadableAsAnOlderGeneration)
{
    // Reads the newest completed generation straight from the save file, without the list and thus
    // without adopting a download. A result of -1 means that it could not be opened or loaded, and
    // differs from the counters 1 and 99 used here.
    const auto newest = [] {
        std::unique_ptr<generic::SafeSaveFile::InputStream> reader = SaveGame::GetSafeSaveFile().StartRead();
        if (!reader)
            return -1;
        SaveGame game { std::unique_ptr<IInputStream>(std::move(reader)) };
        return game.IsLoaded() ? Counter(game) : -1;
    };
    struct Case {
        const char* m_Name;
        const char* m_Downloaded; // null: a real save with the counter 99
        int m_Listed;
    };
    const Case cases[] = {
        { "a copy that loads", nullptr, 99 },
        { "a damaged copy", "damaged", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // The folder is not cleared between the cases. This write makes a save with the counter 1
        // the newest again, whatever the previous case left.
        WriteGeneration([](SaveGame& game) { game.SetCounter("test_counter", 1); });
        if (c.m_Downloaded) {
            ASSERT_TRUE(zt::WriteFile(m_Root + "/savegames/downloaded.sb", c.m_Downloaded));
        } else {
            SaveGame downloaded;
            downloaded.SetCounter("test_counter", 99);
            ASSERT_TRUE(downloaded.GetDatabase().Save(CString(SaveGame::GetDownloadedSaveGamePath())));
        }
        ASSERT_TRUE(zt::WriteFile(m_Root + "/savegames/downloaded.confirm", ""));
        // The number is taken before the load, so the test can tell that loading did not advance
        // it and can find the replaced save afterwards.
        const int32_t replaced = SaveGame::GetSafeSaveFile().GetCurrentGeneration();
        EXPECT_EQ(newest(), 1) << "readable while the copy is prepared";

        const std::shared_ptr<SaveGame> loaded = LoadOne();
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(Counter(*loaded), c.m_Listed);
        EXPECT_EQ(SaveGame::GetSafeSaveFile().GetCurrentGeneration(), replaced) << "loading writes nothing";
        EXPECT_EQ(newest(), 1) << "readable until the copy has loaded and saved";

        ASSERT_TRUE(loaded->Save());
        // After the save the newest generation holds what was listed: 99 for the good copy, and 1
        // for the damaged one, where the local save was loaded instead.
        EXPECT_EQ(newest(), c.m_Listed);
        // The replaced generation is still on disk and still loads.
        EXPECT_TRUE(List("success").count(std::to_string(replaced)));
        // The older generation is opened by its own path, because the save file's reader would now
        // give the newer one.
        Database kept { CString(SaveGame::GetSafeSaveFile().GetContentPath(replaced)) };
        ASSERT_TRUE(kept.IsValid());
        EXPECT_EQ(kept.GetRoot().GetObject("player_data").Get<int32_t>("test_counter", -1), 1);
    }
}

// An application that only counts crashes.
class SaveGameCrashCountApplication : public BaseApplication {
public:
    // The base class has to be taken down before it is destroyed, and the check avoids doing that
    // twice when it has already happened.
    ~SaveGameCrashCountApplication() override
    {
        if (!IsDestroyed())
            OnDestroyThreadUnsafe();
    }
    void CreateApplicationView() override {}
    bool UpdateAndRender() override { return false; }
};

TEST_F(SaveGameTest, AfterACrashTheDownloadedCopyIsAdoptedOnceMoreButItsFilesGo)
{
    WriteGeneration([](SaveGame& game) { game.SetCounter("test_counter", 1); });
    {
        SaveGame downloaded;
        downloaded.SetCounter("test_counter", 99);
        ASSERT_TRUE(downloaded.GetDatabase().Save(CString(SaveGame::GetDownloadedSaveGamePath())));
    }
    ASSERT_TRUE(zt::WriteFile(m_Root + "/savegames/downloaded.confirm", ""));
    // The previous run left its marker: this start counts a crash.
    std::filesystem::create_directories(m_Root + "/tmp/crashtracking");
    // The marker has to be in place before InitCrashTest runs, since finding it there is what
    // raises the crash count to one.
    ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/crashtracking/crashtestdummy.bin", ""));
    SaveGameCrashCountApplication application;
    application.InitCrashTest();
    ASSERT_EQ(application.GetCrashCount(), 1);

    // After a crash the copy is still loaded, but its files are removed during the load and not at
    // the first save. If the copy is what brings the game down, the start after this one is free
    // of it.
    const std::shared_ptr<SaveGame> loaded = LoadOne();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Counter(*loaded), 99);
    EXPECT_TRUE(SaveGame::IsLoadedFromDownloadedCopy());
    EXPECT_FALSE(std::filesystem::exists(m_Root + "/savegames/downloaded.sb"));
    EXPECT_FALSE(std::filesystem::exists(m_Root + "/savegames/downloaded.confirm"));
    // The next start runs the local save.
    const std::shared_ptr<SaveGame> next = LoadOne();
    // The adopted copy was not saved, so the newest generation is still the local one with the
    // counter 1.
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(Counter(*next), 1);
}

TEST_F(SaveGameTest, DownloadedCopyWithoutConfirmOrThatDoesNotLoadIsRemoved)
{
    WriteGeneration([](SaveGame& game) { game.SetCounter("test_counter", 1); });
    // The first round has an empty copy without the confirm file, the second a confirmed copy that
    // cannot be loaded. Both have to end with the local save listed and the downloaded files gone.
    for (const bool confirmed : { false, true }) {
        SCOPED_TRACE(confirmed);
        ASSERT_TRUE(zt::WriteFile(m_Root + "/savegames/downloaded.sb", confirmed ? "damaged" : ""));
        if (confirmed) {
            ASSERT_TRUE(zt::WriteFile(m_Root + "/savegames/downloaded.confirm", ""));
        }
        const std::shared_ptr<SaveGame> loaded = LoadOne();
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(Counter(*loaded), 1);
        EXPECT_FALSE(SaveGame::IsLoadedFromDownloadedCopy());
        EXPECT_FALSE(std::filesystem::exists(m_Root + "/savegames/downloaded.sb"));
        EXPECT_FALSE(std::filesystem::exists(m_Root + "/savegames/downloaded.confirm"));
    }
}

TEST_F(SaveGameTest, ReadableCopyFollowsEverySaveWhileSwitchedOn)
{
    SaveGame game;
    game.SetCounter("test_counter", 5);
    ASSERT_TRUE(game.Save());
    EXPECT_FALSE(std::filesystem::exists(m_Root + "/tmp/lastsavegame.sb"));
    SaveGame::SetWriteReadableCopy(true);
    game.SetCounter("test_counter", 6);
    // The result is held back until the switch is off again. The switch is static, so an assertion
    // that left the test here would keep it on for the tests that follow.
    const bool saved = game.Save();
    SaveGame::SetWriteReadableCopy(false);
    ASSERT_TRUE(saved);
    Database copy{CString(SaveGame::kReadableCopyPath)};
    // The copy is opened as a plain database, without SaveGame, to show that the file is complete
    // on its own.
    ASSERT_TRUE(copy.IsValid());
    EXPECT_EQ(copy.GetRoot().GetObject("player_data").Get<int32_t>("test_counter", -1), 6);
}

TEST_F(SaveGameTest, CountersStartAtOneAndStopAtTheLargestValue)
{
    SaveGame game;
    // A counter that does not exist counts as 0, so the first increment returns 1.
    EXPECT_EQ(game.IncrementCounter("test_counter"), 1);
    game.SetCounter("test_counter", INT_MAX);
    // Adding one to INT_MAX would overflow a signed integer, which C++ leaves undefined. The
    // counter stays at that value, and the stored field is checked as well as the returned one.
    EXPECT_EQ(game.IncrementCounter("test_counter"), INT_MAX);
    EXPECT_EQ(Counter(game), INT_MAX);
}

} // namespace
} // namespace qf::app
