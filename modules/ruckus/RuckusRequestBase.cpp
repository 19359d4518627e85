// What a request that does not override an answer operation does with the
// answer: it refuses documents and takes raw bytes as they come.
#include "ruckus/RuckusRequestBase.h"

namespace qf::ruckus {

bool RuckusRequestBase::SetDocument(const XMLNode&)
{
    return false;
}

bool RuckusRequestBase::SetDocument(const JSONNode&)
{
    return false;
}

bool RuckusRequestBase::SetNimboxResponse(void*, unsigned long)
{
    return false;
}

void RuckusRequestBase::ReceiveRawHeader(const char*, unsigned long) {}

void RuckusRequestBase::ReceiveRawData(const char*, unsigned long) {}

int RuckusRequestBase::SetRawResponseCode(int)
{
    return ResultSuccess;
}

void RuckusRequestBase::FinishWithoutTransfer(int32_t state)
{
    SetRequestResult(state);
    m_Monitor.Set(ProgressDone);
}

} // namespace qf::ruckus
