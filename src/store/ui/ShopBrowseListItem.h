// The data-driven shop's list item, on its shelves and in its cart: it fills
// itself from an object type (price, picture, name, meal and seed values,
// motive icon and stars, school badge and hobby description).
#pragma once

#include "store/ui/StoreListItem.h"

#include <memory>

namespace qf::scene2d_new {
class Node;
}

namespace qf::app {

class LayoutWidget;
class ObjectType;

class ShopBrowseListItem : public StoreListItem {
public:
    // The motive icon and star rating of a type, which the dialogs' common
    // helpers draw; the game installs them at start-up, and without them the
    // item leaves both nodes as the layout made them.
    using MotiveIconFunction = void (*)(const ObjectType* type, const std::shared_ptr<LayoutWidget>& icon,
                                        const std::shared_ptr<scene2d_new::Node>& rating);
    static void SetMotiveIconFunction(MotiveIconFunction function);
    static MotiveIconFunction GetMotiveIconFunction();

    ShopBrowseListItem(const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~ShopBrowseListItem() override;

    // The list item's clips, then the shop's pressing look.
    void Init() override;
    // Keeps the NAME child, then as every shop item.
    void AppendChild(const NodePtr& child) override;

    // Shows `type` for the item's whole life; null leaves the item empty.
    void Setup(const ObjectType* type);
    // The inventory icon from the loaded texture packs, else the action icon.
    void SetupImage(const ObjectType* type);

    const ObjectType* GetObjectType() const { return m_ObjectType; }
    bool HasFreeToken() const { return m_HasFreeToken; }
    void SetHasFreeToken(bool hasToken) { m_HasFreeToken = hasToken; }

private:
    const ObjectType* m_ObjectType = nullptr;
    bool m_HasFreeToken = false;
    NodePtr m_Name;
};

} // namespace qf::app
