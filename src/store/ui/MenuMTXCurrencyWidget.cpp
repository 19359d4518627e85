// The currency store screen: its catalogue, tabs and pack lists, and the
// purchase of a pack.
#include "store/ui/MenuMTXCurrencyWidget.h"

#include "data/Triggers.h"
#include "game/IAppEngine.h"
#include "game/IGameApplication.h"
#include "game/ISceneGame.h"
#include "notifications/IMessageBoxes.h"
#include "notifications/INotificationDirector.h"
#include "notifications/NotificationType.h"
#include "qf/Event.h"
#include "qf/Format.h"
#include "qf/LogBuffer.h"
#include "qf/Platform.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/serialization/Object.h"
#include "savegame/GoalList.h"
#include "savegame/SaveGame.h"
#include "sound/GameSoundManager.h"
#include "store/CurrencyStoreShowing.h"
#include "store/Fiksu.h"
#include "store/ui/LevelUpMtxOffers.h"
#include "store/ui/MTXListItemCurrency.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/HUDTutorial.h"
#include "toolkit/Thumbnail.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIList.h"
#include "toolkit/UILayoutFactory.h"
#include "toolkit/UIListItem.h"
#include "ui/StringHelper.h"
#include "worldview/ui/AnimatingNumberPanel.h"
#include "zorb/LogTelemetry.h"
#include "zorb/StoreFutures.h"

#include <map>
#include <string>
#include <utility>

namespace qf::app {

namespace {

constexpr int kTelemetryStoreOpen = 40017;
constexpr int kStoreKeyTypeText = 15;
constexpr int kKeyTypeSellId = 2;
constexpr int kKeyTypeLevel = 21;
// The platform store's code for a product request that timed out or found
// no product: logged, but no box.
constexpr int kProductNotFound = -4444;
constexpr int kPurchaseTimedOut = 1111;
// Frames longer than this (a stall, the return from the background) do not
// count towards the purchase time-out.
constexpr int kLongestCountedFrame = 100;

// A missing platform object counts as a phone, so the separate Zebcoin and life-point tabs are
// then used.
bool IsTablet()
{
    const Platform* platform = Platform::GetPlatform();
    return platform != nullptr && platform->IsTargetDeviceiPad();
}

// Widens one char at a time without decoding, so it suits plain ASCII names such as the telemetry
// context and the tab names. A multi-byte UTF-8 character would become several wide characters.
std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

String Localized(const Symbol& id)
{
    return StringHelper::GetInstance().GetLocalizedString(id);
}

// Returns null when no layout cache exists, so a tab can be built before its artwork is available.
std::shared_ptr<TextureImage> InterfaceImage(const char* name)
{
    scene2d_new::layouts::LayoutCache* cache = scene2d_new::layouts::LayoutCache::GetLayoutCache();
    return cache ? cache->FindTextureImage(CString(name)) : nullptr;
}

// The position in kOrder is the tab's rank, with 0 first. A category the catalogue defines for
// itself matches none of the four and gets 4, behind the built-in specials at 3. OnSelectTab
// relies on this too: a rank of 3 or more means the specials panel.
int CategoryRank(const Symbol& category)
{
    static const Symbol kOrder[] = {Symbol(MTX_CATEGORY_ZEBCOIN_LP), Symbol(MTX_CATEGORY_ZEBCOIN),
                                    Symbol(MTX_CATEGORY_LP), Symbol(MTX_CATEGORY_SPECIALS)};
    for (int rank = 0; rank < 4; ++rank)
        if (kOrder[rank] == category)
            return rank;
    return 4;
}

// The two kinds that share the specials list, its button layout, the confirmation text and the
// unlock handling. A new kind of that sort has to be added here to get all of them.
bool IsSpecialKind(MTXPacks::BuyStyle style)
{
    return style == MTXPacks::BUY_STYLE_SPECIAL || style == MTXPacks::BUY_STYLE_LEVEL_UP_OFFER;
}

// The purchases started and not yet answered: held here, so that a grant
// arriving after the screen let go of its purchase (its time-out, or the
// screen closed) is still applied. Run-loop thread only.
std::vector<Ref<zorb::PurchaseStoreItemFuture>>& StartedPurchases()
{
    static std::vector<Ref<zorb::PurchaseStoreItemFuture>> s_Purchases;
    return s_Purchases;
}

// Matches by pointer and does nothing when the future is not in the list. Erasing drops the list's
// reference, which may be the last one, so the caller must hold its own if it still needs the
// future.
void ForgetStartedPurchase(zorb::PurchaseStoreItemFuture* future)
{
    std::vector<Ref<zorb::PurchaseStoreItemFuture>>& purchases = StartedPurchases();
    for (auto kept = purchases.begin(); kept != purchases.end(); ++kept)
        if (kept->get() == future) {
            purchases.erase(kept);
            return;
        }
}

MenuMTXCurrencyWidget::PurchaseStart s_PurchaseStart = &zorb::PurchaseStoreItem;

// Gives the bought pack by its kind; false for a kind that grants nothing.
bool GrantByKind(const MTXPacks::ItemPack& pack)
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (pack.m_BuyStyle == MTXPacks::BUY_STYLE_ZEBCOINS) {
        // The clamp at zero keeps a malformed pack from taking money away: an amount of -50 adds
        // 0. The true below reports that the kind is known, not that a save was there to receive
        // the amount.
        if (save)
            save->AdjustMoneyNoTelemetry(std::max(pack.GetZebcoins(), 0));
        return true;
    }
    if (pack.m_BuyStyle == MTXPacks::BUY_STYLE_LIFESTYLE_POINTS) {
        if (save)
            save->AdjustLifestylePointsNoTelemetry(std::max(pack.GetLSP(), 0));
        return true;
    }
    if (!IsSpecialKind(pack.m_BuyStyle))
        return false;
    // A special pack can carry currency and an unlock together, so both grants run for it.
    MTXPacks::GrantCurrencies(pack);
    MTXPacks::GrantUnlock(pack);
    // The starter pack also completes its tutorial goal. With a scene running the event goes to
    // the scene at once; without one the goal is kept on the save as pending.
    if (pack.m_Unlock == Symbol(INVENTORY_PACK_1)) {
        IAppEngine* engine = IAppEngine::GetCanvas();
        ISceneGame* scene = engine ? engine->GetSceneGame() : nullptr;
        if (scene)
            scene->CompleteEvent(Symbol(GOAL_TUTE_BUY_STARTER_KIT), nullptr);
        else if (save)
            save->AddPendingCompletedGoal(Symbol(GOAL_TUTE_BUY_STARTER_KIT));
    }
    return true;
}

// Records the pack against a later restore, saves at once and logs the
// purchase, as every granted purchase does.
void RecordPurchase(const MTXPacks::ItemPack& pack, const std::wstring& context, bool granted)
{
    const std::wstring sellId = std::to_wstring(pack.m_SellId);
    // The granted flag decides only about the sound. Saving and telemetry also happen for a kind
    // that granted nothing.
    if (granted)
        sound::GameSoundManager::GetInstance().PlaySound2D(Symbol(SOUND_UI_GENERIC_BUYITEM));
    // Callers mark the pack and apply its grant before coming here, so this one save holds both.
    // Saving earlier could store the mark without the goods.
    if (IAppEngine* engine = IAppEngine::GetCanvas())
        engine->SaveNow();
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const int level = save ? save->GetMetascoreLevel() : 0;
    zorb::LogTelemetry(40006, kKeyTypeSellId, sellId, kStoreKeyTypeText, L"Currency");
    zorb::LogTelemetry(40030, kKeyTypeSellId, sellId, kKeyTypeLevel, Format(String(L"{0:d3}"), level).c_str());
    zorb::LogTelemetry(40008, kKeyTypeSellId, sellId, kStoreKeyTypeText, context);
}

// The first step of both grant paths, the screen's own and the late one. The mark goes into the
// current save's purchases and reaches storage with the save in RecordPurchase, so the two calls
// belong together.
void StartGrant(const MTXPacks::ItemPack& pack)
{
    fiksu::LogPurchase(std::to_wstring(pack.m_SellId), pack.m_Price, pack.m_LocalCurrency);
    if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent())
        save->GetPurchases().MarkMTXPackRestored(pack.m_SellId);
}

