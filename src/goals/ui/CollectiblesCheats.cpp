// The collections' developer menu entries: each queues one of a
// collection's dialogs without the find that normally brings it up. The
// folders of items and sets are filled only when first opened.
#include "goals/Collectibles.h"

#include "game/IGameApplication.h"
#include "notifications/ui/NotificationDirector.h"
#include "qf/Format.h"
#include "qf/debug/DebugMenu.h"

#include <functional>

namespace qf::app {
namespace {

using debug::DebugMenu;

// Looked up each time an entry is chosen instead of being captured, because menu entries can
// outlast the call that added them. Null without an application.
NotificationDirector* CollectiblesCheatsDirector()
{
    IGameApplication* application = GetApplication();
    return application ? application->GetNotificationDirector().get() : nullptr;
}

// The collection of `hobby` as the data holds it when the entry is chosen.
Collection CollectiblesCheatsCollection(const Symbol& hobby)
{
    // Without a Collectibles instance the result is a default Collection, so callers test the
    // collection, or the item or set taken from it, before queuing a dialog.
    const Collectibles* collectibles = Collectibles::GetInstance();
    return collectibles ? collectibles->GetCollection(hobby) : Collection();
}

} // namespace

// Adds one folder per collection. The prefix is joined on directly and so must bring its own
// slash: "X/" and the hobby "Fishing" give "X/Fishing/". Handlers capture names by value and look
// up the live objects when chosen.
void Collectibles::AddCheats(const CString& prefix) const
{
    DebugMenu::Remove((prefix + "Add").c_str());
    for (const Collection& collection : GetAllCollections()) {
        const Symbol hobby = collection.GetHobby();
        const CString base = prefix + hobby.c_str() + "/";
        DebugMenu::Add((base + "Show Collection").c_str(), std::function<void()>([hobby] {
                           if (NotificationDirector* director = CollectiblesCheatsDirector())
                               director->AddHobbyCollectiblesDialog(hobby, Symbol());
                       }));
        // Stands in for the folder's content until it is chosen; AddItemFoundCheats then removes
        // it and adds the items. The path passed on must be this entry's path without "Add", or
        // the removal misses it.
        DebugMenu::Add((base + "New found/Add").c_str(), std::function<void()>([base, hobby] {
                           if (const Collectibles* live = Collectibles::GetInstance())
                               live->AddItemFoundCheats(base + "New found/", hobby, true);
                       }));
        // The same as above, but false makes the items bring up the dialog of a repeated find.
        DebugMenu::Add((base + "Found/Add").c_str(), std::function<void()>([base, hobby] {
                           if (const Collectibles* live = Collectibles::GetInstance())
                               live->AddItemFoundCheats(base + "Found/", hobby, false);
                       }));
        DebugMenu::Add((base + "Set complete/Add").c_str(), std::function<void()>([base, hobby] {
                           if (const Collectibles* live = Collectibles::GetInstance())
                               live->AddSetCompleteCheats(base + "Set complete/", hobby);
                       }));
        // The collection is read again here, so the dialog shows the data as it is at that moment,
        // and nothing is queued if the collection is gone.
        DebugMenu::Add((base + "Collection complete").c_str(), std::function<void()>([hobby] {
                           NotificationDirector* director = CollectiblesCheatsDirector();
                           const Collection live = CollectiblesCheatsCollection(hobby);
                           if (director && live.IsValid())
                               director->AddCollectionCompleteDialog(live);
                       }));
        DebugMenu::Add((base + "All Rewards").c_str(), std::function<void()>([hobby] {
                           const Collection live = CollectiblesCheatsCollection(hobby);
                           if (live.IsValid())
                               live.ShowAllUnlockRewards(Symbol());
                       }));
    }
}

// Fills one folder with an entry per item. Choosing an entry only asks the director for a dialog;
// it does not go through ItemCollected, so no find is counted here and no goal is checked.
void Collectibles::AddItemFoundCheats(const CString& path, const Symbol& hobby, bool first) const
{
    DebugMenu::Remove((path + "Add").c_str());
    const Collection collection = GetCollection(hobby);
    // Accepts every item, so that the selection is not narrowed by the predicate.
    const auto always = [](const CollectibleItem&) { return true; };
    for (const CollectibleItem& item : collection.SelectItemsMatching(always, false)) {
        if (item.IsEmpty())
            continue;
        // Only the id is captured. The handler fetches the item again by it, and an id that no
        // longer resolves gives an empty item and no dialog.
        const Symbol id = item.GetID();
        DebugMenu::Add((path + id.c_str()).c_str(), std::function<void()>([hobby, id, first] {
                           NotificationDirector* director = CollectiblesCheatsDirector();
                           const Collection live = CollectiblesCheatsCollection(hobby);
                           const CollectibleItem found = live.GetItem(id);
                           if (!director || found.IsEmpty())
                               return;
                           // The same choice that ItemCollected makes from the count: the new-item
                           // dialog for a first find, the other one from the second find on.
                           if (first)
                               director->AddFoundNewCollectibleDialog(live, found, FOUND_IN_PLAY);
                           else
                               director->AddFoundItemCollectibleDialog(live, found, FOUND_IN_PLAY);
                       }));
    }
}

// Fills the folder with one entry per set, whether or not the set has been completed in the save.
void Collectibles::AddSetCompleteCheats(const CString& path, const Symbol& hobby) const
{
    DebugMenu::Remove((path + "Add").c_str());
    const Collection collection = GetCollection(hobby);
    // Entries are named by index, starting at 0: the path "X/Fishing/Set complete/" gives
    // "X/Fishing/Set complete/0" for the first set.
    for (int index = 0; index < collection.GetSetCount(); ++index)
        DebugMenu::Add(Format(CString("{0}{1}"), path, index).c_str(), std::function<void()>([hobby, index] {
                           NotificationDirector* director = CollectiblesCheatsDirector();
                           const Collection live = CollectiblesCheatsCollection(hobby);
                           const CollectibleItemSet set = live.GetSet(index);
                           // The index was taken when the folder was filled, so the set is checked
                           // again against the live data before use.
                           if (director && set.IsValid())
                               director->AddCollectibleSetCompleteDialog(live, set);
                       }));
}

} // namespace qf::app
