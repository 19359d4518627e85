// The base of the HUD counter panels. So far only what layouts need of it: it
// is made from its layout entity; the world view and its HUD fill it in.
#pragma once

#include "toolkit/UIButton.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class AnimatingNumberPanel : public UIButton {
public:
    explicit AnimatingNumberPanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~AnimatingNumberPanel() override;
};

} // namespace qf::app
