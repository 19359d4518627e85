// The body of a telemetry post: who and what sends (user, app, device,
// connection) and the next batch of stored events. Every value is written
// by the JSON writer, so text the game logged can never break the body.
#include "zorb/wire/RequestPreparation.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/TelemetryEventStore.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <sys/utsname.h>

#include <ctime>
#include <string>
#include <vector>

namespace zorb {

namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// The size is passed along, so a value with a zero byte inside is written whole. Numbers go out as
// JSON strings too: a sell id of 55 becomes "55".
void WriteField(JsonWriter& writer, const char* key, const std::string& value)
{
    writer.Key(key);
    writer.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
}

std::string TimeZoneAbbreviation()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    // If the local time or its zone name is not available the result is empty, and the timezone
    // field is still written with an empty value.
    if (!localtime_r(&now, &local) || !local.tm_zone)
        return std::string();
    return local.tm_zone;
}

std::string SystemVersion()
{
    struct utsname system {};
    // This is the kernel's release text, or empty when uname fails.
    return uname(&system) == 0 ? std::string(system.release) : std::string();
}

} // namespace

std::string GetEventsData()
{
    TelemetryEventStore& store = TelemetryEventStore::Get();
    // Events still held in memory are moved to the store first, because the batch below is
    // selected from the store alone.
    store.FlushCachedEvents();

    CoreController& controller = CoreController::Get();
    const CoreUserInfo& info = mtxUserInfo();
    rapidjson::StringBuffer buffer;
    // The writer keeps a reference to the buffer, so the buffer is declared first and outlives it.
    JsonWriter writer(buffer);
    writer.StartObject();
    WriteField(writer, "uid", info.m_VNUID);
    WriteField(writer, "sellId", std::to_string(info.m_iAppSellId));
    WriteField(writer, "now_timestamp", GetUTCDateINStringFormat(std::time(nullptr)));
    WriteField(writer, "timezone", TimeZoneAbbreviation());
    WriteField(writer, "networkAccess", coreGlobals().connectionType);
    WriteField(writer, "buildId", info.m_AppVersion);
    WriteField(writer, "hwId", std::to_string(info.m_iHWID));
    WriteField(writer, "firmwareVer", SystemVersion());
    WriteField(writer, "sdkVer", "4.5.9");
    WriteField(writer, "sdkCfg", "DL");
    WriteField(writer, "carrier", controller.getCarrierName());
    WriteField(writer, "deviceId", controller.GetDeviceId());

    // eventsToPost carries the requested batch size in and the selected count out: with 200 asked
    // for and two events stored it ends as 2. When nothing is selected it keeps its value and the
    // body has no "events" key at all.
    const std::vector<Value> events = store.SelectEvents(coreGlobals().eventsToPost);
    if (!events.empty()) {
        // Each record is written with exactly these keys in this order; whatever else a record
        // holds is not posted.
        static const char* const kRecordKeys[] = {"eventType",      "step",         "session",
                                                  "eventKeyType01", "eventValue01", "eventKeyType02",
                                                  "eventValue02",   "timestamp"};
        writer.Key("events");
        writer.StartArray();
        for (const Value& record : events) {
            writer.StartObject();
            for (const char* key : kRecordKeys)
                WriteField(writer, key, record.TextOf(key));
            writer.EndObject();
        }
        writer.EndArray();
        coreGlobals().eventsToPost = static_cast<int>(events.size());
    }
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

} // namespace zorb
