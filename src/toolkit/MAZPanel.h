// A character-creation panel: a game widget of its own type, so that the
// character editor can tell its panels apart from other widgets by a type
// test. It adds nothing else.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class MAZPanel : public LayoutWidget {
public:
    explicit MAZPanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~MAZPanel() override;
};

} // namespace qf::app
