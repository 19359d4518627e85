// The stand-in SDK's life cycle and listeners. Listeners are copied out
// before an event is delivered, so one may add or remove listeners from its
// handler.
#include "zorb/ZORBDelegate.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace qf::zorb {

namespace {

struct ZorbListeners {
    std::mutex m_Lock;
    std::vector<ZORBDelegate*> m_Delegates;
    bool m_Running = false;
    int m_InitCount = 0;
};

// Never destroyed: a thread may still raise an event while the process ends.
ZorbListeners& ZorbState()
{
    static auto* s_State = new ZorbListeners;
    return *s_State;
}

} // namespace

void Init()
{
    std::lock_guard<std::mutex> lock(ZorbState().m_Lock);
    ZorbState().m_Running = true;
    ++ZorbState().m_InitCount;
}

void Shutdown()
{
    std::lock_guard<std::mutex> lock(ZorbState().m_Lock);
    ZorbState().m_Running = false;
    ZorbState().m_Delegates.clear();
}

bool IsInitialized()
{
    std::lock_guard<std::mutex> lock(ZorbState().m_Lock);
    return ZorbState().m_Running;
}

int GetInitCount()
{
    std::lock_guard<std::mutex> lock(ZorbState().m_Lock);
    return ZorbState().m_InitCount;
}

void AddDelegate(ZORBDelegate* listener)
{
    if (!listener)
        return;
    std::lock_guard<std::mutex> lock(ZorbState().m_Lock);
    std::vector<ZORBDelegate*>& delegates = ZorbState().m_Delegates;
    if (std::find(delegates.begin(), delegates.end(), listener) == delegates.end())
        delegates.push_back(listener);
}

void RemoveDelegate(ZORBDelegate* listener)
{
    std::lock_guard<std::mutex> lock(ZorbState().m_Lock);
    std::vector<ZORBDelegate*>& delegates = ZorbState().m_Delegates;
    delegates.erase(std::remove(delegates.begin(), delegates.end(), listener), delegates.end());
}

void InjectEvent(int event)
{
    std::vector<ZORBDelegate*> delegates;
    {
        std::lock_guard<std::mutex> lock(ZorbState().m_Lock);
        delegates = ZorbState().m_Delegates;
    }
    for (ZORBDelegate* listener : delegates)
        listener->OnZORBEvent(event, 0, nullptr);
}

} // namespace qf::zorb
