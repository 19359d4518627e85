// The screen of a data-driven shop: a menu layer over the game with a title,
// a home button, a way to the currency store, shelves of item lists each with
// its strip of tab buttons, and the cart. It hides while the dialog queue
// shows or holds anything, refreshes its widgets once a second, asks before
// leaving with unbought items, and leaves the game layer when its hide
// animation ends.
#pragma once

#include "qf/String.h"
#include "savegame/ObjectTypePredicates.h"
#include "symbols/ZebSymbol.h"
#include "toolkit/LayoutLayer.h"
#include "toolkit/WidgetTransitionController.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qf::app {

class BuildModeData;
class ObjectType;
class Scrollable;
class ShopCartWidget;
class UIList;
class UIListItem;

class ShopBrowseLayer : public LayoutLayer {
public:
    struct Shelf {
        std::shared_ptr<Scrollable> m_Scroll;
        std::shared_ptr<Scrollable> m_Tabs;
        std::shared_ptr<UIList> m_TabList;
    };
    struct ScrollWidgetData {
        Symbol m_TabId;
        std::shared_ptr<Scrollable> m_Scroll;
        std::shared_ptr<UIList> m_List;
    };

    // Makes the layer, puts it on the game layer's menu layers and builds its
    // screen.
    static std::shared_ptr<ShopBrowseLayer> Create(const Symbol& shopId, const CString& layout);

    ShopBrowseLayer();
    ~ShopBrowseLayer() override;

    bool OnEvent(const Event& event) override;
    bool OnUpdate(const Timestep& timestep) override;

    void Setup(const Symbol& shopId, const CString& layout);
    // Lists, sorts and shows one tab's items.
    template <class Predicate>
    void AddTab(const Symbol& tabId, const CString& tabLayout, const CString& itemLayout, const Predicate& predicate,
                const BuyCategory& category, bool scaleThumbnails, const CString& texturePack);
    void CreateScrollWidgetData(const Symbol& tabId, const CString& tabLayout, const CString& itemLayout,
                                const std::vector<const ObjectType*>& types, bool scaleThumbnails,
                                const CString& texturePack);
    void OnTabPressed(const Symbol& tabId, const std::shared_ptr<UIListItem>& item);
    void OnObjectPurchased(const Symbol& typeId);
    void PurchaseFailed();
    void ConfirmExit();
    void Close();
    void TransitionOn();
    void ConfirmShowMTXStore();

    const std::shared_ptr<ShopCartWidget>& GetCart() const { return m_Cart; }
    const std::string& GetShopName() const { return m_ShopName; }
    const std::vector<Shelf>& GetShelves() const { return m_Shelves; }
    const std::vector<ScrollWidgetData>& GetScrollWidgetData() const { return m_ScrollWidgetData; }
    const std::set<std::string>& GetLoadedTexturePacks() const { return m_LoadedTexturePacks; }
    const WidgetTransitionController& GetTransition() const { return m_Transition; }
    bool IsClosing() const { return m_Closing; }

private:
    std::vector<const ObjectType*> FindSortedTypes(const std::vector<const ObjectType*>& found,
                                                   const BuyCategory& category);

    std::set<std::string> m_LoadedTexturePacks;
    std::shared_ptr<LayoutWidget> m_PendingRoot;
    WidgetTransitionController m_Transition;
    std::shared_ptr<ShopCartWidget> m_Cart;
    std::string m_ShopName;
    unsigned m_NextShelf = 0;
    int m_RefreshTimer = 0;
    bool m_Closing = false;
    std::vector<Shelf> m_Shelves;
    std::vector<ScrollWidgetData> m_ScrollWidgetData;
    // The catalogue's display tags and orderings, read when the first tab
    // is sorted.
    std::unique_ptr<BuildModeData> m_BuildModeData;
};

// The object types that the predicate accepts.
std::vector<const ObjectType*> FindShopObjectTypes(const std::function<bool(const ObjectType*)>& predicate);

template <class Predicate>
void ShopBrowseLayer::AddTab(const Symbol& tabId, const CString& tabLayout, const CString& itemLayout,
                             const Predicate& predicate, const BuyCategory& category, bool scaleThumbnails,
                             const CString& texturePack)
{
    const std::vector<const ObjectType*> types =
        FindSortedTypes(FindShopObjectTypes([&predicate](const ObjectType* type) { return predicate(type); }), category);
    CreateScrollWidgetData(tabId, tabLayout, itemLayout, types, scaleThumbnails, texturePack);
}

} // namespace qf::app
