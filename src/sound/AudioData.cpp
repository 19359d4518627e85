// Reading the audio tables and picking the sample a Zeb or pet says.
#include "sound/AudioData.h"

#include "sound/MusicManager.h"

#include "game/Random.h"
#include "maz/MAZDescription.h"
#include "qf/String.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/EnumLayout.h"
#include "qf/serialization/Object.h"
#include "world/IMapObject.h"

#include <algorithm>

namespace qf::app {

// Reads audio databases into lookup tables and answers which sample symbol a speaker uses.
// AddDatabase is the way in: vocalisations and plain audio events go into one map keyed by id,
// vocalisations first, while music tracks go straight to the music manager. Lookups then hand out
// a Vocalisation, whose own methods choose a list by object type, age and gender and leave the
// final pick to PickFrom. A failed lookup gives null or an empty symbol.
AudioData* AudioData::m_Instance = nullptr;

namespace {

// The layout is bound by these names, so a database may number its VoiceType values differently
// and still map onto the enumerators.
constexpr serialization::EnumLayout::Name kVoiceTypeNames[] = {
    {"Random", uint32_t(Vocalisation::VoiceTypeRandom)},
    {"UseZebVoice", uint32_t(Vocalisation::VoiceTypeUseZebVoice)},
};

int AudioArraySize(const serialization::Array& array)
{
    return array.IsValid() ? array.Size() : 0;
}

// The list's symbols in order, in place of what `out` held.
void LoadList(const serialization::Array& list, std::vector<Symbol>& out)
{
    // Clearing first makes a second read replace the list: a later database's idle chat themes
    // take the place of the earlier ones.
    out.clear();
    const int count = AudioArraySize(list);
    out.reserve(size_t(count));
    for (int index = 0; index < count; ++index)
        out.push_back(list.Get<Symbol>(index, Symbol()));
}

} // namespace

// ---- Picking a sample ----

Symbol Vocalisation::PickFrom(const std::vector<Symbol>& list, int voiceIndex) const
{
    // Must come before the switch: with no samples the clamp below would get an upper bound of -1,
    // under its lower bound, which std::clamp does not allow.
    if (list.empty())
        return Symbol();
    const int count = int(list.size());
    switch (m_VoiceType) {
    case VoiceTypeUseZebVoice:
        return list[size_t(std::clamp(voiceIndex, 0, count - 1))];
    case VoiceTypeRandom:
        return list[size_t(Random::GetInt(0, count))];
    default:
        return Symbol();
    }
}

Symbol Vocalisation::GetVocalisation(const Symbol& age, Gender gender, int voiceIndex) const
{
    // Age is tested before gender, so a toddler girl gets the toddler list. Male and Neither stay
    // on m_Sounds at the remaining ages. An empty list chosen here yields an empty symbol; there
    // is no fallback to another list.
    const std::vector<Symbol>* list = &m_Sounds;
    if (age == MAZDescription::AgeToddler)
        list = &m_ToddlerVoices;
    else if (age == MAZDescription::AgeTween)
        list = &m_TweenVoices;
    else if (gender == Female)
        list = &m_FemaleVoices;
    return PickFrom(*list, voiceIndex);
}

Symbol Vocalisation::GetVocalisation(const Speaker* speaker) const
{
    if (!speaker)
        return Symbol();
    if (speaker->m_Object) {
        // The first type in table order that the object is of decides, even if its list is empty.
        // Index 0 means the first sample under VoiceTypeUseZebVoice; under VoiceTypeRandom
        // PickFrom ignores it and draws.
        for (const auto& [type, voices] : m_AdditionalVoices) {
            // A type's own list speaks for it with its first sample.
            if (speaker->m_Object->IsType(type))
                return PickFrom(voices, 0);
        }
    }
    return GetVocalisation(speaker->m_Age, speaker->m_Gender, speaker->m_VoiceIndex);
}

// ---- The tables ----

AudioData::AudioData() = default;
AudioData::~AudioData() = default;

void AudioData::AddDatabase(const char* path)
{
    serialization::Database database{CString(path)};
    if (!database.IsValid())
        return;
    serialization::Object root = database.GetRoot();

    const serialization::Object global = root.GetObject("global_data");
    // Set outright, not added up: a database that loads without a count puts this back to 0.
    m_NumZebVoices = global.Get<int32_t>("num_zeb_voices", 0);
    LoadList(global.GetArray("idle_chat_themes"), m_IdleChatThemes);

    serialization::EnumLayout voiceLayout;
    voiceLayout.AddValues(kVoiceTypeNames);
    const serialization::BoundEnumLayout voiceTypes(voiceLayout, database.GetEnum("VoiceType"));
    // Read ahead of the audio events, so that an event sharing an id finds the slot taken and is
    // dropped.
    const serialization::Array vocalisations = root.GetArray("vocalisations");
    for (int index = 0, count = AudioArraySize(vocalisations); index < count; ++index)
        AddVocalisation(vocalisations.GetObject(index), voiceTypes);

    const serialization::Array events = root.GetArray("audio_events");
    for (int index = 0, count = AudioArraySize(events); index < count; ++index)
        AddAudioEffect(events.GetObject(index));

    const serialization::Array music = root.GetArray("hardware_music");
    for (int index = 0, count = AudioArraySize(music); index < count; ++index)
        AddMusic(music.GetObject(index));
}

void AudioData::AddVocalisation(const serialization::Object& entry, const serialization::BoundEnumLayout& voiceTypes)
{
    const Symbol id = entry.Get<Symbol>("vocal_id", Symbol());
    if (id.IsEmpty())
        return;
    // The slot is created null when the id is new, and the cast of null fails like that of a plain
    // event. The reference stays valid because nothing else is inserted into m_Effects before the
    // slot is filled at the end.
    std::unique_ptr<AudioEffect>& slot = m_Effects[id];
    // An earlier vocalisation stays, and the duplicate's conversation actions are not registered
    // either.
    if (dynamic_cast<const Vocalisation*>(slot.get()))
        return;
    auto vocalisation = std::make_unique<Vocalisation>();
    vocalisation->m_ID = id;
    vocalisation->m_StartTime = entry.Get<int32_t>("start_time", 0) * 1000;
    vocalisation->m_Frequency = entry.Get<int32_t>("frequency", 0) * 1000;
    // Without the field any sample of the list will do.
    vocalisation->m_VoiceType = entry.HasField("voice_type")
                                    ? voiceTypes.Deserialize(entry.Get<int32_t>("voice_type", 0))
                                    : int(Vocalisation::VoiceTypeRandom);
    LoadList(entry.GetArray("male_voices"), vocalisation->m_Sounds);
    LoadList(entry.GetArray("female_voices"), vocalisation->m_FemaleVoices);
    LoadList(entry.GetArray("toddler_voices"), vocalisation->m_ToddlerVoices);
    LoadList(entry.GetArray("tween_voices"), vocalisation->m_TweenVoices);
    const serialization::Array additional = entry.GetArray("additional_voices");
    for (int index = 0, count = AudioArraySize(additional); index < count; ++index) {
        const serialization::Object voices = additional.GetObject(index);
        const Symbol type = voices.Get<Symbol>("type", Symbol());
        auto& lists = vocalisation->m_AdditionalVoices;
        // A vector searched in order, since the order of the types decides which list a speaker of
        // several types gets. A repeated type keeps its first position while its samples are
        // replaced.
        auto found = std::find_if(lists.begin(), lists.end(), [&type](const auto& list) { return list.first == type; });
        if (found == lists.end())
            found = lists.insert(lists.end(), {type, {}});
        LoadList(voices.GetArray("events"), found->second);
    }
    std::vector<Symbol> actions;
    // An action named by several stored vocalisations ends with the id of the last one read.
    LoadList(entry.GetArray("conversation_actions"), actions);
    for (const Symbol& action : actions)
        m_ConversationStyles[action] = id;
    // A plain audio event read earlier under the id gives way.
    slot = std::move(vocalisation);
}

void AudioData::AddAudioEffect(const serialization::Object& entry)
{
    const Symbol id = entry.Get<Symbol>("event_id", Symbol());
    if (id.IsEmpty())
        return;
    std::unique_ptr<AudioEffect>& slot = m_Effects[id];
    // Anything already under the id wins here, be it an event or a vocalisation.
    if (slot)
        return;
    slot = std::make_unique<AudioEffect>();
    slot->m_ID = id;
    slot->m_StartTime = entry.Get<int32_t>("start_time", 0) * 1000;
    slot->m_Frequency = entry.Get<int32_t>("frequency", 0) * 1000;
    LoadList(entry.GetArray("audio_effects"), slot->m_Sounds);
}

void AudioData::AddMusic(const serialization::Object& entry)
{
    const serialization::Array samples = entry.GetArray("samples");
    const int count = AudioArraySize(samples);
    // Leaves before the restart interval is set, so an entry without samples does not touch the
    // manager.
    if (count == 0)
        return;
    const Symbol music = entry.Get<Symbol>("type", Symbol());
    sound::MusicManager& manager = sound::MusicManager::GetInstance();
    manager.SetMusicRestartInterval(music, entry.Get<float>("restart_interval", 0.0f));
    for (int index = 0; index < count; ++index) {
        const serialization::Object sample = samples.GetObject(index);
        manager.AddHardwareMusicMapping(music, sample.Get<CString>("sample_id", CString()),
                                        sample.Get<CString>("file", CString()));
    }
}

const Vocalisation* AudioData::GetVocalisation(const Symbol& id) const
{
    const auto found = m_Effects.find(id);
    // The map holds both kinds of entry; the cast turns a plain audio event into null.
    return found == m_Effects.end() ? nullptr : dynamic_cast<const Vocalisation*>(found->second.get());
}

Symbol AudioData::GetRandomIdleChat() const
{
    if (m_IdleChatThemes.empty())
        return Symbol();
    return m_IdleChatThemes[size_t(Random::GetInt(0, int(m_IdleChatThemes.size())))];
}

Symbol AudioData::GetConversationStyleForAction(const Symbol& action) const
{
    const auto found = m_ConversationStyles.find(action);
    return found == m_ConversationStyles.end() ? Symbol() : found->second;
}

} // namespace qf::app
