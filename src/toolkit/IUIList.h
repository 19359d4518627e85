// What screens fill a list through, whether it is the list widget or the paged list.
#pragma once

#include "symbols/ZebSymbol.h"

#include <functional>
#include <memory>

namespace qf::scene2d_new {
class Node;
}

namespace qf::app {

class UIList;
class UIListItem;

class IUIList {
public:
    // Places the list's children and gives the packed width and height.
    using PackFunction = std::function<void(UIList&, float&, float&)>;
    // Negative when the first node goes before the second.
    using SortFunction =
        std::function<int(const std::shared_ptr<scene2d_new::Node>&, const std::shared_ptr<scene2d_new::Node>&)>;
    using ItemHandler = std::function<void(const Symbol&, const std::shared_ptr<UIListItem>&)>;

    virtual ~IUIList() = default;

    virtual void Clear() = 0;
    virtual void AddListItem(const std::shared_ptr<UIListItem>& item) = 0;
    virtual void SetSortFunction(SortFunction sort) = 0;
    virtual void SetPackFunction(PackFunction) {}
    virtual void SetSelectHandler(ItemHandler handler) = 0;
    virtual std::shared_ptr<UIListItem> GetFirstListItem() = 0;
    virtual void SelectItem(const Symbol& identifier) = 0;
    virtual void Repack() = 0;
};

} // namespace qf::app
