// Tests of the collections' data half over the "collectibles-1" set: enum
// bindings by name, the views and item look-ups, the reward-group choice,
// the items of the counted sets, the rarity badges and the reset.
#include "goals/Collectibles.h"
#include "goals/ITimedEventData.h"

#include "TestAppEngine.h"
#include "TestSupport.h"
#include "data/Triggers.h"
#include "definitions/IObjectFactory.h"
#include "definitions/ObjectTypeTestSupport.h"
#include "game/Time.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "save/TestSaveGame.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qf::app;
using qf::CString;

// A save that keeps the collectible records as the game's save does.
class RecordsSave final : public TestSaveGame {
public:
    // An item with no record counts as 0. The look-up uses find rather than operator[], which
    // would add an entry and cannot be called on a const map.
    int GetCollectibleCount(const Symbol& item) const override
    {
        const auto found = m_Counts.find(item);
        return found == m_Counts.end() ? 0 : found->second;
    }
    void ClearCollectibleCount(const Symbol& item) override
    {
        // Zeroes a record that exists and adds none for an unknown id, so clearing leaves the map
        // with the same keys as before.
        if (m_Counts.count(item))
            m_Counts[item] = 0;
    }
    Symbol CollectibleGetLastGroup(const Symbol& id) const override { return Read(m_Groups, id); }
    Symbol CollectibleGetLastUnlocked(const Symbol& id) const override { return Read(m_Unlocks, id); }
    void CollectibleSetLastGroup(const Symbol& id, const Symbol& group) override { m_Groups[id] = group; }
    void CollectibleSetLastUnlocked(const Symbol& id, const Symbol& unlock) override { m_Unlocks[id] = unlock; }

    // The maps are public so that a test can seed and inspect records directly, without going
    // through the calls under test.
    std::map<Symbol, int> m_Counts;
    std::map<Symbol, Symbol> m_Groups;
    std::map<Symbol, Symbol> m_Unlocks;

private:
    // Shared by the group and unlock look-ups: an id without a record reads as the empty symbol,
    // the same answer as a record that was set to empty.
    static Symbol Read(const std::map<Symbol, Symbol>& records, const Symbol& id)
    {
        const auto found = records.find(id);
        return found == records.end() ? Symbol() : found->second;
    }
};

// An item's object type with the fields the collections read.
class ItemType final : public test::FakeObjectType {
public:
    // A parent makes this type a subtype of another. The three texts default to empty, so a test
    // spells out just those it is about.
    ItemType(const char* id, const ItemType* parent, const char* unlockEvent = "", const char* icon = "",
             const char* description = "")
        : FakeObjectType(Symbol(id), parent), m_UnlockEvent(unlockEvent), m_Icon(icon), m_Description(description)
    {
    }
    const Symbol& GetUnlockEvent() const override { return m_UnlockEvent; }
    const CString& GetInventoryIconPath() const override { return m_Icon; }
    Symbol GetDescription() const override { return m_Description; }

private:
    Symbol m_UnlockEvent;
    CString m_Icon;
    Symbol m_Description;
};

// Registers itself for as long as it lives, so a test gets object types by declaring one of these
// as a local, and the registration ends with the test.
class ItemTypes final : public IObjectFactory {
public:
    ItemTypes() { RegisterObjectFactory(this); }
    ~ItemTypes() { DeregisterObjectFactory(this); }
    // A linear search by exact id. An id that is not listed gives null, which the FISH_TEST_A3 row
    // of the object type test relies on.
    const IObjectType* GetObjectType(const Symbol& id) const override
    {
        for (const ItemType* type : m_Types)
            if (type->GetID() == id)
                return type;
        return nullptr;
    }
    // Not owned: the types are locals of the test and must be alive whenever an id is looked up.
    std::vector<const ItemType*> m_Types;
};

// The live events' answers that the collections ask for.
class EventLimits final : public ITimedEventData {
public:
    // Becomes the current event data on construction. The destructor sets null instead of
    // restoring an earlier object, so two of these must not overlap in one test.
    EventLimits() { SetCurrent(this); }
    ~EventLimits() { SetCurrent(nullptr); }
    bool ShowEventNodeWithCondition(const Symbol&, const Symbol&, LayoutWidget*, int) override { return false; }
    int GetCollectibleSetLimitForEvent(const Symbol& collection, int limit) override
    {
        // A negative m_Limit means the event sets none and the caller's own limit comes back. Zero
        // is a real limit. With m_Limit 1 and a caller's limit of 2, COLLECTION_FISH gets 1 and
        // another collection gets 2.
        return collection == m_Collection && m_Limit >= 0 ? m_Limit : limit;
    }
    // Keeps the conditions in call order, so a test can check both which were cleared and how
    // often.
    void ClearCompleteEvent(const Symbol& condition) override { m_Cleared.push_back(condition); }

