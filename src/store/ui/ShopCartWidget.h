// ShopCartWidget: a widget, from the shops, store screens and ads. So far only
// what layouts need of it: it is made from its layout entity; its subsystem
// fills it in.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class ShopCartWidget : public LayoutWidget {
public:
    explicit ShopCartWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~ShopCartWidget() override;
};

} // namespace qf::app
