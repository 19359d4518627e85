// The online actions' screens as the online manager drives them: updated
// each frame while the manager lives. The cloud save's screens implement it;
// the manager owns the one the application installs at start-up and runs
// without one until then.
#pragma once

#include "qf/RefCounted.h"

namespace qf {
class Timestep;
}

namespace qf::app {

class IOnlineUIHelper : public RefCounted {
public:
    ~IOnlineUIHelper() override = default;
    virtual void OnUpdate(const Timestep& timestep) = 0;
};

} // namespace qf::app