    Symbol m_Collection = Symbol("COLLECTION_FISH");
    int m_Limit = -1;
    std::vector<Symbol> m_Cleared;
};

// Gives each test a fresh set of collections read from the fixture folder, a save it can seed, and
// a clock that stands still.
class CollectiblesData : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock is global state, so TearDown has to release it or the fixed time would leak
        // into later tests.
        Time::m_Time.SetFixedNowUTC(1000);
        // Drops whatever an earlier test left mounted. The mount must then come before the
        // collections are built, because the tests expect valid data without calling a load
        // themselves.
        qf::VFS::GetVFS()->Clear();
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(),
                                 CString((std::string(ZT_FIXTURES_DIR) + "/collectibles-1").c_str()), "/published");
        m_Collectibles = std::make_unique<Collectibles>();
        Collectibles::m_Instance = m_Collectibles.get();
        // The engine is given the same object that m_Save points to, so records a test writes into
        // its maps are what the collections read.
        m_Engine.SetSaveGame(m_Save);
    }
    void TearDown() override
    {
        // Undoes the set-up in reverse order: the collections go first, while the file system they
        // were read from is still mounted.
        m_Collectibles.reset();
        qf::VFS::GetVFS()->Clear();
        Time::m_Time.ClearFixedNowUTC();
    }
    // Looks the view up again on each call and goes through m_Collectibles, not the singleton, so
    // it still works while m_Instance is null.
    Collection Fish() const { return m_Collectibles->GetCollectionForHobby(Symbol("HOBBY_FISHING")); }
    // The trigger stays set until it is removed, so a test that needs the unset state again must
    // remove it itself.
    void SetTrigger(const char* key) { Triggers::Get().AddPermanent(Symbol(key)); }
    static std::vector<std::string> Ids(const std::vector<CollectibleItem>& items)
    {
        std::vector<std::string> ids;
        // An empty item is spelled out as "(empty)", so it stands out in a failed comparison
        // instead of printing as a blank.
        for (const CollectibleItem& item : items)
            ids.push_back(item.m_ID == Symbol() ? std::string("(empty)") : std::string(item.m_ID.c_str()));
        return ids;
    }
    // Reduces a group to its reward types as plain numbers, keeping their order, so that a whole
    // group compares against a short list.
    static std::vector<int> Types(const RewardCollection& rewards)
    {
        std::vector<int> types;
        for (const auto& entry : rewards.m_Rewards)
            types.push_back(int(entry.first));
        return types;
    }

    // Members are built in this order and destroyed in reverse, so the engine is there before the
    // save and the collections and outlasts them.
    TestAppEngine m_Engine;
    std::shared_ptr<RecordsSave> m_Save = std::make_shared<RecordsSave>();
    std::unique_ptr<Collectibles> m_Collectibles;
};

