// The process's store catalogue and its cache file "mtxprods": the products
// by sell id, the order of the last catalogue answer (never cached), the
// "new" badge lists and the categories, and the one reader and writer of the
// file, which also carries the SDK's user info.
#pragma once

#include "zorb/core/Value.h"
#include "zorb/core/ZorbStore.h"
#include "zorb/store/MTXRecords.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zorb {

// The kinds of list request an answer is filtered by.
enum MTXItemsReturnState { kItemsByCategory = 0, kItemsPurchased = 1, kItemsAll = 2, kItemsNewest = 3 };

struct MTXCatalogueState {
    // The catalogue: decimal sell id to product; absent until created.
    std::optional<std::map<std::string, MTXProduct>> mtxProdsList;
    // Sell ids in the order of the last catalogue answer.
    std::vector<std::string> prodSellIds;
    // Badge key (a decimal category id or "new") to the sell ids marked new.
    std::map<std::string, std::vector<std::string>> m_BadgesDict;
    std::optional<std::vector<MTXCategory>> m_CategoriesList;
    int m_iItemsReturnState = kItemsAll;
    std::string categoryName;
    bool bLoadDescPacks = false;
    // The language the catalogue was fetched in.
    std::string itemsLangCode;
    // Set once the store's availability has been worked out.
    std::optional<bool> storeAvailable;
};

// The process's state, created on first use.
MTXCatalogueState& mtxCatalogue();
// A fresh state (tests, and a new SDK start in one process).
void ResetMTXCatalogue();

// The store's wall clock in seconds since 1970 (release dates, the items'
// last update); tests install their own, an empty one restores the system's.
double StoreNow();
void SetStoreClock(std::function<double()> clock);

// Creates the empty catalogue when there is none.
void CheckMTXProductsList();
// Reads "mtxprods" into the state: a missing or empty file changes nothing,
// nor does a list of fewer than three entries; an undecodable one is logged
// and kept beside the cache as "mtxprods.damaged".
void LoadProductsData();
// The archived [user info, catalogue, badges] of the current state.
std::vector<uint8_t> PrepareProductsData();
// Writes "mtxprods" (owner-only, left out of backups) when the archive holds
// at least one byte; false when nothing was written.
bool SaveProductsData();

inline constexpr const char* kProductsCacheKey = "mtxprods";
inline constexpr const char* kDamagedProductsCacheName = "mtxprods.damaged";

} // namespace zorb
