// The collections data ("collectibles"): the hobbies' collections, their
// sets, items and reward groups, read as views over the database, and the
// player's progress in them as the save keeps it.
//
// The data half (this header's views, the look-ups, the reward-group choice
// and the reset) is compiled here, in the goals base. The acting half (a
// find and what it sets off, applying rewards, the unlock-rewards notice and
// the unlock level, which reach the notification director, the save game's
// currencies and the careers) is compiled with the goals' dialogs
// (CollectiblesActions.cpp in goals/ui), which a program calling it links.
#pragma once

#include "qf/String.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Object.h"
#include "symbols/UpdatableDatabase.h"
#include "symbols/ZebSymbol.h"

#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qf::serialization {
class BoundEnumLayout;
} // namespace qf::serialization

namespace qf::app {

class IObjectType;
class ObjectType;

// The program's numbers of the "RewardType" names; -1 for a name the program
// does not bind (every consumer ignores it).
enum class RewardType : int {
    Unknown = -1,
    Unlock = 1,
    XP = 2,
    Zebcoins = 3,
    LP = 4,
    TownValue = 5,
    Currency3 = 6,
};

// The program's numbers of the "Prevalence" names (rarity); -1 unbound.
enum class Prevalence : int {
    Unknown = -1,
    Common = 0,
    Rare = 1,
    VeryRare = 2,
    ExtremelyRare = 3,
};

// One entry of a reward group, as stored.
struct RewardData {
    Symbol m_Symbol;
    int32_t m_Value = 0;
    CString m_ThumbnailOverride;
    Symbol m_Title;
    Symbol m_Description;
    // The "tokens" array (elements {"tokenid", "token_type", "token_amount"}).
    serialization::Array m_Tokens;
    Symbol m_FreeInventoryObjectID;
};

// The chosen reward group of an owner: its id and entries in data order.
struct RewardCollection {
    Symbol m_GroupID;
    std::vector<std::pair<RewardType, RewardData>> m_Rewards;

    bool IsEmpty() const { return m_Rewards.empty() && m_GroupID == Symbol(); }
};

// The enabled reward group of `object`'s "reward_groups": with a filter the
// group of that id, else the first whose trigger passes (an empty trigger
// always does; "invert_trigger_result" passes while it is not set). Empty
// when none qualifies.
RewardCollection GetRewardsArray(const serialization::Object& object, const Symbol& groupFilter);

// An item of a collection, copied out of its object. An empty item has empty
// symbols and strings, invalid objects and false.
struct CollectibleItem {
    Symbol m_ID;
    Symbol m_Name;
    CString m_Thumbnail;
    Prevalence m_Prevalence = Prevalence::Unknown;
    serialization::Object m_Extra;
    serialization::Object m_Object;
    bool m_RepeatableReward = false;

    const Symbol& GetID() const { return m_ID; }
    const Symbol& Name() const { return m_Name; }
    bool IsEmpty() const { return m_ID == Symbol(); }

    // Back to the empty item, then (for a valid object) the item's fields.
    void Deserialize(const serialization::Object& object);
    // The object type whose id is the item's, or null.
    const IObjectType* GetLinkedObject() const;
    // The linked type's inventory icon; empty without one.
    CString Icon() const;
    // No linked type: false; a type without unlock event: true; else whether
    // that trigger is set.
    bool IsUnlocked() const;
    // The item's own enabled reward group.
    RewardCollection Rewards() const;
};

// A view of one set object.
struct CollectibleItemSet {
    CollectibleItemSet() = default;
    explicit CollectibleItemSet(const serialization::Object& object) : m_Object(object) {}

    serialization::Object m_Object;

