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
#include "savegame/SaveGameClock.h"
#include "savegame/SaveGameCloud.h"
#include "savegame/SaveGameCollections.h"
#include "savegame/SaveGamePurchases.h"
#include "savegame/SaveGameRewards.h"
#include "savegame/SaveGameSocialGifts.h"
#include "savegame/SaveGameTokens.h"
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

    // The frame asks this on every update, and the state changes seldom:
    // the answer kept while nothing was written is all most frames do,
    // inline.
    ExistenceState GetExistence() const
    {
        if (m_ExistencePlaces.m_Known && m_ExistencePlaces.m_KnownAtWrite == m_Database->GetWriteCount())
            return m_ExistencePlaces.m_State;
        return GetExistenceAfterWrites();
    }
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

    // ---- Cloud bookkeeping: the downloaded copy's login data, the last
    // upload, the online data and values of a downloaded save's database
    // (SaveGameCloud) ----

    SaveGameCloud& GetCloud() { return m_Cloud; }
    const SaveGameCloud& GetCloud() const { return m_Cloud; }
    // Forwards for the game's callers; SaveGameCloud says what each does.
    bool ShouldShowCloudsaveUpdateDialog() { return m_Cloud.ShouldShowCloudsaveUpdateDialog(); }
    static int GetMetascoreXPFromDb(serialization::Database& database)
    {
        return SaveGameCloud::GetMetascoreXPFromDb(database);
    }
    static int GetMoneyFromDb(serialization::Database& database) { return SaveGameCloud::GetMoneyFromDb(database); }

    // ---- Server time and clock values (SaveGameClock) --------------------------

    SaveGameClock& GetClock() { return m_Clock; }
    const SaveGameClock& GetClock() const { return m_Clock; }
    // Forwards for the game's callers; SaveGameClock says what each does.
    int GetServerTimeOffset() const override { return m_Clock.GetServerTimeOffset(); }
    void ApplyServerTimeOffsetIncrement() override { m_Clock.ApplyServerTimeOffsetIncrement(); }
    int64_t GetLastSaveTime() const override { return m_Clock.GetLastSaveTime(); }
    void SetOriginTime(int64_t time) { m_Clock.SetOriginTime(time); }
    int64_t GetOriginTime() const { return m_Clock.GetOriginTime(); }
    int GetGameTimeAbsolute() const { return m_Clock.GetGameTimeAbsolute(); }
    void SetGameTimeAbsolute(int time) { m_Clock.SetGameTimeAbsolute(time); }

private:
    SaveGameCloud m_Cloud { *this };
    SaveGameClock m_Clock { *this };

public:

    // ---- Migration chain: the layout steps and the goal-list migrations
    // live in SaveGameMigration, run by Init. ----

    // Marks the constructor that adopts a database as it stands, without
    // initialisation: the migration steps are then run one by one (tests).
    struct WithoutInit {};
    SaveGame(std::shared_ptr<serialization::Database> database, WithoutInit);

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
    // (SaveGameCollections, SaveGameTokens, SaveGameSocialGifts,
    // SaveGamePurchases). ----

    SaveGameCollections& GetCollections() { return m_Collections; }
    const SaveGameCollections& GetCollections() const { return m_Collections; }
    int GetCollectibleCount(const Symbol& item) const override { return m_Collections.GetCollectibleCount(item); }
    void ClearCollectibleCount(const Symbol& item) override { m_Collections.ClearCollectibleCount(item); }
    Symbol CollectibleGetLastGroup(const Symbol& id) const override { return m_Collections.CollectibleGetLastGroup(id); }
    Symbol CollectibleGetLastUnlocked(const Symbol& id) const override
    {
        return m_Collections.CollectibleGetLastUnlocked(id);
    }
    void CollectibleSetLastGroup(const Symbol& id, const Symbol& group) override
    {
        m_Collections.CollectibleSetLastGroup(id, group);
    }
    void CollectibleSetLastUnlocked(const Symbol& id, const Symbol& unlock) override
    {
        m_Collections.CollectibleSetLastUnlocked(id, unlock);
    }
    SaveGameTokens& GetTokens() { return m_Tokens; }
    const SaveGameTokens& GetTokens() const { return m_Tokens; }
    SaveGameSocialGifts& GetSocialGifts() { return m_SocialGifts; }
    SaveGamePurchases& GetPurchases() { return m_Purchases; }

    // Forwards for the game's callers; SaveGameTokens says what each does.
    bool TokenRegistered(const Symbol& tokenId) { return m_Tokens.TokenRegistered(tokenId); }
    void RegisterToken(const Symbol& tokenId, int maxCount, const Symbol& context)
    {
        m_Tokens.RegisterToken(tokenId, maxCount, context);
    }
    int GetTokenCount(const Symbol& tokenId, const Symbol& context) { return m_Tokens.GetTokenCount(tokenId, context); }
    bool AdjustTokenCount(const Symbol& tokenId, int delta) { return m_Tokens.AdjustTokenCount(tokenId, delta); }

