// The in-app purchase packs, their pack data and the restore of earlier
// purchases.
#include "store/ui/MTXPacks.h"

#include "data/Triggers.h"
#include "game/IGameApplication.h"
#include "notifications/IMessageBoxes.h"
#include "notifications/INotificationDirector.h"
#include "notifications/NotificationType.h"
#include "qf/Format.h"
#include "qf/IInputStream.h"
#include "qf/Platform.h"
#include "qf/ZipFileSystem.h"
#include "qf/math/Color.h"
#include "qf/scene2dnew/Rect.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Enum.h"
#include "qf/serialization/EnumLayout.h"
#include "qf/serialization/Object.h"
#include "savegame/SaveGame.h"
#include "symbols/SymbolConstants.h"
#include "ui/StringHelper.h"
#include "zorb/LogTelemetry.h"
#include "zorb/Network.h"
#include "zorb/StoreFutures.h"

#include <algorithm>
#include <string>
#include <utility>

namespace qf::app {

namespace {

// Builds purchasable packs from the store catalogue and gives back purchases made earlier.
// PackData opens the database inside an item's archive and creates an ItemPack, which
// ExtractMTXData filters and keeps by sell id. A restore runs through callbacks: RestorePurchases
// fetches the catalogue if needed, OnStoreItemsRetrieved then requests the restore, and
// OnItemsRestored matches the returned ids against the kept packs. The catalogue must therefore be
// extracted before the ids arrive. The paths that end a restore go through CancelRestoreMTXItems,
// which closes the loading box and detaches the callbacks.
constexpr int kTelemetryStoreError = 90000;
constexpr int kKeyTypeText = 15;

const serialization::EnumLayout& BuyStyleLayout()
{
    static const serialization::EnumLayout s_Layout = [] {
        serialization::EnumLayout layout;
        layout.Add("Zebcoins", MTXPacks::BUY_STYLE_ZEBCOINS);
        layout.Add("LifestylePoints", MTXPacks::BUY_STYLE_LIFESTYLE_POINTS);
        layout.Add("Special", MTXPacks::BUY_STYLE_SPECIAL);
        layout.Add("LevelUpOffer", MTXPacks::BUY_STYLE_LEVEL_UP_OFFER);
        // Bound like the pack kinds, but ExtractMTXData drops it, since 5 lies above
        // BUY_STYLE_LEVEL_UP_OFFER.
        layout.Add("Category", MTXPacks::BUY_STYLE_CATEGORY);
        return layout;
    }();
    return s_Layout;
}

const serialization::EnumLayout& BonusTypeLayout()
{
    static const serialization::EnumLayout s_Layout = [] {
        static const char* const kNames[] = {"None",     "More",    "Off",          "Save",         "Extra",
                                             "Bonus",    "Free",    "Best_Value",   "Most_Popular", "X_For_One",
                                             "Get_Free", "Times_More", "On_Sale",   "New",          "Leaving_Store",
                                             "Last_Chance", "Off_Limited_Time"};
        serialization::EnumLayout layout;
        int value = 0;
        // The position in kNames is the enum value, "None" being 0 and "Off_Limited_Time" 16, so a
        // name inserted in the middle would shift all later kinds.
        for (const char* name : kNames)
            layout.Add(name, value++);
        return layout;
    }();
    return s_Layout;
}

// A stored enum value through the native names; -1 for a database without
// the enum, a value outside it or a name the layout lacks.
int BindByName(serialization::Database& database, const char* enumName, const serialization::EnumLayout& layout,
               int stored)
{
    const serialization::Enum storedEnum = database.GetEnum(enumName);
    if (!storedEnum.IsValid())
        return -1;
    // The data may number its names differently: if it stores "Save" as 7, the result is still 3,
    // the value in the native layout.
    return serialization::BoundEnumLayout(layout, storedEnum).Deserialize(stored);
}

std::shared_ptr<TextureImage> ChooseIcon(const zorb::StoreItem& item)
{
    const Platform* platform = Platform::GetPlatform();
    // Without a platform the small picture is used. An iPad or a content scale above 1 selects the
    // large one.
    const bool large = platform != nullptr && (platform->IsTargetDeviceiPad() || platform->GetContentScale(0) > 1);
    return large ? item.m_Screenshot : item.m_SmallScreenshot;
}

// Serves both currencies through the member pointer, so the override rule exists once. With base
// 100 and overrides 150 at level 5, 0 at level 10 and 300 at level 20, level 12 gives 150 and
// level 20 gives 300.
int AmountAtLevel(int base, const std::vector<MTXPacks::LevelOverride>& overrides, int level,
                  int32_t MTXPacks::LevelOverride::*amount)
{
    int result = base;
    for (const MTXPacks::LevelOverride& entry : overrides) {
        // Stopping here relies on overrides in ascending level order; an entry listed after a
        // higher one would not be reached.
        if (entry.m_Level > level)
            break;
        // Zero means that this entry leaves the amount alone, so an override can change one
        // currency and keep the other. It also means an override cannot lower an amount to 0.
        if (entry.*amount != 0)
            result = entry.*amount;
    }
    return result;
}

int CurrentLevel()
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // Level 0 without a save leaves the base amounts in force unless an override starts at level 0
    // or below.
    return save ? save->GetMetascoreLevel() : 0;
}

void ShowStoreMessage(const Symbol& body)
{
    if (IMessageBoxes* boxes = IMessageBoxes::GetCurrent())
        boxes->ShowMessageWithHandler(Symbol(STRING_MTX_RESTORE_ITEMS), body,
                                      [](const UIButton*, uint32_t) { ClearNotificationBackground(); },
                                      Symbol(SOUND_UI_GENERIC_SELECTITEM));
}

// Given to the error boxes of a restore, so that the screen stays dimmed until the player answers
// the box.
IMessageBoxes::Handler ClearBackgroundHandler()
{
    return [](const UIButton*, uint32_t) { ClearNotificationBackground(); };
}

} // namespace

