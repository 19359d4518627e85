// BuildModeCategoryTabScrollable: a scrolling area, from build mode. So far
// only what layouts need of it: it is made from its layout entity; its
// subsystem fills it in.
#pragma once

#include "toolkit/Scrollable.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class BuildModeCategoryTabScrollable : public Scrollable {
public:
    explicit BuildModeCategoryTabScrollable(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~BuildModeCategoryTabScrollable() override;
};

} // namespace qf::app
