// Currency3Panel: a HUD counter panel, from the shops, store screens and ads.
// So far only what layouts need of it: it is made from its layout entity; its
// subsystem fills it in.
#pragma once

#include "worldview/ui/AnimatingNumberPanel.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class Currency3Panel : public AnimatingNumberPanel {
public:
    explicit Currency3Panel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~Currency3Panel() override;
};

} // namespace qf::app
