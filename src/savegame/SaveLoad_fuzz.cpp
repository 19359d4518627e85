// Feeds arbitrary bytes to the save game as a save file: as the newest
// generation of the crash-safe save folder and as a confirmed downloaded
// copy, each listed as at start-up; every listed save is read through its
// accessors, changed, saved as a new generation and listed again. The game
// definitions of the published content are loaded once, before any save.
#include "savegame/Career.h"
#include "savegame/GameDefinitions.h"
#include "savegame/HouseRecord.h"
#include "savegame/RelationshipData.h"
#include "savegame/RoomRecord.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "savegame/ZebRelationship.h"
#include "goals/Watcher.h"

#include "FailingFileSystem.h"
#include "FuzzFolder.h"
#include "buildmode/Footprint.h"
#include "definitions/ZebObjectTestSupport.h"
#include "house/PoolRecord.h"
#include "network/s3/SavegameFileInfo.h"
#include "qf/serialization/Array.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "game/TimeValue.h"
#include "store/CurrencyValue.h"
#include "worldgrid/Tile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using qf::app::SaveGame;
using qf::app::SaveGameCloud;

// Takes the sum that ExerciseSaveGame() builds from every getter's result. A store to a volatile
// must really happen, so the optimiser cannot treat the sums as unused and drop getter calls with
// them. Its value means nothing and is not read back here.
volatile int g_SaveLoadSink;

// "/savegames" (through the failing file system, which skips syncs: no
// power is ever cut here) and "/tmp" below the fuzzing process's folder.
class SaveLoadFolders {
public:
    // Runs once per process, through the static in LLVMFuzzerTestOneInput(). The host directories
    // are made before they are mounted, and the mounts exist before the definitions are created,
    // since those are looked up below "/published".
    SaveLoadFolders() : m_Folder("saveload"), m_Root(m_Folder.GetRoot())
    {
        auto posix = std::make_shared<qf::PosixFileSystem>();
        // Only "/savegames" goes through this wrapper. The plain posix object underneath it is
        // mounted directly for "/tmp" and "/published", so anything set on m_Files leaves those
        // two alone.
        m_Files = std::make_shared<zt::FailingFileSystem>(posix);
        m_Files->SkipSyncs(true);
        std::filesystem::create_directories(m_Root + "/savegames");
        std::filesystem::create_directories(m_Root + "/tmp");
        qf::VFS* vfs = qf::VFS::GetVFS();
        vfs->Mount(m_Files, qf::CString((m_Root + "/savegames").c_str()), "/savegames");
        vfs->Mount(posix, qf::CString((m_Root + "/tmp").c_str()), "/tmp");
        // A fuzzing tree builds no content: its definitions stay empty.
        vfs->Mount(posix, ZT_PUBLISHED_CONTENT_DIR, "/published");
        qf::app::CreateGameDefinitions();
    }
    // Empties "/savegames" and builds the save file anew over it.
    void Clear() const
    {
        // With an error_code, remove_all() reports a failure instead of throwing, and the result
        // is dropped. The create_directories() after it has no such argument and does throw if the
        // folder cannot be made.
        std::error_code ignored;
        std::filesystem::remove_all(m_Root + "/savegames", ignored);
        std::filesystem::create_directories(m_Root + "/savegames");
        SaveGame::CleanUpCloudsaveDownloadFiles();
        // The save file is reached through static functions, so what it knew about the previous
        // input's folder would otherwise carry over into this one. It has to be reopened after the
        // folder is emptied, not before. A folder without any save must open too, hence the abort
        // on failure.
        if (!SaveGame::ReopenSafeSaveFile())
            std::abort();
    }

    // The bytes as generation 0 of the save file, with its marker.
    void WriteGeneration(const uint8_t* data, size_t size) const
    {
        // This is the host path behind "/savegames/savegame.ssf". The file is written here
        // directly, past the VFS and the failing file system, so the open save file does not
        // notice it: the caller has to reopen it before listing. The save file is a folder, not a
        // single file, and the trailing slash lets the names below be appended as they are.
        const std::string folder = m_Root + "/savegames/savegame.ssf/";
        std::filesystem::create_directories(folder + "content");
        std::filesystem::create_directories(folder + "success");
        // Content and marker share the number 0, which ties them together. The marker is an empty
        // file that counts by being there; the || writes it only once the content has been written
        // in full.
        if (!zt::FuzzFolder::WriteFile(folder + "content/0", data, size) ||
            !zt::FuzzFolder::WriteFile(folder + "success/0", nullptr, 0))
            std::abort();
    }

    // The bytes as the downloaded copy, confirmed.
    void WriteDownloadedCopy(const uint8_t* data, size_t size) const
    {
        // The confirm file is empty as well, and it is written only after the copy itself
        // succeeded. Both lie beside the "savegame.ssf" folder, not in it, so this makes no
        // generation.
        if (!zt::FuzzFolder::WriteFile(m_Root + "/savegames/downloaded.sb", data, size) ||
            !zt::FuzzFolder::WriteFile(m_Root + "/savegames/downloaded.confirm", nullptr, 0))
            std::abort();
    }

private:
    // Must stay declared before m_Root. Members are initialised in the order of declaration, and
    // m_Root is filled from m_Folder.GetRoot(); swapping the two would call a method on a folder
    // that is not yet constructed.
    zt::FuzzFolder m_Folder;
    std::string m_Root;
    std::shared_ptr<zt::FailingFileSystem> m_Files;
};

