// One save slot of the game: the save database, created from the new-game
// template or loaded from a save file, written as crash-safe generations,
// and read and changed through typed accessors over its root.
#pragma once

#include "savegame/GoalList.h"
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

class HouseRecord;
class ObjectType;
class TimeValue;
class LeaderboardKeeper;
class OnlineFriendCache;
class MAZDescription;
class ZebRecord;

struct CurrencyValue;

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

    uint32_t GetSynchronizationValue() const { return m_SynchronizationValue; }
    bool IsMetascoreEnabled() const { return m_MetascoreEnabled; }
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

    // ---- Collections, tokens, social gifts and purchase restores: the
    // player's found collectibles, the token table, the social gifts' state,
    // the packs a restore granted and the one-time consumable refund
    // (SaveGameCollections, SaveGameTokens, SaveGameSocialGifts,
    // SaveGamePurchases). ----

    SaveGameCollections& GetCollections() { return m_Collections; }
    const SaveGameCollections& GetCollections() const { return m_Collections; }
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

    // ---- Houses: the list of house records over the root array "houses" and
    // the questions asked about whole houses (defined in SaveGameHouses.cpp). ----

    using HouseRecordPointer = std::shared_ptr<HouseRecord>;

    // Appends one record per element of "houses"; run once while loading,
    // after the migrations.
    void PopulateHouseRecordList();
    int GetHouseRecordCount() const { return int(m_HouseRecords.size()); }
    // The first record with the house id, or null.
    HouseRecordPointer GetHouseRecord(const Symbol& houseId) const;
    // The first record whose building on the town map is `type`, or null.
    HouseRecordPointer GetHouseRecordWithTownObjectType(const Symbol& type) const;
    // A new id: a record on `house` itself, appended to the list and to
    // "houses". A known id: its record takes over a copy of `house`, keeping
    // its id, building and surname. `house` belongs to this save's database.
    void ModifyOrCreateHouseRecord(const Symbol& houseId, const serialization::Object& house);
    // The record of `houseId` takes over a copy of `house` with the network
    // id; an unknown id changes nothing (logged).
    void ReplaceHouseRecord(const Symbol& houseId, const serialization::Object& house, const CString& networkId);
    // Gives a house object made by a migration its id, its building and
    // empty rooms ("Room2" rooms in a new "extra" when the save declares that
    // struct, else "Room" rooms on the house).
    void SetupNewHouseRecord(serialization::Object house, const Symbol& houseId, const Symbol& townObjectType);
    // Developer tool: writes the houses of this save over the house
    // templates of the same ids (18 by 18 and 36 by 18 lots).
    void PushHouseTemplates();
    // The largest highest price of the type's objects over the houses on the
    // town map; 0 when none.
    int GetHighestPricedObject(const Symbol& objectType) const;
    // Whether a house on the town map holds an object of the type (or a type
    // derived from it); community lots are passed over when asked.
    bool SomeoneOwnsObject(const Symbol& objectType, bool skipCommunityLots) const;
    // False while a Zeb's previous location is the house, while it is the
    // baby construction house, or while a living Zeb other than the cleaners
    // is there.
    bool CanDemolishHouse(const Symbol& houseId);
    // Whether no controllable Zeb has the house as home.
    bool IsEmptyHouse(const Symbol& houseId) const;
    // The built houses of the town map in which no controllable Zeb lives.
    int GetEmptyHouseCount() const;
    int GetControllableZebCount() const override { return int(GetControllableZebIds().size()); }
    // Clears a stale "house_construction_in_progress" unless a baby is on its
    // way, an NPC family is to move in or an NPC house is being built.
    void RepairBrokenConstructionState();

    // ---- Buildings and town map state: the entries of "buildingunlocks", their
    // states, the counts and unlock cache, prices, requirements and the town
    // map's player data (defined in SaveGameBuildings.cpp). ----

    // The state bits of "BuildingUnlockState".
    enum BuildingStateBit : int {
        kBuildingVacant = 1,
        kBuildingConstructing = 2,
        kBuildingUnlocked = 4,
        kBuildingReadyToAddZeb = 8,
    };
    // What blocks adding a house or a Zeb: 0 nothing, 1 to 127 the level
    // needed, higher values the reasons below.
    enum AddHouseRequirementEnum : int {
        kAddHouseOk = 0,
        kAddHouseConstructionInProgress = 129,
        kAddHouseNoLotLeft = 130,
    };
    enum AddZebRequirementEnum : int {
        kAddZebOk = 0,
        kAddZebThirdZebNotTriggered = 129,
        kAddZebNoHomeLeft = 130,
        kAddZebBabyUnderConstruction = 131,
        kAddZebNoZebLotLeft = 132,
    };

    // The state bit; vacant without an entry or for an unknown state.
    int GetBuildingUnlockedState(const Symbol& buildingId) const;
    bool IsBuildingUnlocked(const Symbol& buildingId) const;
    bool IsBuildingEmptyLot(const Symbol& buildingId) const;
    // `state` is a state bit. Adds the entry when missing; resets the counts
    // and keeps the unlock cache. Without the save's state enum nothing is
    // written.
    void SetBuildingState(const Symbol& buildingId, int state, int index, int64_t time, int houseIndex);
    void SetBuildingActive(const Symbol& buildingId, int index, int houseIndex);
    void SetBuildingConstructing(const Symbol& buildingId, int index, const TimeValue& duration, int houseIndex);
    void SetBuildingVacant(const Symbol& buildingId);
    int64_t GetBuildingSublimationTime(const Symbol& buildingId) const;
    void SetBuildingSublimationTime(const Symbol& buildingId, int64_t time);
    int64_t GetBuildingUpdateTime(const Symbol& buildingId) const;
    void SetBuildingUpdateTime(const Symbol& buildingId, int64_t time);
    void SetBuildingRewardTimeMillis(const Symbol& buildingId, int millis);
    // "extra"."index_house", 0 when absent; -1 without an entry.
    int GetBuildingDataHouseIndex(const Symbol& buildingId) const;
    // Appends an entry for a building a newer version adds; the counts and
    // the unlock cache stay as they are.
    void AddTownmapBuilding(const Symbol& buildingId, bool unlocked);
    void CacheBuildingUnlocks();
    static LotType GetLotTypeFromBuildingID(const Symbol& buildingId);

    int GetBuildingCount() const;
    int GetHouseCount() const override;
    int GetWorkplaceCount() const;
    // The unlocked buildings among the object types whose direct parent is
    // `abstractType`.
    int GetTownmapBuildingCount(const Symbol& abstractType) const;
    int GetTownmapSocialBuildingCount() const;
    int GetTownmapBusinessCount() const;
    int GetTownmapWorkplaceCount() const;
    int GetTownmapNPCHouseCount() const;
    // The first building under construction whose lot type bit is in the
    // mask; empty when none.
    Symbol GetBuildingBeingConstructed(int lotTypeMask) const;

    int GetLifestylePointsRequiredToAddBuilding(LotType lotType) const;
    int GetLifestylePointsRequiredToAddBuilding(const Symbol& buildingId) const;
    int GetLifestylePointsRequiredToAddZeb() const;
    AddHouseRequirementEnum GetAddNewHouseRequirement(const Symbol& building) const;
    AddZebRequirementEnum GetAddNewZebRequirement(const Symbol& building) const;
    bool CanShowBuildBusiness() const;
    bool CanShowBuildSocialBuilding() const;
    bool CanShowBuildWorkplace() const;

    int GetTownmapValue() const;
    int GetTownmapValueMax() const;
    void SetTownmapValue(int value);
    // A rise is told to the town-value rewards before it is stored.
    void AdjustTownmapValue(int delta);
    Symbol LoadIntoTownmapBuilding() const;
    Symbol GetHouseTemplateUnderConstruction() const;
    Symbol GetNPCMoveInHouse() const;
    Symbol GetBabyConstructionHouse() const;
    void SetLoadIntoTownmapBuilding(const Symbol& building);
    void SetHouseTemplateUnderConstruction(const Symbol& houseTemplate);
    void SetNPCMoveInHouse(const Symbol& house);
    void SetBabyConstructionHouse(const Symbol& house);
    bool IsBuildingConstructionInProgress() const;
    bool IsHouseConstructionInProgress() const;
    void SetBuildingConstructionInProgress(bool on);
    void SetHouseConstructionInProgress(bool on);

    bool BuildModeIsUnlocked() const;
    bool UsingPersistantBuildModeLocks() const;
    void EndPersistantBuildModeLocks();
    void SerializeBuildModeLock(const Symbol& helpEvent);
    Symbol DeserializeBuildModeLock() const;
    Symbol GetApartmentHouseIDForFamily(const Symbol& familyId) const;

    // ---- Building revenue and rewards: what an unlocked building earns, its
    // countdown and its third-currency decision, and the walk over the
    // buildings (defined in SaveGameRevenue.cpp). ----

    // The lot definition and house cost row that apply to the entry; both
    // null without them. A missing "lot_type" is written back from the id.
    bool GetApplicableBuildingData(serialization::Object entry, const Symbol& buildingId, const BuildableLot*& lot,
                                   const HouseCost*& houseCost);
    // The lot definition of the building's entry; null without one.
    const BuildableLot* GetBuildableLotData(const Symbol& buildingId);
    // What the building earns: the player home's own revenue, else its house
    // cost row's, else its lot definition's; null when it earns nothing.
    const BuildingRevenueData* GetBuildingRevenueData(const Symbol& buildingId);
    // Whether it earns Zebcoins or XP; the third currency alone is no reward.
    bool HasBuildingReward(const Symbol& buildingId);
    // 0 without revenue.
    int GetBuildingRewardIntervalSecs(const Symbol& buildingId);
    // The reward due now. The third-currency decision is taken once per
    // cycle and kept in the entry; when it spawns an amount above 0, that
    // amount replaces the Zebcoins and XP.
    void GetBuildingRewards(serialization::Object entry, int& money, int& xp, int& currency3);
    void GetBuildingRewards(const Symbol& buildingId, int& money, int& xp, int& currency3);
    // Clears the third-currency decision for the next cycle.
    void ResetBuildingRewards(const Symbol& buildingId);
    // Makes the first unlocked house lot due now, spawning the third
    // currency or leaving that undecided.
    void ForceRevenueSpawnOnFirstHouseFound(bool spawn);
    // Stores now as "last_revenue_update" and returns the seconds since the
    // value stored before (0 when there was none).
    int64_t SetTownRevenueUpdateTimeToNow();

    // Walks the current save game's buildings whose state bit is in a mask,
    // resolving each one's reward at most once per step.
    class BuildingUnlockIterator {
    public:
        explicit BuildingUnlockIterator(int stateMask);

        // The next entry in the mask; false, with no current entry, after the last.
        bool MoveNext();
        Symbol GetId() const;
        // The current entry's revenue with its reward resolved; null when it
        // earns nothing.
        const BuildingRevenueData* GetBuildingRevenueData();
        // Counts the countdown down by the frame's milliseconds, not below 0,
        // and returns what is left.
        int UpdateRewardTimeMillis(int frameMillis);
        // Restarts a countdown that is not running at the revenue's interval.
        void ResetTimerIfInvalid();

    private:
        std::shared_ptr<SaveGame> m_SaveGame;
        serialization::Array m_Entries;
        serialization::Object m_Current;
        int m_Position = -1;
        int m_StateMask = 0;
        BuildingRevenueData m_Resolved;
        bool m_IsResolved = false;
    };

    // ---- Alarms: the record of each scheduled local notification in the
    // root array "alarms", and the construction alarm of a building
    // (defined in SaveGameAlarms.cpp). ----

    // Appends an alarm, making "alarms" when the save has none; an id
    // recorded already is recorded again.
    void AddAlarm(const CString& alarmId, const Symbol& type, const Symbol& sceneId, const Symbol& zebId,
                  const VN::StdC::DateTime& date, const String& message);
    // The first alarm whose whole id matches; false, `alarm` untouched, when none.
    bool GetAlarm(const CString& alarmId, Alarm::AlarmData& alarm) const;
    // Removes the first alarm with the id.
    void RemoveAlarm(const CString& alarmId);
    // Appends every alarm of the type, in array order.
    void GetAlarmsOfType(const Symbol& type, vnstl::vector<Alarm::AlarmData>& alarms) const;
    // Appends every alarm, in array order.
    void GetAlarms(vnstl::vector<Alarm::AlarmData>& alarms) const;
    // Removes every alarm dated before now in UTC, the frame the scheduler
    // dates them in; one dated exactly now stays.
    void CleanoutExpiredAlarms();
    void CancelAllAlarms();
    // Records the construction alarm in the building's entry; nothing
    // without an entry.
    void SetBuildingAlarm(const Symbol& buildingId, const CString& alarmId);
    // Empty without an entry or alarm.
    CString GetBuildingAlarm(const Symbol& buildingId) const;

    // ---- Progress values and currencies: the level, the XP and the three
    // currencies, stored scrambled with the key of the synchronization value
    // (defined in SaveGameProgress.cpp). ----

    // Readers: each unscrambles its field with the current key; an absent
    // field reads 0.
    int GetMetascoreLevel() const;
    int GetMetascoreXP() const;
    int GetMoney() const;
    int GetLifestylePoints() const;
    int GetCurrency3() const;
    // The XP needed to leave `level`: the curve's amount, or 99999999 when the
    // level is not 0 and the curve has no amount for it.
    int GetXPRequiredForLevel(int level) const;
    int GetXPRequiredForNextLevel() const;
    // Whether the level has reached the number of levels of the curve.
    bool IsLevelMaxed() const;
    // "metascore"."xp_ratio_for_purchases" (0.01 when absent) and
    // "xp_ratio_curve_factor" (1.0 when absent).
    float GetPurchaseToXPRatio() const;
    float GetPurchaseToXPCurveRatio() const;
    bool HasSufficientFunds(int zebcoins, int lifestylePoints) const;
    // True for a price without any positive amount; otherwise whether the
    // Zebcoins and lifestyle points cover it. The third currency is never
    // compared.
    bool HasEnoughCurrency(const CurrencyValue& price) const;

    // Setters: write the value as it is, without limits or telemetry.
    void SetMetascoreLevel(int level);
    void SetMoney(int zebcoins);
    void SetCurrency3(int amount);
    // Also records the time when the balance falls below the goal
    // autocompletion cost.
    void SetLifestylePoints(int lifestylePoints);

    // Adjusters: add in 64 bits, held to the 32-bit range, then to each
    // value's limits (Zebcoins 0 to 100000000, the others not below 0). The
    // variants with a source report the change; the others report nothing.
    void AdjustMoneyNoTelemetry(int delta);
    void AdjustMoney(int delta, const std::wstring& source);
    void AdjustLifestylePointsNoTelemetry(int delta);
    void AdjustLifestylePoints(int delta, const std::wstring& source);
    void AdjustCurrency3NoTelemetry(int delta);
    void AdjustCurrency3(int delta, const std::wstring& source);
    // Zebcoins and lifestyle points of `amount`; its third currency is
    // neither added nor charged.
    void AdjustCurrencyNoTelemetry(const CurrencyValue& amount);
    void AdjustCurrency(const CurrencyValue& amount, const std::wstring& source);
    // Adds XP while metascore is enabled, raising as many levels as the XP
    // covers (each reported) up to the end of the curve.
    void AdjustMetascoreXPNoTelemetry(int delta);
    void AdjustMetascoreXP(int delta, const std::wstring& source);

    void EnableMetascore(bool enabled) { m_MetascoreEnabled = enabled; }
    // The levelled-up flag, cleared when `clear` is true.
    bool CheckLevelUp(bool clear);
    // The level-up offer flag; cleared by the call.
    bool CheckLevelUpOfferPending();
    void DEBUG_SetLevelledUp(bool levelledUp) { m_LevelledUp = levelledUp; }

    // Draws a new non-zero synchronization value from the C library's rand
    // and re-keys the five fields; their values do not change.
    void UpdateSynchronizationValue();
    // Re-keys field `name` of `object` from the current key to that of
    // `synchronizationValue`; an absent field stays absent.
    void UpdateValueForNewSynchronization(serialization::Object object, const char* name,
                                          uint32_t synchronizationValue);
    // Writes level 1 and 0 for the XP and the currencies plainly.
    void ResetObfuscatedValues();

