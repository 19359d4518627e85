// MAZWidgetSelectZeb: a full-screen menu, from character creation. So far only
// what layouts need of it: it is made from its layout entity; its subsystem
// fills it in.
#pragma once

#include "toolkit/MenuWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class MAZWidgetSelectZeb : public MenuWidget {
public:
    explicit MAZWidgetSelectZeb(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~MAZWidgetSelectZeb() override;
};

} // namespace qf::app
