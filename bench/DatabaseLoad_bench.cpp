// How fast object databases load, measured against the least work a load
// must do: an "SBIN" image against one FNV-1 pass over its bytes (every
// section's checksum covers them all), and a "ZBIN" image against inflating
// its gzip member with zlib. Prints each load's throughput over its plain
// work's (plain time / load time) at the end; the goal is at least 0.8 for each.
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/MemoryInputStream.h"
#include "qf/serialization/Database.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using qf::serialization::Array;
using qf::serialization::Database;
using qf::serialization::FieldType;
using qf::serialization::Object;
using qf::serialization::Struct;
namespace serialization = qf::serialization;

using Bytes = std::vector<uint8_t>;

// MakeImages fills this once before the benchmarks run, and they only read it afterwards. Both
// images hold the same database, so a single uncompressed size can serve for the rates of all the
// loads.
struct Images {
    Bytes m_Uncompressed;
    Bytes m_Compressed;
    // The uncompressed image as a file, for loading through a file mapping.
    std::string m_Path;
};

Images g_Images;

// Returns a copy of the saved bytes, because the memory buffer they were written to ends with this
// call. A failed save ends the process, so callers get no error to check.
Bytes Save(Database& database, bool compressed)
{
    qf::MemoryBuffer buffer;
    qf::MemoryBufferStream stream(buffer);
    Database::Options options;
    options.compressed = compressed;
    if (!database.Save(stream, options)) {
        std::fprintf(stderr, "the benchmark's database could not be saved\n");
        std::exit(1);
    }
    return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// About 16 MB of the kinds of content game data holds: structured records
// with nested structs, strings, enums and references; ad-hoc objects of a
// few named fields; number arrays; and many distinct strings.
Bytes MakeImage()
{
    Database database;
    Object root = database.GetRoot();
    Array kindNames = root.GetOrCreateArray("kindNames", FieldType(serialization::TYPE_CSTRING, 0), 4);
    const char* kinds[] = {"Floor", "Wall", "Plant", "Chair"};
    for (int i = 0; i < 4; ++i)
        kindNames.Set(i, kinds[i]);
    // The enum refers to its names by the array's object index, so the array has to exist first.
    // The enum's own index then goes into the type of Item's "kind" field.
    const int kind = database.CreateEnumWithArray("Kind", kindNames.GetObjectIndex()).GetIndex();

    // Vec3 comes before Item, because the type of Item's "position" field carries this struct's
    // index.
    Struct vec = database.CreateStruct("Vec3");
    for (const char* axis : {"x", "y", "z"})
        vec.AddField(axis, FieldType(serialization::TYPE_FLOAT, 0));
    Struct item = database.CreateStruct("Item");
    item.AddField("id", FieldType(serialization::TYPE_INT32, 0));
    item.AddField("name", FieldType(serialization::TYPE_CSTRING, 0));
    item.AddField("kind", FieldType(serialization::TYPE_ENUM, kind));
    item.AddField("position", FieldType(serialization::TYPE_STRUCT, vec.GetIndex()));
    item.AddField("price", FieldType(serialization::TYPE_FLOAT, 0));
    item.AddField("flags", FieldType(serialization::TYPE_UINT16, 0));
    item.AddField("owner", FieldType(serialization::TYPE_OBJECT, 0));

    // The tables alone hold 1,500 * 1,024 * 4 = 6,144,000 bytes of numbers. The items and records
    // make up the rest with many small objects and strings.
    constexpr int kItems = 100000;
    constexpr int kRecords = 60000;
    constexpr int kTables = 1500;
    constexpr int kTableSize = 1024;
    Array items = root.GetOrCreateArray("items", FieldType(serialization::TYPE_OBJECT, 0), kItems);
    Array records = root.GetOrCreateArray("records", FieldType(serialization::TYPE_OBJECT, 0), kRecords);
    Array tables = root.GetOrCreateArray("tables", FieldType(serialization::TYPE_OBJECT, 0), kTables);
    // The records are made before the items, because each item's "owner" is looked up in this
    // array. The labels repeat after 2,000 records, so each one is used 30 times, while the item
    // names further down are all different.
    for (int i = 0; i < kRecords; ++i) {
        Object record = database.CreateObject();
        record.Set("level", i % 50);
        record.Set("label", ("label_" + std::to_string(i % 2000)).c_str());
        record.Set("score", float(i) * 0.25f);
        record.Set("visited", i % 3 == 0);
        records.Set(i, record);
    }
    for (int i = 0; i < kItems; ++i) {
        Object object = database.CreateObject(item);
        object.Set("id", i);
        object.Set("name", ("item_" + std::to_string(i)).c_str());
        object.Set("kind", i % 4);
        // The nested struct is filled through its own object handle. Item 1234 gets x = 34 and z =
        // 12; y is not set.
        Object position = object.GetObject("position");
        position.Set("x", float(i % 100));
        position.Set("z", float(i / 100));
        object.Set("price", 10.0f + float(i % 37));
        object.Set("flags", i & 0xFF);
        // There are more items than records, so owners wrap around: item 60,000 refers to record 0
        // again, and the first 40,000 records are each shared by two items.
        object.Set("owner", records.GetObject(i % kRecords));
        items.Set(i, object);
    }
    // The largest sum is 1,499 * 7,919 + 1,023 * 104,729 = 119,008,348, which fits an int. The
    // mask keeps the low 20 bits, so every number is below 1,048,576.
    for (int t = 0; t < kTables; ++t) {
        Array table = database.CreateArray(FieldType(serialization::TYPE_INT32, 0), kTableSize);
        for (int i = 0; i < kTableSize; ++i)
            table.Set(i, (t * 7919 + i * 104729) & 0xFFFFF);
        tables.Set(t, table);
    }
    return Save(database, false);
}

// Builds the uncompressed image first, since the compressed image and the file are both derived
// from it. A file that cannot be written ends the process before anything is measured.
void MakeImages(const std::string& folder)
{
    g_Images.m_Uncompressed = MakeImage();
    qf::MemoryInputStream stream(g_Images.m_Uncompressed.data(), uint32_t(g_Images.m_Uncompressed.size()));
    // The compressed image is saved from a database loaded back from the uncompressed bytes, so
    // the content is not generated a second time.
    Database loaded(stream);
    g_Images.m_Compressed = Save(loaded, true);
    g_Images.m_Path = folder + "/image.sbin";
    std::FILE* file = std::fopen(g_Images.m_Path.c_str(), "wb");
    // The result of fclose counts too, since buffered bytes may only be written out there. It is
    // reached only after a complete fwrite.
    if (!file || std::fwrite(g_Images.m_Uncompressed.data(), 1, g_Images.m_Uncompressed.size(), file) !=
                     g_Images.m_Uncompressed.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "cannot write %s\n", g_Images.m_Path.c_str());
        std::exit(1);
    }
}

