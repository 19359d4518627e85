// SoundManager::Update with 32 one-shot sounds of which 8 finished since the
// last update, over the mixing event system, against erasing 8 of 32 from a
// plain vector. The finished voices end outside the timing, as the audio
// device's thread ends them, and the 8 are played again outside it too.
#include "BenchSupport.h"

#include "qf/Platform.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/sound/SoundManager.h"
#include "qf/sound/kit/EventSystem.h"
#include "qf/sound/kit/KitMemory.h"
#include "qf/sound/kit/Mixer.h"
#include "qf/sound/kit/Output.h"
#include "qf/sound/kit/ProjectFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace kit = qf::sound::kit;
using Vectormath::Aos::Vector3;

// Mixes only when the bench says, never inside the update.
class HeldOutput final : public kit::Output {
public:
    // Start hands the mixer out through this address and Stop clears it, so the variable it points
    // to must outlive the output.
    explicit HeldOutput(kit::Mixer** mixer) : m_Mixer(mixer) {}
    kit::Result Start(kit::Mixer& mixer) override
    {
        *m_Mixer = &mixer;
        return kit::kOK;
    }
    void Stop() override { *m_Mixer = nullptr; }
    void Update() override {}
    const char* GetName() const override { return "held"; }

private:
    kit::Mixer** m_Mixer;
};

// A file that can't be opened is left unwritten and nothing is reported; an existing one is
// truncated first.
void WriteWhole(const std::string& path, const std::string& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

// Builds a mono 16-bit PCM file at 48000 Hz: 44 header bytes, then two bytes a frame. WavOf(1) is
// 46 bytes long.
std::string WavOf(int frames)
{
    std::string out = "RIFF";
    // Little-endian, as RIFF wants it: put(48000, 4) appends 80 BB 00 00 in hex.
    auto put = [&out](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(char((value >> (8 * i)) & 0xff));
    };
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36.
    put(36 + uint32_t(frames) * 2, 4);
    out += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(48000, 4);
    // Bytes a second: 48000 frames of 2 bytes. The frame size and the bits a sample follow.
    put(96000, 4);
    put(2, 2);
    put(16, 2);
    out += "data";
    put(uint32_t(frames) * 2, 4);
    out.append(size_t(frames) * 2, '\x01');
    return out;
}

void BM_SoundManagerUpdate32OneShots8Finishing(benchmark::State& state)
{
    // A writable array, since mkdtemp replaces the X's in place; `made` points into it.
    char pattern[] = "/tmp/zt-sound-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string folder = made;
    // One frame long, so mixing a single frame reaches its end.
    WriteWhole(folder + "/short.wav", WavOf(1));
    WriteWhole(folder + "/long.wav", WavOf(48000));
    kit::ProjectData project;
    project.m_Categories = { { "sfx", 1.0f } };
    project.m_Events = { { "sound/short", 0, 1.0f, false, { "short.wav" } },
                         { "sound/long", 0, 1.0f, true, { "long.wav" } } };
    const std::vector<uint8_t> bytes = kit::WriteProjectFile(project);
    WriteWhole(folder + "/bench.fev", std::string(bytes.begin(), bytes.end()));
    qf::VFS::GetVFS()->Mount(qf::Platform::GetFileSystem(), folder.c_str(), "/soundbench");

    kit::Mixer* mixer = nullptr;
    // The lambda holds a reference to the local `mixer`, so the factory has to be replaced before
    // this function returns.
    kit::SetEventSystemFactory(
        [&mixer] { return kit::CreateMixingEventSystem(std::make_unique<HeldOutput>(&mixer)); });
    {
        // The inner scope destroys the manager while `mixer` still exists and before the folder it
        // loaded from is removed.
        qf::sound::SoundManager manager;
        manager.Initialize(0, 64);
        manager.LoadEventProject("/soundbench/bench.fev");
        const Vector3 zero(0.0f);
        // These 24 stay for the whole run; with the 8 short ones each update sees 32.
        for (int i = 0; i < 24; ++i)
            manager.PlaySound("sound/long", 1.0f, zero, zero, zero);
        // Room for the one stereo frame mixed each iteration.
        int16_t scratch[2];
        for (auto _ : state) {
            state.PauseTiming();
            for (int i = 0; i < 8; ++i)
                manager.PlaySound("sound/short", 1.0f, zero, zero, zero);
            mixer->Mix(scratch, 1); // the 8 short ones end here
            state.ResumeTiming();
            manager.Update(qf::Timestep(16));
        }
        // Had any short sound outlived its update, the count would be above 24 and the timing
        // would not be of 8 removals.
        if (manager.GetOneShotSoundCount() != 24)
            state.SkipWithError("the finished sounds did not go");
    }
    kit::SetEventSystemFactory({});
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SoundManagerUpdate32OneShots8Finishing);

void BM_PlainVectorErase8Of32(benchmark::State& state)
{
    struct Entry {
        std::shared_ptr<int> m_Sound;
        bool m_Finished = false;
    };
    std::vector<Entry> entries;
    // The unfinished entries stay in front and the finished ones are pushed behind them, so
    // remove_if has nothing to shift; the cost is the scan and freeing 8 ints.
    for (int i = 0; i < 24; ++i)
        entries.push_back({ std::make_shared<int>(i), false });
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 8; ++i)
            entries.push_back({ std::make_shared<int>(i), true });
        state.ResumeTiming();
        entries.erase(std::remove_if(entries.begin(), entries.end(), [](const Entry& e) { return e.m_Finished; }),
                      entries.end());
        benchmark::DoNotOptimize(entries.data());
    }
}
BENCHMARK(BM_PlainVectorErase8Of32);

// The two strings repeat the names BENCHMARK registers, so renaming either function means changing
// them here too.
const zt::bench::RegisterRatio kUpdateRatio(
    "SoundManager::Update with 32 one-shots, 8 finishing, over erasing 8 of 32 from a plain vector",
    "BM_SoundManagerUpdate32OneShots8Finishing", "BM_PlainVectorErase8Of32", zt::bench::AtMost(2.0));

} // namespace