private:
    SaveGameCollections m_Collections { *this };
    SaveGameTokens m_Tokens { *this };
    SaveGameSocialGifts m_SocialGifts { *this };
    SaveGamePurchases m_Purchases { *this };

public:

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
    // refill, the dance floor and progress flags: the view over
    // "player_data" (SaveGameRewards). ----

    using CompetitionStateDesc = SaveGameRewards::CompetitionStateDesc;

    SaveGameRewards& GetRewards() { return m_Rewards; }
    const SaveGameRewards& GetRewards() const { return m_Rewards; }

    // Forwards for the game's callers; SaveGameRewards says what each does.
    int64_t GetNextDailyRewardTime() const { return m_Rewards.GetNextDailyRewardTime(); }
    void SetInactivityPresentTime(int64_t time) { m_Rewards.SetInactivityPresentTime(time); }
    bool IsInactivityPresentTime(bool consume) { return m_Rewards.IsInactivityPresentTime(consume); }
    void GiveInactivityPresent() { m_Rewards.GiveInactivityPresent(); }
    void SetInspireAllTime(int64_t time) { m_Rewards.SetInspireAllTime(time); }
    bool IsInspireAllZebsSet() { return m_Rewards.IsInspireAllZebsSet(); }
    bool GetUseNewRewardRates() const override { return m_Rewards.GetUseNewRewardRates(); }
    bool HasVisitedCostumeShop() const { return m_Rewards.HasVisitedCostumeShop(); }
    void SetVisitedCostumeShop(bool visited) { m_Rewards.SetVisitedCostumeShop(visited); }
    bool HasVisitedSalon() const { return m_Rewards.HasVisitedSalon(); }
    void SetVisitedSalon(bool visited) { m_Rewards.SetVisitedSalon(visited); }

private:
    SaveGameRewards m_Rewards { *this };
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
    // The values of a loaded save checked once against the ranges and rules
    // the game keeps them by (SaveGameLoadChecks.cpp): the currencies, the
    // Zebs' needs, relationship levels and places, and the placed objects'
    // save ids. What lies outside is put right, one log line a record.
    void CheckLoadedValues();
    // Copies the loaded database's root and declarations into a fresh one,
    // so that objects no longer reachable are not carried over.
    void AdoptLoadedDatabase(serialization::Database& loaded);
    // The copy AdoptLoadedDatabase adopts; it only reads `loaded`.
    static std::shared_ptr<serialization::Database> CopyLoadedDatabase(serialization::Database& loaded);
    void AdoptDatabase(std::shared_ptr<serialization::Database> database);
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
    // The existence state found by names alone, as every read did before
    // the places were found.
    ExistenceState FindExistence() const;
    // The state named by the stored number, read through the enum's names.
    static ExistenceState ExistenceOfNumber(const serialization::Enum& states, int stored);
    // Finds the places of m_ExistencePlaces; false while the database lacks
    // the enum or a name.
    bool ResolveExistencePlaces() const;
    // The existence state read from the database at its places.
    ExistenceState ReadExistence() const;
    // GetExistence once something was written since the kept answer: the
    // answer holds unless an object the read walked was written.
    [[gnu::noinline]] ExistenceState GetExistenceAfterWrites() const;
    void WriteReadableCopy();
    serialization::Object GetOrCreateRootObject(const char* name);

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
    // Where the existence state lies in the database, found once so that
    // a read hashes no names and walks no entries: the string indexes of
    // the field names, where their entries were last found, and the enum's
    // value names with the state each names. The state read is kept with the
    // write stamps of the three objects the read walked (the root, the
    // "save_data" object and the enum's value list) and answers while they
    // stay: any write, through the save or through the database's handles,
    // to the root, to "save_data" or to the enum raises one of them (so does
    // any change of the whole database), and the next read follows the root
    // to "save_data" and reads "existence" there again. Writes to other
    // objects, which the game makes every second, keep the state.
    // Strings, enums and entries never move or go in a database, so the
    // places hold until the database is replaced, where they are forgotten.
    struct ExistencePlaces {
        bool m_Resolved = false;
        int m_SaveDataName = -1;
        int m_ExistenceName = -1;
        int m_Enum = -1;
        uint32_t m_SaveDataEntry = 0;
        // The object whose "existence" entry m_ExistenceEntry names.
        int m_SaveDataObject = -1;
        uint32_t m_ExistenceEntry = 0;
        // The enum's value list and, by stored number, its names and their
        // states (-1 for a name that names none).
        serialization::Array m_Values;
        std::vector<std::string> m_Names;
        std::vector<int> m_States;
        bool m_Known = false;
        // The database's write count when the state was last known to hold,
        // so that a frame without writes compares one number.
        uint64_t m_KnownAtWrite = 0;
        uint64_t m_RootStamp = 0;
        uint64_t m_SaveDataStamp = 0;
        uint64_t m_ValuesStamp = 0;
        ExistenceState m_State = kDeleted;
    };
    mutable ExistencePlaces m_ExistencePlaces;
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
