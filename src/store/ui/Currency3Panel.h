// Currency3Panel: the HUD counter of the third currency (construction coins),
// with the timer node of the timed construction-coins event and that event's
// instructions on a tap.
#pragma once

#include "worldview/ui/AnimatingNumberPanel.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class Currency3Panel : public AnimatingNumberPanel {
public:
    explicit Currency3Panel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~Currency3Panel() override;

    // A refresh also shows or hides the event's timer node.
    bool OnEvent(const Event& event) override;
    void OnClick() override;
    // The save game's third currency; 0 without a save.
    int GetValue() const override;
};

} // namespace qf::app
