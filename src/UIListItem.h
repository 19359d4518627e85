// The game's widget class for an item of a list: a button that can be selected: so far only its
// construction from a layout entity, which the layout factory needs.
#pragma once

#include "UIButton.h"

#include <memory>

namespace qf::app {

class UIListItem : public UIButton {
public:
    explicit UIListItem(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~UIListItem() override;
};

} // namespace qf::app
