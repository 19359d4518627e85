// One save slot of the game: the save database, created from the new-game
// template or loaded from a save file, written as crash-safe generations,
// and read and changed through typed accessors over its root.
#pragma once

#include "savegame/SaveGameAlarms.h"
#include "savegame/SaveGameBuildings.h"
#include "savegame/SaveGameGoals.h"
#include "savegame/SaveGameHouses.h"
#include "savegame/SaveGameProgress.h"
#include "savegame/SaveGameRevenue.h"
#include "savegame/SaveGameTelemetry.h"
#include "savegame/Inventory.h"
#include "definitions/BuildableLotData.h"
#include "game/Alarm.h"
#include "qf/RefCounted.h"
#include "qf/String.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "qf/vnstl.h"
#include "save/ISaveGame.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qf {
class IInputStream;
} // namespace qf

namespace qf::app {

namespace generic {
class SafeSaveFile;
} // namespace generic
namespace s3 {
struct SavegameFileInfo;
} // namespace s3

class LeaderboardKeeper;
class OnlineFriendCache;
class MAZDescription;
class ZebRecord;

class SaveGame : public ISaveGame {
public:
    // The save's existence state; the save database stores it by the value
    // names of its own enum "ExistenceState", in any order.
    enum ExistenceState : int {
        kNewlyCreated = 0,
        kMansionComplete = 1,
        kMAZCreate = 2,
        kGameRunning = 3,
        kDeleted = 4,
        kAddZebTownmap = 5,
    };

    using SaveGameList = std::vector<std::shared_ptr<SaveGame>>;

    // Every save is brought to this layout version when it is opened.
    static constexpr int32_t kCurrentSaveVersion = 13;
    static constexpr const char* kTemplatePath = "/published/savegames/default.sb";
    static constexpr const char* kReadableCopyPath = "/tmp/lastsavegame.sb";

    // A new game from the template, in slot 1. Without a readable template
    // the game holds an empty database and IsLoaded is false.
    SaveGame();
    // A save loaded from `stream` (closed here); IsLoaded tells whether it
    // held a loadable save.
    explicit SaveGame(std::unique_ptr<IInputStream> stream);
    ~SaveGame() override;

    // Brings the save to the current version and takes its handles.
    void Init(bool newGame);
    // Sets up a game just made from the template.
    void InitNewGame();

    // The saves found at start-up: the adopted cloud copy, else the newest
    // complete generation of the save file that loads; at most one, never a
    // deleted one.
    static SaveGameList LoadSaveGames();

    // Writes the save as a new generation of the save file. True exactly when
    // a generation was completed; false (logged) when the file refused or the
    // write failed: the game in memory is unchanged and the previous
    // generation stays the newest.
    bool Save() override;

    // The game's crash-safe save file, "/savegames/savegame.ssf".
    static generic::SafeSaveFile& GetSafeSaveFile();
    // Builds the save file anew, checking its generations again (after the
    // folder behind "/savegames" changed, as in tests). Only while no other
    // thread uses the save file; false while one of its streams is open.
    static bool ReopenSafeSaveFile();

    // The layer host's save game when it is one of these; else null.
    static std::shared_ptr<SaveGame> GetCurrent();

    // Whether the save database loaded.
    bool IsLoaded() const { return m_Loaded; }
    serialization::Database& GetDatabase() override { return *m_Database; }
    const std::shared_ptr<serialization::Database>& GetDatabasePointer() const { return m_Database; }
    serialization::Object GetRoot() { return m_Database->GetRoot(); }

    // The player's inventory, over this save's arrays.
    Inventory& GetInventory() { return m_Inventory; }

    // "save_data"."slot", 0 when absent.
    int GetSlot() const;
    void SetSlot(int slot);

    ExistenceState GetExistence() const;
    void SetExistence(ExistenceState state);
    bool IsDeleted() const;
    // Whether the stored existence number names no state this build knows
    // (a newer build's save, or damage) while the save declares the states:
    // GetExistence answers Deleted for it, though it was never deleted.
    bool HasUnknownExistence() const;

    // Named counters of "player_data".
    void SetCounter(const char* name, int value);
    // Adds 1 (never past the largest 32-bit value) and returns the new value.
    int IncrementCounter(const char* name);

    // Root "version", 1 when absent.
    int GetCurrentSaveVersion() const;
    void SetCurrentSaveVersion(int version);
    int GetSavegameVersion() const { return m_SaveVersion; }
    static int GetSupportedSavegameVersion();
    static int GetSavegamePlatformId() { return 0; }
    static int GetDebugSavegameVersionOffset();
    static void SetDebugSavegameVersionOffset(int offset);
    // The developer switch that writes a readable copy after every save.
    static void SetWriteReadableCopy(bool on);

