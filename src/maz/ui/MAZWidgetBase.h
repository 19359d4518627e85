// The base of the two full-screen appearance widgets, the character-creation
// screen and the salon's shop: the menu transitions gain their slide sounds,
// sounds go through the game's sound manager, and both widgets describe their
// panels and item lists with the records below.
#pragma once

#include "maz/MAZDescription.h"
#include "qf/String.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"
#include "toolkit/MenuWidget.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qf::scene2d_new {
class Node;
namespace layouts {
class LayoutEntity;
class Widget;
} // namespace layouts
} // namespace qf::scene2d_new

namespace qf::app {

struct MAZItem;
class UIList;

class MAZWidgetBase : public MenuWidget {
public:
    using ItemFilter = std::function<bool(const MAZItem&)>;

    // One item list of a panel. Made on the heap by the widget that shows it,
    // which alone deletes it (see AdoptList).
    struct ListData {
        // A list of the parts of one type, for the Default description.
        ListData(const Symbol& listId, const MAZDescription::PartType* partType, ItemFilter filter,
                 CString thumbnailPack);
        // A list of whole outfits: no part type.
        ListData(const Symbol& listId, ItemFilter filter, CString thumbnailPack,
                 MAZDescription::Type targetDescriptionType);
        ListData(const ListData&) = delete;
        ListData& operator=(const ListData&) = delete;

        std::shared_ptr<UIList> m_List;
        // Null for lists of whole outfits.
        const MAZDescription::PartType* m_PartType = nullptr;
        ItemFilter m_Filter;
        CString m_ThumbnailPack;
        MAZDescription::Type m_TargetDescriptionType = MAZDescription::Default;
    };

    // One panel, kept by value in the widgets' maps. A copy shares the list
    // records with the original: they belong to the widget.
    struct PanelData {
        // The first record, skipping null entries, whose list has the id;
        // null when none.
        ListData* FindList(const Symbol& listId) const;

        std::shared_ptr<scene2d_new::layouts::Widget> m_Panel;
        vnstl::vector<ListData*> m_Lists;
    };

    explicit MAZWidgetBase(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~MAZWidgetBase() override;

    void PlaySound(const Symbol& sound) override;
    // The menu's transitions, each followed by its slide sound, even when the
    // menu was already where it was asked to go.
    void TransitionIn() override;
    void TransitionOut() override;

    const Symbol& GetShopId() const { return m_ShopId; }
    void SetShopId(const Symbol& shopId) { m_ShopId = shopId; }

protected:
    // Whether the node and every node above it are visible.
    static bool IsShownWithAncestors(const scene2d_new::Node& node);
    // The list's items that are of class T, in list order.
    template <class T, class List>
    static std::vector<std::shared_ptr<T>> ItemsOf(const List& list)
    {
        std::vector<std::shared_ptr<T>> items;
        for (const auto& child : list.GetChildren()) {
            if (std::shared_ptr<T> item = std::dynamic_pointer_cast<T>(child))
                items.push_back(std::move(item));
        }
        return items;
    }

    // Takes ownership of a record the widget made; it lives until the widget
    // is destroyed, so panels may keep plain pointers to it.
    ListData* AdoptList(std::unique_ptr<ListData> list);
    // Deletes a record taken by AdoptList; nothing for any other pointer.
    void ReleaseList(ListData* list);

private:
    Symbol m_ShopId;
    vnstl::vector<std::unique_ptr<ListData>> m_OwnedLists;
};

} // namespace qf::app
