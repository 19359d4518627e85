// A Zeb's voice on the creation and edit-Zeb stages: a model animation's
// trigger "SOUND_<vocalisation>:MAZ<more>" speaks the vocalisation in the
// Zeb's own voice while the music steps aside.
#pragma once

#include "sound/GameSoundManager.h"

#include <functional>

namespace qf::app {

class MAZDescription;
class Symbol;
class Vocalisation;

namespace ZebVoice {

// The vocalisation a trigger names; null for any other trigger.
const Vocalisation* FindTriggerVocalisation(const Symbol& trigger);

// Speaks the vocalisation on `voice` in the voice of the Zeb described
// (age, sex, the first voice) and quietens the music; `onEnd` runs when the
// voice has finished.
void Speak(const Vocalisation& vocalisation, const MAZDescription& zeb,
           sound::GameSoundManager::AutoSoundHandle& voice, std::function<void()> onEnd);

// The music back at the settings' volume; the voice's end handler goes.
void RestoreMusic(sound::GameSoundManager::AutoSoundHandle& voice);

} // namespace ZebVoice

} // namespace qf::app
