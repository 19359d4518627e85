// FloorSelectWidget: a widget, from build mode. So far what layouts need of it
// (it is made from its layout entity) and whether build mode disables it.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class FloorSelectWidget : public LayoutWidget {
public:
    explicit FloorSelectWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~FloorSelectWidget() override;

    // Whether the floor selector refuses a change of storey; build mode sets
    // it whenever the floor selection changes.
    static inline bool s_FloorSelectDisabled = false;
};

} // namespace qf::app