    bool IsValid() const { return m_Object.IsValid(); }
    Symbol GetID() const;
    // The item ids in display order.
    serialization::Array GetItems() const;
    // With `useSavedGroup` the group last recorded for the set's id (none
    // recorded: the empty collection), else the enabled group.
    RewardCollection Rewards(bool useSavedGroup) const;
};

// The ids of a collection's items and of each set's items, as its object
// holds them, and the items themselves: a find asks for them item by item,
// and reading an id from the data converts its text every time.
struct CollectionIds {
    // Each valid element of "hobby_items": its position and "itemid".
    std::vector<std::pair<int, Symbol>> m_Items;
    // Each element of "sets": its "items" (none for an element that is no
    // object).
    std::vector<std::vector<Symbol>> m_Sets;
    // The same ids as the save's counts key them (their symbol numbers).
    std::vector<std::vector<int>> m_SetKeys;
    // Each element of "sets" as an object (invalid for one that is none).
    std::vector<serialization::Object> m_SetObjects;
    // The items of m_Items, in that order, copied out of their objects.
    std::vector<CollectibleItem> m_ItemData;
    // The position in m_Items of the first item of each id.
    std::unordered_map<Symbol, size_t> m_FirstItem;
    // The sets that name each id, in set order, each once.
    std::unordered_map<Symbol, std::vector<int>> m_SetsOf;
};

// A view of one collection object; a default view holds an invalid object,
// and every query on it gives empty results.
struct Collection {
    using ItemIdPredicate = std::function<bool(const Symbol&)>;
    using ItemPredicate = std::function<bool(const CollectibleItem&)>;

    serialization::Object m_Object;

    bool IsValid() const { return m_Object.IsValid(); }
    Symbol GetID() const;
    Symbol GetHobby() const;
    serialization::Array GetSets() const;
    int GetSetCount() const;
    // The ids of the items and sets, read once for each state of the
    // database (any write to it reads them again); empty for an invalid view.
    std::shared_ptr<const CollectionIds> GetIds() const;
    // Set `index` of "sets"; an invalid view outside the range.
    CollectibleItemSet GetSet(int index) const;
    CString GetTexturePack() const;
    int GetItemCount() const;
    // Item `index` of "hobby_items"; empty outside 0 .. count - 1.
    CollectibleItem GetItemByIndex(int index) const;
    // The first item whose id the predicate accepts; else the empty item.
    CollectibleItem GetItem(const ItemIdPredicate& predicate) const;
    CollectibleItem GetItem(const Symbol& id) const;
    // The item whose id the type is, or one of its supertypes; an empty name
    // takes the type's description and an empty thumbnail its inventory icon.
    CollectibleItem GetItem(const IObjectType* type) const;
    // The same item for a caller that knows which ids the type is and holds
    // the collection's ids (what GetIds gives): `typeIds` holds every id
    // that type->IsType accepts (others may be there too; the type is asked
    // about each).
    CollectibleItem GetItem(const IObjectType* type, std::span<const Symbol> typeIds, const CollectionIds& ids) const;
    // How many sets count: all of them, or with `limitToEvent` what the live
    // event of this collection allows.
    int GetCountedSetCount(bool limitToEvent) const;
    // The same for a caller that holds the collection's ids.
    int GetCountedSetCount(bool limitToEvent, const CollectionIds& ids) const;
    // The items of the counted sets that the predicate accepts, set by set in
    // item order: an id in two sets is offered twice, an id without an item
    // is offered as the empty item.
    std::vector<CollectibleItem> SelectItemsMatching(const ItemPredicate& predicate, bool limitToEvent) const;
    // With `useSavedGroup` the group last recorded for the collection's id,
    // else the enabled group; empty for an invalid view.
    RewardCollection Rewards(bool useSavedGroup) const;

    // The hobby level (from 1) at which the item's type unlocks: 1 without
    // hobby, without type or unlock event, or when no level names it.
    // Compiled with the acting half.
    int GetItemUnlockLevel(const Symbol& id) const;
    // Queues the notice that pages through every Unlock reward of the sets
    // and the collection, with `selected`'s page chosen. Compiled with the
    // acting half.
    void ShowAllUnlockRewards(const Symbol& selected) const;
};

class Collectibles : public UpdatableDatabase {
public:
    static constexpr const char* kDataSetName = "collectibles";

