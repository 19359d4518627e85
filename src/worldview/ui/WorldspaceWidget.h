// WorldspaceWidget: a widget, from the world view and its HUD. So far only
// what layouts need of it: it is made from its layout entity; its subsystem
// fills it in.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class WorldspaceWidget : public LayoutWidget {
public:
    explicit WorldspaceWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~WorldspaceWidget() override;
};

} // namespace qf::app
