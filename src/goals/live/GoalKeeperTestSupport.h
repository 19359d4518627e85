// Test support for the goal keeper: goal databases built in code and read by
// the goal factory in place, a new game from the published template (three
// main slots, one parallel slot), and a scene, director, help and HUD that
// record what the keeper asks of them. The save is real.
#pragma once

#include "goals/live/GoalKeeper.h"

#include "data/DataTableTestSupport.h"
#include "definitions/StoredEnumTestSupport.h"
#include "game/Time.h"
#include "notifications/IGameLayer.h"
#include "notifications/IHelpManager.h"
#include "notifications/INotificationDirector.h"
#include "people/live/PeopleTestLot.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/Event.h"
#include "qf/VFS.h"
#include "qf/serialization/Database.h"
#include "savegame/GoalFactory.h"
#include "savegame/GoalList.h"
#include "savegame/SaveGame.h"
#include "symbols/Tweaks.h"
#include "symbols/UpdatableDatabase.h"
#include "zorb/LogTelemetry.h"

#include "TestAppEngine.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qf::app::test {

// What the keeper queues, as "Kind id number [show]" lines.
class RecordingGoalDirector final : public INotificationDirector {
public:
    // The widget itself is dropped, so a test can count plain notifications and see their place in
    // the queue but not their content.
    void AddNotification(const std::shared_ptr<NotificationWidget>&) override { m_Queued.push_back("Notification"); }
    void AddGoalStarted(const Goal& goal, int32_t state, bool show) override
    {
        // The suffix appears only when show is true: goal GOAL_A in state 2 gives "GoalStarted
        // GOAL_A 2 show", and without show "GoalStarted GOAL_A 2". Tests compare whole lines, so
        // spacing counts.
        m_Queued.push_back(std::string("GoalStarted ") + goal.GetID().c_str() + " " + std::to_string(state) +
                           (show ? " show" : ""));
    }
    void AddGoalCheck(const Goal& goal, int32_t state) override
    {
        m_Queued.push_back(std::string("GoalCheck ") + goal.GetID().c_str() + " " + std::to_string(state));
    }
    void AddGoalFinished(const Goal& goal, int32_t price) override
    {
        m_Queued.push_back(std::string("GoalFinished ") + goal.GetID().c_str() + " " + std::to_string(price));
    }
    // One switch answers both display questions, and the type asked for is ignored. Setting
    // m_Displaying therefore makes the director busy for every type at once.
    bool IsDisplayingNotification() const override { return m_Displaying; }
    bool IsDisplayingNotificationOfType(int32_t) const override { return m_Displaying; }
    bool IsDisplayingNotificationWithAnyFlag(int32_t) const override { return false; }
    bool HasNotificationOfType(NotificationType type) const override
    {
        // Looks only at m_Waiting, which the test fills by hand. The Add methods above don't touch
        // it, so queuing a goal notice does not make this return true.
        return std::find(m_Waiting.begin(), m_Waiting.end(), type) != m_Waiting.end();
    }

    // All four Add methods append here, so the order between different kinds of notice can be
    // checked too.
    std::vector<std::string> m_Queued;
    bool m_Displaying = false;
    // The types of the notices that wait in the queue, not yet shown.
    std::vector<NotificationType> m_Waiting;
};

// The help's events and tutorial dialogs, in order.
class RecordingGoalHelp final : public IHelpManager {
public:
    void NotifyCompleteEvent(const Symbol& event) override { m_Events.push_back(event.c_str()); }
    bool TryShowTutorialDialog(const Symbol& tutorial) override
    {
        // Every dialog is accepted, so the caller sees the tutorial as shown each time. A repeated
        // request adds a second entry.
        m_Dialogs.push_back(tutorial.c_str());
        return true;
    }
    void RemoveGameGuideEffect(const Symbol&) override {}

    // Events and dialogs are kept apart: each list holds its own order, but the order between the
    // two is not recorded.
    std::vector<std::string> m_Events;
    std::vector<std::string> m_Dialogs;
};

// The game layer's HUD: the identifiers of the events handed to it.
class RecordingGoalGameLayer final : public IGameLayer {
public:
    uint32_t GetGameMode() const override { return 0; }
    uint32_t GetTargetGameMode() const override { return 0; }
    bool SendEventToHUD(const Event& event) override
    {
        // Only the type is kept. Returning true reports the event as handled, whatever it was.
        m_HUDEvents.push_back(event.m_Type);
        return true;
    }
    void SendEventToGameLayers(const Event&) override {}

    std::vector<int32_t> m_HUDEvents;
};

