// OptionList: a widget, from the notifications, dialogs and screens. So far
// only what layouts need of it: it is made from its layout entity; its
// subsystem fills it in.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class OptionList : public LayoutWidget {
public:
    explicit OptionList(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~OptionList() override;
};

} // namespace qf::app
