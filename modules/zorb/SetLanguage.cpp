// The language setting's stand-in: it hands each code to the installed sink.
#include "zorb/SetLanguage.h"

#include "zorb/SinkSlot.h"

#include <utility>

namespace qf::zorb {

namespace {

// Never destroyed: a thread may still set the language while the process ends.
SinkSlot<const char*>& LanguageSlot()
{
    static auto* s_Slot = new SinkSlot<const char*>;
    return *s_Slot;
}

} // namespace

void SetLanguage(const char* languageCode)
{
    // The platform SDK's client fills this body with the real language setting.
    LanguageSlot().Call(languageCode);
}

void InstallLanguageSink(LanguageSink sink)
{
    LanguageSlot().Install(std::move(sink));
}

} // namespace qf::zorb
