// The object factory's look-up by id over 3,000 types against a plain hash map
// keyed by the same interned symbols, and a buy-category search against a
// plain loop over a vector of the same types.
#include "BenchSupport.h"

#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/ObjectTypePredicates.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "symbols/UpdatableDatabase.h"

#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using qf::app::BuyCategory;
using qf::app::ObjectFactory;
using qf::app::ObjectType;
using qf::app::Symbol;

constexpr int kObjectBenchTypeCount = 3000;

std::string g_Folder;
// Owns the types. g_Map and g_Vector hold plain pointers to them, which are good only until the
// factory is reset or its database is loaded again.
std::unique_ptr<ObjectFactory> g_Factory;
std::vector<Symbol> g_Ids;
std::unordered_map<Symbol, const ObjectType*> g_Map;
std::vector<const ObjectType*> g_Vector;

// One iteration looks up all 3,000 ids, as does the hash map's, so the times are for the whole set
// and their ratio is still that of a single look-up. The count is used after the loop to keep the
// compiler from dropping the calls.
void BM_GetObjectType(benchmark::State& state)
{
    std::size_t found = 0;
    for (auto _ : state)
        for (const Symbol& id : g_Ids)
            found += g_Factory->GetObjectType(id) != nullptr;
    benchmark::DoNotOptimize(found);
}

void BM_UnorderedMapLookup(benchmark::State& state)
{
    std::size_t found = 0;
    for (auto _ : state)
        for (const Symbol& id : g_Ids) {
            const auto entry = g_Map.find(id);
            found += entry != g_Map.end() && entry->second != nullptr;
        }
    benchmark::DoNotOptimize(found);
}

void BM_FindObjectTypesByBuyCategory(benchmark::State& state)
{
    const qf::app::ObjectTypeBuyCategoryPredicate predicate(BuyCategory::Kitchen, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(g_Factory->FindObjectTypes(predicate));
}

void BM_PlainLoopByBuyCategory(benchmark::State& state)
{
    const BuyCategory kitchen(BuyCategory::Kitchen);
    for (auto _ : state) {
        // A new vector for each pass, since the factory's search is also timed with the making of
        // its result.
        std::vector<const ObjectType*> found;
        for (const ObjectType* type : g_Vector)
            if (!(type->m_BuyCategory & BuyCategory(BuyCategory::Disabled)) && (type->m_BuyCategory & kitchen) &&
                !type->IsAbstract() && type->GetUnlockEvent() == Symbol())
                found.push_back(type);
        benchmark::DoNotOptimize(found);
    }
}

BENCHMARK(BM_GetObjectType);
BENCHMARK(BM_UnorderedMapLookup);
BENCHMARK(BM_FindObjectTypesByBuyCategory);
BENCHMARK(BM_PlainLoopByBuyCategory);

// 3,000 types in chains of kinds, a third of them in the kitchen, loaded
// by the factory from a file; the baselines hold the same types.
bool PrepareObjectFactoryBench()
{
    qf::app::test::ObjectsDatabaseBuilder objects;
    for (int index = 0; index < kObjectBenchTypeCount; ++index) {
        const std::string id = "OBJECT_BENCH_" + std::to_string(index);
        // Rounds down to the ten: type 37 gets type 30 as its parent, while 30 itself has none.
        // Each ten is thus one root with nine children, and the root is always added before them.
        const std::string parent = "OBJECT_BENCH_" + std::to_string(index - index % 10);
        qf::serialization::Object entry =
            objects.AddType(id.c_str(), index % 10 == 0 ? nullptr : parent.c_str());
        // Set on every type, child or root, so the category follows the index alone: 30 is for the
        // kitchen, 31 and 32 for the living room, which makes 1,000 kitchen types in all.
        entry.Set<int32_t>("buy_category", objects.Bits("BuyCategory", {index % 3 == 0 ? "Kitchen" : "Living"}));
        entry.Set<int32_t>("footprint_width", index % 10 == 0 ? 1 : -1);
    }
    const std::string image = objects.Image();
    {
        // The inner block closes the stream, and so writes out its buffer, before the factory
        // opens the file.
        std::ofstream out(g_Folder + "/objects.sb", std::ios::binary);
        out.write(image.data(), std::streamsize(image.size()));
        if (!out)
            return false;
    }
    // Has to come before Reload, whose path starts with this mount point.
    qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(g_Folder.c_str()), "/bench");
    g_Factory = std::make_unique<ObjectFactory>();
    if (!g_Factory->GetObjectsDatabase().Reload("/bench/objects.sb"))
        return false;
    // One walk over the factory's own list fills all three containers, so the baselines see the
    // same types in the same order.
    for (const ObjectType* type : g_Factory->FindObjectTypes()) {
        g_Ids.push_back(type->GetID());
        g_Map.emplace(type->GetID(), type);
        g_Vector.push_back(type);
    }
    // A type lost on the way would shrink the work without a sign, so any other count fails the
    // preparation.
    return g_Ids.size() == std::size_t(kObjectBenchTypeCount);
}

} // namespace

// The folder arrives through the callback, and nothing is loaded before that. The last function
// drops the factory at the end of the run instead of leaving it to the destruction of globals at
// exit. Only the look-up has a limit; the search is just reported.
int main(int argc, char** argv)
{
    return zt::bench::RunPreparedBenchmarks(
        argc, argv,
        [](const std::string& folder) {
            g_Folder = folder;
            return PrepareObjectFactoryBench();
        },
        "the benchmark's object types could not be made and loaded",
        {{"GetObjectType / unordered_map look-up", "BM_GetObjectType", "BM_UnorderedMapLookup", zt::bench::AtMost(1.25)},
         {"FindObjectTypes by buy category / plain loop over a vector", "BM_FindObjectTypesByBuyCategory",
          "BM_PlainLoopByBuyCategory", zt::bench::ReportedOnly("a category is searched as the catalogue opens it, not every frame")}},
        [] { g_Factory.reset(); });
}
