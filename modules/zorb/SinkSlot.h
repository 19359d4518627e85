// The one installable sink behind a stand-in of the platform SDK: any thread
// may hand it a call or replace it.
#pragma once

#include <functional>
#include <mutex>
#include <utility>

namespace qf::zorb {

template <class... Args>
class SinkSlot {
public:
    using Sink = std::function<void(Args...)>;

    // Hands the call to the sink when one is installed. The lock is held
    // across the call, so calls never overlap and replacing the sink waits
    // for the calls being handed to it.
    template <class... CallArgs>
    void Call(CallArgs&&... args)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Sink)
            m_Sink(std::forward<CallArgs>(args)...);
    }

    // Installs the sink (an empty one removes it); the one it replaces is
    // destroyed outside the lock.
    void Install(Sink sink)
    {
        Sink replaced;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            replaced = std::exchange(m_Sink, std::move(sink));
        }
    }

private:
    std::mutex m_Lock;
    Sink m_Sink;
};

} // namespace qf::zorb
