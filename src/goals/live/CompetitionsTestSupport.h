// The daily competitions' test fixture over a real save: a time zone of the
// test's choosing, a scene holding the people a test puts in it, an entrant
// that records being sent to the venue, the competitions data written by the
// test, and the director and message boxes the venue's screens reach.
#pragma once

#include "goals/live/Competitions.h"

#include "savegame/CareerFactory.h"
#include "savegame/CareerTestSupport.h"
#include "savegame/SaveGame.h"
#include "savegame/SaveGameBuildings.h"
#include "savegame/SaveGameTestSupport.h"
#include "savegame/ZebRecord.h"
#include "data/DataTableTestSupport.h"
#include "definitions/StoredEnumTestSupport.h"
#include "definitions/ZebObjectTestSupport.h"
#include "game/ISceneGame.h"
#include "game/Random.h"
#include "game/Time.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "savegame/ObjectRecord.h"
#include "store/ui/ZebSelectList.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/TextBox.h"
#include "toolkit/UIButton.h"
#include "symbols/SymbolConstants.h"
#include "ui/StringHelper.h"
#include "worldgrid/Tile.h"

#include "MessageBoxTestSupport.h"
#include "RecordingDialogsDirector.h"
#include "RecordingSoundManager.h"
#include "TestAppEngine.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qf::app::competitionstest {


// 2026-12-17 09:00 in the test's zone (UTC+2), as UTC seconds.
constexpr int64_t kNine = 1797490800;
// Adding this to a 09:00 gives the next day's 09:00 in the tests, because the fixed zone they set
// has no daylight-saving change.
constexpr int64_t kDay = 86400;
constexpr int64_t kHour = 3600;

// Sets TZ for the test's life and restores what was there.
class ZoneGuard {
public:
    // The old value is copied into a string before setenv runs, because the pointer getenv returns
    // may not survive a change of the environment. The tzset call then makes the C library's
    // local-time functions use the new zone. A POSIX zone string counts its offset westward, so
    // "ZTT-2" means two hours ahead of UTC, and 07:00 UTC reads as 09:00 local.
    explicit ZoneGuard(const char* zone)
    {
        if (const char* previous = std::getenv("TZ"))
            m_Previous = previous;
        setenv("TZ", zone, 1);
        tzset();
    }
    // A TZ that was not set before is removed again rather than set to something, since the two
    // can mean different zones to the C library. The last tzset is needed so that later tests do
    // not go on using this zone.
    ~ZoneGuard()
    {
        if (m_Previous)
            setenv("TZ", m_Previous->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // A copy would restore the environment a second time, possibly while the original guard is
    // still in use.
    ZoneGuard(const ZoneGuard&) = delete;
    ZoneGuard& operator=(const ZoneGuard&) = delete;

private:
    // Empty when TZ was not set at all, which the destructor must tell apart from a TZ that held a
    // value.
    std::optional<std::string> m_Previous;
};

// A scene that holds the people a test puts in it.
class CompetitionScene final : public ISceneGame {
public:
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }
    // A linear search by id; null stands for a Zeb that is not in the scene, the case the tests
    // use for an entrant that has gone or never arrived.
    IZebObject* GetZeb(const Symbol& id) const override
    {
        for (const auto& [zebId, zeb] : m_Zebs)
            if (zebId == id)
                return zeb;
        return nullptr;
    }
    // The pointers are not owned. PutEntrantInScene replaces the whole list, and a test clears it
    // to take the entrant away.
    std::vector<std::pair<Symbol, IZebObject*>> m_Zebs;
};

// The entrant: records being sent to the venue and reports its time left.
class Entrant final : public test::FakeZebObject {
public:
    using FakeZebObject::FakeZebObject;
    // Only counts the call and leaves the action as it was, so a test that needs the Zeb at the
    // venue has to set m_ActionID itself, as PutEntrantInScene does by default.
    void SetupBeingAtWorldRecordCenter() override { ++m_SentToVenue; }
    int64_t GetCurrentActionTimeLeftMS() override { return m_TimeLeft; }
    int m_SentToVenue = 0;
    int64_t m_TimeLeft = 0;
};

// The rewards of one place; the first entry in a competition's list belongs to place 0, the
// winner. Zero means that this reward is not paid.
struct TestPlacing {
    int32_t m_Zebcoins;
    int32_t m_LP;
    int32_t m_XP;
};

struct TestCompetition {
    const char* m_ID;
    // The weight in the draw for the next competition, relative to the others: with 1, 1 and 0 the
    // first two are equally likely and the third is not drawn while another has weight.
    int32_t m_Chance;
    std::vector<TestPlacing> m_Placings;
    const char* m_Linked = "";
    // Tweens may enter too.
    bool m_Tweens = false;
};

// Only the lower bound is given, as ShipData writes 1.0 for every upper bound and the draw does
// not use it. The order in the list matters, since the first range whose minimum is at or below
// the hobby fraction applies.
struct TestHobbyRange {
    float m_Min;
    float m_Spots[4];
};

// Maps a need level to a factor along a straight line: with levels 0.8 to 1 and factors 0.5 to 1,
// a level of 0.9 gives 0.75.
struct TestMotiveRange {
    float m_MinLevel;
    float m_MaxLevel;
    float m_MinFactor;
    float m_MaxFactor;
};

class CompetitionsTest : public test::SaveGameTest {
public:
    // The base fixture comes first. The clock is then pinned to 07:00 local on the day of kNine
    // with a server offset of zero, so expected times can be written as plain sums on kNine, and
    // the random seed is fixed so that draws repeat from run to run.
    void SetUp() override
    {
        test::SaveGameTest::SetUp();
        m_DataDir = zt::MakeTempDir("competitions");
        // ShipData and the career data of one test write into the temporary directory and load the
        // files back through this mount point, so both paths must keep naming the same place.
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(m_DataDir.c_str()), "/competitions-test");
        StringHelper::GetInstance().RefreshStringsWithDifferentVFS();
        m_Game = std::make_shared<SaveGame>();
        ASSERT_TRUE(m_Game->IsLoaded());
        m_Engine.SetSaveGame(m_Game);
        m_Engine.SetSceneGame(&m_Scene);
        // The clock object is shared by the whole process, so its waiting flag and offset are kept
        // here and put back in TearDown.
        m_WasWaiting = Time::m_Time.IsWaitingForServer();
        m_ServerOffset = Time::m_Time.GetServerOffset();
        Time::m_Time.SetWaitingForServer(false);
        Time::m_Time.SetServerOffset(0);
        SetNow(kNine - 2 * kHour);
        Random::Seed(61);
        // The first Zeb of the new save acts as the player's Zeb. Changes made through m_Record,
        // such as a hobby level, are therefore changes to this save.
        m_PlayerZeb = m_Game->GetRoot().GetArray("zebs").GetObject(0);
        m_Record = std::make_unique<ZebRecord>(m_Game.get(), m_Game->GetDatabasePointer(), m_PlayerZeb);
        m_ZebId = m_Record->GetID();
    }
    void TearDown() override
    {
        // The entrant goes before the record because it holds a plain pointer to it. The engine is
        // also made to forget the scene and the save before the base fixture is taken down.
        m_Entrant.reset();
        m_Record.reset();
        Time::m_Time.ClearFixedNowUTC();
        Time::m_Time.SetWaitingForServer(m_WasWaiting);
        Time::m_Time.SetServerOffset(m_ServerOffset);
        m_Engine.SetSceneGame(nullptr);
        m_Engine.SetSaveGame(nullptr);
        test::SaveGameTest::TearDown();
    }

