// Tests of the goals base: goal and set values, sequence counts over the
// trigger store, the hobby view, collections by hobby, and the keeper
// reached through the scene.
#include "goals/Collectibles.h"
#include "goals/Goal.h"
#include "goals/GoalSet.h"
#include "goals/Hobby.h"
#include "goals/IGoalKeeper.h"

#include "RecordingSceneGame.h"
#include "TestAppEngine.h"
#include "TestSupport.h"
#include "data/Triggers.h"
#include "game/Time.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "save/TestSaveGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using qf::app::Goal;
using qf::app::GoalSet;
using qf::app::Symbol;

// Walks one goal through three states of its extra: none at all, live but empty, and filled. The
// first two must read the same defaults, so callers need not tell them apart.
TEST(Goal, DefaultsAndExtraValues)
{
    Goal goal;
    EXPECT_EQ(goal.m_Priority, 1);
    EXPECT_EQ(goal.m_Watcher.m_Count, -1);
    EXPECT_EQ(goal.m_Watcher.m_CurrentCount, -1);
    EXPECT_EQ(goal.GetGoalSet(), nullptr);
    EXPECT_EQ(goal.GetVersion(), 1);
    EXPECT_EQ(int(goal.GetZebSpecificType()), 0);

    qf::serialization::Database database;
    // From here the extra is a live object without keys, so the next check covers a missing key
    // rather than a missing object.
    goal.m_Extra = database.CreateObject();
    EXPECT_EQ(goal.GetVersion(), 1);
    goal.m_Extra.Set<int32_t>("version", 3);
    goal.m_Extra.Set("zeb_required", Symbol("OBJECT_DOG"));
    EXPECT_EQ(goal.GetVersion(), 3);
    EXPECT_EQ(goal.GetZebSpecificType(), Symbol("OBJECT_DOG"));

    EXPECT_EQ(goal.GetGoalAmount(), 0);
    goal.m_Extra.Set<int32_t>("amount_int", 6);
    EXPECT_EQ(goal.GetGoalAmount(), 6);
    EXPECT_TRUE(Goal().IsType(qf::app::BuyHouseQuality));
    EXPECT_FALSE(Goal().IsType(qf::app::BuyObject));

    // Without a set the plain goal layouts; with one, the set's.
    EXPECT_EQ(std::string(goal.GetLayoutNew().c_str()), "hud_goals_main_new");
    EXPECT_EQ(std::string(goal.GetLayoutCompleted().c_str()), "hud_goals_main_complete");
    GoalSet set;
    set.m_LayoutNew = qf::CString("set_new");
    set.m_LayoutComplete = qf::CString("set_done");
    goal.m_GoalSet = &set;
    EXPECT_EQ(std::string(goal.GetLayoutNew().c_str()), "set_new");
    EXPECT_EQ(std::string(goal.GetLayoutCompleted().c_str()), "set_done");
    // The set was declared after the goal and is destroyed first, so the raw pointer is dropped
    // before it could dangle.
    goal.m_GoalSet = nullptr;

    // The flags are 0x1002. The mask 0x1001 shares bit 0x1000 and passes although bit 0x1 is
    // clear; the mask 0x5 shares no bit and fails.
    goal.m_Flags = 0x2 | 0x1000;
    EXPECT_TRUE(goal.HasFlags(0x2));
    EXPECT_TRUE(goal.HasFlags(0x1 | 0x1000));
    EXPECT_FALSE(goal.HasFlags(0x1 | 0x4));
}

