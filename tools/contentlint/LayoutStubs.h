// Grey-box stand-ins for the layouts that the game builds by name but that
// no one has drawn yet: each contract layout missing from the hand-made
// layout source is added to it with its required nodes stacked top to bottom
// on a grey panel and its clips one second long, so that every screen opens.
#pragma once

#include <string>
#include <vector>

namespace zt::content {

// Reads the hand-made layout source (zdb JSON) at `handmadePath` and the
// layouts contract at `contractPath`, and writes to `outPath` the same source
// with a stub for every contract layout it lacks. `added` receives the names
// of the stubbed layouts. False, with a message and nothing written, when an
// input does not read or the source lacks what the stubs are made of.
bool WriteLayoutStubs(const std::string& handmadePath, const std::string& contractPath, const std::string& outPath,
                      std::vector<std::string>& added, std::string& error);

} // namespace zt::content
