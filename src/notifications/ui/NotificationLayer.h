// The layer that shows the notification director's dialogs until its screen
// is written: it keeps the director and the flag mask and draws nothing.
#pragma once

#include "qf/layer/Layer.h"

#include <cstdint>

namespace qf::app {

class NotificationDirector;

class NotificationLayer : public Layer {
public:
    NotificationLayer(NotificationDirector* director, uint32_t flagMask);

    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;

    NotificationDirector* GetDirector() const { return m_Director; }
    uint32_t GetFlagMask() const { return m_FlagMask; }

private:
    NotificationDirector* m_Director;
    uint32_t m_FlagMask;
};

} // namespace qf::app