private:
    // The first "buildingunlocks" entry of the building; empty when none.
    serialization::Object FindBuildingEntry(const Symbol& buildingId) const;
    // The save's number of a state bit; -1 when the save does not define it.
    int32_t BuildingStateNumber(int stateBit) const;
    // The state bit of an entry; vacant for an unknown number.
    int BuildingStateBitOf(const serialization::Object& entry) const;
    // Whether the building's object type is or derives from one of the house types.
    static bool IsHouseBuilding(const Symbol& buildingId);
    // Entries of house buildings in a state of the mask.
    int CountHouseEntries(int stateMask, bool npcHousesOnly) const;

    serialization::Object FindProgressObject(const char* name) const;
    int ReadProgressValue(const char* objectName, const char* name) const;
    void WriteProgressValue(const char* objectName, const char* name, int value);
    // ---- End of progress values and currencies. ----

public:
    // ---- Progress telemetry: the events that report the player's progress,
    // start-up snapshots, career changes and sponsored content (defined in
    // SaveGameTelemetry.cpp). Amounts are sent as "{0}", levels as "{0:d3}". ----

    // 40011 (a gain) or 40020 (a loss) with the amount and the source; a loss
    // adds 40021 with the source and the level. Nothing for 0.
    void LogZebcoinsTelemetry(int amount, const std::wstring& source);
    // 40012 when the amount is at least 1, else 40018 and then 40019.
    void LogLifestylePointsTelemetry(int amount, const std::wstring& source);
    // 2095 (a gain) or 2096 (a loss); nothing for 0.
    void LogCurrency3Telemetry(int amount, const std::wstring& source);
    // The report of one level-up (after the new level is written): the time
    // since the previous one and the play time of the level, then both are
    // restarted.
    void LogMetascoreLevelUpTelemetry();
    // The snapshot sent when the game resumes.
    void LogStartupTelemetry();
    // "career_level" with ":extra" when there is one; only its last 20
    // characters when it is longer.
    void LogCareerChangeTelemetry(const std::wstring& career, int careerLevel, const std::wstring& extra);
    void LogCareerLevelUpTelemetry(const std::wstring& career, int careerLevel);
    // An event under the sponsor's telemetry code; nothing for a sponsor
    // without one.
    void LogSponsorshipTelemetry(const Symbol& sponsor, int keyType1, const std::wstring& value1, int keyType2,
                                 const std::wstring& value2);
    // An event under the code of the type's sponsor (its "extra"."sponsor"),
    // with the name and the type's id; nothing without a type or a code.
    void LogSponsorshipTelemetry(const std::wstring& name, const ObjectType* objectType);
    // As above with the action's id as the name and the type found by id.
    void LogSponsorshipActionTelemetry(const Symbol& action, const Symbol& objectType);
    // Adds play time to "metascore"."gametime_this_level" (never wrapping).
    void AccumulateGameplayTime(int64_t seconds);

