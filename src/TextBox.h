// The game's widget class for a widget that holds one text node: so far only its
// construction from a layout entity, which the layout factory needs.
#pragma once

#include "LayoutWidget.h"

#include <memory>

namespace qf::app {

class TextBox : public LayoutWidget {
public:
    explicit TextBox(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~TextBox() override;
};

} // namespace qf::app
