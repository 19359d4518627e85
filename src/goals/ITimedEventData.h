// The live events' data as build mode's screens reach it from below the
// goals' live target: a widget's node shown while a timed event's condition
// holds. The live events' data implements it and registers itself; without
// one these callers do nothing.
#pragma once

#include "symbols/ZebSymbol.h"

namespace qf::app {

class LayoutWidget;

class ITimedEventData {
public:
    // Shows the widget's node while the event's condition holds, hides it
    // otherwise.
    virtual void ShowEventNodeWithCondition(const Symbol& event, const Symbol& node, LayoutWidget* widget,
                                            int condition) = 0;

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
