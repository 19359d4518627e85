// Tests of the collections' acting half over the "collectibles-1" set and a
// new game: what a find sets off and in which order, paying a reward group,
// a reset followed by the next Unlock, and an item's unlock level.
#include "goals/Collectibles.h"

#include "goals/IGoalKeeper.h"
#include "goals/ITimedEventData.h"

#include "LayoutFactoryTestSupport.h"
#include "TestAppEngine.h"
#include "TestSupport.h"
#include "data/Triggers.h"
#include "game/IGameApplication.h"
#include "game/ISceneGame.h"
#include "goals/ui/PagedRewardNotification.h"
#include "notifications/INotificationDirector.h"
#include "notifications/ui/NotificationDirector.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "toolkit/PagedScrollList.h"
#include "toolkit/Thumbnail.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIListItem.h"
#include "toolkit/UIToggle.h"
#include "toolkit/UIToggleGroup.h"
#include "toolkit/UILayoutFactory.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "savegame/CareerFactory.h"
#include "savegame/Inventory.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/ObjectRecord.h"
#include "savegame/SaveGame.h"
#include "savegame/SaveGameBuildings.h"
#include "savegame/SaveGameProgress.h"
#include "savegame/SaveGameTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using Log = std::vector<std::string>;

// The director's collectible dialogs, written to the shared log.
class FindsDirector final : public NotificationDirector {
public:
    explicit FindsDirector(Log& log) : m_Log(log) {}
    // An empty item leaves a trailing space in the line. The random unlock row expects exactly
    // that, "browser HOBBY_FISHING ", while a find in play names the item to highlight.
    void AddHobbyCollectiblesDialog(const Symbol& hobby, const Symbol& item) override
    {
        m_Log.push_back(std::string("browser ") + hobby.c_str() + " " + item.c_str());
    }
    void AddCollectionCompleteDialog(const Collection& collection) override
    {
        m_Log.push_back(std::string("collection complete ") + collection.GetID().c_str());
    }
    void AddCollectibleSetCompleteDialog(const Collection&, const CollectibleItemSet& set) override
    {
        m_Log.push_back(std::string("set complete ") + set.GetID().c_str());
    }
    // The find method is written as its number, and the expected logs read 0 for FOUND_IN_PLAY and
    // 1 for FOUND_BY_RANDOM_UNLOCK. Reordering that enum would break these strings.
    void AddFoundNewCollectibleDialog(const Collection&, const CollectibleItem& item, int method) override
    {
        m_Log.push_back(std::string("new find ") + item.GetID().c_str() + " " + std::to_string(method));
    }
    void AddFoundItemCollectibleDialog(const Collection&, const CollectibleItem& item, int method) override
    {
        m_Log.push_back(std::string("repeat find ") + item.GetID().c_str() + " " + std::to_string(method));
    }

private:
    Log& m_Log;
};

class FindsApplication final : public IGameApplication {
public:
    // The director exists before the application registers itself, so whoever reaches the
    // application through the registration gets the logging director and not a null pointer.
    explicit FindsApplication(Log& log) : m_Director(std::make_shared<FindsDirector>(log))
    {
        RegisterApplication(this);
    }
    ~FindsApplication() { DeregisterApplication(this); }
    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    const std::shared_ptr<NotificationDirector>& GetNotificationDirector() const override { return m_Director; }

private:
    std::shared_ptr<NotificationDirector> m_Director;
};

class FindsKeeper final : public IGoalKeeper {
public:
    explicit FindsKeeper(Log& log) : m_Log(log) {}
    // This overload is silent. A goal check made through a plain Symbol leaves no trace in the
    // log, so the expected logs cover just the three overrides below.
    void CheckGoalComplete(const Symbol&, GoalType) override {}
    bool IsTriggered(const Symbol&) const override { return false; }
    bool IsWithinFocusTime(const Goal&) const override { return true; }
    int GetWatcherSetupValue(const Watcher&) const override { return 0; }
    // A null type is written as "none", so a check without a type shows up as a readable mismatch
    // instead of a crash.
    void CheckGoalComplete(const ObjectType* type, GoalType goalType) override
    {
        m_Log.push_back(std::string("check ") + (type ? type->GetID().c_str() : "none") + " " +
                        std::to_string(int(goalType)));
    }
    void CheckGoalCompleteWithAmount(const Symbol& symbol, GoalType goalType, int amount) override
    {
        m_Log.push_back(std::string("amount ") + symbol.c_str() + " " + std::to_string(int(goalType)) + " " +
                        std::to_string(amount));
    }
    void CheckGoalTypeAutoComplete(GoalType goalType) override
    {
        m_Log.push_back("auto " + std::to_string(int(goalType)));
    }

private:
    Log& m_Log;
};