// --- the pack --------------------------------------------------------------------

MTXPacks::ItemPack::ItemPack(BuyStyle style, int minVersion, const zorb::StoreItem& item,
                             const serialization::Object& mtxItem)
    : m_PackId(mtxItem.Get<Symbol>("packid", Symbol())),
      m_MinVersion(minVersion),
      m_BuyStyle(style),
      m_Icon(ChooseIcon(item)),
      m_SellId(item.m_SellId),
      m_IsFree(item.m_Free),
      m_Price(item.m_Price),
      m_LocalCurrency(item.m_LocalCurrency),
      m_LocalizedPrice(item.m_LocalizedPrice),
      m_CurrencySymbol(item.m_CurrencySymbol),
      m_Title(item.m_Title),
      m_Description(item.m_Description),
      m_SortPriority(mtxItem.Get<int32_t>("sort_priority", 0)),
      m_LifestylePoints(mtxItem.Get<int32_t>("lsp", 0)),
      m_Zebcoins(mtxItem.Get<int32_t>("zebcoins", 0))
{
    const serialization::Array overrides = mtxItem.GetArray("level_overrides");
    const int count = overrides.Size();
    for (int index = 0; index < count; ++index) {
        const serialization::Object entry = overrides.GetObject(index);
        // Unreadable entries are dropped while the rest keep their order, which AmountAtLevel
        // depends on.
        if (!entry.IsValid())
            continue;
        // A field missing from the data becomes 0, which AmountAtLevel reads as no override for
        // that currency.
        m_LevelOverrides.push_back(LevelOverride{entry.Get<int32_t>("level", 0), entry.Get<int32_t>("zebcoins", 0),
                                                 entry.Get<int32_t>("lsp", 0)});
    }
}

int MTXPacks::ItemPack::GetLSPAtLevel(int level) const
{
    return AmountAtLevel(m_LifestylePoints, m_LevelOverrides, level, &LevelOverride::m_LifestylePoints);
}

int MTXPacks::ItemPack::GetZebcoinsAtLevel(int level) const
{
    return AmountAtLevel(m_Zebcoins, m_LevelOverrides, level, &LevelOverride::m_Zebcoins);
}

int MTXPacks::ItemPack::GetLSP() const
{
    // The level is looked up on each call, so a stored pack follows the player's progress without
    // being rebuilt.
    return GetLSPAtLevel(CurrentLevel());
}

int MTXPacks::ItemPack::GetZebcoins() const
{
    return GetZebcoinsAtLevel(CurrentLevel());
}

// --- the pack data ---------------------------------------------------------------

