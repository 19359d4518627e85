// The save-slot selection screen. Until the online services' screens exist it
// shows nothing; when it is done (Finish) it asks its owner, through the
// handler the owner set, to remove it.
#pragma once

#include "toolkit/LayoutLayer.h"

#include <functional>

namespace qf::app {

class SelectSaveLayer : public LayoutLayer {
public:
    SelectSaveLayer();

    // What the owner does to remove this screen; runs once, on Finish.
    void SetDoneHandler(std::function<void(SelectSaveLayer&)> handler) { m_DoneHandler = std::move(handler); }
    // The player has chosen: the owner is asked to remove the screen.
    void Finish();
    bool IsFinished() const { return m_Finished; }

private:
    std::function<void(SelectSaveLayer&)> m_DoneHandler;
    bool m_Finished = false;
};

} // namespace qf::app
