// The game scene's cheat menu: every entry of the developer menu the scene
// offers, registered in one fixed order each time a visit starts, and
// removed again when the scene goes. Entries reach the scene through its
// cheat handle, so one left in a menu after the scene has gone does nothing.
#include "app/SceneGame.h"

#include "app/AppEngine.h"
#include "app/Application.h"
#include "app/Cheats.h"
#include "data/MetascoreData.h"
#include "game/Alarm.h"
#include "game/Time.h"
#include "goals/Collectibles.h"
#include "goals/Competition.h"
#include "goals/live/Competitions.h"
#include "goals/live/TimedEventData.h"
#include "goals/live/WhatsNew.h"
#include "house/live/House.h"
#include "maz/MAZDescription.h"
#include "notifications/ui/NotificationDirector.h"
#include "people/live/DivingHobby.h"
#include "people/live/ZebObject.h"
#include "qf/Format.h"
#include "qf/LogBuffer.h"
#include "qf/Platform.h"
#include "qf/debug/ActionList.h"
#include "qf/debug/DebugMenu.h"
#include "qf/debug/ValueActions.h"
#include "savegame/Career.h"
#include "savegame/CareerFactory.h"
#include "savegame/Inventory.h"
#include "savegame/ObjectFactory.h"
#include "savegame/SaveGame.h"
#include "store/ui/LevelUpMtxOffers.h"
#include "store/ui/MenuMTXCurrencyWidget.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"
#include "ui/StringHelper.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/TimePanel.h"

#include <algorithm>
#include <atomic>
#include <string_view>
#include <utility>

