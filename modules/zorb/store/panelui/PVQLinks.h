// What the more-games panel reads out of a link on its page: the game a
// tapped link is for (its query's product id, featured flag, category and
// sidebar number) and the telemetry event the tap is counted as.
#pragma once

#include <optional>
#include <string>

namespace zorb {

inline constexpr int kPanelGameTappedEvent = 30002;
inline constexpr int kPanelFragmentEvent = 30004;
inline constexpr int kPanelCategoryEvent = 30005;
inline constexpr int kPanelFeaturedTappedEvent = 30017;
inline constexpr int kPanelSidebarTappedEvent = 30018;
inline constexpr int kPanelProductKeyType = 12;
inline constexpr int kPanelCategoryKeyType = 13;
inline constexpr int kPanelSidebarKeyType = 15;
inline constexpr int kPanelContextKeyType = 4;

struct PVQLinkQuery {
    std::string productId;
    bool featured = false;
    std::string category;
    int sidebar = 0;
};

struct PVQLinkTelemetry {
    int event = 0;
    int keyType1 = 0;
    std::string value1;
    int keyType2 = 0;
    std::string value2;
};

// The query's "p", "ft", "cat" and "sb" (parts split at "&", then at "=";
// a part of other than two pieces is skipped; the flag and the number read as
// the store's archive reads them); missing ones are empty, false and 0.
PVQLinkQuery ParseLinkQuery(const std::string& address);
// Featured: 30017 (product, category); a sidebar number above 0: 30018
// (product, sidebar); else 30002 (product, category).
PVQLinkTelemetry TappedLinkTelemetry(const PVQLinkQuery& query);
// 30004 (fragment, category) when the address's fragment has a positive
// whole-number value; nothing otherwise.
std::optional<PVQLinkTelemetry> FragmentTelemetry(const std::string& address, const std::string& category);

// http or https (in any case), the only links the panel opens outside.
bool IsPanelWebLink(const std::string& address);

} // namespace zorb
