// A widget that starts the first clip of its layout once, on its first
// update.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::app {

class LayoutWidgetSingleAnimation : public LayoutWidget {
public:
    explicit LayoutWidgetSingleAnimation(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~LayoutWidgetSingleAnimation() override;

    void OnUpdate(const Timestep& timestep) override;

    bool IsStarted() const { return m_Started; }

private:
    bool m_Started = false;
};

} // namespace qf::app
