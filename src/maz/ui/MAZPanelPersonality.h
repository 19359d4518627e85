// MAZPanelPersonality: a widget, from character creation. So far only what
// layouts need of it: it is made from its layout entity; its subsystem fills
// it in.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class MAZPanelPersonality : public LayoutWidget {
public:
    explicit MAZPanelPersonality(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~MAZPanelPersonality() override;
};

} // namespace qf::app
