// A developer heads-up display item for frames per second. Nothing is
// displayed in this build, so the item keeps no data.
#pragma once

namespace qf::debug {

class DebugHUDFrameCounter {
public:
    explicit DebugHUDFrameCounter(const char* name) { (void)name; }

    void UpdateText() {}
};

} // namespace qf::debug
