// Any bytes as the telemetry store's database file: one flush of cached
// events and one upload selection with its deletion give rows or nothing,
// logged, never a crash or a hang; a file that is no usable store is set
// aside and made afresh.
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/TelemetryEventStore.h"
#include "zorb/core/TelemetryEvents.h"

#include "FuzzFolder.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static zt::FuzzFolder folder("zorb-telemetry-db");
    const std::string caches = folder.GetRoot() + "/caches";
    static const bool prepared = [&] {
        std::filesystem::create_directories(caches);
        zorb::SetPreferenceFolders(folder.GetRoot() + "/documents", caches);
        zorb::mtxUserInfo().m_iAppSellId = 7;
        zorb::CoreController::Get().dMaxEventsCache = 10;
        return true;
    }();
    (void)prepared;

    const std::string path = caches + "/7_trackingdb.sqlite";
    std::error_code ignored;
    std::filesystem::remove(path + ".damaged", ignored);
    if (!zt::FuzzFolder::WriteFile(path, data, size))
        return 0;
    zorb::TelemetryEventStore& store = zorb::TelemetryEventStore::Get();
    store.Reset();

    for (int step = 1; step <= 3; ++step) {
        zorb::Value record = zorb::Value::MakeDictionary();
        record.SetText("session", "fuzz");
        record.SetText("eventType", step == 3 ? "60002" : "10000");
        record.SetText("step", std::to_string(step));
        record.SetText("eventKeyType01", "1");
        record.SetText("eventValue01", "v");
        record.SetText("timestamp", "20130615_123456");
        zorb::addEventToArray(step == 3 ? 60002 : 10000, record);
    }
    store.FlushCachedEvents();
    if (zorb::CachedEventCount() != 0)
        __builtin_trap();
    const size_t selected = store.SelectEvents(100).size();
    if (selected > 100)
        __builtin_trap();
    if (store.DeleteEvents(int(selected)) > int(selected))
        __builtin_trap();
    store.GetCount();
    store.RemoveDisabledEvents();
    return 0;
}
