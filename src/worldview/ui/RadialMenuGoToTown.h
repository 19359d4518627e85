// RadialMenuGoToTown: a button, from the world view and its HUD. So far only
// what layouts need of it: it is made from its layout entity; its subsystem
// fills it in.
#pragma once

#include "toolkit/UIButton.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class RadialMenuGoToTown : public UIButton {
public:
    explicit RadialMenuGoToTown(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~RadialMenuGoToTown() override;
};

} // namespace qf::app