    const Ref<LeaderboardKeeper>& GetLeaderboardKeeper() const { return m_LeaderboardKeeper; }
    const Ref<OnlineFriendCache>& GetOnlineFriendCache() const { return m_OnlineFriendCache; }
    serialization::Object GetPlayerDataHandle() const { return m_PlayerData; }
    serialization::Array GetTimers() const { return m_Timers; }

    // "inspire_all" of "player_data": all Zebs are to be inspired.
    void SetInspireAllZebs(bool on);
    bool GetInspireAllZebs() const;

    // ---- The downloaded cloud copy ----------------------------------------

    static const char* GetRawDownloadedSaveGamePath() { return "/tmp/rawsavedownload.sb"; }
    static const char* GetDownloadedSaveGamePath() { return "/savegames/downloaded.sb"; }
    static const char* GetDownloadedSaveGameConfirmPath() { return "/savegames/downloaded.confirm"; }
    // Deletes the confirm marker, the prepared copy and the raw download
    // (those that exist), then clears the downloaded-copy flag.
    static void CleanUpCloudsaveDownloadFiles();
    // Whether the listed save came from the downloaded copy.
    static bool IsLoadedFromDownloadedCopy();
    // Carries this device's "login_data" and "online_data" into a downloaded
    // save and removes its "facebook_data".
    void CloneIntoDownloadedSave(serialization::Database& downloaded);

    // ---- The last upload ----------------------------------------------------

    void SetLastUploadedInfo(const s3::SavegameFileInfo& info);
    static void SetLastUploadedInfoInDb(serialization::Database& database, const s3::SavegameFileInfo& info);
    // True when the cloud save differs from the last upload recorded here.
    bool CheckLastUploadedInfo(const s3::SavegameFileInfo& info) const;

    // ---- Online data ----------------------------------------------------------

    serialization::Object GetOnlineData();
    serialization::Object GetLoginData();
    void SetSavegameDownloadUrl(const std::string& url);
    void SetSavegameHeadersUrl(const std::string& url);
    std::string GetSavegameDownloadUrl();
    std::string GetSavegameHeadersUrl();
    void ClearSavegameUrls();
    void ClearOnlineCache();
    bool ShouldShowCloudsaveUpdateDialog();
    void CloudsaveUpdateDialogDismissed();

    // ---- Server time and clock values -----------------------------------------

    int GetServerTimeOffset() const override;
    int GetServerTimeOffsetIncrement() const;
    void AdjustServerTimeOffsetIncrement(int delta);
    void ApplyServerTimeOffsetIncrement() override;
    void SetOriginTime(int64_t time);
    int64_t GetOriginTime() const;
    void SetupOriginTime();
    void SetLastSaveTime(int64_t time);
    int64_t GetLastSaveTime() const;
    int GetGameTimeAbsolute() const;
    void SetGameTimeAbsolute(int time);

    // ---- Values of another database (a downloaded save) -----------------------

    static int GetTownmapZebCountFromDb(serialization::Database& database);
    static int GetTownmapValueFromDb(serialization::Database& database);
    // Unscrambled with the key of that database's own "synchronization".
    static int GetMetascoreLevelFromDb(serialization::Database& database);
    static int GetMetascoreXPFromDb(serialization::Database& database);
    static int GetMoneyFromDb(serialization::Database& database);
    static int GetLifestylePointsFromDb(serialization::Database& database);
    static int GetCurrency3FromDb(serialization::Database& database);

    // ---- Migration chain: versions 1 to 4 and what every step shares
    // (SaveGameMigration.cpp); goal-list migrations (SaveGameGoalMigration.cpp) ----

    // Marks the constructor that adopts a database as it stands, without
    // initialisation: the migration steps are then run one by one (tests).
    struct WithoutInit {};
    SaveGame(std::shared_ptr<serialization::Database> database, WithoutInit);

    // Each step runs when the stored version is at most its number and then
    // stores the next version; otherwise it does nothing.
    void UpgradeFromVersion1();
    void UpgradeFromVersion2();
    void UpgradeFromVersion3();
    void UpgradeFromVersion4();

    // Whether step `step` runs on the stored version.
    bool IsMigrationStepDue(int step) const { return GetCurrentSaveVersion() <= step; }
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

    // Goal-list migrations, guarded by root "goal_version"; run by Init once
    // the Zeb records exist.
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

    // ---- Migrations of layout versions 5 to 8 (SaveGameMigration5to8.cpp):
    // each runs when the stored "version" is at most its number and then
    // stores the next one. ----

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
    // ---- End of migrations 5 to 8. ----

