// The memory hook: once installed, the layer's buffers come from it and go
// back to it; a half-given hook or a fixed pool is refused.
#include "qf/sound/kit/EventSystem.h"
#include "qf/sound/kit/KitMemory.h"
#include "qf/sound/kit/SampleDecoder.h"
#include "qf/sound/kit/WavTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace qf::sound::kit;

// Counts the blocks handed out and taken back by a hook that wraps the C heap. The test installs
// the three callbacks, decodes a WAV into a sample that lives in an inner block, and compares the
// two counts once that sample is destroyed. The hook is removed only after the counts match,
// because a block from it must not reach another heap.
int s_Allocs = 0;
int s_Frees = 0;

void* CountingAlloc(unsigned int size, unsigned int, const char*)
{
    ++s_Allocs;
    return std::malloc(size);
}

// Left uncounted: a resized block is still one block, given back once, so allocations and frees
// stay comparable.
void* CountingRealloc(void* block, unsigned int size, unsigned int, const char*)
{
    return std::realloc(block, size);
}

void CountingFree(void* block, unsigned int, const char*)
{
    ++s_Frees;
    std::free(block);
}

TEST(KitMemory, TheHookedAllocatorHoldsTheDecodedFramesAndGetsThemBack)
{
    ASSERT_EQ(Memory_Initialize(nullptr, 0, CountingAlloc, CountingRealloc, CountingFree, 0), kOK);
    s_Allocs = 0;
    s_Frees = 0;
    {
        const std::string wav = zt::MakeWav(zt::Ramp(500), 1, 48000);
        DecodedSample sample;
        ASSERT_EQ(DecodeSample(wav.data(), wav.size(), sample), kOK);
        EXPECT_GT(s_Allocs, 0);
    }
    EXPECT_EQ(s_Frees, s_Allocs) << "every block went back to the hook";
    ASSERT_EQ(Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr, 0), kOK);

    int pool = 0;
    EXPECT_EQ(Memory_Initialize(&pool, 4, CountingAlloc, CountingRealloc, CountingFree, 0), kErrInvalidParam);
    // Refused calls return before storing anything, so the C heap stays installed.
    EXPECT_EQ(Memory_Initialize(nullptr, 0, CountingAlloc, nullptr, CountingFree, 0), kErrInvalidParam);
}

} // namespace
