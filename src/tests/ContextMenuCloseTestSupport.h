// Ends a context menu's close for tests that go on once the menu has gone:
// with the published layouts loaded (by any earlier test of the process) the
// close plays the menu's closing clip, without them it ends on the next update.
#pragma once

#include "contextmenus/ui/ContextMenuLayer.h"
#include "qf/Timestep.h"

namespace qf::app {

// Updates `layer` until its menu has gone; false when it never goes.
inline bool FinishContextMenuClose(ContextMenuLayer& layer)
{
    constexpr int kUpdates = 600;
    for (int i = 0; i < kUpdates && layer.IsMenuOpen(); ++i)
        layer.OnUpdate(Timestep(16));
    return !layer.IsMenuOpen();
}

} // namespace qf::app