// A grant that its screen no longer waits for: applied once, with a notice
// that the pack arrived.
void GrantLatePurchase(const MTXPacks::ItemPack& pack, const std::wstring& context)
{
    // Follows the same order as OnPurchaseItem, namely mark, grant, record, but touches no widget,
    // because the screen that started the purchase may be gone or busy with another one. The
    // context is the one captured when the purchase began.
    StartGrant(pack);
    const bool granted = GrantByKind(pack);
    RecordPurchase(pack, context, granted);
    if (IMessageBoxes* boxes = IMessageBoxes::GetCurrent())
        boxes->ShowMessage(Symbol(STRING_CONGRATULATIONS), Symbol("STRING_MTX_PURCHASE_ARRIVED"),
                           Symbol(SOUND_UI_GENERIC_SELECTITEM));
}

} // namespace

MenuMTXCurrencyWidget::MenuMTXCurrencyWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : MenuWidget(entity), m_Self(std::make_shared<MenuMTXCurrencyWidget*>(this))
{
    SetActive(true);
}

MenuMTXCurrencyWidget::~MenuMTXCurrencyWidget()
{
    *m_Self = nullptr;
    // The owner pointer is already null here, so a purchase callback that runs during the rest of
    // the teardown takes the late path instead of calling into a half-destroyed screen.
    SetActive(false);
    ClearCategoryTabs();
    // Removes the catalogue callback, which captures this object, before the object goes away.
    CancelGetMTXItems();
    if (IGameApplication* application = GetApplication())
        application->ClearMTXStoreItems();
    if (LevelUpMtxOffers* offers = LevelUpMtxOffers::GetInstance())
        offers->EndCurrentOffer();
    m_PurchaseFuture = nullptr;
}

// Replaces the function DoBuy uses to start a paid purchase; null restores the default. The
// setting belongs to no instance, so it stays in force for screens opened later.
void MenuMTXCurrencyWidget::InstallPurchaseStart(PurchaseStart start)
{
    s_PurchaseStart = start ? start : &zorb::PurchaseStoreItem;
}

// Counts purchases across screens, including those a screen has let go of. An entry leaves only
// when its callback runs, not on a time-out or when the screen closes.
size_t MenuMTXCurrencyWidget::GetStartedPurchaseCount()
{
    return StartedPurchases().size();
}

// The flag lives outside the widget, so it can be asked without an instance. The constructor
// raises it, the destructor lowers it, and Exit checks it before leaving.
bool MenuMTXCurrencyWidget::IsActive()
{
    return IsCurrencyStoreShowing();
}

void MenuMTXCurrencyWidget::SetActive(bool active)
{
    SetCurrencyStoreShowing(active);
}

void MenuMTXCurrencyWidget::AppendChild(const NodePtr& child)
{
    // Children with this identifier are dropped instead of joining the page. A null child is
    // passed on to the base class.
    if (child && child->GetIdentifier() == Symbol("PLACEHOLDER"))
        return;
    MenuWidget::AppendChild(child);
}