// A Zeb record over every element of "zebs": every getter, then a few
// setters, as the game does before it saves.
unsigned ExerciseZebRecords(SaveGame& game)
{
    using qf::app::MAZDescription;
    using qf::app::Symbol;
    unsigned sink = 0;
    const qf::serialization::Array zebs = game.GetRoot().GetArray("zebs");
    for (int index = 0; index < zebs.Size(); ++index) {
        // The record is built straight over the array element, not taken from GetZebRecords() as
        // the relationship and career passes do. Elements are therefore visited by position, even
        // if two of them carry the same id or one carries none.
        qf::app::ZebRecord record(&game, game.GetDatabasePointer(), zebs.GetObject(index));
        sink += unsigned(int(record.GetID())) + unsigned(int(record.GetObjectType()));
        sink += unsigned(int(record.GetHome())) + unsigned(int(record.GetPreviousHome()));
        sink += unsigned(int(record.GetMapLocation())) + unsigned(int(record.GetPreviousLocation()));
        sink += unsigned(int(record.GetActiveAction())) + unsigned(int(record.GetActiveActionArg4()));
        sink += unsigned(record.HasActiveAction()) + unsigned(record.IsPersistentStateValid());
        sink += unsigned(record.GetInspireOnLoadFlag()) + unsigned(record.BuffsEnabled());
        sink += unsigned(record.GetVoice()) + unsigned(record.IsDead());
        sink += unsigned(record.IsInfant()) + unsigned(record.IsToddler()) + unsigned(record.IsTween());
        sink += unsigned(record.IsAdult()) + unsigned(record.IsChild()) + unsigned(record.RequiresBabysitting());
        sink += unsigned(record.IsHuman()) + unsigned(record.IsPoolCleaner()) + unsigned(record.IsPeeCleaner());
        sink += unsigned(record.IsMale()) + unsigned(record.IsPet());
        for (int type : { 0, 1, 2, 3, 7 })
            sink += unsigned(int(record.GetMAZDescription(MAZDescription::Type(type)).GetBaseModel()));
        sink += unsigned(record.HasOutfitChanged()) + unsigned(record.HasAppearanceChanged());
        sink += unsigned(record.GetFirstName().size() + record.GetLastName().size() + record.GetName().size());
        // Floats are compared, never cast to unsigned. Casting a NaN, a negative value such as
        // -5.0f or one beyond the range of unsigned is undefined behaviour, and a damaged save can
        // hold such values. A comparison is defined for all of them; with a NaN it is simply
        // false. The other passes treat their floats the same way.
        sink += unsigned(record.GetMotiveAverage() > 50.0f) + unsigned(record.SpeedMultiplier() > 1.0f);
        sink += unsigned(record.GetMotiveLevel(Symbol(qf::app::MOTIVE_HUNGER)) > 50.0f);
        sink += unsigned(record.GetMotiveDecay(Symbol(qf::app::MOTIVE_HUNGER)) > 1.0f);
        sink += unsigned(record.HasPlatinumMood()) + unsigned(record.PriceModifier(Symbol(), 10.0f) > 10.0f);

        // The order matters: the appearance is cached first, then changed, then compared, and the
        // cache is reset last. Without the cached look, HasAppearanceChanged() would have nothing
        // from before the change to compare with.
        record.CacheAppearance();
        // A local copy: SetPart() alone changes nothing in the record until SetMAZDescription()
        // hands the edited look back under the same type.
        MAZDescription look = record.GetMAZDescription(MAZDescription::Default);
        look.SetPart(MAZDescription::HairType, Symbol("hair_short"), Symbol("hair_black"));
        record.SetMAZDescription(look, MAZDescription::Default);
        sink += unsigned(record.HasAppearanceChanged());
        record.ResetCachedAppearance();
        record.SetMapLocation(Symbol("HOUSE_FUZZ_ELSEWHERE"));
        record.SetInspireOnLoadFlag(true);
        record.SetMotiveLevel(Symbol(qf::app::MOTIVE_HUNGER), 100.0f);
        record.SetMotivesMax();
        record.ResetLastUpdateTime();
        // Comes after the last setter so that one write covers all the changes above. The record
        // is a local of this round of the loop and is gone afterwards.
        record.Save();
    }
    return sink;
}

// A room's and a pool's getters.
unsigned ExerciseRoomAndPool(const qf::app::RoomRecord* room, const qf::app::PoolRecord* pool)
{
    // Either pointer may be null, and the caller passes one of them at a time. A null one adds
    // nothing, so a room or pool that the house could not produce is skipped here and needs no
    // check at the call.
    unsigned sink = 0;
    if (room) {
        const qf::app::Footprint footprint = room->GetFootprint();
        sink += unsigned(footprint.m_X) + unsigned(footprint.m_Z) + unsigned(footprint.m_Floor);
        sink += unsigned(footprint.m_Width) + unsigned(footprint.m_Depth);
        sink += unsigned(int(room->GetWallSurface())) + unsigned(int(room->GetFloorSurface()));
        sink += unsigned(room->CreateGeometry()) + unsigned(room->ShouldPaintWalls());
        sink += unsigned(room->GetRoomMeshes().size());
        for (const qf::app::RoomRecord::MeshWall& wall : room->GetMeshWalls())
            sink += unsigned(wall.m_X1) + unsigned(wall.m_Z2) + unsigned(int(wall.m_UserID));
    }
    if (pool) {
        const qf::app::Footprint footprint = pool->GetFootprint();
        sink += unsigned(footprint.m_X) + unsigned(footprint.m_Width) + unsigned(footprint.m_Floor);
        sink += unsigned(int(pool->GetPoolSurface())) + unsigned(int(pool->GetPaverSurface()));
        sink += unsigned(int(pool->GetPaverWidth())) + unsigned(pool->CreateGeometry());
        sink += unsigned(pool->GetDirtiness() > 0.5f);
    }
    return sink;
}