// Multiplies before the exclusive or, which is the FNV-1 order; FNV-1a does it the other way round
// and gives other values. The product wraps at 32 bits. No bytes give the start value, and a
// single zero byte gives 0x050C5D1F.
uint32_t Fnv1(const uint8_t* bytes, size_t count)
{
    uint32_t hash = 0x811C9DC5u;
    for (size_t i = 0; i < count; ++i)
        hash = (hash * 16777619u) ^ bytes[i];
    return hash;
}

// Called after the timing loop, when the iteration count is final. Every benchmark passes the
// uncompressed size, even those reading the smaller compressed image, so their bytes per second
// can be compared.
void SetBytes(benchmark::State& state, size_t size)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

// The plain work for both "SBIN" loads. DoNotOptimize keeps the compiler from dropping a hash that
// nothing else uses.
void BM_Fnv1Pass(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Fnv1(g_Images.m_Uncompressed.data(), g_Images.m_Uncompressed.size()));
    SetBytes(state, g_Images.m_Uncompressed.size());
}

void BM_LoadSbinFromMemory(benchmark::State& state)
{
    for (auto _ : state) {
        // Each iteration needs a new stream, because the previous load has read through the last
        // one. Destroying the database is part of the measured time as well.
        qf::MemoryInputStream stream(g_Images.m_Uncompressed.data(), uint32_t(g_Images.m_Uncompressed.size()));
        Database database(stream);
        if (!database.IsValid())
            state.SkipWithError("the image does not load");
        benchmark::DoNotOptimize(database.GetObjectCount());
    }
    SetBytes(state, g_Images.m_Uncompressed.size());
}

