// How fast the save game saves and lists a large town, against the least
// work each must do. Saving (re-keying, the crash-safe write with its syncs,
// the marker and the purge) is measured against writing the same image bytes
// raw and against the plain database save with the same syncs; listing
// (scan, load, clone, initialisation) against reading the bytes raw and a
// plain database load; the save file's check of two generations when it is
// built against two plain loads. Prints the ratios at the end, each with its
// goal where it has one.
#include "LargeTown.h"
#include "savegame/SaveGame.h"

#include "savegame/generic/SafeSaveFile.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/IFileSystem.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/VFS.h"
#include "qf/serialization/Database.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using qf::app::SaveGame;

std::string g_Folder;
std::shared_ptr<SaveGame> g_Game;
// The large town's image as the save writes it, uncompressed.
std::vector<uint8_t> g_Image;

std::string SaveBenchPath(const char* name)
{
    return g_Folder + "/plain/" + name;
}

bool SyncSaveBenchPath(const std::string& path)
{
    const int descriptor = open(path.c_str(), O_RDONLY);
    if (descriptor < 0)
        return false;
    const bool synced = fsync(descriptor) == 0;
    close(descriptor);
    return synced;
}

void BM_SaveGameSave(benchmark::State& state)
{
    for (auto _ : state) {
        if (!g_Game->Save())
            state.SkipWithError("the save failed");
    }
}

// The image's bytes with write(2), then fsync of the file and its folder.
void BM_RawWrite(benchmark::State& state)
{
    const std::string path = SaveBenchPath("raw.sb");
    for (auto _ : state) {
        const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const bool written = descriptor >= 0 && write(descriptor, g_Image.data(), g_Image.size()) == ssize_t(g_Image.size());
        const bool synced = descriptor >= 0 && fsync(descriptor) == 0;
        if (descriptor >= 0)
            close(descriptor);
        if (!written || !synced || !SyncSaveBenchPath(g_Folder + "/plain"))
            state.SkipWithError("the raw write failed");
    }
}

// The database's own save to one plain file, with the same syncs as the
// save: the file, its folder and a second folder (the save syncs its content
// file, the content folder and the folder of the markers).
void BM_DatabaseSavePlain(benchmark::State& state)
{
    const qf::CString path("/bench/plain/database.sb");
    qf::serialization::Database& database = g_Game->GetDatabase();
    qf::serialization::Database::Options options;
    options.compressed = false;
    for (auto _ : state) {
        bool saved = false;
        if (std::unique_ptr<qf::IOutputStream> stream = qf::VFS::GetVFS()->OpenOutputStream(path)) {
            saved = database.Save(*stream, options);
            stream->Close();
            saved = saved && !stream->HadError();
        }
        if (!saved || !qf::VFS::GetVFS()->Sync(path) || !qf::VFS::GetVFS()->Sync("/bench/plain") ||
            !qf::VFS::GetVFS()->Sync("/bench"))
            state.SkipWithError("the plain save failed");
    }
}

void BM_LoadSaveGames(benchmark::State& state)
{
    for (auto _ : state) {
        const SaveGame::SaveGameList list = SaveGame::LoadSaveGames();
        if (list.size() != 1)
            state.SkipWithError("the save was not listed");
        benchmark::DoNotOptimize(list.data());
    }
}

void BM_RawRead(benchmark::State& state)
{
    const std::string path = SaveBenchPath("raw.sb");
    std::vector<uint8_t> bytes(g_Image.size());
    for (auto _ : state) {
        const int descriptor = open(path.c_str(), O_RDONLY);
        const bool read = descriptor >= 0 && ::read(descriptor, bytes.data(), bytes.size()) == ssize_t(bytes.size());
        if (descriptor >= 0)
            close(descriptor);
        if (!read)
            state.SkipWithError("the raw read failed");
        benchmark::DoNotOptimize(bytes.data());
    }
}

void BM_DatabaseLoadPlain(benchmark::State& state)
{
    for (auto _ : state) {
        qf::serialization::Database database(qf::CString("/bench/plain/database.sb"));
        if (!database.IsValid())
            state.SkipWithError("the plain load failed");
    }
}

