// The platform SDK's language setting as the game makes it: the SDK's core
// takes the latest code on the main thread; an installed sink (a test's
// recorder) also receives each code as given.
#pragma once

#include <functional>

namespace qf::zorb {

// Receives each code set while it is installed, exactly as given (null
// included). Calls to it never overlap; it must not set a language or
// install a sink itself.
using LanguageSink = std::function<void(const char* languageCode)>;

// Tells the SDK the game's language (a narrow language code; null or empty
// counts as "en"). Any thread may call it; the core has it once the main
// thread next turns (at once when called there).
void SetLanguage(const char* languageCode);

// Installs the sink (an empty one removes it). Any thread may call it; it
// returns once no code is still being handed to the sink it replaces.
void InstallLanguageSink(LanguageSink sink);

} // namespace qf::zorb
