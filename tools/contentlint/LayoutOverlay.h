// A device's own layouts over the common ones: the common layout source with
// each layout of the device's source put in place of the common layout of
// the same name (or added when there is none), so that the device reads one
// layout database in which its layouts have the common names.
#pragma once

#include <string>
#include <vector>

namespace zt::content {

// Reads both layout sources (zdb JSON; the overlay must declare the same
// structs and enums as the base) and writes to `outPath` the base with the
// overlay's layouts in place: a replaced layout keeps its place in the
// layout list, a new one is appended, and objects that no longer belong to
// any layout are left out. `replaced` and `added` receive the layouts'
// names. False, with a message and nothing written, when an input does not
// read or does not fit.
bool WriteLayoutOverlay(const std::string& basePath, const std::string& overlayPath, const std::string& outPath,
                        std::vector<std::string>& replaced, std::vector<std::string>& added, std::string& error);

} // namespace zt::content
