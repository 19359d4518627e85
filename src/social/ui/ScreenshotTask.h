// Taking a picture of the town: the game view drawn once more into an
// offscreen target at device resolution without the HUD, and the task that
// turns the read-back frame into a screenshot on a thread of its own so that
// the flash keeps animating.
#pragma once

#include "qf/RefCounted.h"
#include "qf/Task.h"
#include "social/Screenshot.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qf::app {

class RenderToImage;

// The frame as the offscreen target read it back: RGBA rows from the bottom
// of the screen up, inside a texture of the next powers of two.
struct ScreenshotFrame {
    std::vector<uint8_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
};

class ScreenshotTask : public Task {
public:
    ScreenshotTask(ScreenshotFrame frame, float contentScale);
    ~ScreenshotTask() override;

    // Makes the screenshot, frees the frame and sets the progress to 1 last.
    void Run() override;

    // Starts the task's thread; the thread holds the task until it has
    // finished, so an owner may let go of it while it runs.
    static bool StartHeld(const std::shared_ptr<ScreenshotTask>& task);

    // Null until the progress reads 1.
    const Ref<Screenshot>& GetScreenshot() const { return m_Screenshot; }

private:
    ScreenshotFrame m_Frame;
    float m_ContentScale;
    Ref<Screenshot> m_Screenshot;
    std::shared_ptr<ScreenshotTask> m_Self;
};

// Draws the application's view into a target of its pixel size and starts
// the conversion; null when there is no application view or renderer to
// draw with. The target's graphics objects are freed here, on the drawing
// thread, once its pixels are read back.
std::shared_ptr<ScreenshotTask> TakeScreenshot();

// The town as the picture shows it: the 3D world, the icons above it without
// the people's busy bars, and the town map's icons, each only while it is in
// a layer stack. The HUD, the notices and the flash are left out.
void PerformRender(RenderToImage& target);

} // namespace qf::app