void BM_LoadSbinMapped(benchmark::State& state)
{
    // The path is put together outside the loop, so only the load through it is timed. The file
    // holds the same bytes as the image in memory, so both loads share one baseline.
    const qf::CString path = qf::CString("@") + g_Images.m_Path.c_str();
    for (auto _ : state) {
        Database database(path);
        if (!database.IsValid())
            state.SkipWithError("the mapped image does not load");
        benchmark::DoNotOptimize(database.GetObjectCount());
    }
    SetBytes(state, g_Images.m_Uncompressed.size());
}

// One gzip member inflated by zlib into a buffer of the right size.
void BM_Inflate(benchmark::State& state)
{
    // Allocated once outside the loop. It must hold the whole result, because a single inflate
    // call with Z_FINISH returns Z_STREAM_END only when all the output fits.
    Bytes output(g_Images.m_Uncompressed.size());
    for (auto _ : state) {
        z_stream stream{};
        // 31 is 15 + 16: the largest window, with a gzip header and trailer expected instead of
        // zlib's own.
        inflateInit2(&stream, 31);
        // The gzip member starts after the image's first four bytes, so the pointer and the length
        // both skip them.
        stream.next_in = g_Images.m_Compressed.data() + 4;
        stream.avail_in = uInt(g_Images.m_Compressed.size() - 4);
        stream.next_out = output.data();
        stream.avail_out = uInt(output.size());
        const int result = inflate(&stream, Z_FINISH);
        inflateEnd(&stream);
        if (result != Z_STREAM_END)
            state.SkipWithError("the member does not inflate");
        benchmark::DoNotOptimize(output.data());
    }
    SetBytes(state, g_Images.m_Uncompressed.size());
}

// Times inflating and building the database together; BM_Inflate measures the first part alone.
void BM_LoadZbin(benchmark::State& state)
{
    for (auto _ : state) {
        qf::MemoryInputStream stream(g_Images.m_Compressed.data(), uint32_t(g_Images.m_Compressed.size()));
        Database database(stream);
        if (!database.IsValid())
            state.SkipWithError("the compressed image does not load");
        benchmark::DoNotOptimize(database.GetObjectCount());
    }
    SetBytes(state, g_Images.m_Uncompressed.size());
}

// UseRealTime bases the iteration count and the rates on wall time instead of CPU time. The ratios
// in main refer to these functions by name, so a rename has to be made there too.
BENCHMARK(BM_Fnv1Pass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadSbinFromMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadSbinMapped)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Inflate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadZbin)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Initialize takes the library's own flags out of the arguments. Whatever is left over is
    // reported as unknown and ends the run before the images are built.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The platform's folders (which the file mapping's "@" path brings up)
    // and the image file live in a folder of this run, removed at the end.
    const std::string folder = zt::bench::MakeRunFolder();
    if (folder.empty())
        return 1;
    // Must come before the benchmarks run, since they read the global images and the file in this
    // folder.
    MakeImages(folder);
    std::printf("image: %zu bytes \"SBIN\", %zu bytes \"ZBIN\"\n", g_Images.m_Uncompressed.size(),
                g_Images.m_Compressed.size());

    // The reporter sees the results during the run, so the ratios can only be printed afterwards.
    // The plain work is named first: 10 ms for it against 12.5 ms for the load gives 0.8, which
    // just meets the goal.
    zt::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Throughput of each load over its plain work's: the plain time over the load's.
    reporter.PrintRatio({"SBIN load / FNV-1 pass throughput", "BM_Fnv1Pass", "BM_LoadSbinFromMemory",
                         zt::bench::AtLeast(0.8)});
    reporter.PrintRatio({"SBIN mapped load / FNV-1 pass throughput", "BM_Fnv1Pass", "BM_LoadSbinMapped",
                         zt::bench::AtLeast(0.8)});
    reporter.PrintRatio({"ZBIN load / inflate throughput", "BM_Inflate", "BM_LoadZbin", zt::bench::AtLeast(0.8)});
    benchmark::Shutdown();

    std::error_code ignored;
    // The error code overload does not throw, so a folder that cannot be removed leaves the exit
    // status at 0.
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
