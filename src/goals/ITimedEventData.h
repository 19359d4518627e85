// The live events as code below their live target reaches them: status
// queries, notifications and the post-condition scripts that screens, the
// collectibles and the goal keeper's callers ask for. The live events' data
// implements it and registers itself; without one these callers do nothing.
#pragma once

#include "symbols/ZebSymbol.h"

#include <memory>

namespace qf::app {

class LayoutWidget;
class NotificationWidget;
class OverridableArray;
class OverridableObject;

class ITimedEventData {
public:
    // Applies the display entry of the event listing `condition` that
    // answers `selector`: a customization of `widget`, or (without a widget)
    // a notification. With a non-zero `statusMask` only while bit (1 <<
    // status) of the event's status is set. True when an entry applied.
    virtual bool ShowEventNodeWithCondition(const Symbol& condition, const Symbol& selector, LayoutWidget* widget,
                                            int statusMask) = 0;

    // 0 none (or the clock waits for the server), 1 running, 2 activated,
    // 3 completed, 4 closed: of the event whose status names `condition`.
    virtual int GetEventStatus(const Symbol& condition) { (void)condition; return 0; }
    // The first notification triggered by `id` whose other conditions hold,
    // shown; null when none.
    virtual std::shared_ptr<NotificationWidget> ShowNotification(const Symbol& id)
    {
        (void)id;
        return nullptr;
    }
    // Creates and queues the notification a definition describes; null for
    // a definition of no notification kind.
    virtual std::shared_ptr<NotificationWidget> DisplayNotification(const OverridableObject& definition)
    {
        (void)definition;
        return nullptr;
    }
    // Runs a post-condition script.
    virtual void ApplyPostConditions(const OverridableArray& entries) { (void)entries; }
    // Seconds until the end of the trigger `id`; 0 when it has none or it
    // has passed.
    virtual int GetTimeRemainingForEvent(const Symbol& id) { (void)id; return 0; }
    // How many sets of a collection are used while its event runs.
    virtual int GetCollectibleSetLimitForEvent(const Symbol& collection, int limit)
    {
        (void)collection;
        return limit;
    }
    // A goal set or collection was finished; true when this completed a
    // live event's condition (which then showed its own notice).
    virtual bool EventConditionMet(const Symbol& condition) { (void)condition; return false; }
    // A completed event's condition becomes completable again.
    virtual void ClearCompleteEvent(const Symbol& condition) { (void)condition; }
    // Asks the next processing run to do its work whatever the versions.
    virtual void SetReprocessTriggers(bool reprocess) { (void)reprocess; }

    // The registered data; null while there is none.
    static ITimedEventData* GetCurrent() { return s_Current; }
    // Registers the data (null unregisters).
    static void SetCurrent(ITimedEventData* data) { s_Current = data; }

protected:
    ~ITimedEventData() = default;

private:
    static inline ITimedEventData* s_Current = nullptr;
};

} // namespace qf::app