    // How a find came about: in play (every caller outside the browser) or
    // by the browser's paid random unlock.
    enum FindMethod : int { FOUND_IN_PLAY = 0, FOUND_BY_RANDOM_UNLOCK = 1 };
    // Flags of the found-item dialog.
    enum DisplayFlags : int { DISPLAY_NEW_ITEM = 1, DISPLAY_TROPHY_BUTTON = 2 };

    // Loads the newest copy of "collectibles" and binds its enums; a newer
    // copy binds them again.
    Collectibles();
    virtual ~Collectibles();

    static Collectibles* GetInstance() { return m_Instance; }

    // Binds "RewardType" and "Prevalence" to the program's numbers,
    // replacing the previous bindings.
    void InitEnumBindings();
    // The program's number of a stored enum index; -1 outside the stored
    // names or for a name the program does not bind.
    RewardType GetRewardType(int stored) const;
    Prevalence GetPrevalence(int stored) const;

    // One view per element of "collections", in order.
    std::vector<Collection> GetAllCollections() const;
    // The first element of "collections" whose "hobby" is `hobby`; an
    // invalid view when there is none or nothing loaded.
    Collection GetCollectionForHobby(const Symbol& hobby) const;
    // The same look-up: the argument is a hobby, not a collection id.
    Collection GetCollection(const Symbol& hobby) const { return GetCollectionForHobby(hobby); }

    // Developer menu entries: prefix + "Add" runs AddCheats(prefix), which
    // removes that entry and registers, for every collection, entries under
    // prefix + hobby + "/" that queue its dialogs; "New found/Add",
    // "Found/Add" and "Set complete/Add" fill their folders when chosen.
    // Compiled with the acting half.
    void AddCheats(const CString& prefix) const;
    void AddItemFoundCheats(const CString& path, const Symbol& hobby, bool first) const;
    void AddSetCompleteCheats(const CString& path, const Symbol& hobby) const;

    // The saved find count of `id` is above 0.
    static bool IsItemFound(const Symbol& id);
    // The saved count of finds of `id`; 0 without a save.
    static int GetFoundCount(const Symbol& id);
    // The trigger of the Unlock last granted to a collection, set or item.
    static Symbol GetLastUnlocked(const Symbol& ownerId);
    // The rarity badge's clip and text of the first "prevalence_anims"
    // entry of that rarity; both empty when none.
    std::pair<Symbol, Symbol> GetPrevalenceAnimTextPair(Prevalence prevalence) const;

    // ---- the acting half (compiled with the goals' dialogs) ----
    // A find of `type` in the hobby's collection: records it, queues its
    // dialogs and goal checks. True only for a repeat find.
    bool ItemCollected(const Symbol& hobby, const ObjectType* type, FindMethod method);
    // Pays a reward group of a collection, set or item, granting at most
    // the first Unlock not yet granted.
    void ApplyRewards(const Symbol& ownerId, const RewardCollection& rewards);
    // The reason text of an owner's currency changes: "COLLECT_" and the
    // owner's id, or its last 12 characters.
    static CString GetRewardReason(const Symbol& ownerId);
    // Queues the unlock-rewards notice of the hobby's collection.
    void ShowAllUnlockRewards(const Symbol& hobby) const;
    // ---- end of the acting half ----

    // Empties the hobby's collection so that it can be completed anew: the
    // find counts and the recorded groups and unlocks of every set, item and
    // the collection, and the live event's completion. Granted triggers,
    // inventory, tokens and currencies stay. Virtual so that tests can
    // record the requests.
    virtual void ResetCollection(const Symbol& hobby);

    static Collectibles* m_Instance;

private:
    std::unique_ptr<serialization::BoundEnumLayout> m_RewardTypeBinding;
    std::unique_ptr<serialization::BoundEnumLayout> m_PrevalenceBinding;
};

} // namespace qf::app
