// The game's widget class that layouts name for pointer-blocking panels: so
// far only its construction from a layout entity, which the layout factory needs.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::app {

class PointerBlockWidget : public LayoutWidget {
public:
    explicit PointerBlockWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~PointerBlockWidget() override;
};

} // namespace qf::app