// Builds the pack lists and the tab list alike. Setup then replaces the sort function of the tab
// list, since SortMTXItems treats nodes that are not pack items as equal.
std::shared_ptr<UIList> CreateUIList()
{
    auto list = std::make_shared<UIList>(Symbol());
    list->SetSortFunction(&SortMTXItems);
    list->SetPackFunction([](UIList& packed, float& width, float& height) {
        UIList::PackHorizontally(packed, width, height, 1);
    });
    list->SetSelectionSound(Symbol(SOUND_UI_MTX_CHOOSEVALUE));
    return list;
}

// Orders tabs by CategoryRank. Two categories defined by the catalogue both rank 4 and compare
// equal, so their relative order is not decided here.
int SortCategories(const std::shared_ptr<scene2d_new::Node>& first, const std::shared_ptr<scene2d_new::Node>& second)
{
    const int a = first ? CategoryRank(first->GetIdentifier()) : 4;
    const int b = second ? CategoryRank(second->GetIdentifier()) : 4;
    if (a == b)
        return 0;
    return a < b ? -1 : 1;
}

// The higher sort priority comes first, then the higher price. With priorities 5 and 2 the 5 leads
// whatever the prices; with equal priorities, price keys 999 and 499 put 999 first.
int SortMTXItems(const std::shared_ptr<scene2d_new::Node>& first, const std::shared_ptr<scene2d_new::Node>& second)
{
    const auto a = std::dynamic_pointer_cast<MTXListItemCurrency>(first);
    const auto b = std::dynamic_pointer_cast<MTXListItemCurrency>(second);
    if (!a || !b)
        return 0;
    if (a->GetSortPriority() != b->GetSortPriority())
        return a->GetSortPriority() > b->GetSortPriority() ? -1 : 1;
    if (a->GetPriceSortKey() != b->GetPriceSortKey())
        return a->GetPriceSortKey() > b->GetPriceSortKey() ? -1 : 1;
    return 0;
}

// --- setting up and the catalogue -------------------------------------------------

void MenuMTXCurrencyWidget::Setup(const CString& context, std::function<void()> exit, const Symbol& tab)
{
    // Runs before any member is set, so the handler carries its own copy of exit. When there is no
    // network Setup stops here with its lists not created, which is one reason the other methods
    // test the list pointers.
    if (MTXPacks::ErrorForNoNetwork([exit](const UIButton*, uint32_t) {
            if (exit)
                exit();
        })) {
        OnEvent(RefreshEvent(0));
        return;
    }
    // An empty context leaves the earlier values of both members in place.
    if (!context.empty()) {
        m_ContextText = context;
        m_Context = Wide(context.c_str());
    }
    m_ExitHandler = std::move(exit);
    // The default depends on the device because OnGetAllItems files currency packs under one
    // combined tab on tablets and under two on phones. RefreshUnlocks also falls back to this tab
    // when the open one runs empty. A tab asked for by the caller overrides it for opening only.
    m_DefaultTab = Symbol(IsTablet() ? MTX_CATEGORY_ZEBCOIN_LP : MTX_CATEGORY_ZEBCOIN);
    m_TabToOpen = tab.IsEmpty() ? m_DefaultTab : tab;
    // A tutorial guide pointing into the store picks the tab it points at.
    Symbol guided;
    if (HUDTutorial::FindHelpGuideTarget(Symbol(GUIDE_MTX_TAB), guided))
        m_TabToOpen = guided;
    // The landed pages name their back button "BTN_BACK"; both leave.
    for (const char* back : {"RETURN", "BTN_BACK"}) {
        SetMethodForButton(back, [this](const UIButton*, uint32_t) {
            // The handler may destroy this screen: it runs on a copy.
            if (const std::function<void()> handler = m_ExitHandler)
                handler();
        }, Symbol(SOUND_UI_MTX_TICKBUTTON));
        // The screen's way out, whatever its sound: the back key leaves too.
        if (const std::shared_ptr<UIButton> button = GetCastNodeNoCreate<UIButton>(CString(back)))
            button->SetBackButton(true);
    }
    for (const char* panel : {"ZEBS", "TOWN", "ZEBCOINS", "LIFEPOINTS", "NEIGHBOURS"})
        if (const auto counter = GetCastNodeNoCreate<AnimatingNumberPanel>(CString(panel)))
            counter->SetNeverClickable(true);
    m_LifestylePointList = CreateUIList();
    m_ZebcoinList = CreateUIList();
    m_SpecialsList = CreateUIList();
    m_TabList = CreateUIList();
    m_TabList->SetSortFunction(&SortCategories);

    // m_State is 1 while the catalogue is awaited, 2 once it has been laid out, and 3 after
    // OnUpdate has started the reveal. It and m_Waiting are set before the fetch, because an
    // answer arriving during the call would otherwise have its values overwritten.
    m_State = 1;
    m_Waiting = true;
    if (IGameApplication* application = GetApplication()) {
        // The callback is installed before the fetch so that an immediate answer is not missed. It
        // holds a raw this pointer, which CancelGetMTXItems clears on the way out.
        application->SetMTXStoreCallback([this](zorb::GetStoreItemsFuture* future) { OnGetAllItems(future); });
        application->FetchMTXStoreItems();
    }
    // A catalogue laid out during the fetch has already cleared m_Waiting, and no loading box is
    // then opened over it.
    if (m_Waiting) {
        if (IMessageBoxes* boxes = IMessageBoxes::GetCurrent()) {
            m_LoadingDialog = boxes->ShowMTXLoadingDialog([this](const UIButton*, uint32_t) { Exit(); });
            m_HasLoadingDialog = true;
        }
    }
    zorb::LogTelemetry(kTelemetryStoreOpen, kStoreKeyTypeText, m_Context, kStoreKeyTypeText, L"MTX Store");
    OnEvent(RefreshEvent(0));
}