namespace qf::app {
namespace {

using debug::DebugMenu;

// The scene that registered the cheat menu last; its destructor takes the
// menu away, a scene destroyed after another registered leaves it alone.
std::atomic<const SceneGame*> s_CheatMenuOwner { nullptr };

using SceneHandle = std::weak_ptr<SceneGame* const>;

// An action that runs on the scene while it lives and does nothing after.
std::function<void()> MenuOnScene(const SceneHandle& handle, std::function<void(SceneGame&)> action)
{
    // The closure holds a weak handle, so an entry left in the menu never prolongs the life of
    // what the handle refers to. The action is moved in, because the parameter is already this
    // function's own copy.
    return [handle, action = std::move(action)] {
        // The handle shares a pointer to the scene, not the scene itself, hence the two
        // dereferences below. Holding the lock keeps that pointer readable but does not own the
        // scene, so the scene must not be destroyed while an action runs.
        if (const auto scene = handle.lock())
            action(**scene);
    };
}

// Plain literals and the tables' full paths land here; paths put together with + are CStrings and
// take the overload below.
void MenuAction(const char* path, std::function<void()> action)
{
    DebugMenu::Add(path, std::move(action));
}

// The path is often a temporary built in the call itself, so the text behind c_str() is sure to
// last just until that statement ends.
void MenuAction(const CString& path, std::function<void()> action)
{
    DebugMenu::Add(path.c_str(), std::move(action));
}

// A switch over one of the scene's own settings.
void MenuSceneFlag(const char* path, const SceneHandle& handle, bool SceneGame::CheatSettings::*flag)
{
    // The std::function types are spelled out on purpose: a bare lambda returning bool would
    // convert to std::function<float()> just as well, and the types mark this as the switch form
    // of Add. The flag is a pointer to member, so one helper serves all the bool settings of
    // CheatSettings.
    DebugMenu::Add(
        path,
        std::function<bool()>([handle, flag] {
            // With the scene gone the switch reads as off. The && stops before the settings are
            // touched, since .* binds tighter than && and is evaluated only for a live scene.
            const auto scene = handle.lock();
            return scene && (*scene)->GetCheatSettings().*flag;
        }),
        std::function<void(bool)>([handle, flag](bool on) {
            // Switching the entry after the scene has gone changes nothing, and the getter goes on
            // answering false.
            if (const auto scene = handle.lock())
                (*scene)->GetCheatSettings().*flag = on;
        }));
}

// A slider over an integer value: the setter receives the float truncated.
void MenuNumber(const char* path, std::function<int()> get, std::function<void(int)> set, int lower, int upper)
{
    // The menu works in floats, so both directions convert: a stored 7 is shown as 7.0, and a
    // slider at 7.9 sets 7, at -0.5 sets 0. The bounds are handed to the menu and not checked
    // here, so a setter must cope with whatever value the menu sends. The ranges used in this menu
    // are far below the point where a float stops holding whole numbers exactly.
    DebugMenu::Add(
        path, std::function<float()>([get = std::move(get)] { return float(get()); }),
        std::function<void(float)>([set = std::move(set)](float value) { set(int(value)); }), float(lower),
        float(upper));
}

// Used for labels while the menu is being built, so an entry keeps the text of the language in
// force at that moment until the menu is registered again.
CString CheatMenuLocalized(const Symbol& id)
{
    return StringToCString(StringHelper::GetInstance().GetLocalizedString(id));
}

// The game's own store link for `page` ("store/specials" ...).
String CheatMenuStoreLink(const char* page)
{
    // The page is appended as it stands. The prefix already ends in a slash, so a page must not
    // begin with one. Wrapping the prefix in a CString is what makes + join text, as two plain
    // character pointers cannot be added.
    return StringFromCString(CString("zebtown://x/tolvaneplay/") + page);
}

// The folders that the menu's "Add" and refresh entries fill, all of them
// the menu's own.
constexpr const char* kCheatMenuFilledFolders[] = {
    "Game/Cheats",        "Game/House templates", "Game/Townmap meshes",        "Game/Tutorials",
    "Game/AI",            "Game/UI/Collections",  "Game/UI/Notifications/Hobby levelup",
};

// The registry's paths of entries (no folders), sorted.
std::vector<CString> CheatMenuRegisteredPaths()
{
    // InitCheatMenu calls this twice, before and after registering, and takes the difference as
    // the list of entries to remove later. The paths are gathered into a vector of their own, so
    // the list stays usable while the registry changes.
    std::vector<CString> paths;
    // With the menu disabled both snapshots come out empty, so no path is recorded for removal.
    if (!DebugMenu::IsEnabled())
        return paths;
    // An entry without an action, or whose action cannot be run, counts as a folder and is left
    // out.
    for (const debug::NamedAction& entry : debug::ActionList::GetActionList().GetEntries())
        if (entry.action && entry.action->Actionable())
            paths.push_back(entry.name);
    // The caller looks paths up with binary_search, which needs this order.
    std::sort(paths.begin(), paths.end());
    return paths;
}

} // namespace

// Everything registered here lies between two snapshots of the registry, and the paths found only
// in the second end up in m_CheatMenuPaths for RemoveCheatMenu. Values read on the way, such as
// the top level, the time ratio and the localized labels, stay fixed until the next call. Entries
// that act on the scene capture its handle, not this.
void SceneGame::InitCheatMenu()
{
    // Ownership passes to the newest scene at once. If scene A registers, then scene B, and A is
    // destroyed last, A finds B's address here and leaves the menu standing.
    s_CheatMenuOwner.store(this);
    // Must stay ahead of the first registration below: a path already in this list is not recorded
    // as the menu's own at the end.
    const std::vector<CString> before = CheatMenuRegisteredPaths();
    // A copy of the weak handle, which the entries copy in turn, so none of them refers to the
    // member or to this local variable.
    const SceneHandle scene = m_CheatHandle;
    // The closures below share ownership of this save, so it lives at least as long as the entries
    // that captured it. It may be null, so each closure that calls a method on it tests it first.
    const std::shared_ptr<SaveGame> save = GetSceneSaveGame();
    // Kept as a raw pointer by the motive switch, and the address of its m_HideObjects field is
    // given to the menu further down. The engine therefore has to outlive both entries. Without an
    // engine these two are not registered.
    AppEngine* engine = GetEngine();

    // Time, currencies and progress.
    MenuAction("Skip past time layer", [] { Time::Get().SkipTimeLayer(); });
    // A label with a number, reused by most tables below. The number is in minutes only for the
    // two time tables; elsewhere it is an amount, a percentage, a camera mode or a map node kind,
    // whatever the field is called.
    struct Step {
        const char* m_Label;
        int m_Minutes;
    };
    // The numbers are minutes, so seven days is 7 x 24 x 60 = 10080. The rows are registered in
    // the order written, which is not by size.
    static constexpr Step kTimeSteps[] = {
        { "+1 hour", 60 },        { "+3 hours", 180 },  { "+6 hours", 360 },    { "+24 hours", 1440 },
        { "+7 days", 10080 },     { "+1 minute", 1 },   { "+5 minutes", 5 },    { "+10 minutes", 10 },
        { "+30 minutes", 30 },
    };
    // Ends in a slash so that a label can be appended directly. Being a CString, it also makes the
    // + with a plain label a concatenation.
    const CString timePrefix("Game/Cheats/Time-on-next-abstract-update/");
    for (const Step& step : kTimeSteps)
        MenuAction(timePrefix + step.m_Label,
               [save, minutes = step.m_Minutes] { CheatAdjustServerTimeOffsetIncrement(save, minutes); });
    // This is not an entry but a call that runs each time the menu is registered, with whatever
    // save the scene has, null included.
    CheatRefreshServerTimeOffset(save);
    MenuAction(timePrefix + "Reset time offset", [save] { CheatResetServerTimeOffset(save); });
    MenuAction(timePrefix + "Reset", [save] { CheatResetTimeOffsetIncrement(save); });
    // The fields after the label stand in the order AdvanceToDate takes them, so a row reads year,
    // month, day, hour, minute, second. The rows are filled by position, so reordering the fields
    // would silently change the dates.
    struct Date {
        const char* m_Label;
        int m_Year, m_Month, m_Day, m_Hour, m_Minute, m_Second;
    };
    // Each target lies one second past a full hour, not exactly on it.
    static constexpr Date kDates[] = {
        { "Forward time to Salon Pack 1 unlock", 2012, 8, 15, 10, 0, 1 },
        { "Forward time to Salon Pack 2 unlock", 2012, 8, 29, 10, 0, 1 },
        { "Forward time to Start of School Challenge", 2012, 10, 4, 0, 0, 1 },
        { "Forward time to End of School Challenge", 2012, 10, 16, 0, 0, 1 },
    };
    // The loop variable is a reference, but the closure captures the Date by value, so it holds
    // its own copy of the row.
    for (const Date& date : kDates)
        MenuAction(timePrefix + date.m_Label, [save, date] {
            AdvanceToDate(save, date.m_Year, date.m_Month, date.m_Day, date.m_Hour, date.m_Minute, date.m_Second);
        });
    // Event data supply only a day, so the time is fixed at 00:01:01, just after the day has
    // begun. Both event folders below share this callback.
    const TimedEventData::DateCallback toDate = [save](int year, int month, int day) {
        AdvanceToDate(save, year, month, day, 0, 1, 1);
    };
    // Used directly for the two calls made during registration, here and after the competitions,
    // and both are skipped when it is null. The "Add" entry below looks the instance up again
    // instead.
    TimedEventData* events = TimedEventData::Get();
    if (events)
        events->AddDataTimeCheats(timePrefix + "Forward time to event (from data)/", toDate);
    // Lists the save's events only when chosen. Entries made that late miss the second snapshot
    // and so are not in m_CheatMenuPaths; they go because their path lies under "Game/Cheats", one
    // of the folders RemoveCheatMenu takes out whole. A new "Add" entry elsewhere needs its folder
    // in kCheatMenuFilledFolders.
    MenuAction(timePrefix + "Forward time to event (from save)/Add", [timePrefix, toDate] {
        if (TimedEventData* live = TimedEventData::Get())
            live->AddSavedTimeCheats(timePrefix + "Forward time to event (from save)/", toDate);
    });

    // Amounts of money here, negative to take away. The largest, 100,000,000, fits an int with
    // room to spare, but many presses in a row add up in the save.
    static constexpr Step kMoney[] = {
        { "+ 1000", 1000 },   { "- 1000", -1000 },          { "+ 100000", 100000 },        { "+ 10000", 10000 },
        { "- 10000", -10000 }, { "+ 100 million", 100000000 }, { "- 100 million", -100000000 },
    };
    for (const Step& step : kMoney)
        MenuAction(CString("Game/Cheats/Money/") + step.m_Label, [save, delta = step.m_Minutes] {
            if (save)
                save->AdjustMoneyNoTelemetry(delta);
        });
    // Experience steps go upwards only, each ten times the one before, with no negative rows as
    // money and town value have.
    static constexpr Step kXP[] = {
        { "+ 1", 1 },           { "+ 10", 10 },           { "+ 100", 100 },
        { "+ 1,000", 1000 },    { "+ 10,000", 10000 },    { "+ 100,000", 100000 },
        { "+ 1,000,000", 1000000 }, { "+ 10,000,000", 10000000 }, { "+ 100,000,000", 100000000 },
    };
    // These go through the scene and so stop working with it, while the money entries act on the
    // save they hold.
    for (const Step& step : kXP)
        MenuAction(CString("Game/Cheats/Metascore/") + step.m_Label,
               MenuOnScene(scene, [amount = step.m_Minutes](SceneGame& game) { game.DebugAdjustPlayerXP(amount); }));
    // The top level is read once, here. Without the metascore data it falls back to 1, which
    // leaves the slider below the single value 1.
    const MetascoreData* metascore = MetascoreData::GetInstance();
    const int maxLevel = metascore ? int(metascore->GetMaxLevel()) : 1;
    // Without a save the getter answers 0, which is below the slider's own lower bound of 1.
    MenuNumber(
        "Game/Cheats/Metascore/Level", [save] { return save ? save->GetMetascoreLevel() : 0; },
        [save](int level) {
            if (save)
                save->SetMetascoreLevel(level);
        },
        1, maxLevel);
    MenuAction("Game/Cheats/Metascore/Trigger Level Up", [save] {
        if (save)
            save->GetProgress().DEBUG_SetLevelledUp(true);
    });
    // Nine steps up and the same nine down, from 1 to 100 million, so any change can be undone by
    // its opposite row.
    static constexpr Step kTownValue[] = {
        { "+ 1", 1 },
        { "+ 10", 10 },
        { "+ 100", 100 },
        { "+ 1000", 1000 },
        { "+ 10000", 10000 },
        { "+ 100000", 100000 },
        { "+ 1 million", 1000000 },
        { "+ 10 million", 10000000 },
        { "+ 100 million", 100000000 },
        { "- 1", -1 },
        { "- 10", -10 },
        { "- 100", -100 },
        { "- 1000", -1000 },
        { "- 10000", -10000 },
        { "- 100000", -100000 },
        { "- 1 million", -1000000 },
        { "- 10 million", -10000000 },
        { "- 100 million", -100000000 },
    };
    for (const Step& step : kTownValue)
        MenuAction(CString("Game/Cheats/Town Value/") + step.m_Label,
               MenuOnScene(scene, [amount = step.m_Minutes](SceneGame& game) { game.DebugAdjustTownValue(amount); }));
    MenuNumber(
        "Game/Cheats/Lifestyle", [save] { return save ? save->GetLifestylePoints() : 0; },
        [save](int points) {
            if (save)
                save->SetLifestylePoints(points);
        },
        0, 10000);
    // The value is read through the save but written through its progress record.
    MenuNumber(
        "Game/Cheats/Currency 3", [save] { return save ? save->GetCurrency3() : 0; },
        [save](int amount) {
            if (save)
                save->GetProgress().SetCurrency3(amount);
        },
        0, 1000);
    MenuAction("Game/Cheats/Max out and skip tutorial",
           MenuOnScene(scene, [](SceneGame& game) { game.DebugMaxOutAndSkipTutorial(); }));
    // Called between the two snapshots, so that new entries it registers are recorded with the
    // rest. ClearNPCCheats is its counterpart in RemoveCheatMenu.
    RefreshNPCCheats();
    MenuAction("Game/Cheats/Goals/Add", MenuOnScene(scene, [](SceneGame& game) { game.AddGoalCheats(); }));

    // Motives, family and pets.
    static constexpr Step kMotives[] = { { "0%", 0 }, { "50%", 50 }, { "100%", 100 } };
    // The number is a percentage here: the "50%" entry calls CheatMotives(50).
    for (const Step& step : kMotives)
        MenuAction(CString("Game/Cheats/Motives/") + step.m_Label,
               MenuOnScene(scene, [percent = step.m_Minutes](SceneGame& game) { game.CheatMotives(percent); }));
    // While off, every person's motives are held at half the maximum.
    if (engine)
        DebugMenu::Add("Game/Cheats/Motives/Toggle Motives and Buffs",
                       std::function<bool()>([engine] { return engine->IsMotiveDecayEnabled(); }),
                       std::function<void(bool)>([engine](bool on) { engine->SetMotiveDecayEnabled(on); }));
    MenuAction("Game/Cheats/Motives/MEGACUPCAKE", MenuOnScene(scene, [](SceneGame& game) { game.MaxMotivesForAll(); }));
    MenuAction("Game/Cheats/Motives/Inspire all zebs on next load", [save] {
        if (save)
            save->SetInspireAllZebs(true);
    });
    struct Kid {
        const char* m_Path;
        Symbol m_Age;
        bool m_Female;
    };
    // A local table that is gone when this method returns, so the closures copy the age and the
    // sex out of each row. The same holds for the other local tables of Symbols below.
    const Kid kids[] = {
        { "Game/Cheats/Kids/Give Infant/Male", MAZDescription::AgeInfant, false },
        { "Game/Cheats/Kids/Give Infant/Female", MAZDescription::AgeInfant, true },
        { "Game/Cheats/Kids/Give Toddler/Male", MAZDescription::AgeToddler, false },
        { "Game/Cheats/Kids/Give Toddler/Female", MAZDescription::AgeToddler, true },
        { "Game/Cheats/Kids/Give Tween/Male", MAZDescription::AgeTween, false },
        { "Game/Cheats/Kids/Give Tween/Female", MAZDescription::AgeTween, true },
    };
    // Path and values are separate columns that must agree: "Give Toddler/Female" leads to
    // CreateChildZebCheat with AgeToddler and true.
    for (const Kid& kid : kids)
        MenuAction(kid.m_Path, MenuOnScene(scene, [age = kid.m_Age, female = kid.m_Female](SceneGame& game) {
                   game.CreateChildZebCheat(age, female, Symbol(ZEB_PLAYER_CREATED));
               }));
    MenuAction("Game/Cheats/Kids/Give Alien", MenuOnScene(scene, [](SceneGame& game) { game.AddAlien(); }));
    // The type is kept as plain text and becomes a Symbol only when the entry is chosen. That lets
    // the tables be constant expressions, and the closures may hold the bare pointer because
    // string literals last for the whole program.
    struct Pet {
        const char* m_Label;
        const char* m_Type;
    };
    static constexpr Pet kDogs[] = {
        { "German Shepherd", "OBJECT_DOG_GERMAN_SHEP" },
        { "Labrador", "OBJECT_DOG_LABRADOR" },
        { "Golden Retriever", "OBJECT_DOG_GOLDEN_RETRIEVER" },
        { "Greyhound", "OBJECT_DOG_GREYHOUND" },
        { "Robodog", "OBJECT_DOG_ROBOT" },
    };
    for (const Pet& dog : kDogs)
        MenuAction(CString("Game/Cheats/Pets/") + dog.m_Label,
               MenuOnScene(scene, [type = dog.m_Type](SceneGame& game) { game.AddDog(Symbol(), Symbol(type)); }));
    // Cats share the "Game/Cheats/Pets/" folder with the dogs above, so a label must not repeat
    // one of theirs.
    static constexpr Pet kCats[] = {
        { "Maine Coon", "OBJECT_CAT_MAINCOON" }, { "Siamese", "OBJECT_CAT_SIAMESE" },
        { "Shorthair", "OBJECT_CAT_SHORTHAIR" }, { "Bengal", "OBJECT_CAT_BENGAL" },
        { "Toyger", "OBJECT_CAT_TOYGER" },       { "Robocat", "OBJECT_CAT_ROBOT" },
    };
    for (const Pet& cat : kCats)
        MenuAction(CString("Game/Cheats/Pets/") + cat.m_Label,
               MenuOnScene(scene, [type = cat.m_Type](SceneGame& game) { game.AddCat(Symbol(), Symbol(type)); }));
    // Ghosts reuse the Pet rows but are registered under the hobbies, in a folder of their own.
    static constexpr Pet kGhosts[] = {
        { "Pumpkin 1", "OBJECT_GHOST_PUMPKIN_1" }, { "Pumpkin 2", "OBJECT_GHOST_PUMPKIN_2" },
        { "Pumpkin 3", "OBJECT_GHOST_PUMPKIN_3" }, { "Bat 1", "OBJECT_GHOST_BAT_1" },
        { "Bat 2", "OBJECT_GHOST_BAT_2" },         { "Bat 3", "OBJECT_GHOST_BAT_3" },
        { "Tribal 1", "OBJECT_GHOST_TRIBAL_1" },   { "Tribal 2", "OBJECT_GHOST_TRIBAL_2" },
        { "Tribal 3", "OBJECT_GHOST_TRIBAL_3" },   { "Witch 1", "OBJECT_GHOST_WITCH_1" },
        { "Witch 2", "OBJECT_GHOST_WITCH_2" },     { "Witch 3", "OBJECT_GHOST_WITCH_3" },
    };
    for (const Pet& ghost : kGhosts)
        MenuAction(CString("Game/Cheats/Hobbies/Ghosts/") + ghost.m_Label,
               MenuOnScene(scene, [type = ghost.m_Type](SceneGame& game) { game.AddGhost(nullptr, Symbol(type)); }));

    // Hobbies, objects and houses.
    MenuSceneFlag("Game/Cheats/Hobbies/Fishing/Force dummy fish", scene, &CheatSettings::m_ForceDoll);
    MenuSceneFlag("Game/Cheats/Hobbies/Fishing/Force normal fish", scene, &CheatSettings::m_ForceNormalFish);
    MenuAction("Game/Cheats/Hobbies/Fishing/Add", [] { AddCheatFish(); });
    // Bound to the same m_ForceDoll flag as the "Force dummy fish" entry above, so switching
    // either one switches both.
    MenuSceneFlag("Game/Cheats/Hobbies/Wood Working/Force doll", scene, &CheatSettings::m_ForceDoll);
    MenuAction("Game/Cheats/Unlocks/Add", MenuOnScene(scene, [](SceneGame& game) { game.DebugAddUnlocks(); }));
    MenuAction("Game/Cheats/Objects/Give 10 birthday cakes", [save] {
        if (save)
            save->GetInventory().AdjustQuantity(Symbol(OBJECT_MEAL_BIRTHDAYCAKE_BAKED), 10);
    });
    // Pairs a label with a method of the scene that takes nothing and returns nothing. A method
    // that needs an argument cannot go into such a table and gets its own closure. The
    // notification and town tables below reuse the type.
    struct Member {
        const char* m_Label;
        void (SceneGame::*m_Operation)();
    };
    static constexpr Member kObjects[] = {
        { "Give All", &SceneGame::GiveAll },
        { "Take All", &SceneGame::RemoveAll },
        { "Give All Objects", &SceneGame::GiveAllObjects },
        { "Take All Objects", &SceneGame::RemoveAllObjects },
        { "Give All Meals", &SceneGame::GiveAllMeals },
        { "Take All Meals", &SceneGame::RemoveAllMeals },
        { "Give All Items", &SceneGame::GiveAllItems },
        { "Take All Items", &SceneGame::RemoveAllItems },
        { "Give All Trophies", &SceneGame::GiveAllTrophies },
        { "Give All Seeds", &SceneGame::GiveAllSeeds },
        { "Remove All Seeds", &SceneGame::RemoveAllSeeds },
        { "Delete Plant Monsters", &SceneGame::DeletePlantMonsters },
    };
    // The brackets around game.*operation are required, since a call binds tighter than .* does.
    for (const Member& member : kObjects)
        MenuAction(CString("Game/Cheats/Objects/") + member.m_Label,
               MenuOnScene(scene, [operation = member.m_Operation](SceneGame& game) { (game.*operation)(); }));
    // World and house are looked up when the entry is chosen, as either may be absent at that
    // moment; then nothing happens.
    MenuAction("Game/Cheats/Houses/Start haunting", MenuOnScene(scene, [](SceneGame& game) {
               if (ZebWorld* world = game.GetZebWorld(); world && world->GetHouse())
                   world->GetHouse()->StartHauntingRightNow();
           }));
    MenuAction("Game/Cheats/Houses/Stop haunting", MenuOnScene(scene, [](SceneGame& game) {
               if (ZebWorld* world = game.GetZebWorld(); world && world->GetHouse())
                   world->GetHouse()->StopHaunting();
           }));
    // This entry and the "Force" entries below write one setting through a static call, this one
    // with a default Symbol and those with an item's id. They need no scene, so they take no
    // handle.
    MenuAction("Game/Cheats/Hobbies/Diving/Enable Random", [] { DivingHobby::SetDebugForceMedal(Symbol()); });
    if (const Collectibles* collectibles = Collectibles::GetInstance()) {
        const Collection diving = collectibles->GetCollection(Symbol(HOBBY_DIVING));
        // With no ids for the diving collection, no "Force" entries are made. The shared pointer
        // keeps the item list alive for the length of the loop.
        if (const std::shared_ptr<const CollectionIds> ids = diving.GetIds()) {
            constexpr std::string_view kDivingPrefix = "STRING_COLLECTIBLE_DIVING_";
            for (const CollectibleItem& item : ids->m_ItemData) {
                std::string_view name(item.Name().c_str());
                // Cuts the common prefix so that the menu shows the distinct part:
                // STRING_COLLECTIBLE_DIVING_PEARL would be listed as "Force PEARL". substr
                // shortens its count to what is there, so a name shorter than the prefix simply
                // fails the comparison and is shown whole.
                if (name.substr(0, kDivingPrefix.size()) == kDivingPrefix)
                    name.remove_prefix(kDivingPrefix.size());
                // The path needs a CString built from pointer and length, because a string_view
                // does not promise a closing zero. The closure keeps the item's id, not the item.
                MenuAction(Format(CString("Game/Cheats/Hobbies/Diving/Force {0}"), CString(name.data(), name.size())),
                       [id = item.GetID()] { DivingHobby::SetDebugForceMedal(id); });
            }
        }
    }

    // Careers.
    if (const CareerFactory* careers = CareerFactory::GetInstance()) {
        const ObjectFactory* objects = ObjectFactory::GetInstance();
        // Careers are asked for by object type, here the adult one. Without an object factory the
        // question is put with a null type.
        const ObjectType* adult = objects ? objects->GetObjectType(Symbol(OBJECT_ADULT_ZEB)) : nullptr;
        for (const Career* career : careers->GetCareers(adult)) {
            const CString label = CString("Game/Cheats/Career/") + CheatMenuLocalized(career->GetDescription());
            // The id is copied so that the entries below do not hold on to the career object.
            const Symbol id = career->GetID();
            // A career without a choice of hours gets a single entry and passes -1 as its range,
            // as the "None" entry below also does.
            if (!career->HasOptionalTimeRanges()) {
                MenuAction(label, MenuOnScene(scene, [id](SceneGame& game) { game.SetCareer(id, -1); }));
                continue;
            }
            // Otherwise the career becomes a folder with an entry for each range, and the index
            // goes to SetCareer: three ranges give 0, 1 and 2. A career whose count is 0 gets no
            // entry at all.
            for (int range = 0; range < career->GetOptionalTimeRangeCount(); ++range)
                MenuAction(label + "/" + CheatMenuLocalized(career->GetOptionalTimeRange(range).m_Description),
                       MenuOnScene(scene, [id, range](SceneGame& game) { game.SetCareer(id, range); }));
        }
    }
    // "None" names the careerless state the game itself uses, never an
    // id outside the symbol table.
    MenuAction("Game/Cheats/Career/None",
           MenuOnScene(scene, [](SceneGame& game) { game.SetCareer(Symbol(CAREER_NONE), -1); }));
    // MenuOnScene wraps only actions without a result, so getter and setter lock the handle
    // themselves. The getter needs an answer even when the scene has gone, and gives 0.
    MenuNumber(
        "Game/Cheats/Career/Level",
        [scene] {
            const auto game = scene.lock();
            return game ? (*game)->GetCareerLevel() : 0;
        },
        [scene](int level) {
            if (const auto game = scene.lock())
                (*game)->SetCareerLevel(level);
        },
        0, 9);
    MenuAction("Game/Cheats/Career/Do Work Day", MenuOnScene(scene, [](SceneGame& game) { game.CheatWorkDay(); }));
    MenuAction("Game/Cheats/Career/Go To Work Action", MenuOnScene(scene, [](SceneGame& game) { game.CheatGoToWork(); }));
    MenuAction("Game/Cheats/Career/Check Work requirements (console)",
           MenuOnScene(scene, [](SceneGame& game) { game.CheatCareerPassNextLevelRequirements(); }));
    MenuAction("Game/Cheats/Career/Quit Job", MenuOnScene(scene, [](SceneGame& game) { game.CheatQuitJob(); }));

    // Rendering, logging and the scene.
    if (engine)
        DebugMenu::Add("Game/Debug Render/Hide Objects", &engine->m_HideObjects);
    MenuAction("Game/Logging/Report by context and name", MenuOnScene(scene, [](SceneGame& game) { game.ReportSummary(20); }));
    // The application is fetched when the entry is chosen, not captured, so no pointer to it is
    // kept in the menu. The update previews and "Restore Purchases" do the same.
    MenuAction("Game/Logging/Dump UI", [] {
        if (Application* application = Application::Get())
            application->DebugUIDump();
    });
    // An integer action in place of MenuNumber, so the value never passes through a float. The
    // unique_ptr hands ownership of the action to the menu, and the size may run from 0 to 12.
    DebugMenu::Add("Game/Cheats/Crowd Size",
                   std::make_unique<debug::IntAction>(
                       [scene] {
                           const auto game = scene.lock();
                           return game ? (*game)->GetCheatSettings().m_CrowdSize : 0;
                       },
                       [scene](int size) {
                           if (const auto game = scene.lock())
                               (*game)->GetCheatSettings().m_CrowdSize = size;
                       },
                       0, 12));
    MenuSceneFlag("Game/Cheats/Always ignite when cooking", scene, &CheatSettings::m_AlwaysIgnite);
    MenuAction("Game/Cheats/Cancel current action", MenuOnScene(scene, [](SceneGame& game) {
               if (ZebObject* player = game.GetPlayerZebObject())
                   player->CancelCurrentActionForUI();
           }));
    MenuSceneFlag("Game/Scene/Scene Edit", scene, &CheatSettings::m_SceneEdit);
    MenuSceneFlag("Game/Scene/Scene Paused", scene, &CheatSettings::m_ScenePaused);
    // The ratio in force now, whatever the tuning says later.
    const int ratio = Tweaks::GAME_TIME_RATIO;
    // Game minutes, with whole paths as labels, so nothing is put in front of them. They move the
    // game's time through the scene, unlike the server time steps at the top, which work on the
    // save.
    static constexpr Step kAdvance[] = {
        { "Game/Scene/Time/Advance 1 minute", 1 },  { "Game/Scene/Time/Advance 5 minutes", 5 },
        { "Game/Scene/Time/Advance 1 hour", 60 },   { "Game/Scene/Time/Advance 6 hours", 360 },
        { "Game/Scene/Time/Advance 1 day", 1440 },
    };
    // The product is worked out while registering. With a ratio of 4, for example, "Advance 1
    // hour" would call AdvanceGameTimeCheat(60 x 4), that is 240.
    for (const Step& step : kAdvance)
        MenuAction(step.m_Label, MenuOnScene(scene, [units = step.m_Minutes * ratio](SceneGame& game) {
                   game.AdvanceGameTimeCheat(units);
               }));
    MenuAction("Game/Scene/Time/Skip To Next Morning", MenuOnScene(scene, [](SceneGame& game) { game.SkipToNextMorning(); }));
    // The menu gets the address of a static member, which stays valid when the scene goes. The
    // unlocked items switch at the end of this method is another such static, and neither needs
    // the scene's handle.
    DebugMenu::Add("Game/Scene/Time/Display UTC", &TimePanel::s_DebugShowUTC);
    MenuAction("Game/Scene/Intentional Crash", [] { SimulateCrash(); });
    // Reaches the engine through the scene, not through the pointer captured above, so it does
    // nothing once the scene has gone.
    MenuAction("Game/Saves/Save When Safe", MenuOnScene(scene, [](SceneGame& game) {
               if (AppEngine* owner = game.GetEngine())
                   owner->SaveWhenSafe();
           }));
    // The offset is read and written through static calls on SaveGame, so it belongs to no single
    // save and to no scene.
    MenuNumber(
        "Game/Saves/Version Offset", [] { return SaveGame::GetDebugSavegameVersionOffset(); },
        [](int offset) { SaveGame::SetDebugSavegameVersionOffset(offset); }, -10, 10);

    // Interface previews.
    MenuAction("Game/UI/Toggle HUD", MenuOnScene(scene, [](SceneGame& game) { game.DebugUIToggleHUD(); }));
    struct Shop {
        const char* m_Label;
        Symbol m_Shop;
    };
    const Shop shops[] = {
        { "Game/UI/Shops/Supermarket", Symbol(OBJECT_MM_SUPERMARKET) },
        { "Game/UI/Shops/Hobby Shop", Symbol(OBJECT_MM_HOBBYSHOP) },
        { "Game/UI/Shops/Kids Shop", Symbol(OBJECT_MM_KIDSTORE) },
        { "Game/UI/Shops/Salon", Symbol(OBJECT_MM_SALON) },
        { "Game/UI/Shops/Costume Store", Symbol(OBJECT_MM_COSTUMESTORE) },
    };
    for (const Shop& shop : shops)
        MenuAction(shop.m_Label, MenuOnScene(scene, [id = shop.m_Shop](SceneGame& game) { game.OpenShopHUD(id); }));
    // The car yard and the pet shop are opened by methods of their own, so they cannot be rows of
    // the table above, which feeds OpenShopHUD.
    MenuAction("Game/UI/Shops/Caryard", MenuOnScene(scene, [](SceneGame& game) { game.OpenShopCaryard(); }));
    MenuAction("Game/UI/Shops/Pet Shop", MenuOnScene(scene, [](SceneGame& game) { game.OpenShopPetstore(); }));
    MenuAction("Game/UI/Shops/MAZ", MenuOnScene(scene, [](SceneGame& game) { game.OpenShopHUD(Symbol(SHOP_MAZ)); }));
    MenuAction("Game/UI/Spam Speech", MenuOnScene(scene, [](SceneGame& game) { game.DebugSpamSpeechBubbles(); }));
    // The two update previews call the application's event handler directly and differ only in the
    // event number, 60 here and 61 below.
    MenuAction("Game/UI/Show recommended update", [] {
        if (Application* application = Application::Get())
            application->OnZORBEvent(60, -1, nullptr);
    });
    MenuAction("Game/UI/Show required update", [] {
        if (Application* application = Application::Get())
            application->OnZORBEvent(61, -1, nullptr);
    });
    MenuAction("Game/UI/Show Propose Menu", MenuOnScene(scene, [](SceneGame& game) { game.DebugUIShowProposeMenu(); }));
    WhatsNew* whatsNew = WhatsNew::GetInstance();
    MenuAction("Game/UI/Notifications/What's New", [whatsNew] {
        // The pointer was taken at registration, so it is compared with the current instance
        // before use. The comparison does not dereference it, so an instance replaced since then
        // is left alone, and the entry stays idle until the menu is registered again.
        if (whatsNew && whatsNew == WhatsNew::GetInstance())
            whatsNew->ShowNotification();
    });
    // Here m_Label is the whole path, while in kObjects it is only the last part of one.
    static constexpr Member kNotices[] = {
        { "Game/UI/Notifications/Welcome Back", &SceneGame::DebugUIShowWelcomeBack },
        { "Game/UI/Notifications/Town Value Milestone", &SceneGame::DebugUIShowTownValueReward },
        { "Game/UI/Notifications/Level Up", &SceneGame::DebugUIShowLevelUp },
        { "Game/UI/Notifications/Daily Reward", &SceneGame::DebugUIShowDailyReward },
        { "Game/UI/Notifications/Cloudsave Update", &SceneGame::DebugUIShowCloudsaveUpdate },
    };
    for (const Member& notice : kNotices)
        MenuAction(notice.m_Label, MenuOnScene(scene, [operation = notice.m_Operation](SceneGame& game) { (game.*operation)(); }));
    MenuAction("Game/UI/Notifications/Relationship Milestone/Acquaintance", MenuOnScene(scene, [](SceneGame& game) {
               game.DebugUIShowRelMilestone(Symbol("RELATIONSHIP_ACQUAINTANCE"));
           }));
    MenuAction("Game/UI/Notifications/Relationship Milestone/Enemy", MenuOnScene(scene, [](SceneGame& game) {
               game.DebugUIShowRelMilestone(Symbol("RELATIONSHIP_ENEMY"));
           }));
    // Passes the id of an action, where the two entries above name a relationship.
    MenuAction("Game/UI/Notifications/Relationship Milestone/Move In", MenuOnScene(scene, [](SceneGame& game) {
               game.DebugUIShowRelMilestone(Symbol(ACTION_ASKTOMOVEIN));
           }));
    struct Tutorial {
        const char* m_Label;
        Symbol m_Dialog;
    };
    const Tutorial tutorials[] = {
        { "Game/UI/Notifications/Cupcake Tute", Symbol(TUTE_DIALOG_CUPCAKE) },
        { "Game/UI/Notifications/Camera Tute", Symbol(TUTE_DIALOG_CAMERA) },
        { "Game/UI/Notifications/Needs Tute", Symbol(TUTE_DIALOG_NEEDS) },
        { "Game/UI/Notifications/ZebTracker Tute", Symbol(TUTE_DIALOG_ZEBTRACKER) },
    };
    for (const Tutorial& tutorial : tutorials)
        MenuAction(tutorial.m_Label, MenuOnScene(scene, [dialog = tutorial.m_Dialog](SceneGame& game) {
                   game.DebugUIShowTutorialDialog(dialog);
               }));
    MenuAction("Game/UI/Notifications/Career Promotion",
           MenuOnScene(scene, [](SceneGame& game) { game.DebugUIShowCareerPromotionDialog(); }));
    MenuAction("Game/UI/Notifications/Hobby levelup/Add", MenuOnScene(scene, [](SceneGame& game) { AddShowHobbyLevelUp(game); }));
    MenuAction("Game/UI/Notifications/Go to work reminder",
           MenuOnScene(scene, [](SceneGame& game) { game.DebugUIShowGoToWorkDialog(); }));
    // The folder is written here with a closing slash and again, without one, in
    // kCheatMenuFilledFolders. Change both together, or what this entry adds will outlast the
    // scene.
    MenuAction("Game/UI/Collections/Add", [] {
        if (Collectibles* collectibles = Collectibles::GetInstance())
            collectibles->AddCheats("Game/UI/Collections/");
    });
    // Captured once as a raw pointer and tested only for null, so the instance has to live as long
    // as these entries.
    LevelUpMtxOffers* offers = LevelUpMtxOffers::GetInstance();
    for (const int level : { 2, 5, 10, 20, 40 })
        MenuAction(Format(CString("Game/UI/Notifications/MTX/Level Up To Level {0}"), level), [offers, level] {
            if (offers)
                offers->OnLevelUp(level);
        });
    // Used only to list the competitions while registering. The entries that act on Competitions
    // fetch the instance again when chosen and do nothing if there is none.
    Competitions* competitions = Competitions::GetInstance();
    const CString competitionPrefix("Game/UI/Notifications/Competition/");
    MenuAction(competitionPrefix + "End Current", [] {
        if (Competitions* live = Competitions::GetInstance())
            live->Debug_EndCompetition();
    });
    MenuAction(competitionPrefix + "Schedule Random", [] {
        if (Competitions* live = Competitions::GetInstance())
            live->Debug_ScheduleCompetitionForNow(Symbol());
    });
    // Without an instance the folder holds just the two general entries above.
    if (competitions) {
        for (const Competition& competition : competitions->GetCompetitions()) {
            // The id is copied out, so the closures do not refer to the Competition they were made
            // from. It also names the folder that holds the four entries below.
            const Symbol id = competition.m_ID;
            const CString base = competitionPrefix + id.c_str();
            MenuAction(base + "/Schedule", [id] {
                if (Competitions* live = Competitions::GetInstance())
                    live->Debug_ScheduleCompetitionForNow(id);
            });
            // This and the next two entries go to the scene's notification director and leave
            // Competitions alone, so a dialog can be previewed without scheduling anything.
            MenuAction(base + "/Start", MenuOnScene(scene, [id](SceneGame& game) {
                       if (NotificationDirector* director = game.GetNotificationDirector())
                           director->AddCompetitionStartDialog(id);
                   }));
            MenuAction(base + "/In Progress", MenuOnScene(scene, [id](SceneGame& game) {
                       if (NotificationDirector* director = game.GetNotificationDirector())
                           director->AddCompetitionInProgressDialog(id);
                   }));
            // The result is made up on the spot from the id and a 0; it is not read from a
            // competition that took place.
            MenuAction(base + "/Result", MenuOnScene(scene, [id](SceneGame& game) {
                       if (NotificationDirector* director = game.GetNotificationDirector())
                           director->AddCompetitionCompleteDialog(CompetitionResult { id, 0 });
                   }));
        }
    }
    MenuAction("Game/Cheats/Collections/Add", [] { AddCollectionItemsToFind(); });
    if (events)
        events->AddNotificationCheats("Game/UI/Events/");

    // Camera, travel, AI, town, data and store.
    MenuAction("Game/Camera/Toggle boom spline", MenuOnScene(scene, [](SceneGame& game) {
               if (ZebWorld* world = game.GetZebWorld())
                   world->DebugToggleMode();
           }));
    MenuAction("Game/Camera/Toggle one control at a time", MenuOnScene(scene, [](SceneGame& game) {
               if (ZebWorld* world = game.GetZebWorld())
                   world->DebugToggleState();
           }));
    // The number is a camera mode from 0 to 3 and goes to SetCameraMode as it is, so rows may be
    // moved but not renumbered.
    static constexpr Step kCameraModes[] = {
        { "Game/Camera/Freeflow mode", 0 },
        { "Game/Camera/Independent mode", 1 },
        { "Game/Camera/Remove fingers mode (Enable pitch control)", 2 },
        { "Game/Camera/Zoom Slider mode", 3 },
    };
    for (const Step& mode : kCameraModes)
        MenuAction(mode.m_Label, MenuOnScene(scene, [m = mode.m_Minutes](SceneGame& game) { game.SetCameraMode(m); }));
    MenuAction("Game/Tweaks/Camera reload", MenuOnScene(scene, [](SceneGame& game) { game.ReloadCamera(); }));
    struct Lot {
        const char* m_Label;
        Symbol m_House;
    };
    const Lot lots[] = {
        { "Game/Go to/Lake", Symbol(LAKE) },
        { "Game/Go to/Club", Symbol(CLUB) },
        { "Game/Go to/Bistro", Symbol(BISTRO) },
    };
    for (const Lot& lot : lots)
        MenuAction(lot.m_Label, MenuOnScene(scene, [house = lot.m_House](SceneGame& game) { game.DebugGotoHouse(house); }));
    MenuAction("Game/Go to/Town", MenuOnScene(scene, [](SceneGame& game) { game.GotoMap(); }));
    MenuAction("Game/Go to/Mem Test map",
           MenuOnScene(scene, [](SceneGame& game) { game.DebugGotoHouse(Symbol(HOUSE_MEM_TEST)); }));
    MenuAction("Game/Go to/Action Test map",
           MenuOnScene(scene, [](SceneGame& game) { game.DebugGotoHouse(Symbol(HOUSE_ACTION_TEST)); }));
    // The address of a global flag, so the setting is not tied to one scene and keeps its value
    // from visit to visit.
    DebugMenu::Add("Game/AI/Stationary idle", &g_CheatAIStationaryIdle);
    struct Autonomy {
        Symbol m_Type;
        const char* m_Label;
        const char* m_Key;
    };
    const Autonomy autonomies[] = {
        { Symbol(OBJECT_ABSTRACT_DOG), "Dog autonomy", "autonomy_dog" },
        { Symbol(OBJECT_ABSTRACT_CAT), "Cat autonomy", "autonomy_cat" },
        { Symbol(OBJECT_TODDLER), "Toddler autonomy", "autonomy_toddler" },
        { Symbol(OBJECT_ADULT_ZEB), "Adult autonomy", "autonomy_adult" },
        { Symbol(OBJECT_AUTONOMOUS_ALIEN), "Alien autonomy", "autonomy_alien" },
    };
    // The folder is passed without a closing slash here, unlike the prefixes given to the
    // collection and tutorial helpers. It must match the "Game/AI" in kCheatMenuFilledFolders for
    // the entries to be removed with it.
    for (const Autonomy& autonomy : autonomies)
        AddAutonomyCheat("Game/AI", *this, autonomy.m_Type, autonomy.m_Label, autonomy.m_Key);
    MenuAction("Game/Tutorials/Refresh", [] { RefreshTutorialCheats("Game/Tutorials/"); });
    MenuAction("Game/Skip Remaining Tutorial", MenuOnScene(scene, [](SceneGame& game) { game.FinishTutorial(); }));
    MenuAction("Game/Cancel all notifications", [] { Alarm::CancelAllOutstandingAlarms(); });
    // Whole paths again. The four construction entries lie in "Game/Townmap meshes", the folder
    // that the mesh entries below fill, and are removed together with it.
    static constexpr Member kTown[] = {
        { "Game/Add all zebs", &SceneGame::AddAllZebs },
        { "Game/Add all businesses", &SceneGame::AddAllBusinesses },
        { "Game/Duplicate player house", &SceneGame::DuplicatePlayerHouse },
        { "Game/Townmap meshes/All houses - Begin Construction", &SceneGame::CheatBeginConstructionAllHouses },
        { "Game/Townmap meshes/All houses - Finish Construction", &SceneGame::CheatFinishConstructionAllHouses },
        { "Game/Townmap meshes/All houses - Move in NPC", &SceneGame::CheatMoveInNPCAllHouses },
        { "Game/Townmap meshes/All houses - Demolish", &SceneGame::CheatDemolishAllHouses },
    };
    for (const Member& member : kTown)
        MenuAction(member.m_Label, MenuOnScene(scene, [operation = member.m_Operation](SceneGame& game) { (game.*operation)(); }));
    // The number selects the kind of node and does not follow the order of the rows: empty is 1,
    // building 0, construction 2.
    static constexpr Step kMeshes[] = {
        { "Game/Townmap meshes/BuildNodeEmpty/Add", 1 },
        { "Game/Townmap meshes/BuildNodeBuilding/Add", 0 },
        { "Game/Townmap meshes/BuildNodeConstruction/Add", 2 },
    };
    for (const Step& mesh : kMeshes)
        MenuAction(mesh.m_Label,
               MenuOnScene(scene, [node = mesh.m_Minutes](SceneGame& game) { CheatAddTownmapMesh(game, node); }));
    MenuAction("Game/House templates/Add", MenuOnScene(scene, [](SceneGame& game) { game.AddHouseTemplateCheats(); }));
    MenuAction("Game/Reload Data", [] { ReloadObjects(); });
    // This and the next switch are separate flags, and turning one on does not turn the other off.
    MenuSceneFlag("Game/Ludicrous Speed", scene, &CheatSettings::m_LudicrousSpeed);
    MenuSceneFlag("Game/Slow Speed", scene, &CheatSettings::m_SlowSpeed);
    struct Link {
        const char* m_Label;
        const char* m_Page;
    };
    static constexpr Link kLinks[] = {
        { "Game/MTX/Open Specials MTX Store Via URL", "store/specials" },
        { "Game/MTX/Open Zebcoins MTX Store Via URL", "store/zebcoins" },
        { "Game/MTX/Open Lifepoints MTX Store Via URL", "store/lifepoints" },
    };
    for (const Link& link : kLinks)
        MenuAction(link.m_Label, [page = link.m_Page] {
            // The link is handed to the platform as a launch URL; the store is not opened by a
            // call from here. The captured page is a string literal, so the pointer stays good.
            if (Platform* platform = Platform::GetPlatform())
                platform->SetLaunchURL(CheatMenuStoreLink(page));
        });
    MenuAction("Game/MTX/Restore Purchases", [] {
        if (Application* application = Application::Get())
            application->RestoreMTXPurchases();
    });
    DebugMenu::Add("Game/MTX/ Show unlocked items", &MenuMTXCurrencyWidget::s_MTXUnlocksDebugEnabled);

    // Other parts of the game keep entries under "Game" too: only what
    // this menu added goes with the scene.
    m_CheatMenuPaths.clear();
    // Keeps what is new since the first snapshot: with a and c before and a, b, c and d now, b and
    // d are stored. The list walked here is a temporary, so its strings can be moved out.
    for (CString& path : CheatMenuRegisteredPaths())
        if (!std::binary_search(before.begin(), before.end(), path))
            m_CheatMenuPaths.push_back(std::move(path));
}

// Undoes InitCheatMenu in a fixed order: the NPC entries, then the ownership test, then whole
// folders, then single paths. After a successful run the owner is null, so a second call stops at
// the test.
void SceneGame::RemoveCheatMenu()
{
    // Comes before the ownership test, so it runs even for a scene whose menu another scene has
    // since taken over.
    ClearNPCCheats();
    // compare_exchange_strong needs a variable for the expected value and overwrites it with the
    // current owner on failure, so this cannot be passed directly.
    const SceneGame* self = this;
    // Test and release are one atomic step. With a separate load and store, a scene registering in
    // between would have its fresh ownership wiped.
    if (!s_CheatMenuOwner.compare_exchange_strong(self, nullptr))
        return;
    // The folders the menu's entries fill when chosen, first: each takes
    // most of the menu's own entries in one pass, and the paths left to
    // remove one by one are then mostly gone already.
    for (const char* folder : kCheatMenuFilledFolders)
        DebugMenu::Remove(folder);
    // What still remains by now lies outside the folders, such as the camera and travel entries.
    // Paths that went with a folder are passed on as well, so Remove has to accept a path that is
    // no longer registered.
    for (const CString& path : m_CheatMenuPaths)
        DebugMenu::Remove(path.c_str());
    m_CheatMenuPaths.clear();
}

} // namespace qf::app
