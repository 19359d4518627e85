// The catalogue's records as the cache file keeps them: every number and
// flag as text ("%d", prices "%f"), the release date as a number of seconds,
// the spare text never. Records of the older class names read as the base
// records; anything else is refused, so it never becomes a product.
#pragma once

#include "zorb/core/Value.h"
#include "zorb/core/ZorbStore.h"

#include <cstdint>
#include <map>
#include <string>

namespace zorb {

inline constexpr const char* kMTXProductClass = "MTXProduct";
inline constexpr const char* kLegacyMTXProductClass = "VNMTX_MTXProduct";
inline constexpr const char* kMTXCategoryClass = "MTXCategory";
inline constexpr const char* kLegacyMTXCategoryClass = "VNMTX_Category";

// One store category.
struct MTXCategory {
    int m_iCategoryId = 0;
    std::string m_Title;
    Value::Bytes m_SelImgData;
    Value::Bytes m_RegImgData;
    int m_BadgesCount = 0;
};

Value EncodeMTXProduct(const MTXProduct& product);
// False (and `product` untouched) for a value that is no product record.
bool DecodeMTXProduct(const Value& archived, MTXProduct& product);
Value EncodeMTXCategory(const MTXCategory& category);
bool DecodeMTXCategory(const Value& archived, MTXCategory& category);

// The catalogue as the cache's second entry keeps it: sell-id text to the
// product's record.
Value EncodeCatalogue(const std::map<std::string, MTXProduct>& catalogue);
// Values that are no product record, and records filed under another sell
// id than their own, are dropped (logged), never taken as products; anything
// but a dictionary gives an empty catalogue.
std::map<std::string, MTXProduct> DecodeCatalogue(const Value& archived);

// "Title(..) ProdId(..) Cat(..) BinPackURL(..) BinPackSize(n) Ver(..) Desc(..)".
std::string DescribeMTXProduct(const MTXProduct& product);

// The text conversions of the archive's numbers and flags: the leading
// integer (0 without one, clamped to int), the leading decimal (0 without
// one or when not finite) and the leading "Y", "T" or non-zero digit.
int IntFromText(const std::string& text);
double DoubleFromText(const std::string& text);
bool BoolFromText(const std::string& text);

// Below this the volume counts as full.
inline constexpr uint64_t kMinFreeSpace = 5242880;
// The free bytes of a volume as the store counts them: 0 under kMinFreeSpace.
uint64_t CountedFreeSpace(uint64_t freeBytes);
// Whether a cache file of `oldSize` bytes may become one of `newSize`: its
// growth must stay strictly below the counted free space.
bool CanGrowCache(uint64_t oldSize, uint64_t newSize, uint64_t countedFreeSpace);

} // namespace zorb
