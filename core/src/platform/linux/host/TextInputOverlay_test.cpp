// Text fields drawn into the game's frame on a real offscreen context: a
// focused field with two typed characters is in the frame that is read back
// (against a reference picture and computed probes), and a field typed into
// on the main thread while another thread draws it. Each runs in a child
// process, since the platform object it makes stays for the process.
#include "platform/linux/host/TextInputOverlay.h"

#include "ReferenceImage.h"
#include "platform/linux/host/FramePNG.h"
#include "platform/linux/host/FrameRecorder.h"
#include "platform/linux/host/TextInput.h"
#include "platform/linux/host/TextInputRouter.h"
#include "platform/linux/host/TextInputTestSupport.h"
#include "platform/linux/host/ViewM3G.h"
#include "platform/opengles/ContextBinder.h"
#include "platform/opengles/GLES.h"
#include "qf/IViewM3G.h"
#include "qf/Platform.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/GLESConfig.h"
#include "qf/renderer/RenderBufferGLES.h"

#include "TestProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

constexpr int32_t kOverlayWidth = 96;
constexpr int32_t kOverlayHeight = 32;
constexpr uint32_t kOverlayClear = 0x204060FFu;

std::shared_ptr<qf::IViewM3G> OverlayGameView()
{
    qf::GLESConfig config;
    config.m_RedBits = 8;
    config.m_GreenBits = 8;
    config.m_BlueBits = 8;
    config.m_AlphaBits = 8;
    config.m_Width = kOverlayWidth;
    config.m_Height = kOverlayHeight;
    config.m_MajorVersion = 2;
    return qf::IViewM3G::CreateViewM3G(nullptr, config);
}

// Stands in for the game's frame: the whole buffer in one colour.
void OverlayClearFrame(qf::m3g::RenderBufferGLES& buffer)
{
    GLuint frame = 0;
    qf::gles::GenFramebuffers(1, &frame);
    qf::gles::BindFramebuffer(GL_FRAMEBUFFER, frame);
    qf::gles::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffer.GetName());
    qf::gles::Viewport(0, 0, buffer.GetWidth(), buffer.GetHeight());
    qf::gles::ClearColor(0x20 / 255.0f, 0x40 / 255.0f, 0x60 / 255.0f, 1.0f);
    qf::gles::_Clear_Uncached(GL_COLOR_BUFFER_BIT);
    qf::gles::BindFramebuffer(GL_FRAMEBUFFER, 0);
    qf::gles::DeleteFramebuffers(1, &frame);
}

TEST(TextInputOverlay, FocusedFieldWithTwoTypedCharactersIsInTheFrameReadBack)
{
    zt::RunInChildProcess([] {
        qf::Platform::SetMainThread();
        zt::InstallHostTextFields();
        qf::Platform* platform = qf::Platform::GetPlatform();
        std::shared_ptr<qf::IViewM3G> game = OverlayGameView();
        ASSERT_TRUE(game);
        ASSERT_EQ(static_cast<ViewM3G*>(game->GetViewHandle().m_View)->GetContentScaleFactor(), 1.0f);
        auto buffer = std::dynamic_pointer_cast<qf::m3g::RenderBufferGLES>(game->GetRenderBuffer());
        ASSERT_TRUE(buffer);

        zt::TextEventRecorder listener;
        std::shared_ptr<qf::ITextInputView> field = qf::ITextInputView::CreateTextInputView(&listener, {8, 4, 80, 24});
        platform->PushView(field);
        std::shared_ptr<qf::FontUIFont> font = zt::TextInputTestFont(16.0f);
        ASSERT_TRUE(font);
        field->SetFont(font);
        field->Focus();
        auto* input = static_cast<TextInput*>(field->GetViewHandle().m_View);
        input->InsertText(L"A");
        input->InsertText(L"T");
        // The start of editing and the two changes.
        ASSERT_EQ(listener.Take().size(), 3u);

        OverlayClearFrame(*buffer);
        game->Present(buffer);
        qf::m3g::FramePixels frame;
        ASSERT_TRUE(buffer->ReadPixels(frame));
        ASSERT_EQ(frame.m_Width, kOverlayWidth);
        ASSERT_EQ(frame.m_Height, kOverlayHeight);

        // The test font at 16 points: 0.016 pixels a unit, ascent 12.8 and
        // descent 3.2, so the baseline of the 24-point box is at 17. The text
        // starts 4 points in: "A" covers x 4.8 to 12.8 and rows 5.8 to 17, "T"
        // a bar at 13.6 to 23.2 over rows 5.8 to 7.4 and a stem at 17.6 to
        // 19.2; the caret follows at 23.2, two points wide, from rows 4.2 to
        // 20.2. The field's own points are offset by (8, 4) in the frame.
        struct Probe {
            const char* what;
            int32_t x;
            int32_t y;
            uint32_t expected;
        };
        const Probe probes[] = {
            {"the game's frame", 2, 2, kOverlayClear},
            {"the game's frame under the field", 50, 30, kOverlayClear},
            {"the border", 8, 4, 0xB0B0B0FFu},
            {"the border's far corner", 87, 27, 0xB0B0B0FFu},
            {"the box", 70, 16, 0xFFFFFFFFu},
            {"inside the A", 8 + 8, 4 + 15, 0x000000FFu},
            {"the T's bar", 8 + 15, 4 + 6, 0x000000FFu},
            {"the T's stem", 8 + 18, 4 + 12, 0x000000FFu},
            {"beside the T's stem", 8 + 21, 4 + 12, 0xFFFFFFFFu},
            {"the caret", 8 + 24, 4 + 12, 0x007AFFFFu},
            {"after the caret", 8 + 26, 4 + 12, 0xFFFFFFFFu},
        };
        for (const Probe& probe : probes)
            EXPECT_EQ(frame.GetPixel(probe.x, probe.y), probe.expected) << probe.what;
        EXPECT_TRUE(zt::MatchesReferenceImage(frame, "core/tests/gl-references/TextInputFocusedTyped.png"));

        // A hidden field is not drawn.
        field->SetVisible(false);
        OverlayClearFrame(*buffer);
        game->Present(buffer);
        ASSERT_TRUE(buffer->ReadPixels(frame));
        EXPECT_EQ(frame.GetPixel(8 + 8, 4 + 15), kOverlayClear);

        platform->RemoveView(field);
        field.reset();
        game.reset();
    });
}

