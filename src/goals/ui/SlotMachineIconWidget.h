// SlotMachineIconWidget: a tappable widget anchored in the world, from the
// goals, live events and hobbies. So far only what layouts need of it: it is
// made from an identifier and its layout entity; its subsystem fills it in.
#pragma once

#include "worldview/ui/ClickableWorldspaceWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class SlotMachineIconWidget : public ClickableWorldspaceWidget {
public:
    SlotMachineIconWidget(const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~SlotMachineIconWidget() override;
};

} // namespace qf::app