    // ---- Migration steps for versions 9 to 12 (SaveGameMigration9to10.cpp,
    // SaveGameMigration11to12.cpp) ----

    void UpgradeFromVersion9();
    void UpgradeFromVersion10();
    void UpgradeFromVersion11();
    void UpgradeFromVersion12();
    // Replaces the saved house of that id by a copy of its house template
    // when the template is a community lot; Zebs standing on the lot do not
    // resume their persisted actions.
    void UpgradeCommunityLot(const Symbol& houseId);

private:
    // The "Room" rooms of every house move, as "Room2" rooms, into the
    // house's "extra"; the house's own array is emptied.
    void MoveRoomsIntoExtra(const serialization::Array& houses);

public:
    // ---- End of migration steps for versions 9 to 12. ----

    // ---- Zebs: the record list and creating Zebs (SaveGameZebs.cpp) ----------

    using ZebRecordPointer = std::shared_ptr<ZebRecord>;
    using ZebRecordList = std::vector<ZebRecordPointer>;
    using ZebIdList = std::vector<Symbol>;

    // The records, one per element of "zebs" and in its order.
    const ZebRecordList& GetZebRecords() const { return m_ZebRecords; }
    // Rebuilds the records from "zebs"; `initialise` completes each one as
    // for a new game.
    void CreateZebRecords(bool initialise);
    // A new id from a pattern such as "ADULT_{0}": the number of records
    // plus 1, stepping over numbers whose id a record already has.
    Symbol MakeNewZebID(const char* pattern) const;
    // "goal_list" = five default goals.
    void InitZebObject(serialization::Object& zeb);
    // A new Zeb object appended to "zebs" with its record, in LIMBO, without
    // a career or looks; the voice is drawn below the audio data's count.
    ZebRecordPointer CreateZebRecordCommon(const Symbol& id, const Symbol& objectType);
    // As above, with an empty main description.
    ZebRecordPointer CreateZebRecord(const Symbol& id, const Symbol& objectType);
    // A new child with looks from its parents (either may be unknown), the
    // naked outfit, its home and its family ties. The caller sets the
    // parents afterwards.
    ZebRecordPointer CreateChildZebRecord(const Symbol& id, const Symbol& age, const Symbol& parent1,
                                          const Symbol& parent2, const Symbol& home, bool withoutInheritance,
                                          const Symbol& sex);
    // The first two married adults among the house's occupants; an output
    // that finds no Zeb keeps what the caller set.
    void FindParentsForNewChild(const Symbol& house, Symbol& parent1, Symbol& parent2);
    // Whether the first two living, married adults of the house are each
    // other's spouses.
    bool HasMarriedCouple(const Symbol& house);
    // A pet gets voice 1 when its type's name contains "_ROBOT", else 0;
    // other Zebs are left alone.
    void RepairPetVoice(serialization::Object zeb) const;

    // ---- Zebs: population queries (SaveGamePopulation.cpp) -------------------
    // Every query walks the records in list order; "living" is not dead,
    // "controllable" is living, a Zeb by type and at home in an unlocked
    // building.

    Symbol GetPlayerZeb() const;
    void SetPlayerZeb(Symbol id);
    bool GetZebWasDeleted() const;
    void SetZebWasDeleted(bool deleted);
    bool GetInfantWasAdded() const;
    void SetInfantWasAdded(bool added);
    bool GetNPCWasAdded();
    void SetNPCWasAdded(bool added);

    // The first record with the id, or empty.
    ZebRecordPointer GetZebRecord(const Symbol& id);
    std::shared_ptr<const ZebRecord> GetZebRecord(const Symbol& id) const;
    ZebRecordPointer FindDeadZebRecordOfType(const Symbol& type);
    ZebRecordPointer GetFirstAvailableAdult() const;

    ZebIdList GetZebIds() const;
    ZebIdList GetZebIdsByType(const Symbol& type) const;
    ZebIdList GetControllableZebIds() const;
    ZebIdList GetAdultZebIds() const;
    ZebIdList GetOccupantsOfHouse(Symbol house);
    ZebIdList GetZebsAtHouse(Symbol place);

    int GetZebCountByType(const Symbol& type) const;
    int GetAdultCountLivingAtHouse(Symbol house);
    int GetCountZebsWithPreviousLocation(Symbol place);
    // Controllable Zebs with a home other than LIMBO.
    int GetTownmapZebCount() const;
    int GetZebCountCareer(const Symbol& career) const;
    // Zebs at the place of an age kind (OBJECT_ADULT_ZEB, OBJECT_INFANT,
    // OBJECT_TODDLER, OBJECT_TWEEN), leaving out those whose running action
    // changes the scene.
    int GetZebTypeCountAtHouse(Symbol place, Symbol kind);
    int GetInfantCountAtHouse(Symbol place);
    int GetToddlerCountAtHouse(Symbol place);
    int GetTweenCountAtHouse(Symbol place);
    int GetAdultCountAtHouse(Symbol place);

