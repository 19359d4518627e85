// The collections' acting half: a find and what it sets off (watcher events,
// goal checks, the reward dialogs and the browser, in that order), paying a
// reward group, the notice of every unlock reward and an item's unlock
// level. The finds and the dialogs call each other, so this is compiled with
// the dialogs; the data half is the goals base's (goals/Collectibles.cpp).
#include "goals/Collectibles.h"

#include "goals/IGoalKeeper.h"
#include "goals/ITimedEventData.h"
#include "goals/ui/PagedRewardNotification.h"
#include "goals/ui/TimedEventNotification.h"

#include "data/Triggers.h"
#include "game/IAppEngine.h"
#include "game/IGameApplication.h"
#include "game/ISceneGame.h"
#include "notifications/INotificationDirector.h"
#include "notifications/ui/NotificationDirector.h"
#include "qf/Log.h"
#include "savegame/Career.h"
#include "savegame/CareerFactory.h"
#include "savegame/CollectibleCounts.h"
#include "savegame/Inventory.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "qf/serialization/Database.h"
#include "toolkit/UILayoutFactory.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qf::app {

namespace {

constexpr const char kWatcherCollectiblesWithRepeats[] = "WATCHERTYPE_COLLECTIBLES_WITH_REPEATS";
constexpr const char kWatcherCollectibles[] = "WATCHERTYPE_COLLECTIBLES";
// The goal that the keeper takes as completed once six items were found in a row.
constexpr const char kSixFoundTutorial[] = "PARALLELGOAL_MULTISTOREY_SET2_5";
constexpr int kSixFoundProgress = 6;
constexpr size_t kReasonIdTail = 12;
constexpr const char kUnlockRewardsLayout[] = "_hobbies_ultimate_prize";
constexpr const char kUnlockRewardsPageLayout[] = "christmas_ultimate_prize_content";

NotificationDirector* CollectiblesDirector()
{
    IGameApplication* application = GetApplication();
    return application ? application->GetNotificationDirector().get() : nullptr;
}

ISceneGame* CollectiblesScene()
{
    IAppEngine* engine = IAppEngine::GetCanvas();
    return engine ? engine->GetSceneGame() : nullptr;
}

void CollectiblesWatch(const char* watcher, const Symbol& hobby)
{
    if (ISceneGame* scene = CollectiblesScene())
        scene->WatchedConditionalEvent(Symbol(watcher), hobby);
}

// The ids a found type is, which its IsType accepts: its own and its
// supertypes', followed up to the first one it does not accept (a type
// accepts the ids of its chain up to a bound, and an id past the bound only
// when an earlier one has it). A chain longer than the ids kept is not
// complete, and its type is asked about each id instead.
class FoundTypeIds {
public:
    explicit FoundTypeIds(const ObjectType& type)
    {
        const ObjectType* current = &type;
        while (m_Count < m_Ids.size() && current && type.IsType(current->GetID())) {
            m_Ids[m_Count++] = current->GetID();
            current = current->GetSuperType();
        }
        m_Complete = m_Count < m_Ids.size() || !current;
    }

