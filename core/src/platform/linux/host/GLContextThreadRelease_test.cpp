// A thread that drew lets go of its graphics state on request, while the
// driver is whole, instead of in the EGL library's thread-exit hook, which a
// detached thread may run while the process's exit frees the driver.
#include "platform/linux/host/GLContext.h"

#include "qf/ThreadGraphicsState.h"

#include <EGL/egl.h>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

TEST(GLContextThreadRelease, AThreadsReleaseLeavesItNoContextAndTheContextFreeForAnother)
{
    std::unique_ptr<qf::GLContext> context = qf::GLContext::CreateHeadless(2, true, 4, 4);
    if (!context)
        GTEST_SKIP() << "no headless GL";
    bool madeCurrent = false;
    EGLContext afterRelease = EGL_NO_CONTEXT;
    std::thread drawing([&] {
        madeCurrent = context->MakeCurrent();
        qf::ReleaseThreadGraphicsState();
        afterRelease = eglGetCurrentContext();
    });
    drawing.join();
    ASSERT_TRUE(madeCurrent);
    EXPECT_EQ(afterRelease, EGL_NO_CONTEXT);
    EXPECT_FALSE(context->IsCurrentElsewhere()) << "the context still counts as held by the ended thread";
    // Another thread may take it up.
    EXPECT_TRUE(context->MakeCurrent());
    context->ReleaseCurrent();
}

// A context destroyed while current, without letting go of it first, is not
// reached by its thread's later release.
class UnreleasedContext : public qf::GLContext {
public:
    UnreleasedContext() : GLContext(2, 0) {}
    bool MakeCurrent() override
    {
        NoteCurrent(true);
        return true;
    }
    void ReleaseCurrent() override { ++m_Releases; }
    bool SwapBuffers() override { return false; }
    bool IsHeadless() const override { return true; }
    void GetDrawableSize(int32_t& width, int32_t& height) const override { width = height = 1; }

    int m_Releases = 0;
};

TEST(GLContextThreadRelease, AContextGoneWhileCurrentIsNotReachedByTheRelease)
{
    int releasesBeforeItWent = -1;
    std::thread drawing([&] {
        auto context = std::make_unique<UnreleasedContext>();
        ASSERT_TRUE(context->MakeCurrent());
        releasesBeforeItWent = context->m_Releases;
        context.reset();
        // Under the address sanitizer a reach into the gone context fails here.
        qf::ReleaseThreadGraphicsState();
    });
    drawing.join();
    EXPECT_EQ(releasesBeforeItWent, 0);
}

} // namespace
