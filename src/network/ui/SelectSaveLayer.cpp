// The save-slot selection screen's stand-in.
#include "network/ui/SelectSaveLayer.h"

#include <utility>

namespace qf::app {

SelectSaveLayer::SelectSaveLayer() : LayoutLayer("SelectSaveLayer") {}

void SelectSaveLayer::Finish()
{
    if (m_Finished)
        return;
    m_Finished = true;
    // The handler may drop the owner's last reference to this layer.
    std::function<void(SelectSaveLayer&)> handler = std::move(m_DoneHandler);
    if (handler)
        handler(*this);
}

} // namespace qf::app
