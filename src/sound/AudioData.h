// The game's audio tables as far as the save game and the people read them:
// the number of distinct Zeb voices, which a new Zeb's voice index is drawn
// below, and the vocalisations by id.
#pragma once

#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <unordered_map>

namespace qf::app {

// ---- queue: a vocalisation: when it starts and how often it repeats ----
struct Vocalisation {
    Symbol m_ID;
    // Milliseconds; read in seconds.
    int32_t m_StartTime = 0;
    int32_t m_Frequency = 0;
    // ---- animation: the voice a person of the voice type, sex and age
    // gives the vocalisation; the vocalisation itself until the audio
    // tables name voices ----
    Symbol GetVoiceFor(int voiceType, bool male, bool adult) const
    {
        (void)voiceType;
        (void)male;
        (void)adult;
        return m_ID;
    }
};

class AudioData {
public:
    // Reads "global_data"."num_zeb_voices" of the audio database at `path`;
    // a database that does not load leaves the count as it was (0 at first).
    void AddDatabase(const char* path);

    // The number of Zeb voices; 0 without audio data.
    int GetNumZebVoices() const { return m_NumZebVoices; }
    void SetNumZebVoices(int count) { m_NumZebVoices = count; }
    // ---- queue: the vocalisation with that id ("vocalisations"), or null;
    // the first database to name an id keeps it ----
    const Vocalisation* GetVocalisation(const Symbol& id) const;
    // ---- animation: the conversation sounds; none until the audio tables
    // name them ----
    // A random theme of idle chat.
    Symbol GetRandomIdleChat() const { return Symbol(); }
    // The conversation style of an action.
    Symbol GetConversationStyleForAction(const Symbol& action) const
    {
        (void)action;
        return Symbol();
    }

    // The game's tables; null until the start-up creates them.
    static AudioData* GetInstance() { return m_Instance; }
    static AudioData* m_Instance;

private:
    int m_NumZebVoices = 0;
    std::unordered_map<Symbol, Vocalisation> m_Vocalisations;
};

} // namespace qf::app
