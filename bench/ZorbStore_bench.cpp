// The SDK store on a catalogue of 500 products: the catalogue answer made
// into products and the newest list sent, against parsing the same JSON into
// plain structs and sorting them by date; and the catalogue cache saved and
// loaded, against writing and reading the same bytes.
#include "BenchSupport.h"

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/ValueJson.h"
#include "zorb/store/MTXCatalogue.h"
#include "zorb/store/MTXStore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The benchmarks form two pairs over this many products, one on the JSON answer and one on the
// filled catalogue, and the ratios at the end set each store benchmark against its plain partner.
// The ratio titles spell out 500 as text, so they must change with this number.
constexpr int kProducts = 500;

// Built on the first call and kept, so both parsing benchmarks read the very same text.
const std::string& CatalogueAnswer()
{
    static const std::string text = [] {
        std::string json = "{\"resultCode\":0,\"productData\":[";
        for (int i = 0; i < kProducts; ++i) {
            char day[16];
            // Days stop at 28 so that each month has them, and zero padding makes text order equal
            // date order. Product 13 gets 20250214; the dates repeat every 84 products.
            std::snprintf(day, sizeof day, "2025%02d%02d", 1 + i % 12, 1 + i % 28);
            // The comma precedes each entry but the first. Product 13 becomes sellId 1013 with
            // categories "6,11" and size 3072.
            json += (i ? "," : "") + std::string("{\"sellId\":") + std::to_string(1000 + i) +
                    ",\"title\":\"Item " + std::to_string(i) + "\",\"desc\":\"A thing for the town\",\"ver\":\"1\"" +
                    ",\"released\":\"" + day + "\",\"categories\":\"" + std::to_string(i % 7) + "," +
                    std::to_string(i % 3 + 10) + "\",\"size\":" + std::to_string(1024 * (i % 5)) +
                    ",\"free\":true,\"consumable\":false,\"packUrl\":\"http://127.0.0.1/p/" + std::to_string(i) +
                    ".zip\"}";
        }
        return json + "]}";
    }();
    return text;
}

void BM_StoreFillItemsAndNewest(benchmark::State& state)
{
    zorb::SetZorbStore(&zorb::MTXStore::Get());
    zorb::MTXStore& store = zorb::MTXStore::Get();
    for (auto _ : state) {
        // Without this reset a pass would start from the catalogue the previous pass had filled.
        zorb::ResetMTXCatalogue();
        zorb::Value answer;
        if (!zorb::ParseJson(CatalogueAnswer(), answer)) {
            state.SkipWithError("the answer did not parse");
            return;
        }
        // A newest-list request's answer: the catalogue, then the list.
        zorb::mtxCatalogue().m_iItemsReturnState = zorb::kItemsNewest;
        store.FillItems(answer, 1);
        benchmark::DoNotOptimize(store.ResultProdsList().size());
        // Destroying the request manager keeps one pass's requests from reaching the next, and its
        // cost stays out of the measured time.
        state.PauseTiming();
        zorb::ChainedRequestManager::destroyInstance();
        state.ResumeTiming();
    }
    zorb::SetZorbStore(nullptr);
}
BENCHMARK(BM_StoreFillItemsAndNewest)->Unit(benchmark::kMicrosecond);

struct PlainProduct {
    int sellId = 0;
    std::string title;
    std::string desc;
    std::string version;
    std::string released;
    std::string categories;
    std::string packUrl;
    int size = 0;
    bool free = false;
    bool consumable = false;
};

