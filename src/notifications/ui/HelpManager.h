// The tutorial help as the game reaches it so far: the game reports the
// events it completes; the tutorial work builds what the help does with
// them, until then nothing.
#pragma once

#include <cstdint>

namespace qf::app {

class HelpManager {
public:
    HelpManager() = default;
    virtual ~HelpManager() = default;

    virtual void NotifyCompleteEvent(int32_t event) { (void)event; }
};

} // namespace qf::app
