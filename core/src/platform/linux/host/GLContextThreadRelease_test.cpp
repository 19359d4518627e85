// A thread that drew lets go of its graphics state on request, while the
// driver is whole, instead of in the EGL library's thread-exit hook, which a
// detached thread may run while the process's exit frees the driver.
#include "platform/linux/host/GLContext.h"

#include "qf/ThreadGraphicsState.h"

#include <EGL/egl.h>
#include <gtest/gtest.h>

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

} // namespace
