// TownMapIcon: a widget anchored in the world over a building of the town
// map, from the world view and its HUD. So far it is made from its layout
// entity and keeps the mode it is put in; its subsystem fills it in.
#pragma once

#include "worldview/ui/WorldspaceWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class TownMapIcon : public WorldspaceWidget {
public:
    explicit TownMapIcon(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~TownMapIcon() override;

    // What the icon shows of its building (8: the home during the town map's intro).
    void SetMode(int mode) { m_Mode = mode; }
    int GetMode() const { return m_Mode; }

private:
    int m_Mode = 0;
};

} // namespace qf::app