MTXPacks::PackData::PackData(const zorb::StoreItem& item)
{
    // Each early return leaves m_Database null, which is what IsValid reports.
    if (!item.m_PackFileSystem)
        return;
    std::unique_ptr<IInputStream> stream = item.m_PackFileSystem->OpenInputStream(CString("/item.sb"));
    if (!stream)
        return;
    auto database = std::make_unique<serialization::Database>(*stream);
    // Only a database that loaded is kept, so the other methods need to test no more than the
    // pointer.
    if (database->IsValid())
        m_Database = std::move(database);
}

MTXPacks::PackData::PackData(IInputStream& itemDatabase)
{
    auto database = std::make_unique<serialization::Database>(itemDatabase);
    if (database->IsValid())
        m_Database = std::move(database);
}

MTXPacks::PackData::~PackData() = default;

bool MTXPacks::PackData::IsValid() const
{
    return m_Database != nullptr;
}

serialization::Object MTXPacks::PackData::GetItem() const
{
    if (!m_Database)
        return serialization::Object();
    return m_Database->GetRoot().GetObject("mtx_item");
}

MTXPacks::BuyStyle MTXPacks::PackData::GetBuyStyle(int stored) const
{
    if (!m_Database)
        return BUY_STYLE_INVALID;
    return BuyStyle(BindByName(*m_Database, "GameValueType", BuyStyleLayout(), stored));
}

bool MTXPacks::PackData::HasBonusType() const
{
    return m_Database && m_Database->GetEnum("BonusType").IsValid();
}

MTXPacks::BonusType MTXPacks::PackData::GetBonusType(int stored) const
{
    if (!m_Database)
        return BONUS_TYPE_INVALID;
    return BonusType(BindByName(*m_Database, "BonusType", BonusTypeLayout(), stored));
}

MTXPacks::ItemPack MTXPacks::PackData::CreatePack(const zorb::StoreItem& item) const
{
    const serialization::Object mtxItem = GetItem();
    ItemPack pack(GetBuyStyle(mtxItem.Get<int32_t>("type", 0)), mtxItem.Get<int32_t>("min_version", 0), item,
                  mtxItem);
    // Data without the enum keeps the defaults, no bonus and 0 percent. With the enum but an
    // unknown name the kind becomes -1, for which BonusStringId also gives no badge.
    if (HasBonusType()) {
        pack.m_BonusType = GetBonusType(mtxItem.Get<int32_t>("bonus_type", 0));
        pack.m_BonusPercent = mtxItem.Get<int32_t>("bonus_percent", 0);
    }
    return pack;
}

// --- the pack list ---------------------------------------------------------------

MTXPacks::MTXPacks() = default;

MTXPacks::~MTXPacks()
{
    // A restore still running must not call back into a list that is gone.
    if (m_LoadingDialog)
        CancelRestoreMTXItems();
}

void MTXPacks::ExtractMTXData(zorb::GetStoreItemsFuture* future)
{
    if (future == nullptr)
        return;
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // Version 0 without a save lets through only packs that ask for no minimum version above 0.
    const int saveVersion = save ? save->GetCurrentSaveVersion() : 0;
    for (const zorb::StoreItem& item : future->m_Items) {
        const PackData data(item);
        // Can come before the validity check, because GetItem returns an invalid object when there
        // is no database.
        const serialization::Object mtxItem = data.GetItem();
        if (!data.IsValid()) {
            LogInvalidItem(item.m_SellId);
            continue;
        }
        const Symbol unlock = mtxItem.Get<Symbol>("unlock", Symbol());
        // A triggered unlock marks the pack as owned. Packs without an unlock are never dropped
        // here, so they can be offered again.
        if (!unlock.IsEmpty() && Triggers::Get().IsTriggered(unlock, Triggers::s_empty))
            continue;
        if (mtxItem.Get<int32_t>("min_version", 0) > saveVersion)
            continue;
        ItemPack pack = data.CreatePack(item);
        // Removes unknown kinds (-1) and store categories (5), leaving the four styles that are
        // real packs.
        if (pack.m_BuyStyle < BUY_STYLE_ZEBCOINS || pack.m_BuyStyle > BUY_STYLE_LEVEL_UP_OFFER)
            continue;
        pack.m_Unlock = unlock;
        pack.m_UnlockMessage = mtxItem.Get<Symbol>("unlock_msg", Symbol());
        // A repeated sell id replaces the earlier pack. ItemPack has no default constructor, so
        // operator[] could not be used here.
        m_Packs.insert_or_assign(pack.m_SellId, std::move(pack));
    }
}

