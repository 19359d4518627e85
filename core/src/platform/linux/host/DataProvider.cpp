// Calls through to the provider's callbacks.
#include "platform/linux/host/DataProvider.h"

namespace qf {

// Forwards each request to a callback, passing the info pointer given at construction. The
// destructor releases that info, once, since a provider cannot be copied.
DataProvider::DataProvider(void* info, const DataProviderSequentialCallbacks& callbacks)
    : m_Info(info), m_Callbacks(callbacks)
{
}

DataProvider::~DataProvider()
{
    if (m_Callbacks.m_ReleaseInfo)
        m_Callbacks.m_ReleaseInfo(m_Info);
}

size_t DataProvider::GetBytes(void* buffer, size_t count)
{
    // The callback never sees a null buffer or a zero count.
    if (!m_Callbacks.m_GetBytes || !buffer || count == 0)
        return 0;
    return m_Callbacks.m_GetBytes(m_Info, buffer, count);
}

int64_t DataProvider::SkipForward(int64_t count)
{
    return m_Callbacks.m_SkipForward ? m_Callbacks.m_SkipForward(m_Info, count) : 0;
}

void DataProvider::Rewind()
{
    if (m_Callbacks.m_Rewind)
        m_Callbacks.m_Rewind(m_Info);
}

} // namespace qf
