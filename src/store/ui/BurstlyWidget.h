// The base of the two ad widgets, an engine widget rather than a game one. So
// far only what layouts need of it: it is made from its layout entity; the
// shops, store screens and ads fill it in.
#pragma once

#include "qf/scene2dnew/Widget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class BurstlyWidget : public scene2d_new::layouts::Widget {
public:
    explicit BurstlyWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~BurstlyWidget() override;
};

} // namespace qf::app
