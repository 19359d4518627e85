// The platform SDK's language setting as the game makes it. Until the SDK
// exists every code it is given is kept in a process-wide record that tests
// read and clear.
#pragma once

#include <string>
#include <vector>

namespace qf::zorb {

// Tells the SDK the game's language (a narrow language code). Any thread may
// call it.
void SetLanguage(const char* languageCode);

// Every code set since the last clear, oldest first.
std::vector<std::string> GetSetLanguages();
void ClearSetLanguages();

} // namespace qf::zorb
