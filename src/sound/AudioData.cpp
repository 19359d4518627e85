// Reading the audio database's global values.
#include "sound/AudioData.h"

#include "qf/String.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Object.h"

#include <cstdint>

namespace qf::app {

AudioData* AudioData::m_Instance = nullptr;

void AudioData::AddDatabase(const char* path)
{
    serialization::Database database{CString(path)};
    if (!database.IsValid())
        return;
    const serialization::Object global = database.GetRoot().GetObject("global_data");
    m_NumZebVoices = global.Get<int32_t>("num_zeb_voices", 0);
    const serialization::Array vocalisations = database.GetRoot().GetArray("vocalisations");
    for (int index = 0; index < vocalisations.Size(); ++index) {
        const serialization::Object entry = vocalisations.GetObject(index);
        const Symbol id = entry.Get<Symbol>("vocal_id", Symbol());
        if (int(id) == 0 || m_Vocalisations.count(id))
            continue;
        m_Vocalisations[id] = Vocalisation{id, entry.Get<int32_t>("start_time", 0) * 1000,
                                           entry.Get<int32_t>("frequency", 0) * 1000};
    }
}

const Vocalisation* AudioData::GetVocalisation(const Symbol& id) const
{
    const auto found = m_Vocalisations.find(id);
    return found == m_Vocalisations.end() ? nullptr : &found->second;
}

} // namespace qf::app
