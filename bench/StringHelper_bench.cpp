// The string helper's look-up of interface texts against the engine text
// manager's own look-up, over the same 1,000 identifiers of one table: the
// helper adds the conversion of the game's symbol to the engine's.
#include "BenchSupport.h"

#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/strings/TextManager.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "ui/StringHelper.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kStringBenchIds = 1000;

// A helper of its own over the benchmark's table.
class StringBenchHelper : public qf::app::StringHelper {
public:
    StringBenchHelper() = default;
};

struct StringBenchData {
    // The run folder holding the table, removed when the program ends.
    ~StringBenchData()
    {
        std::error_code ignored;
        if (!m_Folder.empty())
            std::filesystem::remove_all(m_Folder, ignored);
    }

    std::string m_Folder;
    std::unique_ptr<StringBenchHelper> m_Helper;
    qf::TextManager m_Manager;
    std::vector<qf::app::Symbol> m_GameIds;
    std::vector<qf::Symbol> m_EngineIds;
};

// Writes the table into a run folder of its own, mounted as "/published",
// once.
StringBenchData& GetStringBenchData()
{
    static std::unique_ptr<StringBenchData> s_Data = [] {
        auto data = std::make_unique<StringBenchData>();
        data->m_Folder = zt::bench::MakeRunFolder();
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(data->m_Folder.c_str()),
                                 "/published");
        qf::serialization::Database database;
        qf::serialization::Array pairs = database.GetRoot().GetOrCreateObject("stringdata").GetOrCreateArray(
            "stringpairs", qf::serialization::FieldType(qf::serialization::TYPE_OBJECT, 0), kStringBenchIds);
        for (int i = 0; i < kStringBenchIds; ++i) {
            const std::string id = "STRING_BENCH_" + std::to_string(i);
            pairs.GetOrCreateObject(i).Set("stringid", id.c_str());
            pairs.GetOrCreateObject(i).Set("string", ("Interface text number " + std::to_string(i)).c_str());
            data->m_GameIds.emplace_back(id.c_str());
            data->m_EngineIds.push_back(data->m_GameIds.back().GetSymbol());
        }
        database.Save(qf::app::StringHelper::kMainTablePath);
        data->m_Helper = std::make_unique<StringBenchHelper>();
        data->m_Manager.LoadStringTable(qf::app::StringHelper::kMainTablePath);
        return data;
    }();
    return *s_Data;
}

void BM_StringHelperGetLocalizedString(benchmark::State& state)
{
    StringBenchData& data = GetStringBenchData();
    for (auto _ : state) {
        for (const qf::app::Symbol& id : data.m_GameIds)
            benchmark::DoNotOptimize(data.m_Helper->GetLocalizedString(id));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kStringBenchIds);
}

void BM_TextManagerGetString(benchmark::State& state)
{
    StringBenchData& data = GetStringBenchData();
    for (auto _ : state) {
        for (const qf::Symbol& id : data.m_EngineIds)
            benchmark::DoNotOptimize(data.m_Manager.GetString(id));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kStringBenchIds);
}

BENCHMARK(BM_StringHelperGetLocalizedString)->UseRealTime();
BENCHMARK(BM_TextManagerGetString)->UseRealTime();

} // namespace
