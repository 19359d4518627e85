// A developer heads-up display item for the time a part of the frame takes.
// Nothing is displayed in this build, so the item keeps no data.
#pragma once

namespace qf::debug {

class DebugHUDTimer {
public:
    explicit DebugHUDTimer(const char* name) { (void)name; }

    void UpdateText() {}
};

} // namespace qf::debug