    // The object type of the first living Zeb of the house of that abstract
    // type; empty when none.
    Symbol GetHouseOccupantOfAbstractType(const Symbol& abstractType, const Symbol& house) const;
    bool IsChildLivingAtHouse(const Symbol& house) const;
    bool IsChildAtHouse(const Symbol& place, bool babysittingOnly) const;
    bool IsChildLeavingTo(Symbol place);
    // Marks dead every living adult of the house but the one to keep.
    void PurgeErroneousZebs(const Symbol& house, const Symbol& keep);

    // Whether the record is living, a Zeb by type and at home in an unlocked
    // building.
    bool IsControllable(const ZebRecord& record) const;
    // Whether the record's object type is known and is or derives from `type`.
    static bool IsZebOfType(const ZebRecord& record, const Symbol& type);

    // False while a Zeb's previous location is the house, while it is the
    // baby construction house, or while a living Zeb other than the cleaners
    // is there.
    bool CanDemolishHouse(const Symbol& houseId);
    // Whether no controllable Zeb has the house as home.
    bool IsEmptyHouse(const Symbol& houseId) const;
    // The built houses of the town map in which no controllable Zeb lives.
    int GetEmptyHouseCount() const;
    int GetControllableZebCount() const override { return int(GetControllableZebIds().size()); }

    // ---- Collections, tokens, social gifts and purchase restores: the
    // player's found collectibles, the token table, the social gifts' state,
    // the packs a restore granted and the one-time consumable refund
    // (defined in SaveGameCollections.cpp, SaveGameTokens.cpp,
    // SaveGameSocialGifts.cpp and SaveGamePurchases.cpp). ----

    // Counts one more found item ("collectibles" of "player_data", made when
    // absent) and returns the new count, which never passes the largest
    // 32-bit value.
    int AddFoundCollectible(const Symbol& item);
    // The item's count; 0 when it has none.
    int GetCollectibleCount(const Symbol& item) const;
    // Every element of the item goes to 0 and stays.
    void ClearCollectibleCount(const Symbol& item);
    // The last group and the last unlocked reward recorded for an item, a set
    // or a collection; the empty symbol when none is.
    Symbol CollectibleGetLastGroup(const Symbol& id) const;
    Symbol CollectibleGetLastUnlocked(const Symbol& id) const;
    // An id with an entry takes the value, even an empty one; an id without
    // one gains an entry only for a value that is not empty.
    void CollectibleSetLastGroup(const Symbol& id, const Symbol& group);
    void CollectibleSetLastUnlocked(const Symbol& id, const Symbol& unlock);

    // The first object of root "tokens" with the id (the table is made when
    // the root has none); an empty handle for an empty id or an unknown one.
    serialization::Object GetTokenObject(const Symbol& tokenId);
    bool TokenRegistered(const Symbol& tokenId);
    // A known token takes the maximum and the context and keeps its count;
    // an unknown one is appended with a count of 0. An empty id does nothing.
    void RegisterToken(const Symbol& tokenId, int maxCount, const Symbol& context);
    // The count in use; 0 for an unknown token or one of another context (an
    // empty context matches any).
    int GetTokenCount(const Symbol& tokenId, const Symbol& context);
    // Whether the token exists and fewer than its maximum are in use.
    bool IsTokenFree(const Symbol& tokenId);
    // Moves the count in use by `delta`. False, changing nothing, for an
    // unknown token, a delta of 0, an increase at or above a maximum other
    // than 0, or a decrease below 0. An increase that starts below the
    // maximum may end above it; counts saturate at the 32-bit range.
    bool AdjustTokenCount(const Symbol& tokenId, int delta);
    // Moves the maximum, never below 0; an unknown token is registered with
    // the delta as its maximum when the delta is positive.
    void AdjustTokenMaxCount(const Symbol& tokenId, int delta);
    // Prices ask this of the layer host's current save, if any.
    static bool CurrentSaveHoldsFreeToken(const Symbol& tokenId);

    // Element `index` of "social_gifts"."unlocks", grown with false elements
    // to reach it; false for a negative index.
    bool GetSocialGiftUnlocked(int index);
    void SetSocialGiftUnlocked(int index);
    // The next social gift is due now.
    void ForceSocialGift();
    // The next social gift is due one "daily_reward_timer" (86400 seconds
    // when absent) from now.
    void SetupNextSocialGiftTime();
    // Seconds until the next social gift, 0 once it is due.
    int GetSocialGiftCountdownSeconds();
    // Due (an absent time always is), or the online manager's debug switch
    // is on.
    bool IsSocialGiftAvailable();

