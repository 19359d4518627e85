// The player's settings until the options screen is written: the
// notifications switch ("tutorials_enabled", on when absent) and the music
// and sound volumes, with a count of how often the volumes were applied.
#pragma once

#include <cstdint>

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

private:
    bool m_TutorialsEnabled = true;
    float m_MusicVolume = 1.0f;
    float m_SoundVolume = 1.0f;
    int32_t m_VolumeUpdates = 0;
};

} // namespace qf::app
