// What the SDK store screens show and remember while they are open: the
// item list on screen, the categories, thumbnails, tickers and banner, the
// language and current category, and the item states that persist across
// runs in the Documents file "itemState". Main thread only.
#pragma once

#include "zorb/core/ContentRecords.h"
#include "zorb/core/ZorbStore.h"
#include "zorb/store/MTXRecords.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorb {

// The item states of "itemState".
inline constexpr int kItemStateNone = 0;
inline constexpr int kItemStateConsumed = 1;
inline constexpr int kItemStateOwned = 2;
inline constexpr int kItemStateInstalled = 3;

class MTXStoreInfo {
public:
    // The saved item states loaded; empty ones when none could be.
    MTXStoreInfo();
    // A plain info that neither reads the saved-state file nor writes it
    // when released: an info decoded from an archive would otherwise put its
    // archived states over the ones saved since.
    struct Plain {};
    explicit MTXStoreInfo(Plain) : m_SavesStates(false) {}
    // Saves the item states (unless plain).
    ~MTXStoreInfo();
    MTXStoreInfo(const MTXStoreInfo&) = default;
    MTXStoreInfo& operator=(const MTXStoreInfo&) = default;

    void LoadStatusData();
    // False when the file could not be written (the one before stays whole).
    bool SaveStatusData() const;

    // The state shown for the item: a granted item without a state is
    // stored as owned; an installed item whose catalogue version changed
    // reads as owned (to be installed again) while its stored state stays.
    int getItemStatus(int sellId);
    // Installing a consumable stores 1; the product's version is kept with
    // the state when the list has the product and it has one.
    void updateItemStatus(int sellId, int state);
    // The index in the item list, -1 when absent or without a list.
    int findItemIndex(int sellId) const;
    MTXProduct* findItem(int sellId);
    // The sell-id texts whose stored state is installed, in key order.
    std::vector<std::string> getDownloadedItemsList() const;

    // The open controller's texts and image names; empty without one.
    std::string getString(const std::string& key) const;
    std::string getImageName(const std::string& key) const;
    // A link of the banner, a ticker or a thumbnail: http and https open
    // outside the game, the game's own scheme only for its store pages;
    // anything else is dropped with a log line. False when dropped.
    bool launchURL(const std::string& url) const;

    std::map<std::string, std::string> mtxItemState;
    std::map<std::string, std::string> mtxItemVersion;
    std::optional<std::vector<MTXProduct>> mtxItemsList;
    std::vector<MTXCategory> mtxCatsList;
    std::vector<Banner> mtxThumbsList;
    std::vector<Ticker> mtxTickerList;
    std::optional<Banner> mtxBanner;
    std::string m_LangCode = "en";
    std::string m_CurrCat;
    std::vector<std::string> m_VisitedCats;

private:
    bool m_SavesStates = true;
};

// The info's keyed coding: a dictionary under the field names
// ("mtxItemState", "mtxItemVersion", "mtxItemsList", "mtxCatsList",
// "mtxThumbsList", "mtxTickerList", "mtxBanner", "m_LangCode", "m_CurrCat",
// "m_VisitedCats"); no item list and no banner leave their keys out.
Value EncodeMTXStoreInfo(const MTXStoreInfo& info);
// A plain info of those keys. A key of the wrong kind is left at its
// default, list elements that are no record of their kind are dropped, and a
// banner that is no banner record leaves it unset. Null for a value that is
// no dictionary.
std::unique_ptr<MTXStoreInfo> DecodeMTXStoreInfo(const Value& archived);

// Whether a server's link may leave the store: http and https, and the
// game's own scheme for its store pages only.
bool IsStoreLinkAllowed(const std::string& url);

// The file the item states are kept in.
inline constexpr const char* kItemStateFile = "itemState";

// The item states' file contents: [states, versions], each a dictionary of
// texts; and back. False (both left empty) for bytes that are no such file;
// entries that are not texts are skipped.
std::vector<uint8_t> EncodeItemStates(const std::map<std::string, std::string>& states,
                                      const std::map<std::string, std::string>& versions);
bool DecodeItemStates(const std::vector<uint8_t>& bytes, std::map<std::string, std::string>& states,
                      std::map<std::string, std::string>& versions);

// The open store's info (null while no store is open), owned here.
MTXStoreInfo* mtxStoreInfo();
void SetMTXStoreInfo(std::unique_ptr<MTXStoreInfo> info);

} // namespace zorb