    // Records a purchase pack granted on this save; true only the first time
    // for an index, so a restore grants each pack once.
    bool MarkMTXPackRestored(int packIndex);
    // Refunds the fire extinguishers and herbicides held, at their current
    // price, leaving the inventory as it is; true when one was held.
    bool RefundConsumables();

private:
    serialization::Array GetTokenTable();
    serialization::Object GetSocialGifts();
    // "social_gifts"."unlocks" grown to hold `index`; empty when it cannot.
    serialization::Array GetSocialGiftUnlocks(int index);
    // Writes `value` into the first "collectibles_unlocked" entry of the id,
    // or appends one for a value that is not empty.
    void CollectibleSetUnlockedField(const Symbol& id, const char* field, const Symbol& value);
    Symbol CollectibleGetUnlockedField(const Symbol& id, const char* field) const;

public:
    // ---- End of collections, tokens, social gifts and purchase restores. ----

    // ---- Houses: the house records over the root array "houses"
    // (SaveGameHouses.h). ----

    using HouseRecordPointer = SaveGameHouses::HouseRecordPointer;

    SaveGameHouses& GetHouses() { return m_Houses; }
    const SaveGameHouses& GetHouses() const { return m_Houses; }
    int GetHouseRecordCount() const { return m_Houses.GetHouseRecordCount(); }
    HouseRecordPointer GetHouseRecord(const Symbol& houseId) const { return m_Houses.GetHouseRecord(houseId); }
    void ModifyOrCreateHouseRecord(const Symbol& houseId, const serialization::Object& house)
    {
        m_Houses.ModifyOrCreateHouseRecord(houseId, house);
    }
    void SetupNewHouseRecord(serialization::Object house, const Symbol& houseId, const Symbol& townObjectType)
    {
        m_Houses.SetupNewHouseRecord(house, houseId, townObjectType);
    }

private:
    SaveGameHouses m_Houses { m_Database };
    // ---- End of houses. ----

public:
    // ---- Buildings and town map state (SaveGameBuildings.h) and their
    // revenue (SaveGameRevenue.h). ----

    using BuildingStateBit = SaveGameBuildings::BuildingStateBit;
    using AddHouseRequirementEnum = SaveGameBuildings::AddHouseRequirementEnum;
    using AddZebRequirementEnum = SaveGameBuildings::AddZebRequirementEnum;
    using enum SaveGameBuildings::BuildingStateBit;
    using enum SaveGameBuildings::AddHouseRequirementEnum;
    using enum SaveGameBuildings::AddZebRequirementEnum;
    using BuildingUnlockIterator = SaveGameRevenue::BuildingUnlockIterator;

    SaveGameBuildings& GetBuildings() { return m_Buildings; }
    const SaveGameBuildings& GetBuildings() const { return m_Buildings; }
    SaveGameRevenue& GetRevenue() { return m_Revenue; }
    bool IsBuildingUnlocked(const Symbol& buildingId) const { return m_Buildings.IsBuildingUnlocked(buildingId); }
    void SetBuildingState(const Symbol& buildingId, int state, int index, int64_t time, int houseIndex)
    {
        m_Buildings.SetBuildingState(buildingId, state, index, time, houseIndex);
    }
    void SetBuildingActive(const Symbol& buildingId, int index, int houseIndex)
    {
        m_Buildings.SetBuildingActive(buildingId, index, houseIndex);
    }
    void SetBuildingVacant(const Symbol& buildingId) { m_Buildings.SetBuildingVacant(buildingId); }
    void SetBuildingRewardTimeMillis(const Symbol& buildingId, int millis)
    {
        m_Buildings.SetBuildingRewardTimeMillis(buildingId, millis);
    }
    int GetBuildingDataHouseIndex(const Symbol& buildingId) const
    {
        return m_Buildings.GetBuildingDataHouseIndex(buildingId);
    }
    void AddTownmapBuilding(const Symbol& buildingId, bool unlocked)
    {
        m_Buildings.AddTownmapBuilding(buildingId, unlocked);
    }
    void CacheBuildingUnlocks() { m_Buildings.CacheBuildingUnlocks(); }
    static LotType GetLotTypeFromBuildingID(const Symbol& buildingId)
    {
        return SaveGameBuildings::GetLotTypeFromBuildingID(buildingId);
    }
    int GetHouseCount() const override { return m_Buildings.GetHouseCount(); }
    int GetTownmapValue() const { return m_Buildings.GetTownmapValue(); }
    void SetTownmapValue(int value) { m_Buildings.SetTownmapValue(value); }
    Symbol LoadIntoTownmapBuilding() const { return m_Buildings.LoadIntoTownmapBuilding(); }
    void SetLoadIntoTownmapBuilding(const Symbol& building) { m_Buildings.SetLoadIntoTownmapBuilding(building); }
    Symbol GetHouseTemplateUnderConstruction() const { return m_Buildings.GetHouseTemplateUnderConstruction(); }
    void SetHouseTemplateUnderConstruction(const Symbol& houseTemplate)
    {
        m_Buildings.SetHouseTemplateUnderConstruction(houseTemplate);
    }
    Symbol GetNPCMoveInHouse() const { return m_Buildings.GetNPCMoveInHouse(); }
    void SetNPCMoveInHouse(const Symbol& house) { m_Buildings.SetNPCMoveInHouse(house); }
    const BuildableLot* GetBuildableLotData(const Symbol& buildingId)
    {
        return m_Revenue.GetBuildableLotData(buildingId);
    }
    // `building` is unused, as in the buildings' own question.
    AddZebRequirementEnum GetAddNewZebRequirement(const Symbol& building) const
    {
        return m_Buildings.GetAddNewZebRequirement(building, GetTownmapZebCount());
    }

private:
    SaveGameBuildings m_Buildings { m_Database, m_PlayerData, m_Progress };
    SaveGameRevenue m_Revenue { m_PlayerData, m_Buildings };
    // ---- End of buildings and revenue. ----

public:
    // ---- Alarms: the scheduled local notifications and a building's
    // construction alarm (SaveGameAlarms.h). ----

