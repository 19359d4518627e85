// The render framework's view: its size from the screen, and the resource
// jobs its shared context and render buffers wait for.
#include "platform/linux/host/ViewPrism.h"

#include "platform/linux/host/ViewPrismContextBinder.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"
#include "qf/prism/RenderBufferGLES.h"
#include "qf/prism/Renderer.h"
#include "qf/renderer/GLESConfig.h"

#include "TestProcess.h"

#include <gtest/gtest.h>

namespace {

TEST(ViewPrism, TakesItsScreensLandscapeBoundsAndQueuesItsGLWork)
{
    // The shared context's command is queued once for all views: a fresh
    // process sees the first views, with a renderer to record into.
    zt::RunInChildProcess([] {
        ASSERT_TRUE(qf::prism::Renderer::Create());
        qf::PlatformSettings& settings = qf::PlatformSettings::Get();
        const int32_t savedWidth = settings.m_ScreenWidth;
        const int32_t savedHeight = settings.m_ScreenHeight;
        const int32_t savedScale = settings.m_ContentScale;
        settings.m_ScreenWidth = 320;
        settings.m_ScreenHeight = 480;
        settings.m_ContentScale = 2;
        ASSERT_TRUE(qf::Platform::IsLandscape());

        const size_t jobsBefore = qf::prism::Renderer::GetResourceCommandCount();
        {
            ViewPrism first(nullptr, 0);
            ASSERT_TRUE(first.InitWithConfig(qf::GLESConfig{}));
            ViewPrism second(nullptr, 1);
            ASSERT_TRUE(second.InitWithConfig(qf::GLESConfig{}));
            settings.m_ScreenWidth = savedWidth;
            settings.m_ScreenHeight = savedHeight;
            settings.m_ContentScale = savedScale;

            EXPECT_EQ(first.GetFrameWidth(), 480);
            EXPECT_EQ(first.GetFrameHeight(), 320);
            EXPECT_EQ(first.GetGLESMajorVersion(), 2);
            EXPECT_EQ(first.GetGLESMinorVersion(), 0);
            // No external screen here: no bounds.
            EXPECT_EQ(second.GetFrameWidth(), 0);
            EXPECT_EQ(ViewPrismContextBinder::GetBinderCount(), 2);
            // One command makes the context for both; nothing has run it yet.
            EXPECT_EQ(qf::prism::Renderer::GetResourceCommandCount(), jobsBefore + 1);
            EXPECT_EQ(ViewPrismContextBinder::GetSharedContext(), nullptr);
            first.GetContextBinder()->Bind();

            qf::Ref<qf::prism::RenderBufferGLES> buffer = first.CreateRenderBuffer();
            ASSERT_TRUE(buffer);
            EXPECT_EQ(buffer->GetWidth(), 960);
            EXPECT_EQ(buffer->GetHeight(), 640);
            EXPECT_EQ(buffer->GetViewportWidth(), 960);
            EXPECT_EQ(buffer->GetName(), 0u);
            EXPECT_EQ(qf::prism::Renderer::GetResourceCommandCount(), jobsBefore + 2);
            // The buffer's command holds it until it runs.
            EXPECT_EQ(buffer->GetRefCount(), 2);

            // Run as the render thread would: the shared context is made,
            // then the buffer's storage, and the buffer learns its name.
            EXPECT_EQ(qf::prism::Renderer::RunCommands(), 2u);
            EXPECT_NE(ViewPrismContextBinder::GetSharedContext(), nullptr);
            EXPECT_NE(buffer->GetName(), 0u);
            EXPECT_EQ(buffer->GetRefCount(), 1);
        }
        EXPECT_EQ(ViewPrismContextBinder::GetBinderCount(), 0);
        qf::prism::Renderer::Destroy();
    });
}

} // namespace
