// A developer heads-up display item for an integer value. Nothing is displayed
// in this build, so the item keeps no data.
#pragma once

namespace qf::debug {

class DebugHUDValueInt {
public:
    explicit DebugHUDValueInt(const char* name) { (void)name; }

    void UpdateText() {}
};

} // namespace qf::debug
