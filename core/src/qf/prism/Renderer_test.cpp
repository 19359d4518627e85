// The render framework's resource queue: jobs are recorded with writable,
// aligned payloads from any thread, and a job without a function is refused.
#include "qf/prism/Renderer.h"

#include <gtest/gtest.h>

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
