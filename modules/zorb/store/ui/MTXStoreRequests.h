// The store screens' side of the SDK: their list, download and restore
// requests under the screens' owner id, the handler that owner's answers
// reach, and the opener that fills the store info from the SDK, lays the
// screens out for the screen and shows them. Main thread only.
#pragma once

#include "zorb/core/Value.h"

#include <string>

namespace zorb {

// Each returns the request id and records the owner.
int SBGetNewMTXItems(int owner);
int SBGetMyPurchasedMTXItems(int owner);
int SBGetMTXItemsByCategory(const std::string& category, int owner);
int SBDownloadMTXItem(int sellId, int owner);
// The product service's categories; the answer keeps those the catalogue
// has products in, so it is asked for once the catalogue is filled.
int SBGetMTXCategories(int owner);

// What the SDK hands the store screens' owner: item lists, purchases,
// restores, downloads and their failures.
void MTXStore_HandleEvent(int event, int requestId, const Value& data);

struct MTXStoreOpening {
    std::string context;
    int initialHighlightRow = 0;
};

// Opens the SDK's store over the game: false when one is already open or
// the SDK has no store. The store info takes the SDK's language, the
// catalogue's categories and the last thumbnails, tickers and banner.
bool MTXStore_Open(const MTXStoreOpening& opening);

// The developer menu's "SDK/Open store", registered once; choosing it
// opens the store on the main thread.
void RegisterStoreScreensDebugEntries();

} // namespace zorb
