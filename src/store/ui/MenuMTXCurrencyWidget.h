// MenuMTXCurrencyWidget: the in-app purchase store, a row of category tabs over
// horizontally scrolling lists of packs, built from the store catalogue, with
// the purchase of a tapped pack: confirmation of free packs, the platform
// store's purchase behind the loading box, the grant, the save and telemetry,
// and the time-out after the application comes back from the background.
#pragma once

#include "qf/RefCounted.h"
#include "qf/String.h"
#include "store/ui/MTXPacks.h"
#include "symbols/ZebSymbol.h"
#include "toolkit/MenuWidget.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qf {
class TextureImage;
}
namespace qf::scene2d_new::layouts {
class LayoutEntity;
}
namespace qf::zorb {
class GetStoreItemsFuture;
class PurchaseStoreItemFuture;
} // namespace qf::zorb

namespace qf::app {

class NotificationWidget;
class UIList;

// A tab the catalogue defines by a Category item.
struct CategoryData {
    std::wstring m_Title;
    std::shared_ptr<TextureImage> m_Icon;
};

class MenuMTXCurrencyWidget : public MenuWidget {
public:
    // A developer switch the cheat menu edits; nothing reads it.
    static inline bool s_MTXUnlocksDebugEnabled = false;

    using Pack = MTXPacks::ItemPack;

    explicit MenuMTXCurrencyWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~MenuMTXCurrencyWidget() override;

    bool OnEvent(const Event& event) override;
    void OnUpdate(const Timestep& timestep) override;
    // Children named "PLACEHOLDER" are dropped.
    void AppendChild(const NodePtr& child) override;

    // Fetches the catalogue (a catalogue at hand shows at once) and opens
    // `tab`, or the device's default tab; `exit` runs on "RETURN" and when
    // the screen leaves.
    void Setup(const CString& context, std::function<void()> exit, const Symbol& tab);
    const CString& GetContext() const { return m_ContextText; }

    void OnGetAllItems(zorb::GetStoreItemsFuture* future);
    void OnSelectTab(const Symbol& tab);
    void CreateNewTab(const CString& layout, const Symbol& category, const String& title,
                      const std::shared_ptr<TextureImage>& icon);
    void ClearCategoryTabs();
    // Drops the packs whose unlock became set, and tabs left empty.
    void RefreshUnlocks();
    void Exit();
    void CancelGetMTXItems();
    void NotificationHidden();

    // The purchase flow.
    void TryBuyPack(const Pack& pack);
    void DoBuy(const Pack& pack);
    void OnPurchaseItem(zorb::PurchaseStoreItemFuture* future, const Pack& pack);
    void CancelPurchase();
    void OnMTXError(int errorCode, const MTXPacks::ButtonHandler& handler);

    const std::unordered_map<Symbol, std::vector<Pack>>& GetCategoryPacks() const { return m_CategoryPacks; }
    const Symbol& GetCurrentTab() const { return m_CurrentTab; }
    const Symbol& GetDefaultTab() const { return m_DefaultTab; }
    int GetState() const { return m_State; }
    bool IsWaiting() const { return m_Waiting; }
    bool HasPurchase() const { return m_PurchaseFuture != nullptr; }
    bool IsTimeoutArmed() const { return m_TimeoutArmed; }
    const std::shared_ptr<UIList>& GetTabList() const { return m_TabList; }

    // How a purchase reaches the platform store: the bridge's purchase
    // unless a test installs its own (null puts the bridge's back).
    using PurchaseStart = Ref<zorb::PurchaseStoreItemFuture> (*)(int sellId);
    static void InstallPurchaseStart(PurchaseStart start);
    // Purchases started and not answered yet, held for a late grant.
    static size_t GetStartedPurchaseCount();

    // Whether a store screen exists; the save holds back its level-up offer
    // meanwhile.
    static bool IsActive();
    static void SetActive(bool active);

private:
    bool IsLoadingBoxShowing() const;
    void CloseLoadingBox();
    void PlayNotification(bool reversed);
    void DeselectLists();
    std::shared_ptr<UIList> ListFor(const Pack& pack, CString& layout) const;

    // Tells a purchase's callback whether this screen still exists.
    std::shared_ptr<MenuMTXCurrencyWidget*> m_Self;
    std::wstring m_Context = L"Unknown";
    CString m_ContextText;
    std::function<void()> m_ExitHandler;
    Symbol m_CurrentTab;
    Symbol m_TabToOpen;
    std::shared_ptr<UIList> m_LifestylePointList;
    std::shared_ptr<UIList> m_ZebcoinList;
    std::shared_ptr<UIList> m_SpecialsList;
    std::shared_ptr<UIList> m_TabList;
    std::unordered_map<Symbol, std::vector<Pack>> m_CategoryPacks;
    Symbol m_DefaultTab;
    Ref<zorb::PurchaseStoreItemFuture> m_PurchaseFuture;
    int m_State = 0;
    std::shared_ptr<NotificationWidget> m_LoadingDialog;
    bool m_HasLoadingDialog = false;
    bool m_Waiting = false;
    // Whether the line that says the catalogue's page takes taps was logged.
    bool m_SaidCatalogueTakesTaps = false;
    int m_TimeoutPeriod = 15000;
    int m_TimeoutRemaining = 15000;
    bool m_TimeoutArmed = false;
    bool m_TimeoutRepeats = false;
};

// The store's list orders: negative when the first node goes first.
int SortCategories(const std::shared_ptr<scene2d_new::Node>& first, const std::shared_ptr<scene2d_new::Node>& second);
int SortMTXItems(const std::shared_ptr<scene2d_new::Node>& first, const std::shared_ptr<scene2d_new::Node>& second);
std::shared_ptr<UIList> CreateUIList();

} // namespace qf::app
