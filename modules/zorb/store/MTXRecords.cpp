/*
 * Turns products, categories and whole catalogues into archive dictionaries and back, and holds
 * the two rules for when a cache file may grow. The encoders write a class name plus text values,
 * and the decoders check that class name before they read a key. DecodeCatalogue runs each entry
 * through DecodeMTXProduct and keeps it only when its key matches the sell id inside. The text
 * conversions are lenient, so a damaged number becomes 0 and does not spoil the rest of the
 * record.
 */
#include "zorb/store/MTXRecords.h"

#include "zorb/core/CoreRoutines.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zorb {

namespace {

// Both record encoders write this key and HasClass looks it up, so a changed text here would make
// existing records unreadable.
constexpr const char* kClassKey = "$class";

std::string IntText(int value)
{
    return std::to_string(value);
}

std::string FlagText(bool value)
{
    return value ? "1" : "0";
}

// Keeps six decimals, so 1.99 becomes "1.990000". NaN and infinity are stored as zero, because
// DoubleFromText would refuse them anyway.
std::string PriceText(double value)
{
    char text[64];
    // snprintf returns the length it wanted, not what fitted. A price around 1e300 needs some 300
    // digits, so the check below swaps the cut text for zero.
    const int length = std::snprintf(text, sizeof text, "%f", std::isfinite(value) ? value : 0.0);
    return (length > 0 && length < static_cast<int>(sizeof text)) ? std::string(text) : std::string("0.000000");
}

// Every key is read as an object: a number or flag key that holds no text
// reads as 0 or false.
const std::string& TextAt(const Value& archived, const char* key)
{
    return archived.TextOf(key);
}

// Missing keys and values of another kind both give empty bytes, so a caller cannot tell them from
// a stored empty block.
Value::Bytes DataAt(const Value& archived, const char* key)
{
    const Value* value = archived.Find(key);
    if (value && value->GetKind() == Value::Kind::Data)
        return value->AsData();
    return {};
}

// The name has to match one of the two exactly, and a non-dictionary is turned away before its
// class is looked up.
bool HasClass(const Value& archived, const char* base, const char* legacy)
{
    if (!archived.IsDictionary())
        return false;
    const std::string& name = archived.TextOf(kClassKey);
    return name == base || name == legacy;
}

} // namespace

// strtoll skips leading blanks and stops at the first character that is no digit, so "  12abc"
// gives 12. Reading into long long first lets "99999999999" be clamped to INT_MAX where a plain
// cast would change the value.
int IntFromText(const std::string& text)
{
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str())
        return 0;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

double DoubleFromText(const std::string& text)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod accepts "nan" and turns "1e999" into infinity. Neither may reach a price, so both
    // read as 0.
    if (end == text.c_str() || !std::isfinite(value))
        return 0;
    return value;
}

// Skips blanks, one sign and leading zeros, then lets a single character decide. "007" stops at 7
// and is true, "0" runs out of text and is false, and "no" stops at n and is false.
bool BoolFromText(const std::string& text)
{
    size_t at = text.find_first_not_of(" \t\n\r");
    if (at == std::string::npos)
        return false;
    if (text[at] == '+' || text[at] == '-')
        ++at;
    while (at < text.size() && text[at] == '0')
        ++at;
    if (at >= text.size())
        return false;
    const char first = text[at];
    return first == 'Y' || first == 'y' || first == 'T' || first == 't' || (first >= '1' && first <= '9');
}

Value EncodeMTXProduct(const MTXProduct& product)
{
    Value out = Value::MakeDictionary();
    out.SetText(kClassKey, kMTXProductClass);
    out.SetText("title", product.m_Title);
    out.SetText("version", product.m_Version);
    out.SetText("prodIdentifier", product.m_ProdIdentifier);
    out.SetNumber("releaseDate", std::isfinite(product.m_ReleaseDate) ? product.m_ReleaseDate : 0);
    out.SetText("category", product.m_Category);
    // An empty pack or URL leaves its key out, and the decoder reads the missing key back as
    // empty.
    if (!product.m_BinPack.empty())
        out.Set("binPack", Value::MakeData(product.m_BinPack));
    if (!product.m_BinPackURL.empty())
        out.SetText("binPackURL", product.m_BinPackURL);
    out.SetText("desc", product.m_Desc);
    out.SetText("localCurrency", product.m_LocalCurrency);
    out.SetText("localizedPrice", product.m_LocalizedPrice);
    // The key "currency" holds the symbol, while "localCurrency" above holds the currency code.
    out.SetText("currency", product.m_CurrencySymbol);
    out.SetText("sellId", IntText(product.m_iSellId));
    out.SetText("itemPrice", PriceText(product.m_dItemPrice));
    out.SetText("packSize", IntText(product.m_iPackSize));
    out.SetText("granted", FlagText(product.m_bGranted));
    out.SetText("freeItem", FlagText(product.m_bFreeItem));
    out.SetText("downloadable", FlagText(product.m_bDownlodable));
    out.SetText("itemNew", FlagText(product.m_bItemNew));
    out.SetText("consumable", FlagText(product.m_bConsumable));
    return out;
}