    SaveGameAlarms& GetAlarms() { return m_Alarms; }
    void AddAlarm(const CString& alarmId, const Symbol& type, const Symbol& sceneId, const Symbol& zebId,
                  const VN::StdC::DateTime& date, const String& message)
    {
        m_Alarms.AddAlarm(alarmId, type, sceneId, zebId, date, message);
    }
    bool GetAlarm(const CString& alarmId, Alarm::AlarmData& alarm) const { return m_Alarms.GetAlarm(alarmId, alarm); }
    void RemoveAlarm(const CString& alarmId) { m_Alarms.RemoveAlarm(alarmId); }
    void GetAlarmsOfType(const Symbol& type, vnstl::vector<Alarm::AlarmData>& alarms) const
    {
        m_Alarms.GetAlarmsOfType(type, alarms);
    }
    void GetAlarms(vnstl::vector<Alarm::AlarmData>& alarms) const { m_Alarms.GetAlarms(alarms); }
    void CleanoutExpiredAlarms() { m_Alarms.CleanoutExpiredAlarms(); }
    void CancelAllAlarms() { m_Alarms.CancelAllAlarms(); }
    void SetBuildingAlarm(const Symbol& buildingId, const CString& alarmId)
    {
        SaveGameAlarms::SetBuildingAlarm(m_Buildings.FindBuildingEntry(buildingId), alarmId);
    }
    CString GetBuildingAlarm(const Symbol& buildingId) const
    {
        return SaveGameAlarms::GetBuildingAlarm(m_Buildings.FindBuildingEntry(buildingId));
    }

private:
    SaveGameAlarms m_Alarms { m_Database };
    // ---- End of alarms. ----

public:
    // ---- Progress values and currencies (SaveGameProgress.h) and their
    // telemetry (SaveGameTelemetry.h). ----

    SaveGameProgress& GetProgress() { return m_Progress; }
    const SaveGameProgress& GetProgress() const { return m_Progress; }
    SaveGameTelemetry& GetTelemetry() { return m_Telemetry; }
    int GetMetascoreLevel() const { return m_Progress.GetMetascoreLevel(); }
    int GetMetascoreXP() const { return m_Progress.GetMetascoreXP(); }
    int GetMoney() const { return m_Progress.GetMoney(); }
    int GetLifestylePoints() const { return m_Progress.GetLifestylePoints(); }
    int GetCurrency3() const { return m_Progress.GetCurrency3(); }
    int GetXPRequiredForLevel(int level) const { return m_Progress.GetXPRequiredForLevel(level); }
    void SetMetascoreLevel(int level) { m_Progress.SetMetascoreLevel(level); }
    void SetMoney(int zebcoins) { m_Progress.SetMoney(zebcoins); }
    void SetLifestylePoints(int lifestylePoints) { m_Progress.SetLifestylePoints(lifestylePoints); }
    void AdjustMoneyNoTelemetry(int delta) { m_Progress.AdjustMoneyNoTelemetry(delta); }
    void AdjustLifestylePointsNoTelemetry(int delta) { m_Progress.AdjustLifestylePointsNoTelemetry(delta); }
    void AdjustLifestylePoints(int delta, const std::wstring& source)
    {
        m_Progress.AdjustLifestylePoints(delta, source);
    }
    void AdjustMetascoreXPNoTelemetry(int delta) { m_Progress.AdjustMetascoreXPNoTelemetry(delta); }
    void EnableMetascore(bool enabled) { m_Progress.EnableMetascore(enabled); }
    bool IsMetascoreEnabled() const { return m_Progress.IsMetascoreEnabled(); }
    bool CheckLevelUp(bool clear) { return m_Progress.CheckLevelUp(clear); }
    uint32_t GetSynchronizationValue() const { return m_Progress.GetSynchronizationValue(); }

