/*
 * Checks that store records survive encoding, archiving to bytes and decoding, and that foreign or
 * damaged values do not turn into products. FullProduct supplies a record with its fields filled
 * in, and ExpectSameStored compares the fields the archive is meant to keep. Several tests encode
 * a good record and then change one key by hand, so a failure points at that key. Two tables pin
 * down the text conversions and the free space limits at their edges.
 */
#include "zorb/store/MTXRecords.h"

#include "zorb/core/ValueArchive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

namespace {

using zorb::Value;

// The flags are true, the numbers non-zero and the texts non-empty, so a field that gets lost
// reads back as its default and fails the comparison. m_Dummy is filled as well, to show that it
// is not stored.
zorb::MTXProduct FullProduct()
{
    zorb::MTXProduct product;
    product.m_Title = "Sofa";
    product.m_iSellId = 1042;
    product.m_Desc = "A soft sofa";
    product.m_Version = "2";
    product.m_ProdIdentifier = "com.zebtown.store.1042";
    product.m_bFreeItem = true;
    product.m_dItemPrice = 1.99;
    product.m_ReleaseDate = 1700000000;
    product.m_Category = "3,7";
    product.m_iPackSize = 4096;
    product.m_BinPack = {0x50, 0x4b, 0x03, 0x04};
    product.m_BinPackURL = "http://127.0.0.1/packs/1042.zip";
    product.m_bGranted = true;
    product.m_bDownlodable = true;
    product.m_bItemNew = true;
    product.m_LocalCurrency = "EUR";
    product.m_LocalizedPrice = "1,99 EUR";
    product.m_CurrencySymbol = "E";
    product.m_bConsumable = true;
    product.m_Dummy = "spare";
    return product;
}

// Leaves out m_Dummy on purpose, since the archive does not keep it. EXPECT is used instead of
// ASSERT, so one run reports every field that differs.
void ExpectSameStored(const zorb::MTXProduct& a, const zorb::MTXProduct& b)
{
    EXPECT_EQ(a.m_Title, b.m_Title);
    EXPECT_EQ(a.m_iSellId, b.m_iSellId);
    EXPECT_EQ(a.m_Desc, b.m_Desc);
    EXPECT_EQ(a.m_Version, b.m_Version);
    EXPECT_EQ(a.m_ProdIdentifier, b.m_ProdIdentifier);
    EXPECT_EQ(a.m_bFreeItem, b.m_bFreeItem);
    EXPECT_DOUBLE_EQ(a.m_dItemPrice, b.m_dItemPrice);
    EXPECT_DOUBLE_EQ(a.m_ReleaseDate, b.m_ReleaseDate);
    EXPECT_EQ(a.m_Category, b.m_Category);
    EXPECT_EQ(a.m_iPackSize, b.m_iPackSize);
    EXPECT_EQ(a.m_BinPack, b.m_BinPack);
    EXPECT_EQ(a.m_BinPackURL, b.m_BinPackURL);
    EXPECT_EQ(a.m_bGranted, b.m_bGranted);
    EXPECT_EQ(a.m_bDownlodable, b.m_bDownlodable);
    EXPECT_EQ(a.m_bItemNew, b.m_bItemNew);
    EXPECT_EQ(a.m_LocalCurrency, b.m_LocalCurrency);
    EXPECT_EQ(a.m_LocalizedPrice, b.m_LocalizedPrice);
    EXPECT_EQ(a.m_CurrencySymbol, b.m_CurrencySymbol);
    EXPECT_EQ(a.m_bConsumable, b.m_bConsumable);
}

// Every field survives the archive's bytes; numbers and flags are stored as
// their texts, the spare text not at all.
TEST(MTXProductRecord, RoundTripsEveryFieldThroughTheArchive)
{
    const zorb::MTXProduct product = FullProduct();
    const Value encoded = zorb::EncodeMTXProduct(product);
    // The price text carries six decimals, so 1.99 has to appear as "1.990000" and not in a
    // shorter form.
    EXPECT_EQ(encoded.TextOf("itemPrice"), "1.990000");
    EXPECT_EQ(encoded.TextOf("sellId"), "1042");
    EXPECT_EQ(encoded.TextOf("granted"), "1");
    EXPECT_EQ(encoded.Find("m_Dummy"), nullptr);
    for (const auto& [key, value] : encoded.Entries())
        EXPECT_NE(value.TextOf(key), "spare") << key;

    // Going through real bytes also tests that the archive format can carry the value kinds the
    // record uses, which decoding `encoded` directly would not.
    const std::vector<uint8_t> bytes = zorb::ArchiveValue(encoded);
    Value read;
    // ASSERT ends the test here when the bytes cannot be read, because the checks that follow
    // would only compare defaults.
    ASSERT_TRUE(zorb::UnarchiveValue(bytes.data(), bytes.size(), read));
    zorb::MTXProduct decoded;
    ASSERT_TRUE(zorb::DecodeMTXProduct(read, decoded));
    ExpectSameStored(product, decoded);
    EXPECT_TRUE(decoded.m_Dummy.empty());

    // A copy keeps the spare text.
    const zorb::MTXProduct copy = product;
    EXPECT_EQ(copy.m_Dummy, "spare");
}

// The older class name reads as the base record; unknown classes and
// non-records never become products.
TEST(MTXProductRecord, ReadsLegacyClassAndRefusesOthers)
{
    Value legacy = zorb::EncodeMTXProduct(FullProduct());
    // Only the class name is exchanged, which shows that both names share the same keys.
    legacy.SetText("$class", zorb::kLegacyMTXProductClass);
    zorb::MTXProduct decoded;
    ASSERT_TRUE(zorb::DecodeMTXProduct(legacy, decoded));
    ExpectSameStored(FullProduct(), decoded);

    Value other = zorb::EncodeMTXProduct(FullProduct());
    // The record still has every product key, so the refusal can only come from its class name.
    other.SetText("$class", "MTXCategory");
    zorb::MTXProduct untouched;
    untouched.m_Title = "kept";
    EXPECT_FALSE(zorb::DecodeMTXProduct(other, untouched));
    // The right class name as a bare text is not enough, because a record has to be a dictionary.
    EXPECT_FALSE(zorb::DecodeMTXProduct(Value::MakeText("MTXProduct"), untouched));
    EXPECT_FALSE(zorb::DecodeMTXProduct(Value::MakeArray(), untouched));
    EXPECT_EQ(untouched.m_Title, "kept");
}

// Missing keys read as 0, 0.0, false and absent; numbers stored as other
// than text read as 0.
TEST(MTXProductRecord, MissingAndMistypedKeysReadAsDefaults)
{
    Value archived = Value::MakeDictionary();
    archived.SetText("$class", zorb::kMTXProductClass);
    archived.SetText("itemPrice", "1.990000");
    // A number sits where text is expected here, and the next line does the opposite for the date.
    // Both fields must fall back to 0 without the whole record being refused.
    archived.SetNumber("packSize", 77);
    archived.SetText("releaseDate", "yesterday");
    archived.SetText("binPack", "not data");
    zorb::MTXProduct decoded;
    ASSERT_TRUE(zorb::DecodeMTXProduct(archived, decoded));
    EXPECT_DOUBLE_EQ(decoded.m_dItemPrice, 1.99);
    EXPECT_FALSE(decoded.m_bGranted);
    EXPECT_EQ(decoded.m_iSellId, 0);
    EXPECT_EQ(decoded.m_iPackSize, 0);
    EXPECT_EQ(decoded.m_ReleaseDate, 0);
    EXPECT_TRUE(decoded.m_BinPack.empty());
    EXPECT_TRUE(decoded.m_BinPackURL.empty());
}

// Legacy records read as products; any other value is dropped.
TEST(MTXProductRecord, CatalogueKeepsOnlyProductRecords)
{
    std::map<std::string, zorb::MTXProduct> catalogue;
    catalogue["1042"] = FullProduct();
    Value archived = zorb::EncodeCatalogue(catalogue);
    Value legacy = zorb::EncodeMTXProduct(FullProduct());
    legacy.SetText("$class", zorb::kLegacyMTXProductClass);
    // The sell id inside must be changed along with the key. With 1042 left in the record, filing
    // it under "7" would get it dropped as belonging to another id.
    legacy.SetText("sellId", "7");
    archived.Set("7", legacy);
    archived.SetText("8", "junk");
    // A category record is a dictionary with a class name of its own, so it tests the class check
    // where the "junk" text tests the kind check.
    archived.Set("9", zorb::EncodeMTXCategory(zorb::MTXCategory()));

    const std::map<std::string, zorb::MTXProduct> read = zorb::DecodeCatalogue(archived);
    // ASSERT guards the lookups below, since at() throws when the key is missing.
    ASSERT_EQ(read.size(), 2u);
    ExpectSameStored(read.at("1042"), FullProduct());
    EXPECT_EQ(read.at("7").m_iSellId, 7);
    EXPECT_TRUE(zorb::DecodeCatalogue(Value::MakeText("x")).empty());
}

// Puts each text through all three conversions, because they judge the same input differently.
TEST(MTXProductRecord, TextConversions)
{
    struct Row {
        const char* text;
        int integer;
        double decimal;
        bool flag;
    };
    // In the last row the integer reading stops at the "e" and gives 1, the decimal overflows to
    // infinity and gives 0, and the flag sees the digit 1 and is true. "YES" is 0 as a number but
    // true as a flag.
    const Row rows[] = {
        {"", 0, 0, false},
        {"0", 0, 0, false},
        {"1", 1, 1, true},
        {"  12abc", 12, 12, true},
        {"-3", -3, -3, true},
        {"007", 7, 7, true},
        {"YES", 0, 0, true},
        {"true", 0, 0, true},
        {"no", 0, 0, false},
        {"99999999999", 2147483647, 99999999999.0, true},
        {"nan", 0, 0, false},
        {"1e999", 1, 0, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(zorb::IntFromText(row.text), row.integer) << row.text;
        EXPECT_DOUBLE_EQ(zorb::DoubleFromText(row.text), row.decimal) << row.text;
        EXPECT_EQ(zorb::BoolFromText(row.text), row.flag) << row.text;
    }
}

// The pack shows up as its size in bytes, which is 4 for the sample product, and not as its
// content.
TEST(MTXProductRecord, Description)
{
    EXPECT_EQ(zorb::DescribeMTXProduct(FullProduct()),
              "Title(Sofa) ProdId(com.zebtown.store.1042) Cat(3,7) BinPackURL(http://127.0.0.1/packs/1042.zip) "
              "BinPackSize(4) Ver(2) Desc(A soft sofa)");
}

// The two images get different lengths and bytes, so swapped keys would be noticed.
TEST(MTXCategoryRecord, RoundTripsAndReadsLegacyClass)
{
    zorb::MTXCategory category;
    category.m_iCategoryId = 7;
    category.m_Title = "Garden";
    category.m_SelImgData = {1, 2, 3};
    category.m_RegImgData = {4, 5};
    category.m_BadgesCount = 2;
    for (const char* name : {zorb::kMTXCategoryClass, zorb::kLegacyMTXCategoryClass}) {
        Value encoded = zorb::EncodeMTXCategory(category);
        EXPECT_EQ(encoded.TextOf("categoryId"), "7");
        // The encoder writes just the current class name, so the older one has to be put in by
        // hand. On the first pass this replaces the name with itself.
        encoded.SetText("$class", name);
        const std::vector<uint8_t> bytes = zorb::ArchiveValue(encoded);
        Value read;
        ASSERT_TRUE(zorb::UnarchiveValue(bytes.data(), bytes.size(), read));
        zorb::MTXCategory decoded;
        ASSERT_TRUE(zorb::DecodeMTXCategory(read, decoded)) << name;
        EXPECT_EQ(decoded.m_iCategoryId, 7);
        EXPECT_EQ(decoded.m_Title, "Garden");
        EXPECT_EQ(decoded.m_SelImgData, category.m_SelImgData);
        EXPECT_EQ(decoded.m_RegImgData, category.m_RegImgData);
        EXPECT_EQ(decoded.m_BadgesCount, 2);
    }
    zorb::MTXCategory untouched;
    // The class check works in this direction too, and a product record is not read as a category.
    EXPECT_FALSE(zorb::DecodeMTXCategory(zorb::EncodeMTXProduct(FullProduct()), untouched));
}

// Under 5 MiB nothing can be saved, not even a cache that shrinks.
TEST(CatalogueCacheSpace, FreeSpaceRowsAndGrowth)
{
    struct Row {
        uint64_t freeBytes;
        uint64_t oldSize;
        uint64_t newSize;
        uint64_t counted;
        bool canSave;
    };
    // The first two rows differ by one free byte, which decides whether a file shrinking from 900
    // to 100 may be saved. The next two show the strict limit, where growth of 5242879 passes and
    // 5242880 does not. The fifth repeats that limit for a file that already has 100 bytes.
    const Row rows[] = {
        {5242879, 900, 100, 0, false},
        {5242880, 900, 100, 5242880, true},
        {5242880, 0, 5242879, 5242880, true},
        {5242880, 0, 5242880, 5242880, false},
        {5242880, 100, 5242980, 5242880, false},
        {UINT64_MAX, 0, 1, UINT64_MAX, true},
        {0, 0, 0, 0, false},
    };
    for (const Row& row : rows) {
        const uint64_t counted = zorb::CountedFreeSpace(row.freeBytes);
        EXPECT_EQ(counted, row.counted) << row.freeBytes;
        EXPECT_EQ(zorb::CanGrowCache(row.oldSize, row.newSize, counted), row.canSave)
            << row.freeBytes << " " << row.oldSize << " " << row.newSize;
    }
}

} // namespace