class FindsScene final : public ISceneGame {
public:
    // The keeper gets the same log as the scene, which puts watcher events and goal checks into
    // one sequence. Without that the tests could not compare their order.
    explicit FindsScene(Log& log) : m_Keeper(log), m_Log(log) {}
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }
    IGoalKeeper* GetGoalKeeper() override { return &m_Keeper; }
    void WatchedConditionalEvent(const Symbol& watcher, const Symbol& subject) override
    {
        m_Log.push_back(std::string("watch ") + watcher.c_str() + " " + subject.c_str());
    }

private:
    FindsKeeper m_Keeper;
    Log& m_Log;
};

class FindsEvents final : public ITimedEventData {
public:
    // Construction makes this the current event data and destruction sets the current one to null,
    // not back to an earlier one. Two instances alive at once would therefore disturb each other.
    FindsEvents() { SetCurrent(this); }
    ~FindsEvents() { SetCurrent(nullptr); }
    bool ShowEventNodeWithCondition(const Symbol&, const Symbol&, LayoutWidget*, int) override { return false; }
    // Zero is a real limit, meaning that no set counts, so the test is >= 0. With m_Limit at -1
    // the caller's own limit comes back unchanged; with 1 it is replaced by 1.
    int GetCollectibleSetLimitForEvent(const Symbol&, int limit) override { return m_Limit >= 0 ? m_Limit : limit; }
    bool EventConditionMet(const Symbol&) override { return m_ConditionMet; }

    int m_Limit = -1;
    bool m_ConditionMet = false;
};

// The goal types are kept as ints because the keeper logs them as numbers. The expected lines are
// built from these constants and so follow the enum if its values change.
constexpr int kCollectSpecific = int(CollectSpecificCollectible);
constexpr int kFirstX = int(FirstXCollectibles);
constexpr int kCompleteCollection = int(CompleteCollection);

class CollectibleFinds : public test::SaveGameTest {
protected:
    // The order matters: the collections and object types are installed first, then the save is
    // created and given to the engine, and the triggers are reloaded last, against that save. A
    // test that replaces the save has to repeat the engine and trigger steps.
    void SetUp() override
    {
        test::SaveGameTest::SetUp();
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(),
                             CString((std::string(ZT_FIXTURES_DIR) + "/collectibles-1").c_str()), "/collect-fixture");
        // The instance found here is kept for TearDown. The test's own object replaces it only
        // after its Reload has succeeded.
        m_PreviousCollectibles = Collectibles::m_Instance;
        m_Collectibles = std::make_unique<Collectibles>();
        ASSERT_TRUE(m_Collectibles->Reload("/collect-fixture/data/collectibles.sb"));
        Collectibles::m_Instance = m_Collectibles.get();

        test::ObjectsDatabaseBuilder types;
        for (const char* id : {"FISH_TEST_A1", "FISH_TEST_A2", "FISH_TEST_A3", "FISH_TEST_B1", "FISH_TEST_B2",
                               "OBJECT_FISH_TEST_PRIZE", "OBJECT_FISH_STRAY"})
            types.AddType(id);
        // The second argument makes this a subtype of FISH_TEST_A2. It is not an item of the
        // collection itself, so a find of it has to be matched to the item through its parent.
        types.AddType("FISH_TEST_A2_GOLDEN", "FISH_TEST_A2");
        // The one type here with an unlock event. The unlock level test depends on it, as its
        // career data names the same event on the third level.
        types.AddType("FISH_TEST_B3").Set("unlock_event", Symbol("UNLOCK_FISHING_LEVEL_3"));
        // The image is written below the host directory m_Root but loaded as
        // "/tmp/collect_types.sb", a path of the virtual file system that the base fixture has set
        // up.
        ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/collect_types.sb", types.Image()));
        m_PreviousObjects = ObjectFactory::m_Instance;
        m_Objects = std::make_unique<ObjectFactory>();
        ASSERT_TRUE(m_Objects->GetObjectsDatabase().Reload("/tmp/collect_types.sb"));