// A house record over every element of "houses", with its rooms, pools and
// placed objects: every getter, then a few changes written through, as
// build mode makes them before the game saves.
unsigned ExerciseHouseRecords(SaveGame& game)
{
    using qf::app::Symbol;
    using qf::app::Tile;
    unsigned sink = 0;
    const qf::serialization::Array houses = game.GetRoot().GetArray("houses");
    for (int index = 0; index < houses.Size(); ++index) {
        // Everything down to the object loop only reads, and the changes follow at the end, so the
        // getters see this house as the save stored it.
        qf::app::HouseRecord house(houses.GetObject(index));
        sink += unsigned(int(house.GetID())) + unsigned(int(house.GetTownObjectType()));
        sink += unsigned(house.GetTownX() + house.GetTownZ() + house.GetTownRot());
        sink += unsigned(int(house.GetWallSurface())) + unsigned(int(house.GetRoofSurface()));
        sink += unsigned(house.GetMeshName().size() + house.GetSkyDomeName().size());
        sink += unsigned(house.GetBackgroundColour()) + unsigned(int(house.GetAmbientAnimation()));
        sink += unsigned(house.GetFloors()) + unsigned(house.GetLotWidth()) + unsigned(house.GetLotHeight());
        sink += unsigned(house.HasMeshWalls()) + unsigned(house.IsCommunityLot());
        sink += unsigned(house.GetLastUpdateTime()) + unsigned(house.GetPoolCleanerFixApplied());
        sink += unsigned(house.ShouldRelocateCots()) + unsigned(house.GetSurname().size());
        sink += unsigned(house.GetUniqueObjectCount()) + unsigned(house.GetUniqueSurfaceCount());
        sink += unsigned(house.GetHighestPricedObject(Symbol("OBJECT_ABSTRACT_OBJECT")));
        sink += unsigned(house.HasObject(Symbol("OBJECT_ROAD_PATH"))) + unsigned(int(house.GetHouseCar()));
        sink += unsigned(house.GetCarObjectRecord().IsValid());
        sink += unsigned(house.FootpathRequired()) + unsigned(house.TintShouldBeApplied());
        sink += unsigned(house.GetTextureNames().m_Footpath.size());
        sink += unsigned(bool(house.GetRoomAt(Tile(1, 1, 0))));
        sink += unsigned(house.GetObjectAt(Tile(0, 9, 0)).IsValid());
        // Indexes just outside the lists and arrays read nothing.
        sink += unsigned(bool(house.GetRoom(-1))) + unsigned(bool(house.GetPool(house.GetPoolCount())));
        // Objects come back as values with IsValid(), where rooms and pools come back as pointers
        // that can be null. With three objects the valid indexes are 0 to 2 and this asks for 3;
        // with none it asks for 0.
        sink += unsigned(house.GetObject(house.GetObjectCount()).IsValid());
        // The pointer from GetRoom() is a temporary that lives until the end of the full
        // statement, which covers the whole call. Keeping the result of get() in a variable for a
        // later statement would lose that cover. The pool loop relies on the same rule.
        for (int room = 0; room < house.GetRoomCount(); ++room)
            sink += ExerciseRoomAndPool(house.GetRoom(room).get(), nullptr);
        for (int pool = 0; pool < house.GetPoolCount(); ++pool)
            sink += ExerciseRoomAndPool(nullptr, house.GetPool(pool).get());
        for (int object = 0; object < house.GetObjectCount(); ++object) {
            qf::app::ObjectRecord record = house.GetObject(object);
            const Tile tile = record.GetPosition();
            sink += unsigned(int(record.GetType())) + unsigned(tile.m_X + tile.m_Z + tile.m_Floor);
            sink += unsigned(record.GetFacing()) + unsigned(record.GetFacingEnum());
            // The reading loop keeps to GetSaveIDIfExists(). GetSaveID() is called only further
            // down, among the changes, for the added object and for object 0.
            sink += unsigned(record.GetSaveIDIfExists()) + unsigned(record.GetState().IsValid());
            sink += unsigned(record.IsType(Symbol("OBJECT_ABSTRACT_OBJECT")));
        }

        house.SetTownRot(90);
        house.SetRelocateCots(true);
        house.SetLastUpdateTime(1);
        // 450 is one full turn more than 90, so the facing starts outside the range 0 to 359.
        // GetFacingEnum() on the next line then has to turn it into one of its values.
        qf::app::ObjectRecord added = house.AddObject(Symbol("OBJECT_CHAIR_WOOD"), Tile(1, 2, 0), 450);
        sink += unsigned(added.GetSaveID()) + unsigned(added.GetFacingEnum());
        // The count is asked again, not assumed from the add: if the object list of a damaged save
        // did not take the new object, index 0 could still lie outside it.
        if (house.GetObjectCount() > 0)
            sink += unsigned(house.GetObject(0).GetSaveID());
        house.RemoveObject(added);
        const auto room = house.AddRoom(qf::app::Footprint(0, 1, 1, 2, 2), Symbol("SURFACE_FLOOR_OAK"), Symbol());
        // Room 0 is a stored room if the house had one. If it had none, room 0 is the room just
        // added, and the next line then removes that same room a second time. Both cases have to
        // work.
        house.RemoveRoom(house.GetRoom(0));
        house.RemoveRoom(room);
        const auto pool = house.AddPool(qf::app::Footprint(0, 4, 4, 2, 2), 0.5f, Symbol(), Symbol(), Symbol());
        house.RemovePool(pool);
        // Writes back the value just read, so the setter runs while the car stays what the save
        // said.
        house.SetHouseCar(house.GetHouseCar());
    }
    return sink;
}

// Every Zeb's family and relationships: each relationship's state, levels,
// status against the shipped states and commodities, then a new relationship
// toward the next Zeb moved through a state change, and the family tests.
unsigned ExerciseZebRelationships(SaveGame& game)
{
    using qf::app::Symbol;
    using qf::app::ZebRelationship;
    unsigned sink = 0;
    // Can be null, which is why it is tested inside the loop. The relationships themselves are
    // still read then; only the status and the state transition, which need the definitions, are
    // left out.
    const qf::app::RelationshipData* states = qf::app::RelationshipData::m_Instance;
    // A local copy of the list, so the loop's size and indexes stay fixed while the body changes
    // relationships. The records it points to are the game's own.
    const SaveGame::ZebRecordList records = game.GetZebRecords();
    for (size_t index = 0; index < records.size(); ++index) {
        qf::app::ZebRecord& record = *records[index];
        // Taken once, before anything is added. The relationship made further down for this Zeb
        // therefore does not lengthen the loop that reads the stored ones.
        const int count = record.GetRelationshipCount();
        for (int relationshipIndex = 0; relationshipIndex < count; ++relationshipIndex) {
            const ZebRelationship relationship = record.GetRelationshipAtIndex(relationshipIndex);
            sink += unsigned(int(relationship.GetTarget())) + unsigned(int(relationship.GetRelationshipState()));
            sink += unsigned(relationship.GetFriendshipLevel() > 0.0f) + unsigned(relationship.GetRomanceLevel() > 0.0f);
            sink += unsigned(int(relationship.GetDominantCommodity())) + unsigned(int(relationship.GetDescription()));
            sink += unsigned(relationship.IsStateInHistory(Symbol()));
            if (states)
                sink += unsigned(states->GetRelationshipStatus(relationship).GetProgress() > 0.5f) +
                        unsigned(int(states->GetStateTransition(relationship)));
        }
        // Both start as empty symbols and are filled by reference. IsParent() is asked about the
        // first one whether or not a parent was found, so it has to accept an empty id.
        Symbol parent1;
        Symbol parent2;
        record.GetParentIDs(parent1, parent2);
        sink += unsigned(record.IsParent(parent1)) + unsigned(record.GetChildren().size());
        sink += unsigned(record.IsOnlyParent()) + unsigned(record.IsMarried());
        sink += unsigned(record.GetPartnerRelationship().IsValid());
        sink += unsigned(record.HasRelationshipWithState(Symbol(qf::app::RELATIONSHIP_SPOUSE)));
        // The next Zeb, wrapping round at the end: with three records, index 2 picks record 0.
        // With a single record it picks the Zeb itself, so a relationship toward oneself is
        // covered too. The modulo never divides by zero, because the body runs only when there is
        // at least one record.
        const Symbol other = records[(index + 1) % records.size()]->GetID();
        ZebRelationship relationship = record.GetRelationship(other);
        // A finite number far beyond any sensible level. It goes in before the commodity and state
        // changes below, so those run with whatever the setter made of it.
        relationship.SetFriendshipLevel(1e30f);
        relationship.AdjustCommodity(Symbol("COMMODITY_NICE"), 5.0f);
        record.ChangeRelationshipState(other, Symbol(qf::app::RELATIONSHIP_FRIEND));
        sink += unsigned(record.HasRelationship(other));
    }
    return sink;
}

