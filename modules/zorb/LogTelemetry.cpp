// The process-wide record of telemetry events.
#include "zorb/LogTelemetry.h"

#include <mutex>

namespace qf::zorb {

namespace {

std::mutex s_TelemetryLock;
std::vector<TelemetryEvent>& TelemetryRecord()
{
    static std::vector<TelemetryEvent>* s_Record = new std::vector<TelemetryEvent>;
    return *s_Record;
}

} // namespace

void LogTelemetry(int32_t eventType, int32_t keyType1, const std::wstring& value1, int32_t keyType2,
                  const std::wstring& value2)
{
    std::lock_guard<std::mutex> lock(s_TelemetryLock);
    TelemetryRecord().push_back(TelemetryEvent { eventType, keyType1, value1, keyType2, value2 });
}

std::vector<TelemetryEvent> GetLoggedTelemetry()
{
    std::lock_guard<std::mutex> lock(s_TelemetryLock);
    return TelemetryRecord();
}

void ClearLoggedTelemetry()
{
    std::lock_guard<std::mutex> lock(s_TelemetryLock);
    TelemetryRecord().clear();
}

} // namespace qf::zorb
