// The context binders' deferred deletion: GL names handed over from any
// thread are deleted, once each and in order, only when the owner of the
// context asks for it.
#include "platform/opengles/ContextBinder.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

namespace {

using qf::gles::ContextBinder;

// Stands in for the GL calls of the thread that owns the context.
struct DeletedObjects {
    std::map<ContextBinder::ObjectType, std::vector<uint32_t>> m_Names;
    int m_Calls = 0;

    ContextBinder::DeleteFunction Function()
    {
        return [this](ContextBinder::ObjectType type, const uint32_t* names, size_t count) {
            ++m_Calls;
            m_Names[type].insert(m_Names[type].end(), names, names + count);
        };
    }
};

class ContextBinderTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The list is the process's: start from an empty one.
        DeletedObjects drained;
        ContextBinder::SetDeleteFunction(drained.Function());
        ContextBinder::DeleteGarbage();
        ContextBinder::SetDeleteFunction(m_Deleted.Function());
    }
    void TearDown() override
    {
        ContextBinder::SetDeleteFunction(nullptr);
        DeletedObjects drained;
        ContextBinder::SetDeleteFunction(drained.Function());
        ContextBinder::DeleteGarbage();
        ContextBinder::SetDeleteFunction(nullptr);
    }

    DeletedObjects m_Deleted;
};

TEST_F(ContextBinderTest, NamesWaitUntilTheOwnerDeletesThemOnceEachByType)
{
    ContextBinder::DeleteBuffer(7);
    ContextBinder::DeleteTexture(3);
    ContextBinder::DeleteBuffer(0);
    ContextBinder::DeleteBuffer(9);
    ContextBinder::DeleteTexture(0);
    EXPECT_EQ(ContextBinder::GetGarbageCount(), 3u);
    EXPECT_EQ(m_Deleted.m_Calls, 0) << "nothing is deleted before the owner asks";

    EXPECT_EQ(ContextBinder::DeleteGarbage(), 3u);
    EXPECT_EQ(m_Deleted.m_Names[ContextBinder::ObjectBuffer], (std::vector<uint32_t>{7, 9}));
    EXPECT_EQ(m_Deleted.m_Names[ContextBinder::ObjectTexture], (std::vector<uint32_t>{3}));
    EXPECT_EQ(m_Deleted.m_Calls, 2);

    EXPECT_EQ(ContextBinder::DeleteGarbage(), 0u);
    EXPECT_EQ(m_Deleted.m_Calls, 2) << "an empty list calls nothing";
}

TEST_F(ContextBinderTest, WithoutADeleteFunctionTheNamesKeepWaiting)
{
    ContextBinder::SetDeleteFunction(nullptr);
    ContextBinder::DeleteBuffer(5);
    EXPECT_EQ(ContextBinder::DeleteGarbage(), 0u);
    EXPECT_EQ(ContextBinder::GetGarbageCount(), 1u);

    ContextBinder::SetDeleteFunction(m_Deleted.Function());
    EXPECT_EQ(ContextBinder::DeleteGarbage(), 1u);
    EXPECT_EQ(m_Deleted.m_Names[ContextBinder::ObjectBuffer], (std::vector<uint32_t>{5}));
}

TEST_F(ContextBinderTest, NamesFromManyThreadsAreAllDeletedInEachThreadsOrder)
{
    constexpr uint32_t kThreads = 4;
    constexpr uint32_t kPerThread = 500;
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (uint32_t i = 1; i <= kPerThread; ++i)
                ContextBinder::DeleteBuffer(t * 100000 + i);
        });
    }
    // The owner deletes while the others still hand names over.
    size_t deleted = 0;
    for (int round = 0; round < 50; ++round)
        deleted += ContextBinder::DeleteGarbage();
    for (std::thread& thread : threads)
        thread.join();
    deleted += ContextBinder::DeleteGarbage();

    EXPECT_EQ(deleted, kThreads * kPerThread);
    const std::vector<uint32_t>& names = m_Deleted.m_Names[ContextBinder::ObjectBuffer];
    ASSERT_EQ(names.size(), kThreads * kPerThread);
    std::vector<uint32_t> next(kThreads, 1);
    for (uint32_t name : names) {
        const uint32_t thread = name / 100000;
        ASSERT_LT(thread, kThreads);
        EXPECT_EQ(name % 100000, next[thread]) << "thread " << thread;
        next[thread] = name % 100000 + 1;
    }
}

TEST_F(ContextBinderTest, NamesHandedOverDuringDeletionWaitForTheNextCall)
{
    ContextBinder::SetDeleteFunction([this](ContextBinder::ObjectType type, const uint32_t* names, size_t count) {
        m_Deleted.m_Names[type].insert(m_Deleted.m_Names[type].end(), names, names + count);
        // Deleting a buffer can free an image whose texture goes the same way.
        if (type == ContextBinder::ObjectBuffer)
            ContextBinder::DeleteTexture(names[0] + 1);
    });
    ContextBinder::DeleteBuffer(10);
    EXPECT_EQ(ContextBinder::DeleteGarbage(), 1u);
    EXPECT_TRUE(m_Deleted.m_Names[ContextBinder::ObjectTexture].empty());
    EXPECT_EQ(ContextBinder::GetGarbageCount(), 1u);
    EXPECT_EQ(ContextBinder::DeleteGarbage(), 1u);
    EXPECT_EQ(m_Deleted.m_Names[ContextBinder::ObjectTexture], (std::vector<uint32_t>{11}));
}

} // namespace
