// The installed cross-promotion component.
#include "zorb/core/VNDPTargetedCrossPromotion.h"

namespace zorb {

namespace {

VNDPTargetedCrossPromotion s_Default;
VNDPTargetedCrossPromotion* s_Installed = nullptr;

} // namespace

VNDPTargetedCrossPromotion& VNDPTargetedCrossPromotion::getComponent()
{
    return s_Installed ? *s_Installed : s_Default;
}

void VNDPTargetedCrossPromotion::SetComponent(VNDPTargetedCrossPromotion* component)
{
    s_Installed = component;
}

} // namespace zorb
