// How much opening an old save costs: the large town written in the
// version-1 layout (old relationship and building-unlock records, versions
// 1) and listed through the whole migration chain, against listing the same
// town saved at the current version. Prints the ratio with its goal.
#include "savegame/GameDefinitions.h"
#include "LargeTown.h"
#include "savegame/SaveGame.h"

#include "savegame/generic/SafeSaveFile.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Field.h"
#include "qf/serialization/Object.h"
#include "qf/serialization/Struct.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using qf::app::SaveGame;
namespace serialization = qf::serialization;

// Set by main's preparation callback before PrepareMigrationBench reads it to make and mount the
// folders.
std::string g_MigrationFolder;

// Declares `oldName` with the fields of `newName` before its "extra".
serialization::Struct DeclareOldStruct(serialization::Database& database, const char* oldName, const char* newName)
{
    const serialization::Struct extended = database.GetStruct(newName);
    serialization::Struct old = database.CreateStruct(oldName);
    // Fields are copied by name and type in their declared order. Just the one called "extra" is
    // left out, so a field declared after it would still be carried over.
    for (int i = 0; i < extended.GetFieldCount(); ++i) {
        const serialization::Field field = extended.GetField(i);
        if (std::string(field.GetName()) != "extra")
            old.AddField(field.GetName(), field.GetType());
    }
    return old;
}

// Rewrites the town in the version-1 layout: the building unlocks as
// "BuildingUnlock" records, every Zeb related to the next through one shared
// "BilateralRelationship" record, and the versions 1.
bool WriteVersion1Layout(serialization::Database& database)
{
    // The rewrite happens in place in the caller's database, so an image of the current layout has
    // to be taken before this runs.
    serialization::Object root = database.GetRoot();
    root.Set<int32_t>("version", 1);
    root.Set<int32_t>("goal_version", 1);

    const serialization::Struct unlock = DeclareOldStruct(database, "BuildingUnlock", "BuildingUnlock2");
    serialization::Array unlocks = root.GetArray("buildingunlocks");
    for (int i = 0; i < unlocks.Size(); ++i) {
        // Each entry is read before its slot is overwritten with the old record, so the array
        // keeps its length and order. A field that an entry lacks falls back to 0 or an empty
        // symbol.
        const serialization::Object entry = unlocks.GetObject(i);
        serialization::Object old = database.CreateObject(unlock);
        old.Set("buildingid", entry.Get<qf::app::Symbol>("buildingid", qf::app::Symbol()));
        old.Set<int32_t>("unlocked", entry.Get<int32_t>("unlocked", 0));
        old.Set<int32_t>("index", entry.Get<int32_t>("index", 0));
        unlocks.Set(i, old);
    }

    const serialization::Struct bilateral = DeclareOldStruct(database, "BilateralRelationship", "BilateralRelationship2");
    const serialization::Struct relationship = database.GetStruct("Relationship");
    const serialization::Array zebs = root.GetArray("zebs");
    // The "Relationship" struct has to be declared in the database already, because its index
    // gives the element type of any "relationships" array made below.
    if (!relationship.IsValid())
        return false;
    // Stepping by two makes separate pairs, and the test on i + 1 keeps both sides in range. Five
    // Zebs give the pairs (0, 1) and (2, 3), and the fifth gets no relationship.
    for (int i = 0; i + 1 < zebs.Size(); i += 2) {
        serialization::Object shared = database.CreateObject(bilateral);
        shared.Set("state", qf::app::Symbol("RELATIONSHIP_FRIENDS"));
        shared.Set<float>("friendship_level", 40.0f);
        for (int side = 0; side < 2; ++side) {
            serialization::Object zeb = zebs.GetObject(i + side);
            serialization::Array relationships = zeb.GetOrCreateArray(
                "relationships", serialization::FieldType(serialization::TYPE_STRUCT, relationship.GetIndex()), 0);
            if (!relationships.IsValid())
                return false;
            // Relationships the Zeb already has stay as they are: the array grows by one and the
            // new last element is filled in.
            relationships.Resize(relationships.Size() + 1);
            serialization::Object element = relationships.GetObject(relationships.Size() - 1);
            // i + 1 - side picks the other half of the pair: side 0 targets Zeb i + 1 and side 1
            // targets Zeb i.
            element.Set("target", zebs.GetObject(i + 1 - side).Get<qf::app::Symbol>("zebid", qf::app::Symbol()));
            // Both elements refer to the same record, which is what makes the state and friendship
            // level common to the two Zebs in this layout.
            element.Set("bilateral", shared);
        }
    }
    return true;
}

