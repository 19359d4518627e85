// RelationshipItem: a list entry, from the world view and its HUD. So far only
// what layouts need of it: it is made from its layout entity; its subsystem
// fills it in.
#pragma once

#include "toolkit/UIListItem.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class RelationshipItem : public UIListItem {
public:
    explicit RelationshipItem(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~RelationshipItem() override;
};

} // namespace qf::app
