// The platform SDK's telemetry call as the game makes it. Until the SDK exists
// each event goes to the installed sink (a test's recorder) or nowhere.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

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

// Queues an event of `eventType` with two (key type, value) pairs; reports
// no failure. Any thread may call it.
void LogTelemetry(int32_t eventType, int32_t keyType1, const std::wstring& value1, int32_t keyType2,
                  const std::wstring& value2);

// Installs the sink (an empty one removes it). Any thread may call it; it
// returns once no event is still being handed to the sink it replaces.
void InstallTelemetrySink(TelemetrySink sink);

} // namespace qf::zorb