private:
    // 70008 with the gain and 70009 with the level it reached.
    void LogMetascoreXPTelemetry(int delta, const std::wstring& source);

public:
    // ---- End of progress telemetry. ----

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
    // ---- Goals, tutorials and triggers: the goal lists built at
    // initialisation and the small goal and tutorial records of the save
    // (defined in SaveGameGoals.cpp; the trigger records are the base's). ----

    // The main, parallel and achievement lists and the watcher entries.
    GoalList& GetGoalList() { return m_GoalList; }

    // "player_data"."completed_goals": goals completed while no game scene
    // existed. With `create`, a missing array is made (of symbols) and stored.
    serialization::Array GetPendingCompletedGoals(bool create);
    // Appends the goal, making the array when absent.
    void AddPendingCompletedGoal(const Symbol& goal);
    // "player_data"."goal_associated_zeb".
    void SetGoalAssociatedZeb(const Symbol& zeb);

    // Appends the tutorial to "disabled_tutorials" (made when absent), even
    // when it is there already.
    void DisableTutorial(const Symbol& tutorial);
    bool IsTutorialDisabled(const Symbol& tutorial) const;
    // Removes the tutorial's first entry only.
    void EnableTutorial_DEBUG(const Symbol& tutorial);
    // Every entry's tutorial in order; the empty symbol for an entry without one.
    vnstl::vector<Symbol> GetAllDisabledTutorials() const;
    // Removes every entry of a hobby-panel or career-panel tutorial, so they
    // show again.
    void ClearHUDPanelTutorials();

    // The goal-bribe times of "player_data", UTC seconds; 0 when absent.
    int64_t GetGoalBribeTime() const;
    void SetGoalBribeTime(int64_t time);
    int64_t GetGoalTriggerTime() const;
    void SetGoalTriggerTime(int64_t time);
    // Since when the lifestyle points have been below the goal
    // autocompletion cost; a save without that time takes now as it.
    int64_t GetLPBelowGoalAutocompleteCostTime();
    void ResetLPBelowGoalAutocompleteCostTime();

    // Whether the tutorial goal has left the main goals' order (a goal the
    // goal factory does not know has).
    bool IsTutorialGoalCompleted(const Symbol& goal) const;