void MenuMTXCurrencyWidget::OnGetAllItems(zorb::GetStoreItemsFuture* future)
{
    // Packs are gathered afresh for each answer; without this a second answer would append
    // duplicates to every category.
    ClearCategoryTabs();
    // A null future is reported with the code -1. The error box's button leaves the screen, as
    // there is nothing to show without a catalogue.
    if (future == nullptr || future->GetState() != FutureStateFinished) {
        OnMTXError(future ? future->m_ErrorCode : -1, [this](const UIButton*, uint32_t) { Exit(); });
        return;
    }
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const int saveVersion = save ? save->GetCurrentSaveVersion() : 0;
    const int level = save ? save->GetMetascoreLevel() : 0;
    const bool tablet = IsTablet();
    // Category rows are collected here and used only after the loop, so a row may come before or
    // after the packs it titles. A row without packs produces no tab.
    std::map<Symbol, CategoryData> defined;
    for (const zorb::StoreItem& item : future->m_Items) {
        const MTXPacks::PackData data(item);
        if (!data.IsValid()) {
            MTXPacks::LogInvalidItem(item.m_SellId);
            continue;
        }
        const serialization::Object mtxItem = data.GetItem();
        const Symbol unlock = mtxItem.Get<Symbol>("unlock", Symbol());
        // An unlock that has already been triggered is owned, so its pack is not offered again.
        if (!unlock.IsEmpty() && Triggers::Get().IsTriggered(unlock, Triggers::s_empty))
            continue;
        // The starter pack is offered only while its tutorial goal is in the goal list; without a
        // save it is left out.
        if (unlock == Symbol(INVENTORY_PACK_1) &&
            !(save && save->GetGoalList().HasGoal(Symbol(GOAL_TUTE_BUY_STARTER_KIT))))
            continue;
        // Both limits are inclusive: min_level 10 hides an item at level 9 and shows it at 10.
        // Missing limits read as 0. With no save, version and level are 0, so items with a higher
        // limit are hidden.
        if (mtxItem.Get<int32_t>("min_version", 0) > saveVersion || mtxItem.Get<int32_t>("min_level", 0) > level)
            continue;
        const Symbol category = mtxItem.Get<Symbol>("category", Symbol());
        Pack pack = data.CreatePack(item);
        // Category rows have passed the same filters as packs. If a row is held back by its level
        // while its packs are not, the tab below takes its built-in title and icon.
        if (pack.m_BuyStyle == MTXPacks::BUY_STYLE_CATEGORY) {
            defined[category] = CategoryData{item.m_Title, item.m_Screenshot};
            continue;
        }
        Symbol packCategory;
        // For plain currency the tab follows from the buy style and the device, and the item's own
        // category is ignored. Life points go to the combined tab on a tablet and to their own tab
        // on a phone.
        if (pack.m_BuyStyle == MTXPacks::BUY_STYLE_ZEBCOINS || pack.m_BuyStyle == MTXPacks::BUY_STYLE_LIFESTYLE_POINTS) {
            packCategory = Symbol(tablet ? MTX_CATEGORY_ZEBCOIN_LP
                                  : pack.m_BuyStyle == MTXPacks::BUY_STYLE_ZEBCOINS ? MTX_CATEGORY_ZEBCOIN
                                                                                      : MTX_CATEGORY_LP);
        } else if (IsSpecialKind(pack.m_BuyStyle)) {
            // A level-up pack appears only while it is the current offer; other level-up packs in
            // the catalogue are passed over.
            if (pack.m_BuyStyle == MTXPacks::BUY_STYLE_LEVEL_UP_OFFER) {
                const LevelUpMtxOffers* offers = LevelUpMtxOffers::GetInstance();
                const auto& offer = offers ? offers->GetCurrentOffer() : nullptr;
                if (!offer || offer->m_PackId != pack.m_PackId)
                    continue;
            }
            // Kept on the pack for later: GrantByKind recognises the starter kit by m_Unlock,
            // RefreshUnlocks tests it, and OnPurchaseItem shows m_UnlockMessage.
            pack.m_Unlock = unlock;
            pack.m_UnlockMessage = mtxItem.Get<Symbol>("unlock_msg", Symbol());
            packCategory = category.IsEmpty() ? Symbol(MTX_CATEGORY_SPECIALS) : category;
        } else {
            continue;
        }
        m_CategoryPacks[packCategory].push_back(std::move(pack));
    }

    AssignWidgetToScroller(CString("SCROLL_TABS"), m_TabList, CString("ARROW_ITEMS_RIGHT"),
                           CString("ARROW_ITEMS_LEFT"));
    AssignWidgetToScroller(CString("SCROLL_LSP"), m_LifestylePointList, CString("ARROW_ITEMS_RIGHT"),
                           CString("ARROW_ITEMS_LEFT"));
    AssignWidgetToScroller(CString("SCROLL_MONEY"), m_ZebcoinList, CString("ARROW_ITEMS_RIGHT"),
                           CString("ARROW_ITEMS_LEFT"));
    AssignWidgetToScroller(CString("SCROLL_SPECIALS"), m_SpecialsList, CString("ARROW_ITEMS_RIGHT"),
                           CString("ARROW_ITEMS_LEFT"));
    // Old tabs go before new ones are added. The map's own order does not matter for display,
    // since the tab list sorts with SortCategories.
    m_TabList->Clear();
    for (const auto& [category, packs] : m_CategoryPacks) {
        // A title and icon from the catalogue win over the built-in ones, even for a built-in
        // category.
        const auto found = defined.find(category);
        if (found != defined.end())
            CreateNewTab(CString("mtx_categorytab_n_functionbase_special"), category,
                         String(found->second.m_Title.c_str()), found->second.m_Icon);
        else if (category == Symbol(MTX_CATEGORY_ZEBCOIN_LP))
            CreateNewTab(CString("mtx_categorytab_n_functionbase"), category,
                         Localized(Symbol(STRING_MTX_CATEGORY_ZEBCOIN_LP)),
                         InterfaceImage("icon_mtx/icon_mtx_currencies.tif"));
        else if (category == Symbol(MTX_CATEGORY_ZEBCOIN))
            CreateNewTab(CString("mtx_categorytab_n_functionbase"), category,
                         Localized(Symbol(STRING_MTX_CATEGORY_ZEBCOIN)),
                         InterfaceImage("icon_mtx/icon_mtx_zebcoins.tif"));
        else if (category == Symbol(MTX_CATEGORY_LP))
            CreateNewTab(CString("mtx_categorytab_n_functionbase"), category,
                         Localized(Symbol(STRING_MTX_CATEGORY_LP)), InterfaceImage("icon_mtx/icon_mtx_lifepoints.tif"));
        else
            CreateNewTab(CString("mtx_categorytab_n_functionbase_special"), category,
                         Localized(Symbol(STRING_MTX_CATEGORY_SPECIALS)),
                         InterfaceImage("icon_mtx/icon_mtx_specials.tif"));
    }
    // Counted before OnSelectTab, whose map lookup can add an empty category and so raise the tab
    // count.
    size_t packs = 0;
    for (const auto& [category, tabPacks] : m_CategoryPacks)
        packs += tabPacks.size();
    log::info.GetStream() << "MenuMTXCurrencyWidget: the store's catalogue of " << future->m_Items.size()
                          << " items gives " << packs << " packs on " << m_CategoryPacks.size() << " tabs\n";
    // Selecting marks the tab in its list, while OnSelectTab fills the pack lists. The tab need
    // not have packs; the lists are then simply empty.
    m_TabList->SelectItem(m_TabToOpen);
    OnSelectTab(m_TabToOpen);
    if (IsLoadingBoxShowing())
        CloseLoadingBox();
    m_Waiting = false;
    // Lets OnUpdate start the reveal once the page has finished sliding in.
    m_State = 2;
    OnEvent(RefreshEvent(0));
}

