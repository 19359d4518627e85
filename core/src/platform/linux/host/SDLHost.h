// The SDL host on the main thread: decides between a window and headless,
// launches the game through the application delegate, and then loops: the
// host's events become the delegate's life-cycle notices, the text fields'
// input and the game view's pointer input, the platform's main-thread queue
// runs, local notifications that are due arrive, the splash timer fires, and
// the scripted input (or the wait of --until) goes on.
#pragma once

#include "platform/linux/host/HostOptions.h"
#include "platform/linux/host/TextInputRouter.h"

#include <atomic>
#include <cstdint>
#include <memory>

union SDL_Event;
class AppDelegate;
namespace qf {
class HostGameKit;
class HostTweetComposer;
} // namespace qf
class FrameRecorder;
class InputScriptPlayer;
class ViewInteractive;

class SDLHost {
public:
    // Without a window and without --frames, the program shows this many
    // frames, keeps the last as PNG in the temporary folder and ends.
    static constexpr int64_t kHeadlessFrames = 300;

    // Starts SDL's events, and its video unless `options` ask for headless
    // or no display can be reached. Fills the platform settings from the
    // options. SDL's video is never started headless.
    explicit SDLHost(const HostOptions& options);
    ~SDLHost();
    SDLHost(const SDLHost&) = delete;
    SDLHost& operator=(const SDLHost&) = delete;

    bool IsHeadless() const { return m_Headless; }
    // False when SDL could not even start its events.
    bool IsReady() const { return m_Ready; }

    // The launch with the options' launch options, the first activation,
    // then the device token, opened URLs and remote notifications of the
    // options. `delegate` must outlive the host.
    bool Launch(AppDelegate& delegate);
    // One pass of the loop; false once the delegate has terminated.
    bool RunOnce();
    // Passes until the delegate has terminated; the process's exit status:
    // 1 when an asked-for screenshot was not written or a script's failed,
    // HostOptions::kTimedOutStatus when what the run waited for did not come.
    int Run();

    // Maps one host event onto the delegate, the root view controller or
    // the game view.
    void HandleEvent(const SDL_Event& event);
    // From any thread: the program ends through the delegate's termination
    // at the next pass.
    static void RequestQuit();

    // Frames presented since launch; 0 when frames are not watched.
    int64_t GetFrameCount() const;
    // The first touch-input view from the top of screen 0, under any text
    // fields; null when the top view takes no touches.
    static ViewInteractive* GetTouchView();
    // The game network kit and message composer the host installs.
    static qf::HostGameKit& GetGameKit();
    static qf::HostTweetComposer& GetTweetComposer();

private:
    // Goes on with the scripted input, and ends the run once it is done or
    // has failed.
    void StepInput();
    // Logs the splash's changes and, on a window, hands its launch image to
    // the game view's frames (once shown) or takes it away (once hidden).
    void UpdateSplash();
    // A display that turned: the root view controller decides whether the
    // interface turns with it and hears of the turn.
    void RotateInterface(int32_t orientation);
    // Whether SDL's video should be tried at all.
    static bool HasDisplay();
    static int32_t ShowMessageBox(const qf::String& message, const std::vector<qf::String>& buttons);

    HostOptions m_Options;
    AppDelegate* m_Delegate = nullptr;
    std::unique_ptr<FrameRecorder> m_Recorder;
    std::unique_ptr<InputScriptPlayer> m_Input;
    bool m_InputEnded = false;
    bool m_InputQuitAtDeadline = false;
    TextInputRouter m_TextInputs;
    bool m_Ready = false;
    bool m_Headless = true;
    bool m_VideoStarted = false;
    bool m_SplashVisible = false;
    bool m_SplashImageMissingLogged = false;
    // The interface orientation (1 to 4) the window shows.
    int32_t m_InterfaceOrientation = 0;
    std::atomic<bool> m_ScreenshotWritten{false};
};
