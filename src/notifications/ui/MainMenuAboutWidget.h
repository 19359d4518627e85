// MainMenuAboutWidget: a full-screen menu, from the notifications, dialogs and
// screens. So far only what layouts need of it: it is made from its layout
// entity; its subsystem fills it in.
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
};

} // namespace qf::app
