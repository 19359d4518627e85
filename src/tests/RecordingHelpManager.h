// A tutorial help for tests: it records the completion events the game
// reports, in order.
#pragma once

#include "notifications/ui/HelpManager.h"

#include <cstdint>
#include <vector>

namespace qf::app {

class RecordingHelpManager final : public HelpManager {
public:
    void NotifyCompleteEvent(const Symbol& event) override { m_CompletedEvents.push_back(int32_t(event)); }

    std::vector<int32_t> m_CompletedEvents;
};

} // namespace qf::app
