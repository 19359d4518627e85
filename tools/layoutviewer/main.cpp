// zlayoutviewer: renders one layout of the published interface set to a PNG
// file, headless, for content authors and the render tests. It can start a
// clip, step updates, press and release at a point and switch the language
// before it draws.
#include "LayoutViewer.h"

#include "platform/linux/host/FramePNG.h"
#include "platform/linux/host/GLContext.h"
#include "platform/opengles/GLES.h"
#include "qf/PointerEvent.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Turns the command line into one run of a LayoutViewer that ends with one PNG file.
// ParseViewerOptions fills a ViewerOptions, and RunViewer takes it through a fixed order: load,
// open, clip, press, release, language, steps, draw, write. That order holds however the options
// stand on the command line. The graphics context is made after the last step, from the frame size
// the viewer then reports. A failure on the way ends the run with a text on stderr and a nonzero
// exit code.
constexpr int kViewerFailure = 1;
// Kept apart from kViewerFailure so that a calling script can tell a wrong command line from a run
// that failed.
constexpr int kViewerUsage = 2;

const char kViewerUsageText[] =
    "usage: zlayoutviewer --layout NAME --out FILE.png [--published DIR] [--language L]\n"
    "                     [--size W H] [--clip NAME] [--steps N] [--step-ms MS]\n"
    "                     [--press X Y] [--release X Y] [--switch-language L]\n"
    "  loads the published fonts, layouts, packs and the language's strings,\n"
    "  instances the layout at W x H (its default size unless given), starts\n"
    "  the clip, delivers the press and release, switches the language, steps\n"
    "  N updates of MS milliseconds (16 unless given) and writes the frame\n";

int ViewerUsage()
{
    std::fputs(kViewerUsageText, stderr);
    return kViewerUsage;
}

int ViewerError(const std::string& message)
{
    std::fprintf(stderr, "zlayoutviewer: %s\n", message.c_str());
    return kViewerFailure;
}

bool ViewerNumber(const char* text, float low, float high, float& value)
{
    // strtof stops at the first character it cannot use, so text such as "12px" leaves end short
    // of the terminator and fails, and an empty text leaves end at its start. NaN fails too, since
    // it compares false with both bounds.
    char* end = nullptr;
    value = std::strtof(text, &end);
    return end != text && *end == '\0' && value >= low && value <= high;
}

struct ViewerOptions {
    std::string m_Published = ZT_PUBLISHED_DIR;
    std::string m_Language = "en";
    std::string m_Layout;
    std::string m_Out;
    std::string m_Clip;
    std::string m_SwitchLanguage;
    // A negative size stands for no --size option, which itself accepts 1 to 4096; Open receives
    // the -1 unchanged.
    float m_Width = -1.0f;
    float m_Height = -1.0f;
    float m_Steps = 0.0f;
    float m_StepMilliseconds = 16.0f;
    bool m_Press = false;
    bool m_Release = false;
    float m_PressX = 0.0f, m_PressY = 0.0f, m_ReleaseX = 0.0f, m_ReleaseY = 0.0f;
};

bool ParseViewerOptions(int argc, char** argv, ViewerOptions& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Arguments still standing after this option. The helpers below check it before they move
        // i, so a value missing at the end of the line fails instead of reading past argv.
        const int left = argc - i - 1;
        auto text = [&](std::string& value) {
            if (left < 1)
                return false;
            value = argv[++i];
            return !value.empty();
        };
        auto pair = [&](float low, float high, float& a, float& b) {
            if (left < 2)
                return false;
            i += 2;
            return ViewerNumber(argv[i - 1], low, high, a) && ViewerNumber(argv[i], low, high, b);
        };
        bool ok = false;
        if (option == "--layout") {
            ok = text(options.m_Layout);
        } else if (option == "--out") {
            ok = text(options.m_Out);
        } else if (option == "--published") {
            ok = text(options.m_Published);
        } else if (option == "--language") {
            ok = text(options.m_Language);
        } else if (option == "--switch-language") {
            ok = text(options.m_SwitchLanguage);
        } else if (option == "--clip") {
            ok = text(options.m_Clip);
        } else if (option == "--size") {
            ok = pair(1.0f, 4096.0f, options.m_Width, options.m_Height);
        } else if (option == "--steps") {
            // Counts are parsed as floats and cut to whole numbers in RunViewer, so 2.5 steps run
            // as 2.
            ok = left >= 1 && ViewerNumber(argv[++i], 0.0f, 100000.0f, options.m_Steps);
        } else if (option == "--step-ms") {
            ok = left >= 1 && ViewerNumber(argv[++i], 0.0f, 60000.0f, options.m_StepMilliseconds);
        } else if (option == "--press") {
            // The flag takes the result of the parse, so an event is delivered only when both of
            // its coordinates were read.
            ok = options.m_Press = pair(-100000.0f, 100000.0f, options.m_PressX, options.m_PressY);
        } else if (option == "--release") {
            ok = options.m_Release = pair(-100000.0f, 100000.0f, options.m_ReleaseX, options.m_ReleaseY);
        }
        if (!ok)
            return false;
    }
    return !options.m_Layout.empty() && !options.m_Out.empty();
}

int RunViewer(int argc, char** argv)
{
    ViewerOptions options;
    if (!ParseViewerOptions(argc, argv, options))
        return ViewerUsage();

    std::string error;
    zt::layoutviewer::LayoutViewer viewer;
    // Open runs only if Load succeeded; both report through the same error text.
    if (!viewer.Load(options.m_Published, options.m_Language, error) ||
        !viewer.Open(options.m_Layout, options.m_Width, options.m_Height, error))
        return ViewerError(error);
    if (!options.m_Clip.empty() && !viewer.StartClip(options.m_Clip.c_str()))
        return ViewerError("no node of \"" + options.m_Layout + "\" plays a clip named \"" + options.m_Clip + "\"");
    if (options.m_Press)
        viewer.Deliver(qf::PointerPressEvent(options.m_PressX, options.m_PressY, 0));
    if (options.m_Release)
        viewer.Deliver(qf::PointerReleaseEvent(options.m_ReleaseX, options.m_ReleaseY, 0));
    if (!options.m_SwitchLanguage.empty() && !viewer.ChangeLanguage(options.m_SwitchLanguage, error))
        return ViewerError(error);
    for (int step = 0; step < static_cast<int>(options.m_Steps); ++step)
        viewer.Step(static_cast<int>(options.m_StepMilliseconds));

    const int width = viewer.GetFrameWidth();
    const int height = viewer.GetFrameHeight();
    std::unique_ptr<qf::GLContext> context = qf::GLContext::CreateHeadless(2, true, width, height);
    if (!context || !context->MakeCurrent())
        return ViewerError("no headless OpenGL ES 2 context could be made");
    qf::gles::Init(2);
    qf::m3g::FramePixels pixels;
    // The result is kept rather than acted on at once, because the target must be released while
    // the context is still current, whether or not the drawing worked.
    const bool drawn = viewer.Draw(pixels, error);
    viewer.ReleaseTarget();
    context->ReleaseCurrent();
    if (!drawn)
        return ViewerError(error);
    if (!qf::WriteFramePNG(options.m_Out.c_str(), pixels))
        return ViewerError("cannot write " + options.m_Out);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return RunViewer(argc, argv);
}
