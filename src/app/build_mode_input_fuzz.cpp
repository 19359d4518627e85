// Feeds fuzzed build-mode input to a placement state on the furnished test
// lot: pointer gestures, the arc tool's buttons, undos, suspensions and
// frames, as the placing tests' property run makes them, with the input's
// bytes in place of its generator. After every step the objects on the lot
// plus the inventory are conserved (but for what was bought), no object
// stands invalid while build mode idles, no object stays tinted after
// leaving it, and the history holds its bounds; the process aborts when one
// of these breaks, after printing what broke and the steps taken.
//
// Input: each byte is one choice of the run, taken modulo the number of
// choices it has; the run ends with the input, or after kMaxSteps steps so
// that one input stays cheap.
//
// The lot is set up anew for every input with the placing tests' own
// fixture (the save, the house, the people and the edit types), so that an
// input replays alone. It needs the published content's new-game template:
// a fuzz tree builds no content, so there the plain build's is read.
#include "SceneGameBuildModePlacingLot.h"

#include "FuzzFolder.h"
#include "TestSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace zt {
void SetTempRoot(const std::string& root);
}

namespace qf::app::test {
namespace {

constexpr int kMaxSteps = 300;

class BuildModeInputRun final : public StatePlacementPropertyRun {
public:
    // Sets the lot up, runs the input's steps and takes the lot down;
    // aborts on a broken property.
    void Run(const uint8_t* data, size_t size)
    {
        SetUp();
        if (HasFatalFailure()) {
            std::fprintf(stderr, "build_mode_input: the test lot cannot be set up\n");
            __builtin_trap();
        }
        Furnish();
        size_t at = 0;
        bool ended = false;
        // Each choice takes the next byte; past the input's end every choice
        // is the first, and the run stops at the next step.
        const Pick pick = [&](int n) {
            if (at >= size) {
                ended = true;
                return 0;
            }
            return n > 0 ? int(data[at++] % unsigned(n)) : 0;
        };
        std::string broken;
        for (int step = 0; step < kMaxSteps && !ended && broken.empty(); ++step) {
            broken = RunStep(step, pick);
            if (!broken.empty())
                broken = "step " + std::to_string(step) + ": " + broken;
        }
        if (broken.empty())
            broken = Finish();
        if (!broken.empty()) {
            std::fprintf(stderr, "build_mode_input: %s\n%s", broken.c_str(), Log().c_str());
            __builtin_trap();
        }
        const std::string root = m_Root;
        TearDown();
        // Every input's save folder goes: a long fuzz run makes many.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

private:
    void TestBody() override {}
};

} // namespace
} // namespace qf::app::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The folders the fixture makes live below one folder of this process,
    // as the test main gives each test program one.
    static const zt::FuzzFolder folder("build-mode-input");
    static const bool rooted = [] {
        zt::SetTempRoot(folder.GetRoot());
        return true;
    }();
    (void)rooted;
    static const bool hasContent = std::filesystem::is_directory(ZT_PUBLISHED_CONTENT_DIR);
    if (!hasContent) {
        static bool told = false;
        if (!told)
            std::fprintf(stderr, "build_mode_input: no published content in %s (build the plain tree first); "
                                 "nothing is run\n",
                         ZT_PUBLISHED_CONTENT_DIR);
        told = true;
        return 0;
    }
    qf::app::test::BuildModeInputRun run;
    run.Run(data, size);
    return 0;
}
