// The player's device-level settings, kept apart from the save game in a
// small object database of their own ("/var/settings.sb"): the music and
// sound volumes, the notifications and auto-save switches and the
// bookkeeping of the "What's new" notice. Every setter saves at once.
#pragma once

#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <memory>

namespace qf::serialization {
class Database;
}

namespace qf::app {

// The show count a skipped "What's new" entry is given.
constexpr int32_t WHATS_NEW_MAX_SHOW_COUNT = 5;

class AppSettings {
public:
    // Loads the player's file, else the shipped template, else starts from
    // an empty root (every default); then applies the volumes.
    AppSettings();
    ~AppSettings();
    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    // The alarm scheduler sits above the settings: the application installs
    // its cancelling of every scheduled notification at start-up.
    static void InstallCancelAllAlarms(void (*cancel)());
    // Cancels every scheduled local notification through the installed
    // function; nothing while none is installed.
    static void CancelAllAlarms();

    // Writes the whole database over "/var/settings.sb", through a temporary
    // file renamed over the old one; nothing while it holds no data.
    void Save();

    // 0 while the player's own music plays (except on the two device types
    // that mix it), else the stored volume.
    float GetMusicVolume() const;
    void SetMusicVolume(float volume);
    float GetSFXVolume() const;
    void SetSFXVolume(float volume);
    // Hands the stored volumes to the music and the sounds, without saving.
    void UpdateVolumes();

    bool AreNotificationsEnabled() const;
    // Switching off cancels every scheduled local notification first.
    void SetNotificationsEnabled(bool enabled);
    bool IsAutoSaveEnabled() const;
    void SetAutoSaveEnabled(bool enabled);

    // A new entry always shows; a known one at most once per day counted
    // from its first showing, and never after its seventh.
    bool ShouldShowWhatsNew(const Symbol& id) const;
    void SeenWhatsNew(const Symbol& id);
    void SkipWhatsNew(const Symbol& id);

private:
    // The player's own music plays and the device does not mix it with ours.
    static bool IsUserMusicMuting();
    void ApplyMusicVolume(float volume);
    void ApplySFXVolume(float volume);

    std::shared_ptr<serialization::Database> m_Database;
};

} // namespace qf::app