// Every Zeb's career, hobbies, tokens and action log against the shipped
// careers: the stored position read back, a learning action's end that may
// ask for a promotion, the clothing tokens re-checked and the log grown.
unsigned ExerciseZebCareers(SaveGame& game)
{
    using qf::app::Symbol;
    unsigned sink = 0;
    for (const SaveGame::ZebRecordPointer& pointer : game.GetZebRecords()) {
        qf::app::ZebRecord& record = *pointer;
        // Read before the changes below, so the queries that take a career id ask about the career
        // the save stored. It may be empty or unknown to the definitions.
        const Symbol career = record.GetCareerID();
        // An id without a definition gives null and is skipped. Otherwise the level goes to
        // GetLevel() just as the record reports it, so that function must cope with a level that
        // does not fit the career.
        if (const qf::app::Career* definition = record.GetCareer())
            sink += unsigned(definition->GetLevel(record.GetCareerLevel()).GetIncome());
        sink += unsigned(record.GetCareerLevelProgress() > 0.5f) + unsigned(record.GetCareerDaysWorked());
        sink += unsigned(record.GetCareerDaysMissed()) + unsigned(record.GetLastTimeWorked());
        sink += unsigned(record.GetAbsTimeStartedWork()) + unsigned(record.HasOptionalStartTime());
        sink += unsigned(record.GetStarsDiscovered()) + unsigned(record.GetCareerLevelAttained(career));
        sink += unsigned(record.IsCareerMaxed(career)) + unsigned(record.GetCareerOrHobbyLevel(career));
        const qf::app::Hobby hobby = record.GetCurrentHobby();
        sink += unsigned(record.GetHobbyLevel(hobby.GetID())) + unsigned(hobby.GetCurrentLevel());
        sink += unsigned(record.HasToken(Symbol("CLOTHING_FUZZ")));
        record.CheckTokens(Symbol(qf::app::TOKEN_CONTEXT_CLOTHING));

        // Stands in for the live object in the world, since no world is running here. It keeps a
        // pointer to the record and lives only for this round of the loop. The two flags set next
        // report a learning action and a passed level, which leads UpdateOnActionEnd() toward a
        // promotion.
        qf::app::test::FakeZebObject live(Symbol(), &record);
        live.m_Learning = true;
        live.m_PassesNextLevel = true;
        record.SetSkillRateFactor(2.0f);
        // The same object is passed for both object arguments, so the action is one the Zeb does
        // with itself. The skill rate factor is set just before so that it is in force here.
        record.UpdateOnActionEnd(Symbol("ACTION_EAT"), &live, &live);
        record.CareerDayWorked();
        record.SetCurrentHobby(Symbol("HOBBY_FISHING"));
        sink += unsigned(live.m_CareerChanges.size());
    }
    return sink;
}

// The goal lists, the watcher entries, the tutorial records and the
// triggers: every query, then the changes the goal keeper makes.
unsigned ExerciseGoalBookkeeping(SaveGame& game)
{
    using qf::app::Symbol;
    unsigned sink = 0;
    qf::app::GoalList& goals = game.GetGoalList();
    qf::app::SimpleGoalList& main = goals.GetMainGoalList();
    qf::app::AchievementGoalList& achievements = goals.GetAchievementGoalList();
    qf::app::WatcherList& watchers = goals.GetWatcherList();
    const Symbol goal("GOAL_TUTE_BUY_TOILET");
    // One list is handed to all four queries below. Whatever it holds after the last of them is
    // also what SaveGoalOrderList() later stores as the main order, so that order can contain ids
    // which are not main goals.
    qf::app::GoalIdList ids;
    main.GetGoalOrderList(ids);
    goals.GetParallelGoalList().GetGoalOrderList(ids);
    achievements.GetNewAchievementList(ids);
    achievements.GetCompleteAchievementList(ids);
    // The lambda only asks for states. Goals are added and cleared further down, once ForEach()
    // has returned, so the list does not change under its own iteration.
    main.ForEach([&sink, &goals](const Symbol& held) { sink += unsigned(goals.GetStateForActiveGoal(held)); });
    sink += unsigned(ids.size()) + unsigned(main.CanAddActiveGoal()) + unsigned(main.GetNextGoalTimer());
    sink += unsigned(goals.HasGoal(goal)) + unsigned(goals.IsTuteGoalAlreadyCompleted(goal));
    sink += unsigned(goals.GetGoalTimer(goal)) + unsigned(achievements.HasNewAchievements());
    sink += unsigned(watchers.GetCount(goal)) + unsigned(watchers.CheckConditionMet(goal));
    sink += unsigned(game.IsTutorialGoalCompleted(goal)) + unsigned(game.IsTutorialDisabled(goal));
    sink += unsigned(game.GetGoals().GetAllDisabledTutorials().size()) + unsigned(game.GetPendingCompletedGoals(false).Size());
    sink += unsigned(game.GetGoals().GetGoalBribeTime()) + unsigned(game.GetGoals().GetGoalTriggerTime());
    // Asked before the trigger of this name is added below, so unless the save happens to hold
    // one, this is the lookup of an unknown key, and the result's m_Key is still read.
    sink += unsigned(int(game.GetTrigger(Symbol("EVENT_FUZZ_TRIGGER")).m_Key));

    main.AddActiveGoal(goal, 3);
    main.ClearActiveGoal(goal);
    main.SaveGoalOrderList(ids);
    main.SetNextGoalTimer(1000);
    goals.MarkTuteGoalAlreadyComplete(goal);
    goals.SetGoalTimer(goal, 5);
    achievements.StartAchievement(goal, 1);
    achievements.CompleteAchievement(goal);
    // The watcher starts at 0 of 10. The change of 4 registered below leaves it short of its
    // count, and the conditional change then offers the same amount as a negative number.
    // RemoveWatcher() finds it by the goal id set here.
    qf::app::Watcher watcher;
    watcher.m_GoalID = goal;
    watcher.m_WatcherType = Symbol("WATCHERTYPE_MONEYSPENT");
    watcher.m_Count = 10;
    watcher.m_CurrentCount = 0;
    watchers.AddWatcher(watcher);
    sink += unsigned(watchers.RegisterChange(watcher.m_WatcherType, 4));
    sink += unsigned(watchers.RegisterConditionalChange(watcher.m_WatcherType, Symbol("OBJECT_FUZZ"), -4));
    watchers.RemoveWatcher(goal);
    game.DisableTutorial(Symbol("TUTE_HOBBY_PANEL_FUZZ"));
    game.GetGoals().ClearHUDPanelTutorials();
    game.AddPendingCompletedGoal(goal);
    game.GetGoals().GetLPBelowGoalAutocompleteCostTime();
    // Added, replaced by an equal trigger under its own key, then removed by that key, so it does
    // not stay behind in the save.
    const SaveGame::TriggerData trigger(Symbol("EVENT_FUZZ_TRIGGER"), Symbol(), SaveGame::TriggerData::kOneShot, 0, -1);
    game.AddTrigger(trigger);
    game.ReplaceTrigger(trigger.m_Key, trigger);
    game.RemoveTrigger(trigger.m_Key);
    return sink;
}

