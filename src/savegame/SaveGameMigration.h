// Brings an older save to the current layout: the layout steps from version
// 1 to 13 and the goal-list migrations, run over a save game's database.
#pragma once

#include <cstdint>
#include <vector>

namespace qf::serialization {
class Array;
class Database;
class FieldPlaces;
class Object;
class Struct;
} // namespace qf::serialization

namespace qf::app {

class SaveGame;
class Symbol;

class SaveGameMigration {
public:
    // Works on `save`'s database and through its operations; holds nothing
    // of its own, so one may be made whenever a step is to run.
    explicit SaveGameMigration(SaveGame& save) : m_Save(save) {}

    // Layout steps 1 to 12 in order: the stored version becomes 13, or the
    // developer offset past it.
    void UpgradeLayout();
    // Both goal-list migrations; run once the Zeb records exist.
    void UpdateGoals();

    // ---- Layout steps 1 to 4 and what every step shares
    // (SaveGameMigration.cpp) ----

    // Each step runs when the stored version is at most its number and then
    // stores the next version; otherwise it does nothing.
    void UpgradeFromVersion1();
    void UpgradeFromVersion2();
    void UpgradeFromVersion3();
    void UpgradeFromVersion4();

    // Whether step `step` runs on the stored version.
    bool IsMigrationStepDue(int step) const;
    // Stores the version that follows step `step`: 2 and 3 after steps 1 and
    // 2, the step's number plus 1 and the developer offset after the others.
    void StoreMigrationStepVersion(int step);
    // The extended copy of struct `oldName` ("<oldName>2"): its fields in
    // order, then the object field "extra". A save that already declares the
    // copy keeps it; without the old struct the result is invalid and
    // MakeExtendedRecord makes free-form records.
    serialization::Struct ExtendSaveStruct(const char* oldName);
    // A new record of the extended struct (free-form when it is invalid) with
    // a new empty free-form "extra".
    serialization::Object MakeExtendedRecord(const serialization::Struct& extended);
    // A calendar date and time of the device's local clock as a UTC second:
    // the date read as UTC, less the current local offset.
    static int64_t LocalDateToUTC(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    // Adds a permanent trigger with the empty value; `end` -1 for none.
    void AddPermanentTrigger(const char* key, int64_t start, int64_t end);

    // ---- Layout steps 5 to 8 (SaveGameMigration5to8.cpp) ----

    // The party boat; building indices numbered per lot type; action queues
    // of valid Zebs extended to "ActionData2"; pet voices; goals of version 5,
    // tutorial goals sorted.
    void UpgradeFromVersion5();
    // The salon; each Zeb's appearance copied into its event data; salon
    // triggers.
    void UpgradeFromVersion6();
    // The school and the community centre as vacant lots; the social login
    // moved into "login_data" (its token sealed); Zebs' watcher lists
    // emptied; achievements created.
    void UpgradeFromVersion7();
    // Structured career data made free-form, keeping its six named fields.
    void UpgradeFromVersion8();

    // ---- Layout steps 9 to 12 (SaveGameMigration9to10.cpp,
    // SaveGameMigration11to12.cpp) ----

    void UpgradeFromVersion9();
    void UpgradeFromVersion10();
    void UpgradeFromVersion11();
    void UpgradeFromVersion12();
    // Replaces the saved house of that id by a copy of its house template
    // when the template is a community lot; Zebs standing on the lot do not
    // resume their persisted actions.
    void UpgradeCommunityLot(const Symbol& houseId);

    // ---- Goal-list migrations (SaveGameGoalMigration.cpp) ----

    // Guarded by root "goal_version".
    void UpdateGoalsFromVersion1();
    void UpdateGoalsFromVersion2();
    // The main goals of release `version`: tutorials join the tutorial run,
    // the others are shuffled into the goals still to come.
    void AddGoalsFromVersion(int32_t version);
    // Appends the achievements of release `version` to the new achievements.
    void AddAchievementsFromVersion(int32_t version);
    // Creates "achievement_data" with the achievements of release 1 when the
    // save has none, and drops watcher entries without an id.
    void AddAchievements();
    // Sorts the tutorial run at the head of the goal order by release; the
    // current main goal joins the run when it belongs before its head.
    void SortTuteGoalsByVersion();
    // Refills an empty goal order with the repeatable main goals of releases
    // before `version`, shuffled.
    void PanicAndReAddGoals(int32_t version);
    // Puts `goal` where the first goal after the tutorial run stands and
    // moves that one to the end (or appends `goal` when there is none).
    static void InsertAfterLastTute(serialization::Array order, const Symbol& goal);

private:
    // The "type" of every element of a house's "objects", in order, read
    // through `types` (places of the one name "type"): the steps that walk
    // every placed object of the town read it for each, where a read by
    // name looks the name and the symbol up every time. Element i's is what
    // objects.GetObject(i).GetSymbol("type") gives.
    static void ReadPlacedObjectTypes(serialization::FieldPlaces& types, const serialization::Array& objects,
                                      std::vector<Symbol>& read);

    // The "Room" rooms of every house move, as "Room2" rooms, into the
    // house's "extra"; the house's own array is emptied.
    void MoveRoomsIntoExtra(const serialization::Array& houses);

    serialization::Database& Database();
    serialization::Object Root();

    SaveGame& m_Save;
};

} // namespace qf::app
