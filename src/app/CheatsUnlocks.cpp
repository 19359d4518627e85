// The cheats that grant or withdraw content: lock and unlock items for every
// unlock event of objects, appearance parts, surfaces and house templates,
// items that mark collectibles and fish found, hobby level-up previews and
// every trophy at once.
#include "app/SceneGame.h"

#include "app/Application.h"
#include "app/Cheats.h"
#include "data/HouseTemplateData.h"
#include "data/Triggers.h"
#include "goals/Collectibles.h"
#include "maz/MAZModelFactory.h"
#include "notifications/ui/CareerPromotionDialog.h"
#include "notifications/ui/NotificationDirector.h"
#include "qf/Format.h"
#include "qf/LogBuffer.h"
#include "qf/debug/DebugMenu.h"
#include "savegame/Career.h"
#include "savegame/CareerFactory.h"
#include "savegame/Inventory.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "savegame/SurfaceData.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/UILayoutFactory.h"

#include <cstring>
#include <functional>
#include <set>

namespace qf::app {
namespace {

using debug::DebugMenu;

// Events without duplicates, in the order of their texts.
struct UnlocksByText {
    // Compares the text, so two events count as the same when their texts match, and the menu
    // comes out alphabetical whatever order Symbol itself may have.
    bool operator()(const Symbol& a, const Symbol& b) const { return std::strcmp(a.c_str(), b.c_str()) < 0; }
};
using UnlockEvents = std::set<Symbol, UnlocksByText>;

// Gives lambdas the std::function type that selects the action overload of DebugMenu::Add.
void UnlocksAdd(const CString& path, std::function<void()> action)
{
    DebugMenu::Add(path.c_str(), std::move(action));
}

// An unlock and a lock entry for every event, under `folder`.
void UnlocksAddPairs(const UnlockEvents& events, const char* folder)
{
    // The folder must end in a slash. Each lambda copies its event, because the set is local to
    // the caller and gone when an entry is chosen.
    for (const Symbol& event : events) {
        UnlocksAdd(CString(folder) + "Unlock/" + event.c_str(),
                   [event] { Triggers::Get().Add(event, Symbol(), Triggers::Type::kLasting, 0, -1); });
        UnlocksAdd(CString(folder) + "Lock/" + event.c_str(), [event] { Triggers::Get().Remove(event); });
    }
}

// The house templates of the cheat menus' two lot sizes.
vnstl::vector<Symbol> UnlocksTemplateIds(const HouseTemplateData& templates, bool community)
{
    // One list gathers the results for both sizes; the caller removes repeated events by putting
    // them in a set.
    vnstl::vector<Symbol> ids;
    templates.GetHouseTemplateIDs(ids, community, 18, 18);
    templates.GetHouseTemplateIDs(ids, community, 36, 18);
    return ids;
}

// The id text becomes a Symbol for the lookup, while the label only names the menu folder.
struct LevelUpHobby {
    const char* m_Id;
    const char* m_Label;
};
constexpr LevelUpHobby kLevelUpHobbies[] = {
    { "HOBBY_KARATE", "Karate" },           { "HOBBY_BALLET", "Ballet" },
    { "HOBBY_GHOSTHUNTER", "Ghost Hunting" }, { "HOBBY_FISHING", "Fishing" },
    { "HOBBY_WOODWORKING", "Woodworking" },
};

// Goes from an item symbol to its object type in two steps. The result is null when there is no
// factory, when the collection lacks the item or when the type is unknown, so callers need just
// one test.
const ObjectType* UnlocksItemType(const Collection& collection, const Symbol& item)
{
    const ObjectFactory* objects = ObjectFactory::GetInstance();
    const CollectibleItem found = collection.GetItem(item);
    return objects && !found.IsEmpty() ? objects->GetObjectType(found.GetID()) : nullptr;
}

// Each item symbol of every set of the collection, in order.
template <class Visit>
void UnlocksForEachSetItem(const Collection& collection, Visit visit)
{
    // Held for the whole loop, so the sets stay alive while `visit` runs.
    const std::shared_ptr<const CollectionIds> ids = collection.GetIds();
    if (!ids)
        return;
    for (const std::vector<Symbol>& set : ids->m_Sets)
        for (const Symbol& item : set)
            visit(item);
}

} // namespace

// Gathers the events first and registers afterwards, because several things can share one event:
// three objects unlocked together give one Unlock and one Lock entry, not three of each.
void SceneGame::DebugAddUnlocks()
{
    // What this registers goes first, so that choosing the entry again
    // gives the same entries.
    DebugMenu::Remove("Game/Cheats/Unlocks/Objects/Unlock/Add");
    DebugMenu::Remove("Game/Cheats/Unlocks/Objects/Lock/Add");
    // The whole folder goes as well as the placeholders, since a run before this one has left
    // entries for events.
    DebugMenu::Remove("Game/Cheats/Unlocks/Objects");
    DebugMenu::Remove("Game/Cheats/Unlocks/MAZ");
    DebugMenu::Remove("Game/Cheats/Unlocks/Surfaces");
    UnlockEvents objectEvents;
    // The predicate accepts everything; the filtering happens below, where types without an unlock
    // event are dropped.
    if (const ObjectFactory* objects = ObjectFactory::GetInstance())
        for (const ObjectType* type : objects->FindObjectTypes([](const ObjectType*) { return true; }))
            if (type && type->GetUnlockEvent() != Symbol())
                objectEvents.insert(type->GetUnlockEvent());
    UnlocksAddPairs(objectEvents, "Game/Cheats/Unlocks/Objects/");

    UnlockEvents appearanceEvents;
    Application* application = Application::Get();
    // Without an application or a model factory the set stays empty and the loop below registers
    // nothing.
    if (MAZModelFactory* models = application ? application->GetMAZModelFactory() : nullptr) {
        vnstl::vector<Symbol> events;
        models->GetAllUnlockEvents(events);
        appearanceEvents.insert(events.begin(), events.end());
    }
    const std::weak_ptr<SceneGame* const> scene = m_CheatHandle;
    // These do not use UnlocksAddPairs because an appearance unlock also involves a token, which
    // the scene's own functions handle. Hence the weak scene handle, which the trigger entries do
    // not need.
    for (const Symbol& event : appearanceEvents) {
        UnlocksAdd(CString("Game/Cheats/Unlocks/MAZ/Unlock/") + event.c_str(), [scene, event] {
            if (const auto game = scene.lock())
                (*game)->DebugAddMAZUnlockAndToken(event);
        });
        UnlocksAdd(CString("Game/Cheats/Unlocks/MAZ/Lock/") + event.c_str(), [scene, event] {
            if (const auto game = scene.lock())
                (*game)->DebugRemoveMAZUnlockAndToken(event);
        });
    }

    UnlockEvents surfaceEvents;
    if (const SurfaceData* surfaces = SurfaceData::GetSurfaceData()) {
        SurfaceData::SurfaceList list;
        surfaces->GetSurfacesWithUnlockEvent(list);
        // Tested again for an event, so that no entry with an empty name can arise.
        for (const Surface* surface : list)
            if (surface && surface->GetUnlockEvent() != Symbol())
                surfaceEvents.insert(surface->GetUnlockEvent());
    }
    UnlocksAddPairs(surfaceEvents, "Game/Cheats/Unlocks/Surfaces/");
    // House templates are filled by the same choice; the function can also be called alone, as it
    // clears its own entries.
    DebugAddHouseTemplateUnlocks();
}

void SceneGame::DebugAddHouseTemplateUnlocks()
{
    // The placeholders sit under "Cheats/Houses" but the entries under "Cheats/Unlocks/Houses", so
    // both places have to be cleared.
    DebugMenu::Remove("Game/Cheats/Houses/Unlock/Add");
    DebugMenu::Remove("Game/Cheats/Houses/Lock/Add");
    DebugMenu::Remove("Game/Cheats/Unlocks/Houses");
    const HouseTemplateData* templates = HouseTemplateData::GetInstance();
    if (!templates)
        return;
    UnlockEvents events;
    // False asks for the templates that are not community lots.
    for (const Symbol& id : UnlocksTemplateIds(*templates, false)) {
        const Symbol event = templates->GetHouseTemplateUnlockEvent(id);
        if (event != Symbol())
            events.insert(event);
    }
    for (const Symbol& event : events) {
        // Unlocking uses AddPermanent here, where objects and surfaces add a kLasting trigger;
        // locking is the same Remove for all three.
        UnlocksAdd(CString("Game/Cheats/Unlocks/Houses/Unlock/") + event.c_str(),
                   [event] { Triggers::Get().AddPermanent(event); });
        UnlocksAdd(CString("Game/Cheats/Unlocks/Houses/Lock/") + event.c_str(),
                   [event] { Triggers::Get().Remove(event); });
    }
}

void SceneGame::GiveAllTrophies()
{
    const ObjectFactory* objects = ObjectFactory::GetInstance();
    const std::shared_ptr<SaveGame> save = GetSceneSaveGame();
    if (!objects || !save)
        return;
    Inventory& inventory = save->GetInventory();
    // Abstract types are skipped as they only group others. A trophy already owned is left alone,
    // so a second run adds nothing.
    for (const ObjectType* type : objects->FindObjectTypes(Symbol(OBJECT_ABSTRACT_TROPHY)))
        if (type && !type->IsAbstract() && inventory.GetQuantity(type->GetID()) <= 0)
            inventory.AdjustQuantity(type->GetID(), 1);
}

// Lists the fish of the fishing collection, each as an item that reports it as found in play.
void AddCheatFish()
{
    DebugMenu::Remove("Game/Cheats/Hobbies/Fishing/Add");
    const Collectibles* collectibles = Collectibles::GetInstance();
    // A missing Collectibles yields a default Collection, so the same test below covers that case
    // too.
    const Collection fishing = collectibles ? collectibles->GetCollection(Symbol(HOBBY_FISHING)) : Collection();
    if (!fishing.IsValid()) {
        log::info.GetStream() << "Cheats: no fishing collection\n";
        return;
    }
    // Only the item symbol is kept. The collection is fetched again at the choice, so the entry
    // works on its state at that time.
    UnlocksForEachSetItem(fishing, [](const Symbol& item) {
        UnlocksAdd(CString("Game/Cheats/Hobbies/Fishing/") + item.c_str(), [item] {
            Collectibles* live = Collectibles::GetInstance();
            const Collection collection = live ? live->GetCollection(Symbol(HOBBY_FISHING)) : Collection();
            if (const ObjectType* type = UnlocksItemType(collection, item))
                live->ItemCollected(Symbol(HOBBY_FISHING), type, Collectibles::FOUND_IN_PLAY);
        });
    });
}

// Does for all collections what AddCheatFish does for fishing, with one folder per collection id.
void AddCollectionItemsToFind()
{
    DebugMenu::Remove("Game/Cheats/Collections/Add");
    const Collectibles* collectibles = Collectibles::GetInstance();
    if (!collectibles)
        return;
    for (const Collection& collection : collectibles->GetAllCollections()) {
        const Symbol hobby = collection.GetHobby();
        const CString folder = Format(CString("Game/Cheats/Collections/Find Item/{0}/"), collection.GetID());
        // The outer lambda may hold `folder` by reference because it runs during this call. The
        // inner one is stored in the menu and so copies the hobby and the item.
        UnlocksForEachSetItem(collection, [&folder, hobby](const Symbol& item) {
            UnlocksAdd(folder + item.c_str(), [hobby, item] {
                Collectibles* live = Collectibles::GetInstance();
                // Looked up by hobby and not by the collection's id, which serves only as the
                // folder name.
                const Collection current = live ? live->GetCollection(hobby) : Collection();
                if (const ObjectType* type = UnlocksItemType(current, item))
                    live->ItemCollected(hobby, type, Collectibles::FOUND_IN_PLAY);
            });
        });
    }
}

void AddShowHobbyLevelUp(SceneGame& scene)
{
    DebugMenu::Remove("Game/UI/Notifications/Hobby levelup/Add");
    const CareerFactory* careers = CareerFactory::GetInstance();
    const std::weak_ptr<SceneGame* const> handle = scene.GetCheatHandle();
    for (const LevelUpHobby& row : kLevelUpHobbies) {
        // One missing hobby is logged and skipped, so the remaining rows still get their entries.
        const Career* hobby = careers ? careers->GetHobby(Symbol(row.m_Id)) : nullptr;
        if (!hobby) {
            log::info.GetStream() << "Cheats: no hobby " << row.m_Id << "\n";
            continue;
        }
        // Level indexes start at 0, which is not reached by a level-up, so the loop begins at 1.
        // The label adds one: with five levels the items read "Level 2" to "Level 5" and pass 1 to
        // 4.
        for (int level = 1; level < hobby->GetLevelCount(); ++level)
            UnlocksAdd(Format(CString("Game/UI/Notifications/Hobby levelup/{0}/Level {1}"), CString(row.m_Label),
                              level + 1),
                       [handle, id = Symbol(row.m_Id), level] {
                           if (const auto live = handle.lock())
                               ShowHobbyLevelUp(**live, id, level);
                       });
    }
}

// Shows the promotion dialog as a preview; no call here sets the hobby level in the player's
// record.
void ShowHobbyLevelUp(SceneGame& scene, const Symbol& hobbyId, int level)
{
    const CareerFactory* careers = CareerFactory::GetInstance();
    const Career* hobby = careers ? careers->GetHobby(hobbyId) : nullptr;
    if (!hobby)
        return;
    // The highest level has no next one to announce, so it takes the layout without that part:
    // with five levels, index 4 uses it and 1 to 3 use the other.
    const CString layout = level == hobby->GetLevelCount() - 1 ? hobby->GetPromotionLayoutWithUnlock()
                                                               : hobby->GetPromotionLayoutWithUnlockAndNext();
    // Null when the layout cannot be created as a CareerPromotionDialog; then nothing is shown.
    const auto dialog = UILayoutFactory::CreateLayoutOfType<CareerPromotionDialog>(layout);
    if (!dialog)
        return;
    const std::shared_ptr<ZebRecord> player = scene.GetPlayerZebRecord();
    // The shared pointer above keeps the record alive during this call, since Setup receives only
    // the bare pointer.
    dialog->Setup(hobby, level, player.get());
    Application* application = Application::Get();
    // The dialog is handed over only after Setup, so that the director does not receive an
    // unfilled one.
    if (NotificationDirector* director = application ? application->GetNotificationDirector().get() : nullptr)
        director->AddNotification(dialog);
}

} // namespace qf::app
