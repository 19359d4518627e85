// The game's widget class for a widget that shows how many of an item there are: so far only its
// construction from a layout entity, which the layout factory needs.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::app {

class ItemCountWidget : public LayoutWidget {
public:
    explicit ItemCountWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~ItemCountWidget() override;
};

} // namespace qf::app
