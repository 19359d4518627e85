// The context binders' texture-name pool and deletion queues: names wait
// until the GL thread collects them, one call per kind, from any thread.
#include "platform/opengles/ContextBinder.h"

#include "GLRecorder.h"
#include "platform/opengles/GLES.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <sstream>
#include <thread>

namespace {

using qf::gles::ContextBinder;

// The pool and the queues are class-wide, so they outlive a single test. Each test therefore
// starts from a fresh Init and judges the binder by the GL calls recorded.
class ContextBinderTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A new context: nothing queued, no pool.
        qf::gles::Init(2);
        // Drops what Init itself recorded, so that the counts below start from zero.
        m_GL.ClearCalls();
    }

    zt::GLRecorder m_GL;
    zt::FakeGLContext m_Context;
};

TEST_F(ContextBinderTest, QueuedNamesWaitForCollectionThenGoInOneCallPerKind)
{
    // Queued in another order than the one expected below: the order of the kinds comes from
    // CollectGarbage, not from the callers.
    ContextBinder::DeleteFrameBuffer(9);
    ContextBinder::DeleteTexture(3);
    ContextBinder::DeleteBuffer(7);
    // Name 0 is not queued, so these six calls leave five names.
    ContextBinder::DeleteTexture(0);
    ContextBinder::DeleteRenderBuffer(5);
    ContextBinder::DeleteTexture(4);
    EXPECT_TRUE(m_GL.GetCalls().empty()) << "queueing makes no GL call";
    EXPECT_EQ(ContextBinder::GetGarbageCount(), 5u);

    ContextBinder::CollectGarbage();
    // Within a kind the names keep their queueing order, 3 before 4.
    const std::vector<std::string> expected = {
        zt::GLCallText("glDeleteTextures", 2, std::vector<GLuint>{3, 4}),
        zt::GLCallText("glDeleteBuffers", 1, std::vector<GLuint>{7}),
        zt::GLCallText("glDeleteRenderbuffers", 1, std::vector<GLuint>{5}),
        zt::GLCallText("glDeleteFramebuffers", 1, std::vector<GLuint>{9}),
    };
    EXPECT_EQ(m_GL.GetCalls(), expected);
    EXPECT_EQ(ContextBinder::GetGarbageCount(), 0u);

    m_GL.ClearCalls();
    ContextBinder::CollectGarbage();
    EXPECT_TRUE(m_GL.GetCalls().empty()) << "an empty collection makes no GL call";
}

TEST_F(ContextBinderTest, TheThirtyEighthTextureNameRefillsThePool)
{
    std::set<GLuint> names;
    for (int i = 0; i < ContextBinder::kTexturePoolSize; ++i)
        names.insert(ContextBinder::GenerateTextureName());
    // One call for 37 names: the first use fills the pool and the other 36 only take from it.
    EXPECT_EQ(m_GL.GetCalls(), std::vector<std::string>{zt::GLCallText("glGenTextures", 37, zt::kAnyGLPointer)});
    EXPECT_EQ(names.size(), 37u);
    // The recorder hands out 38 next: the refilled pool's first entry.
    EXPECT_EQ(ContextBinder::GenerateTextureName(), 38u);
    EXPECT_EQ(m_GL.CountCalls("glGenTextures"), 2u);
    EXPECT_EQ(ContextBinder::GenerateTextureName(), 39u);
    EXPECT_EQ(m_GL.CountCalls("glGenTextures"), 2u);
}

TEST_F(ContextBinderTest, ANewContextDropsTheOldOnesQueuedNamesAndPool)
{
    // Leaves 36 unused names in the pool. If they survived Init, the last check would count no
    // glGenTextures call instead of one.
    ContextBinder::GenerateTextureName();
    ContextBinder::DeleteTexture(12);
    ContextBinder::DeleteBuffer(13);
    qf::gles::Init(1);
    m_GL.ClearCalls();
    ContextBinder::CollectGarbage();
    EXPECT_TRUE(m_GL.GetCalls().empty()) << "the names belonged to a context that is gone";
    ContextBinder::GenerateTextureName();
    EXPECT_EQ(m_GL.CountCalls("glGenTextures"), 1u) << "the new context fills a pool of its own";
}

// The names of the recorded glDelete* calls, in order.
std::vector<GLuint> DeletedNames(const std::vector<std::string>& calls)
{
    std::vector<GLuint> names;
    for (const std::string& call : calls) {
        // Takes the text between the brackets: in "[3,4]" they stand at 0 and 4, so three
        // characters from 1 give "3,4".
        const size_t open = call.find('[');
        std::istringstream list(call.substr(open + 1, call.find(']') - open - 1));
        std::string item;
        while (std::getline(list, item, ','))
            names.push_back(static_cast<GLuint>(std::stoul(item)));
    }
    return names;
}

TEST_F(ContextBinderTest, NamesQueuedFromManyThreadsWhileTheGLThreadCollectsAreEachDeletedOnce)
{
    constexpr int kThreads = 4;
    // 4 threads times 400 names make 1600, 100 of each kind per thread.
    constexpr GLuint kPerThread = 400;
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &finished] {
            for (GLuint i = 1; i <= kPerThread; ++i) {
                // The ranges don't overlap: thread 0 queues 1 to 400, thread 3 queues 30001 to
                // 30400. Counting from 1 keeps thread 0 from queueing 0, which would be skipped
                // and leave the total short.
                const int name = static_cast<int>(t * 10000 + i);
                // Each thread queues every kind, as destructors on any thread do.
                switch (i % 4) {
                case 0: ContextBinder::DeleteTexture(name); break;
                case 1: ContextBinder::DeleteBuffer(name); break;
                case 2: ContextBinder::DeleteRenderBuffer(name); break;
                default: ContextBinder::DeleteFrameBuffer(name); break;
                }
            }
            // Counted after the thread's last name is queued, so the loop below ends only when
            // nothing more can arrive.
            finished.fetch_add(1);
        });
    }
    // This thread holds the (stand-in) context and collects meanwhile.
    while (finished.load() < kThreads)
        ContextBinder::CollectGarbage();
    for (std::thread& thread : threads)
        thread.join();
    // Names queued after the loop's last collection are still waiting here.
    ContextBinder::CollectGarbage();
    EXPECT_EQ(ContextBinder::GetGarbageCount(), 0u);

    std::vector<GLuint> deleted = DeletedNames(m_GL.GetCalls());
    // The total shows that no name was lost, the set below that none came twice.
    ASSERT_EQ(deleted.size(), static_cast<size_t>(kThreads) * kPerThread);
    std::set<GLuint> unique(deleted.begin(), deleted.end());
    EXPECT_EQ(unique.size(), deleted.size()) << "no name is deleted twice";
    // rfind from position 0 can match only at the start, so this is a prefix test.
    for (const std::string& call : m_GL.GetCalls())
        EXPECT_EQ(call.rfind("glDelete", 0), 0u) << call;
}

} // namespace