// The scene completes events through the keeper, as the game's does, and
// records the goal-finished displays.
class GoalKeeperScene final : public PeopleSceneBase {
public:
    void CompleteEvent(const Symbol& event, ZebObject* zeb) override
    {
        // Recorded before it is passed on, so if the keeper completes a further event from inside
        // GoalCompleted, the outer event still comes first in m_Completed. With no keeper attached
        // the event is only recorded.
        m_Completed.push_back(event.c_str());
        if (m_Keeper)
            m_Keeper->GoalCompleted(event, zeb, true);
    }
    void ShowGoalCompleted(ZebObject*, const Goal* goal) override
    {
        // A null goal is recorded as an empty string, so the display still counts and the goal is
        // not dereferenced.
        m_Shown.push_back(goal ? goal->GetID().c_str() : "");
    }
    ISceneGame* GetSceneGame() override { return this; }
    // Null until a test fills m_World. The scene shares ownership of the world, and callers get a
    // plain pointer that they must not keep beyond it.
    ZebWorld* GetZebWorld() const override { return m_World.get(); }
    int32_t GetActiveControllableZebCount() const override { return m_ActiveZebs; }
    bool IsPlayerAtCommunityLot() const override { return m_AtCommunityLot; }
    bool IsTownMapView() const override { return m_MapMode; }

    // Not owned. MakeKeeper points it at the fixture's keeper, and TearDown clears it before that
    // keeper is destroyed.
    GoalKeeper* m_Keeper = nullptr;
    std::vector<std::string> m_Completed;
    std::vector<std::string> m_Shown;
    std::shared_ptr<ZebWorld> m_World;
    int32_t m_ActiveZebs = 0;
    bool m_AtCommunityLot = false;
    bool m_MapMode = false;
};

// The order of use is: SetUp prepares empty databases and registers the recorders, the test adds
// goals and sets, LoadGoals hands them to the factory, and MakeKeeper builds the keeper over the
// save. Goals added after LoadGoals stay in the builder database and don't reach the factory until
// it is loaded again.
class GoalKeeperTest : public testing::Test {
protected:
    // Every goal type by its name, and the flags, stored in an order of
    // their own so that the binding by name is exercised.
    // "Watcher" is no type of the program's: the goals counted by their
    // watcher carry no type.
    static constexpr const char* kTypeNames[] = {
        "Watcher", "Zebcoins", "BuyHouseQuality", "BuyObject", "BuyObjectStarRating", "BuildBuilding", "UseNeighbours",
        "DoAction", "DoActionNeighbours", "MaxMotive", "UseObject", "BetterObject", "GainSkill", "GrowSeed", "Bake",
        "GetJob", "ZebsInPark", "ZebsInHouse", "ZebsPlatinumMood", "TownValue", "ZebCount", "ChangeRoom",
        "ChangePool", "Photo", "PlaceObject", "MetascoreLevel", "ZebWithRelationships", "CareerOrHobbyLevel",
        "SellObject", "SellObjectStarRating", "CollectSpecificCollectible", "VisitBuilding", "ChangeFloor",
        "SendHome", "CompleteCollection", "AddFloor", "AddRoomUpstairs", "RelationshipWithSpecificNPC",
        "CompleteMinigame", "FirstXCollectibles", "CallOrSendZebElsewhere",
    };

    // One goal database in its two forms: m_Database is the one being built, with handles to its
    // enums and arrays, and m_Loaded is the image read back from disk.
    struct Bucket {
        explicit Bucket(const char* bucket) : m_Bucket(bucket) {}
        // Only the pointer is kept, so the name must outlive the bucket; the fixture passes the
        // factory's own constants.
        const char* m_Bucket;
        std::shared_ptr<serialization::Database> m_Database = std::make_shared<serialization::Database>();
        serialization::Enum m_Flags = {};
        serialization::Enum m_Types = {};
        serialization::Array m_Sets = {};
        serialization::Array m_Goals = {};
        // Empty until a load. The factory reads the goals in place, so this must stay alive for as
        // long as the factory is used.
        std::unique_ptr<UpdatableDatabase> m_Loaded = {};
    };

