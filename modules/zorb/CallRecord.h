// A process-wide, thread-safe list of the calls a stand-in of the platform
// SDK has received, oldest first, which tests read and clear.
#pragma once

#include <mutex>
#include <utility>
#include <vector>

namespace qf::zorb {

template <class T>
class CallRecord {
public:
    void Add(T call)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Calls.push_back(std::move(call));
    }
    std::vector<T> Get() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Calls;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Calls.clear();
    }

private:
    mutable std::mutex m_Lock;
    std::vector<T> m_Calls;
};

} // namespace qf::zorb
