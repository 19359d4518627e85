// The telemetry call: the sink hears the event as logged, the main thread
// hands it to the core, in the order it was logged (the queue is first in,
// first out).
#include "zorb/LogTelemetry.h"

#include "zorb/BridgeText.h"
#include "zorb/SinkSlot.h"
#include "zorb/ZorbBridge.h"

#include "zorb/core/ContentRequests.h"

#include "qf/Platform.h"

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
    TelemetrySlot().Call(TelemetryEvent { eventType, keyType1, value1, keyType2, value2 });
    std::shared_ptr<Impl> bridge = GetBridge();
    if (!bridge)
        return;
    Ref<LogTelemetryFuture> future(new LogTelemetryFuture);
    future->m_TypeId = eventType;
    future->m_KeyType1 = keyType1;
    future->m_Value1 = value1;
    future->m_KeyType2 = keyType2;
    future->m_Value2 = value2;
    // The moment of the call, not of the main thread's turn.
    future->m_Date = double(Platform::GetTime()) / 1000.0;
    bridge->m_MainThreadQueue.Add(&LogTelemetry_MainThread, future.get());
}

void LogTelemetry_MainThread(FutureBase* future)
{
    const auto* record = static_cast<const LogTelemetryFuture*>(future);
    ::zorb::LogVNServer(record->m_TypeId, record->m_KeyType1, Utf8FromWide(record->m_Value1), record->m_KeyType2,
                        Utf8FromWide(record->m_Value2), record->m_Date);
}

void InstallTelemetrySink(TelemetrySink sink)
{
    TelemetrySlot().Install(std::move(sink));
}

} // namespace qf::zorb