    void LogZebcoinsTelemetry(int amount, const std::wstring& source)
    {
        m_Telemetry.LogZebcoinsTelemetry(amount, source);
    }
    void LogLifestylePointsTelemetry(int amount, const std::wstring& source)
    {
        m_Telemetry.LogLifestylePointsTelemetry(amount, source);
    }
    // The snapshot sent when the game resumes.
    void LogStartupTelemetry() { m_Telemetry.LogStartupTelemetry(GetTownmapValue(), GetTownmapZebCount()); }
    void AccumulateGameplayTime(int64_t seconds) { m_Telemetry.AccumulateGameplayTime(seconds); }

private:
    SaveGameProgress m_Progress { m_Database, m_Telemetry, m_Goals };
    SaveGameTelemetry m_Telemetry { m_Database, m_Progress };
    // ---- End of progress values, currencies and their telemetry. ----

public:
    // ---- Daily rewards, competitions, the inactivity present, the inspire-all
    // refill, the dance floor and progress flags: typed fields of
    // "player_data" with defaults (defined in SaveGameRewards.cpp). ----

    // The five competition fields, copied.
    struct CompetitionStateDesc {
        int32_t m_State = 0;
        Symbol m_CompetitionId;
        int64_t m_StartTime = 0;
        Symbol m_ZebId;
        bool m_UserNotified = false;
    };

    // Zebcoins waiting in the mailbox.
    int GetCurrentDailyReward() const;
    void SetCurrentDailyReward(int reward);
    // 0 when no reward is scheduled.
    int64_t GetNextDailyRewardTime() const;
    // Now plus "daily_reward_timer" (86400 seconds when absent).
    void SetupNextDailyRewardTime();
    void ClearNextDailyRewardTime();
    // Makes the next reward due now.
    void ForceDailyReward();
    // Pays the waiting reward when it is positive, then schedules the next
    // one; answers the reward that was waiting.
    int ApplyDailyReward();

    // 0 no competition, 1 scheduled, 2 running.
    int GetCompetitionState() const;
    void GetCompetitionStateDesc(CompetitionStateDesc& desc) const;
    void ScheduleCompetition(const Symbol& competition, int64_t startTime);
    // The start time and the notified flag stay as they are.
    void StartCompetition(const Symbol& competition, const Symbol& zebId);
    void SetUserNotifiedAboutCompetition();
    // Only while a competition is scheduled: the seconds until it starts,
    // 0 once it may.
    bool GetTimeToNextCompetition(int64_t& seconds) const;
    // False while the clock waits for the server's time.
    bool IsNextCompetitionAvailable() const;
    Symbol GetCompetitionCompleteNotificationPending(int& place) const;
    void SetCompetitionCompleteNotificationPending(const Symbol& competition, int place);

    // "cash_offer_time": when the present for a long absence becomes due.
    void SetInactivityPresentTime(int64_t time);
    // Whether the present is due; `consume` disarms it.
    bool IsInactivityPresentTime(bool consume);
    // Zebcoins by the player's level, or lifestyle points above level 30.
    void GiveInactivityPresent();

    void SetInspireAllTime(int64_t time);
    // A due "inspire_all_time" answers true once and is cleared; otherwise
    // the "inspire_all" flag.
    bool IsInspireAllZebsSet();

    // "dancefloor_zebs", made as an empty array of objects when absent.
    serialization::Array GetDancefloorArrayData();
    int64_t GetDancefloorLastUpdateTime(int64_t fallback) const;
    void StoreDancefloorLastUpdateTime(int64_t time);

    bool RateThisAppReminder() const;
    void SetRateThisAppReminder(bool on);
    // "use_new_reward_rates": daily rewards use the banded rates. Nothing in
    // the game writes it.
    bool GetUseNewRewardRates() const override;
    bool HasVisitedCostumeShop() const;
    void SetVisitedCostumeShop(bool visited);
    bool HasVisitedSalon() const;
    void SetVisitedSalon(bool visited);
    // ---- End of daily rewards, competitions and progress flags. ----

public:
    // ---- Goals and tutorials: the goal lists and the small goal and
    // tutorial records (SaveGameGoals.h; the trigger records are the base's). ----