    bool IsComplete() const { return m_Complete; }
    std::span<const Symbol> GetIds() const { return {m_Ids.data(), m_Count}; }

private:
    std::array<Symbol, 16> m_Ids{};
    size_t m_Count = 0;
    bool m_Complete = false;
};

// The set's items are found from the start up to `foundInRow` of them.
struct SetWalk {
    int m_FoundInRow = 0;
    bool m_Complete = false;
};

// The count of an item without a record.
constexpr int kNoCount = 0;

// The counts of every item of a collection's sets, as places in the save's
// counts: a find walks the same sets every time, and looking each id up
// again costs a hash of it. Kept for one state of the counts and the ids.
struct SetCountPlaces {
    uint64_t m_Generation = 0;
    std::shared_ptr<const CollectionIds> m_Ids;
    // By set and item; kNoCount's for an item without a record.
    std::vector<std::vector<const int*>> m_Sets;
};

// The places of the ids' counts. Used before anything else runs: a dialog's
// builder may find again, or make the save read its counts anew.
const SetCountPlaces& CollectiblesCountPlaces(const std::shared_ptr<const CollectionIds>& ids,
                                              const CollectibleCounts& counts)
{
    thread_local SetCountPlaces s_Kept;
    if (s_Kept.m_Generation == counts.GetGeneration() && s_Kept.m_Ids == ids)
        return s_Kept;
    s_Kept.m_Generation = counts.GetGeneration();
    s_Kept.m_Ids = ids;
    s_Kept.m_Sets.assign(ids->m_SetKeys.size(), {});
    for (size_t set = 0; set < ids->m_SetKeys.size(); ++set) {
        for (const int key : ids->m_SetKeys[set]) {
            const int* count = counts.FindCount(key);
            s_Kept.m_Sets[set].push_back(count ? count : &kNoCount);
        }
    }
    return s_Kept;
}

SetWalk CollectiblesWalkSet(const std::vector<const int*>& counts)
{
    SetWalk walk;
    for (const int* count : counts) {
        if (*count == 0)
            return walk;
        ++walk.m_FoundInRow;
    }
    walk.m_Complete = true;
    return walk;
}

const Symbol& CollectiblesSixFoundTutorial()
{
    static const Symbol s_Tutorial(kSixFoundTutorial);
    return s_Tutorial;
}

// Whether the save has the six-found tutorial disabled, asked again only
// when the save changed otherwise than by the counts' own writes: every
// first find writes its count, and the check reads every disabled tutorial.
bool CollectiblesSixFoundTutorialDisabled(SaveGame& save)
{
    struct Kept {
        const SaveGame* m_Save = nullptr;
        const serialization::Database* m_Database = nullptr;
        uint64_t m_ImageSerial = 0;
        uint64_t m_Writes = 0;
        // The array the answer was read from.
        const serialization::Database* m_ArrayDatabase = nullptr;
        int m_ArrayIndex = -1;
        bool m_Disabled = false;
    };
    thread_local Kept s_Kept;
    const serialization::Database& database = save.GetDatabase();
    const uint64_t writes = save.GetCollections().GetWritesBesideCounts();
    const serialization::Array& tutorials = save.GetGoals().GetDisabledTutorials();
    if (s_Kept.m_Save == &save && s_Kept.m_Database == &database &&
        s_Kept.m_ImageSerial == database.GetImageSerial() && s_Kept.m_Writes == writes &&
        s_Kept.m_ArrayDatabase == tutorials.GetDatabase() && s_Kept.m_ArrayIndex == tutorials.GetObjectIndex())
        return s_Kept.m_Disabled;
    s_Kept = {&save,
              &database,
              database.GetImageSerial(),
              writes,
              tutorials.GetDatabase(),
              tutorials.GetObjectIndex(),
              save.IsTutorialDisabled(CollectiblesSixFoundTutorial())};
    return s_Kept.m_Disabled;
}

// Set indexes in order, the first few without an allocation.
class SetIndexes {
public:
    void Add(int index)
    {
        if (m_Count < m_Inline.size())
            m_Inline[m_Count] = index;
        else
            m_More.push_back(index);
        ++m_Count;
    }
    size_t Size() const { return m_Count; }
    int operator[](size_t at) const { return at < m_Inline.size() ? m_Inline[at] : m_More[at - m_Inline.size()]; }
    bool Contains(int index) const
    {
        for (size_t at = 0; at < m_Count; ++at)
            if ((*this)[at] == index)
                return true;
        return false;
    }

private:
    std::array<int, 8> m_Inline{};
    std::vector<int> m_More;
    size_t m_Count = 0;
};

std::wstring CollectiblesWiden(const CString& text)
{
    std::wstring wide;
    wide.reserve(text.size());
    for (const char c : text)
        wide.push_back(wchar_t(static_cast<unsigned char>(c)));
    return wide;
}

void CollectiblesGrantTokens(SaveGame& save, const serialization::Array& tokens)
{
    const int count = tokens.IsValid() ? tokens.Size() : 0;
    for (int index = 0; index < count; ++index) {
        const serialization::Object token = tokens.GetObject(index);
        if (!token.IsValid())
            continue;
        const Symbol id = token.Get<Symbol>("tokenid", Symbol());
        save.RegisterToken(id, 0, token.Get<Symbol>("token_type", Symbol()));
        save.AdjustTokenCount(id, token.Get<int32_t>("token_amount", 0));
    }
}

} // namespace

CString Collectibles::GetRewardReason(const Symbol& ownerId)
{
    const std::string id = ownerId.c_str();
    const std::string tail = id.size() > kReasonIdTail ? id.substr(id.size() - kReasonIdTail) : id;
    return CString(("COLLECT_" + tail).c_str());
}