// The data stores an enum as an index into its own list of names, not as the program's number.
// Index 0 therefore means whatever name the file lists first.
TEST_F(CollectiblesData, EnumsAreBoundByNameAndAMissingFieldReadsTheFirstStoredName)
{
    ASSERT_TRUE(m_Collectibles->IsValid());
    // The fixture stores the names in an order of its own, with "Rare" first
    // and a reward name the program does not know.
    const struct {
        const char* item;
        Prevalence prevalence;
    } items[] = {
        {"FISH_TEST_A1", Prevalence::Common},
        {"FISH_TEST_A2", Prevalence::Rare},
        {"FISH_TEST_A3", Prevalence::ExtremelyRare},
        {"FISH_TEST_B1", Prevalence::VeryRare},
    };
    // Read through the singleton's bindings and through the database's own.
    for (Collectibles* instance : {m_Collectibles.get(), static_cast<Collectibles*>(nullptr)}) {
        // The second pass runs with no singleton, while m_Collectibles keeps the data alive. Both
        // passes must give the same values.
        Collectibles::m_Instance = instance;
        for (const auto& row : items)
            EXPECT_EQ(Fish().GetItem(Symbol(row.item)).m_Prevalence, row.prevalence) << row.item;
        // The types are expected in stored order, 2, 1, 3, and not sorted.
        EXPECT_EQ(Types(Fish().GetSet(0).Rewards(false)), (std::vector<int>{2, 1, 3}));
        // With the trigger unset the collection pays its inverted group, which has one reward.
        // Setting the trigger switches it to another group with four, among them the unknown name,
        // which reads as -1.
        EXPECT_EQ(Types(Fish().Rewards(false)), (std::vector<int>{1}));
        SetTrigger("TRIGGER_FISH_TEST_BONUS");
        EXPECT_EQ(Types(Fish().Rewards(false)), (std::vector<int>{5, -1, 1, 2}));
        // Without this the second pass would start with the trigger set, and the one-reward check
        // above would fail.
        Triggers::Get().Remove(Symbol("TRIGGER_FISH_TEST_BONUS"));
    }
    // The loop ends with the singleton null, so it is put back before the test goes on.
    Collectibles::m_Instance = m_Collectibles.get();
    // An index past the stored names and a negative one both give Unknown instead of reading
    // outside the list.
    EXPECT_EQ(m_Collectibles->GetRewardType(99), RewardType::Unknown);
    EXPECT_EQ(m_Collectibles->GetPrevalence(-1), Prevalence::Unknown);
}

// Reloading must replace the earlier bindings as a whole: the same index changes its meaning, and
// an enum the new data lacks is no longer bound.
TEST_F(CollectiblesData, ANewerCopyRebindsTheEnums)
{
    const std::string root = zt::MakeTempDir("collectibles-rebind");
    qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), CString(root.c_str()), "/newer");
    {
        // The inner scope destroys this database before the reload, so what is checked afterwards
        // can come just from the saved file.
        qf::serialization::Database database;
        const char* names[] = {"Currency3", "Unlock"};
        qf::serialization::Array values = database.CreateObject().GetOrCreateArray(
            "names", qf::serialization::FieldType(qf::serialization::TYPE_STRING, 0), 2);
        for (int index = 0; index < 2; ++index)
            values.Set(index, names[index]);
        // The enum refers to its list of names by the array's object index, so the array has to be
        // created first.
        database.CreateEnumWithArray("RewardType", values.GetObjectIndex());
        ASSERT_TRUE(database.Save(CString("/newer/collectibles.sb")));
    }
    // Index 0 is XP in the fixture and Currency3 in the newer file, so this check before the
    // reload proves that the binding really changes.
    EXPECT_EQ(m_Collectibles->GetRewardType(0), RewardType::XP);
    ASSERT_TRUE(m_Collectibles->Reload(CString("/newer/collectibles.sb")));
    EXPECT_EQ(m_Collectibles->GetRewardType(0), RewardType::Currency3);
    EXPECT_EQ(m_Collectibles->GetRewardType(1), RewardType::Unlock);
    // The new file stores no Prevalence names. Index 0, which meant Rare in the fixture, must now
    // be Unknown and not a leftover of the old binding.
    EXPECT_EQ(m_Collectibles->GetPrevalence(0), Prevalence::Unknown);
    EXPECT_TRUE(m_Collectibles->GetAllCollections().empty());
}

