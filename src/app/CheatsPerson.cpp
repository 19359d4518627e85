// The cheats on the people of the scene: "Game/Cheats/NPCs" with entries
// for everybody and a submenu per controllable person (filled lazily), the
// data-update refresh, and the autonomy submenus under "Game/AI". Entries
// hold people by id and look them up when chosen; a person that is not in
// the scene then gets nothing (logged).
#include "app/SceneGame.h"

#include "app/AppEngine.h"
#include "app/Cheats.h"
#include "goals/Hobby.h"
#include "game/Time.h"
#include "maz/MAZDescription.h"
#include "notifications/ui/GameLayer.h"
#include "people/live/AutonomyData.h"
#include "people/live/ZebObject.h"
#include "qf/Format.h"
#include "qf/LogBuffer.h"
#include "qf/debug/DebugMenu.h"
#include "savegame/Career.h"
#include "savegame/CareerFactory.h"
#include "savegame/Motive.h"
#include "savegame/ObjectFactory.h"
#include "savegame/SaveGame.h"
#include "savegame/TraitData.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/GameUIEvents.h"
#include "ui/StringHelper.h"
#include "world/live/MapObject.h"
#include "worldgrid/Tile.h"

#include <functional>
#include <utility>

namespace qf::app {
namespace {

using debug::DebugMenu;
using SceneHandle = std::weak_ptr<SceneGame* const>;

// RefreshNPCCheats builds its people entries under this path and ClearNPCCheats removes them by
// it, so a people entry placed elsewhere would survive a refresh. The Add functions get the path
// as part of the prefix handed to them and must stay below it for the same reason.
constexpr const char kNPCCheats[] = "Game/Cheats/NPCs";

// One row serves two menus: the one for everybody, which uses all rows, and the one per person,
// which leaves out rows with m_AllOnly set. The strings are literals, so the entries can keep the
// bare pointers for as long as they like.
struct RelationshipRow {
    const char* m_Label;
    // Symbol text, turned into a Symbol only when the entry is chosen.
    const char* m_State;
    // True only for "Ex", which therefore appears under "All NPCs" but not in a person's "Set
    // Level" folder.
    bool m_AllOnly;
};
constexpr RelationshipRow kRelationships[] = {
    { "Stranger", "RELATIONSHIP_STRANGER", false },    { "Acquaintance", "RELATIONSHIP_ACQUAINTANCE", false },
    { "Friend", "RELATIONSHIP_FRIEND", false },        { "Good Friend", "RELATIONSHIP_GOODFRIEND", false },
    { "Best Friend", "RELATIONSHIP_BESTFRIEND", false }, { "Romance", "RELATIONSHIP_ROMANCE", false },
    { "Date", "RELATIONSHIP_DATE", false },            { "Partner", "RELATIONSHIP_PARTNER", false },
    { "Fiance", "RELATIONSHIP_FIANCEE", false },       { "Spouse", "RELATIONSHIP_SPOUSE", false },
    { "Ex Spouse", "RELATIONSHIP_EXSPOUSE", false },   { "Ex", "RELATIONSHIP_EX", true },
    { "Disliked", "RELATIONSHIP_DISLIKED", false },    { "Enemy", "RELATIONSHIP_ENEMY", false },
    { "Nemesis", "RELATIONSHIP_NEMESIS", false },
};

// Wraps an action so that it runs only while the scene still exists. The entry keeps a weak handle
// and locks it at the moment of choice; once the scene is gone the entry may still be listed, but
// choosing it does nothing.
std::function<void()> PersonOnScene(const SceneHandle& handle, std::function<void(SceneGame&)> action)
{
    // The handle points to a cell holding the scene pointer, hence the double dereference below:
    // the first gives the SceneGame pointer, the second the scene.
    return [handle, action = std::move(action)] {
        if (const auto scene = handle.lock())
            action(**scene);
    };
}

// The parameter type turns a lambda into std::function<void()> here, so callers can pass plain
// lambdas and still reach the action overload of DebugMenu::Add.
void PersonAction(const CString& path, std::function<void()> action)
{
    DebugMenu::Add(path.c_str(), std::move(action));
}

// The slider stores no value of its own here: `get` supplies what is shown and `set` takes what is
// chosen, and both must cope with a scene or record that has gone since registration.
void PersonSlider(const CString& path, std::function<float()> get, std::function<void(float)> set, float lower, float upper)
{
    DebugMenu::Add(path.c_str(), std::move(get), std::move(set), lower, upper);
}

// The person of `id` in the scene; logged when it is not there.
ZebObject* CheatsPersonInScene(SceneGame& scene, const Symbol& id, const char* what)
{
    ZebObject* zeb = scene.GetZeb(id);
    if (!zeb)
        log::info.GetStream() << "Cheats: " << what << ": " << id.c_str() << " is not in the scene\n";
    // Null is passed on after logging, so each caller has to test the result before using it.
    return zeb;
}

// The record of `id` in `save` when chosen; null once it is gone.
std::shared_ptr<ZebRecord> CheatsRecord(const std::shared_ptr<SaveGame>& save, const Symbol& id)
{
    // Looking up by id at each call, instead of keeping the record, lets an entry notice that the
    // person has been removed from the save.
    return save ? save->GetZebRecord(id) : nullptr;
}

// The hobby entry of `hobby` in the record, added when it has none.
Hobby CheatsHobbyEntry(ZebRecord& record, const Symbol& hobby)
{
    // The validity test comes first so that an existing entry keeps its progress; AddHobby runs
    // only for a hobby the record lacks.
    if (!record.GetHobby(hobby).IsValid())
        record.AddHobby(hobby);
    // Fetched again after the possible addition, because the value tested above would still be the
    // invalid one.
    return record.GetHobby(hobby);
}

} // namespace

void SceneGame::ClearNPCCheats()
{
    DebugMenu::Remove(kNPCCheats);
}

// Builds the people menu from nothing. A person's larger submenus start as a single Add entry that
// fills them when chosen, so a refresh also folds submenus filled earlier back to that entry.
void SceneGame::RefreshNPCCheats()
{
    // Must come before the registrations: otherwise people who have left the save would keep their
    // entries, and filled submenus would stand beside their new Add entries.
    ClearNPCCheats();
    // Each lambda copies this weak handle, so the menu does not keep the scene alive.
    const SceneHandle scene = m_CheatHandle;
    const CString root = CString(kNPCCheats) + "/";
    PersonAction(root + "Refresh NPC Cheats", PersonOnScene(scene, [](SceneGame& game) { game.RefreshNPCCheats(); }));
    // No test of m_AllOnly here, so "Ex" is included. The lambda copies the state pointer and not
    // the row reference.
    for (const RelationshipRow& row : kRelationships)
        PersonAction(root + "All NPCs/" + row.m_Label, PersonOnScene(scene, [state = row.m_State](SceneGame& game) {
                   game.SetAllRelationships(Symbol(state));
               }));
    PersonAction(root + "All NPCs/SeaSick", PersonOnScene(scene, [](SceneGame& game) { game.StartSeaSicknessAll(); }));
    PersonAction(root + "All NPCs/Vomit", PersonOnScene(scene, [](SceneGame& game) { game.StartVomitAll(); }));
    // Needs no scene handle, since KillAllZebs finds the scene and the save through the engine
    // when it is chosen.
    PersonAction(root + "All NPCs/Kill", [] { KillAllZebs(); });

    const std::shared_ptr<SaveGame> save = GetSceneSaveGame();
    // Without a save there is no list of people, and only the entries for everybody are
    // registered.
    if (save) {
        for (const Symbol& id : save->GetControllableZebIds()) {
            const std::shared_ptr<ZebRecord> record = save->GetZebRecord(id);
            // The folder is named after the record, so an id without one cannot get a folder and
            // is skipped.
            if (!record)
                continue;
            // Ends in a slash, as the functions below append to it directly: a person named Sam
            // gets "Game/Cheats/NPCs/Sam/". It is copied into the Add entries so that they later
            // fill the same folder.
            const CString prefix = root + StringToCString(record->GetName()) + "/";
            PersonAction(prefix + "Spawn", PersonOnScene(scene, [id](SceneGame& game) { game.SpawnZeb(id); }));
            // The person is looked up at the choice, because someone listed here from the save
            // need not be in the scene then.
            PersonAction(prefix + "Kill", PersonOnScene(scene, [id](SceneGame& game) {
                       if (ZebObject* zeb = CheatsPersonInScene(game, id, "Kill"))
                           game.KillZeb(zeb);
                   }));
            // The label doubles as the rest of the menu path, so its slash makes a "Change Age"
            // folder.
            const std::pair<const char*, Symbol> ages[] = {
                { "Change Age/Infant", MAZDescription::AgeInfant },
                { "Change Age/Toddler", MAZDescription::AgeToddler },
                { "Change Age/Tween", MAZDescription::AgeTween },
                { "Change Age/Adult", MAZDescription::AgeAdult },
            };
            // The init capture copies the age out of the local array, which is gone when the entry
            // is chosen. It also spares capturing the structured binding by plain name, which C++
            // before C++20 does not allow.
            for (const auto& [label, age] : ages)
                PersonAction(prefix + label,
                       PersonOnScene(scene, [id, age = age](SceneGame& game) { ChangeZebAge(game, id, age); }));
            // Only this placeholder is registered now. Choosing it calls the function that adds
            // the real items and takes the placeholder away; traits, motives and careers follow
            // the same pattern.
            PersonAction(prefix + "Relationships/Add",
                   PersonOnScene(scene, [id, prefix](SceneGame& game) { game.AddRelationshipCheats(id, prefix); }));
            PersonAction(prefix + "Trait/Add",
                   PersonOnScene(scene, [id, prefix](SceneGame& game) { game.AddTraitCheats(id, prefix); }));
            PersonAction(prefix + "Motives/Add",
                   PersonOnScene(scene, [id, prefix](SceneGame& game) { game.AddMotiveCheats(id, prefix); }));
            PersonAction(prefix + "Careers/Add",
                   PersonOnScene(scene, [id, prefix](SceneGame& game) { game.AddCareerCheats(id, prefix); }));
            // Unlike the Add entries this one stays after it is chosen, so it can be used again to
            // rebuild the node tree for the person's current model.
            PersonAction(prefix + "Debug M3G",
                   PersonOnScene(scene, [id, prefix](SceneGame& game) { AddDebugM3GCheats(game, id, prefix); }));
        }
    }
    // Lies outside the people folder, so ClearNPCCheats does not touch it. It is registered with
    // or without a save.
    PersonAction(CString("Game/Updates/Refresh"), [] { Time::Get().RefreshDataUpdateCheats(); });
}

// Fills one person's relationship folder. The items go through the scene, which the weak handle
// has to reach each time they are read or chosen.
void SceneGame::AddRelationshipCheats(const Symbol& id, const CString& prefix)
{
    const SceneHandle scene = m_CheatHandle;
    for (const RelationshipRow& row : kRelationships) {
        // Rows meant for everybody only have no item for a single person.
        if (row.m_AllOnly)
            continue;
        PersonAction(prefix + "Relationships/Set Level/" + row.m_Label,
               PersonOnScene(scene, [id, state = row.m_State](SceneGame& game) {
                   game.ChangeRelationshipState(id, Symbol(state));
               }));
    }
    // Both functions lock the handle on each call. With the scene gone the slider reads 0, the
    // middle of its range, and a new value is dropped.
    PersonSlider(
        prefix + "Relationships/Friendship",
        [scene, id] {
            const auto game = scene.lock();
            return game ? (*game)->GetFriendship(id) : 0.0f;
        },
        [scene, id](float value) {
            if (const auto game = scene.lock())
                (*game)->SetFriendship(id, value);
        },
        -180.0f, 180.0f);
    PersonSlider(
        prefix + "Relationships/Romance",
        [scene, id] {
            const auto game = scene.lock();
            return game ? (*game)->GetRomance(id) : 0.0f;
        },
        [scene, id](float value) {
            if (const auto game = scene.lock())
                (*game)->SetRomance(id, value);
        },
        -180.0f, 180.0f);
    // Only the placeholder is removed, not the whole folder, since the items just registered live
    // in that same folder.
    DebugMenu::Remove((prefix + "Relationships/Add").c_str());
    DebugMenu::Refresh();
}

void SceneGame::AddTraitCheats(const Symbol& id, const CString& prefix)
{
    // Here the whole folder can go, because it happens before anything new is registered. That
    // clears the placeholder and any items from an earlier fill together.
    DebugMenu::Remove((prefix + "Trait").c_str());
    const std::shared_ptr<ZebRecord> record = CheatsRecord(GetSceneSaveGame(), id);
    // Both the trait data and the record are needed; if either is missing the folder stays empty.
    if (const TraitData* traits = TraitData::GetInstance(); traits && record)
        traits->SetupDebug(record->GetTraitKeeper(), prefix);
    DebugMenu::Refresh();
}

// Adds one slider per motive. The sliders work on the saved record and not on the person in the
// scene, so they do not need the person to be there.
void SceneGame::AddMotiveCheats(const Symbol& id, const CString& prefix)
{
    DebugMenu::Remove((prefix + "Motives").c_str());
    const std::shared_ptr<SaveGame> save = GetSceneSaveGame();
    const std::shared_ptr<ZebRecord> record = CheatsRecord(save, id);
    // The placeholder is gone by now; it returns when RefreshNPCCheats next finds a record for
    // this person.
    if (!record)
        return;
    for (const Motive* motive : record->GetMotiveKeeper().GetMotives()) {
        if (!motive)
            continue;
        // The sliders keep the id and not the Motive pointer, so they do not depend on this motive
        // object staying alive.
        const Symbol motiveId = motive->GetID();
        // The label is the localized description, so the menu path changes with the language. The
        // id above is what identifies the motive.
        const CString label = StringToCString(StringHelper::GetInstance().GetLocalizedString(motive->GetDescription()));
        // The lambdas hold the save by shared pointer, so it stays alive as long as these entries
        // do, unlike the scene, which is held weakly. The record is still looked up at each call
        // and reads as 0 when missing.
        PersonSlider(
            prefix + "Motives/" + label,
            [save, id, motiveId] {
                const std::shared_ptr<ZebRecord> live = CheatsRecord(save, id);
                return live ? live->GetMotiveLevel(motiveId) : 0.0f;
            },
            [save, id, motiveId](float level) {
                if (const std::shared_ptr<ZebRecord> live = CheatsRecord(save, id))
                    live->SetMotiveLevel(motiveId, level);
            },
            0.0f, 1.0f);
    }
    DebugMenu::Refresh();
}

// Fills the career and hobby items and can be run repeatedly through its own Refresh entry. It is
// worth doing after a career change, since which items appear is decided at this moment.
void SceneGame::AddCareerCheats(const Symbol& id, const CString& prefix)
{
    const SceneHandle scene = m_CheatHandle;
    const std::shared_ptr<SaveGame> save = GetSceneSaveGame();
    const std::shared_ptr<ZebRecord> record = CheatsRecord(save, id);
    // Removed before the first registration, so that items belonging to the previous career do not
    // remain.
    DebugMenu::Remove((prefix + "Careers").c_str());
    // Registered ahead of the early returns, so that a person without a record or a job still has
    // a way to fill the folder later.
    PersonAction(prefix + "Careers/Refresh",
           PersonOnScene(scene, [id, prefix](SceneGame& game) { game.AddCareerCheats(id, prefix); }));
    if (!record)
        return;
    const Career* career = record->GetCareer();
    // A career with the id CAREER_NONE ends the filling, so that person gets neither career nor
    // hobby items, only Refresh. A null career does not end it.
    if (career && career->GetID() == Symbol(CAREER_NONE))
        return;
    // The count is an int shown on a float slider. Setting truncates toward zero, so 2.7 is stored
    // as 2 and 5 days need the slider at its very end.
    PersonSlider(
        prefix + "Careers/Days of work missed",
        [save, id] {
            const std::shared_ptr<ZebRecord> live = CheatsRecord(save, id);
            return live ? float(live->GetCareerDaysMissed()) : 0.0f;
        },
        [save, id](float days) {
            if (const std::shared_ptr<ZebRecord> live = CheatsRecord(save, id))
                live->SetCareerDaysMissed(int(days));
        },
        0.0f, 5.0f);
    // One loop makes both items: +1 goes up a level and -1 goes down. The label is also the text
    // logged when the person is not in the scene.
    for (const auto& [label, change] : { std::pair<const char*, int> { "Careers/Promote", 1 }, { "Careers/Demote", -1 } })
        PersonAction(prefix + label, PersonOnScene(scene, [id, change = change, label = label](SceneGame& game) {
                   if (ZebObject* zeb = CheatsPersonInScene(game, id, label))
                       game.ChangeCareerLevel(zeb, change);
               }));

    const ObjectFactory* objects = ObjectFactory::GetInstance();
    const CareerFactory* careers = CareerFactory::GetInstance();
    // Without an ObjectFactory the type stays null and is handed to GetHobbies as it is.
    const ObjectType* type = objects ? objects->GetObjectType(record->GetObjectType()) : nullptr;
    if (careers) {
        // The hobby entries are listed, not added: a person gets an entry
        // only when one of its items is chosen.
        for (const Career* hobby : careers->GetHobbies(type)) {
            // Copied because the lambdas outlive this loop and should not hold the Career pointer.
            const Symbol hobbyId = hobby->GetID();
            const CString base = prefix + "Careers/Hobbies/" + hobbyId.c_str();
            // Raising the skill goes through the live person, so it needs them in the scene; Reset
            // and Set Level below change the saved record and work without them.
            PersonAction(base + "/Add skill", PersonOnScene(scene, [id, hobbyId](SceneGame& game) {
                       if (ZebObject* zeb = CheatsPersonInScene(game, id, "Add skill"))
                           zeb->HandleHobbySkillIncrease(hobbyId, 1.0f);
                   }));
            // CheatsHobbyEntry adds a missing hobby first, so resetting one the person has not
            // started leaves them with an entry for it.
            PersonAction(base + "/Reset", [save, id, hobbyId] {
                if (const std::shared_ptr<ZebRecord> live = CheatsRecord(save, id))
                    CheatsHobbyEntry(*live, hobbyId).Reset();
            });
            // Levels are shown as they are stored, counted from 0: a hobby with five levels gets
            // "Set Level 0" to "Set Level 4".
            for (int level = 0; level < hobby->GetLevelCount(); ++level)
                PersonAction(Format(CString("{0}Careers/Hobbies/{1}/Set Level {2}"), prefix, hobbyId, level),
                       [save, id, hobbyId, level] {
                           if (const std::shared_ptr<ZebRecord> live = CheatsRecord(save, id))
                               CheatsHobbyEntry(*live, hobbyId).SetLevel(level);
                       });
        }
    }
    // An empty Symbol stands for no current hobby. This path avoids CheatsHobbyEntry, so it adds
    // no hobby entry to the record.
    PersonAction(prefix + "Careers/Hobbies/Clear", [save, id] {
        if (const std::shared_ptr<ZebRecord> live = CheatsRecord(save, id))
            live->SetCurrentHobby(Symbol());
    });
    // The layer is looked up at the choice, and nothing is sent while there is none.
    PersonAction(prefix + "Careers/Hobbies/Refresh UI", [] {
        if (GameLayer* gameLayer = GameLayer::GetInstance())
            gameLayer->SendEventToGameLayers(RefreshEvent(2));
    });
    DebugMenu::Refresh();
}

// Works from the engine instead of a handle, so it can be called without a scene at hand. It does
// nothing unless both the game scene and the save are found.
void KillAllZebs()
{
    IAppEngine* canvas = IAppEngine::GetCanvas();
    // A null canvas is harmless here, because dynamic_cast of a null pointer gives null and the
    // lines below test for that.
    auto* engine = dynamic_cast<AppEngine*>(canvas);
    SceneGame* scene = engine ? engine->GetGameScene() : nullptr;
    const auto save = std::dynamic_pointer_cast<SaveGame>(engine ? engine->GetSaveGame() : nullptr);
    if (!scene || !save)
        return;
    // The loop walks its own copy of the list. Starting at index 1 with a plain comparison also
    // covers an empty list: 1 < 0 is false, and no unsigned subtraction can wrap.
    const auto ids = save->GetControllableZebIds();
    // The first of the list is the one person never killed.
    for (size_t index = 1; index < ids.size(); ++index)
        if (ZebObject* zeb = CheatsPersonInScene(*scene, ids[index], "All NPCs/Kill"))
            scene->KillZeb(zeb);
}

// Uses GetZeb directly, so a person who is not in the scene is passed over without a log line.
void ChangeZebAge(SceneGame& scene, const Symbol& id, const Symbol& age)
{
    if (ZebObject* zeb = scene.GetZeb(id))
        zeb->ForceChangeAge(age);
}

// Registers only the placeholder that later calls AddAutonomyCheatMenu. The arguments come by
// value, as the entry needs its own copies until it is chosen.
void AddAutonomyCheat(CString path, SceneGame& scene, Symbol objectType, CString label, CString key)
{
    const SceneHandle handle = scene.GetCheatHandle();
    PersonAction(Format(CString("{0}/{1}/Add"), path, label), [handle, path, objectType, label, key] {
        if (const auto live = handle.lock())
            AddAutonomyCheatMenu(path, **live, objectType, label, key);
    });
}

void AddAutonomyCheatMenu(CString path, SceneGame& scene, Symbol objectType, CString label, CString key)
{
    // The format must match the one in AddAutonomyCheat exactly, or the placeholder would stay
    // beside the new entries.
    DebugMenu::Remove(Format(CString("{0}/{1}/Add"), path, label).c_str());
    const SceneHandle handle = scene.GetCheatHandle();
    // Only groups for the standing posture are listed. Each entry copies its group, since the loop
    // variable is merely a reference into the list.
    for (const AutonomyData::ActionGroup& group :
         AutonomyData::GetInstance().GetActionGroupsForPosture(key.c_str(), Symbol(POSTURE_STANDING)))
        PersonAction(Format(CString("{0}/{1}/{2}"), path, label, group.m_GroupId), [handle, group, objectType] {
            if (const auto live = handle.lock())
                DoAutonomyCheat(**live, group, objectType);
        });
}

// Makes the first person of a type perform one action of the group, at once. The lookups come
// before the interruption so that a missing target leaves the actor undisturbed.
void DoAutonomyCheat(SceneGame& scene, AutonomyData::ActionGroup group, Symbol objectType)
{
    // Null both when there is no object of the type and when the one found is not a ZebObject.
    auto* actor = dynamic_cast<ZebObject*>(scene.FindFirstObjectOfType(objectType));
    if (!actor)
        return;
    MapObject* target = nullptr;
    // An empty Symbol means the group needs no object; target then stays null, which selects the
    // branch without a target below.
    if (group.m_ObjectRequired != Symbol()) {
        target = scene.FindFirstObjectOfType(group.m_ObjectRequired);
        if (!target)
            return;
    }
    // Comes before queueing, so that the new action is not itself interrupted.
    actor->ActuallyInterruptImmediately(0);
    Symbol action;
    Symbol arg1;
    // Fills both symbols by reference. They start empty, so an action that was not set can be told
    // apart below.
    AutonomyData::GetInstance().GetSpecificActionFromGroup(group.m_GroupId, action, arg1);
    if (!target) {
        if (action != Symbol())
            actor->QueueZebAction(action, nullptr, Tile::NotSet, Symbol(), -1);
        return;
    }
    // This action needs a place as well as an object: the chosen interest point is converted to a
    // tile and passed along. Other actions with a target pass Tile::NotSet.
    if (arg1 == Symbol(ARG1POSITION)) {
        const int point = target->GetAppropriateInterestPoint(target->GetPos(), true, actor, nullptr);
        // -1 means no interest point was found, so there is no tile to send the actor to.
        if (point == -1)
            return;
        actor->QueueZebAction(action, target, WorldToTile(target->GetInterestPoint(point)), Symbol(), -1);
        return;
    }
    actor->QueueZebAction(action, target, Tile::NotSet, Symbol(), -1);
}

} // namespace qf::app
