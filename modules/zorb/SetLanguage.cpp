// The language setting: the SDK's core takes the code on the main thread,
// where its requests read it; an installed sink sees every code as given.
#include "zorb/SetLanguage.h"

#include "zorb/SinkSlot.h"

#include "zorb/core/SdkStartUp.h"

#include "qf/MainThreadQueue.h"

#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace qf::zorb {

namespace {

// Never destroyed: a thread may still set the language while the process ends.
SinkSlot<const char*>& LanguageSlot()
{
    static auto* s_Slot = new SinkSlot<const char*>;
    return *s_Slot;
}

// The latest code not yet handed to the core. Codes set faster than the
// main thread turns replace each other, so at most one hand-over waits.
struct PendingLanguage {
    std::mutex m_Lock;
    std::optional<std::string> m_Code;
};

PendingLanguage& ThePendingLanguage()
{
    static auto* s_Pending = new PendingLanguage;
    return *s_Pending;
}

void HandLanguageToCore()
{
    PendingLanguage& pending = ThePendingLanguage();
    std::string code;
    {
        std::lock_guard<std::mutex> lock(pending.m_Lock);
        if (!pending.m_Code)
            return;
        code = std::move(*pending.m_Code);
        pending.m_Code.reset();
    }
    ::zorb::SetLanguage(code);
}

} // namespace

void SetLanguage(const char* languageCode)
{
    LanguageSlot().Call(languageCode);
    // The core's user info is the main thread's: the code goes there rather
    // than being written from the game's thread while requests read it.
    PendingLanguage& pending = ThePendingLanguage();
    bool handOver = false;
    {
        std::lock_guard<std::mutex> lock(pending.m_Lock);
        handOver = !pending.m_Code;
        pending.m_Code = languageCode ? languageCode : "";
    }
    MainThreadQueue& queue = MainThreadQueue::Get();
    if (queue.IsMainThread())
        HandLanguageToCore();
    else if (handOver)
        queue.Run(&HandLanguageToCore, false);
}

void InstallLanguageSink(LanguageSink sink)
{
    LanguageSlot().Install(std::move(sink));
}

} // namespace qf::zorb