TEST_F(CollectiblesData, ViewsAndItemLookUps)
{
    ASSERT_EQ(m_Collectibles->GetAllCollections().size(), 1u);
    const Collection fish = Fish();
    ASSERT_TRUE(fish.IsValid());
    EXPECT_EQ(fish.GetID(), Symbol("COLLECTION_FISH"));
    EXPECT_EQ(fish.GetHobby(), Symbol("HOBBY_FISHING"));
    EXPECT_EQ(std::string(fish.GetTexturePack().c_str()), "/published/texturepacks_ui/collectibles_fish.m3g");
    EXPECT_EQ(fish.GetSetCount(), 2);
    EXPECT_EQ(fish.GetSet(1).GetID(), Symbol("SET_FISH_TEST_B"));
    // With two sets the valid indexes are 0 and 1. Index 2 gives an invalid view, not a failure.
    EXPECT_FALSE(fish.GetSet(2).IsValid());
    EXPECT_EQ(fish.GetItemCount(), 6);
    EXPECT_EQ(fish.GetItemByIndex(5).m_ID, Symbol("FISH_TEST_B3"));
    // The nearest indexes outside the range 0 to 5, one on either side.
    for (int outside : {-1, 6})
        EXPECT_TRUE(fish.GetItemByIndex(outside).IsEmpty()) << outside;

    const CollectibleItem first = fish.GetItem(Symbol("FISH_TEST_A1"));
    EXPECT_EQ(first.Name(), Symbol("STRING_FISH_TEST_A1"));
    EXPECT_EQ(std::string(first.m_Thumbnail.c_str()), "fish_test_a1");
    EXPECT_TRUE(first.m_RepeatableReward);
    // A field without a member of its own is read through m_Extra. The default is 0, so getting 3
    // shows that the stored field was found.
    EXPECT_EQ(first.m_Extra.Get<int32_t>("spawn_tickets", 0), 3);
    EXPECT_EQ(first.Rewards().m_GroupID, Symbol("G_FISH_A1"));
    EXPECT_TRUE(fish.GetItem(Symbol("FISH_TEST_NONE")).IsEmpty());

    // A subtype finds its item; the type fills the name and picture the
    // item leaves out, never those it has.
    const ItemType a2("FISH_TEST_A2", nullptr);
    // The golden type's own id is not in the data, so the match has to come from its parent. The
    // item keeps the parent's id but takes its name and picture from the type that was passed in.
    const ItemType caught("FISH_TEST_A2_GOLDEN", &a2, "", "inv_golden", "STRING_GOLDEN");
    const CollectibleItem byType = fish.GetItem(&caught);
    EXPECT_EQ(byType.m_ID, Symbol("FISH_TEST_A2"));
    EXPECT_EQ(byType.m_Name, Symbol("STRING_GOLDEN"));
    EXPECT_EQ(std::string(byType.m_Thumbnail.c_str()), "inv_golden");
    const ItemType a1("FISH_TEST_A1", nullptr, "", "inv_a1", "STRING_OTHER");
    EXPECT_EQ(fish.GetItem(&a1).m_Name, Symbol("STRING_FISH_TEST_A1"));
    EXPECT_EQ(std::string(fish.GetItem(&a1).m_Thumbnail.c_str()), "fish_test_a1");
    // The cast picks the overload that takes an object type. A null type finds no item.
    EXPECT_TRUE(fish.GetItem(static_cast<const IObjectType*>(nullptr)).IsEmpty());

    // An invalid view answers everything with nothing.
    const Collection none = m_Collectibles->GetCollectionForHobby(Symbol("HOBBY_NONE"));
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.GetSetCount(), 0);
    EXPECT_EQ(none.GetItemCount(), 0);
    EXPECT_TRUE(none.GetItem(Symbol("FISH_TEST_A1")).IsEmpty());
    EXPECT_TRUE(none.Rewards(false).IsEmpty());
    // The predicate accepts everything, so the empty result is due to the invalid view and not to
    // the filter.
    EXPECT_TRUE(none.SelectItemsMatching([](const CollectibleItem&) { return true; }, true).empty());
}

TEST_F(CollectiblesData, AnItemsPictureAndUnlockComeFromItsObjectType)
{
    ItemTypes types;
    const ItemType a1("FISH_TEST_A1", nullptr, "", "inv_a1");
    const ItemType a2("FISH_TEST_A2", nullptr, "UNLOCK_FISH_TEST_A2", "inv_a2");
    types.m_Types = {&a1, &a2};
    const struct {
        const char* item;
        bool unlocked;
        const char* icon;
    } rows[] = {
        {"FISH_TEST_A1", true, "inv_a1"},  // no unlock event
        {"FISH_TEST_A2", false, "inv_a2"}, // its trigger not set
        {"FISH_TEST_A3", false, ""},       // no object type
    };
    for (const auto& row : rows) {
        const CollectibleItem item = Fish().GetItem(Symbol(row.item));
        EXPECT_EQ(item.IsUnlocked(), row.unlocked) << row.item;
        EXPECT_EQ(std::string(item.Icon().c_str()), row.icon) << row.item;
        // An empty icon marks the row without an object type: its first character is the
        // terminating 0, so the linked object is expected to be null.
        EXPECT_EQ(item.GetLinkedObject() != nullptr, *row.icon != 0) << row.item;
    }
    // The trigger has the name of the type's unlock event. Setting it is enough to turn the locked
    // item of the second row into an unlocked one.
    SetTrigger("UNLOCK_FISH_TEST_A2");
    EXPECT_TRUE(Fish().GetItem(Symbol("FISH_TEST_A2")).IsUnlocked());
}