bool DecodeMTXProduct(const Value& archived, MTXProduct& product)
{
    if (!HasClass(archived, kMTXProductClass, kLegacyMTXProductClass))
        return false;
    // Fields are gathered in a local record and moved over at the end, so values already in the
    // caller's product do not mix with the stored ones.
    MTXProduct read;
    read.m_Title = TextAt(archived, "title");
    read.m_Version = TextAt(archived, "version");
    read.m_ProdIdentifier = TextAt(archived, "prodIdentifier");
    // This key is the one stored as a number. Text here, or a date that is not finite, leaves the
    // default in place.
    if (const Value* date = archived.Find("releaseDate"); date && date->IsNumber() && std::isfinite(date->AsNumber()))
        read.m_ReleaseDate = date->AsNumber();
    read.m_Category = TextAt(archived, "category");
    read.m_BinPack = DataAt(archived, "binPack");
    read.m_BinPackURL = TextAt(archived, "binPackURL");
    read.m_Desc = TextAt(archived, "desc");
    read.m_LocalCurrency = TextAt(archived, "localCurrency");
    read.m_LocalizedPrice = TextAt(archived, "localizedPrice");
    read.m_CurrencySymbol = TextAt(archived, "currency");
    read.m_iSellId = IntFromText(TextAt(archived, "sellId"));
    read.m_dItemPrice = DoubleFromText(TextAt(archived, "itemPrice"));
    read.m_iPackSize = IntFromText(TextAt(archived, "packSize"));
    read.m_bGranted = BoolFromText(TextAt(archived, "granted"));
    read.m_bFreeItem = BoolFromText(TextAt(archived, "freeItem"));
    read.m_bDownlodable = BoolFromText(TextAt(archived, "downloadable"));
    read.m_bItemNew = BoolFromText(TextAt(archived, "itemNew"));
    read.m_bConsumable = BoolFromText(TextAt(archived, "consumable"));
    product = std::move(read);
    return true;
}

Value EncodeMTXCategory(const MTXCategory& category)
{
    Value out = Value::MakeDictionary();
    out.SetText(kClassKey, kMTXCategoryClass);
    out.SetText("categoryId", IntText(category.m_iCategoryId));
    out.SetText("title", category.m_Title);
    // Unlike a product's pack, the two images are written even when they are empty.
    out.Set("selImgData", Value::MakeData(category.m_SelImgData));
    out.Set("regImgData", Value::MakeData(category.m_RegImgData));
    out.SetText("badgesCount", IntText(category.m_BadgesCount));
    return out;
}

bool DecodeMTXCategory(const Value& archived, MTXCategory& category)
{
    if (!HasClass(archived, kMTXCategoryClass, kLegacyMTXCategoryClass))
        return false;
    MTXCategory read;
    read.m_iCategoryId = IntFromText(TextAt(archived, "categoryId"));
    read.m_Title = TextAt(archived, "title");
    read.m_SelImgData = DataAt(archived, "selImgData");
    read.m_RegImgData = DataAt(archived, "regImgData");
    read.m_BadgesCount = IntFromText(TextAt(archived, "badgesCount"));
    category = std::move(read);
    return true;
}

// The map's keys are written as they stand. DecodeCatalogue drops an entry whose key differs from
// its product's sell id, so callers must file products under std::to_string(m_iSellId).
Value EncodeCatalogue(const std::map<std::string, MTXProduct>& catalogue)
{
    Value out = Value::MakeDictionary();
    for (const auto& [sellId, product] : catalogue)
        out.Set(sellId, EncodeMTXProduct(product));
    return out;
}

std::map<std::string, MTXProduct> DecodeCatalogue(const Value& archived)
{
    std::map<std::string, MTXProduct> catalogue;
    for (const auto& [sellId, value] : archived.Entries()) {
        MTXProduct product;
        if (!DecodeMTXProduct(value, product)) {
            // One bad entry costs only itself, and the loop goes on with the rest. The comparison
            // below is on text, so a record with sell id 7 filed under "007" is dropped too.
            PRINT_LOG("Products Data: dropped a cached entry that is no product: " + sellId);
        } else if (sellId != std::to_string(product.m_iSellId)) {
            // Lists, purchases and grants find a product by its own sell id:
            // one filed under another would be listed and then not found.
            PRINT_LOG("Products Data: dropped a cached product filed under another sell id: " + sellId);
        } else {
            catalogue.emplace(sellId, std::move(product));
        }
    }
    return catalogue;
}

std::string DescribeMTXProduct(const MTXProduct& product)
{
    return "Title(" + product.m_Title + ") ProdId(" + product.m_ProdIdentifier + ") Cat(" + product.m_Category +
           ") BinPackURL(" + product.m_BinPackURL + ") BinPackSize(" + std::to_string(product.m_BinPack.size()) +
           ") Ver(" + product.m_Version + ") Desc(" + product.m_Desc + ")";
}

uint64_t CountedFreeSpace(uint64_t freeBytes)
{
    return freeBytes < kMinFreeSpace ? 0 : freeBytes;
}

bool CanGrowCache(uint64_t oldSize, uint64_t newSize, uint64_t countedFreeSpace)
{
    // The subtraction is unsigned, so a shrinking file is treated as growth 0 and does not wrap
    // round to a huge number. From 100 to 5242980 bytes the growth is 5242880, which is refused
    // when exactly that much is free.
    const uint64_t growth = newSize > oldSize ? newSize - oldSize : 0;
    return growth < countedFreeSpace;
}

} // namespace zorb
