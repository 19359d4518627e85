// Unlock data for tests: it records the levels whose progress notification
// the game asks to show. A test installs it with UnlockData::SetInstance.
#pragma once

#include "goals/live/UnlockData.h"

#include <vector>

namespace qf::app {

class RecordingUnlockData final : public UnlockData {
public:
    explicit RecordingUnlockData(const char* databaseName) : UnlockData(databaseName) {}

    bool ShowProgressNotification(int level) const override
    {
        m_ShownLevels.push_back(level);
        return false;
    }

    mutable std::vector<int> m_ShownLevels;
};

} // namespace qf::app
