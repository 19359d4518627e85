// CollectiblesThingyWidget: a widget, from the goals, live events and hobbies.
// So far only what layouts need of it: it is made from its layout entity; its
// subsystem fills it in.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class CollectiblesThingyWidget : public LayoutWidget {
public:
    explicit CollectiblesThingyWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~CollectiblesThingyWidget() override;
};

} // namespace qf::app