    static void SetNow(int64_t utc) { Time::m_Time.SetFixedNowUTC(utc); }

    // Writes the competitions data: AgeFlag stored as Tween, Adult (the
    // program's order reversed); every competition for adults, some also for
    // tweens.
    void ShipData(Competitions& competitions, const std::vector<TestCompetition>& list,
                  const std::vector<TestHobbyRange>& hobbies = { { 0.0f, { 1.0f, 1.0f, 1.0f, 1.0f } } },
                  const std::vector<TestMotiveRange>& motives = {})
    {
        // Builds the data set in memory, writes it as a file and has the object reload it, so
        // tests go through the same reading code as real data. The default hobby range gives all
        // four places equal weight; a test that needs a certain place passes a range with a single
        // weight above zero.
        serialization::Database database;
        const serialization::Enum ages = test::AddStoredEnum(database, "AgeFlag", { "Tween", "Adult" });
        serialization::Object root = database.GetRoot();
        serialization::Array entries = test::ObjectArray(root, "competitions");
        for (const TestCompetition& c : list) {
            serialization::Object entry = test::AppendObject(entries);
            entry.Set("id", Symbol(c.m_ID));
            entry.Set<int32_t>("age_flags", c.m_Tweens ? test::StoredBits(ages, { "Adult", "Tween" })
                                                       : test::StoredBits(ages, { "Adult" }));
            entry.Set<int32_t>("chance", c.m_Chance);
            entry.Set("title", Symbol("STRING_COMPETITION_TEST_TITLE"));
            entry.Set("telemetry_reward_action", String(L"Competition Test"));
            // The key is left out altogether when the test links no career, so reading an entry
            // without the key is covered too.
            if (*c.m_Linked)
                entry.Set("linked_careerid", Symbol(c.m_Linked));
            serialization::Array placings = test::ObjectArray(entry, "placings");
            for (const TestPlacing& p : c.m_Placings) {
                serialization::Object placing = test::AppendObject(placings);
                placing.Set<int32_t>("reward_zebcoins", p.m_Zebcoins);
                placing.Set<int32_t>("reward_lp", p.m_LP);
                placing.Set<int32_t>("reward_xp", p.m_XP);
            }
        }
        serialization::Array hobbyRanges = test::ObjectArray(root, "hobby_impact_ranges");
        for (const TestHobbyRange& r : hobbies) {
            serialization::Object range = test::AppendObject(hobbyRanges);
            range.Set("min_hobby_level", r.m_Min);
            range.Set("max_hobby_level", 1.0f);
            const char* keys[] = { "chance_for_spot_1", "chance_for_spot_2", "chance_for_spot_3", "chance_for_spot_4" };
            for (int spot = 0; spot < 4; ++spot)
                range.Set(keys[spot], r.m_Spots[spot]);
        }
        serialization::Array motiveRanges = test::ObjectArray(root, "motive_impact_ranges");
        for (const TestMotiveRange& r : motives) {
            serialization::Object range = test::AppendObject(motiveRanges);
            range.Set("min_motive_level", r.m_MinLevel);
            range.Set("max_motive_level", r.m_MaxLevel);
            range.Set("min_motive_factor", r.m_MinFactor);
            range.Set("max_motive_factor", r.m_MaxFactor);
        }
        // The counter gives each call its own file name, so a test can ship a second data set
        // without overwriting the first.
        const std::string name = "competitions-" + std::to_string(++m_Shipped) + ".sb";
        const std::string image = test::DatabaseImage(database);
        // The ASSERT macros leave the function with a plain return, which is why this helper and
        // UnlockVenue return void.
        ASSERT_FALSE(image.empty());
        ASSERT_TRUE(zt::WriteFile(m_DataDir + "/" + name, image));
        ASSERT_TRUE(competitions.GetDataBase().Reload(CString(("/competitions-test/" + name).c_str())));
    }

