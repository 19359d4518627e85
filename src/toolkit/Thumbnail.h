// The game's widget class for a widget that shows a small picture of an item or a person: so far only its
// construction from a layout entity, which the layout factory needs.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::app {

class Thumbnail : public LayoutWidget {
public:
    explicit Thumbnail(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~Thumbnail() override;
};

} // namespace qf::app