TEST(TextInputOverlay, FieldTypedIntoOnTheMainThreadWhileTheRunLoopDrawsIt)
{
    zt::RunInChildProcess([] {
        qf::Platform::SetMainThread();
        zt::InstallHostTextFields();
        qf::Platform* platform = qf::Platform::GetPlatform();
        zt::TextEventRecorder listener;
        std::shared_ptr<qf::ITextInputView> field = qf::ITextInputView::CreateTextInputView(&listener, {8, 4, 80, 24});
        platform->PushView(field);
        field->SetFont(zt::TextInputTestFont(16.0f));
        field->Focus();
        auto* input = static_cast<TextInput*>(field->GetViewHandle().m_View);

        constexpr int kFrames = 20;
        std::atomic<bool> done{false};
        std::atomic<int> presented{0};
        std::atomic<bool> sawFocus{false};
        std::thread runLoop([&] {
            std::shared_ptr<qf::IViewM3G> game = OverlayGameView();
            auto buffer = game ? std::dynamic_pointer_cast<qf::m3g::RenderBufferGLES>(game->GetRenderBuffer()) : nullptr;
            for (int i = 0; buffer && i < kFrames; ++i) {
                // What the game asks of the field from its own thread.
                sawFocus.store(sawFocus.load() || field->HasFocus());
                if (field->IsVisible())
                    field->SetBounds({8 + i % 3, 4, 80, 24});
                field->GetBounds();
                field->SetTextColor(qf::Color(uint8_t(i), 0, 0, 255));
                game->Present(buffer);
                presented.fetch_add(1);
            }
            game.reset();
            done.store(true);
        });
        int typed = 0;
        while (!done.load()) {
            if (typed % 5 == 4)
                input->DeleteBackward();
            else if (typed % 5 == 3)
                input->SetMarkedText(L"k");
            else
                input->InsertText(typed % 2 ? L"A" : L"T");
            ++typed;
            qf::Platform::PumpMainThreadQueue();
        }
        runLoop.join();
        qf::Platform::PumpMainThreadQueue();
        EXPECT_EQ(presented.load(), kFrames);
        EXPECT_TRUE(sawFocus.load());
        EXPECT_GT(typed, 0);
        EXPECT_NE(input->m_Texture, 0u) << "the field was drawn";

        platform->RemoveView(field);
        const size_t queued = qf::gles::ContextBinder::GetGarbageCount();
        field.reset();
        // The field's texture waits for the next frame's collection, not for GL here.
        EXPECT_EQ(qf::gles::ContextBinder::GetGarbageCount(), queued + 1);
        qf::gles::ContextBinder::ForgetContextObjects();
    });
}

TEST(TextInputOverlay, FramesUnderAFieldAreStillCountedAndRecorded)
{
    zt::RunInChildProcess([] {
        qf::Platform::SetMainThread();
        zt::InstallHostTextFields();
        qf::Platform* platform = qf::Platform::GetPlatform();
        std::shared_ptr<qf::IViewM3G> game = OverlayGameView();
        ASSERT_TRUE(game);
        platform->PushView(game);
        auto buffer = std::dynamic_pointer_cast<qf::m3g::RenderBufferGLES>(game->GetRenderBuffer());
        ASSERT_TRUE(buffer);
        const std::string path = zt::MakeTempDir("field-frame") + "/frame.png";
        bool written = false;
        FrameRecorder recorder(2, qf::CString(path.c_str()), [&written](bool done) { written = done; });
        recorder.OnRunLoopTick();

        // A field on top of the game's view does not hide its frames.
        zt::TextEventRecorder listener;
        std::shared_ptr<qf::ITextInputView> field = qf::ITextInputView::CreateTextInputView(&listener, {8, 4, 80, 24});
        platform->PushView(field);
        // The host's pass finds the field on the screen.
        TextInputRouter().Update();
        OverlayClearFrame(*buffer);
        game->Present(buffer);
        game->Present(buffer);
        recorder.OnRunLoopTick();
        EXPECT_EQ(recorder.GetFrameCount(), 2);
        EXPECT_TRUE(recorder.IsFinished());
        EXPECT_TRUE(written);
        qf::m3g::FramePixels shot;
        ASSERT_TRUE(qf::ReadFramePNG(path.c_str(), shot));
        EXPECT_EQ(shot.GetPixel(70, 16), 0xFFFFFFFFu) << "the field is in the screenshot";
        EXPECT_EQ(shot.GetPixel(2, 2), kOverlayClear);

        platform->RemoveView(field);
        field.reset();
        platform->PopView(0);
    });
}

} // namespace
