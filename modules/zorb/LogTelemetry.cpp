// The telemetry call's stand-in: it hands each event to the installed sink.
#include "zorb/LogTelemetry.h"

#include "zorb/SinkSlot.h"

#include <utility>

namespace qf::zorb {

namespace {

// Never destroyed: a thread may still log while the process ends.
SinkSlot<const TelemetryEvent&>& TelemetrySlot()
{
    static auto* s_Slot = new SinkSlot<const TelemetryEvent&>;
    return *s_Slot;
}

} // namespace

void LogTelemetry(int32_t eventType, int32_t keyType1, const std::wstring& value1, int32_t keyType2,
                  const std::wstring& value2)
{
    // The platform SDK's client fills this body with the real telemetry queue.
    TelemetrySlot().Call(TelemetryEvent { eventType, keyType1, value1, keyType2, value2 });
}

void InstallTelemetrySink(TelemetrySink sink)
{
    TelemetrySlot().Install(std::move(sink));
}

} // namespace qf::zorb
