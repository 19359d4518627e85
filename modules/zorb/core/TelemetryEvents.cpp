// The memory cache of telemetry events and its eviction by priority.
#include "zorb/core/TelemetryEvents.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreUserInfo.h"

#include <algorithm>
#include <ctime>

namespace zorb {

namespace {

// Empty until eventsOrder or setEventsPriority fills it. addEventToArray appends to the same list,
// so later lookups see the new types.
std::vector<int>& Order()
{
    static std::vector<int> order;
    return order;
}

// The first event of type 10000 under session "s1" gets "10000-1-s1". The session is read at call
// time, so addEventToArray sets it before building a key.
std::string CacheKey(int type, int number)
{
    return IntToNSString(type) + "-" + IntToNSString(number) + "-" + telemetrySession();
}

// The count doubles as the number in the key of the type's newest record, since numbering starts
// at 1 and eviction takes the highest.
int CounterOf(int type)
{
    return IntOf(mtxUserInfo().m_EventsCounter.Find(IntToNSString(type)));
}

void SetCounter(int type, int count)
{
    mtxUserInfo().m_EventsCounter.SetText(IntToNSString(type), IntToNSString(count));
}

std::string TelemetryTimestamp()
{
    return GetUTCDateINStringFormat(std::time(nullptr));
}

// The counters and the cache are dictionaries even in a fresh or migrated
// user info.
void EnsureCacheShape()
{
    CoreUserInfo& info = mtxUserInfo();
    if (!info.m_EventsCounter.IsDictionary())
        fillEventsCounterDefaults();
    if (!info.m_TrackingData.IsDictionary())
        info.m_TrackingData = Value::MakeDictionary();
}

} // namespace

// Replaces the whole list, so types appended since the last call are forgotten.
void setEventsPriority()
{
    Order() = {70000, 30004, 10000, 10001, 10002, 10003, 30000, 30001, 50001, 50002, 50003, 60001, 60002};
}

const std::vector<int>& eventsOrder()
{
    if (Order().empty())
        setEventsPriority();
    return Order();
}

// For an unknown type std::find stops at the end, which yields the list's size: 13 with the
// built-in order.
int EventPriority(int type)
{
    const std::vector<int>& order = eventsOrder();
    const auto found = std::find(order.begin(), order.end(), type);
    return int(found - order.begin());
}

void fillEventsCounterDefaults()
{
    Value counter = Value::MakeDictionary();
    for (int type : eventsOrder())
        counter.SetText(IntToNSString(type), "0");
    mtxUserInfo().m_EventsCounter = std::move(counter);
}

bool AllowEvent(int type)
{
    const CoreUserInfo& info = mtxUserInfo();
    if (info.m_bUserLoggingDisabled || info.m_bAppLoggingDisabled)
        return false;
    // Without an array nothing is filtered. Entries are compared through IntOf, so a number and
    // its text form both match.
    if (!info.m_DisabledEvents.IsArray())
        return true;
    for (const Value& disabled : info.m_DisabledEvents.Elements())
        if (IntOf(&disabled) == type)
            return false;
    return true;
}

void EnsureTelemetryDefaults()
{
    CoreController& controller = CoreController::Get();
    if (controller.dMaxEventsCache == 0)
        controller.dMaxEventsCache = 100;
    if (controller.dEventsSendStartTime == 0)
        controller.dEventsSendStartTime = 60;
    if (controller.dTimeIntervalForEventsSending == 0)
        controller.dTimeIntervalForEventsSending = 600;
}

std::string& telemetrySession()
{
    static std::string session;
    return session;
}

int& stepNum()
{
    static int step = 0;
    return step;
}

size_t CachedEventCount()
{
    return mtxUserInfo().m_TrackingData.Size();
}

void addEventToArray(int type, Value record)
{
    EnsureTelemetryDefaults();
    EnsureCacheShape();
    CoreUserInfo& info = mtxUserInfo();
    if (record.Find("session"))
        telemetrySession() = record.TextOf("session");
    // The type must be in the order before the scan below, which stops at the type's own place.
    if (std::find(eventsOrder().begin(), eventsOrder().end(), type) == eventsOrder().end()) {
        Order().push_back(type);
        SetCounter(type, 0);
    }

    if (double(CachedEventCount()) >= CoreController::Get().dMaxEventsCache) {
        // Lowest priority first; an event never displaces a higher one.
        int victim = 0;
        bool found = false;
        const std::vector<int>& order = eventsOrder();
        // With a limit of 3 and three 60002 cached, a new 10000 finds 60002's counter at 3 and
        // evicts there. With three 10000 cached, a new 60002 meets itself at counter 0 and is
        // dropped. The counter is tested before the type, so a type with cached events gives up
        // its own newest.
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            if (CounterOf(*it) > 0) {
                victim = *it;
                found = true;
                break;
            }
            if (*it == type) {
                logPurgeEvent();
                return;
            }
        }
        if (!found)
            return;
        // Removing the highest number leaves 1 to count - 1 in place, and a newcomer of that type
        // reuses the freed number.
        const int count = CounterOf(victim);
        info.m_TrackingData.Remove(CacheKey(victim, count));
        SetCounter(victim, count - 1);
        // The first purge record takes a place too: at a limit of 3, two events remain, the record
        // makes three and the new event four.
        logPurgeEvent();
    }
    const int count = CounterOf(type) + 1;
    SetCounter(type, count);
    info.m_TrackingData.Set(CacheKey(type, count), std::move(record));
}

void logPurgeEvent(int count)
{
    if (count <= 0)
        return;
    EnsureCacheShape();
    CoreUserInfo& info = mtxUserInfo();
    const int purges = CounterOf(kPurgeEventType);
    if (purges > 0) {
        if (Value* purge = info.m_TrackingData.Find(CacheKey(kPurgeEventType, purges))) {
            purge->SetText("eventValue01", IntToNSString(IntOf(purge->Find("eventValue01")) + count));
            purge->SetText("timestamp", TelemetryTimestamp());
            return;
        }
    }
    Value purge = Value::MakeDictionary();
    purge.SetText("eventType", IntToNSString(kPurgeEventType));
    purge.SetText("step", IntToNSString(++stepNum()));
    purge.SetText("session", telemetrySession());
    purge.SetText("eventKeyType01", "5");
    purge.SetText("eventValue01", IntToNSString(count));
    purge.SetText("eventKeyType02", "");
    purge.SetText("eventValue02", "");
    purge.SetText("timestamp", TelemetryTimestamp());
    // Set to 1, not raised: further drops in this session add to the same record.
    SetCounter(kPurgeEventType, 1);
    info.m_TrackingData.Set(CacheKey(kPurgeEventType, 1), std::move(purge));
}

std::vector<Value> TakeCachedEvents()
{
    CoreUserInfo& info = mtxUserInfo();
    std::vector<Value> records;
    // Moved out, not copied: the cache is emptied right after.
    if (info.m_TrackingData.IsDictionary()) {
        records.reserve(info.m_TrackingData.Size());
        for (const auto& entry : info.m_TrackingData.Entries())
            records.push_back(std::move(*info.m_TrackingData.Find(entry.first)));
    }
    info.m_TrackingData = Value::MakeDictionary();
    // The counters must return to 0 with the cache, or evictions would look for records that are
    // gone. The step number runs on.
    fillEventsCounterDefaults();
    return records;
}

} // namespace zorb
