// FloatyValueWidget: a widget anchored in the world, from the world view and
// its HUD. So far only what layouts need of it: it is made from its layout
// entity; its subsystem fills it in.
#pragma once

#include "worldview/ui/WorldspaceWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class FloatyValueWidget : public WorldspaceWidget {
public:
    explicit FloatyValueWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~FloatyValueWidget() override;
};

} // namespace qf::app