void MTXPacks::RestorePurchases()
{
    IGameApplication* application = GetApplication();
    if (application == nullptr)
        return;
    // The grey cover outlives the loading box; it goes when ClearNotificationBackground runs,
    // mostly from a button handler of the closing message.
    if (INotificationDirector* director = INotificationDirector::GetCurrent()) {
        auto cover = std::make_shared<scene2d_new::Rect>(true);
        cover->SetColor(Color(0x80, 0x80, 0x80, 0xA8));
        cover->SetBox(0.0f, 0.0f, float(application->GetWidth()), float(application->GetHeight()), false);
        director->SetBackgroundOverride(cover);
    }
    if (IMessageBoxes* boxes = IMessageBoxes::GetCurrent())
        m_LoadingDialog = boxes->ShowMTXLoadingDialog({});
    // Ids of an earlier restore are dropped first, so GetRestoredIds does not report them while
    // the new one runs.
    m_RestoredIds.clear();
    if (m_ItemsRetrieved) {
        // The callback is set before the request so that an early answer finds it. It captures
        // this, which is why the destructor cancels a running restore.
        application->SetMTXRestoreItemsCallback(
            [this](zorb::RestoreStoreItemsFuture* future) { OnItemsRestored(future); });
        application->RestoreMTXPurchases();
    } else {
        application->SetMTXStoreCallback([this](zorb::GetStoreItemsFuture* future) { OnStoreItemsRetrieved(future); });
        application->FetchMTXStoreItems();
    }
}

void MTXPacks::OnStoreItemsRetrieved(zorb::GetStoreItemsFuture* future)
{
    // A missing future is reported as code -1, and a future in any state but finished with its own
    // error code.
    if (future == nullptr || future->GetState() != FutureStateFinished) {
        OnRestoreError(future ? future->m_ErrorCode : -1, ClearBackgroundHandler());
        return;
    }
    ExtractMTXData(future);
    // Set as soon as the catalogue is extracted, so if the restore itself then fails, the next
    // attempt goes straight to the restore request.
    m_ItemsRetrieved = true;
    if (IGameApplication* application = GetApplication()) {
        // The catalogue is in hand: later fetches must not land here.
        application->SetMTXStoreCallback({});
        application->SetMTXRestoreItemsCallback(
            [this](zorb::RestoreStoreItemsFuture* restored) { OnItemsRestored(restored); });
        application->RestoreMTXPurchases();
    }
}

// Ends in one of four ways: an error box, or a message that there was nothing to restore, that
// something was granted, or that everything was already done. For ids 7, 8 and 9, where 7 has no
// kept pack, 8 was marked before and 9 has a new unlock, only 9 is granted and the completion
// message appears.
void MTXPacks::OnItemsRestored(zorb::RestoreStoreItemsFuture* future)
{
    if (future == nullptr || future->GetState() != FutureStateFinished) {
        OnRestoreError(future ? future->m_ErrorCode : -1, ClearBackgroundHandler());
        return;
    }
    m_RestoredIds = future->m_SellIds;
    if (m_RestoredIds.empty()) {
        // With nothing to restore the dimming ends at once, before the message is shown, whereas
        // the other outcomes leave it to the message's button.
        ClearNotificationBackground();
        CancelRestoreMTXItems();
        ShowStoreMessage(Symbol(STRING_MTX_RESTORE_ITEMS_NONE));
        return;
    }
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    bool granted = false;
    for (const int sellId : m_RestoredIds) {
        const auto found = m_Packs.find(sellId);
        if (found == m_Packs.end())
            continue;
        // The save's mark is what prevents a second grant across restores. Without a save no pack
        // is granted.
        if (!save || !save->GetPurchases().MarkMTXPackRestored(sellId))
            continue;
        const ItemPack& pack = found->second;
        // Only packs with an unlock that is not yet triggered are granted, so a plain currency
        // pack is passed over. The trigger is tested again because it may have fired since the
        // catalogue was extracted.
        if (pack.m_Unlock.IsEmpty() || Triggers::Get().IsTriggered(pack.m_Unlock, Triggers::s_empty))
            continue;
        GrantCurrencies(pack);
        GrantUnlock(pack);
        // Must follow both grants, since pack refers into this map entry. The loop walks
        // m_RestoredIds, so erasing from m_Packs does not disturb it.
        m_Packs.erase(found);
        granted = true;
    }
    CancelRestoreMTXItems();
    ShowStoreMessage(Symbol(granted ? STRING_MTX_RESTORE_ITEMS_COMPLETE : STRING_MTX_RESTORE_ITEMS_ALREADY_DONE));
}

