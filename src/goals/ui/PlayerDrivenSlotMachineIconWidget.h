// PlayerDrivenSlotMachineIconWidget: a widget anchored in the world, from the
// goals, live events and hobbies. So far only what layouts need of it: it is
// made from an identifier and its layout entity; its subsystem fills it in.
#pragma once

#include "symbols/ZebSymbol.h"
#include "worldview/ui/WorldspaceWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class PlayerDrivenSlotMachineIconWidget : public WorldspaceWidget {
public:
    PlayerDrivenSlotMachineIconWidget(const Symbol& identifier,
                                      const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~PlayerDrivenSlotMachineIconWidget() override;

    // The identifier the screen made it for.
    const Symbol& GetIdentifier() const { return m_Identifier; }

private:
    Symbol m_Identifier;
};

} // namespace qf::app