void MenuMTXCurrencyWidget::CreateNewTab(const CString& layout, const Symbol& category, const String& title,
                                         const std::shared_ptr<TextureImage>& icon)
{
    // The category becomes the tab's identifier, which SortCategories, SelectItem and
    // RemoveListItem all depend on. If the layout cannot be created, the category has no tab but
    // its packs stay in the map.
    const auto tab = UILayoutFactory::CreateLayoutOfType<UIListItem>(category, layout);
    if (!tab || !m_TabList)
        return;
    tab->SetStringValue("CATEGORY", title);
    m_TabList->AddListItem(tab);
    tab->SetHandler(this, [this, category](const UIButton*, uint32_t) { OnSelectTab(category); },
                    UIButton::ButtonEventClick);
    tab->SetPressingAnimations(Symbol(IDLE), Symbol(ACTIVE), Symbol(PRESS), Symbol(PRESS));
    if (const auto thumbnail = tab->GetCastNodeNoCreate<Thumbnail>(CString("THUMBNAIL"))) {
        thumbnail->SetFlags(thumbnail->GetFlags() | Thumbnail::ScaleToFit);
        thumbnail->SetIcon(icon);
    }
}

// Picks the list and the button layout together, so a pack lands in the panel drawn for it. For an
// unknown kind it returns null and leaves layout as it was.
std::shared_ptr<UIList> MenuMTXCurrencyWidget::ListFor(const Pack& pack, CString& layout) const
{
    if (IsSpecialKind(pack.m_BuyStyle)) {
        layout = "btn_mtx_purchase_specials";
        return m_SpecialsList;
    }
    if (pack.m_BuyStyle == MTXPacks::BUY_STYLE_LIFESTYLE_POINTS) {
        layout = "btn_mtx_purchase_lifepoints";
        return m_LifestylePointList;
    }
    if (pack.m_BuyStyle == MTXPacks::BUY_STYLE_ZEBCOINS) {
        layout = "btn_mtx_purchase_zebcoin";
        return m_ZebcoinList;
    }
    return nullptr;
}

