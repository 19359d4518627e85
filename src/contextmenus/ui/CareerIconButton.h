// CareerIconButton: a button, from the context menus, careers and lot dialogs.
// So far only what layouts need of it: it is made from its layout entity; its
// subsystem fills it in.
#pragma once

#include "toolkit/UIButton.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class CareerIconButton : public UIButton {
public:
    explicit CareerIconButton(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~CareerIconButton() override;
};

} // namespace qf::app