    // The unlock cache is rebuilt after the state is written, so that it reflects the unlocked
    // building; the final check stops the helper early if the venue still counts as locked.
    // Without this call Update schedules nothing.
    void UnlockVenue()
    {
        m_Game->GetBuildings().SetBuildingState(Symbol(OBJECT_MM_WORLDRECORDCENTER),
                                                SaveGameBuildings::kBuildingUnlocked, 0, 0, 0);
        m_Game->GetBuildings().CacheBuildingUnlocks();
        ASSERT_TRUE(m_Game->IsBuildingUnlocked(Symbol(OBJECT_MM_WORLDRECORDCENTER)));
    }

    // Returns a snapshot: it does not follow later changes, so tests call it again after each step
    // or keep one to compare with.
    Competitions::StateDesc State() const
    {
        Competitions::StateDesc state;
        m_Game->GetRewards().GetCompetitionStateDesc(state);
        return state;
    }

    // The player's Zeb in the scene, entered and (by default) at the venue.
    Entrant& PutEntrantInScene(bool atVenue = true)
    {
        // Replaces any earlier entrant, so a reference from a previous call must not be used after
        // this one. The entrant borrows m_Record, which has to outlive it.
        m_Entrant = std::make_unique<Entrant>(m_ZebId, m_Record.get());
        if (atVenue)
            m_Entrant->m_ActionID = Symbol(ACTION_GOTO_WORLD_RECORD_CENTER);
        m_Scene.m_Zebs = { { m_ZebId, m_Entrant.get() } };
        return *m_Entrant;
    }

    // The competition dialogs asked of the director, oldest first.
    const std::vector<std::string>& Dialogs() const { return m_Director->m_Dialogs; }
    // The titles of the queued message boxes, oldest first.
    std::vector<Symbol> BoxTitles() const
    {
        // Reads the text ids and not the translated texts, so the expectations do not depend on
        // the language.
        std::vector<Symbol> titles;
        for (const std::shared_ptr<MessageBoxDialog>& box : m_App.Boxes())
            titles.push_back(MessageBoxTestApplication::TextID(*box, "TITLE"));
        return titles;
    }

    std::string m_DataDir;
    // Counts the data sets shipped by this test and numbers their files.
    int m_Shipped = 0;
    TestAppEngine m_Engine;
    CompetitionScene m_Scene;
    // The venue's dialogs hold the Zeb selection list, amount boxes and bars.
    MessageBoxTestApplication m_App { { { "UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton> },
                                        { "ZebSelectList", &UILayoutFactory::CreateWidgetOfType<ZebSelectList> },
                                        { "TextBox", &UILayoutFactory::CreateWidgetOfType<TextBox> },
                                        { "ProgressBar", &UILayoutFactory::CreateWidgetOfType<ProgressBar> } },
                                      true };
    // Must stay declared after m_App, because its initializer calls a method of m_App and members
    // are initialized in the order of their declaration.
    std::shared_ptr<RecordingDialogsDirector> m_Director = m_App.SetNotificationDirector(
        std::make_shared<RecordingDialogsDirector>());
    sound::RecordingSoundManager m_Sounds;
    std::shared_ptr<SaveGame> m_Game;
    serialization::Object m_PlayerZeb;
    std::unique_ptr<ZebRecord> m_Record;
    Symbol m_ZebId;
    // Held by pointer so that TearDown can destroy it ahead of the record it refers to.
    std::unique_ptr<Entrant> m_Entrant;
    bool m_WasWaiting = false;
    int64_t m_ServerOffset = 0;
};

} // namespace qf::app::competitionstest