void MenuMTXCurrencyWidget::OnSelectTab(const Symbol& tab)
{
    // Tapping the open tab again neither rebuilds its items nor logs a second visit.
    if (tab == m_CurrentTab)
        return;
    // The first tab is opened by the screen itself, not chosen, so only later changes are logged.
    if (!m_CurrentTab.IsEmpty()) {
        std::string name = tab.c_str();
        // Keeps the end of a long name: 26 characters lose their first 6.
        if (name.size() > 20)
            name = name.substr(name.size() - 20);
        zorb::LogTelemetry(kTelemetryStoreOpen, kStoreKeyTypeText, Wide(name), kStoreKeyTypeText, L"MTX Store Tab");
    }
    m_CurrentTab = tab;
    // All three lists are emptied because a tab may use more than one; the combined tablet tab
    // fills both the Zebcoin and the life-point list.
    for (const auto& list : {m_SpecialsList, m_ZebcoinList, m_LifestylePointList})
        if (list)
            list->Clear();
    // The lookup creates an empty entry for a category without packs, so an unknown tab shows
    // nothing instead of failing.
    for (const Pack& pack : m_CategoryPacks[tab]) {
        CString layout;
        const std::shared_ptr<UIList> list = ListFor(pack, layout);
        if (!list)
            continue;
        // The sell id serves as the item's identifier. RefreshUnlocks builds the same string to
        // find the item again, so both must change together.
        const auto item = UILayoutFactory::CreateLayoutOfType<MTXListItemCurrency>(
            Symbol(std::to_string(pack.m_SellId).c_str()), layout);
        if (!item)
            continue;
        // The button holds its own copy of the pack and so does not depend on m_CategoryPacks,
        // whose entries may be erased later.
        item->Setup(pack, [this, pack](const UIButton*, uint32_t) { TryBuyPack(pack); });
        list->AddListItem(item);
    }
    for (const auto& list : {m_SpecialsList, m_ZebcoinList, m_LifestylePointList})
        if (list)
            list->Repack();
    SetNodeVisibility("PANEL_ZEB_LP", tab == Symbol(MTX_CATEGORY_ZEBCOIN_LP));
    SetNodeVisibility("PANEL_ZEBCOINS", tab == Symbol(MTX_CATEGORY_ZEBCOIN));
    SetNodeVisibility("PANEL_LP", tab == Symbol(MTX_CATEGORY_LP));
    // The rank covers the built-in specials and every category outside the four built-in ones,
    // which have no panel of their own.
    SetNodeVisibility("PANEL_SPECIALS", CategoryRank(tab) >= 3);
}

// Drops the pack data only. The tab widgets and list items are cleared by OnGetAllItems and
// OnSelectTab.
void MenuMTXCurrencyWidget::ClearCategoryTabs()
{
    m_CategoryPacks.clear();
}

// Works in two passes: first it removes packs whose unlock has been triggered and notes the
// categories left empty, then it removes those categories. Erasing a category inside the first
// loop would invalidate the iterator that loop runs on.
void MenuMTXCurrencyWidget::RefreshUnlocks()
{
    std::vector<Symbol> emptied;
    for (auto& [category, packs] : m_CategoryPacks) {
        for (auto pack = packs.begin(); pack != packs.end();) {
            if (pack->m_Unlock.IsEmpty() || !Triggers::Get().IsTriggered(pack->m_Unlock, Triggers::s_empty)) {
                ++pack;
                continue;
            }
            if (category == m_CurrentTab && m_SpecialsList)
                m_SpecialsList->RemoveListItem(Symbol(std::to_string(pack->m_SellId).c_str()));
            // Erasing yields the next pack, which is why the loop header does not advance. The
            // pack being granted in OnPurchaseItem is a copy held by a callback, so it stays
            // valid.
            pack = packs.erase(pack);
        }
        if (packs.empty())
            emptied.push_back(category);
    }
    for (auto category = emptied.rbegin(); category != emptied.rend(); ++category) {
        // If the open tab has run empty, the default tab is opened before its entry is removed.
        // OnSelectTab may insert into the map here, which is harmless as the map is not being
        // iterated.
        if (*category == m_CurrentTab) {
            if (m_TabList)
                m_TabList->SelectItem(m_DefaultTab);
            OnSelectTab(m_DefaultTab);
        }
        if (m_TabList)
            m_TabList->RemoveListItem(*category);
        m_CategoryPacks.erase(*category);
    }
}

// --- leaving --------------------------------------------------------------------

void MenuMTXCurrencyWidget::Exit()
{
    // With no store showing, only the loading notification is closed, and the exit handler is
    // kept.
    if (!IsActive()) {
        if (INotificationDirector* director = INotificationDirector::GetCurrent())
            director->CloseNotificationOfType(NOTIFICATION_STORE_LOADING);
        return;
    }
    CancelGetMTXItems();
    // The handler is moved to a local first, so a second Exit finds none to call. It may also
    // destroy this screen, which is why no member is touched after the call.
    const std::function<void()> handler = std::move(m_ExitHandler);
    m_ExitHandler = nullptr;
    if (handler)
        handler();
}

// The common teardown of Exit and the destructor, so it can run twice for one screen. Each step
// tolerates having been done already.
void MenuMTXCurrencyWidget::CancelGetMTXItems()
{
    CloseLoadingBox();
    if (IGameApplication* application = GetApplication())
        application->SetMTXStoreCallback({});
    // The purchase's callback stays: once this screen let go of the
    // purchase, its grant is applied without it.
    CancelPurchase();
}

// Runs from the button of the unlock message and plays the reversed animation that OnPurchaseItem
// held back while that message was up.
void MenuMTXCurrencyWidget::NotificationHidden()
{
    PlayNotification(true);
}

// Needs both answers: the flag says this screen opened a loading box, and the director says one is
// still displayed.
bool MenuMTXCurrencyWidget::IsLoadingBoxShowing() const
{
    const INotificationDirector* director = INotificationDirector::GetCurrent();
    return m_HasLoadingDialog && director != nullptr &&
           director->IsDisplayingNotificationOfType(NOTIFICATION_STORE_LOADING);
}

void MenuMTXCurrencyWidget::CloseLoadingBox()
{
    if (INotificationDirector* director = INotificationDirector::GetCurrent())
        director->CloseNotificationOfType(NOTIFICATION_STORE_LOADING);
    m_LoadingDialog = nullptr;
    // Clearing the flag also stops the time-out, which counts only while it is set.
    m_HasLoadingDialog = false;
}

// TryBuyPack plays the animation forwards when a purchase begins; cancelling or completing the
// purchase plays it backwards. A new way out of a purchase has to do the same.
void MenuMTXCurrencyWidget::PlayNotification(bool reversed)
{
    if (reversed)
        SetAnimationReversed(Symbol(NOTIFICATION).GetSymbol());
    else
        SetAnimation(Symbol(NOTIFICATION).GetSymbol(), 0, false, 1.0f);
}

