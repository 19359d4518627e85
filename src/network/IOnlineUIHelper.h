// The online actions' screens as the online manager drives them: updated
// each frame while the manager lives. The cloud save's screens implement it;
// the manager runs without one until they install theirs.
#pragma once

namespace qf {
class Timestep;
}

namespace qf::app {

class IOnlineUIHelper {
public:
    virtual ~IOnlineUIHelper() = default;
    virtual void OnUpdate(const Timestep& timestep) = 0;
};

} // namespace qf::app
