// Portrait: a button, from the world view and its HUD. So far only what
// layouts need of it: it is made from its layout entity; its subsystem fills
// it in.
#pragma once

#include "toolkit/UIButton.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class Portrait : public UIButton {
public:
    explicit Portrait(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~Portrait() override;
};

} // namespace qf::app
