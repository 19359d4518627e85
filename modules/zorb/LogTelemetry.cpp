// The process-wide record of telemetry events.
#include "zorb/LogTelemetry.h"

#include "zorb/CallRecord.h"

namespace qf::zorb {

namespace {

// Never destroyed: a thread may still log while the process ends.
CallRecord<TelemetryEvent>& TelemetryRecord()
{
    static auto* s_Record = new CallRecord<TelemetryEvent>;
    return *s_Record;
}

} // namespace

void LogTelemetry(int32_t eventType, int32_t keyType1, const std::wstring& value1, int32_t keyType2,
                  const std::wstring& value2)
{
    TelemetryRecord().Add(TelemetryEvent { eventType, keyType1, value1, keyType2, value2 });
}

std::vector<TelemetryEvent> GetLoggedTelemetry()
{
    return TelemetryRecord().Get();
}

void ClearLoggedTelemetry()
{
    TelemetryRecord().Clear();
}

} // namespace qf::zorb