bool Collectibles::ItemCollected(const Symbol& hobby, const ObjectType* type, FindMethod method)
{
    if (!type)
        return false;
    const Collection collection = GetCollectionForHobby(hobby);
    const std::shared_ptr<const CollectionIds> ids = collection.GetIds();
    const FoundTypeIds foundIds(*type);
    const CollectibleItem item =
        foundIds.IsComplete() ? collection.GetItem(type, foundIds.GetIds(), *ids) : collection.GetItem(type);
    if (item.IsEmpty()) {
        log::warn.GetStream() << "Collectibles: " << type->GetID().c_str() << " is no item of " << hobby.c_str()
                                 << "'s collection; nothing recorded\n";
        return false;
    }
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!save)
        return false;
    NotificationDirector* director = CollectiblesDirector();
    IGoalKeeper* keeper = IGoalKeeper::GetCurrent();

    CollectiblesWatch(kWatcherCollectiblesWithRepeats, hobby);
    const int count = save->GetCollections().AddFoundCollectible(type->GetID());
    if (count >= 2) {
        if (director)
            director->AddFoundItemCollectibleDialog(collection, item, method);
        if (keeper)
            keeper->CheckGoalComplete(type, CollectSpecificCollectible);
        return true;
    }

    CollectiblesWatch(kWatcherCollectibles, hobby);
    if (director)
        director->AddFoundNewCollectibleDialog(collection, item, method);
    if (keeper)
        keeper->CheckGoalComplete(type, CollectSpecificCollectible);

    const int limit = collection.GetCountedSetCount(true, *ids);
    int completeSets = 0;
    if (limit <= 0) {
        if (keeper)
            keeper->CheckGoalCompleteWithAmount(hobby, FirstXCollectibles, 0);
    } else {
        // Items found in a row, set by set, up to the first one not found;
        // nothing changes the counts during the walk.
        const CollectibleCounts& counts = save->GetCollections().GetCollectibleCounts();
        const SetCountPlaces& places = CollectiblesCountPlaces(ids, counts);
        // The sets that name an id the found type is (its own id may be a
        // subtype of an item's); the type is asked about each id of a
        // complete set when its ids are not all known.
        SetIndexes holdingSets;
        for (const Symbol& id : foundIds.GetIds()) {
            const auto holders = ids->m_SetsOf.find(id);
            if (holders != ids->m_SetsOf.end())
                for (const int set : holders->second)
                    holdingSets.Add(set);
        }
        const auto holdsFound = [&](int index) {
            if (size_t(index) >= ids->m_Sets.size())
                return false;
            if (foundIds.IsComplete())
                return holdingSets.Contains(index);
            const std::vector<Symbol>& setIds = ids->m_Sets[size_t(index)];
            return std::any_of(setIds.begin(), setIds.end(), [type](const Symbol& id) { return type->IsType(id); });
        };
        // A set the data lacks has no items, and so counts as complete.
        const std::vector<const int*> noCounts;
        int progress = 0;
        bool allSoFar = true;
        // The complete sets that hold the found item, whose dialogs are
        // asked for once the walk is done, in set order.
        SetIndexes dialogSets;
        for (int index = 0; index < limit; ++index) {
            const bool inData = size_t(index) < places.m_Sets.size();
            const SetWalk walk = CollectiblesWalkSet(inData ? places.m_Sets[size_t(index)] : noCounts);
            if (allSoFar)
                progress += walk.m_FoundInRow;
            if (!walk.m_Complete) {
                allSoFar = false;
                continue;
            }
            ++completeSets;
            if (holdsFound(index))
                dialogSets.Add(index);
        }
        for (size_t at = 0; director && at < dialogSets.Size(); ++at) {
            const size_t index = size_t(dialogSets[at]);
            director->AddCollectibleSetCompleteDialog(
                collection, index < ids->m_SetObjects.size() ? CollectibleItemSet(ids->m_SetObjects[index])
                                                             : CollectibleItemSet());
        }
        if (keeper)
            keeper->CheckGoalCompleteWithAmount(hobby, FirstXCollectibles, progress);
        if (progress >= kSixFoundProgress && !CollectiblesSixFoundTutorialDisabled(*save))
            save->DisableTutorial(CollectiblesSixFoundTutorial());
    }
    if (completeSets == limit) {
        // A live event of this collection shows its own notice instead.
        ITimedEventData* events = ITimedEventData::GetCurrent();
        const bool eventMet = events && events->EventConditionMet(collection.GetID());
        if (!eventMet && director)
            director->AddCollectionCompleteDialog(collection);
        if (keeper)
            keeper->CheckGoalTypeAutoComplete(CompleteCollection);
    }
    if (director)
        // The collection is the hobby's: its own "hobby" is `hobby`.
        director->AddHobbyCollectiblesDialog(hobby, method == FOUND_IN_PLAY ? item.m_ID : Symbol());
    return false;
}

