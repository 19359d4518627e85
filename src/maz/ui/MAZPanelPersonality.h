// MAZPanelPersonality: the persona panel of the character-creation screen.
// So far it is made from its layout entity and, shown, ends at once as if
// the player had cancelled; the panels work fills it in.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class MAZLayer;

class MAZPanelPersonality : public LayoutWidget {
public:
    explicit MAZPanelPersonality(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~MAZPanelPersonality() override;

    // Shows the panel over the screen; the screen hears EndPersonalityMenu
    // when the choice is accepted or cancelled.
    static void Show(MAZLayer& layer);
};

} // namespace qf::app
