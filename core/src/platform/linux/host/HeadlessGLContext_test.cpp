// The surfaceless display started from several threads at once, as a
// headless program starts it beside its launch: each thread gets the one
// display and a context of its own that draws.
#include "platform/linux/host/HeadlessGLContext.h"

#include "platform/opengles/GLES.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace {

TEST(HeadlessGLContext, DisplayStartedFromSeveralThreadsAtOnceServesEach)
{
    constexpr int kThreads = 4;
    std::atomic<int> ready {0};
    std::atomic<int> initialised {0};
    std::atomic<int> current {0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            // All start together, so the first initialisation is contended.
            ++ready;
            while (ready.load() < kThreads) {
                std::this_thread::yield();
            }
            // Half initialise first, as the program's early start does; the
            // others go straight to a context.
            if (i % 2 == 0 && qf::HeadlessGLContext::InitializeDisplay())
                ++initialised;
            std::unique_ptr<qf::HeadlessGLContext> context = qf::HeadlessGLContext::Create(2, true, 4, 4);
            if (context && context->MakeCurrent()) {
                ++current;
                context->ReleaseCurrent();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(initialised.load(), kThreads / 2);
    EXPECT_EQ(current.load(), kThreads);

    // The display they shared draws.
    std::unique_ptr<qf::HeadlessGLContext> context = qf::HeadlessGLContext::Create(2, true, 4, 4);
    ASSERT_TRUE(context && context->MakeCurrent());
    qf::gles::ClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    qf::gles::_Clear_Uncached(GL_COLOR_BUFFER_BIT);
    uint8_t pixel[4] = {};
    qf::gles::ReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
    context->ReleaseCurrent();
}

} // namespace
