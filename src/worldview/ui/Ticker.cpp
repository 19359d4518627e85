// Ticker's construction from its layout entity.
#include "worldview/ui/Ticker.h"

namespace qf::app {

Ticker::Ticker(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

Ticker::~Ticker() = default;

} // namespace qf::app
