// The sound content's source (content/sound/sound.json) made into the event
// project and the audio files it names: short tones, clicks and noise beds
// as WAV, a few seconds of music per track as Ogg Vorbis, all generated here
// from a few numbers each, never recorded or downloaded.
#pragma once

#include "qf/sound/kit/ProjectFile.h"

#include <string>
#include <vector>

namespace zt::tools {

// How one audio file sounds.
struct GeneratedSound {
    std::string m_File;           // relative to the project's folder
    std::string m_Kind;           // "tone", "click", "noise", "music"
    std::vector<double> m_Pitches; // Hz; "music": MIDI note numbers
    int m_Milliseconds = 200;
    double m_Level = 0.5;
    bool m_Fade = true;           // fades out at the end (false for loops)
    int m_Bpm = 120;
};

struct SoundContent {
    qf::sound::kit::ProjectData m_Project;
    std::vector<GeneratedSound> m_Sounds;
};

// The event path of a game symbol: lower case, "_" becoming "/".
std::string EventPathOfSymbol(const std::string& symbol);

// False with `error` naming the first problem: unknown category, a file no
// sound entry makes, an unknown kind.
bool ReadSoundContent(const std::string& jsonText, SoundContent& out, std::string& error);

// 16-bit mono frames of a sound at `sampleRate`.
std::vector<short> GenerateFrames(const GeneratedSound& sound, int sampleRate);

// Writes the project as `projectFile` and every sound beside it (folders
// made as needed). False with `error` on the first failure.
bool WriteSoundContent(const SoundContent& content, const std::string& projectFile, std::string& error);

} // namespace zt::tools