    SaveGameGoals& GetGoals() { return m_Goals; }
    const SaveGameGoals& GetGoals() const { return m_Goals; }
    GoalList& GetGoalList() { return m_Goals.GetGoalList(); }
    serialization::Array GetPendingCompletedGoals(bool create) { return m_Goals.GetPendingCompletedGoals(create); }
    void AddPendingCompletedGoal(const Symbol& goal) { m_Goals.AddPendingCompletedGoal(goal); }
    void DisableTutorial(const Symbol& tutorial) { m_Goals.DisableTutorial(tutorial); }
    bool IsTutorialDisabled(const Symbol& tutorial) const { return m_Goals.IsTutorialDisabled(tutorial); }
    void EnableTutorial_DEBUG(const Symbol& tutorial) { m_Goals.EnableTutorial_DEBUG(tutorial); }
    bool IsTutorialGoalCompleted(const Symbol& goal) const { return m_Goals.IsTutorialGoalCompleted(goal); }

private:
    SaveGameGoals m_Goals { m_Database, m_PlayerData };
    // ---- End of goals and tutorials. ----

    // Loads the template; false when it cannot be read.
    bool LoadTemplate();
    // Copies the loaded database's root and declarations into a fresh one,
    // so that objects no longer reachable are not carried over.
    void AdoptLoadedDatabase(serialization::Database& loaded);
    // The file-local step of the save list: the save enters only when it
    // loaded, is not deleted and its existence state is known.
    static bool TryLoadSaveGame(std::unique_ptr<IInputStream> stream, SaveGameList& list);
    // Tries the newest complete generations of the save file, newest first:
    // one that cannot be opened or loaded, or whose existence state is
    // unknown, is set aside (or, when it cannot be moved, skipped) so that
    // the one before it is read, and nothing saved is ever deleted.
    static void LoadFromSafeSaveFile(SaveGameList& list);
    // The number of the enum "ExistenceState" for a state, -1 when absent.
    int ExistenceNumber(ExistenceState state) const;
    void WriteReadableCopy();
    serialization::Object GetOrCreateRootObject(const char* name);
    static int ReadProgressValueFromDb(serialization::Database& database, const char* objectName,
                                       const char* valueName);

    // ---- The social login's access token (SaveGameLoginToken.cpp) ----
    // Whether the save holds the social login's token in the clear: in
    // "login_data"."facebook"."extra" or in the older "facebook_data".
    bool HoldsPlainAccessToken();
    // Seals a plain "login_data"."facebook"."extra"."accessToken" with this
    // device's key, so that the next save carries only the sealed value;
    // without a key the token is dropped (the social login asks again),
    // never kept plain. A sealed value, or one not of text, is left as it is.
    // When the save held a plain token (`heldPlainToken`, asked before the
    // migrations moved it), the database is rebuilt from its root, because
    // a replaced text stays in its string table and would be written.
    void SealPlainAccessToken(bool heldPlainToken);
    // ---- End of the social login's access token. ----

    // ---- Zebs (SaveGameZebs.cpp, SaveGamePopulation.cpp) ----
    // A new child's main look: the first parent's, its age and sex, school
    // clothes for a tween or a random look, and parts inherited by coin.
    MAZDescription NewChildLook(const ZebRecord* first, const ZebRecord* second, const Symbol& age,
                                const Symbol& sex, bool withoutInheritance) const;
    // The "naked" outfit of the look's base model; empty without appearance data.
    MAZDescription NakedOutfitOf(const MAZDescription& look) const;
    // Siblings through both parents' children, and the parents as
    // acquaintances.
    void LinkNewChildToFamily(ZebRecord& child, const Symbol& parent1, const Symbol& parent2);
    // The town object type of the record's home house is unlocked.
    bool IsHomeBuildingUnlocked(const ZebRecord& record) const;
    // ---- End of Zebs. ----

    std::shared_ptr<serialization::Database> m_Database;
    bool m_Loaded = false;
    // The player Zeb's id, read once from "player_data".
    mutable Symbol m_PlayerZebId;
    int32_t m_SaveVersion = 1;
    serialization::Object m_PlayerData;
    serialization::Array m_Timers;
    // Over the root arrays "inventory" and "clothing".
    Inventory m_Inventory;
    Ref<OnlineFriendCache> m_OnlineFriendCache;
    Ref<LeaderboardKeeper> m_LeaderboardKeeper;
    // The Zebs' records, in the order of "zebs".
    ZebRecordList m_ZebRecords;
};

} // namespace qf::app