TEST_F(CollectiblesData, TheRewardGroupIsChosenByFilterTriggerAndInversion)
{
    const struct {
        const char* owner; // a set id, or the collection
        bool triggerSet;
        const char* filter;
        const char* group; // empty: no group
    } rows[] = {
        {"SET_FISH_TEST_A", false, "", "G_FISH_A"},             // the trigger's group is passed over
        {"SET_FISH_TEST_A", true, "", "G_FISH_A_BONUS"},        // a set trigger passes a plain group
        {"COLLECTION_FISH", false, "", "G_FISH_LOCKED"},        // an unset trigger passes an inverted one
        {"COLLECTION_FISH", true, "", "G_FISH_ALL"},
        {"SET_FISH_TEST_A", false, "G_FISH_A_BONUS", "G_FISH_A_BONUS"}, // a filter passes whatever the trigger
        {"COLLECTION_FISH", true, "G_FISH_LOCKED", "G_FISH_LOCKED"},
        {"SET_FISH_TEST_A", false, "G_FISH_NONE", ""},          // a filter naming no group
    };
    for (const auto& row : rows) {
        if (row.triggerSet)
            SetTrigger("TRIGGER_FISH_TEST_BONUS");
        // An owner other than COLLECTION_FISH reads set 0, so a row for another set would need
        // this choice extended.
        const qf::serialization::Object owner = std::string(row.owner) == "COLLECTION_FISH"
                                                    ? Fish().m_Object
                                                    : Fish().GetSet(0).m_Object;
        const RewardCollection rewards = GetRewardsArray(owner, Symbol(row.filter));
        EXPECT_EQ(rewards.m_GroupID, Symbol(row.group)) << row.owner << " " << row.filter;
        // No group must also mean no rewards, and a chosen group must bring at least one.
        EXPECT_EQ(rewards.m_Rewards.empty(), *row.group == 0) << row.owner << " " << row.filter;
        // Runs for rows that set no trigger too, so that each row starts from the unset state.
        Triggers::Get().Remove(Symbol("TRIGGER_FISH_TEST_BONUS"));
    }

    // The Unlock entry's fields.
    const RewardCollection setRewards = Fish().GetSet(0).Rewards(false);
    // Stops the test here if the size is wrong, because entries 1 and 2 are read by index below.
    ASSERT_EQ(setRewards.m_Rewards.size(), 3u);
    const RewardData& unlock = setRewards.m_Rewards[1].second;
    EXPECT_EQ(unlock.m_Symbol, Symbol("UNLOCK_FISH_TEST_A"));
    EXPECT_EQ(unlock.m_Title, Symbol("STRING_UNLOCK_FISH_TEST_A"));
    EXPECT_EQ(std::string(unlock.m_ThumbnailOverride.c_str()), "unlock_fish_test_a");
    EXPECT_EQ(unlock.m_FreeInventoryObjectID, Symbol("OBJECT_FISH_TEST_PRIZE"));
    ASSERT_EQ(unlock.m_Tokens.Size(), 1);
    EXPECT_EQ(unlock.m_Tokens.GetObject(0).Get<int32_t>("token_amount", 0), 2);
    EXPECT_EQ(setRewards.m_Rewards[2].second.m_Value, 500);

    // The saved group of the owner's id filters; without one the enabled group.
    EXPECT_EQ(Fish().GetSet(0).Rewards(true).m_GroupID, Symbol("G_FISH_A"));
    // The saved group wins although its trigger is unset. The same set asked with false still
    // answers G_FISH_A, so the record counts just when it is asked for.
    m_Save->m_Groups[Symbol("SET_FISH_TEST_A")] = Symbol("G_FISH_A_BONUS");
    // With the trigger unset the collection would otherwise choose G_FISH_LOCKED, so the answer
    // G_FISH_ALL can come from the record alone.
    m_Save->m_Groups[Symbol("COLLECTION_FISH")] = Symbol("G_FISH_ALL");
    EXPECT_EQ(Fish().GetSet(0).Rewards(true).m_GroupID, Symbol("G_FISH_A_BONUS"));
    EXPECT_EQ(Fish().GetSet(0).Rewards(false).m_GroupID, Symbol("G_FISH_A"));
    EXPECT_EQ(Fish().Rewards(true).m_GroupID, Symbol("G_FISH_ALL"));
}

