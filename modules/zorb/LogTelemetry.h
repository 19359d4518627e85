// The platform SDK's telemetry call as the game makes it. Until the SDK exists
// every event is kept in a process-wide record that tests read and clear.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// Queues an event of `eventType` with two (key type, value) pairs; reports
// no failure. Any thread may call it.
void LogTelemetry(int32_t eventType, int32_t keyType1, const std::wstring& value1, int32_t keyType2,
                  const std::wstring& value2);

// Every event logged since the last clear, oldest first.
std::vector<TelemetryEvent> GetLoggedTelemetry();
void ClearLoggedTelemetry();

} // namespace qf::zorb
