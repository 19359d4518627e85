// The widget class layouts name for pointer-blocking panels: it swallows the
// presses made on its own box, so that nothing behind it is pressed.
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
