// The render framework's queues: resource jobs and render commands are
// recorded with writable, aligned payloads from any thread, a job without a
// function is refused, and render commands only while a renderer exists.
#include "qf/prism/Renderer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

void DoNothing(void*) {}

TEST(PrismRenderer, SubmittedJobsWaitWithTheirPayloads)
{
    size_t before = qf::prism::Renderer::GetResourceJobCount();
    EXPECT_EQ(qf::prism::Renderer::SubmitResource(16, nullptr), nullptr);
    EXPECT_EQ(qf::prism::Renderer::GetResourceJobCount(), before);

    std::vector<void*> payloads;
    for (size_t size : {0u, 1u, 24u, 4096u}) {
        void* payload = qf::prism::Renderer::SubmitResource(size, &DoNothing);
        ASSERT_NE(payload, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(payload) % alignof(std::max_align_t), 0u) << size;
        std::memset(payload, 0xA5, size);
        payloads.push_back(payload);
    }
    EXPECT_EQ(qf::prism::Renderer::GetResourceJobCount(), before + 4);

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 100; ++i)
                *static_cast<int*>(qf::prism::Renderer::SubmitResource(sizeof(int), &DoNothing)) = i;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(qf::prism::Renderer::GetResourceJobCount(), before + 404);
}

} // namespace

namespace {

int g_PrismCommandLog[8];
int g_PrismCommandCount = 0;

void LogPrismCommand(void* payload)
{
    g_PrismCommandLog[g_PrismCommandCount++] = *static_cast<int*>(payload);
}

TEST(PrismRenderer, SubmitRecordsCommandsOnlyWhileARendererExists)
{
    ASSERT_FALSE(qf::prism::Renderer::Exists());
    EXPECT_EQ(qf::prism::Renderer::Submit(12, &LogPrismCommand), nullptr);

    ASSERT_TRUE(qf::prism::Renderer::Create());
    EXPECT_FALSE(qf::prism::Renderer::Create());
    EXPECT_EQ(qf::prism::Renderer::Submit(4, nullptr), nullptr);
    g_PrismCommandCount = 0;
    for (int value : {7, 8, 9}) {
        void* payload = qf::prism::Renderer::Submit(sizeof(int), &LogPrismCommand);
        ASSERT_NE(payload, nullptr);
        *static_cast<int*>(payload) = value;
    }
    // The payload is padded to a multiple of 4 bytes: an odd size has room
    // for the whole last word.
    auto* odd = static_cast<unsigned char*>(qf::prism::Renderer::Submit(5, &LogPrismCommand));
    ASSERT_NE(odd, nullptr);
    std::memset(odd, 0, 8);
    *reinterpret_cast<int*>(odd) = 10;
    EXPECT_EQ(g_PrismCommandCount, 0);
    EXPECT_EQ(qf::prism::Renderer::RunCommands(), 4u);
    EXPECT_EQ(std::vector<int>(g_PrismCommandLog, g_PrismCommandLog + g_PrismCommandCount),
              (std::vector<int>{7, 8, 9, 10}));
    EXPECT_EQ(qf::prism::Renderer::RunCommands(), 0u);

    // Destroying drops what waits, and Submit refuses again.
    ASSERT_NE(qf::prism::Renderer::Submit(4, &LogPrismCommand), nullptr);
    qf::prism::Renderer::Destroy();
    EXPECT_EQ(qf::prism::Renderer::RunCommands(), 0u);
    EXPECT_EQ(qf::prism::Renderer::Submit(4, &LogPrismCommand), nullptr);
}

} // namespace

namespace {

std::atomic<int> g_PrismThreadedSum{0};

void AddPrismPayload(void* payload)
{
    g_PrismThreadedSum += *static_cast<int*>(payload);
}

TEST(PrismRenderer, CommandsSubmittedFromSeveralThreadsAreAllKept)
{
    ASSERT_TRUE(qf::prism::Renderer::Create());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 1; i <= 100; ++i)
                *static_cast<int*>(qf::prism::Renderer::Submit(sizeof(int), &AddPrismPayload)) = i;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(qf::prism::Renderer::RunCommands(), 400u);
    EXPECT_EQ(g_PrismThreadedSum.load(), 4 * 5050);
    qf::prism::Renderer::Destroy();
}

} // namespace
