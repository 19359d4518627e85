// One entry of the level-up dialog's list of what the new level unlocks: a
// title and a thumbnail. It is only looked at: taps on it are swallowed, so
// it never shows pressed and is never selected.
#pragma once

#include "toolkit/UIListItem.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class IObjectType;
class Thumbnail;

class ObjectUnlockedListItem : public UIListItem {
public:
    ObjectUnlockedListItem(const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~ObjectUnlockedListItem() override;

    // Presses and releases are answered as handled here; the rest goes to
    // the list item.
    bool OnEvent(const Event& event) override;
    // Keeps a child named THUMBNAIL as the entry's thumbnail, then appends
    // it as every child.
    void AppendChild(const NodePtr& child) override;

    // TITLE shows the text of the id (hidden for the empty id); the
    // thumbnail, when there is one, shrinks the named picture to fit.
    void SetupDescriptionAndIcon(const Symbol& textId, const CString& iconName);
    // The type's "description" and "inventory_icon_path"; nothing for no type.
    void SetupObjectType(const IObjectType* type);

    const std::shared_ptr<Thumbnail>& GetThumbnail() const { return m_Thumbnail; }
    // The level-up dialog groups its entries by this key.
    const Symbol& GetSortKey() const { return m_SortKey; }
    void SetSortKey(const Symbol& key) { m_SortKey = key; }

private:
    std::shared_ptr<Thumbnail> m_Thumbnail;
    Symbol m_SortKey;
};

} // namespace qf::app
