// The widget class that layouts naming "ItemCount" get: how many of an item
// there are, shown by the layout itself; no behaviour beyond the widget base.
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
