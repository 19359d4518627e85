// Placeholders of the progress values' operations that the save game's life
// cycle calls, until the progress values' own files take their place (this
// file then goes): the key is drawn but no value is scrambled, so a stored
// value reads back unchanged under any key.
#include "SaveGame.h"

#include <climits>
#include <cstdlib>

namespace qf::app {

void SaveGame::UpdateSynchronizationValue()
{
    uint32_t value = 0;
    while (value == 0)
        value = uint32_t(std::rand());
    m_SynchronizationValue = value;
}

void SaveGame::ResetObfuscatedValues() {}

int32_t SaveGame::DecodeProgressValue(uint32_t /*synchronizationValue*/, int32_t stored)
{
    return stored;
}

int SaveGame::IncrementCounter(const char* name)
{
    const int64_t next = int64_t(FindPlayerData().Get<int32_t>(name, 0)) + 1;
    const int value = next > INT_MAX ? INT_MAX : int(next);
    SetCounter(name, value);
    return value;
}

} // namespace qf::app
