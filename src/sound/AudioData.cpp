// Reading the audio database's global values.
#include "sound/AudioData.h"

#include "qf/String.h"
#include "qf/serialization/Database.h"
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
}

} // namespace qf::app