TEST_F(CollectiblesData, AskingForTheGroupConsumesNoOneShotTrigger)
{
    // The dialog that shows a group and the dismissal that pays it ask the
    // same question; a one-shot trigger must answer both alike.
    Triggers::Get().Add(Symbol("TRIGGER_FISH_TEST_BONUS"), Symbol(), ISaveGame::TriggerData::kOneShot, 0, -1);
    // If the first question used the trigger up, the second would answer G_FISH_A.
    for (int asked = 0; asked < 2; ++asked)
        EXPECT_EQ(Fish().GetSet(0).Rewards(false).m_GroupID, Symbol("G_FISH_A_BONUS")) << asked;
    ItemTypes types;
    // The unlock event is the same one-shot trigger, already asked about twice above. It must
    // survive two more questions through IsUnlocked.
    const ItemType a1("FISH_TEST_A1", nullptr, "TRIGGER_FISH_TEST_BONUS");
    types.m_Types = {&a1};
    for (int asked = 0; asked < 2; ++asked)
        EXPECT_TRUE(Fish().GetItem(Symbol("FISH_TEST_A1")).IsUnlocked()) << asked;
}

TEST_F(CollectiblesData, TheCountedSetsFollowTheLiveEventsLimit)
{
    EventLimits events;
    const auto all = [](const CollectibleItem&) { return true; };
    // The limit counts sets, not items: 1 keeps the three items of the first set. Zero keeps
    // nothing, while -1 leaves the data's own number of sets. With limitToEvent false the limit of
    // 1 is ignored.
    const struct {
        int limit; // -1: the event sets none
        bool limitToEvent;
        std::vector<std::string> ids;
    } rows[] = {
        {-1, true, {"FISH_TEST_A1", "FISH_TEST_A2", "FISH_TEST_A3", "FISH_TEST_B1", "FISH_TEST_B2", "FISH_TEST_B3"}},
        {1, true, {"FISH_TEST_A1", "FISH_TEST_A2", "FISH_TEST_A3"}},
        {1, false, {"FISH_TEST_A1", "FISH_TEST_A2", "FISH_TEST_A3", "FISH_TEST_B1", "FISH_TEST_B2", "FISH_TEST_B3"}},
        {0, true, {}},
        // A limit above the sets the data has counts what there is.
        {9, true, {"FISH_TEST_A1", "FISH_TEST_A2", "FISH_TEST_A3", "FISH_TEST_B1", "FISH_TEST_B2", "FISH_TEST_B3"}},
    };
    for (const auto& row : rows) {
        events.m_Limit = row.limit;
        EXPECT_EQ(Ids(Fish().SelectItemsMatching(all, row.limitToEvent)), row.ids) << row.limit;
    }
    events.m_Limit = -1;
    // The matches keep the order of the sets, and the three Common items, A1, B2 and B3, drop out.
    const auto rare = [](const CollectibleItem& item) { return item.m_Prevalence != Prevalence::Common; };
    EXPECT_EQ(Ids(Fish().SelectItemsMatching(rare, false)),
              (std::vector<std::string>{"FISH_TEST_A2", "FISH_TEST_A3", "FISH_TEST_B1"}));
}

TEST(CollectiblesSets, AnIdInTwoSetsIsOfferedTwiceAndAMissingItemAsTheEmptyItem)
{
    // Built in memory without the fixture class, so the selection is tested on nothing but these
    // few fields.
    qf::serialization::Database database;
    qf::serialization::Object collection = database.CreateObject();
    const qf::serialization::FieldType objects(qf::serialization::TYPE_OBJECT, 0);
    const qf::serialization::FieldType symbols(qf::serialization::TYPE_SYMBOL, 0);
    // The item definitions live in "hobby_items", while the sets hold just ids. SHELL_MISSING gets
    // no definition, so its id leads nowhere.
    collection.GetOrCreateArray("hobby_items", objects, 1).GetOrCreateObject(0).Set("itemid", Symbol("SHELL_X"));
    qf::serialization::Array sets = collection.GetOrCreateArray("sets", objects, 2);
    qf::serialization::Array first = sets.GetOrCreateObject(0).GetOrCreateArray("items", symbols, 2);
    first.Set(0, Symbol("SHELL_X"));
    first.Set(1, Symbol("SHELL_MISSING"));
    sets.GetOrCreateObject(1).GetOrCreateArray("items", symbols, 1).Set(0, Symbol("SHELL_X"));

    std::vector<Symbol> offered;
    // The sets {SHELL_X, SHELL_MISSING} and {SHELL_X} lead to three calls. The predicate turns
    // down the empty item, so two remain, both SHELL_X.
    const std::vector<CollectibleItem> kept = Collection{collection}.SelectItemsMatching(
        [&offered](const CollectibleItem& item) {
            offered.push_back(item.m_ID);
            return item.m_ID != Symbol();
        },
        false);
    EXPECT_EQ(offered, (std::vector<Symbol>{Symbol("SHELL_X"), Symbol(), Symbol("SHELL_X")}));
    EXPECT_EQ(kept.size(), 2u);
}

