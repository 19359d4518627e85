// The language setting's stand-in: it hands each code to the installed sink.
#include "zorb/SetLanguage.h"

#include <mutex>
#include <utility>

namespace qf::zorb {

namespace {

struct LanguageSinkSlot {
    // Held across each call to the sink, so that replacing the sink waits
    // for the codes being handed to it.
    std::mutex m_Lock;
    LanguageSink m_Sink;
};

// Never destroyed: a thread may still set the language while the process ends.
LanguageSinkSlot& LanguageSlot()
{
    static auto* s_Slot = new LanguageSinkSlot;
    return *s_Slot;
}

} // namespace

void SetLanguage(const char* languageCode)
{
    // The platform SDK's client fills this body with the real language setting.
    LanguageSinkSlot& slot = LanguageSlot();
    std::lock_guard<std::mutex> lock(slot.m_Lock);
    if (slot.m_Sink)
        slot.m_Sink(languageCode);
}

void InstallLanguageSink(LanguageSink sink)
{
    LanguageSinkSlot& slot = LanguageSlot();
    LanguageSink replaced;
    {
        std::lock_guard<std::mutex> lock(slot.m_Lock);
        replaced = std::exchange(slot.m_Sink, std::move(sink));
    }
    // `replaced` is destroyed here, outside the lock.
}

} // namespace qf::zorb