void BM_PlainParseAndSort(benchmark::State& state)
{
    for (auto _ : state) {
        zorb::Value answer;
        if (!zorb::ParseJson(CatalogueAnswer(), answer)) {
            state.SkipWithError("the answer did not parse");
            return;
        }
        std::vector<PlainProduct> products;
        // The results of Find are used unchecked, which holds only while CatalogueAnswer writes
        // these keys into each entry.
        for (const zorb::Value& entry : answer.Find("productData")->Elements()) {
            PlainProduct product;
            product.sellId = entry.Find("sellId")->AsInt();
            product.title = entry.TextOf("title");
            product.desc = entry.TextOf("desc");
            product.version = entry.TextOf("ver");
            product.released = entry.TextOf("released");
            product.categories = entry.TextOf("categories");
            product.packUrl = entry.TextOf("packUrl");
            product.size = entry.Find("size")->AsInt();
            product.free = entry.Find("free")->AsBool();
            product.consumable = entry.Find("consumable")->AsBool();
            products.push_back(std::move(product));
        }
        // Newest first by comparing text. Products 83, 167, 251, 335 and 419 share the latest
        // date, 20251228, and the stable sort keeps them in that order.
        std::stable_sort(products.begin(), products.end(),
                         [](const PlainProduct& a, const PlainProduct& b) { return a.released > b.released; });
        // The minimum stops resize from adding empty products if there are fewer than ten.
        products.resize(std::min<size_t>(products.size(), 10));
        benchmark::DoNotOptimize(products.data());
    }
}
BENCHMARK(BM_PlainParseAndSort)->Unit(benchmark::kMicrosecond);

// Both cache benchmarks start from this same content. The reset and the list check must come
// before the loop, which dereferences mtxProdsList.
void FillCatalogue()
{
    zorb::ResetMTXCatalogue();
    zorb::CheckMTXProductsList();
    for (int i = 0; i < kProducts; ++i) {
        zorb::MTXProduct product;
        product.m_iSellId = 1000 + i;
        product.m_Title = "Item " + std::to_string(i);
        product.m_Desc = "A thing for the town";
        product.m_ProdIdentifier = "com.zebtown.store." + std::to_string(product.m_iSellId);
        product.m_Category = std::to_string(i % 7);
        product.m_BinPackURL = "http://127.0.0.1/p/" + std::to_string(i) + ".zip";
        // The byte value wraps at 256, so product 300 is filled with 44; the packs hold 128,000
        // bytes together.
        product.m_BinPack.assign(256, uint8_t(i));
        product.m_dItemPrice = 0.99;
        (*zorb::mtxCatalogue().mtxProdsList)[std::to_string(product.m_iSellId)] = product;
        zorb::SetBadgesCount(product);
    }
}

// Filling is done once, outside the timing. Save and load share the global catalogue, so each
// later save writes what the previous load left there.
void BM_CatalogueCacheSaveAndLoad(benchmark::State& state)
{
    FillCatalogue();
    for (auto _ : state) {
        if (!zorb::SaveProductsData()) {
            state.SkipWithError("the cache was not saved");
            return;
        }
        zorb::LoadProductsData();
        benchmark::DoNotOptimize(zorb::mtxCatalogue().mtxProdsList->size());
    }
}
BENCHMARK(BM_CatalogueCacheSaveAndLoad)->Unit(benchmark::kMicrosecond);

void BM_CatalogueSameBytesWrittenAndRead(benchmark::State& state)
{
    FillCatalogue();
    // The bytes are prepared before the loop, so the baseline times storage alone, without the
    // cost of turning products into bytes.
    const std::vector<uint8_t> bytes = zorb::PrepareProductsData();
    for (auto _ : state) {
        if (!zorb::SavePreferences(bytes, "mtxprodsBytes", false, false)) {
            state.SkipWithError("the bytes were not written");
            return;
        }
        std::optional<std::vector<uint8_t>> read = zorb::LoadPreferences("mtxprodsBytes", false);
        benchmark::DoNotOptimize(read ? read->size() : 0);
    }
}
BENCHMARK(BM_CatalogueSameBytesWrittenAndRead)->Unit(benchmark::kMicrosecond);

// Benchmarks are matched by name as text, so renaming a function means changing it here too. A
// store time of 900 against a plain time of 500 gives 1.8, within the limit.
const zt::bench::RegisterRatio s_ListRatio("catalogue answer of 500 products and the newest list / plain structs sorted",
                                           "BM_StoreFillItemsAndNewest", "BM_PlainParseAndSort",
                                           zt::bench::AtMost(2.0));
// Both sides write and read the catalogue's bytes, so the excess over 1.0 is mainly the work of
// converting products to bytes and back.
const zt::bench::RegisterRatio s_CacheRatio("save and load of a 500-product catalogue cache / the same bytes",
                                            "BM_CatalogueCacheSaveAndLoad", "BM_CatalogueSameBytesWrittenAndRead",
                                            zt::bench::AtMost(2.0));

} // namespace