// Three chained sets with goal counts 2, 3 and 5 make each sum show which sets were counted.
TEST(GoalSet, SequenceCountStopsBeforeAnUnfiredTriggerAndEndsOnALoop)
{
    // The clock is static and outlives the test, so the fixed time set here has to be cleared
    // again at the end.
    qf::app::Time::m_Time.SetFixedNowUTC(1000);
    qf::app::TestAppEngine engine;
    auto save = std::make_shared<qf::app::TestSaveGame>();
    // Only SEQ_FIRED is put into the save; SEQ_WAITING is never added, so a set that names it
    // keeps waiting.
    save->AddTrigger(qf::app::ISaveGame::TriggerData(Symbol("SEQ_FIRED"), Symbol(),
                                                     qf::app::ISaveGame::TriggerData::kLasting, 0, -1));
    engine.SetSaveGame(save);

    GoalSet first;
    GoalSet second;
    GoalSet third;
    first.m_GoalCount = 2;
    second.m_GoalCount = 3;
    third.m_GoalCount = 5;
    first.m_NextSet = &second;
    second.m_NextSet = &third;
    second.m_SequenceTrigger = Symbol("SEQ_FIRED");
    third.m_SequenceTrigger = Symbol("SEQ_WAITING");
    EXPECT_TRUE(first.m_DisplaySequenceCount);
    // 2 from the first set plus 3 from the second, whose trigger has fired; the walk breaks at the
    // third before adding its 5.
    EXPECT_EQ(first.GetSequenceCount(), 5);
    // The starting set's own trigger is not consulted; a set reached in a
    // sequence counts nothing while its trigger waits.
    third.m_SequenceTrigger = Symbol("SEQ_WAITING");
    // GetSequenceCount adds the set's own 5 unconditionally, while GetSequenceCountInternal puts
    // the same set through the trigger check first and stops at 0.
    EXPECT_EQ(third.GetSequenceCount(), 5);
    EXPECT_EQ(third.GetSequenceCountInternal(), 0);
    EXPECT_EQ(second.GetSequenceCountInternal(), 3);
    // The bonus trigger is still empty here. An empty bonus trigger means no bonus, whereas an
    // empty sequence trigger means the set does not wait.
    EXPECT_FALSE(first.IsBonusTime());
    first.m_BonusTrigger = Symbol("SEQ_FIRED");
    EXPECT_TRUE(first.IsBonusTime());
    third.m_SequenceTrigger = Symbol();
    // With its trigger emptied the third set no longer waits, so the sum is 2 + 3 + 5.
    EXPECT_EQ(first.GetSequenceCount(), 10);
    // A damaged chain that loops back counts each set once.
    third.m_NextSet = &first;
    EXPECT_EQ(first.GetSequenceCount(), 10);
    // Starting in the middle gives 3 + 5 + 2: the walk goes through the third set to the first,
    // then meets the second again and ends.
    EXPECT_EQ(second.GetSequenceCount(), 10);
    qf::app::Time::m_Time.ClearFixedNowUTC();
}

TEST(Hobby, SetupWritesAStartAndReadsDefaultWithoutOne)
{
    qf::serialization::Database database;
    // A default-made object belongs to no database; reads through it must still return the
    // defaults.
    qf::app::Hobby missing{ qf::serialization::Object() };
    EXPECT_FALSE(missing.IsValid());
    EXPECT_EQ(int(missing.GetID()), 0);
    EXPECT_EQ(missing.GetCurrentLevel(), -1);

    qf::app::Hobby hobby(database.CreateObject());
    EXPECT_TRUE(hobby.IsValid());
    // A valid entry is not yet a started hobby: the level stays -1 until Setup writes 0, which is
    // how the two are told apart.
    EXPECT_EQ(hobby.GetCurrentLevel(), -1);
    hobby.Setup(Symbol("HOBBY_FISHING"));
    EXPECT_EQ(hobby.GetID(), Symbol("HOBBY_FISHING"));
    EXPECT_EQ(hobby.GetCurrentLevel(), 0);
    EXPECT_EQ(hobby.GetProgress(), 0.0f);
    EXPECT_EQ(missing.GetProgress(), 0.0f);
}

