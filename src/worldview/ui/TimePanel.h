// TimePanel: a text box, from the world view and its HUD. So far only what
// layouts need of it: it is made from its layout entity; its subsystem fills
// it in.
#pragma once

#include "toolkit/TextBox.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class TimePanel : public TextBox {
public:
    explicit TimePanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~TimePanel() override;
};

} // namespace qf::app
