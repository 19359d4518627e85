// One save slot of the game: the save database, created from the new-game
// template or loaded from a save file, written as crash-safe generations,
// and read and changed through typed accessors over its root.
#pragma once

#include "Inventory.h"
#include "qf/RefCounted.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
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

    int GetServerTimeOffset() const;
    int GetServerTimeOffsetIncrement() const;
    void AdjustServerTimeOffsetIncrement(int delta);
    void ApplyServerTimeOffsetIncrement();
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

    // ---- Calls into later work: declared here, empty until then ---------------

    void UpgradeFromVersion1() {}
    void UpgradeFromVersion2() {}
    void UpgradeFromVersion3() {}
    void UpgradeFromVersion4() {}
    void UpgradeFromVersion5() {}
    void UpgradeFromVersion6() {}
    void UpgradeFromVersion7() {}
    void UpgradeFromVersion8() {}
    void UpgradeFromVersion9() {}
    void UpgradeFromVersion10() {}
    void UpgradeFromVersion11() {}
    void UpgradeFromVersion12() {}
    void UpdateGoalsFromVersion1() {}
    void UpdateGoalsFromVersion2() {}
    void PopulateHouseRecordList() {}
    void RepairBrokenConstructionState() {}
    void CacheBuildingUnlocks() {}
    void NewGoalOrderList() {}
    void ClearHUDPanelTutorials() {}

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

    // Progress telemetry (not sent yet).
    void LogZebcoinsTelemetry(int amount, const std::wstring& source);
    void LogLifestylePointsTelemetry(int amount, const std::wstring& source);
    void LogCurrency3Telemetry(int amount, const std::wstring& source);
    void LogMetascoreLevelUpTelemetry();
    // Goal bookkeeping: the time the lifestyle points fell below the goal
    // autocompletion cost (not kept yet).
    void ResetLPBelowGoalAutocompleteCostTime();

private:
    serialization::Object FindProgressObject(const char* name) const;
    int ReadProgressValue(const char* objectName, const char* name) const;
    void WriteProgressValue(const char* objectName, const char* name, int value);
    // ---- End of progress values and currencies. ----

    // Loads the template; false when it cannot be read.
    bool LoadTemplate();
    // Copies the loaded database's root and declarations into a fresh one,
    // so that objects no longer reachable are not carried over.
    void AdoptLoadedDatabase(serialization::Database& loaded);
    // The file-local step of the save list: the save enters only when it
    // loaded and is not deleted.
    static bool TryLoadSaveGame(std::unique_ptr<IInputStream> stream, SaveGameList& list);
    // Tries the newest complete generations of the save file, newest first:
    // one that cannot be opened or loaded is set aside so that the one
    // before it is read, and nothing saved is ever deleted.
    static void LoadFromSafeSaveFile(SaveGameList& list);
    // The number of the enum "ExistenceState" for a state, -1 when absent.
    int ExistenceNumber(ExistenceState state) const;
    void WriteReadableCopy();
    serialization::Object GetOrCreateRootObject(const char* name);
    static int ReadProgressValueFromDb(serialization::Database& database, const char* objectName,
                                       const char* valueName);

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
    int32_t m_CachedHouseCount = -1;
    int32_t m_CachedWorkplaceCount = -1;
    int32_t m_CachedBuildingCount = -1;
    Ref<OnlineFriendCache> m_OnlineFriendCache;
    Ref<LeaderboardKeeper> m_LeaderboardKeeper;
    // The Zebs' records, in the order of "zebs".
    ZebRecordList m_ZebRecords;
};

} // namespace qf::app
