// The developer menu's layer and its registration.
#include "qf/debug/DebugMenuLayer.h"

#include "qf/debug/DebugMenu.h"

namespace qf::debug {

DebugMenuLayer::DebugMenuLayer()
    : Scene2DLayer("DebugMenuLayer")
{
    SetVisible(false);
    DebugMenu::SetDebugMenuLayer(this);
}

DebugMenuLayer::~DebugMenuLayer()
{
    if (DebugMenu::GetDebugMenuLayer() == this)
        DebugMenu::ReleaseDebugMenuLayer();
}

} // namespace qf::debug
