// OptionSlider: a widget, from the notifications, dialogs and screens. So far
// only what layouts need of it: it is made from its layout entity; its
// subsystem fills it in.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class OptionSlider : public LayoutWidget {
public:
    explicit OptionSlider(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~OptionSlider() override;
};

} // namespace qf::app
