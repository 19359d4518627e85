// The audio device through SDL2: its callback, on SDL's audio thread, asks
// the mixer for the frames.
#include "qf/LogBuffer.h"
#include "qf/sound/kit/Mixer.h"
#include "qf/sound/kit/Output.h"

#include <SDL.h>

#include <chrono>

namespace qf::sound::kit {

namespace {

// Plays a mixer through SDL's default playback device: SDL's audio thread pulls frames through the
// static callback, while the owner calls Start, Update and Stop. Start brings up the audio
// subsystem, opens the device paused, gives the mixer the rate the device settled on and only then
// unpauses it. Stop undoes this in reverse and also cleans up after a failed open. The mixer is
// borrowed, so it must outlive the running device.
log::LogBuffer s_SdlInfo("Sound/Kit/info", nullptr, true, false);
log::LogBuffer s_SdlWarn("Sound/Kit/warn", nullptr, true, false);

class SdlOutput final : public Output {
public:
    ~SdlOutput() override { Stop(); }

    Result Start(Mixer& mixer) override
    {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            s_SdlWarn.GetStream() << "SDL2 audio could not start: " << SDL_GetError() << std::endl;
            return kErrOutputInit;
        }
        // SDL counts subsystem starts, so this flag makes Stop give back exactly the one taken
        // here, even when the device fails to open.
        m_SubSystem = true;
        SDL_AudioSpec want {};
        want.freq = mixer.GetSampleRate();
        want.format = AUDIO_S16SYS;
        want.channels = Mixer::kOutputChannels;
        want.samples = 1024;
        want.callback = &SdlOutput::Callback;
        // The callback gets the mixer rather than this output, so the audio thread reads none of
        // the members below.
        want.userdata = &mixer;
        SDL_AudioSpec have {};
        // Only a change of rate is accepted here. SDL converts format and channels itself, so the
        // callback can count on 16-bit samples in kOutputChannels channels.
        m_Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (m_Device == 0) {
            s_SdlWarn.GetStream() << "SDL2 audio device could not be opened: " << SDL_GetError() << std::endl;
            Stop();
            return kErrOutputInit;
        }
        // The device may ask for another rate; the mixer resamples to it.
        mixer.SetSampleRate(have.freq);
        m_Mixer = &mixer;
        s_SdlInfo.GetStream() << "SDL2 audio device opened: " << have.freq << " Hz, " << int(have.channels)
                           << " channels, " << have.samples << " frames a buffer" << std::endl;
        m_LastReport = std::chrono::steady_clock::now();
        m_LastFrames = mixer.GetFramesMixed();
        SDL_PauseAudioDevice(m_Device, 0);
        return kOK;
    }
    void Stop() override
    {
        if (m_Device != 0) {
            // Closing waits for a running callback to end; after it, SDL's thread no longer uses
            // the mixer.
            SDL_CloseAudioDevice(m_Device);
            m_Device = 0;
        }
        if (m_SubSystem) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            m_SubSystem = false;
        }
        m_Mixer = nullptr;
    }
    void Update() override
    {
        if (m_Mixer == nullptr)
            return;
        // Every five seconds: proof that the device keeps pulling frames.
        const auto now = std::chrono::steady_clock::now();
        if (now - m_LastReport < std::chrono::seconds(5))
            return;
        const int64_t frames = m_Mixer->GetFramesMixed();
        s_SdlInfo.GetStream() << "mixer running: " << (frames - m_LastFrames) << " frames mixed in the last 5 s"
                           << std::endl;
        m_LastFrames = frames;
        m_LastReport = now;
    }
    const char* GetName() const override { return "SDL2"; }

private:
    static void Callback(void* user, Uint8* stream, int bytes)
    {
        // SDL counts bytes, the mixer frames: with two channels a frame takes 4 bytes, so 4096
        // bytes are 1024 frames.
        static_cast<Mixer*>(user)->Mix(reinterpret_cast<int16_t*>(stream),
                                       bytes / int(sizeof(int16_t) * Mixer::kOutputChannels));
    }

    SDL_AudioDeviceID m_Device = 0;
    bool m_SubSystem = false;
    Mixer* m_Mixer = nullptr;
    std::chrono::steady_clock::time_point m_LastReport;
    int64_t m_LastFrames = 0;
};

} // namespace

std::unique_ptr<Output> CreateSdlOutput()
{
    return std::make_unique<SdlOutput>();
}

} // namespace qf::sound::kit
