// RelationshipProgressBar: a progress bar, from the world view and its HUD. So
// far only what layouts need of it: it is made from its layout entity; its
// subsystem fills it in.
#pragma once

#include "toolkit/ProgressBar.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class RelationshipProgressBar : public ProgressBar {
public:
    explicit RelationshipProgressBar(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~RelationshipProgressBar() override;
};

} // namespace qf::app