void MenuMTXCurrencyWidget::DeselectLists()
{
    for (const auto& list : {m_LifestylePointList, m_ZebcoinList, m_SpecialsList})
        if (list)
            list->DeselectAll();
}

// --- events and the time-out -----------------------------------------------------

bool MenuMTXCurrencyWidget::OnEvent(const Event& event)
{
    // Coming back to the app in the middle of a purchase gives the store the full period again. A
    // period of 0 or less leaves the time-out disarmed.
    if (event.m_Type == EventAppResume && m_PurchaseFuture && m_HasLoadingDialog) {
        m_TimeoutRemaining = m_TimeoutPeriod;
        m_TimeoutArmed = m_TimeoutPeriod > 0;
    }
    return MenuWidget::OnEvent(event);
}

void MenuMTXCurrencyWidget::OnUpdate(const Timestep& timestep)
{
    MenuWidget::OnUpdate(timestep);
    // A 16 ms frame takes 5000 down to 4984. A frame of exactly 100 ms still counts, one of 101 ms
    // is skipped entirely.
    if (m_HasLoadingDialog && m_TimeoutArmed && timestep.GetMilliseconds() <= kLongestCountedFrame) {
        m_TimeoutRemaining -= timestep.GetMilliseconds();
        if (m_TimeoutRemaining <= 0) {
            if (m_TimeoutRepeats) {
                m_TimeoutRemaining = m_TimeoutPeriod;
            } else {
                m_TimeoutArmed = false;
                m_TimeoutRemaining = 0;
            }
            // The screen gives up waiting, but the purchase stays in StartedPurchases. If the
            // store grants it afterwards, the callback finds that it is no longer this screen's
            // purchase and uses GrantLatePurchase.
            OnMTXError(kPurchaseTimedOut, {});
            CancelPurchase();
            m_Waiting = false;
        }
    }
    // Catches a loading box that is still displayed after the answer has cleared m_Waiting.
    if (!m_Waiting && IsLoadingBoxShowing())
        CloseLoadingBox();
    // The reveal waits for the page's own transition in (the pause menu's,
    // when the page is one of its pages).
    if (m_State == 2 && GetMenuState() != MenuStateTransitionIn) {
        // Moving on to 3 makes the reveal start once only. The end handler is attached only if the
        // animation could be started.
        m_State = 3;
        const qf::Symbol notification = Symbol(NOTIFICATION).GetSymbol();
        if (SetAnimationReversed(notification))
            SetAnimEndHandler(notification, [this] { TransitionFinished(); });
    }
    // For scripted runs, which tap the page's cross only once the catalogue
    // is on it, the page stands and the loading box has gone: the catalogue
    // may come before the page has slid in, a press on a page still sliding
    // in is dropped, and the box takes every press until it has gone.
    const INotificationDirector* director = INotificationDirector::GetCurrent();
    if (!m_SaidCatalogueTakesTaps && m_State >= 2 && GetMenuState() == MenuStateShown &&
        (director == nullptr || !director->IsDisplayingNotificationOfType(NOTIFICATION_STORE_LOADING))) {
        m_SaidCatalogueTakesTaps = true;
        log::info.GetStream() << "MenuMTXCurrencyWidget: the catalogue takes taps\n";
    }
}

// --- the purchase ---------------------------------------------------------------

void MenuMTXCurrencyWidget::TryBuyPack(const Pack& pack)
{
    const String price = Format(Localized(Symbol(STRING_MONEY_FORMAT)), float(pack.m_Price));
    Symbol title;
    String text;
    // The bought thing is worded by kind: special packs by their title, life points as a bare
    // number, Zebcoins through their own number format.
    if (IsSpecialKind(pack.m_BuyStyle)) {
        title = Symbol(STRING_MTX_BUY_PACK_TITLE);
        text = Format(Localized(Symbol(STRING_MTX_BUY_PACK_CONFIRM)), price, String(pack.m_Title.c_str()));
    } else if (pack.m_BuyStyle == MTXPacks::BUY_STYLE_LIFESTYLE_POINTS) {
        title = Symbol(STRING_MTX_BUY_LSP_TITLE);
        text = Format(Localized(Symbol(STRING_MTX_BUY_LSP_CONFIRM)), price, Format(String(L"{0}"), pack.GetLSP()));
    } else {
        title = Symbol(STRING_MTX_BUY_ZEBCOIN_TITLE);
        text = Format(Localized(Symbol(STRING_MTX_BUY_ZEBCOIN_CONFIRM)), price,
                      Format(Localized(Symbol(STRING_ZEBCOIN_FORMAT)), pack.GetZebcoins()));
    }
    // Played before the outcome is known; CancelPurchase or OnPurchaseItem reverses it.
    PlayNotification(false);
    if (!pack.m_IsFree) {
        DoBuy(pack);
        return;
    }
    if (IMessageBoxes* boxes = IMessageBoxes::GetCurrent())
        boxes->ShowYesNoText(title, text, [this, pack](const UIButton*, uint32_t) { DoBuy(pack); },
                                     [this](const UIButton*, uint32_t) { CancelPurchase(); },
                                     Symbol(SOUND_UI_MTX_AREYOUSUREYES), Symbol(SOUND_UI_MTX_AREYOUSURENO));
}

