// The telemetry call's stand-in: it hands each event to the installed sink.
#include "zorb/LogTelemetry.h"

#include <mutex>
#include <utility>

namespace qf::zorb {

namespace {

struct TelemetrySinkSlot {
    // Held across each call to the sink, so that replacing the sink waits
    // for the events being handed to it.
    std::mutex m_Lock;
    TelemetrySink m_Sink;
};

// Never destroyed: a thread may still log while the process ends.
TelemetrySinkSlot& TelemetrySlot()
{
    static auto* s_Slot = new TelemetrySinkSlot;
    return *s_Slot;
}

} // namespace

void LogTelemetry(int32_t eventType, int32_t keyType1, const std::wstring& value1, int32_t keyType2,
                  const std::wstring& value2)
{
    // The platform SDK's client fills this body with the real telemetry queue.
    TelemetrySinkSlot& slot = TelemetrySlot();
    std::lock_guard<std::mutex> lock(slot.m_Lock);
    if (slot.m_Sink)
        slot.m_Sink(TelemetryEvent { eventType, keyType1, value1, keyType2, value2 });
}

void InstallTelemetrySink(TelemetrySink sink)
{
    TelemetrySinkSlot& slot = TelemetrySlot();
    TelemetrySink replaced;
    {
        std::lock_guard<std::mutex> lock(slot.m_Lock);
        replaced = std::exchange(slot.m_Sink, std::move(sink));
    }
    // `replaced` is destroyed here, outside the lock.
}

} // namespace qf::zorb
