// The game's sound managers: GameSoundManager::PlaySound of a symbol whose
// event path is kept against a map look-up of a prebuilt path and the same
// play on the engine, over the mixing event system with a silent output whose
// clock the bench moves (the played sounds end outside the timing); and
// AmbientSoundManager::Update over 40 entries on an unchanged minute against
// reading the scene's three values it follows.
#include "BenchSupport.h"

#include "RecordingSceneGame.h"
#include "TestAppEngine.h"
#include "qf/Platform.h"
#include "qf/String.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "qf/sound/SoundManager.h"
#include "qf/sound/kit/EventSystem.h"
#include "qf/sound/kit/KitMemory.h"
#include "qf/sound/kit/Output.h"
#include "qf/sound/kit/ProjectFile.h"
#include "qf/sound/kit/WavTestSupport.h"
#include "sound/AmbientSoundManager.h"
#include "sound/GameSoundManager.h"
#include "symbols/ZebSymbol.h"
#include "vectormath/Point3.h"
#include "vectormath/Vector3.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

namespace kit = qf::sound::kit;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

// Plays between two engine updates, after which the bench lets the sounds end.
constexpr int kPlaysPerUpdate = 32;

class BenchGameSounds final : public qf::app::sound::GameSoundManager {
public:
    explicit BenchGameSounds(qf::sound::SoundManager* engine) : GameSoundManager(engine) {}
};

