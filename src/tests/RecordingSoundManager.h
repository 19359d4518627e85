// Sound, music and ambience managers for tests: while one lives it stands in
// for the game's and records, in order, what the game asks of it.
#pragma once

#include "sound/AmbientSoundManager.h"
#include "sound/GameSoundManager.h"
#include "sound/MusicManager.h"
#include "qf/String.h"
#include "qf/sound/Sound.h"
#include "qf/sound/kit/KitTypes.h"
#include "vectormath/Point3.h"

#include <memory>
#include <string>
#include <vector>

namespace qf::app::sound {

class RecordingSoundManager final : public GameSoundManager {
public:
    struct PlayedSound {
        // The event path (EventPathOf).
        CString m_Event;
        // False for an interface sound, which has no position.
        bool m_Positioned = false;
        float m_X = 0.0f;
        float m_Y = 0.0f;
        float m_Z = 0.0f;
    };

    RecordingSoundManager() { Install(this); }
    ~RecordingSoundManager() override
    {
        if (&GetInstance() == this)
            Install(nullptr);
    }

    void PlaySound(const Symbol& sound, const Vectormath::Aos::Point3& position) override
    {
        m_Played.push_back(PlayedSound { EventPathOf(sound), true, position.getX(), position.getY(), position.getZ() });
    }
    void PlaySound2D(const Symbol& sound) override
    {
        m_Played.push_back(PlayedSound { EventPathOf(sound), false, 0.0f, 0.0f, 0.0f });
    }
    // A handle's sound: recorded as a positioned sound (its place is the
    // handle's to set) and made without an event, so that it plays nothing
    // and lasts until FinishSounds.
    std::shared_ptr<qf::sound::Sound> GetSound(const Symbol& sound) override
    {
        m_Played.push_back(PlayedSound { EventPathOf(sound), true, 0.0f, 0.0f, 0.0f });
        auto made = std::make_shared<qf::sound::Sound>(nullptr);
        m_Made.push_back(made);
        return made;
    }
    // Ends every sound made here that is still held, as the sound layer
    // reports an end: the holders' completion handlers run, once.
    void FinishSounds()
    {
        std::vector<std::weak_ptr<qf::sound::Sound>> made;
        made.swap(m_Made);
        for (const std::weak_ptr<qf::sound::Sound>& weak : made)
            if (const std::shared_ptr<qf::sound::Sound> sound = weak.lock())
                qf::sound::Sound::FMODSoundCallback(nullptr, qf::sound::kit::kEventCallbackFinished, nullptr,
                                                    nullptr, sound.get());
    }

    std::vector<PlayedSound> m_Played;

private:
    std::vector<std::weak_ptr<qf::sound::Sound>> m_Made;
};

class RecordingMusicManager final : public MusicManager {
public:
    struct MusicRequest {
        Symbol m_Music;
        bool m_Flag = false;
    };

    RecordingMusicManager() { Install(this); }
    ~RecordingMusicManager() override
    {
        if (&GetInstance() == this)
            Install(nullptr);
    }

    void Update(const Timestep& timestep) override
    {
        (void)timestep;
        ++m_UpdateCount;
    }
    void PlayMusic(const Symbol& music, bool flag) override { m_Requests.push_back(MusicRequest { music, flag }); }
    // What the audio tables hand over, in order: "interval MUSIC 30.0" and
    // "track MUSIC name file"; the table itself is kept as the game's is.
    void SetMusicRestartInterval(const Symbol& music, float seconds) override
    {
        MusicManager::SetMusicRestartInterval(music, seconds);
        m_TableCalls.push_back("interval " + std::string(music.c_str()) + " " + std::to_string(seconds));
    }
    void AddHardwareMusicMapping(const Symbol& music, const CString& track, const CString& file) override
    {
        MusicManager::AddHardwareMusicMapping(music, track, file);
        m_TableCalls.push_back("track " + std::string(music.c_str()) + " " + track.c_str() + " " + file.c_str());
    }
    // The volume changes and resumptions, in order: "quiet", "resume", or
    // the volume asked for.
    void BeQuiet() override
    {
        MusicManager::BeQuiet();
        m_VolumeCalls.push_back("quiet");
    }
    void SetVolume(float volume) override
    {
        MusicManager::SetVolume(volume);
        m_VolumeCalls.push_back(std::to_string(volume));
    }
    void PlayCurrentMusic() override { m_VolumeCalls.push_back("resume"); }

    std::vector<MusicRequest> m_Requests;
    std::vector<std::string> m_TableCalls;
    std::vector<std::string> m_VolumeCalls;
    int m_UpdateCount = 0;
};

class RecordingAmbientSoundManager final : public AmbientSoundManager {
public:
    RecordingAmbientSoundManager() { Install(this); }
    ~RecordingAmbientSoundManager() override
    {
        if (&GetInstance() == this)
            Install(nullptr);
    }

    void Load(const char* path) override { m_LoadedPaths.emplace_back(path != nullptr ? path : ""); }
    void Update(const Timestep& timestep) override
    {
        (void)timestep;
        ++m_UpdateCount;
    }

    std::vector<CString> m_LoadedPaths;
    int m_UpdateCount = 0;
};

} // namespace qf::app::sound