void Collectibles::ApplyRewards(const Symbol& ownerId, const RewardCollection& rewards)
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!save)
        return;
    const std::wstring reason = CollectiblesWiden(GetRewardReason(ownerId));
    SaveGameCollections& records = save->GetCollections();
    records.CollectibleSetLastGroup(ownerId, rewards.m_GroupID);
    records.CollectibleSetLastUnlocked(ownerId, Symbol());
    for (const auto& [type, data] : rewards.m_Rewards) {
        switch (type) {
        case RewardType::XP:
            save->GetProgress().AdjustMetascoreXP(data.m_Value, reason);
            break;
        case RewardType::Zebcoins:
            save->GetProgress().AdjustMoney(data.m_Value, reason);
            break;
        case RewardType::LP:
            save->AdjustLifestylePoints(data.m_Value, reason);
            break;
        case RewardType::TownValue:
            save->GetBuildings().AdjustTownmapValue(data.m_Value);
            break;
        case RewardType::Currency3:
            save->GetProgress().AdjustCurrency3(data.m_Value, reason);
            break;
        case RewardType::Unlock:
            // Asked without consuming: an unlock is a lasting state.
            if (Triggers::Get().IsActive(data.m_Symbol, Triggers::s_empty))
                break;
            Triggers::Get().Add(data.m_Symbol, Symbol(), ISaveGame::TriggerData::kLasting, 0, -1);
            records.CollectibleSetLastUnlocked(ownerId, data.m_Symbol);
            if (data.m_FreeInventoryObjectID != Symbol())
                save->GetInventory().AdjustQuantity(data.m_FreeInventoryObjectID, 1);
            CollectiblesGrantTokens(*save, data.m_Tokens);
            // One Unlock per application: the dialogs show this one.
            return;
        default:
            break;
        }
    }
}

void Collectibles::ShowAllUnlockRewards(const Symbol& hobby) const
{
    GetCollectionForHobby(hobby).ShowAllUnlockRewards(Symbol());
}

void Collection::ShowAllUnlockRewards(const Symbol& selected) const
{
    std::vector<std::pair<RewardType, RewardData>> entries;
    const int setCount = GetSetCount();
    for (int index = 0; index < setCount; ++index) {
        const RewardCollection rewards = GetRewardsArray(GetSet(index).m_Object, Symbol());
        entries.insert(entries.end(), rewards.m_Rewards.begin(), rewards.m_Rewards.end());
    }
    const RewardCollection own = Rewards(false);
    entries.insert(entries.end(), own.m_Rewards.begin(), own.m_Rewards.end());

    // Queued as the live events' and what's-new notices are.
    INotificationDirector* director = INotificationDirector::GetCurrent();
    std::shared_ptr<PagedRewardNotification> notice =
        director ? UILayoutFactory::CreateLayoutOfType<PagedRewardNotification>(CString(kUnlockRewardsLayout))
                 : nullptr;
    if (!notice)
        return;
    const CString pack = GetTexturePack();
    if (!pack.empty() && TimedEventNotification::IsAcceptedTexturePack(pack)) {
        notice->AddTexturePack(pack);
        notice->RefreshTexturePacks();
    }
    const ObjectFactory* types = ObjectFactory::GetInstance();
    Symbol selection;
    int page = 0;
    for (const auto& [type, data] : entries) {
        if (type != RewardType::Unlock || !types)
            continue;
        const Symbol unlock = data.m_Symbol;
        const ObjectType* unlocked =
            types->FirstObjectType([&unlock](const ObjectType* candidate) { return candidate->GetUnlockEvent() == unlock; });
        if (!unlocked)
            continue;
        const Symbol name = PagedRewardNotification::PageName(page++);
        notice->AddItem(name, CString(kUnlockRewardsPageLayout), unlocked->m_Description, unlocked->m_DescriptionLong,
                        unlocked->GetInventoryIconPath(), Symbol());
        if (unlocked->GetID() == selected)
            selection = name;
    }
    notice->SelectItem(selection);
    director->AddNotification(notice);
}

int Collection::GetItemUnlockLevel(const Symbol& id) const
{
    const CareerFactory* careers = CareerFactory::GetInstance();
    const Career* hobby = careers ? careers->GetHobby(GetHobby()) : nullptr;
    if (!hobby)
        return 1;
    const IObjectType* linked = GetItem(id).GetLinkedObject();
    const Symbol event = linked ? linked->GetUnlockEvent() : Symbol();
    if (event == Symbol())
        return 1;
    const int levels = hobby->GetLevelCount();
    for (int index = 0; index < levels; ++index)
        if (hobby->GetLevel(index).GetUnlockEvent() == event)
            return index + 1;
    return 1;
}

} // namespace qf::app
