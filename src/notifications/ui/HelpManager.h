// The tutorial help until it is written: it records the completion events
// the game reports to it.
#pragma once

#include <cstdint>
#include <vector>

namespace qf::app {

class HelpManager {
public:
    HelpManager() = default;

    void NotifyCompleteEvent(int32_t event) { m_CompletedEvents.push_back(event); }
    const std::vector<int32_t>& GetCompletedEvents() const { return m_CompletedEvents; }

private:
    std::vector<int32_t> m_CompletedEvents;
};

} // namespace qf::app