void MTXPacks::OnRestoreError(int errorCode, ButtonHandler handler)
{
    // Comes first so that the loading box is closed before an error box opens.
    CancelRestoreMTXItems();
    // A lost connection takes precedence: the player sees the network text instead of the code's
    // text, and no error code is logged. The handler is passed by const reference and is still
    // intact for the box below.
    if (ErrorForNoNetwork(handler))
        return;
    if (IMessageBoxes* boxes = IMessageBoxes::GetCurrent())
        boxes->ShowMTXError(Symbol(STRING_MTX_ERROR_TITLE), GetErrorText(errorCode), std::move(handler));
    LogError(errorCode);
}

bool MTXPacks::ErrorForNoNetwork(const ButtonHandler& handler)
{
    if (zorb::IsConnectedToNetwork())
        return false;
    if (IMessageBoxes* boxes = IMessageBoxes::GetCurrent())
        boxes->ShowMTXError(Symbol(STRING_MTX_ERROR_TITLE),
                            StringHelper::GetInstance().GetLocalizedString(Symbol(STRING_UNABLETOCONNECT)), handler);
    // Reports the lost connection even when there is no message box to show it, so the caller
    // stops either way.
    return true;
}

void MTXPacks::CancelRestoreMTXItems()
{
    if (INotificationDirector* director = INotificationDirector::GetCurrent())
        director->CloseNotificationOfType(NOTIFICATION_STORE_LOADING);
    // The destructor takes a null dialog to mean that no restore needs cancelling.
    m_LoadingDialog = nullptr;
    if (IGameApplication* application = GetApplication()) {
        // Both callbacks are cleared because a restore may be waiting for the catalogue or for the
        // purchases.
        application->SetMTXStoreCallback({});
        application->SetMTXRestoreItemsCallback({});
    }
}

// --- shared with the store screen ------------------------------------------------

void MTXPacks::LogInvalidItem(int sellId)
{
    zorb::LogTelemetry(kTelemetryStoreError, kKeyTypeText, Format(String(L"MTX Item {0} invalid"), sellId).c_str(),
                       0, std::wstring());
}

void MTXPacks::LogError(int errorCode)
{
    zorb::LogTelemetry(kTelemetryStoreError, kKeyTypeText, Format(String(L"MTX Error: {0}"), errorCode).c_str(), 0,
                       std::wstring());
}

String MTXPacks::GetErrorText(int errorCode)
{
    const StringHelper& strings = StringHelper::GetInstance();
    // The SDK's codes are negative; the table names them by their size.
    const std::string id = "STRING_MTX_ERROR_" + std::to_string(-int64_t(errorCode));
    String text;
    if (strings.GetStringIfExists(Symbol(id.c_str()), text))
        return text;
    return strings.GetLocalizedString(Symbol("STRING_MTX_ERROR"));
}

void MTXPacks::GrantCurrencies(const ItemPack& pack)
{
    // GetZebcoins and GetLSP use the level at the time of the grant, so a restored pack pays by
    // the player's present level and not by the one at purchase.
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!save)
        return;
    // Amounts come from downloaded data: a negative one must not charge.
    save->AdjustMoneyNoTelemetry(std::max(pack.GetZebcoins(), 0));
    save->AdjustLifestylePointsNoTelemetry(std::max(pack.GetLSP(), 0));
}

void MTXPacks::GrantUnlock(const ItemPack& pack)
{
    if (pack.m_Unlock.IsEmpty())
        return;
    // Uses the same symbol that ExtractMTXData and OnItemsRestored test for ownership. It is added
    // even without a save, while the inventory pack needs one.
    Triggers::Get().Add(pack.m_Unlock, Symbol(), Triggers::Type::kLasting, 0, -1);
    if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent())
        save->GetInventory().TriggerPack(pack.m_Unlock);
}

void ClearNotificationBackground()
{
    if (INotificationDirector* director = INotificationDirector::GetCurrent())
        director->SetBackgroundOverride(nullptr);
}

} // namespace qf::app
