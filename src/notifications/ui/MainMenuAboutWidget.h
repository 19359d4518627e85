// The pause menu's about page: the game's texts with its version, a back and
// a return button.
#pragma once

#include "toolkit/MenuWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class MainMenuAboutWidget : public MenuWidget {
public:
    explicit MainMenuAboutWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~MainMenuAboutWidget() override;

    // "BTN_BACK" → `back`, "BTN_RETURN" → `back2`; "SCROLL_CHILD" in
    // "CONTENT" gets "STRING_ABOUT_TEXT2" with the version after its text.
    void Setup(ButtonMethod back, ButtonMethod back2);
};

} // namespace qf::app
