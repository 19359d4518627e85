// The game's audio tables: the Zebbish voice sounds of Zebs and pets with one
// sample list per voice group, the audio events, which conversation style an
// action uses, the idle chat themes, the music tracks of each music symbol
// (handed to the music manager) and the number of distinct Zeb voices.
#pragma once

#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qf::serialization {
class BoundEnumLayout;
class Object;
}

namespace qf::app {

class IMapObject;

// One entry of the tables: when it first plays and how often it repeats.
class AudioEffect {
public:
    virtual ~AudioEffect() = default;

    Symbol m_ID;
    // Milliseconds; the table gives seconds.
    int32_t m_StartTime = 0;
    // Milliseconds between repeats; 0 or less plays once.
    int32_t m_Frequency = 0;
    // An audio event's effects; a vocalisation's male voices.
    std::vector<Symbol> m_Sounds;
};

// A Zebbish voice sound: which sample one Zeb or pet says.
class Vocalisation : public AudioEffect {
public:
    // The table's enumeration "VoiceType", bound by name.
    enum VoiceType {
        // "Random": any sample of the list.
        VoiceTypeRandom = 0,
        // "UseZebVoice": the sample at the Zeb's voice index.
        VoiceTypeUseZebVoice = 1,
    };

    enum Gender {
        Neither = 0,
        Male = 1,
        Female = 2,
    };

    // Who speaks, as the people fill it in from the person's record.
    struct Speaker {
        // Asked for its object type by the additional voices; may be null.
        const IMapObject* m_Object = nullptr;
        Gender m_Gender = Male;
        Symbol m_Age;
        int m_VoiceIndex = 0;
    };

    // The sample for that age, gender and voice index; empty when the list
    // for them is empty or the voice type is not known.
    Symbol GetVocalisation(const Symbol& age, Gender gender, int voiceIndex) const;
    // The sample for that person or pet: the additional voices of its
    // object type first; empty for no speaker.
    Symbol GetVocalisation(const Speaker* speaker) const;

    // A stored voice type that is not one of the two picks nothing.
    int m_VoiceType = VoiceTypeRandom;
    std::vector<Symbol> m_FemaleVoices;
    std::vector<Symbol> m_ToddlerVoices;
    std::vector<Symbol> m_TweenVoices;
    // The samples of people of an object type (pets), in table order; a type
    // named twice keeps the later list.
    std::vector<std::pair<Symbol, std::vector<Symbol>>> m_AdditionalVoices;

private:
    Symbol PickFrom(const std::vector<Symbol>& list, int voiceIndex) const;
};

class AudioData {
public:
    AudioData();
    ~AudioData();
    AudioData(const AudioData&) = delete;
    AudioData& operator=(const AudioData&) = delete;

    // Reads the tables of the audio database at `path`; a database that
    // does not load changes nothing. Ids seen before keep their first entry.
    void AddDatabase(const char* path);

    // The number of Zeb voices; 0 without audio data.
    int GetNumZebVoices() const { return m_NumZebVoices; }
    void SetNumZebVoices(int count) { m_NumZebVoices = count; }
    // The vocalisation with that id; null for none and for a plain audio
    // event.
    const Vocalisation* GetVocalisation(const Symbol& id) const;
    // A uniformly drawn idle chat theme; empty when there are none.
    Symbol GetRandomIdleChat() const;
    // The vocalisation id of the action's conversation style; empty when
    // no vocalisation names the action.
    Symbol GetConversationStyleForAction(const Symbol& action) const;
    const std::vector<Symbol>& GetIdleChatThemes() const { return m_IdleChatThemes; }

    // The game's tables; null until the start-up creates them.
    static AudioData* GetInstance() { return m_Instance; }
    static AudioData* m_Instance;

private:
    void AddVocalisation(const serialization::Object& entry, const serialization::BoundEnumLayout& voiceTypes);
    void AddAudioEffect(const serialization::Object& entry);
    void AddMusic(const serialization::Object& entry);

    std::unordered_map<Symbol, std::unique_ptr<AudioEffect>> m_Effects;
    std::unordered_map<Symbol, Symbol> m_ConversationStyles;
    std::vector<Symbol> m_IdleChatThemes;
    int m_NumZebVoices = 0;
};

} // namespace qf::app
