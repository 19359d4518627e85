// Event channels kept in frame order.
#include "world/model/AnimData3D.h"

#include <algorithm>

namespace qf::app {

void AnimData3D::AddEvent(const Symbol& channel, int frame, const Symbol& name)
{
    auto found = std::find_if(m_Channels.begin(), m_Channels.end(),
                              [&](const Channel& each) { return each.m_Name == channel; });
    if (found == m_Channels.end()) {
        m_Channels.push_back(Channel{channel, {}});
        found = m_Channels.end() - 1;
    }
    auto& events = found->m_Events;
    const auto at = std::upper_bound(events.begin(), events.end(), frame,
                                     [](int value, const Event& event) { return value < event.m_Frame; });
    events.insert(at, Event{frame, name});
}

const AnimData3D::Channel* AnimData3D::GetChannel(const Symbol& name) const
{
    for (const Channel& channel : m_Channels) {
        if (channel.m_Name == name)
            return &channel;
    }
    return nullptr;
}

} // namespace qf::app