// The population queries over every Zeb's home and location, then new Zebs:
// an adult with a fresh id, a child of the first house's parents, and the
// record list rebuilt from "zebs".
unsigned ExercisePopulation(SaveGame& game)
{
    using qf::app::Symbol;
    unsigned sink = 0;
    sink += unsigned(int(game.GetPlayerZeb())) + unsigned(game.GetZebWasDeleted());
    sink += unsigned(game.GetInfantWasAdded()) + unsigned(game.GetNPCWasAdded());
    sink += unsigned(game.GetZebIds().size() + game.GetControllableZebIds().size() + game.GetAdultZebIds().size());
    sink += unsigned(game.GetZebIdsByType(Symbol(qf::app::OBJECT_ABSTRACT_PET)).size());
    sink += unsigned(game.GetZebCountByType(Symbol(qf::app::OBJECT_ADULT_ZEB))) + unsigned(game.GetTownmapZebCount());
    sink += unsigned(game.GetZebCountCareer(Symbol("CAREER_FUZZ")));
    sink += unsigned(bool(game.GetFirstAvailableAdult()));
    sink += unsigned(bool(game.FindDeadZebRecordOfType(Symbol(qf::app::OBJECT_ABSTRACT_ZEB))));
    // Copied before any Zeb is created. The test for an empty list and the use of its front
    // further down therefore concern Zebs that the save brought along, never the new adult.
    const SaveGame::ZebIdList ids = game.GetZebIds();
    for (const Symbol& id : ids) {
        // An id from the list is not taken as proof that a record exists; ids without one are
        // skipped.
        const SaveGame::ZebRecordPointer record = game.GetZebRecord(id);
        if (!record)
            continue;
        const Symbol home = record->GetHome();
        const Symbol place = record->GetMapLocation();
        sink += unsigned(game.GetOccupantsOfHouse(home).size() + game.GetZebsAtHouse(place).size());
        sink += unsigned(game.GetAdultCountLivingAtHouse(home)) + unsigned(game.GetCountZebsWithPreviousLocation(place));
        sink += unsigned(game.GetInfantCountAtHouse(place)) + unsigned(game.GetToddlerCountAtHouse(place));
        sink += unsigned(game.GetTweenCountAtHouse(place)) + unsigned(game.GetAdultCountAtHouse(place));
        sink += unsigned(int(game.GetHouseOccupantOfAbstractType(Symbol(qf::app::OBJECT_ABSTRACT_PET), home)));
        sink += unsigned(game.IsChildLivingAtHouse(home)) + unsigned(game.IsChildAtHouse(place, true));
        sink += unsigned(game.IsChildLeavingTo(place)) + unsigned(game.HasMarriedCouple(home));
    }
    // MakeNewZebID() must run before each creation, so that the adult exists when the child's id
    // is chosen. The adult is made even for a save without Zebs, while the child needs at least
    // one.
    const SaveGame::ZebRecordPointer adult =
        game.CreateZebRecord(game.MakeNewZebID("ADULT_{0}"), Symbol(qf::app::OBJECT_ADULT_ZEB));
    Symbol parent1;
    Symbol parent2;
    if (!ids.empty()) {
        const SaveGame::ZebRecordPointer first = game.GetZebRecord(ids.front());
        // Falls back to the empty symbol when the first id has no record. The parents may then
        // stay empty as well, and the child is created all the same.
        const Symbol home = first ? first->GetHome() : Symbol();
        game.FindParentsForNewChild(home, parent1, parent2);
        const SaveGame::ZebRecordPointer child =
            game.CreateChildZebRecord(game.MakeNewZebID("CHILD_{0}"), qf::app::MAZDescription::AgeTween, parent1,
                                      parent2, home, false, Symbol());
        child->SetParents(parent1, parent2);
    }
    sink += unsigned(int(adult->GetID()));
    // Runs after the adult and the child are made, so the rebuilt list has to take in the new Zebs
    // along with the stored ones. The old record pointers are not used past this point.
    game.CreateZebRecords(false);
    sink += unsigned(game.GetZebRecords().size());
    return sink;
}

