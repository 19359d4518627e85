// The install tracker's hooks: the application's launch and every in-app
// purchase of the currency store. The tracker itself is an outside component
// that the game relies on for nothing; here each event goes to the store's
// log channel.
#pragma once

#include <string>

namespace qf::fiksu {

// Hands the launch options recorded at start-up to the tracker's launch.
void Init();
// How many times Init has run in this process.
int GetInitCount();
// A successful purchase: the sell id in decimal, the price and the local
// currency. Nothing is awaited.
void LogPurchase(const std::wstring& itemId, double price, const std::wstring& currency);

} // namespace qf::fiksu
