// ConstructionDialog: a construction dialog, from the context menus, careers
// and lot dialogs. So far only what layouts need of it: it is made from its
// layout entity; its subsystem fills it in.
#pragma once

#include "contextmenus/ui/AbstractConstructionDialog.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class ConstructionDialog : public AbstractConstructionDialog {
public:
    explicit ConstructionDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~ConstructionDialog() override;
};

} // namespace qf::app
