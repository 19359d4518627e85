// The pause menu's help page: the introduction texts, one after another, and
// a back button.
#pragma once

#include "toolkit/MenuWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class MainMenuTutorialWidget : public MenuWidget {
public:
    explicit MainMenuTutorialWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~MainMenuTutorialWidget() override;

    // "BTN_BACK" → `back`; "SCROLL_CHILD" in "CONTENT" shows
    // "STRING_HELP_INTRODUCTION_TEXT" and then "…_TEXT_2", "…_TEXT_3" and so
    // on up to the first id without a text.
    void Setup(ButtonMethod back);
};

} // namespace qf::app