// The town-map buildings and the house list: every entry's state, times and
// lot type, the counts, prices and requirement codes, the house-wide
// questions, then one building walked through its states and the town value
// moved both ways.
unsigned ExerciseBuildingsAndHouses(SaveGame& game)
{
    using namespace qf::app;
    unsigned sink = 0;
    const qf::serialization::Array entries = game.GetRoot().GetArray("buildingunlocks");
    for (int index = 0; index < entries.Size(); ++index) {
        // The ids come from the entries themselves, so each query meets the entry it was read
        // from, including one with a missing, unknown or repeated id.
        const Symbol id = entries.GetObject(index).GetSymbol("buildingid");
        sink += unsigned(game.GetBuildings().GetBuildingUnlockedState(id)) + unsigned(game.IsBuildingUnlocked(id));
        sink += unsigned(game.GetBuildings().IsBuildingEmptyLot(id)) + unsigned(game.GetBuildings().GetBuildingSublimationTime(id));
        sink += unsigned(game.GetBuildings().GetBuildingUpdateTime(id)) + unsigned(game.GetBuildingDataHouseIndex(id));
        sink += unsigned(game.GetLotTypeFromBuildingID(id)) + unsigned(game.GetBuildings().GetLifestylePointsRequiredToAddBuilding(id));
    }
    sink += unsigned(game.GetBuildings().GetBuildingCount()) + unsigned(game.GetHouseCount()) + unsigned(game.GetBuildings().GetWorkplaceCount());
    sink += unsigned(game.GetBuildings().GetTownmapSocialBuildingCount()) + unsigned(game.GetBuildings().GetTownmapBusinessCount());
    sink += unsigned(game.GetBuildings().GetTownmapWorkplaceCount()) + unsigned(game.GetBuildings().GetTownmapNPCHouseCount());
    sink += unsigned(int(game.GetBuildings().GetBuildingBeingConstructed(~0)));
    // Counts through the lot types as integers, with both ends included, so kLotTypeNone is priced
    // too. This relies on the enumerators having consecutive values; a type placed after
    // kLotTypeNone would not be reached.
    for (int type = kLotTypeHouse; type <= kLotTypeNone; ++type)
        sink += unsigned(game.GetBuildings().GetLifestylePointsRequiredToAddBuilding(LotType(type)));
    sink += unsigned(game.GetBuildings().GetLifestylePointsRequiredToAddZeb());
    sink += unsigned(game.GetBuildings().GetAddNewHouseRequirement(Symbol())) + unsigned(game.GetAddNewZebRequirement(Symbol()));
    sink += unsigned(game.GetTownmapValue()) + unsigned(game.GetBuildings().GetTownmapValueMax()) + unsigned(game.GetBuildings().BuildModeIsUnlocked());
    sink += unsigned(game.GetBuildings().UsingPersistantBuildModeLocks()) + unsigned(int(game.GetBuildings().DeserializeBuildModeLock()));
    sink += unsigned(int(game.GetBuildings().GetApartmentHouseIDForFamily(Symbol("FAMILY_APARTMENT_1"))));
    sink += unsigned(game.GetEmptyHouseCount()) + unsigned(game.GetHouseRecordCount());
    sink += unsigned(game.GetHouses().GetHighestPricedObject(Symbol("OBJECT_ABSTRACT_OBJECT")));
    sink += unsigned(game.GetHouses().SomeoneOwnsObject(Symbol("OBJECT_ROAD_PATH"), true));
    const qf::serialization::Array houses = game.GetRoot().GetArray("houses");
    for (int index = 0; index < houses.Size(); ++index) {
        const Symbol id = houses.GetObject(index).GetSymbol("houseid");
        sink += unsigned(bool(game.GetHouseRecord(id))) + unsigned(game.CanDemolishHouse(id));
        sink += unsigned(game.IsEmptyHouse(id));
    }

    const Symbol building("OBJECT_MM_BRC_NPC_HOUSE_01");
    // The building goes from constructing to active to vacant, with counts asked in between so
    // that they see each new state. If the save already holds this id, its stored entry is the one
    // that gets moved.
    game.GetBuildings().SetBuildingConstructing(building, 1, TimeValue(1, Denomination::kHours), 1);
    sink += unsigned(game.GetHouseCount()) + unsigned(game.IsBuildingUnlocked(building));
    game.SetBuildingActive(building, 1, 1);
    sink += unsigned(game.GetBuildings().GetBuildingCount()) + unsigned(game.GetBuildings().GetAddNewHouseRequirement(Symbol()));
    game.SetBuildingVacant(building);
    game.SetBuildingRewardTimeMillis(building, 100);
    // The two steps add up to -5. From a stored value of 3 the plain sums are 28 and then -2, so a
    // small town value is pushed past zero.
    game.GetBuildings().AdjustTownmapValue(25);
    game.GetBuildings().AdjustTownmapValue(-30);
    game.GetBuildings().RepairBrokenConstructionState();
    return sink;
}

// The daily reward, competitions, presents and flags of "player_data", and
// every telemetry report, over whatever the save holds. The process-wide
// record of telemetry events is emptied so that it does not grow with the
// number of inputs.
unsigned ExerciseRewardsAndTelemetry(SaveGame& game)
{
    using qf::app::Symbol;
    unsigned sink = unsigned(game.GetRewards().GetCurrentDailyReward()) + unsigned(game.GetNextDailyRewardTime());
    sink += unsigned(game.GetRewards().ApplyDailyReward());
    // The largest 32-bit int. The ApplyDailyReward() that follows starts from a value to which not
    // even 1 can be added without overflow. The stored reward was applied once before this, while
    // it was still intact.
    game.GetRewards().SetCurrentDailyReward(2147483647);
    sink += unsigned(game.GetRewards().ApplyDailyReward());
    game.GetRewards().ForceDailyReward();
    SaveGame::CompetitionStateDesc desc;
    game.GetRewards().GetCompetitionStateDesc(desc);
    int64_t seconds = 0;
    sink += unsigned(desc.m_State) + unsigned(game.GetRewards().GetTimeToNextCompetition(seconds)) + unsigned(seconds);
    sink += unsigned(game.GetRewards().IsNextCompetitionAvailable());
    int place = 0;
    sink += unsigned(game.GetRewards().GetCompetitionCompleteNotificationPending(place) == Symbol()) + unsigned(place);
    // The lowest 64-bit value, written as a subtraction because 9223372036854775808 does not fit a
    // signed literal. Taking any positive current time away from it would overflow, which is what
    // the next query has to avoid.
    game.GetRewards().ScheduleCompetition(Symbol("COMPETITION_FUZZ"), -9223372036854775807LL - 1);
    sink += unsigned(game.GetRewards().GetTimeToNextCompetition(seconds)) + unsigned(seconds);
    game.GetRewards().StartCompetition(Symbol("COMPETITION_FUZZ"), Symbol("ADULT_1"));
    sink += unsigned(game.IsInactivityPresentTime(false)) + unsigned(game.IsInspireAllZebsSet());
    // A time of 1 is meant to be long past, so that the check below can come out true and the
    // present is given.
    game.SetInactivityPresentTime(1);
    if (game.IsInactivityPresentTime(true))
        game.GiveInactivityPresent();
    sink += unsigned(game.GetRewards().GetDancefloorArrayData().Size()) + unsigned(game.GetRewards().GetDancefloorLastUpdateTime(3));
    sink += unsigned(game.GetRewards().RateThisAppReminder()) + unsigned(game.HasVisitedSalon());
    sink += unsigned(game.HasVisitedCostumeShop());

    game.LogStartupTelemetry();
    game.GetTelemetry().LogMetascoreLevelUpTelemetry();
    // The largest and then the lowest 64-bit amount. With a stored total of only 10, plain
    // addition of the first would already overflow.
    game.AccumulateGameplayTime(9223372036854775807LL);
    game.AccumulateGameplayTime(-9223372036854775807LL - 1);
    game.GetTelemetry().LogCareerChangeTelemetry(L"CAREER_FUZZ_WITH_A_LONG_NAME", -1, L"Q");
    game.GetTelemetry().LogSponsorshipActionTelemetry(Symbol("ACTION_FUZZ"), Symbol("OBJECT_ADULT"));
    game.GetProgress().AdjustMetascoreXP(1000, L"fuzz");
    // The lowest 32-bit int: it has no positive counterpart, so negating it overflows, and adding
    // it to a balance below zero does too. The calls in this group are the ones with telemetry;
    // ExerciseSaveGame() uses their NoTelemetry forms with small amounts.
    game.GetProgress().AdjustMoney(-2147483647 - 1, L"fuzz");
    game.AdjustLifestylePoints(-2147483647 - 1, L"fuzz");
    return sink;
}

