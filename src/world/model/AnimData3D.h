// A 3D animation's named event channels: each channel lists its events (a
// frame number and a name) in frame order.
#pragma once

#include "symbols/ZebSymbol.h"

#include <vector>

namespace qf::app {

class AnimData3D {
public:
    struct Event {
        int m_Frame = 0;
        Symbol m_Name;
    };
    struct Channel {
        Symbol m_Name;
        std::vector<Event> m_Events;
    };

    // Adds the event to the channel (made when absent), after the events of
    // earlier or equal frames.
    void AddEvent(const Symbol& channel, int frame, const Symbol& name);
    // The channel of that name; null when the animation has none.
    const Channel* GetChannel(const Symbol& name) const;

private:
    std::vector<Channel> m_Channels;
};

} // namespace qf::app
