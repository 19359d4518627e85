// The player's settings until the options screen is written: the
// notifications switch ("tutorials_enabled", on when absent) and the music
// and sound volumes, with a count of how often the volumes were applied,
// and which what's-new contents were seen or skipped.
#pragma once

#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <set>

namespace qf::app {

class AppSettings {
public:
    AppSettings() = default;

    // The settings' "tutorials_enabled"; true until something sets it.
    bool AreNotificationsEnabled() const { return m_TutorialsEnabled; }
    void SetNotificationsEnabled(bool enabled) { m_TutorialsEnabled = enabled; }

    float GetMusicVolume() const { return m_MusicVolume; }
    float GetSoundVolume() const { return m_SoundVolume; }
    void SetMusicVolume(float volume) { m_MusicVolume = volume; }
    void SetSoundVolume(float volume) { m_SoundVolume = volume; }
    // Hands the volumes to the sound; the stand-in counts the calls.
    void UpdateVolumes() { ++m_VolumeUpdates; }
    int32_t GetVolumeUpdateCount() const { return m_VolumeUpdates; }

    // A what's-new content is offered until its name is seen or skipped.
    // Kept in memory until the settings file is written, which stores them.
    bool ShouldShowWhatsNew(const Symbol& name) const { return !m_WhatsNewDone.contains(name); }
    void SkipWhatsNew(const Symbol& name) { m_WhatsNewDone.insert(name); }
    void SeenWhatsNew(const Symbol& name) { m_WhatsNewDone.insert(name); }

private:
    bool m_TutorialsEnabled = true;
    float m_MusicVolume = 1.0f;
    float m_SoundVolume = 1.0f;
    int32_t m_VolumeUpdates = 0;
    std::set<Symbol> m_WhatsNewDone;
};

} // namespace qf::app