// The item and set ids are read once per state of the data: every change
// to it, made after a look-up, shows in the next one.
TEST(CollectiblesSets, TheItemIdsFollowEveryChangeOfTheData)
{
    qf::serialization::Database database;
    const qf::serialization::FieldType objects(qf::serialization::TYPE_OBJECT, 0);
    const qf::serialization::FieldType symbols(qf::serialization::TYPE_SYMBOL, 0);
    qf::serialization::Object root = database.CreateObject();
    // Both collections share one database, so the test can tell a change to one from a change to
    // the other.
    qf::serialization::Array collections = root.GetOrCreateArray("collections", objects, 2);
    // Makes a collection with one item and one set holding that item's id. The view refers to the
    // stored object, so later edits show through it.
    const auto make = [&](int index, const char* item) {
        qf::serialization::Object collection = collections.GetOrCreateObject(index);
        collection.GetOrCreateArray("hobby_items", objects, 1).GetOrCreateObject(0).Set("itemid", Symbol(item));
        collection.GetOrCreateArray("sets", objects, 1)
            .GetOrCreateObject(0)
            .GetOrCreateArray("items", symbols, 1)
            .Set(0, Symbol(item));
        return Collection{collection};
    };
    const Collection shells = make(0, "SHELL_X");
    const Collection stones = make(1, "STONE_X");
    // Reads the ids of the first set, or none when the collection has no sets, which avoids
    // indexing an empty list.
    const auto setIds = [](const Collection& collection) {
        const auto ids = collection.GetIds();
        return ids->m_Sets.empty() ? std::vector<Symbol>() : ids->m_Sets[0];
    };
    // This look-up has to come before the edits: it makes the ids be read once, so the later
    // checks would catch ids that had gone stale.
    ASSERT_FALSE(shells.GetItem(Symbol("SHELL_X")).IsEmpty());
    EXPECT_TRUE(stones.GetItem(Symbol("SHELL_X")).IsEmpty()) << "each collection has its own ids";
    EXPECT_EQ(setIds(shells), std::vector<Symbol>{Symbol("SHELL_X")});

    // Renames the definition but not the id in the set, which is why the set still starts with
    // SHELL_X further down.
    shells.m_Object.GetArray("hobby_items").GetObject(0).Set("itemid", Symbol("SHELL_Y"));
    EXPECT_TRUE(shells.GetItem(Symbol("SHELL_X")).IsEmpty()) << "an item renamed in place";
    EXPECT_EQ(shells.GetItem(Symbol("SHELL_Y")).m_ID, Symbol("SHELL_Y"));

    qf::serialization::Array items = shells.GetSet(0).GetItems();
    // Growing the array keeps entry 0, and the new entry is then filled in. The array is a handle
    // on the stored data, so nothing has to be written back.
    items.Resize(2);
    items.Set(1, Symbol("SHELL_Y"));
    EXPECT_EQ(setIds(shells), (std::vector<Symbol>{Symbol("SHELL_X"), Symbol("SHELL_Y")})) << "a set grown";

    shells.m_Object.GetArray("sets").Resize(0);
    EXPECT_TRUE(shells.GetIds()->m_Sets.empty()) << "the sets removed";
    // Removing the sets of one collection must leave the ids of the other as they were.
    EXPECT_EQ(setIds(stones), std::vector<Symbol>{Symbol("STONE_X")});
}

