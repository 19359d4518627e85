// A Zeb's voice on the creation and edit-Zeb stages.
#include "maz/ui/ZebVoice.h"

#include "game/IAppEngine.h"
#include "maz/MAZDescription.h"
#include "notifications/ui/AppSettings.h"
#include "qf/Symbol.h"
#include "sound/AudioData.h"
#include "sound/MusicManager.h"
#include "vectormath/Point3.h"

#include <utility>

namespace qf::app::ZebVoice {

// Turns an animation trigger into a vocalisation, plays it and lowers the music around it. A null
// lookup must stop the caller, because Speak takes a reference. Speak leaves the music quiet, so
// the caller has to call RestoreMusic with the same handle.
const Vocalisation* FindTriggerVocalisation(const Symbol& trigger)
{
    const CString name = trigger.ToCString();
    const size_t cut = name.find(":MAZ");
    if (name.rfind("SOUND_", 0) != 0 || cut == CString::npos)
        return nullptr;
    const AudioData* audio = AudioData::GetInstance();
    // The prefix stays in the name looked up: "SOUND_HELLO:MAZ2" is cut at 11 and gives
    // "SOUND_HELLO".
    return audio ? audio->GetVocalisation(Symbol(name.substr(0, cut).c_str())) : nullptr;
}

void Speak(const Vocalisation& vocalisation, const MAZDescription& zeb,
           sound::GameSoundManager::AutoSoundHandle& voice, std::function<void()> onEnd)
{
    // Any sex other than SexMale gets the female voice.
    const Vocalisation::Gender gender = zeb.m_Sex == MAZDescription::SexMale ? Vocalisation::Male : Vocalisation::Female;
    voice.PlaySound(vocalisation.GetVocalisation(zeb.m_Age, gender, 0), Vectormath::Aos::Point3(0.0f, 0.0f, 0.0f));
    voice.SetSoundCompleteCallback(std::move(onEnd));
    sound::MusicManager::GetInstance().BeQuiet();
}

void RestoreMusic(sound::GameSoundManager::AutoSoundHandle& voice)
{
    IAppEngine* engine = IAppEngine::GetCanvas();
    const AppSettings* settings = engine ? engine->GetSettings() : nullptr;
    // Full volume when there is no engine or no settings to ask.
    sound::MusicManager::GetInstance().SetVolume(settings ? settings->GetMusicVolume() : 1.0f);
    voice.SetSoundCompleteCallback({});
}

} // namespace qf::app::ZebVoice
