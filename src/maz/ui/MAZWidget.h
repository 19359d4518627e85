// MAZWidget: a character-creation screen, from character creation. So far only
// what layouts need of it: it is made from its layout entity; its subsystem
// fills it in.
#pragma once

#include "maz/ui/MAZWidgetBase.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class MAZWidget : public MAZWidgetBase {
public:
    explicit MAZWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~MAZWidget() override;
};

} // namespace qf::app
