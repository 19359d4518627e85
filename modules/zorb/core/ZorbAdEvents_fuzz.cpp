// Any bytes as the stored ad-tracking list and as the posting rules answer
// (JSON): a list of at most fifty events or none, switches applied or
// ignored, a body that parses, never a crash.
#include "zorb/core/AdTracking.h"
#include "zorb/core/ValueJson.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<zorb::AdTrackingEvent> stored = zorb::DecodeAdEvents(std::vector<uint8_t>(data, data + size));
    if (stored.size() > zorb::AdTracking::kMaxEvents)
        __builtin_trap();

    // The tracker itself, with its file never written: the folders are unnamed.
    zorb::AdTracking& tracker = zorb::AdTracking::sharedInstance();
    tracker.Reload();
    zorb::Value answer;
    if (zorb::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size), answer))
        tracker.ApplyEventPostingRules(answer);
    tracker.trackItemPurchased("EUR", std::string(reinterpret_cast<const char*>(data), std::min<size_t>(size, 32)));
    tracker.trackAppResume("Resume");
    zorb::Value body;
    if (!zorb::ParseJson(tracker.prepareEventsData(zorb::AdTrackingDevice()), body))
        __builtin_trap();
    tracker.clearAdEvents();
    if (tracker.Events().size() > zorb::AdTracking::kMaxEvents)
        __builtin_trap();
    return 0;
}