// Building revenue and alarms: the revenue of every building entry, as
// stored, the forced spawn and the revenue clock; alarms found, listed,
// added, cleaned out and removed on whatever "alarms" holds.
unsigned ExerciseRevenueAndAlarms(SaveGame& game)
{
    using qf::app::Symbol;
    unsigned sink = 0;
    const qf::serialization::Array entries = game.GetRoot().GetArray("buildingunlocks");
    for (int index = 0; index < entries.Size(); ++index) {
        const Symbol id = entries.GetObject(index).GetSymbol("buildingid");
        // Null when the building has no revenue data, which then counts as 0. The entry's other
        // revenue queries are made all the same.
        const qf::app::BuildingRevenueData* revenue = game.GetRevenue().GetBuildingRevenueData(id);
        sink += revenue ? unsigned(revenue->m_Zebcoins) + unsigned(revenue->m_IntervalSeconds) : 0u;
        sink += unsigned(game.GetRevenue().HasBuildingReward(id)) + unsigned(game.GetRevenue().GetBuildingRewardIntervalSecs(id));
        sink += unsigned(game.GetBuildableLotData(id) != nullptr);
        // Filled by reference. Starting them at 0 keeps the sum defined should the call leave one
        // untouched. The rewards are read before ResetBuildingRewards() clears them.
        int money = 0, xp = 0, currency3 = 0;
        game.GetRevenue().GetBuildingRewards(id, money, xp, currency3);
        sink += unsigned(money) + unsigned(xp) + unsigned(currency3);
        game.GetRevenue().ResetBuildingRewards(id);
        sink += unsigned(game.GetBuildingAlarm(id).size());
        game.SetBuildingAlarm(id, qf::CString("12"));
    }
    game.GetRevenue().ForceRevenueSpawnOnFirstHouseFound(true);
    sink += unsigned(game.GetRevenue().SetTownRevenueUpdateTimeToNow());

    vnstl::vector<qf::app::Alarm::AlarmData> alarms;
    game.GetAlarmsOfType(Symbol("ALARM_BABY"), alarms);
    qf::app::Alarm::AlarmData alarm;
    sink += unsigned(alarms.size()) + unsigned(game.GetAlarm(qf::CString("7"), alarm));
    // The alarm's time is the very start of the clock, so the clean-out below may already take it
    // away. RemoveAlarm() then has to accept an id that is gone as well as one still there.
    game.AddAlarm(qf::CString("7"), Symbol("ALARM_BABY"), Symbol(), Symbol("ADULT_1"), VN::StdC::DateTime(0),
                  qf::String());
    game.CleanoutExpiredAlarms();
    game.RemoveAlarm(qf::CString("7"));
    return sink;
}

// Collections, tokens, social gifts and purchase restores: every query on
// what the save holds (of any type a damaged save gives them), then the
// changes the shops, the collections and the social gifts make.
unsigned ExerciseCollectionsAndTokens(SaveGame& game)
{
    using qf::app::Symbol;
    unsigned sink = 0;
    qf::app::SaveGameTokens& tokenTable = game.GetTokens();
    qf::app::SaveGameCollections& collections = game.GetCollections();
    qf::app::SaveGameSocialGifts& gifts = game.GetSocialGifts();
    const qf::serialization::Array tokens = game.GetRoot().GetArray("tokens");
    for (int index = 0; index < tokens.Size(); ++index) {
        const Symbol token = tokens.GetObject(index).GetSymbol("tokenid");
        sink += unsigned(game.TokenRegistered(token)) + unsigned(tokenTable.IsTokenFree(token));
        sink += unsigned(game.GetTokenCount(token, Symbol())) +
                unsigned(game.GetTokenCount(token, Symbol(qf::app::TOKEN_CONTEXT_FREE)));
        // One up and one down, so the count ends where it began if both are accepted. The operands
        // of + have no fixed order, so the -1 may well be tried first, on a count of 0 too.
        sink += unsigned(game.AdjustTokenCount(token, 1)) + unsigned(game.AdjustTokenCount(token, -1));
        tokenTable.AdjustTokenMaxCount(token, -1);
    }
    const qf::serialization::Array found = game.GetPlayerData().GetArray("collectibles");
    for (int index = 0; index < found.Size(); ++index) {
        const Symbol item = found.GetObject(index).GetSymbol("objectid");
        sink += unsigned(collections.GetCollectibleCount(item)) + unsigned(collections.AddFoundCollectible(item));
        sink += unsigned(int(collections.CollectibleGetLastGroup(item)));
        sink += unsigned(int(collections.CollectibleGetLastUnlocked(item)));
    }
    const Symbol token("TOKEN_FUZZ");
    // The maximum is moved before RegisterToken() makes this token known, so the call normally
    // meets an id without an entry.
    tokenTable.AdjustTokenMaxCount(token, 2);
    game.RegisterToken(token, 3, Symbol(qf::app::TOKEN_CONTEXT_CLOTHING));
    sink += unsigned(game.AdjustTokenCount(token, 2)) + unsigned(tokenTable.IsTokenFree(token));
    collections.ClearCollectibleCount(Symbol("COLLECTIBLE_FUZZ"));
    sink += unsigned(collections.AddFoundCollectible(Symbol("COLLECTIBLE_FUZZ")));
    collections.CollectibleSetLastGroup(Symbol("COLLECTION_FUZZ"), Symbol("GROUP_FUZZ"));
    collections.CollectibleSetLastUnlocked(Symbol("COLLECTION_FUZZ"), Symbol());
    sink += unsigned(gifts.GetSocialGiftUnlocked(3)) + unsigned(gifts.GetSocialGiftCountdownSeconds());
    sink += unsigned(gifts.IsSocialGiftAvailable());
    gifts.SetSocialGiftUnlocked(1);
    gifts.SetupNextSocialGiftTime();
    gifts.ForceSocialGift();
    // The same pack twice: one call finds it not yet marked by this pass, the other finds it
    // already restored.
    sink += unsigned(game.GetPurchases().MarkMTXPackRestored(2)) + unsigned(game.GetPurchases().MarkMTXPackRestored(2));
    sink += unsigned(game.GetPurchases().RefundConsumables());
    return sink;
}

