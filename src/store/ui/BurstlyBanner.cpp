// BurstlyBanner's construction from its layout entity.
#include "store/ui/BurstlyBanner.h"

namespace qf::app {

BurstlyBanner::BurstlyBanner(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : BurstlyWidget(entity)
{
}

BurstlyBanner::~BurstlyBanner() = default;

} // namespace qf::app