        m_Save = std::make_shared<SaveGame>();
        ASSERT_TRUE(m_Save->IsLoaded());
        m_Engine.SetSaveGame(m_Save);
        m_Engine.SetSceneGame(&m_Scene);
        Triggers::Get().ReloadTriggers();
    }
    // The engine lets go of the scene and the save before the factories are destroyed.
    // Collectibles::m_Instance still points at the test's object until it is put back here;
    // leaving it would hand the next test a dangling pointer.
    void TearDown() override
    {
        m_Engine.SetSceneGame(nullptr);
        m_Engine.SetSaveGame(nullptr);
        m_Objects.reset();
        ObjectFactory::m_Instance = m_PreviousObjects;
        m_Collectibles.reset();
        Collectibles::m_Instance = m_PreviousCollectibles;
        test::SaveGameTest::TearDown();
    }

    const ObjectType* Type(const char* id) const { return m_Objects->GetObjectType(Symbol(id)); }
    // Records the finds straight in the save and not through ItemCollected. This sets up a
    // starting state without the dialogs and goal checks that the tests want to observe for the
    // one find that follows.
    void Found(const std::vector<const char*>& ids)
    {
        for (const char* id : ids)
            m_Save->GetCollections().AddFoundCollectible(Symbol(id));
    }
    // Returns true for a repeat find. False covers two cases, a first find and a type that belongs
    // to no item, so tests tell these apart by the log or by the count.
    bool Find(const char* id, Collectibles::FindMethod method = Collectibles::FOUND_IN_PLAY)
    {
        return m_Collectibles->ItemCollected(Symbol("HOBBY_FISHING"), Type(id), method);
    }
    bool Triggered(const char* key) { return Triggers::Get().IsActive(Symbol(key), Triggers::s_empty); }
    // Looks the collection up anew on each call, so a change of the hobby or of the items in the
    // data shows in the next result.
    Collection Fish() const { return m_Collectibles->GetCollectionForHobby(Symbol("HOBBY_FISHING")); }

    // Declared before the application and the scene because both keep references to it. Members
    // are built in this order and destroyed in reverse, so the log outlives its writers.
    Log m_Log;
    FindsApplication m_Application { m_Log };
    FindsScene m_Scene { m_Log };
    FindsEvents m_Events;
    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save;
    std::unique_ptr<Collectibles> m_Collectibles;
    Collectibles* m_PreviousCollectibles = nullptr;
    std::unique_ptr<ObjectFactory> m_Objects;
    ObjectFactory* m_PreviousObjects = nullptr;
};

std::string Watch(const char* watcher) { return std::string("watch ") + watcher + " HOBBY_FISHING"; }
std::string Check(const char* type) { return std::string("check ") + type + " " + std::to_string(kCollectSpecific); }
std::string Amount(int amount) { return "amount HOBBY_FISHING " + std::to_string(kFirstX) + " " + std::to_string(amount); }
// Expected for a find of any item of the collection, repeat or not. The kFirsts line below joins
// it just when the find is new.
const std::string kRepeats = Watch("WATCHERTYPE_COLLECTIBLES_WITH_REPEATS");
const std::string kFirsts = Watch("WATCHERTYPE_COLLECTIBLES");
const std::string kComplete = "collection complete COLLECTION_FISH";
const std::string kAuto = "auto " + std::to_string(kCompleteCollection);

