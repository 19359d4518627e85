// The collections data: enum bindings, the views over collections, sets and
// items, the reward-group choice, the saved progress and the reset.
#include "goals/Collectibles.h"

#include "goals/ITimedEventData.h"

#include "data/Triggers.h"
#include "definitions/IObjectFactory.h"
#include "definitions/IObjectType.h"
#include "game/IAppEngine.h"
#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/EnumLayout.h"
#include "save/ISaveGame.h"

#include <algorithm>
#include <span>

namespace qf::app {

// Turns the stored collections into views and answers what they hold, which reward group applies
// and how far the player has come. Collection and CollectibleItemSet wrap a database object and
// read it on request, while CollectibleItem is a copy of its fields. Look-ups by item id or hobby
// go through per-thread caches, which are read again once the database's image serial or write
// count has changed. Stored enum numbers are translated by name, with the singleton's bindings
// where the object belongs to its database. Progress is kept by the engine's save, and
// ResetCollection clears it there.
Collectibles* Collectibles::m_Instance = nullptr;

namespace {

constexpr const char kRewardTypeEnum[] = "RewardType";
constexpr const char kPrevalenceEnum[] = "Prevalence";

// The link to the data is the name, not the position: the data may list its names in another
// order, and the numbers on the right are still what the program sees. Changing a text here cuts
// that reward type off from the data.
constexpr serialization::EnumLayout::Name kRewardTypeNames[] = {
    {"Unlock", uint32_t(RewardType::Unlock)},     {"XP", uint32_t(RewardType::XP)},
    {"Zebcoins", uint32_t(RewardType::Zebcoins)}, {"LP", uint32_t(RewardType::LP)},
    {"TownValue", uint32_t(RewardType::TownValue)}, {"Currency3", uint32_t(RewardType::Currency3)},
};

constexpr serialization::EnumLayout::Name kPrevalenceNames[] = {
    {"Common", uint32_t(Prevalence::Common)},
    {"Rare", uint32_t(Prevalence::Rare)},
    {"VeryRare", uint32_t(Prevalence::VeryRare)},
    {"ExtremelyRare", uint32_t(Prevalence::ExtremelyRare)},
};

// Joins two lists by name: `names` carries the program's numbers, `stored` the names as this
// database numbers them. The result therefore fits only objects of the database that `stored` came
// from.
std::unique_ptr<serialization::BoundEnumLayout> CollectiblesBind(const serialization::Enum& stored,
                                                                  std::span<const serialization::EnumLayout::Name> names)
{
    serialization::EnumLayout layout;
    layout.AddValues(names);
    return std::make_unique<serialization::BoundEnumLayout>(layout, stored);
}

// The program's number of a stored enum value of `object`'s field. The
// singleton's binding serves objects of its current database; an object of
// another copy (a view taken before an update, a test's own database) is
// read through a binding of its own database's names.
template <class Value>
Value CollectiblesReadEnum(const serialization::Object& object, const char* key, const char* enumName,
                           std::span<const serialization::EnumLayout::Name> names,
                           Value (Collectibles::*bound)(int) const)
{
    // A missing field reads the first stored name.
    const int32_t stored = object.Get<int32_t>(key, 0);
    // A stored number is just an index into the names of its own database, so the singleton's
    // binding may be used only when the object lives in the very database that was bound. The
    // pointers are compared for that, not the contents.
    const Collectibles* instance = Collectibles::GetInstance();
    serialization::Database* database = object.GetDatabase();
    if (instance && database && instance->GetDatabase().get() == database)
        return (instance->*bound)(stored);
    // Without a database there are no names to translate with; -1 is Unknown in both enums that
    // use this template.
    if (!database)
        return Value(-1);
    // This binding is built for a single read and dropped again, so reading many objects of
    // another copy costs one binding for each field.
    return Value(CollectiblesBind(database->GetEnum(enumName), names)->Deserialize(stored));
}

RewardType CollectiblesReadRewardType(const serialization::Object& object, const char* key)
{
    return CollectiblesReadEnum(object, key, kRewardTypeEnum, kRewardTypeNames, &Collectibles::GetRewardType);
}

Prevalence CollectiblesReadPrevalence(const serialization::Object& object, const char* key)
{
    return CollectiblesReadEnum(object, key, kPrevalenceEnum, kPrevalenceNames, &Collectibles::GetPrevalence);
}

// The save is fetched anew for each request and not kept here. The result is null when there is no
// engine, so the callers test it before use.
std::shared_ptr<ISaveGame> CollectiblesSave()
{
    IAppEngine* engine = IAppEngine::GetCanvas();
    return engine ? engine->GetSaveGame() : nullptr;
}

// An invalid array, such as a field the object lacks, counts as empty, which lets the loops below
// run zero times without a check of their own.
int CollectiblesArraySize(const serialization::Array& array)
{
    return array.IsValid() ? array.Size() : 0;
}

// Each field has its own default, so an entry that lacks some of them still gives a complete
// RewardData. The reward type is not part of it; GetRewardsArray reads that separately and pairs
// the two.
RewardData CollectiblesReadReward(const serialization::Object& reward)
{
    RewardData data;
    data.m_Symbol = reward.Get<Symbol>("symbol_data", Symbol());
    data.m_Value = reward.Get<int32_t>("value_data", 0);
    data.m_ThumbnailOverride = reward.Get<CString>("thumbnail_override", CString());
    data.m_Title = reward.Get<Symbol>("title", Symbol());
    data.m_Description = reward.Get<Symbol>("description", Symbol());
    data.m_Tokens = reward.GetArray("tokens");
    data.m_FreeInventoryObjectID = reward.Get<Symbol>("freeToInventoryObjectID", Symbol());
    return data;
}

// A group's trigger lets it through: an empty trigger always, else a set
// trigger a plain group and an unset trigger an inverted one.
bool CollectiblesGroupEnabled(const serialization::Object& group)
{
    const Symbol trigger = group.Get<Symbol>("trigger_event", Symbol());
    if (trigger == Symbol())
        return true;
    const bool inverted = group.Get<bool>("invert_trigger_result", false);
    // Asked without consuming: the dialogs choose the group they show and
    // the dismissal pays it, so the answer must stay the same.
    return Triggers::Get().IsActive(trigger, Triggers::s_empty) != inverted;
}

RewardCollection CollectiblesSavedGroupRewards(const serialization::Object& object, const Symbol& ownerId,
                                               bool useSavedGroup)
{
    // The empty symbol is no group id here: it tells GetRewardsArray to choose by the triggers as
    // they stand now.
    if (!useSavedGroup)
        return GetRewardsArray(object, Symbol());
    const std::shared_ptr<ISaveGame> save = CollectiblesSave();
    const Symbol group = save ? save->CollectibleGetLastGroup(ownerId) : Symbol();
    return GetRewardsArray(object, group);
}

} // namespace

// Walks the groups in data order and returns from inside the loop at the first that qualifies, so
// the order in the data is the priority: if the second and third groups are both enabled, the
// second is taken. A qualifying group without rewards also ends the search.
RewardCollection GetRewardsArray(const serialization::Object& object, const Symbol& groupFilter)
{
    RewardCollection result;
    if (!object.IsValid())
        return result;
    const serialization::Array groups = object.GetArray("reward_groups");
    const int count = CollectiblesArraySize(groups);
    for (int index = 0; index < count; ++index) {
        const serialization::Object group = groups.GetObject(index);
        if (!group.IsValid())
            continue;
        const Symbol id = group.Get<Symbol>("groupid", Symbol());
        // With a filter the trigger is not asked at all, so a group recorded earlier is still
        // found after its trigger has changed. Without one the trigger alone decides and the id
        // does not matter.
        if (groupFilter != Symbol()) {
            if (id != groupFilter)
                continue;
        } else if (!CollectiblesGroupEnabled(group)) {
            continue;
        }
        // Written only once a group has been chosen. If the loop ends without a choice, both the
        // id and the list are still empty, which is what RewardCollection::IsEmpty tests.
        result.m_GroupID = id;
        const serialization::Array rewards = group.GetArray("rewards");
        const int rewardCount = CollectiblesArraySize(rewards);
        for (int entry = 0; entry < rewardCount; ++entry) {
            const serialization::Object reward = rewards.GetObject(entry);
            // Entries of an unbound reward type are kept as Unknown rather than dropped, so the
            // list has one entry for each element of "rewards", in the same order.
            result.m_Rewards.emplace_back(CollectiblesReadRewardType(reward, "reward_type"),
                                          CollectiblesReadReward(reward));
        }
        return result;
    }
    return result;
}

// ---- CollectibleItem ----

void CollectibleItem::Deserialize(const serialization::Object& object)
{
    *this = CollectibleItem();
    // The item has already been reset, so an invalid object leaves it empty instead of keeping the
    // fields of whatever it held before.
    if (!object.IsValid())
        return;
    m_ID = object.Get<Symbol>("itemid", Symbol());
    m_Name = object.Get<Symbol>("name", Symbol());
    m_Thumbnail = object.Get<CString>("thumbnail", CString());
    m_Prevalence = CollectiblesReadPrevalence(object, "prevalence");
    m_Extra = object.GetObject("extra");
    m_RepeatableReward = object.Get<bool>("repeatable_reward", false);
    // Kept beside the copied fields because Rewards reads "reward_groups" from it later.
    m_Object = object;
}

// The item's id is used directly as the id of an object type. An empty id is never looked up, so
// an empty item has no linked type.
const IObjectType* CollectibleItem::GetLinkedObject() const
{
    const IObjectFactory* factory = GetRegisteredObjectFactory();
    return factory && m_ID != Symbol() ? factory->GetObjectType(m_ID) : nullptr;
}

// Comes from the linked type alone; the item's own m_Thumbnail plays no part here.
CString CollectibleItem::Icon() const
{
    const IObjectType* type = GetLinkedObject();
    return type ? type->GetInventoryIconPath() : CString();
}

bool CollectibleItem::IsUnlocked() const
{
    const IObjectType* type = GetLinkedObject();
    if (!type)
        return false;
    const Symbol event = type->GetUnlockEvent();
    return event == Symbol() || Triggers::Get().IsActive(event, Triggers::s_empty);
}

// An item always uses the group its triggers enable now, where sets and collections can ask for
// the saved one. An empty item has an invalid object, for which the result is empty.
RewardCollection CollectibleItem::Rewards() const
{
    return GetRewardsArray(m_Object, Symbol());
}

// ---- CollectibleItemSet ----

Symbol CollectibleItemSet::GetID() const
{
    return m_Object.IsValid() ? m_Object.Get<Symbol>("set_id", Symbol()) : Symbol();
}

serialization::Array CollectibleItemSet::GetItems() const
{
    return m_Object.IsValid() ? m_Object.GetArray("items") : serialization::Array();
}

// The set's own id is the key under which its last group is looked up in the save.
RewardCollection CollectibleItemSet::Rewards(bool useSavedGroup) const
{
    if (!m_Object.IsValid())
        return RewardCollection();
    return CollectiblesSavedGroupRewards(m_Object, GetID(), useSavedGroup);
}

// ---- Collection ----

Symbol Collection::GetID() const
{
    return IsValid() ? m_Object.Get<Symbol>("collectionid", Symbol()) : Symbol();
}

Symbol Collection::GetHobby() const
{
    return IsValid() ? m_Object.Get<Symbol>("hobby", Symbol()) : Symbol();
}

serialization::Array Collection::GetSets() const
{
    return IsValid() ? m_Object.GetArray("sets") : serialization::Array();
}

int Collection::GetSetCount() const
{
    return CollectiblesArraySize(GetSets());
}

// The size of an invalid array counts as 0, so an invalid collection rejects every index here and
// no element is read from it.
CollectibleItemSet Collection::GetSet(int index) const
{
    const serialization::Array sets = GetSets();
    if (index < 0 || index >= CollectiblesArraySize(sets))
        return CollectibleItemSet();
    return CollectibleItemSet(sets.GetObject(index));
}

namespace {

// The ids of the collections read last, each for the state of its database
// it was read from: the image serial is the process's only one for that
// image, and the write count rises with any change to the data.
struct CollectionIdsEntry {
    // Serves only for comparison and is not followed through the entry, since the database may be
    // gone by then. A new one could lie at the same address, which is why the image serial is
    // compared as well.
    const serialization::Database* m_Database = nullptr;
    uint64_t m_ImageSerial = 0;
    uint64_t m_WriteCount = 0;
    // Tells the collections of one database apart: together with m_Database it is the key, while
    // the serial and write count only say whether the ids are still current.
    int m_ObjectIndex = -1;
    std::shared_ptr<const CollectionIds> m_Ids;
};

// A game has a handful of collections; a long-lived process that reads
// many databases (tests, tools) starts over rather than grow.
constexpr size_t kCollectionIdsKept = 16;

// Each thread keeps its own: a view may be read off the main thread.
std::vector<CollectionIdsEntry>& CollectionIdsCache()
{
    thread_local std::vector<CollectionIdsEntry> s_Entries;
    return s_Entries;
}

// Builds the whole index in two passes, first the items and then the sets. The sets are read
// without regard to the items, so a set may name an id that no item carries; such an id is in
// m_SetsOf but not in m_FirstItem.
std::shared_ptr<const CollectionIds> CollectiblesReadIds(const serialization::Object& collection)
{
    auto ids = std::make_shared<CollectionIds>();
    const serialization::Array items = collection.GetArray("hobby_items");
    const int itemCount = CollectiblesArraySize(items);
    ids->m_Items.reserve(size_t(itemCount));
    ids->m_ItemData.reserve(size_t(itemCount));
    for (int index = 0; index < itemCount; ++index) {
        const serialization::Object object = items.GetObject(index);
        if (!object.IsValid())
            continue;
        // m_ItemData and m_Items grow together, so one position serves both. It differs from the
        // index in the data once an invalid element is skipped: with elements 0 and 2 valid and 1
        // invalid, the positions are 0 and 1 and the stored indices 0 and 2.
        CollectibleItem& item = ids->m_ItemData.emplace_back();
        item.Deserialize(object);
        ids->m_Items.emplace_back(index, item.m_ID);
        // The first item of an id is the one a look-up finds.
        ids->m_FirstItem.emplace(item.m_ID, ids->m_Items.size() - 1);
    }
    const serialization::Array sets = collection.GetArray("sets");
    const int setCount = CollectiblesArraySize(sets);
    // Sized in full, not just reserved: an invalid set keeps an empty list at its index, so a set
    // index from the data fits m_Sets, m_SetKeys and m_SetObjects alike.
    ids->m_Sets.resize(size_t(setCount));
    ids->m_SetKeys.resize(size_t(setCount));
    ids->m_SetObjects.reserve(size_t(setCount));
    for (int setIndex = 0; setIndex < setCount; ++setIndex) {
        const CollectibleItemSet set(sets.GetObject(setIndex));
        ids->m_SetObjects.push_back(set.m_Object);
        const serialization::Array setItems = set.GetItems();
        const int idCount = CollectiblesArraySize(setItems);
        std::vector<Symbol>& setIds = ids->m_Sets[size_t(setIndex)];
        std::vector<int>& setKeys = ids->m_SetKeys[size_t(setIndex)];
        setIds.reserve(size_t(idCount));
        setKeys.reserve(size_t(idCount));
        for (int idIndex = 0; idIndex < idCount; ++idIndex) {
            setIds.push_back(setItems.Get<Symbol>(idIndex, Symbol()));
            setKeys.push_back(int(setIds.back()));
            // Sets are visited in rising order, so if this set is already among the holders it is
            // the last one, and looking at back() is enough. An id that set 0 names twice and set
            // 2 once ends up with the holders 0 and 2.
            std::vector<int>& holders = ids->m_SetsOf[setIds.back()];
            if (holders.empty() || holders.back() != setIndex)
                holders.push_back(setIndex);
        }
    }
    return ids;
}

} // namespace

// Searches the thread's cache for this database and object index. A current entry is returned as
// it is, an outdated one is read again in place, and a missing one is added, so each collection
// has at most one entry.
std::shared_ptr<const CollectionIds> Collection::GetIds() const
{
    const serialization::Database* database = m_Object.GetDatabase();
    // Gives an empty index rather than null, so callers dereference the result without a check.
    if (!IsValid() || !database)
        return std::make_shared<const CollectionIds>();
    std::vector<CollectionIdsEntry>& cache = CollectionIdsCache();
    const uint64_t serial = database->GetImageSerial();
    const uint64_t writes = database->GetWriteCount();
    const int objectIndex = m_Object.GetObjectIndex();
    for (CollectionIdsEntry& entry : cache) {
        if (entry.m_Database != database || entry.m_ObjectIndex != objectIndex)
            continue;
        if (entry.m_ImageSerial != serial || entry.m_WriteCount != writes) {
            entry.m_ImageSerial = serial;
            entry.m_WriteCount = writes;
            // The entry gets a new index and the old one is left unaltered: a caller still holding
            // the earlier pointer goes on reading a consistent state, though an outdated one.
            entry.m_Ids = CollectiblesReadIds(m_Object);
        }
        return entry.m_Ids;
    }
    // Clearing drops only the cache's own references; an index that a caller holds lives on
    // through its shared pointer. With 16 entries kept, the 17th distinct collection empties the
    // cache and becomes its first entry.
    if (cache.size() >= kCollectionIdsKept)
        cache.clear();
    cache.push_back(CollectionIdsEntry{database, serial, writes, objectIndex, CollectiblesReadIds(m_Object)});
    return cache.back().m_Ids;
}

CString Collection::GetTexturePack() const
{
    return IsValid() ? m_Object.Get<CString>("texturepack", CString()) : CString();
}

int Collection::GetItemCount() const
{
    return IsValid() ? CollectiblesArraySize(m_Object.GetArray("hobby_items")) : 0;
}

// Counts the raw elements of "hobby_items" and reads the data directly. An invalid element
// therefore gives an empty item at its index, whereas GetIds leaves it out and moves the later
// positions up.
CollectibleItem Collection::GetItemByIndex(int index) const
{
    CollectibleItem item;
    if (index < 0 || index >= GetItemCount())
        return item;
    item.Deserialize(m_Object.GetArray("hobby_items").GetObject(index));
    return item;
}

CollectibleItem Collection::GetItem(const ItemIdPredicate& predicate) const
{
    if (!IsValid())
        return CollectibleItem();
    // Held for the whole loop: the predicate is the caller's code, and if it makes the cache read
    // again or clear itself, this list must stay alive.
    const std::shared_ptr<const CollectionIds> ids = GetIds();
    for (size_t position = 0; position < ids->m_Items.size(); ++position) {
        if (predicate(ids->m_Items[position].second))
            return ids->m_ItemData[position];
    }
    return CollectibleItem();
}

// Finds the id through the hash index instead of walking the items. Where several items share an
// id it gives the first, the same one that the predicate form would reach.
CollectibleItem Collection::GetItem(const Symbol& id) const
{
    if (!IsValid())
        return CollectibleItem();
    const std::shared_ptr<const CollectionIds> ids = GetIds();
    const auto first = ids->m_FirstItem.find(id);
    return first == ids->m_FirstItem.end() ? CollectibleItem() : ids->m_ItemData[first->second];
}

namespace {

// An item found for a type: an empty name takes the type's description and
// an empty thumbnail its inventory icon.
void CollectiblesApplyTypeDefaults(CollectibleItem& item, const IObjectType& type)
{
    if (item.m_Name == Symbol())
        item.m_Name = type.GetDescription();
    if (item.m_Thumbnail.empty())
        item.m_Thumbnail = type.GetInventoryIconPath();
}

} // namespace

CollectibleItem Collection::GetItem(const IObjectType* type) const
{
    if (!type)
        return CollectibleItem();
    // The type may accept the ids of its supertypes too, so several items can fit. The one that
    // comes first in the data wins, not the one closest to the type.
    CollectibleItem item = GetItem([type](const Symbol& itemId) { return type->IsType(itemId); });
    // Also applied when no item was found: the result then carries the type's name and icon but an
    // empty id. Callers must judge by IsEmpty, which tests the id, and not by the name.
    CollectiblesApplyTypeDefaults(item, *type);
    return item;
}

// Reaches the same item as the form above while asking the type only about ids the collection has.
// It relies on `typeIds` being complete: an accepted id missing from it would be passed over.
// `ids` must belong to this collection.
CollectibleItem Collection::GetItem(const IObjectType* type, std::span<const Symbol> typeIds,
                                    const CollectionIds& ids) const
{
    CollectibleItem item;
    if (!type)
        return item;
    // The first item whose id the type is: the least position of the ids'
    // first items. An invalid view's ids are empty.
    size_t found = ids.m_Items.size();
    // Looks for the smallest position, since the order of `typeIds` need not follow the data: if
    // two accepted ids have their first items at 5 and 2, the item at 2 is taken. IsType comes
    // last in the test, so it is asked only where the answer could lower `found`.
    for (const Symbol& id : typeIds) {
        const auto first = ids.m_FirstItem.find(id);
        if (first != ids.m_FirstItem.end() && first->second < found && type->IsType(id))
            found = first->second;
    }
    // `found` still equals the item count when nothing matched, which this check turns into the
    // empty item.
    if (found < ids.m_ItemData.size())
        item = ids.m_ItemData[found];
    CollectiblesApplyTypeDefaults(item, *type);
    return item;
}

int Collection::GetCountedSetCount(bool limitToEvent) const
{
    // The shared pointer that GetIds returns lives until the end of this full expression, so the
    // reference stays good throughout the call.
    return GetCountedSetCount(limitToEvent, *GetIds());
}

int Collection::GetCountedSetCount(bool limitToEvent, const CollectionIds& ids) const
{
    const int sets = int(ids.m_Sets.size());
    if (!limitToEvent)
        return sets;
    ITimedEventData* events = ITimedEventData::GetCurrent();
    // The event's answer is passed on without a bound against the real number of sets, so a caller
    // that uses it to index must limit it, as SelectItemsMatching does. Without current event data
    // every set counts.
    return events ? events->GetCollectibleSetLimitForEvent(GetID(), sets) : sets;
}

std::vector<CollectibleItem> Collection::SelectItemsMatching(const ItemPredicate& predicate, bool limitToEvent) const
{
    std::vector<CollectibleItem> result;
    const serialization::Array sets = GetSets();
    const int setCount = CollectiblesArraySize(sets);
    // An event's limit never names sets that the data lacks.
    const int counted = std::min(GetCountedSetCount(limitToEvent), setCount);
    // A limit takes sets from the front of the data: with 2 of 5 counted, sets 0 and 1 are
    // searched. A count of 0 or less searches none.
    for (int setIndex = 0; setIndex < counted; ++setIndex) {
        const serialization::Array ids = CollectibleItemSet(sets.GetObject(setIndex)).GetItems();
        const int idCount = CollectiblesArraySize(ids);
        for (int idIndex = 0; idIndex < idCount; ++idIndex) {
            CollectibleItem item = GetItem(ids.Get<Symbol>(idIndex, Symbol()));
            if (predicate(item))
                result.push_back(std::move(item));
        }
    }
    return result;
}

RewardCollection Collection::Rewards(bool useSavedGroup) const
{
    if (!IsValid())
        return RewardCollection();
    return CollectiblesSavedGroupRewards(m_Object, GetID(), useSavedGroup);
}

// ---- Collectibles ----

Collectibles::Collectibles() : UpdatableDatabase(kDataSetName)
{
    // The base constructor has finished by now, so the names of the copy it loaded can be bound at
    // once. The handler below takes care of copies that arrive later.
    InitEnumBindings();
    // A newer copy names its enums anew. The copy that changed re-binds
    // (in the game that is the singleton), so that no instance reads its new
    // data through the old copy's names.
    SetChangedHandler([this](const UpdatableDatabase&) { InitEnumBindings(); });
}

Collectibles::~Collectibles()
{
    // Only the registered instance takes the pointer down. Another one, such as a test's own, can
    // be destroyed without cutting the program off from the singleton.
    if (m_Instance == this)
        m_Instance = nullptr;
}

// Both bindings are replaced together, because the stored numbers of either enum are indices into
// the names of the copy now loaded. Any binding obtained before this call is freed by the
// assignment.
void Collectibles::InitEnumBindings()
{
    m_RewardTypeBinding = CollectiblesBind(GetEnum(kRewardTypeEnum), kRewardTypeNames);
    m_PrevalenceBinding = CollectiblesBind(GetEnum(kPrevalenceEnum), kPrevalenceNames);
}

RewardType Collectibles::GetRewardType(int stored) const
{
    return m_RewardTypeBinding ? RewardType(m_RewardTypeBinding->Deserialize(stored)) : RewardType::Unknown;
}

Prevalence Collectibles::GetPrevalence(int stored) const
{
    return m_PrevalenceBinding ? Prevalence(m_PrevalenceBinding->Deserialize(stored)) : Prevalence::Unknown;
}

std::vector<Collection> Collectibles::GetAllCollections() const
{
    std::vector<Collection> result;
    if (!IsValid())
        return result;
    const serialization::Array collections = GetRoot().GetArray("collections");
    const int count = CollectiblesArraySize(collections);
    // An element that is no object still gets its view, an invalid one, so the positions in the
    // result match those in the data.
    for (int index = 0; index < count; ++index)
        result.push_back(Collection{ collections.GetObject(index) });
    return result;
}

namespace {

// The first collection of each hobby in a database, read once for each
// state of it, as the collection ids are.
struct HobbyCollectionsEntry {
    // The only key of an entry: one database has at most one, and it holds the collections of all
    // its hobbies. As with the ids, the pointer is just compared and the serial guards against a
    // reused address.
    const serialization::Database* m_Database = nullptr;
    uint64_t m_ImageSerial = 0;
    uint64_t m_WriteCount = 0;
    // In the order of "collections".
    std::vector<std::pair<Symbol, serialization::Object>> m_Collections;
};

// Each thread keeps its own, as it does the ids.
std::vector<HobbyCollectionsEntry>& HobbyCollectionsCache()
{
    thread_local std::vector<HobbyCollectionsEntry> s_Entries;
    return s_Entries;
}

void CollectiblesReadHobbies(const serialization::Object& root, HobbyCollectionsEntry& entry)
{
    // The entry is reused from an earlier state of the database, so its old collections have to go
    // first; otherwise they would count as known below and hide the new ones.
    entry.m_Collections.clear();
    const serialization::Array collections = root.GetArray("collections");
    const int count = CollectiblesArraySize(collections);
    for (int index = 0; index < count; ++index) {
        const serialization::Object collection = collections.GetObject(index);
        if (!collection.IsValid())
            continue;
        const Symbol hobby = collection.Get<Symbol>("hobby", Symbol());
        const bool known = std::any_of(entry.m_Collections.begin(), entry.m_Collections.end(),
                                       [&hobby](const auto& kept) { return kept.first == hobby; });
        // A later collection of a hobby already seen is dropped, which makes the first one in the
        // data the one that a look-up returns.
        if (!known)
            entry.m_Collections.emplace_back(hobby, collection);
    }
}

} // namespace

// Finds or adds the entry of this database, brings it up to date if the data has changed, and then
// searches it for the hobby. The views it returns hold the database object itself, so they do not
// depend on the cache entry.
Collection Collectibles::GetCollectionForHobby(const Symbol& hobby) const
{
    if (!IsValid())
        return Collection();
    const serialization::Object root = GetRoot();
    const serialization::Database* database = root.GetDatabase();
    std::vector<HobbyCollectionsEntry>& cache = HobbyCollectionsCache();
    HobbyCollectionsEntry* entry = nullptr;
    for (HobbyCollectionsEntry& kept : cache) {
        if (kept.m_Database == database) {
            entry = &kept;
            break;
        }
    }
    if (!entry) {
        // Must happen before the new entry is added and its address taken, as clearing or growing
        // the vector would leave that pointer dangling.
        if (cache.size() >= kCollectionIdsKept)
            cache.clear();
        entry = &cache.emplace_back();
        entry->m_Database = database;
        // A serial that differs from the current one on purpose: the comparison below then fails,
        // and a new entry is filled by the same path as an outdated one.
        entry->m_ImageSerial = database->GetImageSerial() + 1;
    }
    if (entry->m_ImageSerial != database->GetImageSerial() || entry->m_WriteCount != database->GetWriteCount()) {
        CollectiblesReadHobbies(root, *entry);
        // The serial and write count are recorded together with the data read for them; with
        // either one left old, every later look-up would read the collections again.
        entry->m_ImageSerial = database->GetImageSerial();
        entry->m_WriteCount = database->GetWriteCount();
    }
    for (const auto& [collectionHobby, collection] : entry->m_Collections) {
        if (collectionHobby == hobby)
            return Collection{ collection };
    }
    return Collection();
}

int Collectibles::GetFoundCount(const Symbol& id)
{
    const std::shared_ptr<ISaveGame> save = CollectiblesSave();
    return save ? save->GetCollectibleCount(id) : 0;
}

bool Collectibles::IsItemFound(const Symbol& id)
{
    return GetFoundCount(id) > 0;
}

Symbol Collectibles::GetLastUnlocked(const Symbol& ownerId)
{
    const std::shared_ptr<ISaveGame> save = CollectiblesSave();
    return save ? save->CollectibleGetLastUnlocked(ownerId) : Symbol();
}

std::pair<Symbol, Symbol> Collectibles::GetPrevalenceAnimTextPair(Prevalence prevalence) const
{
    if (!IsValid())
        return {};
    const serialization::Array badges = GetRoot().GetArray("prevalence_anims");
    const int count = CollectiblesArraySize(badges);
    for (int index = 0; index < count; ++index) {
        const serialization::Object badge = badges.GetObject(index);
        if (!badge.IsValid())
            continue;
        // "typeid" is a stored enum number like an item's prevalence, so it has to be translated
        // before it can be compared. A badge that lacks the field counts as the first stored name.
        if (CollectiblesReadPrevalence(badge, "typeid") == prevalence)
            return { badge.Get<Symbol>("anim", Symbol()), badge.Get<Symbol>("text", Symbol()) };
    }
    return {};
}

void Collectibles::ResetCollection(const Symbol& hobby)
{
    const Collection collection = GetCollectionForHobby(hobby);
    // A hobby without a collection changes nothing, neither in the save nor in the events.
    if (!collection.IsValid())
        return;
    const std::shared_ptr<ISaveGame> save = CollectiblesSave();
    if (save) {
        // Goes through every set in the data rather than the counted ones, so sets that a live
        // event leaves out are emptied as well.
        const int setCount = collection.GetSetCount();
        for (int setIndex = 0; setIndex < setCount; ++setIndex) {
            const CollectibleItemSet set = collection.GetSet(setIndex);
            const serialization::Array ids = set.GetItems();
            const int idCount = CollectiblesArraySize(ids);
            for (int idIndex = 0; idIndex < idCount; ++idIndex) {
                const Symbol item = ids.Get<Symbol>(idIndex, Symbol());
                // Items are reached through the sets that name them: an item that no set lists
                // keeps its count, and one listed in two sets is cleared twice with the same
                // outcome.
                save->ClearCollectibleCount(item);
                save->CollectibleSetLastGroup(item, Symbol());
            }
            save->CollectibleSetLastUnlocked(set.GetID(), Symbol());
            save->CollectibleSetLastGroup(set.GetID(), Symbol());
        }
        save->CollectibleSetLastUnlocked(collection.GetID(), Symbol());
        save->CollectibleSetLastGroup(collection.GetID(), Symbol());
    }
    // Stands outside the save check, so the event's completion is cleared even when there is no
    // save. It goes by the collection's id, not by the hobby that was passed in.
    if (ITimedEventData* events = ITimedEventData::GetCurrent())
        events->ClearCompleteEvent(collection.GetID());
}

} // namespace qf::app