std::vector<uint8_t> g_Version1Image;
// Both images come from one database, this one before WriteVersion1Layout changes it and the other
// after, so the two benchmarks list the same town.
std::vector<uint8_t> g_CurrentImage;

// Serialises the database into memory, uncompressed, and copies the bytes out because the buffer
// ends with this function. On failure `image` keeps its old contents.
bool ImageOf(serialization::Database& database, std::vector<uint8_t>& image)
{
    qf::MemoryBuffer buffer;
    qf::MemoryBufferStream stream(buffer);
    serialization::Database::Options options;
    options.compressed = false;
    if (!database.Save(stream, options))
        return false;
    image.assign(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    return true;
}

// Writes the image as the newest generation of the save file.
bool WriteGeneration(const std::vector<uint8_t>& image)
{
    std::unique_ptr<qf::app::generic::SafeSaveFile::OutputStream> writer = SaveGame::GetSafeSaveFile().StartWrite();
    if (!writer)
        return false;
    // The stream takes and returns an int length, so the image must be smaller than 2 GB.
    const bool written = writer->Write(image.data(), int(image.size())) == int(image.size());
    writer->Close();
    // The error state is read after Close, so that a failure while closing also counts.
    return written && !writer->HadError();
}

void ListRepeatedly(benchmark::State& state, const std::vector<uint8_t>& image)
{
    // The generation is written before the timed loop, so its cost is not measured. Writing it on
    // each call also makes either benchmark work alone or in any order, since the library may call
    // a benchmark function several times while it settles the iteration count.
    if (!WriteGeneration(image)) {
        state.SkipWithError("the generation was not written");
        return;
    }
    for (auto _ : state) {
        const SaveGame::SaveGameList list = SaveGame::LoadSaveGames();
        // The version test shows that the old town really went through the migration and was not
        // merely found. The size is tested first because front() needs a non-empty list.
        if (list.size() != 1 || list.front()->GetCurrentSaveVersion() != SaveGame::kCurrentSaveVersion)
            state.SkipWithError("the save was not listed at the current version");
        benchmark::DoNotOptimize(list.data());
    }
}

void BM_ListVersion1Town(benchmark::State& state)
{
    ListRepeatedly(state, g_Version1Image);
}

void BM_ListCurrentTown(benchmark::State& state)
{
    ListRepeatedly(state, g_CurrentImage);
}

BENCHMARK(BM_ListVersion1Town)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ListCurrentTown)->Unit(benchmark::kMillisecond)->UseRealTime();

bool PrepareMigrationBench()
{
    for (const char* sub : { "savegames", "tmp" })
        std::filesystem::create_directories(g_MigrationFolder + "/" + sub);
    auto posix = std::make_shared<qf::PosixFileSystem>();
    qf::VFS* vfs = qf::VFS::GetVFS();
    vfs->Mount(posix, ZT_PUBLISHED_CONTENT_DIR, "/published");
    vfs->Mount(posix, qf::CString((g_MigrationFolder + "/savegames").c_str()), "/savegames");
    vfs->Mount(posix, qf::CString((g_MigrationFolder + "/tmp").c_str()), "/tmp");
    qf::app::CreateGameDefinitions();
    if (!SaveGame::ReopenSafeSaveFile())
        return false;

    // The game lives just for this function. The town is never saved through it: it reaches the
    // disk as one of the two images, through WriteGeneration.
    SaveGame game;
    if (!game.IsLoaded() || !zt::BuildLargeTown(game.GetDatabase()) || !ImageOf(game.GetDatabase(), g_CurrentImage)) {
        std::fprintf(stderr, "the large town was not built\n");
        return false;
    }
    // This must follow the ImageOf call above, or both images would hold the version-1 layout and
    // the ratio would compare the old town with itself.
    if (!WriteVersion1Layout(game.GetDatabase())) {
        std::fprintf(stderr, "the version-1 layout was not written\n");
        return false;
    }
    return ImageOf(game.GetDatabase(), g_Version1Image);
}

} // namespace

int main(int argc, char** argv)
{
    // The names in the ratio must match the benchmark functions' names, as the times are looked up
    // by them. The last callback has nothing to release, because the preparation leaves just a
    // path and two byte vectors behind.
    return zt::bench::RunPreparedBenchmarks(
        argc, argv,
        [](const std::string& folder) {
            g_MigrationFolder = folder;
            if (!PrepareMigrationBench())
                return false;
            std::printf("large town: %zu bytes at version 1, %zu at the current version\n", g_Version1Image.size(),
                        g_CurrentImage.size());
            return true;
        },
        "the large town could not be written in both layouts",
        { { "listing the version-1 town / listing the current town", "BM_ListVersion1Town", "BM_ListCurrentTown",
            zt::bench::AtMost(2) } },
        [] {});
}
