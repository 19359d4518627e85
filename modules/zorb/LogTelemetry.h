// The telemetry bridge: the game's one fire-and-forget call, which carries
// the event with the moment of the call to the SDK core's telemetry store on
// the main thread. Tests see each event as it is logged through an
// installable sink.
#pragma once

#include "qf/Future.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qf {
class FutureBase;
}

namespace qf::zorb {

// One event as it was logged.
struct TelemetryEvent {
    int32_t m_EventType = 0;
    int32_t m_KeyType1 = 0;
    std::wstring m_Value1;
    int32_t m_KeyType2 = 0;
    std::wstring m_Value2;

    bool operator==(const TelemetryEvent& other) const
    {
        return m_EventType == other.m_EventType && m_KeyType1 == other.m_KeyType1 && m_Value1 == other.m_Value1 &&
               m_KeyType2 == other.m_KeyType2 && m_Value2 == other.m_Value2;
    }
};

// Receives each event logged while it is installed. Calls to it never
// overlap; it must not log or install a sink itself.
using TelemetrySink = std::function<void(const TelemetryEvent& event)>;

// Carries one event to the main thread; never completed, it lives until
// the main-thread queue has run its step.
class LogTelemetryFuture : public Future<LogTelemetryFuture> {
public:
    int32_t m_TypeId = 0;
    int32_t m_KeyType1 = 0;
    std::wstring m_Value1;
    int32_t m_KeyType2 = 0;
    std::wstring m_Value2;
    // Seconds since 1970 at the call.
    double m_Date = 0;
};

// Queues an event of `eventType` with two (key type, value) pairs for the
// SDK's telemetry store, stamped now; reports no failure. Any thread may call
// it. Without a bridge only the sink hears it.
void LogTelemetry(int32_t eventType, int32_t keyType1, const std::wstring& value1, int32_t keyType2,
                  const std::wstring& value2);

// Hands the event to the core's telemetry store, on the main thread.
void LogTelemetry_MainThread(FutureBase* future);

// Installs the sink (an empty one removes it). Any thread may call it; it
// returns once no event is still being handed to the sink it replaces.
void InstallTelemetrySink(TelemetrySink sink);

} // namespace qf::zorb