void MenuMTXCurrencyWidget::DoBuy(const Pack& pack)
{
    // A placeholder that makes a purchase current even before the store is asked. A free pack is
    // then completed directly, and OnPurchaseItem reads its null future as success. A paid pack
    // replaces the placeholder with the store's future, or drops it through CancelPurchase when
    // there is no network.
    m_PurchaseFuture = Ref<zorb::PurchaseStoreItemFuture>(new zorb::PurchaseStoreItemFuture);
    m_PurchaseFuture->m_SellId = pack.m_SellId;
    m_PurchaseFuture->m_Granted = true;
    if (pack.m_IsFree) {
        OnPurchaseItem(nullptr, pack);
        return;
    }
    if (MTXPacks::ErrorForNoNetwork([this](const UIButton*, uint32_t) { CancelPurchase(); }))
        return;
    // Set before the purchase starts, so that a grant answered immediately can clear it and no
    // loading box is opened afterwards.
    m_Waiting = true;
    m_PurchaseFuture = s_PurchaseStart(pack.m_SellId);
    if (m_PurchaseFuture) {
        // Listed before the callback is attached, because the callback takes the future off the
        // list and may run as soon as it is set.
        StartedPurchases().push_back(m_PurchaseFuture);
        // Captures copies and a weak pointer to the owner slot rather than this, since the answer
        // can come after the screen has been destroyed.
        m_PurchaseFuture->SetCallback([self = std::weak_ptr<MenuMTXCurrencyWidget*>(m_Self), pack,
                                       context = m_Context](zorb::PurchaseStoreItemFuture* future) {
            // Removing the future from the list may drop its last other reference, and its state
            // is still read below.
            const Ref<zorb::PurchaseStoreItemFuture> keep(future);
            ForgetStartedPurchase(future);
            const std::shared_ptr<MenuMTXCurrencyWidget*> owner = self.lock();
            MenuMTXCurrencyWidget* screen = owner ? *owner : nullptr;
            // Being alive is not enough: the screen must still be waiting for this very future.
            // After a time-out, or once another purchase has begun, a grant goes the late way, and
            // a late failure is dropped without a message.
            if (screen != nullptr && screen->m_PurchaseFuture.get() == future)
                screen->OnPurchaseItem(future, pack);
            else if (future->GetState() == FutureStateFinished && future->m_Granted)
                GrantLatePurchase(pack, context);
        });
    }
    if (m_Waiting) {
        if (IMessageBoxes* boxes = IMessageBoxes::GetCurrent()) {
            m_LoadingDialog = boxes->ShowMTXLoadingDialog({});
            m_HasLoadingDialog = true;
        }
    }
}

void MenuMTXCurrencyWidget::OnPurchaseItem(zorb::PurchaseStoreItemFuture* future, const Pack& pack)
{
    // Finished alone does not mean paid for; the store must also have granted the item. A null
    // future stands for a free pack.
    const bool succeeded = future == nullptr || (future->GetState() == FutureStateFinished && future->m_Granted);
    if (!succeeded) {
        // Read first, because CancelPurchase releases the screen's reference to the future.
        const int code = future->m_ErrorCode;
        CancelPurchase();
        OnMTXError(code, {});
        return;
    }
    // Held over the grant: the future's own callback may be what runs here.
    const Ref<zorb::PurchaseStoreItemFuture> keep(future);
    // Let go before granting, so the purchase no longer counts as pending for this screen.
    m_PurchaseFuture = nullptr;
    StartGrant(pack);
    const bool granted = GrantByKind(pack);
    bool congratulated = false;
    // Comes after the grant because RefreshUnlocks looks at the triggers: a pack whose unlock is
    // now set leaves the lists, possibly with its tab.
    if (IsSpecialKind(pack.m_BuyStyle) && !pack.m_Unlock.IsEmpty()) {
        RefreshUnlocks();
        if (!pack.m_UnlockMessage.IsEmpty())
            if (IMessageBoxes* boxes = IMessageBoxes::GetCurrent()) {
                boxes->ShowMessageWithHandler(Symbol(STRING_CONGRATULATIONS), pack.m_UnlockMessage,
                                              [this](const UIButton*, uint32_t) { NotificationHidden(); },
                                              Symbol(SOUND_UI_GENERIC_SELECTITEM));
                // Leaves the reversed animation to NotificationHidden, so that it plays when the
                // message is dismissed and not underneath it.
                congratulated = true;
            }
    }
    RecordPurchase(pack, m_Context, granted);
    if (IsLoadingBoxShowing())
        CloseLoadingBox();
    m_Waiting = false;
    OnEvent(RefreshEvent(0));
    if (!congratulated)
        PlayNotification(true);
    DeselectLists();
}

// Ends only the screen's interest in the purchase. The request itself is not withdrawn, and its
// entry in StartedPurchases remains until the store answers. Also safe to call with no purchase
// current.
void MenuMTXCurrencyWidget::CancelPurchase()
{
    m_PurchaseFuture = nullptr;
    PlayNotification(true);
    DeselectLists();
}

void MenuMTXCurrencyWidget::OnMTXError(int errorCode, const MTXPacks::ButtonHandler& handler)
{
    // The loading box goes first, so that it does not stay up together with the error box.
    CloseLoadingBox();
    // A lost connection takes precedence over the store's code, which is then neither shown nor
    // logged. The handler goes to whichever box appears; for kProductNotFound there is no box, so
    // it is not used.
    if (MTXPacks::ErrorForNoNetwork(handler))
        return;
    if (errorCode != kProductNotFound)
        if (IMessageBoxes* boxes = IMessageBoxes::GetCurrent())
            boxes->ShowMTXError(Symbol(STRING_MTX_ERROR_TITLE), MTXPacks::GetErrorText(errorCode), handler);
    MTXPacks::LogError(errorCode);
}

} // namespace qf::app
