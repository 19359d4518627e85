// The base of the info-panel pages. So far only what layouts need of it: it is
// made from its layout entity; the world view and its HUD fill it in.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class InfoPanel : public LayoutWidget {
public:
    explicit InfoPanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~InfoPanel() override;
};

} // namespace qf::app