// Building the save file checks that every marked generation loads.
void BM_SafeSaveFileCheck(benchmark::State& state)
{
    for (auto _ : state) {
        qf::app::generic::SafeSaveFile file(qf::CString("/savegames/savegame.ssf"));
        benchmark::DoNotOptimize(&file);
    }
}

void BM_TwoPlainLoads(benchmark::State& state)
{
    for (auto _ : state) {
        for (int round = 0; round < 2; ++round) {
            qf::serialization::Database database(qf::CString("/bench/plain/database.sb"));
            if (!database.IsValid())
                state.SkipWithError("the plain load failed");
        }
    }
}

BENCHMARK(BM_SaveGameSave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DatabaseSavePlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadSaveGames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DatabaseLoadPlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SafeSaveFileCheck)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TwoPlainLoads)->Unit(benchmark::kMillisecond)->UseRealTime();

// The large town, saved twice so that the save file holds two generations,
// and the plain copies the baselines read.
bool PrepareSaveBench()
{
    for (const char* sub : {"savegames", "tmp", "plain"})
        std::filesystem::create_directories(g_Folder + "/" + sub);
    auto posix = std::make_shared<qf::PosixFileSystem>();
    qf::VFS* vfs = qf::VFS::GetVFS();
    vfs->Mount(posix, ZT_PUBLISHED_CONTENT_DIR, "/published");
    vfs->Mount(posix, qf::CString((g_Folder + "/savegames").c_str()), "/savegames");
    vfs->Mount(posix, qf::CString((g_Folder + "/tmp").c_str()), "/tmp");
    vfs->Mount(posix, qf::CString(g_Folder.c_str()), "/bench");
    if (!SaveGame::ReopenSafeSaveFile())
        return false;
    g_Game = std::make_shared<SaveGame>();
    if (!g_Game->IsLoaded() || !zt::BuildLargeTown(g_Game->GetDatabase()) || !g_Game->Save() || !g_Game->Save())
        return false;
    qf::MemoryBuffer buffer;
    qf::MemoryBufferStream stream(buffer);
    qf::serialization::Database::Options options;
    options.compressed = false;
    if (!g_Game->GetDatabase().Save(stream, options))
        return false;
    g_Image.assign(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    FILE* raw = std::fopen(SaveBenchPath("raw.sb").c_str(), "wb");
    FILE* plain = std::fopen(SaveBenchPath("database.sb").c_str(), "wb");
    const bool written = raw && plain && std::fwrite(g_Image.data(), 1, g_Image.size(), raw) == g_Image.size() &&
                         std::fwrite(g_Image.data(), 1, g_Image.size(), plain) == g_Image.size();
    if (raw)
        std::fclose(raw);
    if (plain)
        std::fclose(plain);
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    return zt::bench::RunPreparedBenchmarks(
        argc, argv,
        [](const std::string& folder) {
            g_Folder = folder;
            if (!PrepareSaveBench())
                return false;
            std::printf("large town: %zu bytes\n", g_Image.size());
            return true;
        },
        "the large town could not be made and saved",
        {{"save / raw write of its bytes", "BM_SaveGameSave", "BM_RawWrite",
          zt::bench::ReportedOnly("the disk's floor; the save's goal is against the plain database save")},
         {"save / plain database save with the same syncs", "BM_SaveGameSave", "BM_DatabaseSavePlain",
          zt::bench::AtMost(1.25)},
         {"listing / raw read of its bytes", "BM_LoadSaveGames", "BM_RawRead",
          zt::bench::ReportedOnly("the disk's floor; the listing's goal is against the plain database load")},
         {"listing / plain database load", "BM_LoadSaveGames", "BM_DatabaseLoadPlain", zt::bench::AtMost(2.5)},
         {"check of two generations / two plain loads", "BM_SafeSaveFileCheck", "BM_TwoPlainLoads",
          zt::bench::AtMost(1.1)}},
        [] { g_Game.reset(); });
}
