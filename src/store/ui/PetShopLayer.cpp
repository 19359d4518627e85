// PetShopLayer's construction as an empty screen.
#include "store/ui/PetShopLayer.h"

namespace qf::app {

PetShopLayer::PetShopLayer() : LayoutLayer("PetShopLayer")
{
}

PetShopLayer::~PetShopLayer() = default;

} // namespace qf::app