TEST_F(CollectiblesData, TheRarityBadgeIsTheFirstEntryOfThatRarity)
{
    const struct {
        Prevalence prevalence;
        const char* anim;
        const char* text;
    } rows[] = {
        {Prevalence::Common, "ANIM_FISH_TEST_COMMON", "STRING_FISH_TEST_COMMON"},
        {Prevalence::VeryRare, "ANIM_FISH_TEST_VERY_RARE", "STRING_FISH_TEST_VERY_RARE"},
        {Prevalence::Rare, "", ""},
        {Prevalence::Unknown, "", ""},
    };
    // A rarity without a badge, as in the Rare and Unknown rows, answers with two empty symbols,
    // so callers can tell it from a real badge.
    for (const auto& row : rows) {
        const auto badge = m_Collectibles->GetPrevalenceAnimTextPair(row.prevalence);
        EXPECT_EQ(badge.first, Symbol(row.anim)) << int(row.prevalence);
        EXPECT_EQ(badge.second, Symbol(row.text)) << int(row.prevalence);
    }
}

TEST_F(CollectiblesData, AResetClearsCountsGroupsAndUnlocksButNoTrigger)
{
    // Declared before the resets so that it is the current event data when they run and records
    // what they clear.
    EventLimits events;
    const char* items[] = {"FISH_TEST_A1", "FISH_TEST_A2", "FISH_TEST_A3",
                           "FISH_TEST_B1", "FISH_TEST_B2", "FISH_TEST_B3"};
    for (const char* item : items) {
        m_Save->m_Counts[Symbol(item)] = 2;
        m_Save->m_Groups[Symbol(item)] = Symbol("G_FISH_A1");
    }
    // The sets and the collection keep records under their own ids, apart from those of the items,
    // and a reset has to reach all three.
    for (const char* owner : {"SET_FISH_TEST_A", "SET_FISH_TEST_B", "COLLECTION_FISH"}) {
        m_Save->m_Groups[Symbol(owner)] = Symbol("G_SOME");
        m_Save->m_Unlocks[Symbol(owner)] = Symbol("UNLOCK_SOME");
    }
    // An item outside the collection. Its count of 4 must survive, which shows that the reset goes
    // by the collection's own items.
    m_Save->m_Counts[Symbol("SHELL_OTHER")] = 4;
    // The same symbol that the reward of set A unlocks. Starting a collection over must not take
    // back what it has already unlocked.
    SetTrigger("UNLOCK_FISH_TEST_A");
    // Confirms that the seeded records are visible through the static calls. Without this the
    // checks after the reset could pass on records that were never read.
    EXPECT_TRUE(Collectibles::IsItemFound(Symbol("FISH_TEST_B3")));
    EXPECT_EQ(Collectibles::GetLastUnlocked(Symbol("SET_FISH_TEST_B")), Symbol("UNLOCK_SOME"));

    // A hobby without a collection changes nothing: no event is cleared and the counts stay.
    m_Collectibles->ResetCollection(Symbol("HOBBY_NONE"));
    EXPECT_TRUE(events.m_Cleared.empty());
    EXPECT_TRUE(Collectibles::IsItemFound(Symbol("FISH_TEST_A1")));

    m_Collectibles->ResetCollection(Symbol("HOBBY_FISHING"));
    for (const char* item : items) {
        EXPECT_FALSE(Collectibles::IsItemFound(Symbol(item))) << item;
        // Reads back through the save's own call, so it makes no difference whether a record was
        // erased or set to empty.
        EXPECT_EQ(m_Save->CollectibleGetLastGroup(Symbol(item)), Symbol()) << item;
    }
    for (const char* owner : {"SET_FISH_TEST_A", "SET_FISH_TEST_B", "COLLECTION_FISH"}) {
        EXPECT_EQ(m_Save->CollectibleGetLastGroup(Symbol(owner)), Symbol()) << owner;
        EXPECT_EQ(Collectibles::GetLastUnlocked(Symbol(owner)), Symbol()) << owner;
    }
    EXPECT_EQ(m_Save->GetCollectibleCount(Symbol("SHELL_OTHER")), 4);
    EXPECT_TRUE(Triggers::Get().IsActive(Symbol("UNLOCK_FISH_TEST_A"), Triggers::s_empty));
    // The event is cleared exactly once, under the collection's id and not the hobby's.
    EXPECT_EQ(events.m_Cleared, (std::vector<Symbol>{Symbol("COLLECTION_FISH")}));
}

} // namespace
