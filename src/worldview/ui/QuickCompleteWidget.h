// A one-shot effect over a person whose action was cancelled or completed
// at once: it lives as long as its "TRANSITION_IN" clip.
#pragma once

#include "worldview/ui/WorldspaceWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class QuickCompleteWidget : public WorldspaceWidget {
public:
    explicit QuickCompleteWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    QuickCompleteWidget(const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~QuickCompleteWidget() override;

    // Starts the clip; the widget dies when it ends.
    void Init() override;
    void OnFinishAnimation() { m_Dead = true; }
    bool IsDead() const override { return m_Dead; }

private:
    bool m_Dead = false;
};

} // namespace qf::app