void SoundGameWriteFile(const std::string& path, const std::string& bytes)
{
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

// A folder of its own under /tmp, removed with it; empty when none could be made.
struct SoundGameBenchFolder {
    SoundGameBenchFolder()
    {
        char pattern[] = "/tmp/zt-soundgame-bench-XXXXXX";
        if (const char* made = mkdtemp(pattern))
            m_Path = made;
    }
    ~SoundGameBenchFolder()
    {
        if (!m_Path.empty())
            std::filesystem::remove_all(m_Path);
    }
    SoundGameBenchFolder(const SoundGameBenchFolder&) = delete;
    SoundGameBenchFolder& operator=(const SoundGameBenchFolder&) = delete;

    std::string m_Path;
};

// The engine over the mixing event system with a silent output on the
// bench's clock, the game's sound project holding one short effect, and the
// game's sound effects loaded over it. Gone in the reverse order.
class SoundBenchWorld {
public:
    SoundBenchWorld()
    {
        if (m_Folder.empty())
            return;
        SoundGameWriteFile(m_Folder + "/buy.wav", zt::MakeWav(zt::Ramp(480), 1, 48000));
        kit::ProjectData project;
        project.m_Categories = {{"sfx", 1.0f}};
        project.m_Events = {{"sound/ui/generic/buyitem", 0, 1.0f, false, {"buy.wav"}}};
        const std::vector<uint8_t> bytes = kit::WriteProjectFile(project);
        SoundGameWriteFile(m_Folder + "/sound.fev", std::string(bytes.begin(), bytes.end()));
        qf::VFS::GetVFS()->Mount(qf::Platform::GetFileSystem(), m_Folder.c_str(), "/published/sound");
        kit::SetEventSystemFactory([this] {
            return kit::CreateMixingEventSystem(kit::CreateSilentOutput([this] { return m_Now; }));
        });
        m_Engine = std::make_unique<qf::sound::SoundManager>();
        m_Engine->Initialize(0, 2 * kPlaysPerUpdate);
        m_Sounds = std::make_unique<BenchGameSounds>(m_Engine.get());
        m_Sounds->Load();
    }
    ~SoundBenchWorld()
    {
        m_Sounds.reset();
        m_Engine.reset();
        kit::SetEventSystemFactory({});
    }
    bool IsReady() const { return m_Sounds && m_Sounds->IsLoaded(); }
    // A tenth of a second passes: what was played ends and goes.
    void LetSoundsEnd()
    {
        m_Now += 100000;
        m_Engine->Update(qf::Timestep(100));
        m_Engine->Update(qf::Timestep(0));
    }

    SoundGameBenchFolder m_Where;
    const std::string& m_Folder = m_Where.m_Path;
    int64_t m_Now = 0;
    std::unique_ptr<qf::sound::SoundManager> m_Engine;
    std::unique_ptr<BenchGameSounds> m_Sounds;
};

void BM_GameSoundManagerPlaySoundCachedSymbol(benchmark::State& state)
{
    SoundBenchWorld world;
    if (!world.IsReady()) {
        state.SkipWithError("the sound project did not load");
        return;
    }
    const qf::app::Symbol buy("SOUND_UI_GENERIC_BUYITEM");
    const Point3 where(1.0f, 0.0f, 2.0f);
    world.m_Sounds->PlaySound(buy, where); // the path is made here, once
    int plays = 0;
    for (auto _ : state) {
        world.m_Sounds->PlaySound(buy, where);
        if (++plays == kPlaysPerUpdate) {
            state.PauseTiming();
            world.LetSoundsEnd();
            plays = 0;
            state.ResumeTiming();
        }
    }
    if (world.m_Engine->GetOneShotSoundCount() > size_t(kPlaysPerUpdate))
        state.SkipWithError("the played sounds did not end");
}
BENCHMARK(BM_GameSoundManagerPlaySoundCachedSymbol);

void BM_PrebuiltPathLookupAndEnginePlay(benchmark::State& state)
{
    SoundBenchWorld world;
    if (!world.IsReady()) {
        state.SkipWithError("the sound project did not load");
        return;
    }
    const qf::app::Symbol buy("SOUND_UI_GENERIC_BUYITEM");
    std::unordered_map<qf::app::Symbol, qf::CString> paths;
    paths.emplace(buy, qf::CString("sound/ui/generic/buyitem"));
    const Vector3 where(1.0f, 0.0f, 2.0f);
    const Vector3 still(0.0f, 0.0f, 0.0f);
    const Vector3 up(0.0f, 1.0f, 0.0f);
    int plays = 0;
    for (auto _ : state) {
        const auto found = paths.find(buy);
        world.m_Engine->PlaySound(found->second.c_str(), 1.0f, where, still, up);
        if (++plays == kPlaysPerUpdate) {
            state.PauseTiming();
            world.LetSoundsEnd();
            plays = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_PrebuiltPathLookupAndEnginePlay);

const zt::bench::RegisterRatio kPlaySoundRatio(
    "GameSoundManager::PlaySound of a kept symbol over a prebuilt path's look-up and the same play",
    "BM_GameSoundManagerPlaySoundCachedSymbol", "BM_PrebuiltPathLookupAndEnginePlay", zt::bench::AtMost(1.5));

// ---- Ambient sounds ----

class BenchAmbience final : public qf::app::sound::AmbientSoundManager {};

// A town scene at noon with 15 people, and a table of 40 entries: town,
// lake and home entries by day and by night, loops and repeats, of which 4
// repeats and 4 loops apply. The repeats' intervals are far longer than
// any run, so nothing comes due.
class AmbientBenchWorld {
public:
    AmbientBenchWorld()
    {
        if (m_Folder.empty())
            return;
        qf::VFS::GetVFS()->Mount(qf::Platform::GetFileSystem(), m_Folder.c_str(), "/ambientbench");
        qf::serialization::Database database;
        qf::serialization::Array entries = database.GetRoot().GetOrCreateArray(
            "ambientsounds", qf::serialization::FieldType(qf::serialization::TYPE_OBJECT, 0), 40);
        // The first 8 are the town's by day; the others the lake's and the
        // homes', by day and by night.
        const char* const places[] = {"LAKE", "HOME"};
        for (int index = 0; index < 40; ++index) {
            qf::serialization::Object entry = entries.GetOrCreateObject(index);
            const bool repeats = index % 2 == 1;
            const bool day = index < 8 || index % 4 < 2;
            entry.Set("soundid", qf::app::Symbol(("SOUND_AMBIENT_BENCH_" + std::to_string(index)).c_str()));
            entry.Set("location", qf::app::Symbol(index < 8 ? "TOWN" : places[index % 2]));
            entry.Set<int32_t>("start_time", day ? 360 : 1260);
            entry.Set<int32_t>("end_time", day ? 1260 : 300);
            entry.Set<int32_t>("frequency_min_time", repeats ? 1000000 : 0);
            entry.Set<int32_t>("frequency_max_time", repeats ? 2000000 : 0);
            entry.Set<int32_t>("zebs_min", 0);
            entry.Set<int32_t>("zebs_max", 100);
        }
        database.Save(qf::CString("/ambientbench/ambient_sounds.sb"));
        m_Ambience.Load("/ambientbench/ambient_sounds.sb");
        m_Scene.m_HouseID = qf::app::Symbol("TOWN");
        m_Scene.m_GameTime = 720;
        m_Scene.m_TownmapZebCount = 15;
        m_App.SetSceneGame(&m_Scene);
        m_Ambience.Update(qf::Timestep(16));
    }
    SoundGameBenchFolder m_Where;
    const std::string& m_Folder = m_Where.m_Path;
    qf::app::TestAppEngine m_App;
    qf::app::RecordingSceneGame m_Scene;
    BenchAmbience m_Ambience;
};

void BM_AmbientUpdate40EntriesUnchangedMinute(benchmark::State& state)
{
    AmbientBenchWorld world;
    if (world.m_Ambience.GetSounds().size() != 40 || world.m_Ambience.GetTimers().size() != 4) {
        state.SkipWithError("the ambient table did not load as built");
        return;
    }
    const qf::Timestep frame(16);
    for (auto _ : state)
        world.m_Ambience.Update(frame);
    benchmark::DoNotOptimize(world.m_Ambience.GetTimers().size());
}
BENCHMARK(BM_AmbientUpdate40EntriesUnchangedMinute);

void BM_ReadTheScenesPlaceMinuteAndPopulation(benchmark::State& state)
{
    AmbientBenchWorld world;
    for (auto _ : state) {
        const qf::app::IAppEngine* engine = qf::app::IAppEngine::GetCanvas();
        const qf::app::ISceneGame* scene = engine ? engine->GetSceneGame() : nullptr;
        qf::app::Symbol place = scene->GetHouseID();
        int minute = scene->GetGameTime();
        int population = scene->GetTownmapZebCount();
        benchmark::DoNotOptimize(place);
        benchmark::DoNotOptimize(minute);
        benchmark::DoNotOptimize(population);
    }
}
BENCHMARK(BM_ReadTheScenesPlaceMinuteAndPopulation);

const zt::bench::RegisterRatio kAmbientRatio(
    "AmbientSoundManager::Update of 40 entries on an unchanged minute over reading the scene's three values",
    "BM_AmbientUpdate40EntriesUnchangedMinute", "BM_ReadTheScenesPlaceMinuteAndPopulation", zt::bench::AtMost(2.0));

} // namespace
