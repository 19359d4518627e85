// MTXListItemCurrency: a list entry, from the shops, store screens and ads. So
// far only what layouts need of it: it is made from its layout entity; its
// subsystem fills it in.
#pragma once

#include "toolkit/UIListItem.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class MTXListItemCurrency : public UIListItem {
public:
    explicit MTXListItemCurrency(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~MTXListItemCurrency() override;
};

} // namespace qf::app