// Each row plays one find on a new save and compares the whole log, so an extra, absent or
// reordered call fails. A first find gives the two watcher events, the dialog, the type check, a
// finished set's dialog, the amount, what a finished collection brings, and last the browser. A
// repeat stops after the type check.
TEST_F(CollectibleFinds, AFindQueuesItsDialogsAndChecksInOrder)
{
    // The amount is the run of found items counted from the first one. With A1, A2, B1 and B2
    // found, A3 is the gap and the amount is 2. A set limit of 1 ends the count after the three
    // items of the first set, and a limit of 0 gives amount 0 and a collection that is complete at
    // once, whatever was found.
    const struct {
        const char* name;
        std::vector<const char*> found; // before the find
        const char* type;
        Collectibles::FindMethod method;
        int eventLimit; // -1: no live event limits the sets
        // When set, the collection's complete dialog drops out of the log, but the goal check for
        // the completed collection and the tutorial's disabling still take place.
        bool eventMet;
        // Both the expected return value of the find and the choice of the expected count below.
        bool repeat;
        Log log;
        // True just for the rows in which all six items are found. Under a set limit of 1 or 0 the
        // collection's dialog and its goal check still come, yet the tutorial stays enabled.
        bool tutorialDone;
    } rows[] = {
        {"first of a set", {}, "FISH_TEST_A1", Collectibles::FOUND_IN_PLAY, -1, false, false,
         {kRepeats, kFirsts, "new find FISH_TEST_A1 0", Check("FISH_TEST_A1"), Amount(1),
          "browser HOBBY_FISHING FISH_TEST_A1"}, false},
        {"completes its set", {"FISH_TEST_A1", "FISH_TEST_A2"}, "FISH_TEST_A3", Collectibles::FOUND_IN_PLAY, -1,
         false, false,
         {kRepeats, kFirsts, "new find FISH_TEST_A3 0", Check("FISH_TEST_A3"), "set complete SET_FISH_TEST_A",
          Amount(3), "browser HOBBY_FISHING FISH_TEST_A3"}, false},
        // Only the set holding the find gets its dialog.
        {"completes the collection",
         {"FISH_TEST_A1", "FISH_TEST_A2", "FISH_TEST_B1", "FISH_TEST_B2", "FISH_TEST_B3"}, "FISH_TEST_A3",
         Collectibles::FOUND_IN_PLAY, -1, false, false,
         {kRepeats, kFirsts, "new find FISH_TEST_A3 0", Check("FISH_TEST_A3"), "set complete SET_FISH_TEST_A",
          Amount(6), kComplete, kAuto, "browser HOBBY_FISHING FISH_TEST_A3"}, true},
        {"the live event's notice takes the dialog's place",
         {"FISH_TEST_A1", "FISH_TEST_A2", "FISH_TEST_B1", "FISH_TEST_B2", "FISH_TEST_B3"}, "FISH_TEST_A3",
         Collectibles::FOUND_IN_PLAY, -1, true, false,
         {kRepeats, kFirsts, "new find FISH_TEST_A3 0", Check("FISH_TEST_A3"), "set complete SET_FISH_TEST_A",
          Amount(6), kAuto, "browser HOBBY_FISHING FISH_TEST_A3"}, true},
        {"the event counts one set", {"FISH_TEST_A1", "FISH_TEST_A2"}, "FISH_TEST_A3", Collectibles::FOUND_IN_PLAY, 1,
         false, false,
         {kRepeats, kFirsts, "new find FISH_TEST_A3 0", Check("FISH_TEST_A3"), "set complete SET_FISH_TEST_A",
          Amount(3), kComplete, kAuto, "browser HOBBY_FISHING FISH_TEST_A3"}, false},
        {"no set counts", {}, "FISH_TEST_B1", Collectibles::FOUND_IN_PLAY, 0, false, false,
         {kRepeats, kFirsts, "new find FISH_TEST_B1 0", Check("FISH_TEST_B1"), Amount(0), kComplete, kAuto,
          "browser HOBBY_FISHING FISH_TEST_B1"}, false},
        // Found in a row up to the first gap: the second set adds nothing.
        {"progress stops at the first gap", {"FISH_TEST_A1", "FISH_TEST_A2", "FISH_TEST_B1"}, "FISH_TEST_B2",
         Collectibles::FOUND_IN_PLAY, -1, false, false,
         {kRepeats, kFirsts, "new find FISH_TEST_B2 0", Check("FISH_TEST_B2"), Amount(2),
          "browser HOBBY_FISHING FISH_TEST_B2"}, false},
        {"a repeat find", {"FISH_TEST_A1"}, "FISH_TEST_A1", Collectibles::FOUND_IN_PLAY, -1, false, true,
         {kRepeats, "repeat find FISH_TEST_A1 0", Check("FISH_TEST_A1")}, false},
        {"a repeat by the random unlock", {"FISH_TEST_B2"}, "FISH_TEST_B2", Collectibles::FOUND_BY_RANDOM_UNLOCK,
         -1, false, true, {kRepeats, "repeat find FISH_TEST_B2 1", Check("FISH_TEST_B2")}, false},
        {"the random unlock highlights nothing", {}, "FISH_TEST_A1", Collectibles::FOUND_BY_RANDOM_UNLOCK, -1,
         false, false,
         {kRepeats, kFirsts, "new find FISH_TEST_A1 1", Check("FISH_TEST_A1"), Amount(1), "browser HOBBY_FISHING "},
         false},
        // A subtype counts under its own id, so the item's own stays a gap.
        {"a subtype of an item", {"FISH_TEST_A1", "FISH_TEST_A3"}, "FISH_TEST_A2_GOLDEN",
         Collectibles::FOUND_IN_PLAY, -1, false, false,
         {kRepeats, kFirsts, "new find FISH_TEST_A2 0", Check("FISH_TEST_A2_GOLDEN"), Amount(1),
          "browser HOBBY_FISHING FISH_TEST_A2"}, false},
        {"a type of no item", {}, "OBJECT_FISH_STRAY", Collectibles::FOUND_IN_PLAY, -1, false, false, {}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new save for each row, since the counts, the disabled tutorial and the triggers of one
        // row would otherwise change the result of the next.
        m_Save = std::make_shared<SaveGame>();
        m_Engine.SetSaveGame(m_Save);
        Triggers::Get().ReloadTriggers();
        Found(row.found);
        m_Events.m_Limit = row.eventLimit;
        m_Events.m_ConditionMet = row.eventMet;
        // Cleared after the setup and right before the find, so the log holds nothing but the
        // find's own effects.
        m_Log.clear();
        EXPECT_EQ(Find(row.type, row.method), row.repeat);
        EXPECT_EQ(m_Log, row.log);
        EXPECT_EQ(m_Save->IsTutorialDisabled(Symbol("PARALLELGOAL_MULTISTOREY_SET2_5")), row.tutorialDone);
        // Asked for the found type, not for the item it was matched to: FISH_TEST_A2_GOLDEN has a
        // count of 1 of its own, although the dialogs name FISH_TEST_A2.
        const int count = m_Save->GetCollections().GetCollectibleCount(Symbol(row.type));
        // An empty expected log stands for a type of no item, which must not be counted. A repeat
        // had one from the setup and gets a second, 1 + 1 = 2; any other find starts from nothing
        // and ends at 1.
        EXPECT_EQ(count, row.log.empty() ? 0 : row.repeat ? 2 : 1);
    }
    // A null type and a hobby without a collection are both turned down with false and do not
    // crash.
    EXPECT_FALSE(m_Collectibles->ItemCollected(Symbol("HOBBY_FISHING"), nullptr, Collectibles::FOUND_IN_PLAY));
    EXPECT_FALSE(m_Collectibles->ItemCollected(Symbol("HOBBY_NONE"), Type("FISH_TEST_A1"),
                                               Collectibles::FOUND_IN_PLAY));
}

// Finds over one save, with the save and the collections data changed by
// other paths between them: what a find keeps from one to the next (the
// collection of the hobby, the items, the places of the counts, whether the
// tutorial is disabled) follows every change.
TEST_F(CollectibleFinds, FindsFollowTheChangesMadeBetweenThem)
{
    // Clearing the item's count first makes the same item a new find each time, which is why false
    // is expected. A repeat would stop before the set and collection checks that this test looks
    // at. The log then holds the latest find alone.
    const auto again = [this](const char* id) {
        m_Save->GetCollections().ClearCollectibleCount(Symbol(id));
        m_Log.clear();
        EXPECT_FALSE(Find(id));
    };
    const auto logged = [this](const std::string& line) {
        return std::find(m_Log.begin(), m_Log.end(), line) != m_Log.end();
    };
    // Counts the entries in the list and does not just ask whether the tutorial is disabled. An
    // entry added twice would give 2 here but would look right to a plain yes or no query.
    const auto disabled = [this] {
        const auto tutorials = m_Save->GetGoals().GetAllDisabledTutorials();
        return std::count(tutorials.begin(), tutorials.end(), Symbol("PARALLELGOAL_MULTISTOREY_SET2_5"));
    };

    Found({"FISH_TEST_A1", "FISH_TEST_A2"});
    again("FISH_TEST_A3");
    EXPECT_TRUE(logged("set complete SET_FISH_TEST_A"));
    EXPECT_FALSE(logged(kComplete));

    // Items found for the first time after the last find.
    Found({"FISH_TEST_B1", "FISH_TEST_B2", "FISH_TEST_B3"});
    // All of the second set was added behind the back of ItemCollected. The find has to read the
    // counts again: three items of each set in a row give 6 and complete the collection.
    again("FISH_TEST_A3");
    EXPECT_TRUE(logged(kComplete)) << "the second set's finds count";
    EXPECT_TRUE(logged(Amount(6)));
    EXPECT_EQ(disabled(), 1);
    again("FISH_TEST_A3");
    EXPECT_EQ(disabled(), 1) << "a disabled tutorial is not disabled again";

    // A count cleared through the records themselves.
    serialization::Array records = m_Save->GetPlayerData().GetArray("collectibles");
    // Writes the quantity in the record itself, past the methods of GetCollections(). A find that
    // relied on those methods to learn of changes would still see B2 as found.
    for (int index = 0; index < records.Size(); ++index)
        if (records.GetObject(index).Get<Symbol>("objectid") == Symbol("FISH_TEST_B2"))
            records.GetObject(index).Set<int32_t>("quantity", 0);
    // A1, A2, A3 and B1 form the run before the emptied B2, which gives 4. B3 is still found but
    // lies behind the gap and adds nothing.
    again("FISH_TEST_A3");
    EXPECT_FALSE(logged(kComplete));
    EXPECT_TRUE(logged(Amount(4)));
    // Closes the gap again. Without it the next find would not complete the collection, and the
    // tutorial would have no cause to be disabled anew.
    Found({"FISH_TEST_B2"});

    // The tutorial enabled again through the save.
    m_Save->GetGoals().EnableTutorial_DEBUG(Symbol("PARALLELGOAL_MULTISTOREY_SET2_5"));
    ASSERT_EQ(disabled(), 0);
    again("FISH_TEST_A3");
    EXPECT_EQ(disabled(), 1) << "the tutorial is disabled anew";

    // The collection's item renamed and its hobby changed in the data.
    serialization::Object fish = Fish().m_Object;
    serialization::Array items = fish.GetArray("hobby_items");
    // The item is changed through an object handle taken from one lookup, and the check below
    // reads it through a new one. Both see the same underlying data, so no Reload is needed.
    for (int index = 0; index < items.Size(); ++index)
        if (items.GetObject(index).Get<Symbol>("itemid") == Symbol("FISH_TEST_A3"))
            items.GetObject(index).Set("name", Symbol("STRING_FISH_TEST_RENAMED"));
    EXPECT_EQ(Fish().GetItem(Type("FISH_TEST_A3")).m_Name, Symbol("STRING_FISH_TEST_RENAMED"));
    ASSERT_TRUE(fish.Set("hobby", Symbol("HOBBY_OTHER")));
    // Once its hobby is changed, the collection can no longer be reached under HOBBY_FISHING but
    // is found under the new hobby.
    EXPECT_FALSE(Fish().IsValid());
    EXPECT_TRUE(m_Collectibles->GetCollectionForHobby(Symbol("HOBBY_OTHER")).IsValid());
    // The earlier finds left a count for A3. It is cleared so that the final check for 0 proves
    // that the turned down find recorded nothing.
    m_Save->GetCollections().ClearCollectibleCount(Symbol("FISH_TEST_A3"));
    m_Log.clear();
    EXPECT_FALSE(Find("FISH_TEST_A3"));
    EXPECT_TRUE(m_Log.empty()) << "no item of the fishing hobby's collection";
    EXPECT_EQ(m_Save->GetCollections().GetCollectibleCount(Symbol("FISH_TEST_A3")), 0);
}

// Rewards are paid in their order until an Unlock that is not yet granted, which is granted and
// ends the payment. In set 0 the 500 zebcoins lie behind UNLOCK_FISH_TEST_A and are paid just when
// that trigger was set before. In set 1 the 2 of currency3 lie behind UNLOCK_FISH_TEST_B2 in the
// same way.
TEST_F(CollectibleFinds, ApplyingRewardsPaysUpToTheFirstUngrantedUnlock)
{
    const struct {
        const char* name;
        int set; // -1: the collection's own group
        std::vector<const char*> granted; // triggers set before
        int xp, zebcoins, lp, currency3, townValue;
        const char* unlocked; // the Unlock granted, empty for none
        // Expected quantities of the prize object and the token. They come with the newly granted
        // UNLOCK_FISH_TEST_A; when that Unlock is passed over, both stay at 0.
        int prizes, tokens;
    } rows[] = {
        {"the Unlock ends the application", 0, {}, 100, 0, 0, 0, 0, "UNLOCK_FISH_TEST_A", 1, 2},
        {"a granted Unlock is passed over", 0, {"UNLOCK_FISH_TEST_A"}, 100, 500, 0, 0, 0, "", 0, 0},
        {"the next ungranted Unlock", 1, {"UNLOCK_FISH_TEST_B1"}, 0, 0, 5, 0, 0, "UNLOCK_FISH_TEST_B2", 0, 0},
        {"everything granted", 1, {"UNLOCK_FISH_TEST_B1", "UNLOCK_FISH_TEST_B2"}, 0, 0, 5, 2, 0, "", 0, 0},
        // TownValue first; the unknown reward type is ignored.
        {"an unknown type", -1, {"TRIGGER_FISH_TEST_BONUS"}, 0, 0, 0, 0, 7, "UNLOCK_FISH_TEST_C2", 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_Save = std::make_shared<SaveGame>();
        m_Engine.SetSaveGame(m_Save);
        Triggers::Get().ReloadTriggers();
        for (const char* trigger : row.granted)
            Triggers::Get().AddPermanent(Symbol(trigger));
        // The balances are read before the payment and compared as differences, so the rows do not
        // depend on what a new save starts with.
        const int xp = m_Save->GetMetascoreXP();
        const int zebcoins = m_Save->GetMoney();
        const int lp = m_Save->GetLifestylePoints();
        const int currency3 = m_Save->GetCurrency3();
        const int townValue = m_Save->GetTownmapValue();
        // The owner is the id under which the paid group and the last Unlock are remembered, so it
        // must belong to the same set or collection as the rewards taken on the next line.
        const Symbol owner = row.set < 0 ? Fish().GetID() : Fish().GetSet(row.set).GetID();
        const RewardCollection rewards = row.set < 0 ? Fish().Rewards(false) : Fish().GetSet(row.set).Rewards(false);
        // An empty group would let the rows' zero amounts pass without testing anything, so the
        // test stops here.
        ASSERT_FALSE(rewards.m_Rewards.empty());

        m_Collectibles->ApplyRewards(owner, rewards);
        EXPECT_EQ(m_Save->GetMetascoreXP() - xp, row.xp);
        EXPECT_EQ(m_Save->GetMoney() - zebcoins, row.zebcoins);
        EXPECT_EQ(m_Save->GetLifestylePoints() - lp, row.lp);
        EXPECT_EQ(m_Save->GetCurrency3() - currency3, row.currency3);
        EXPECT_EQ(m_Save->GetTownmapValue() - townValue, row.townValue);
        // The paid group is remembered for the owner even when no Unlock was granted, as in the
        // row where everything was granted before.
        EXPECT_EQ(m_Save->GetCollections().CollectibleGetLastGroup(owner), rewards.m_GroupID);
        EXPECT_EQ(Collectibles::GetLastUnlocked(owner), Symbol(row.unlocked));
        if (*row.unlocked) {
            EXPECT_TRUE(Triggered(row.unlocked));
        }
        EXPECT_EQ(m_Save->GetInventory().GetQuantity(Symbol("OBJECT_FISH_TEST_PRIZE")), row.prizes);
        EXPECT_EQ(m_Save->GetTokenCount(Symbol("TOKEN_FISH_TEST"), Symbol("TOKEN_TYPE_FISH")), row.tokens);
    }
}

// Twelve characters are kept from the end. COLLECTION_FASHION has 18, so the first 6 drop out and
// TION_FASHION stays. SET_TWELVE_C has exactly 12 and is kept whole, as are shorter ids.
TEST(CollectibleRewards, TheReasonIsCollectAndTheOwnersLastTwelveCharacters)
{
    const struct {
        const char* owner;
        const char* reason;
    } rows[] = {
        {"COLLECTION_FASHION", "COLLECT_TION_FASHION"},
        {"SET_TWELVE_C", "COLLECT_SET_TWELVE_C"},
        {"SET_A", "COLLECT_SET_A"},
        {"", "COLLECT_"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(std::string(Collectibles::GetRewardReason(Symbol(row.owner)).c_str()), row.reason) << row.owner;
}

// A reset clears the finds and the owner's last Unlock but leaves the triggers and the paid points
// alone. Since UNLOCK_FISH_TEST_B1 is still set, the second payment passes over it and reaches
// UNLOCK_FISH_TEST_B2.
TEST_F(CollectibleFinds, AResetLetsTheSetBeCompletedAgainForTheNextUnlock)
{
    // Leaves the last item of the set to a real find, which has to be a new one and bring up the
    // set's dialog. On the second run this holds only if the reset has cleared all three counts.
    const auto completeSetB = [this] {
        Found({"FISH_TEST_B1", "FISH_TEST_B2"});
        m_Log.clear();
        EXPECT_FALSE(Find("FISH_TEST_B3"));
        EXPECT_NE(std::find(m_Log.begin(), m_Log.end(), "set complete SET_FISH_TEST_B"), m_Log.end());
        // The dismissed set-complete dialog pays the set's rewards.
        m_Collectibles->ApplyRewards(Symbol("SET_FISH_TEST_B"), Fish().GetSet(1).Rewards(false));
    };
    completeSetB();
    EXPECT_EQ(Collectibles::GetLastUnlocked(Symbol("SET_FISH_TEST_B")), Symbol("UNLOCK_FISH_TEST_B1"));
    const int lp = m_Save->GetLifestylePoints();

    m_Collectibles->ResetCollection(Symbol("HOBBY_FISHING"));
    for (const char* item : {"FISH_TEST_B1", "FISH_TEST_B2", "FISH_TEST_B3"})
        EXPECT_FALSE(Collectibles::IsItemFound(Symbol(item))) << item;
    EXPECT_EQ(Collectibles::GetLastUnlocked(Symbol("SET_FISH_TEST_B")), Symbol());
    EXPECT_TRUE(Triggered("UNLOCK_FISH_TEST_B1"));
    EXPECT_EQ(m_Save->GetLifestylePoints(), lp);

    completeSetB();
    EXPECT_EQ(Collectibles::GetLastUnlocked(Symbol("SET_FISH_TEST_B")), Symbol("UNLOCK_FISH_TEST_B2"));
    EXPECT_TRUE(Triggered("UNLOCK_FISH_TEST_B2"));
}

// The level is found by comparing the unlock event of the item's type with the events of the
// hobby's levels. Where no match can be made, the result is 1.
TEST_F(CollectibleFinds, TheUnlockLevelIsTheHobbyLevelWhoseEventUnlocksTheItem)
{
    serialization::Database careers;
    serialization::Array entries = careers.GetRoot().GetOrCreateArray(
        "careers", serialization::FieldType(serialization::TYPE_OBJECT, 0), 1);
    serialization::Object fishing = entries.GetOrCreateObject(0);
    fishing.Set("careerid", Symbol("HOBBY_FISHING"));
    fishing.Set("type", Symbol("HOBBY"));
    serialization::Array levels =
        fishing.GetOrCreateArray("levels", serialization::FieldType(serialization::TYPE_OBJECT, 0), 4);
    // Creates all four level entries first. The first and the last stay without an unlock event,
    // so the search has to cope with such levels.
    for (int index = 0; index < 4; ++index)
        levels.GetOrCreateObject(index);
    // Levels count from 1 and the array from 0: index 1 is level 2 and index 2 is level 3, the
    // result expected for FISH_TEST_B3.
    levels.GetObject(1).Set("unlock_event", Symbol("UNLOCK_FISHING_LEVEL_2"));
    levels.GetObject(2).Set("unlock_event", Symbol("UNLOCK_FISHING_LEVEL_3"));
    ASSERT_TRUE(careers.Save(CString("/tmp/collect_careers.sb")));
    CareerFactory* previous = CareerFactory::m_Instance;
    auto factory = std::make_unique<CareerFactory>();
    ASSERT_TRUE(factory->Reload("/tmp/collect_careers.sb"));
    CareerFactory::m_Instance = factory.get();

    const struct {
        const char* item;
        int level;
    } rows[] = {
        {"FISH_TEST_B3", 3}, // its type unlocks with the third level
        {"FISH_TEST_A1", 1}, // its type has no unlock event
        {"FISH_TEST_NONE", 1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Fish().GetItemUnlockLevel(Symbol(row.item)), row.level) << row.item;
    // With no career factory at all the level falls back to 1, even for the item that had level 3
    // a moment before.
    CareerFactory::m_Instance = nullptr;
    EXPECT_EQ(Fish().GetItemUnlockLevel(Symbol("FISH_TEST_B3")), 1);
    CareerFactory::m_Instance = previous;
}

// The shipped collections over the shipped object types and layouts.
class CollectiblesUnlockRewards : public testing::Test {
protected:
    void SetUp() override
    {
        // Mounts left by other tests are dropped, so the paths below resolve to the published
        // content alone.
        VFS::GetVFS()->Clear();
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        // The layouts have to be loaded before the test opens a notification, whose toggles it
        // then looks up by name.
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts("/published/layouts/layouts.sb", false);
        INotificationDirector::Register(&m_Director);
        m_PreviousObjects = ObjectFactory::m_Instance;
        m_Objects = std::make_unique<ObjectFactory>();
        m_Objects->ReloadObjects();
    }
    void TearDown() override
    {
        m_Objects.reset();
        ObjectFactory::m_Instance = m_PreviousObjects;
        INotificationDirector::Deregister(&m_Director);
        VFS::GetVFS()->Clear();
    }

    // Ties the widget type names used in layouts to the toolkit classes that are created for them.
    // The test casts nodes to UIToggle, which needs them to have been built as that class.
    LayoutFactoryTestApplication m_Application {
        {"PagedScrollH", &UILayoutFactory::CreateWidgetOfType<PagedScrollList>},
        {"ListItem", &UILayoutFactory::CreateWidgetOfType<UIListItem>},
        {"UIToggleGroup", &UILayoutFactory::CreateWidgetOfType<UIToggleGroup>},
        {"UIToggle", &UILayoutFactory::CreateWidgetOfType<UIToggle>},
        {"Thumbnail", &UILayoutFactory::CreateWidgetOfType<Thumbnail>},
        {"UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton>}};
    NotificationDirector m_Director;
    std::unique_ptr<ObjectFactory> m_Objects;
    ObjectFactory* m_PreviousObjects = nullptr;
};

// All unlock rewards go into a single notification with one toggle for each page, and the prize
// passed in decides which toggle is selected: the fish tank is on the second page.
TEST_F(CollectiblesUnlockRewards, APageForEveryUnlockOfTheSetsThenTheCollectionWithTheSelectedOneChosen)
{
    const Collectibles collectibles;
    collectibles.GetCollectionForHobby(Symbol("HOBBY_FISHING")).ShowAllUnlockRewards(Symbol("OBJECT_PRIZE_FISH_TANK"));
    ASSERT_EQ(m_Director.GetQueue().size(), 1u);
    auto notice = std::dynamic_pointer_cast<PagedRewardNotification>(m_Director.GetQueue().front().m_Notification);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->GetTexturePack().GetPackID(), CString("/published/texturepacks_ui/collectibles.m3g"));
    ASSERT_NE(notice->GetToggles(), nullptr);
    // Three sets and the collection each unlock one prize; the fifth page
    // has none.
    for (const char* page : {"ITEM_1", "ITEM_2", "ITEM_3", "ITEM_4", "ITEM_5"}) {
        // Looks the node up without creating it, so a toggle absent from the layout gives null and
        // fails here instead of being made on the spot.
        auto toggle = notice->GetToggles()->GetCastNodeNoCreate<UIToggle>(CString(page));
        ASSERT_NE(toggle, nullptr) << page;
        EXPECT_EQ(toggle->GetVisible(), std::string_view(page) != "ITEM_5") << page;
    }
    EXPECT_EQ(notice->GetToggles()->Selected(),
              notice->GetToggles()->GetCastNodeNoCreate<UIToggle>(CString("ITEM_2")).get());

    // The collections' own entry point: the hobby's collection, nothing chosen.
    m_Director.RemoveActiveNotification();
    collectibles.ShowAllUnlockRewards(Symbol("HOBBY_DIVING"));
    ASSERT_EQ(m_Director.GetQueue().size(), 1u);
}

} // namespace
} // namespace qf::app
