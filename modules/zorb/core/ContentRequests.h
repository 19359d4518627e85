// The SDK's marketing requests: server messages, news tickers and banners,
// answered from their caches when they can, and descriptor packs by their
// address. Each returns the request id it took. Main thread only.
#pragma once

#include "zorb/core/TelemetryRecording.h"
#include "zorb/core/Value.h"

#include <string>

namespace zorb {

// Answers event 26 with {"tickers": [...]} (entries as the message service
// writes them: "tickerId", "title", "url", "type", "message"), or 27. A
// list kept for the same type and language and younger than "CacheTime"
// answers through the delayed sender without a request.
int GetTickers(int tickerType, int maxTickers);
// Answers event 22 with the banner (or 23); cached as the tickers are,
// while a request that cannot use the cache drops it first.
int GetBanner(int bannerType);

// Fetches the server message of a type (state 24). Messages already queued
// are shown when `show` is set (unless the alert is on screen), else the
// first of them is answered with event 28 without a request.
int GetMessage(int messageType, bool show);
// Shows the user info's pending server messages (the message alert's
// `showMessages`): 1 when there are any, else 0 and nothing is shown.
int ShowMessage();

// A descriptor pack by its address: event 146 with "content" and
// "itemIdentifier" (the address) on a later turn when a catalogue product
// holds it already, else its download (state 13), answered 146 or 147.
int DownloadPackFromURL(const std::string& url);

// Whether a cache entry updated at `updated` (UTC seconds, 0 for never) is
// still fresh at `now` for a cache time of `cacheSeconds`.
bool IsCacheFresh(long long updated, long long now, int cacheSeconds);

} // namespace zorb
