// The settings database: read through the root object, each setter writing
// one field and saving the whole file. A file that is missing or does not
// load gives way to the shipped template, and a template that does not load
// to an empty root, so the settings never stop the game from starting.
#include "notifications/ui/AppSettings.h"

#include "game/Alarm.h"
#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "game/Time.h"
#include "qf/DevicePlatform.h"
#include "qf/IInputStream.h"
#include "qf/LogBuffer.h"
#include "qf/Platform.h"
#include "qf/VFS.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "qf/sound/SoundManager.h"
#include "sound/GameSoundManager.h"
#include "sound/MusicManager.h"

#include <algorithm>
#include <cstdint>

namespace qf::app {

namespace {

constexpr const char* kSettingsPath = "/var/settings.sb";
constexpr const char* kTemplatePath = "/published/data/settings.sb";

constexpr const char* kMusicVolume = "volume_music";
constexpr const char* kSFXVolume = "volume_sfx";
constexpr const char* kTutorialsEnabled = "tutorials_enabled";
constexpr const char* kAutoSaveEnabled = "auto_save_enabled";
constexpr const char* kWhatsNewId = "last_whats_new_id";
constexpr const char* kWhatsNewShowCount = "last_whats_new_show_count";
constexpr const char* kWhatsNewStartTime = "last_whats_new_start_time";

// An entry is offered while its show count is at most this.
constexpr int32_t kWhatsNewLastShowing = 6;

// The two device types that mix the player's music with the game's.
constexpr int32_t kMixingDeviceA = 19;
constexpr int32_t kMixingDeviceB = 20;

void (*s_CancelAllAlarms)() = nullptr;

// The database at `path`, or null when it cannot be opened or does not load.
std::shared_ptr<serialization::Database> LoadSettings(const char* path)
{
    VFS* vfs = VFS::GetVFS();
    std::unique_ptr<IInputStream> stream = vfs ? vfs->OpenInputStream(path) : nullptr;
    if (!stream)
        return nullptr;
    auto database = std::make_shared<serialization::Database>(*stream);
    if (!database->IsValid() || !database->GetRoot().IsValid()) {
        log::warn.GetStream() << "AppSettings: " << path << " does not load ("
                                 << (database->GetLoadFault() ? database->GetLoadFault() : "no root") << ")\n";
        return nullptr;
    }
    return database;
}

// Whole days from `start` to `now`; a start time from a damaged file that is
// too far away for the difference counts as the farthest day either way.
int64_t WholeDaysBetween(int64_t start, int64_t now)
{
    int64_t seconds = 0;
    if (__builtin_sub_overflow(now, start, &seconds))
        seconds = start < 0 ? INT64_MAX : INT64_MIN;
    return seconds / Time::GetDayInSecs();
}

} // namespace

AppSettings::AppSettings()
{
    m_Database = LoadSettings(kSettingsPath);
    if (!m_Database)
        m_Database = LoadSettings(kTemplatePath);
    // Neither opens: every field reads as its default, and the first setter
    // writes the player's file.
    if (!m_Database)
        m_Database = std::make_shared<serialization::Database>();
    UpdateVolumes();
}

AppSettings::~AppSettings() = default;

void AppSettings::InstallCancelAllAlarms(void (*cancel)())
{
    s_CancelAllAlarms = cancel;
}

void AppSettings::CancelAllAlarms()
{
    if (s_CancelAllAlarms != nullptr)
        s_CancelAllAlarms();
}

void AppSettings::Save()
{
    serialization::Object root = m_Database->GetRoot();
    if (!root.IsValid() || root.GetFieldCount() == 0)
        return;
    m_Database->InternalCompact(true);
    // The database writes a temporary file and renames it over the old one,
    // so a save that fails or is cut short leaves the previous settings.
    if (!m_Database->Save(CString(kSettingsPath)))
        log::warn.GetStream() << "AppSettings: " << kSettingsPath << " could not be written\n";
}

bool AppSettings::IsUserMusicMuting()
{
    qf::sound::SoundManager* sounds = qf::sound::SoundManager::GetSoundManager();
    if (sounds == nullptr || !sounds->IsUserMusicPlaying())
        return false;
    Platform* platform = Platform::GetPlatform();
    const int32_t device = platform ? int32_t(platform->GetPhysicalDeviceType()) : -1;
    return device != kMixingDeviceA && device != kMixingDeviceB;
}

float AppSettings::GetMusicVolume() const
{
    if (IsUserMusicMuting())
        return 0.0f;
    return m_Database->GetRoot().Get<float>(kMusicVolume, 1.0f);
}

void AppSettings::SetMusicVolume(float volume)
{
    if (IsUserMusicMuting())
        qf::sound::SoundManager::GetSoundManager()->StopUserMusic();
    m_Database->GetRoot().Set(kMusicVolume, volume);
    ApplyMusicVolume(volume);
    Save();
}

float AppSettings::GetSFXVolume() const
{
    return m_Database->GetRoot().Get<float>(kSFXVolume, 1.0f);
}

void AppSettings::SetSFXVolume(float volume)
{
    m_Database->GetRoot().Set(kSFXVolume, volume);
    ApplySFXVolume(volume);
    Save();
}

void AppSettings::UpdateVolumes()
{
    const serialization::Object root = m_Database->GetRoot();
    ApplySFXVolume(root.Get<float>(kSFXVolume, 1.0f));
    ApplyMusicVolume(root.Get<float>(kMusicVolume, 1.0f));
}

void AppSettings::ApplyMusicVolume(float volume)
{
    sound::MusicManager::GetInstance().SetVolume(volume);
}

void AppSettings::ApplySFXVolume(float volume)
{
    sound::GameSoundManager::GetInstance().SetVolume(volume);
    IAppEngine* engine = IAppEngine::GetCanvas();
    if (ISceneGame* scene = engine ? engine->GetSceneGame() : nullptr)
        scene->SetMapObjectsVolume(volume);
}

bool AppSettings::AreNotificationsEnabled() const
{
    return m_Database->GetRoot().Get<bool>(kTutorialsEnabled, true);
}

void AppSettings::SetNotificationsEnabled(bool enabled)
{
    if (!enabled && s_CancelAllAlarms != nullptr)
        s_CancelAllAlarms();
    m_Database->GetRoot().Set(kTutorialsEnabled, enabled);
    Save();
}

bool AppSettings::IsAutoSaveEnabled() const
{
    return m_Database->GetRoot().Get<bool>(kAutoSaveEnabled, true);
}

void AppSettings::SetAutoSaveEnabled(bool enabled)
{
    m_Database->GetRoot().Set(kAutoSaveEnabled, enabled);
    Save();
}

bool AppSettings::ShouldShowWhatsNew(const Symbol& id) const
{
    const serialization::Object root = m_Database->GetRoot();
    if (Symbol(root.GetSymbol(kWhatsNewId)) != id)
        return true;
    const int32_t count = root.Get<int32_t>(kWhatsNewShowCount, 0);
    if (count > kWhatsNewLastShowing)
        return false;
    int64_t start = 0;
    if (!root.Read(kWhatsNewStartTime, &start))
        return false;
    return WholeDaysBetween(start, Time::Get().NowUTC()) >= count;
}

void AppSettings::SeenWhatsNew(const Symbol& id)
{
    serialization::Object root = m_Database->GetRoot();
    const int64_t now = Time::Get().NowUTC();
    int64_t count = root.Get<int32_t>(kWhatsNewShowCount, 0);
    if (Symbol(root.GetSymbol(kWhatsNewId)) != id) {
        root.Set(kWhatsNewStartTime, now);
        root.Set(kWhatsNewId, id.GetSymbol());
        count = 0;
    } else {
        // A missing start time counts from now.
        const int64_t start = root.Get<int64_t>(kWhatsNewStartTime, now);
        count = std::max(count, WholeDaysBetween(start, now));
    }
    root.Set(kWhatsNewShowCount, int32_t(std::min<int64_t>(count + 1, INT32_MAX)));
    Save();
}

void AppSettings::SkipWhatsNew(const Symbol& id)
{
    serialization::Object root = m_Database->GetRoot();
    root.Set(kWhatsNewId, id.GetSymbol());
    root.Set(kWhatsNewShowCount, WHATS_NEW_MAX_SHOW_COUNT);
    Save();
}

} // namespace qf::app
