// CaryardLayer's construction as an empty screen.
#include "store/ui/CaryardLayer.h"

namespace qf::app {

CaryardLayer::CaryardLayer() : LayoutLayer("CaryardLayer")
{
}

CaryardLayer::~CaryardLayer() = default;

} // namespace qf::app
