// The render framework's render buffer: its viewport and the GL name that
// stays 0 until a render job fills it in.
#include "qf/prism/RenderBufferGLES.h"

#include <gtest/gtest.h>

namespace {

TEST(PrismRenderBufferGLES, ViewportWithASideNotPositiveIsTheWholeBuffer)
{
    struct Case {
        int32_t viewportWidth, viewportHeight, expectedWidth, expectedHeight;
    };
    const Case cases[] = {{-1, -1, 640, 480}, {0, 100, 640, 480}, {100, 0, 640, 480}, {320, 200, 320, 200}};
    for (const Case& c : cases) {
        qf::prism::RenderBufferGLES buffer(640, 480, c.viewportWidth, c.viewportHeight);
        EXPECT_EQ(buffer.GetViewportWidth(), c.expectedWidth) << c.viewportWidth << "x" << c.viewportHeight;
        EXPECT_EQ(buffer.GetViewportHeight(), c.expectedHeight) << c.viewportWidth << "x" << c.viewportHeight;
        EXPECT_EQ(buffer.GetName(), 0u);
    }
}

} // namespace