private:
    // Writes the main-goal order of a new game to the log.
    void LogNewGoalOrder() const;

    GoalList m_GoalList;
    // ---- End of goals, tutorials and triggers. ----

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
    bool m_MetascoreEnabled = false;
    bool m_LevelledUp = false;
    bool m_LevelUpOfferPending = false;
    uint32_t m_SynchronizationValue = 0;
    int32_t m_SaveVersion = 1;
    int32_t m_BuildingStateVacant = -1;
    int32_t m_BuildingStateConstructing = -1;
    int32_t m_BuildingStateReadyToAddZeb = -1;
    int32_t m_BuildingStateUnlocked = -1;
    serialization::Array m_BuildingUnlocks;
    serialization::Array m_DisabledTutorials;
    serialization::Object m_PlayerData;
    serialization::Object m_Metascore;
    serialization::Array m_Timers;
    // Over the root arrays "inventory" and "clothing".
    Inventory m_Inventory;
    // Counted on demand, -1 until then; every state change resets them.
    mutable int32_t m_CachedHouseCount = -1;
    mutable int32_t m_CachedWorkplaceCount = -1;
    mutable int32_t m_CachedBuildingCount = -1;
    // (building id, unlocked) per entry, in entry order; once filled it alone
    // answers IsBuildingUnlocked.
    struct BuildingUnlockPair {
        Symbol m_BuildingId;
        bool m_Unlocked;
    };
    std::vector<BuildingUnlockPair> m_BuildingUnlockCache;
    bool m_BuildingUnlockCacheFilled = false;
    Ref<OnlineFriendCache> m_OnlineFriendCache;
    Ref<LeaderboardKeeper> m_LeaderboardKeeper;
    // One record per element of "houses", in the same order.
    std::vector<HouseRecordPointer> m_HouseRecords;
    // The Zebs' records, in the order of "zebs".
    ZebRecordList m_ZebRecords;
};

// Fills `alarm` from an element of "alarms", each field at its default when
// absent (defined in SaveGameAlarms.cpp).
void LoadAlarmData(const serialization::Object& element, Alarm::AlarmData& alarm);

} // namespace qf::app
