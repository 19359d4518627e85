// The revenue that the town's buildings earn while the town map is shown,
// which the scene updates and clears. A stand-in that counts the calls.
#pragma once

namespace qf::app {

class TownMapRevenue {
public:
    virtual ~TownMapRevenue() = default;

    virtual void Update() { ++m_UpdateCount; }
    virtual void Clear() { ++m_ClearCount; }
    int GetUpdateCount() const { return m_UpdateCount; }
    int GetClearCount() const { return m_ClearCount; }

private:
    int m_UpdateCount = 0;
    int m_ClearCount = 0;
};

} // namespace qf::app
