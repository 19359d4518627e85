// The game's widget class for a bar that shows a fraction as a filled part: so far only its
// construction from a layout entity, which the layout factory needs.
#pragma once

#include "LayoutWidget.h"

#include <memory>

namespace qf::app {

class ProgressBar : public LayoutWidget {
public:
    explicit ProgressBar(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~ProgressBar() override;
};

} // namespace qf::app