// Every accessor that reads the save, and a few that change it.
void ExerciseSaveGame(SaveGame& game)
{
    // Unsigned, so that adding up damaged values never overflows.
    unsigned sink = 0;
    sink += unsigned(game.GetSlot()) + unsigned(game.GetExistence()) + unsigned(game.IsDeleted());
    sink += unsigned(game.GetCurrentSaveVersion()) + unsigned(game.GetSavegameVersion());
    sink += unsigned(game.GetMetascoreLevel()) + unsigned(game.GetMetascoreXP()) + unsigned(game.GetMoney());
    sink += unsigned(game.GetLifestylePoints()) + unsigned(game.GetCurrency3());
    sink += unsigned(game.GetProgress().GetXPRequiredForNextLevel()) + unsigned(game.GetProgress().IsLevelMaxed());
    sink += unsigned(game.GetProgress().GetPurchaseToXPRatio() > 0.5f) + unsigned(game.GetProgress().GetPurchaseToXPCurveRatio() > 0.5f);
    sink += unsigned(game.GetInspireAllZebs()) + unsigned(game.GetUseNewRewardRates());
    sink += unsigned(game.GetAllTriggers().size());
    sink += unsigned(game.GetServerTimeOffset()) + unsigned(game.GetClock().GetServerTimeOffsetIncrement());
    sink += unsigned(game.GetOriginTime()) + unsigned(game.GetClock().GetLastSaveTime());
    sink += unsigned(game.GetGameTimeAbsolute());
    SaveGameCloud& cloud = game.GetCloud();
    sink += unsigned(cloud.GetSavegameDownloadUrl().size()) + unsigned(cloud.GetSavegameHeadersUrl().size());
    sink += unsigned(game.ShouldShowCloudsaveUpdateDialog());
    // Only the hash is filled in. It has the length of an MD5 in hex, 32 digits, but is a made-up
    // one, so a match with the last upload is not to be expected.
    qf::app::s3::SavegameFileInfo info;
    info.m_MD5 = "0123456789abcdef0123456789abcdef";
    sink += unsigned(cloud.CheckLastUploadedInfo(info));
    // The static readers below take the values from the bare database, without the SaveGame
    // object. They run before the first change, so they see the stored values.
    qf::serialization::Database& database = game.GetDatabase();
    sink += unsigned(SaveGameCloud::GetTownmapZebCountFromDb(database));
    sink += unsigned(SaveGameCloud::GetTownmapValueFromDb(database));
    sink += unsigned(SaveGameCloud::GetMetascoreLevelFromDb(database)) + unsigned(SaveGame::GetMoneyFromDb(database));
    sink += unsigned(SaveGame::GetMetascoreXPFromDb(database));
    sink += unsigned(SaveGameCloud::GetLifestylePointsFromDb(database));
    sink += unsigned(SaveGameCloud::GetCurrency3FromDb(database));

    // The changes begin here. Calls added above this line read the save as it was listed, while
    // those below see altered data.
    game.IncrementCounter("fuzz_counter");
    game.AdjustMoneyNoTelemetry(7);
    game.AdjustMoneyNoTelemetry(-3);
    game.AdjustLifestylePointsNoTelemetry(-1);
    game.GetProgress().AdjustCurrency3NoTelemetry(2);
    qf::app::CurrencyValue price;
    price.m_Zebcoins = 5;
    price.m_LifestylePoints = 1;
    // The answer is only added to the sink. The price is applied on the next line even when it
    // cannot be paid, so the balance may be asked to go below zero.
    sink += unsigned(game.GetProgress().HasEnoughCurrency(price));
    game.GetProgress().AdjustCurrencyNoTelemetry(price);
    game.EnableMetascore(true);
    game.AdjustMetascoreXPNoTelemetry(1000);
    sink += unsigned(game.CheckLevelUp(true)) + unsigned(game.GetProgress().CheckLevelUpOfferPending());
    game.GetClock().AdjustServerTimeOffsetIncrement(3);
    game.ApplyServerTimeOffsetIncrement();
    // The passes share one game, and each starts from what those before it left behind. Changing
    // their order changes what the later ones see, and with it what a stored input reaches.
    sink += ExerciseZebRecords(game);
    sink += ExerciseHouseRecords(game);
    sink += ExerciseZebRelationships(game);
    sink += ExerciseZebCareers(game);
    sink += ExerciseGoalBookkeeping(game);
    sink += ExercisePopulation(game);
    sink += ExerciseBuildingsAndHouses(game);
    sink += ExerciseRewardsAndTelemetry(game);
    sink += ExerciseRevenueAndAlarms(game);
    sink += ExerciseCollectionsAndTokens(game);
    g_SaveLoadSink = int(sink);
}

// Lists the saves as at start-up; each is exercised, saved and listed again.
void ListExerciseAndSave()
{
    // Bytes that are not accepted as a save give an empty list, and the loop then does nothing;
    // this is a normal result, not an error.
    SaveGame::SaveGameList saves = SaveGame::LoadSaveGames();
    for (const std::shared_ptr<SaveGame>& game : saves) {
        ExerciseSaveGame(*game);
        // Read after the exercise and before the save, so it is the amount that the saved file
        // must hold.
        const int money = game->GetMoney();
        // A refused save is allowed, since the data may be damaged; only a save that reports
        // success has to keep its promise below.
        if (!game->Save())
            continue;
        // As a fresh start finds it.
        if (!SaveGame::ReopenSafeSaveFile())
            std::abort();
        SaveGame::SaveGameList again = SaveGame::LoadSaveGames();
        // A save that was listed and saved is listed again, unchanged.
        if (!game->IsDeleted() && (again.size() != 1 || again.front()->GetMoney() != money))
            std::abort();
    }
}

} // namespace

// The size may be 0, which gives an empty save file. The same bytes go through both ways in, one
// after the other.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first call and kept for the life of the process, so the mounts and the game
    // definitions are set up once and not for each input.
    static SaveLoadFolders folders;
    // Seeded again for each input, so that code drawing on std::rand() gets the same numbers
    // whatever ran before. Otherwise a failure might not come back when its input is run alone.
    std::srand(1);

    folders.Clear();
    folders.WriteGeneration(data, size);
    // Clear() has already opened the save file, but over an empty folder. The generation was put
    // there behind its back, so it is opened again to be found.
    if (!SaveGame::ReopenSafeSaveFile())
        std::abort();
    ListExerciseAndSave();

    // Also removes the generations that the first half saved, so the downloaded copy is the only
    // save left to be listed.
    folders.Clear();
    // No reopening is needed after this one: the copy is a separate file, and the save file that
    // Clear() opened is still as empty as it was then.
    folders.WriteDownloadedCopy(data, size);
    ListExerciseAndSave();
    return 0;
}
