// The game's widget class for a list that scrolls a page at a time: so far only its
// construction from a layout entity, which the layout factory needs.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::app {

class PagedScrollList : public LayoutWidget {
public:
    explicit PagedScrollList(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~PagedScrollList() override;
};

} // namespace qf::app