    void SetUp() override
    {
        m_Root = zt::MakeTempDir("goal-keeper");
        std::filesystem::create_directories(m_Root + "/tmp");
        VFS* vfs = VFS::GetVFS();
        // The file system is shared by the whole process, so mounts left by an earlier test are
        // dropped before this test's own are added.
        vfs->Clear();
        auto posix = std::make_shared<PosixFileSystem>();
        vfs->Mount(posix, ZT_PUBLISHED_CONTENT_DIR, "/published");
        vfs->Mount(posix, CString((m_Root + "/tmp").c_str()), "/tmp");
        // The clock is pinned so that anything timed gives the same result on every run, and tests
        // can reckon from m_Now.
        m_Now = 1'800'000'000;
        Time::Get().SetFixedNowUTC(m_Now);
        // Each bucket gets its own copy of both enums, because each is a separate database and
        // AddGoal looks names up in the bucket it writes to.
        for (Bucket* bucket : { &m_Main, &m_Parallel, &m_Achievements }) {
            bucket->m_Flags = AddStoredEnum(*bucket->m_Database, "GoalFlags",
                                            { "Repeatable", "Tutorial", "OnceOnly", "Disabled", "HasDog" });
            // The array is sized from kTypeNames, so a name added there is stored without a change
            // here. Positions follow the list: "Watcher" is 0 and "Zebcoins" is 1.
            serialization::Array names = bucket->m_Database->CreateArray(
                serialization::FieldType(serialization::TYPE_STRING, 0), int(std::size(kTypeNames)));
            for (int i = 0; i < int(std::size(kTypeNames)); ++i)
                names.Set(i, kTypeNames[i]);
            bucket->m_Types = bucket->m_Database->CreateEnumWithArray("GoalType", names.GetObjectIndex());
            bucket->m_Sets = ObjectArray(bucket->m_Database->GetRoot(), "goalsets");
            bucket->m_Goals = ObjectArray(bucket->m_Database->GetRoot(), "goals");
        }
        // The factory, the recorders and the scene are in place before the save is made, and so
        // before any keeper.
        GoalFactory::m_Instance = &m_Factory;
        INotificationDirector::Register(&m_Director);
        IHelpManager::Register(&m_Help);
        IGameLayer::Register(&m_GameLayer);
        IPlacedObjectScene::SetCurrent(&m_Scene);
        // The sink captures this fixture, so TearDown has to remove it before the fixture goes
        // away.
        zorb::InstallTelemetrySink([this](const zorb::TelemetryEvent& event) { m_Telemetry.push_back(event); });
        m_Save = std::make_shared<SaveGame>();
        // A fatal failure here leaves SetUp at once and the test body is skipped, but TearDown
        // still runs, so it must cope with a half-finished setup.
        ASSERT_TRUE(m_Save->IsLoaded());
        m_Engine.SetSaveGame(m_Save);
        m_Engine.SetSceneGame(&m_Scene);
    }

    void TearDown() override
    {
        // Removed first, so nothing logged while the rest is taken down is added to m_Telemetry.
        zorb::InstallTelemetrySink(nullptr);
        // The scene lets go of the keeper before it is destroyed, so an event completed during the
        // teardown is recorded but not sent to a dying keeper.
        m_Scene.m_Keeper = nullptr;
        m_Keeper.reset();
        IPlacedObjectScene::SetCurrent(nullptr);
        IGameLayer::Deregister(&m_GameLayer);
        IHelpManager::Deregister(&m_Help);
        INotificationDirector::Deregister(&m_Director);
        // Cleared only if it is still this fixture's factory; one that a test installed in its
        // place is left alone.
        if (GoalFactory::m_Instance == &m_Factory)
            GoalFactory::m_Instance = nullptr;
        m_Engine.SetSceneGame(nullptr);
        m_Engine.SetSaveGame(nullptr);
        Time::Get().ClearFixedNowUTC();
        VFS::GetVFS()->Clear();
    }

    // Appends a goal of the type name to the bucket's database, with its flags.
    serialization::Object AddGoal(Bucket& bucket, const char* id, const char* type,
                                  std::initializer_list<const char*> flags = {})
    {
        // The object is appended to the database being built, and the returned handle lets the
        // test set further fields on it before LoadGoals.
        serialization::Object goal = AppendObject(bucket.m_Goals);
        goal.Set("goalid", id);
        // The type is stored as the number this bucket's enum gives the name, not as the text, so
        // the name must be one from kTypeNames.
        goal.Set<int32_t>("goal_type", bucket.m_Types.GetValue(type));
        goal.Set("requirement_flags", StoredBits(bucket.m_Flags, flags));
        return goal;
    }
    serialization::Object AddSet(Bucket& bucket, const char* id)
    {
        serialization::Object set = AppendObject(bucket.m_Sets);
        set.Set("setid", id);
        return set;
    }
    // Creates the object on first use and returns the same one afterwards, so several calls for
    // one goal add to the same extras.
    static serialization::Object Extra(serialization::Object goal) { return goal.GetOrCreateObject("extra"); }

