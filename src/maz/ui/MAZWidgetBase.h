// The base of the character-creation and salon screens. So far only what
// layouts need of it: it is made from its layout entity; character creation
// fill it in.
#pragma once

#include "toolkit/MenuWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class MAZWidgetBase : public MenuWidget {
public:
    explicit MAZWidgetBase(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~MAZWidgetBase() override;
};

} // namespace qf::app
