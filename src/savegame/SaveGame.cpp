// The save game's life cycle: the new game, loading, the save list at
// start-up, initialisation, saving, versions, existence and the root's
// small values.
#include "savegame/SaveGame.h"

#include "savegame/SaveGameLoginToken.h"
#include "savegame/SaveGameMigration.h"
#include "savegame/ZebRecord.h"
#include "game/IAppEngine.h"
#include "game/Time.h"
#include "savegame/generic/SafeSaveFile.h"
#include "network/OnlineFriendCache.h"
#include "qf/IInputStream.h"
#include "qf/LogBuffer.h"
#include "qf/Path.h"
#include "qf/VFS.h"
#include "qf/application/BaseApplication.h"
#include "qf/debug/DebugMenu.h"
#include "qf/serialization/EnumLayout.h"
#include "social/LeaderboardKeeper.h"
#include "store/Price.h"

#include <atomic>
#include <climits>
#include <mutex>
#include <typeinfo>
#include <utility>

namespace qf::app {

namespace {

constexpr const char kSaveGameReadableCopyEntry[] = "Game/Saves/Save Tool-readable Copy";
constexpr const char kSaveGameClearTutorialsEntry[] = "Game/UI/Clear panel tutorials";
constexpr const char kSaveGameFolder[] = "/savegames";
constexpr const char kSaveGameFileName[] = "savegame.ssf";

// The enum's value names of the existence states.
constexpr serialization::EnumLayout::Name kSaveGameExistenceNames[] = {
    { "GameRunning", SaveGame::kGameRunning },     { "Deleted", SaveGame::kDeleted },
    { "NewlyCreated", SaveGame::kNewlyCreated },   { "MansionComplete", SaveGame::kMansionComplete },
    { "MAZCreate", SaveGame::kMAZCreate },         { "AddZebTownmap", SaveGame::kAddZebTownmap },
};

const serialization::EnumLayout& SaveGameExistenceLayout()
{
    static const serialization::EnumLayout layout = [] {
        serialization::EnumLayout made;
        made.AddValues(kSaveGameExistenceNames);
        return made;
    }();
    return layout;
}

std::atomic<int> s_SaveGameVersionOffset { 0 };
std::atomic<bool> s_SaveGameFromDownloadedCopy { false };
// A plain bool: the debug menu edits it through its address.
bool s_SaveGameWriteReadableCopy = false;

// Made once under the lock, then read without it: a thread that holds the
// file's own lock (an open stream) must never wait for this one.
std::mutex s_SaveGameFileLock;
std::atomic<generic::SafeSaveFile*> s_SaveGameFile { nullptr };

void SaveGameDeleteIfExists(VFS& vfs, const char* path)
{
    if (vfs.FileExists(path))
        vfs.DeleteFile(path);
}

void SaveGameClearTutorials(void* context)
{
    static_cast<SaveGame*>(context)->GetGoals().ClearHUDPanelTutorials();
}

} // namespace

SaveGame::SaveGame() : m_Database(std::make_shared<serialization::Database>())
{
    if (!LoadTemplate()) {
        log::error.GetStream() << "SaveGame: the new-game template " << kTemplatePath << " cannot be read\n";
        return;
    }
    Init(true);
    InitNewGame();
    SetSlot(1);
}

SaveGame::SaveGame(std::unique_ptr<IInputStream> stream) : m_Database(std::make_shared<serialization::Database>())
{
    if (!stream)
        return;
    // No compaction: the copy into a fresh database carries over only what
    // the root reaches, so packing the loaded one first is wasted work. The
    // copy is made while the loaded image's checksums are computed beside
    // it, and is thrown away when they do not match.
    serialization::Database loaded;
    std::shared_ptr<serialization::Database> copy;
    const bool valid = loaded.LoadWhileChecking(*stream, [&copy](serialization::Database& image) {
        if (image.GetRoot().IsValid())
            copy = CopyLoadedDatabase(image);
    });
    stream.reset();
    if (!valid || !copy)
        return;
    AdoptDatabase(std::move(copy));
    Init(false);
    // The game always writes a key; a save without one has its progress reset.
    if (m_Progress.GetSynchronizationValue() == 0) {
        m_Progress.ResetObfuscatedValues();
        m_Progress.UpdateSynchronizationValue();
    }
    CheckLoadedValues();
}

SaveGame::SaveGame(std::shared_ptr<serialization::Database> database, WithoutInit)
    : m_Database(database ? std::move(database) : std::make_shared<serialization::Database>())
{
    m_Loaded = m_Database->IsValid() && m_Database->GetRoot().IsValid();
}

SaveGame::~SaveGame()
{
    debug::DebugMenu::Remove(kSaveGameClearTutorialsEntry);
    m_LeaderboardKeeper = nullptr;
    m_OnlineFriendCache = nullptr;
    m_Database.reset();
}

bool SaveGame::LoadTemplate()
{
    VFS* vfs = VFS::GetVFS();
    std::unique_ptr<IInputStream> stream = vfs ? vfs->OpenInputStream(kTemplatePath) : nullptr;
    if (!stream)
        return false;
    auto database = std::make_shared<serialization::Database>(*stream, serialization::Database::kLoadCopy);
    if (!database->IsValid() || !database->GetRoot().IsValid())
        return false;
    m_Database = std::move(database);
    m_ExistencePlaces = {};
    m_Loaded = true;
    return true;
}

void SaveGame::AdoptLoadedDatabase(serialization::Database& loaded)
{
    AdoptDatabase(CopyLoadedDatabase(loaded));
}

std::shared_ptr<serialization::Database> SaveGame::CopyLoadedDatabase(serialization::Database& loaded)
{
    auto database = std::make_shared<serialization::Database>();
    database->CloneDeclarations(loaded);
    database->GetRoot().Clone(loaded.GetRoot());
    return database;
}

void SaveGame::AdoptDatabase(std::shared_ptr<serialization::Database> database)
{
    m_Database = std::move(database);
    m_ExistencePlaces = {};
    m_Loaded = true;
}

void SaveGame::Init(bool newGame)
{
    debug::DebugMenu::Add(kSaveGameReadableCopyEntry, &s_SaveGameWriteReadableCopy);
    debug::DebugMenu::Add(kSaveGameClearTutorialsEntry, &SaveGameClearTutorials, this);

    m_Buildings.ResetCounts();

    const int current = GetSupportedSavegameVersion();
    const ExistenceState existence = GetExistence();
    if (GetCurrentSaveVersion() != current && existence != kNewlyCreated && existence != kDeleted)
        SetInspireAllZebs(true);

    // Asked before the migrations, which move an older save's token.
    const bool heldPlainToken = SaveGameLoginToken(*m_Database).HoldsPlainAccessToken();
    SaveGameMigration migration(*this);
    migration.UpgradeLayout();
    // A save of any version may hold the social login's token in the clear.
    SaveGameLoginToken(*m_Database).SealPlainAccessToken();
    // Texts are never collected from a database's string table: only a copy
    // of what the root reaches leaves the replaced token behind.
    if (heldPlainToken)
        AdoptLoadedDatabase(*m_Database);
    // A save of a newer layout keeps its number: writing it back as the
    // current one would have the steps of a later release run on it again.
    if (GetCurrentSaveVersion() < current)
        SetCurrentSaveVersion(current);

    m_Database->EnableIndexing(true);

    serialization::Object root = GetRoot();
    m_PlayerData = root.GetOrCreateObject(kPlayerDataName);
    m_SaveVersion = root.Get<int32_t>("version", 1);
    m_Progress.SetSynchronizationValue(uint32_t(root.Get<int32_t>("synchronization", 0)));
    m_Inventory = Inventory(root.GetArray("inventory"), Inventory::TakeClothingArray(root));
    m_Buildings.TakeHandles(root);
    m_Goals.TakeDisabledTutorials(root);
    m_Timers = root.GetArray("timers");

    m_Houses.PopulateHouseRecordList();

    m_LeaderboardKeeper = Ref<LeaderboardKeeper>(new LeaderboardKeeper(GetOrCreateRootObject("leaderboard_keeper"), [this] {
        return nimbox::LeaderboardStat{-1, GetTownmapValue(), GetTownmapZebCount(), GetMetascoreLevel()};
    }));
    m_OnlineFriendCache = Ref<OnlineFriendCache>(new OnlineFriendCache(GetOrCreateRootObject("online_friend_cache")));

    const serialization::Enum states = m_Database->GetEnum("BuildingUnlockState");
    if (states.IsValid())
        m_Buildings.TakeStateNumbers(states);

    CreateZebRecords(newGame);
    migration.UpdateGoals();
    m_Buildings.RepairBrokenConstructionState();
    m_Buildings.CacheBuildingUnlocks();
    // The three goal objects are made when missing, so that whatever the
    // goal keeper records later has a place to go.
    m_Goals.MakeGoalList(root);

    m_Progress.StartSession();
    Price::SetFreeTokenQuery(&SaveGameTokens::CurrentSaveFreeTokenCount);
}

void SaveGame::InitNewGame()
{
    if (m_Progress.GetSynchronizationValue() == 0)
        m_Progress.UpdateSynchronizationValue();
    serialization::Array zebs = GetRoot().GetArray("zebs");
    for (int i = 0; i < zebs.Size(); ++i) {
        serialization::Object zeb = zebs.GetObject(i);
        InitZebObject(zeb);
    }
    m_PlayerData.Set<int32_t>("current_daily_reward", 0);
    m_PlayerData.Set<int64_t>("daily_reward_nexttime", 0);
    m_Goals.GetGoalList().GetMainGoalList().NewGoalOrderList();
    m_Goals.LogNewGoalOrder();
    m_Clock.SetupOriginTime();
    m_Cloud.CloudsaveUpdateDialogDismissed();
}

// ---- The save list --------------------------------------------------------

bool SaveGame::TryLoadSaveGame(std::unique_ptr<IInputStream> stream, SaveGameList& list)
{
    if (!stream)
        return false;
    auto saveGame = std::make_shared<SaveGame>(std::move(stream));
    if (!saveGame->IsLoaded() || saveGame->IsDeleted())
        return false;
    if (saveGame->HasUnknownExistence()) {
        // Listed, it would count as deleted and a new game would replace it.
        log::warn.GetStream() << "SaveGame: the downloaded save holds an existence state this build does not know; "
                                 "it is not used\n";
        return false;
    }
    list.push_back(std::move(saveGame));
    return true;
}

void SaveGame::LoadFromSafeSaveFile(SaveGameList& list)
{
    generic::SafeSaveFile& file = GetSafeSaveFile();
    for (;;) {
        std::unique_ptr<generic::SafeSaveFile::InputStream> reader = file.StartRead();
        const int32_t generation = file.GetCurrentGeneration();
        const char* problem = nullptr;
        if (!reader) {
            // No generation, or a stream of the file is open: a refusal,
            // which loses nothing by waiting for the next start.
            if (generation < 0 || file.HasOpenStream())
                return;
            problem = file.GetReadFailure();
            if (!problem)
                problem = "cannot be read";
        } else {
            auto saveGame = std::make_shared<SaveGame>(std::unique_ptr<IInputStream>(std::move(reader)));
            if (!saveGame->IsLoaded()) {
                problem = "does not load as a save";
            } else if (saveGame->HasUnknownExistence()) {
                // A newer build's save, or damage: listed, it would count as
                // deleted and a new game's saves would push it out of the
                // folder. Aside, it outlives the new game.
                problem = "holds an existence state this build does not know";
            } else {
                if (!saveGame->IsDeleted())
                    list.push_back(std::move(saveGame));
                return;
            }
        }
        generic::SafeSaveFile::SendInvalidSaveTelemetry();
        // Set aside, or skipped when it cannot be moved: either way the next
        // round reads the generation before it.
        file.SetAsideGeneration(generation, problem);
        if (file.GetCurrentGeneration() == generation)
            return;
    }
}

SaveGame::SaveGameList SaveGame::LoadSaveGames()
{
    SaveGameList list;
    VFS* vfs = VFS::GetVFS();
    if (!vfs)
        return list;
    if (vfs->FileExists(GetDownloadedSaveGameConfirmPath())) {
        if (std::unique_ptr<IInputStream> stream = vfs->OpenInputStream(GetDownloadedSaveGamePath())) {
            const BaseApplication* application = BaseApplication::GetBaseApplication();
            // After a crash the copy is adopted once more but not kept: should
            // it be what crashes the game, the next start runs the local save.
            if (application && application->GetCrashCount() >= 1)
                CleanUpCloudsaveDownloadFiles();
            if (!TryLoadSaveGame(std::move(stream), list))
                CleanUpCloudsaveDownloadFiles();
            if (!list.empty()) {
                s_SaveGameFromDownloadedCopy.store(true);
                return list;
            }
        }
    }
    CleanUpCloudsaveDownloadFiles();
    LoadFromSafeSaveFile(list);
    return list;
}

// ---- Saving ---------------------------------------------------------------

bool SaveGame::Save()
{
    if (!m_Loaded) {
        log::error.GetStream() << "SaveGame: nothing to save, the save did not load\n";
        return false;
    }
    if (m_LeaderboardKeeper)
        m_LeaderboardKeeper->Save();
    m_Clock.SetLastSaveTime(Time::m_Time.NowUTC());
    for (const ZebRecordPointer& record : m_ZebRecords)
        record->Save();
    m_Progress.UpdateSynchronizationValue();

    serialization::Object root = GetRoot();
    root.Set<int32_t>("version", m_SaveVersion);
    root.Set<int32_t>("synchronization", int32_t(m_Progress.GetSynchronizationValue()));
    root.Set<int32_t>("townmap_zeb_count", GetTownmapZebCount());

    std::unique_ptr<generic::SafeSaveFile::OutputStream> stream = GetSafeSaveFile().StartWrite();
    if (!stream) {
        log::warn.GetStream() << "SaveGame: the save file refused the save; it stays pending\n";
        return false;
    }
    // A writer closed without an error completes its generation, so a
    // failed write must mark the stream before it is closed.
    if (!m_Database->Save(*stream))
        stream->MarkError();
    stream->Close();
    if (stream->HadError()) {
        log::warn.GetStream() << "SaveGame: the save was not completed; the previous one stays\n";
        return false;
    }
    stream.reset();

    if (s_SaveGameFromDownloadedCopy.load())
        CleanUpCloudsaveDownloadFiles();
    if (s_SaveGameWriteReadableCopy)
        WriteReadableCopy();
    return true;
}

void SaveGame::WriteReadableCopy()
{
    std::unique_ptr<generic::SafeSaveFile::InputStream> reader = GetSafeSaveFile().StartRead();
    if (!reader)
        return;
    serialization::Database copy(*reader, serialization::Database::kLoadCopy);
    reader.reset();
    if (copy.IsValid())
        copy.Save(CString(kReadableCopyPath));
}

generic::SafeSaveFile& SaveGame::GetSafeSaveFile()
{
    if (generic::SafeSaveFile* file = s_SaveGameFile.load())
        return *file;
    std::lock_guard<std::mutex> lock(s_SaveGameFileLock);
    if (!s_SaveGameFile.load())
        s_SaveGameFile.store(new generic::SafeSaveFile(Path::Join(kSaveGameFolder, kSaveGameFileName)));
    return *s_SaveGameFile.load();
}

bool SaveGame::ReopenSafeSaveFile()
{
    std::lock_guard<std::mutex> lock(s_SaveGameFileLock);
    generic::SafeSaveFile* previous = s_SaveGameFile.load();
    if (previous && previous->HasOpenStream())
        return false;
    // The old file goes first: its developer entries are removed before the
    // new file adds its own under the same names.
    s_SaveGameFile.store(nullptr);
    delete previous;
    s_SaveGameFile.store(new generic::SafeSaveFile(Path::Join(kSaveGameFolder, kSaveGameFileName)));
    return true;
}

std::shared_ptr<SaveGame> SaveGame::GetCurrent()
{
    IAppEngine* canvas = IAppEngine::GetCanvas();
    if (!canvas)
        return nullptr;
    std::shared_ptr<ISaveGame> current = canvas->GetSaveGame();
    // Asked several times every game second: a save of exactly this class,
    // the running game's, is told by its type alone, without the search of
    // the class tree that a cast to a base makes.
    if (current && typeid(*current) == typeid(SaveGame))
        return std::static_pointer_cast<SaveGame>(std::move(current));
    return std::dynamic_pointer_cast<SaveGame>(std::move(current));
}

// ---- Slot, existence, counters and versions --------------------------------

serialization::Object SaveGame::GetOrCreateRootObject(const char* name)
{
    return GetRoot().GetOrCreateObject(name);
}

int SaveGame::GetSlot() const
{
    return m_Database->GetRoot().GetObject("save_data").Get<int32_t>("slot", 0);
}

void SaveGame::SetSlot(int slot)
{
    GetOrCreateRootObject("save_data").Set<int32_t>("slot", slot);
}

int SaveGame::ExistenceNumber(ExistenceState state) const
{
    const serialization::Enum states = m_Database->GetEnum("ExistenceState");
    if (!states.IsValid())
        return -1;
    // A state without a name has no number either.
    return states.GetValue(SaveGameExistenceLayout().GetValueAsString(state));
}

SaveGame::ExistenceState SaveGame::ExistenceOfNumber(const serialization::Enum& states, int stored)
{
    // The stored number names one entry of the enum: read that name alone
    // rather than searching the enum for every state's name.
    const serialization::Array names = states.GetValues();
    const char* name = nullptr;
    if (stored < 0 || stored >= names.Size() || !names.Read(stored, &name) || !name)
        return kDeleted;
    const int state = SaveGameExistenceLayout().GetValue(name);
    return state < 0 ? kDeleted : ExistenceState(state);
}

SaveGame::ExistenceState SaveGame::FindExistence() const
{
    const serialization::Enum states = m_Database->GetEnum("ExistenceState");
    if (!states.IsValid())
        return kDeleted;
    return ExistenceOfNumber(states, m_Database->GetRoot().GetObject("save_data").Get<int32_t>("existence", 0));
}

bool SaveGame::ResolveExistencePlaces() const
{
    const serialization::Enum states = m_Database->GetEnum("ExistenceState");
    const int saveData = m_Database->GetCDataIfExists("save_data");
    const int existence = m_Database->GetCDataIfExists("existence");
    if (!states.IsValid() || saveData < 0 || existence < 0)
        return false;
    ExistencePlaces places;
    places.m_SaveDataName = saveData;
    places.m_ExistenceName = existence;
    places.m_Enum = states.GetIndex();
    places.m_Values = states.GetValues();
    const int count = places.m_Values.Size();
    places.m_Names.reserve(size_t(count));
    places.m_States.reserve(size_t(count));
    for (int number = 0; number < count; ++number) {
        const char* name = nullptr;
        places.m_Values.Read(number, &name);
        places.m_Names.emplace_back(name ? name : "");
        places.m_States.push_back(name ? SaveGameExistenceLayout().GetValue(name) : -1);
    }
    places.m_Resolved = true;
    m_ExistencePlaces = std::move(places);
    return true;
}

SaveGame::ExistenceState SaveGame::GetExistenceAfterWrites() const
{
    ExistencePlaces& places = m_ExistencePlaces;
    const serialization::Database& database = *m_Database;
    const uint64_t writes = database.GetWriteCount();
    if (places.m_Known && places.m_KnownAtWrite == writes)
        return places.m_State;
    // Something was written: the state holds unless it was one of the
    // objects the read walked.
    if (places.m_Known && places.m_RootStamp == database.GetObjectWriteStamp(0) &&
        places.m_SaveDataStamp == database.GetObjectWriteStamp(places.m_SaveDataObject) &&
        places.m_ValuesStamp == database.GetObjectWriteStamp(places.m_Values.GetObjectIndex())) {
        places.m_KnownAtWrite = writes;
        return places.m_State;
    }
    const ExistenceState state = ReadExistence();
    // The read itself writes nothing, so the count and stamps after it are
    // those it read under. Without the places (a save that lacks the names)
    // the objects read are not known, and nothing is kept.
    places.m_State = state;
    places.m_Known = places.m_Resolved;
    places.m_KnownAtWrite = writes;
    places.m_RootStamp = database.GetObjectWriteStamp(0);
    places.m_SaveDataStamp = database.GetObjectWriteStamp(places.m_SaveDataObject);
    places.m_ValuesStamp = database.GetObjectWriteStamp(places.m_Values.GetObjectIndex());
    return state;
}

SaveGame::ExistenceState SaveGame::ReadExistence() const
{
    // The names are found once, then the same fields are read where they
    // were found.
    ExistencePlaces& places = m_ExistencePlaces;
    // A name the database lacks yet may come with a later write.
    if (!places.m_Resolved && !ResolveExistencePlaces())
        return FindExistence();
    serialization::Object saveData;
    m_Database->GetRoot().ReadByNameIndex(places.m_SaveDataName, &saveData, &places.m_SaveDataEntry);
    // Another object put under "save_data" has entries of its own.
    if (saveData.GetObjectIndex() != places.m_SaveDataObject) {
        places.m_SaveDataObject = saveData.GetObjectIndex();
        places.m_ExistenceEntry = 0;
    }
    int32_t stored = 0;
    saveData.ReadByNameIndex(places.m_ExistenceName, &stored, &places.m_ExistenceEntry);

    // The enum's names are read as they are now, and the table answers only
    // where the name at that number is still the one it was made from.
    const serialization::binary::EnumDefinition* definition = m_Database->GetEnumDefinition(places.m_Enum);
    const char* name = nullptr;
    if (definition && int32_t(definition->m_Values) == places.m_Values.GetObjectIndex() && stored >= 0 &&
        size_t(stored) < places.m_Names.size() && places.m_Values.Read(stored, &name) && name && *name &&
        places.m_Names[size_t(stored)] == name) {
        const int state = places.m_States[size_t(stored)];
        return state < 0 ? kDeleted : ExistenceState(state);
    }
    return ExistenceOfNumber(serialization::Enum(m_Database.get(), places.m_Enum), stored);
}

void SaveGame::SetExistence(ExistenceState state)
{
    if (state < kNewlyCreated || state > kAddZebTownmap)
        return;
    const int number = ExistenceNumber(state);
    if (number < 0)
        return;
    GetOrCreateRootObject("save_data").Set<int32_t>("existence", number);
}

bool SaveGame::IsDeleted() const
{
    const serialization::Enum states = m_Database->GetEnum("ExistenceState");
    if (!states.IsValid())
        return true;
    return m_Database->GetRoot().GetObject("save_data").Get<int32_t>("existence", 0) == states.GetValue("Deleted");
}

bool SaveGame::HasUnknownExistence() const
{
    return m_Database->GetEnum("ExistenceState").IsValid() && !IsDeleted() && GetExistence() == kDeleted;
}

void SaveGame::SetCounter(const char* name, int value)
{
    GetPlayerData().Set<int32_t>(name, value);
}

int SaveGame::IncrementCounter(const char* name)
{
    // A damaged save may hold the largest value already: it stays there.
    const int32_t stored = FindPlayerData().Get<int32_t>(name, 0);
    const int value = stored == INT_MAX ? stored : stored + 1;
    SetCounter(name, value);
    return value;
}

int SaveGame::GetCurrentSaveVersion() const
{
    return m_Database->GetRoot().Get<int32_t>("version", 1);
}

void SaveGame::SetCurrentSaveVersion(int version)
{
    GetRoot().Set<int32_t>("version", version);
}

int SaveGame::GetSupportedSavegameVersion()
{
    return kCurrentSaveVersion + s_SaveGameVersionOffset.load();
}

int SaveGame::GetDebugSavegameVersionOffset()
{
    return s_SaveGameVersionOffset.load();
}

void SaveGame::SetDebugSavegameVersionOffset(int offset)
{
    if (s_SaveGameVersionOffset.exchange(offset) == offset)
        return;
    if (const std::shared_ptr<SaveGame> current = GetCurrent()) {
        current->m_SaveVersion = kCurrentSaveVersion + offset;
        current->SetCurrentSaveVersion(kCurrentSaveVersion + offset);
    }
}

void SaveGame::SetWriteReadableCopy(bool on)
{
    s_SaveGameWriteReadableCopy = on;
}

void SaveGame::SetInspireAllZebs(bool on)
{
    GetPlayerData().Set("inspire_all", on);
}

bool SaveGame::GetInspireAllZebs() const
{
    return FindPlayerData().Get<bool>("inspire_all", false);
}

// ---- The downloaded cloud copy ----------------------------------------------

void SaveGame::CleanUpCloudsaveDownloadFiles()
{
    if (VFS* vfs = VFS::GetVFS()) {
        SaveGameDeleteIfExists(*vfs, GetDownloadedSaveGameConfirmPath());
        SaveGameDeleteIfExists(*vfs, GetDownloadedSaveGamePath());
        SaveGameDeleteIfExists(*vfs, GetRawDownloadedSaveGamePath());
    }
    s_SaveGameFromDownloadedCopy.store(false);
}

bool SaveGame::IsLoadedFromDownloadedCopy()
{
    return s_SaveGameFromDownloadedCopy.load();
}

} // namespace qf::app
