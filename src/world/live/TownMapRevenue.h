// The revenue that the town's buildings earn while the town map is shown,
// which the scene updates and clears. The town map work builds it; until then
// the calls do nothing.
#pragma once

namespace qf::app {

class TownMapRevenue {
public:
    virtual ~TownMapRevenue() = default;

    virtual void Update() {}
    virtual void Clear() {}
};

} // namespace qf::app