// Writes a small collections database to a temporary directory, then looks entries up through the
// mounted path.
TEST(Collectibles, CollectionIsFoundByHobbyNotById)
{
    const std::string root = zt::MakeTempDir("collectibles");
    std::filesystem::create_directories(root + "/data");
    // The file system is shared by the whole process, so mounts left by other tests are dropped
    // before this one is added.
    qf::VFS::GetVFS()->Clear();
    qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(root.c_str()), "/published");
    {
        // The inner scope destroys the writing database before the lookup, so the collections
        // below have to come from the saved file.
        qf::serialization::Database database;
        qf::serialization::Array collections = database.GetRoot().GetOrCreateArray(
            "collections", qf::serialization::FieldType(qf::serialization::TYPE_OBJECT, 0), 2);
        collections.GetOrCreateObject(0).Set("collectionid", Symbol("COLLECTION_SHELLS"));
        collections.GetOrCreateObject(0).Set("hobby", Symbol("HOBBY_BEACH"));
        // This entry's id is deliberately a hobby's name. A lookup that compared ids would find it
        // for HOBBY_FISHING, which the last check rules out.
        collections.GetOrCreateObject(1).Set("collectionid", Symbol("HOBBY_FISHING"));
        collections.GetOrCreateObject(1).Set("hobby", Symbol("HOBBY_GARDENING"));
        ASSERT_TRUE(database.Save("/published/data/collectibles.sb"));
    }
    qf::app::Collectibles collectibles;
    ASSERT_TRUE(collectibles.IsValid());
    const qf::app::Collection shells = collectibles.GetCollection(Symbol("HOBBY_BEACH"));
    ASSERT_TRUE(shells.IsValid());
    EXPECT_EQ(shells.m_Object.Get<Symbol>("collectionid", Symbol()), Symbol("COLLECTION_SHELLS"));
    EXPECT_FALSE(collectibles.GetCollection(Symbol("HOBBY_FISHING")).IsValid());
    qf::VFS::GetVFS()->Clear();
}

// Remembers the arguments of the latest CheckGoalComplete call and answers the other required
// queries with fixed values. Overriding one overload hides the others on this class, so those are
// reachable only through the interface type.
class CountingGoalKeeper final : public qf::app::IGoalKeeper {
public:
    void CheckGoalComplete(const Symbol& symbol, qf::app::GoalType type) override
    {
        m_Symbol = symbol;
        m_Type = type;
    }
    bool IsTriggered(const Symbol&) const override { return false; }
    bool IsWithinFocusTime(const Goal&) const override { return true; }
    int GetWatcherSetupValue(const qf::app::Watcher&) const override { return 0; }

    Symbol m_Symbol;
    // Starts at a value the test never passes, so a call that did not arrive would show.
    qf::app::GoalType m_Type = qf::app::GoalTypeNone;
};

// Adds one link at a time, from no engine to engine, scene and keeper, because GetCurrent must
// return null at every incomplete stage.
TEST(IGoalKeeper, IsReachedThroughTheCurrentScene)
{
    EXPECT_EQ(qf::app::IGoalKeeper::GetCurrent(), nullptr);
    qf::app::TestAppEngine engine;
    EXPECT_EQ(qf::app::IGoalKeeper::GetCurrent(), nullptr);
    qf::app::RecordingSceneGame scene;
    engine.SetSceneGame(&scene);
    EXPECT_EQ(qf::app::IGoalKeeper::GetCurrent(), nullptr);
    CountingGoalKeeper keeper;
    scene.SetGoalKeeper(&keeper);
    // Has to be an assertion that ends the test, since the next statement dereferences the same
    // pointer.
    ASSERT_EQ(qf::app::IGoalKeeper::GetCurrent(), &keeper);
    qf::app::IGoalKeeper::GetCurrent()->CheckGoalComplete(Symbol("MOTIVE_HUNGER"), qf::app::MaxMotive);
    EXPECT_EQ(keeper.m_Symbol, Symbol("MOTIVE_HUNGER"));
    EXPECT_EQ(keeper.m_Type, qf::app::MaxMotive);
}

} // namespace

namespace {

// Checks the real content directory instead of a made-up file, so changing the published
// collections can make it fail without any code change.
TEST(Collectibles, PublishedCollectionsBelongToHobbies)
{
    qf::VFS::GetVFS()->Clear();
    qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
    const qf::app::Collectibles collectibles;
    for (const char* hobby :
         { "HOBBY_FISHING", "HOBBY_DIVING", "HOBBY_FASHION_DESIGNER", "HOBBY_GHOSTHUNTER", "HOBBY_WOODWORKING" })
        EXPECT_TRUE(collectibles.GetCollection(qf::app::Symbol(hobby)).IsValid()) << hobby;
    // A hobby without a collection must give an invalid result rather than some other hobby's
    // entry.
    EXPECT_FALSE(collectibles.GetCollection(qf::app::Symbol("HOBBY_GARDENING")).IsValid());
    qf::VFS::GetVFS()->Clear();
}

} // namespace
