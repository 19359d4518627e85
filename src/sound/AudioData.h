// The game's audio tables as far as the save game reads them: the number of
// distinct Zeb voices, which a new Zeb's voice index is drawn below.
#pragma once

namespace qf::app {

class AudioData {
public:
    // Reads "global_data"."num_zeb_voices" of the audio database at `path`;
    // a database that does not load leaves the count as it was (0 at first).
    void AddDatabase(const char* path);

    // The number of Zeb voices; 0 without audio data.
    int GetNumZebVoices() const { return m_NumZebVoices; }
    void SetNumZebVoices(int count) { m_NumZebVoices = count; }

    // The game's tables; null until the start-up creates them.
    static AudioData* GetInstance() { return m_Instance; }
    static AudioData* m_Instance;

private:
    int m_NumZebVoices = 0;
};

} // namespace qf::app
