// The game's widget class for a widget over the platform's native text field: so far only its
// construction from a layout entity, which the layout factory needs.
#pragma once

#include "LayoutWidget.h"

#include <memory>

namespace qf::app {

class TextInputWidget : public LayoutWidget {
public:
    explicit TextInputWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~TextInputWidget() override;
};

} // namespace qf::app
