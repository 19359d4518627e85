// MTXListItemCurrency's construction from its layout entity.
#include "store/ui/MTXListItemCurrency.h"

namespace qf::app {

MTXListItemCurrency::MTXListItemCurrency(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(entity)
{
}

MTXListItemCurrency::~MTXListItemCurrency() = default;

} // namespace qf::app
