// A developer heads-up display item for frames that took much longer than the
// others. Nothing is displayed in this build, so the item keeps no data.
#pragma once

namespace qf::debug {

class DebugHUDFrameSpikeCounter {
public:
    explicit DebugHUDFrameSpikeCounter(const char* name) { (void)name; }

    void UpdateText() {}
};

} // namespace qf::debug
