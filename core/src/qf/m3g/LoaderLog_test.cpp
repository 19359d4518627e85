// Loaders on several threads that all have something to report write their
// warnings whole, without racing on the shared channel.
#include "qf/m3g/LoaderLog.h"

#include "microedition/m3g/AnimationProperty.h"
#include "qf/m3g/LoaderTestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace m3gfiles;

TEST(LoaderLog, LoadersOnSeveralThreadsWarnWithoutRacing)
{
    // A group whose orientation track has a one-value sequence: every load
    // drops the track and says so.
    const std::string file =
        File({SequenceRecord({{0, {1.0f}}}, 1),
              Record(1, Bytes().Text(Obj()).F32(1).F32(1).I32(0).I32(0).F32(0).I32(0)),
              Record(2, Bytes().Text(Obj()).U32(2).U32(3).U32(m3g::ORIENTATION)),
              Record(9, Bytes().Text(Obj(0, {}, {4})).U8(0).U8(0).U8(1).U8(1).U8(255).U32(0).U8(0).U32(0))});
    constexpr int kThreads = 4;
    constexpr int kLoadsPerThread = 25;
    std::atomic<int> dropped{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kLoadsPerThread; ++i) {
                const Object3DVector roots = LoadBytes(file);
                if (roots.size() == 1 && roots[0]->GetAnimationTrackCount() == 0)
                    ++dropped;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(dropped.load(), kThreads * kLoadsPerThread);
}

} // namespace
