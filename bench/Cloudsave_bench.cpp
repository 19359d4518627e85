// How fast the cloud save prepares an upload and how little the online
// screens' per-frame watch of an action costs. Preparing the upload of a
// 2 MiB save (opening the newest generation of the crash-safe save file and
// its MD5 over 4,096-byte reads) is measured against one MD5 pass over the
// same file read whole; the snapshot the online screens take every frame,
// with an action running, against reading the same four fields of the
// action directly. Prints the ratios at the end with their goals.
#include "network/OnlineAction.h"
#include "network/live/LiveOnlineManager.h"
#include "network/ui/OnlineUISnapshot.h"
#include "savegame/generic/SafeSaveFile.h"

#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "VNCrypto/MD5.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using qf::app::generic::SafeSaveFile;

constexpr size_t kSaveBytes = size_t(2) << 20;

std::string g_Folder;
std::unique_ptr<SafeSaveFile> g_File;
std::string g_NewestPath;
std::unique_ptr<qf::app::LiveOnlineManager> g_Manager;
qf::Ref<qf::app::OnlineAction> g_Action;

// Stays running: the manager's current action while the snapshots are taken.
class RunningAction final : public qf::app::OnlineAction {
public:
    RunningAction() : OnlineAction(qf::app::OnlineAction_Type_CheckSave, qf::app::OnlineAction_LoginType_Facebook) {}
    void Run() override {}
    void Retry() override {}
};

// A save of at least 2 MiB as the newest generation: a database whose root
// holds an array of distinct numbers, written uncompressed.
bool WriteNewestGeneration()
{
    qf::serialization::Database database;
    const int count = int(kSaveBytes / sizeof(int32_t));
    qf::serialization::Array numbers =
        database.GetRoot().GetOrCreateArray("numbers", qf::serialization::FieldType::FromCType<int>(), count);
    int written = 0;
    uint8_t* elements = numbers.GetElementsForWrite(written);
    if (!elements || written != count)
        return false;
    for (int index = 0; index < count; ++index) {
        const uint32_t value = uint32_t(index) * 2654435761u;
        std::memcpy(elements + size_t(index) * size_t(numbers.GetStride()), &value, sizeof(value));
    }
    std::unique_ptr<SafeSaveFile::OutputStream> stream = g_File->StartWrite();
    if (!stream)
        return false;
    qf::serialization::Database::Options options;
    options.compressed = false;
    const bool saved = database.Save(*stream, options);
    stream.reset();
    g_NewestPath = g_Folder + "/savegames/savegame.ssf/content/" + std::to_string(g_File->GetCurrentGeneration());
    return saved && g_File->GetCurrentGeneration() >= 0;
}

// What the upload does before its first request: the newest generation
// through the save file, its MD5 in 4,096-byte reads, rewound.
void BM_PrepareUpload(benchmark::State& state)
{
    for (auto _ : state) {
        std::unique_ptr<SafeSaveFile::InputStream> stream = g_File->StartRead();
        if (!stream) {
            state.SkipWithError("the newest generation did not open");
            break;
        }
        const qf::CString md5 = stream->GetMD5();
        benchmark::DoNotOptimize(md5.c_str());
    }
}

// The same file read whole with read(2) and hashed in one MD5 pass.
void BM_WholeFileMD5(benchmark::State& state)
{
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        const int descriptor = open(g_NewestPath.c_str(), O_RDONLY);
        const off_t size = descriptor >= 0 ? lseek(descriptor, 0, SEEK_END) : -1;
        bytes.resize(size > 0 ? size_t(size) : 0);
        const bool read = size > 0 && pread(descriptor, bytes.data(), bytes.size(), 0) == ssize_t(size);
        if (descriptor >= 0)
            close(descriptor);
        if (!read) {
            state.SkipWithError("the generation could not be read");
            break;
        }
        VN::Crypto::MD5::MD5_CTX context;
        VN::Crypto::MD5::MD5Init(&context);
        VN::Crypto::MD5::MD5Update(&context, bytes.data(), bytes.size());
        uint8_t digest[16];
        VN::Crypto::MD5::MD5Final(&context, digest);
        benchmark::DoNotOptimize(digest);
    }
}

void BM_OnlineUISnapshot(benchmark::State& state)
{
    for (auto _ : state) {
        qf::app::OnlineUISnapshot snapshot = qf::app::TakeOnlineUISnapshot();
        benchmark::DoNotOptimize(&snapshot);
    }
}

// The installed manager's current action and its four fields, read in place.
void BM_ActionFieldsDirect(benchmark::State& state)
{
    for (auto _ : state) {
        qf::app::LiveOnlineManager* manager = qf::app::LiveOnlineManager::GetInstalled();
        const qf::app::OnlineAction* action = manager ? manager->GetAction().get() : nullptr;
        if (!action) {
            state.SkipWithError("no action runs");
            break;
        }
        bool notHalted = action->GetState() != qf::app::OnlineAction_State_Halted;
        int result = action->GetResult();
        int error = action->GetError();
        int mode = action->GetInteractionMode();
        benchmark::DoNotOptimize(notHalted);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(error);
        benchmark::DoNotOptimize(mode);
    }
}

BENCHMARK(BM_PrepareUpload);
BENCHMARK(BM_WholeFileMD5);
BENCHMARK(BM_OnlineUISnapshot);
BENCHMARK(BM_ActionFieldsDirect);

bool Prepare(const std::string& folder)
{
    g_Folder = folder;
    auto posix = std::make_shared<qf::PosixFileSystem>();
    std::error_code ignored;
    std::filesystem::create_directories(folder + "/savegames", ignored);
    qf::VFS::GetVFS()->Mount(posix, qf::CString((folder + "/savegames").c_str()), "/savegames");
    g_File = std::make_unique<SafeSaveFile>(qf::CString("/savegames/savegame.ssf"));
    if (!WriteNewestGeneration())
        return false;
    g_Manager = std::make_unique<qf::app::LiveOnlineManager>();
    g_Action = new RunningAction();
    g_Manager->RunAction(g_Action, {}, qf::app::OnlineAction_Interactive);
    if (g_Manager->GetAction().get() != g_Action.get())
        return false;
    std::printf("save: %lld bytes\n", static_cast<long long>(std::filesystem::file_size(g_NewestPath, ignored)));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    return zt::bench::RunPreparedBenchmarks(
        argc, argv, Prepare, "the save or the running action could not be prepared",
        {{"upload preparation / one MD5 pass over the file read whole", "BM_PrepareUpload", "BM_WholeFileMD5",
          zt::bench::AtMost(1.3)},
         {"online UI snapshot / the four action fields read directly", "BM_OnlineUISnapshot",
          "BM_ActionFieldsDirect", zt::bench::AtMost(2.0)}},
        [] {
            g_Action.reset();
            g_Manager.reset();
            g_File.reset();
        });
}
