// MAZPanelDNA: a character-creation panel, from character creation. So far
// only what layouts need of it: it is made from its layout entity; its
// subsystem fills it in.
#pragma once

#include "toolkit/MAZPanel.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class MAZPanelDNA : public MAZPanel {
public:
    explicit MAZPanelDNA(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~MAZPanelDNA() override;
};

} // namespace qf::app
