// The in-app purchase packs: the record the game builds from a store item and
// the "item.sb" of its pack archive, with its level-dependent amounts, and the
// pause menu's list of packs by sell id with the restore of earlier purchases.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qf {
class IInputStream;
class TextureImage;
} // namespace qf
namespace qf::serialization {
class Database;
class Object;
} // namespace qf::serialization
namespace qf::zorb {
struct StoreItem;
class GetStoreItemsFuture;
class RestoreStoreItemsFuture;
} // namespace qf::zorb

namespace qf::app {

class NotificationWidget;
class UIButton;

class MTXPacks {
public:
    // Pack kinds, bound by name from the pack data's "GameValueType".
    enum BuyStyle : int {
        BUY_STYLE_INVALID = -1,
        BUY_STYLE_ZEBCOINS = 1,
        BUY_STYLE_LIFESTYLE_POINTS = 2,
        BUY_STYLE_SPECIAL = 3,
        BUY_STYLE_LEVEL_UP_OFFER = 4,
        // Not a pack: names a tab of the currency store.
        BUY_STYLE_CATEGORY = 5,
    };
    // Bonus badges, bound by name from the pack data's "BonusType"; only the
    // badge text depends on it.
    enum BonusType : int {
        BONUS_TYPE_INVALID = -1,
        BONUS_TYPE_NONE = 0,
        BONUS_TYPE_OFF_LIMITED_TIME = 16,
    };

    struct LevelOverride {
        int32_t m_Level = 0;
        int32_t m_Zebcoins = 0;
        int32_t m_LifestylePoints = 0;
    };

    // One purchasable pack. Copies are deep but share the icon.
    struct ItemPack {
        // Fills everything but the unlock, its message and the bonus, which
        // the caller sets by the pack's kind and the data's enums.
        ItemPack(BuyStyle style, int minVersion, const zorb::StoreItem& item, const serialization::Object& mtxItem);

        // The amounts at the player's current level: the last non-zero
        // override at or below it wins over the base amount.
        int GetLSP() const;
        int GetZebcoins() const;
        // The same at a given level.
        int GetLSPAtLevel(int level) const;
        int GetZebcoinsAtLevel(int level) const;

        Symbol m_PackId;
        int m_MinVersion = 0;
        BuyStyle m_BuyStyle = BUY_STYLE_INVALID;
        Symbol m_Unlock;
        Symbol m_UnlockMessage;
        std::shared_ptr<TextureImage> m_Icon;
        int m_SellId = 0;
        bool m_IsFree = false;
        double m_Price = 0;
        std::wstring m_LocalCurrency;
        std::wstring m_LocalizedPrice;
        std::wstring m_CurrencySymbol;
        std::wstring m_Title;
        std::wstring m_Description;
        BonusType m_BonusType = BONUS_TYPE_NONE;
        int m_BonusPercent = 0;
        int m_SortPriority = 0;
        int m_LifestylePoints = 0;
        int m_Zebcoins = 0;
        std::vector<LevelOverride> m_LevelOverrides;
    };

    // The "item.sb" of a store item's pack archive, opened; invalid without
    // an archive, without the file or when it does not load.
    class PackData {
    public:
        explicit PackData(const zorb::StoreItem& item);
        // The "item.sb" read from a stream.
        explicit PackData(IInputStream& itemDatabase);
        ~PackData();
        PackData(const PackData&) = delete;
        PackData& operator=(const PackData&) = delete;

        bool IsValid() const;
        // The root's "mtx_item"; an invalid object when absent.
        serialization::Object GetItem() const;
        // The kind of a stored "type" (-1 when the data has no such name).
        BuyStyle GetBuyStyle(int stored) const;
        bool HasBonusType() const;
        BonusType GetBonusType(int stored) const;
        // A pack of the item with its kind, minimum version and bonus; the
        // unlock is left to the caller.
        ItemPack CreatePack(const zorb::StoreItem& item) const;

    private:
        std::unique_ptr<serialization::Database> m_Database;
    };

    MTXPacks();
    ~MTXPacks();
    MTXPacks(const MTXPacks&) = delete;
    MTXPacks& operator=(const MTXPacks&) = delete;

    // Keeps the packs of kinds 1-4 of a finished catalogue by sell id,
    // skipping owned, too new and unreadable items.
    void ExtractMTXData(zorb::GetStoreItemsFuture* future);

    // Grants every earlier purchase once, behind a dimmed screen and the
    // store's loading box; the catalogue is fetched once per pack list.
    void RestorePurchases();
    void OnStoreItemsRetrieved(zorb::GetStoreItemsFuture* future);
    void OnItemsRestored(zorb::RestoreStoreItemsFuture* future);

    using ButtonHandler = std::function<void(const UIButton* button, uint32_t pointer)>;
    void OnRestoreError(int errorCode, ButtonHandler handler);
    // Shows the no-network box when the store cannot be reached.
    static bool ErrorForNoNetwork(const ButtonHandler& handler);
    void CancelRestoreMTXItems();

    const std::unordered_map<int, ItemPack>& GetPacks() const { return m_Packs; }
    const std::vector<int>& GetRestoredIds() const { return m_RestoredIds; }
    bool AreItemsRetrieved() const { return m_ItemsRetrieved; }

    // --- shared with the currency store screen ---
    // Telemetry of a store item without usable pack data.
    static void LogInvalidItem(int sellId);
    // Telemetry of a store error code.
    static void LogError(int errorCode);
    // "STRING_MTX_ERROR_{0}" of the code with its sign inverted when the
    // string table has it, else "STRING_MTX_ERROR", localized.
    static String GetErrorText(int errorCode);
    // Gives the pack's currencies at the current level (a negative amount
    // gives nothing), then its unlock trigger and inventory pack when it has
    // an unlock.
    static void GrantCurrencies(const ItemPack& pack);
    static void GrantUnlock(const ItemPack& pack);

private:
    std::unordered_map<int, ItemPack> m_Packs;
    std::vector<int> m_RestoredIds;
    std::shared_ptr<NotificationWidget> m_LoadingDialog;
    bool m_ItemsRetrieved = false;
};

// Ends the dimming of the screen behind the notifications.
void ClearNotificationBackground();

} // namespace qf::app