    // Reads the three databases into the factory.
    void LoadGoals()
    {
        // All three buckets are loaded, including those with no goals, so the factory has a
        // database for each.
        for (Bucket* bucket : { &m_Main, &m_Parallel, &m_Achievements }) {
            const std::string name = std::string("keeper_") + bucket->m_Bucket;
            // Written through the real path and read back below through the mounted one: both name
            // the same file, since SetUp mounts the "tmp" folder under the temporary root as
            // "/tmp".
            ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/" + name + ".sb", DatabaseImage(*bucket->m_Database)));
            bucket->m_Loaded = std::make_unique<UpdatableDatabase>(CString(name.c_str()));
            ASSERT_TRUE(bucket->m_Loaded->Reload(CString(("/tmp/" + name + ".sb").c_str())));
            m_Factory.UpdateDatabase(Symbol(bucket->m_Bucket), *bucket->m_Loaded, true);
        }
    }

    // Reads the main goals of a fixture set's "data/goals.sb" instead.
    void LoadFixtureGoals(const char* set)
    {
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(),
                             CString((std::string(ZT_FIXTURES_DIR) + "/" + set).c_str()), "/fixture");
        // Only the main bucket is replaced; the parallel and achievement buckets keep whatever was
        // loaded before.
        m_Main.m_Loaded = std::make_unique<UpdatableDatabase>(CString("keeper_fixture_goals"));
        ASSERT_TRUE(m_Main.m_Loaded->Reload(CString("/fixture/data/goals.sb")));
        m_Factory.UpdateDatabase(Symbol(m_Main.m_Bucket), *m_Main.m_Loaded, true);
    }

    // A keeper over the save whose main waiting list and parallel queue are
    // these goals.
    GoalKeeper& MakeKeeper(std::initializer_list<const char*> waiting, std::initializer_list<const char*> queued = {})
    {
        GoalIdList main;
        for (const char* id : waiting)
            main.push_back(Symbol(id));
        GoalIdList parallel;
        for (const char* id : queued)
            parallel.push_back(Symbol(id));
        // The lists are saved before the keeper is built, so it finds them in the save when it
        // starts.
        Lists().GetMainGoalList().SaveGoalOrderList(main);
        Lists().GetParallelGoalList().SaveGoalOrderList(parallel);
        // The new keeper is constructed while the old one still exists, and the old one is
        // destroyed by the assignment. Detaching the scene first means that events completed in
        // between reach neither.
        m_Scene.m_Keeper = nullptr;
        m_Keeper = std::make_unique<GoalKeeper>(m_Save);
        m_Scene.m_Keeper = m_Keeper.get();
        // The reference holds until the next MakeKeeper call or TearDown, either of which destroys
        // this keeper.
        return *m_Keeper;
    }

    GoalList& Lists() { return m_Save->GetGoalList(); }
    std::vector<std::string> Waiting() const
    {
        // Asks the keeper, not the save, so MakeKeeper must have been called first.
        std::vector<std::string> ids;
        for (const Symbol& id : m_Keeper->GetMainWaitingList())
            ids.push_back(id.c_str());
        return ids;
    }
    std::vector<std::string> MainSlots()
    {
        // Reads the save's main list directly, so it shows what the keeper has stored there and
        // works without a keeper.
        std::vector<std::string> ids;
        Lists().GetMainGoalList().ForEach([&ids](const Symbol& id) { ids.push_back(id.c_str()); });
        return ids;
    }
    // The telemetry of one event: its identifier and level texts.
    std::vector<std::pair<std::wstring, std::wstring>> Telemetry(int32_t event) const
    {
        // Matches keep the order they were logged in, and an event that was never logged gives an
        // empty list.
        std::vector<std::pair<std::wstring, std::wstring>> found;
        for (const zorb::TelemetryEvent& logged : m_Telemetry) {
            if (logged.m_EventType == event)
                found.emplace_back(logged.m_Value1, logged.m_Value2);
        }
        return found;
    }

    TestAppEngine m_Engine;
    std::string m_Root;
    int64_t m_Now = 0;
    // The buckets are declared before m_Factory. Members are destroyed in reverse order, so the
    // factory goes before the databases it reads in place.
    Bucket m_Main = Bucket(GoalFactory::kGoalBucket);
    Bucket m_Parallel = Bucket(GoalFactory::kParallelBucket);
    Bucket m_Achievements = Bucket(GoalFactory::kAchievementBucket);
    GoalFactory m_Factory;
    RecordingGoalDirector m_Director;
    RecordingGoalHelp m_Help;
    RecordingGoalGameLayer m_GameLayer;
    GoalKeeperScene m_Scene;
    std::vector<zorb::TelemetryEvent> m_Telemetry;
    std::shared_ptr<SaveGame> m_Save;
    std::unique_ptr<GoalKeeper> m_Keeper;
};

} // namespace qf::app::test
