// The SDL host loop and the mapping of host events onto the application
// delegate and the game view.
#include "platform/linux/host/SDLHost.h"

#include "platform/linux/LocalNotificationScheduler.h"
#include "platform/linux/PlatformImpl.h"
#include "platform/linux/facebook/LoopbackFacebookClient.h"
#include "platform/linux/host/AppDelegate.h"
#include "platform/linux/host/FrameRecorder.h"
#include "platform/linux/host/GLContext.h"
#include "platform/linux/host/HostGameKit.h"
#include "platform/linux/host/HostComposers.h"
#include "platform/linux/host/HostTweetComposer.h"
#include "platform/linux/host/InputScriptPlayer.h"
#include "platform/linux/host/SplashOverlay.h"
#include "platform/linux/host/TextInputViewBridge.h"
#include "platform/linux/host/WebViewBridge.h"
#include "platform/linux/host/ViewM3G.h"
#include "platform/linux/host/ViewM3GBridge.h"
#include "qf/LogBuffer.h"
#include "qf/Path.h"
#include "qf/IGraphicsContext.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"
#include "qf/System.h"
#include "qf/debug/DebugMenu.h"
#include "qf/scene2dnew/GlyphBuffer.h"

#include "VNStdC/DateTime.h"

#include <SDL.h>

#include <cstdlib>

namespace {

// How long a pass waits for a host event before it runs the queued work.
constexpr int kEventWaitMilliseconds = 5;

// The software GL driver's count of rasteriser threads of its own.
constexpr const char* kSoftwareRasteriserThreadsVariable = "LP_NUM_THREADS";

// The interface orientation a display's orientation shows; 0 when unknown.
// A display in landscape with its right side up holds the interface in
// landscape right.
int32_t InterfaceOrientationFor(int32_t displayOrientation)
{
    switch (displayOrientation) {
    case SDL_ORIENTATION_PORTRAIT:
        return QFViewController::kOrientationPortrait;
    case SDL_ORIENTATION_PORTRAIT_FLIPPED:
        return QFViewController::kOrientationPortraitUpsideDown;
    case SDL_ORIENTATION_LANDSCAPE:
        return QFViewController::kOrientationLandscapeRight;
    case SDL_ORIENTATION_LANDSCAPE_FLIPPED:
        return QFViewController::kOrientationLandscapeLeft;
    default:
        return 0;
    }
}

} // namespace

SDLHost::SDLHost(const HostOptions& options)
    : m_Options(options)
{
    qf::PlatformSettings& settings = qf::PlatformSettings::Get();
    if (!m_Options.m_Root.empty())
        settings.m_Root = m_Options.m_Root;
    if (!m_Options.m_ResourcePath.empty())
        settings.m_ResourcePath = m_Options.m_ResourcePath;
    settings.m_PropertyOverrides = m_Options.m_Properties;
    // Before the application exists: its registrations are made as it is created.
    qf::debug::DebugMenu::SetEnabled(HostOptions::IsDebugMenuOn(m_Options));
    if (m_Options.m_DebugMenuOpen)
        qf::debug::DebugMenu::RequestOpen(*m_Options.m_DebugMenuOpen);
    for (const qf::CString& path : m_Options.m_DebugMenuChoose)
        qf::debug::DebugMenu::RequestChoose(path);
    if (m_Options.m_MessageBoxAnswer)
        settings.m_MessageBoxAnswer = *m_Options.m_MessageBoxAnswer;
    HostOptions::ApplyDevice(m_Options, settings);
    settings.m_SystemShutdown = &qf::System::Shutdown;
    settings.m_ShowMessageBox = &ShowMessageBox;
    // The 2D scene cannot reach the host's bitmap contexts itself: without
    // this its glyph pages would hold no pixels and text would not show.
    // Set before the run-loop thread, the atlas's only user, exists.
    qf::GlyphBuffer::SetDefaultContextFactory(&qf::IGraphicsContext::Create);
    // The engine's text fields are this host's native fields.
    qf::ITextInputView::InstallFactory(&qf::TextInputViewBridge::Create);
    qf::IWebView::InstallFactory(&qf::WebViewBridge::Create);
    // The social modules reach the game network and the message composer
    // through this system's kits, installed before the application starts
    // the modules.
    qf::gamecenter::SetGameKit(&GetGameKit());
    qf::HostTweetComposer& composer = GetTweetComposer();
    composer.SetHasAccount(!m_Options.m_NoTweetAccount);
    composer.SetHeadlessResult(m_Options.m_TweetResult);
    qf::twitter::SetComposer(&composer);
    qf::HostComposers::SetHeadlessResult(m_Options.m_ComposerResult);
    qf::HostComposers::Install();
    // Before the application starts the social network's module.
    qf::LoopbackFacebookClient::Install();
    // The software GL driver rasterises on the thread that draws, not on
    // threads of its own: with its own threads, a frame's finish can free
    // the frame's fence while the rasteriser thread that signalled it last
    // is still waking waiters on it, a write into freed memory that shows
    // up much later as a corrupted heap (at the latest at the program's
    // exit). Set before the run-loop thread exists, as the driver reads it
    // when it starts; a value the environment already gives is kept.
    setenv(kSoftwareRasteriserThreadsVariable, "0", 0);

    m_Ready = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    if (!m_Ready)
        qf::log::error.GetStream() << "SDL could not start its events: " << SDL_GetError() << "\n";
    m_Headless = m_Options.m_Headless || !HasDisplay();
    if (!m_Headless) {
        m_VideoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (!m_VideoStarted) {
            qf::log::warn.GetStream() << "No display could be reached (" << SDL_GetError() << "); running headless\n";
            m_Headless = true;
        }
    }
    settings.m_Headless = m_Headless;

    // Watching starts before the launch, so that a wait sees the launch's
    // log lines too.
    if (m_Options.m_InputScript) {
        m_Input = std::make_unique<InputScriptPlayer>(m_Options.m_InputScript->m_Commands,
                                                      m_Options.m_InputScriptPath, m_Options.m_Timeout);
    } else if (!m_Options.m_Until.empty()) {
        InputScriptCommand until;
        until.m_Kind = InputScriptCommand::kWait;
        until.m_Waits = m_Options.m_Until;
        m_Input = std::make_unique<InputScriptPlayer>(std::vector<InputScriptCommand>{until}, "--until",
                                                      m_Options.m_Timeout);
    }
}

SDLHost::~SDLHost()
{
    qf::SplashOverlay::SetShown(nullptr);
    if (m_Recorder && qf::Platform::IsInitialized()) {
        if (qf::Platform* platform = qf::Platform::GetPlatform())
            platform->RemovePlatformDelegate(m_Recorder.get());
    }
    // The window and its video stay to the end of the process: the game's GL
    // context may still belong to them.
    if (m_Ready)
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

bool SDLHost::HasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

bool SDLHost::Launch(AppDelegate& delegate)
{
    m_Delegate = &delegate;
    std::shared_ptr<const qf::LaunchOptions> launchOptions;
    if (!m_Options.m_LaunchOptions.empty())
        launchOptions = std::make_shared<const qf::LaunchOptions>(m_Options.m_LaunchOptions);
    delegate.DidFinishLaunchingWithOptions(launchOptions);
    // The window may have failed to appear.
    m_Headless = qf::PlatformSettings::Get().m_Headless;

    qf::Platform* platform = qf::Platform::IsInitialized() ? qf::Platform::GetPlatform() : nullptr;
    if (platform) {
        int64_t frames = m_Options.m_Frames;
        qf::CString screenshot = m_Options.m_Screenshot;
        if (m_Headless && frames <= 0) {
            // Headless frames are not paced, so a wall-time limit stands
            // alone; a run that waits ends once it has what it waits for.
            if (m_Options.m_Seconds <= 0 && !m_Options.IsWaiting())
                frames = kHeadlessFrames;
            if (screenshot.empty())
                screenshot = qf::Path::Join(platform->GetTempPath(), "last-frame.png");
        }
        // After the application's delegates, so that it sees each tick's
        // frame once it has been presented.
        m_Recorder = std::make_unique<FrameRecorder>(frames, screenshot, [this](bool written) {
            m_ScreenshotWritten.store(written);
            RequestQuit();
        }, m_Options.m_Seconds);
        platform->AddPlatformDelegate(m_Recorder.get());
    }

    if (platform)
        m_InterfaceOrientation = platform->GetOrientation();
    // A link the program is opened with comes before the activation, as the
    // platform hands it over at a launch: the activation is when the game
    // reads what the link said (a start from the social network's link).
    for (const qf::CString& url : m_Options.m_OpenURLs)
        delegate.HandleOpenURL(url);
    delegate.DidBecomeActive();
    if (m_Options.m_DeviceToken)
        delegate.DidRegisterForRemoteNotifications(std::make_shared<const qf::ByteVector>(*m_Options.m_DeviceToken));
    else if (m_Options.m_DeviceTokenError)
        delegate.DidFailToRegisterForRemoteNotifications(*m_Options.m_DeviceTokenError);
    for (const qf::CString& payload : m_Options.m_RemoteNotifications)
        delegate.DidReceiveRemoteNotification(payload);
    UpdateSplash();
    return true;
}

bool SDLHost::RunOnce()
{
    if (!m_Delegate || m_Delegate->IsTerminated())
        return false;
    SDL_Event event;
    if (m_Ready && SDL_WaitEventTimeout(&event, kEventWaitMilliseconds)) {
        HandleEvent(event);
        while (!m_Delegate->IsTerminated() && SDL_PollEvent(&event))
            HandleEvent(event);
    }
    qf::Platform::PumpMainThreadQueue();
    m_TextInputs.Update();
    if (!m_Delegate->IsTerminated()) {
        qf::LocalNotificationScheduler::Get().DeliverDue(VN::StdC::DateTime(VN::StdC::DateTime::kTimeFrameUTC));
        m_Delegate->FireTimers();
        UpdateSplash();
        StepInput();
    }
    return !m_Delegate->IsTerminated();
}

void SDLHost::StepInput()
{
    if (!m_Input)
        return;
    if (m_InputEnded) {
        // The last frame's screenshot needs the game's next frame; a game
        // that shows none still ends at the limit.
        if (!m_InputQuitAtDeadline && m_Input->IsPastDeadline() && !(m_Recorder && m_Recorder->IsFinished())) {
            m_InputQuitAtDeadline = true;
            qf::log::error.GetStream() << "Input: the game showed no last frame before the time limit\n";
            RequestQuit();
        }
        return;
    }
    switch (m_Input->Step(m_Recorder.get(), GetTouchView())) {
    case InputScriptPlayer::kRunning:
        return;
    case InputScriptPlayer::kDone:
        // The last frame, when one is asked for, is written on the way out.
        m_InputEnded = true;
        if (m_Recorder)
            m_Recorder->RequestFinish();
        else
            RequestQuit();
        return;
    case InputScriptPlayer::kFailed:
        m_InputEnded = true;
        RequestQuit();
        return;
    }
}

int SDLHost::Run()
{
    if (!m_Ready)
        return 1;
    while (RunOnce()) {
    }
    qf::log::info.GetStream() << "Frames presented: " << GetFrameCount() << "\n";
    if (m_Input) {
        m_Input->OnRunEnded();
        if (m_Input->GetStatus() == InputScriptPlayer::kFailed)
            return m_Input->GetExitStatus();
    }
    bool wantedScreenshot = m_Recorder && m_Recorder->IsFinished() && !m_Options.m_Screenshot.empty();
    return wantedScreenshot && !m_ScreenshotWritten.load() ? 1 : 0;
}

void SDLHost::RequestQuit()
{
    SDL_Event quit;
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

int64_t SDLHost::GetFrameCount() const
{
    return m_Recorder ? m_Recorder->GetFrameCount() : 0;
}

void SDLHost::HandleEvent(const SDL_Event& event)
{
    if (!m_Delegate || m_Delegate->IsTerminated())
        return;
    AppDelegate& delegate = *m_Delegate;
    using State = AppDelegate::ApplicationState;
    switch (event.type) {
    case SDL_QUIT:
        delegate.WillTerminate();
        return;
    case SDL_APP_LOWMEMORY:
        delegate.DidReceiveMemoryWarning();
        return;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (delegate.GetApplicationState() == State::ApplicationStateActive)
                delegate.WillResignActive();
            return;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (delegate.GetApplicationState() == State::ApplicationStateBackground)
                delegate.WillEnterForeground();
            if (delegate.GetApplicationState() != State::ApplicationStateActive)
                delegate.DidBecomeActive();
            return;
        case SDL_WINDOWEVENT_MINIMIZED:
            // The game always gives up the front before it goes to the
            // background, whatever order the window system reports.
            if (delegate.GetApplicationState() == State::ApplicationStateActive)
                delegate.WillResignActive();
            if (delegate.GetApplicationState() != State::ApplicationStateBackground)
                delegate.DidEnterBackground();
            return;
        case SDL_WINDOWEVENT_RESTORED:
            // Restoring also ends a maximised state; only a window that was
            // minimised comes back.
            if (delegate.GetApplicationState() == State::ApplicationStateBackground) {
                delegate.WillEnterForeground();
                delegate.DidBecomeActive();
            }
            return;
        default:
            return;
        }
    case SDL_DISPLAYEVENT:
        if (event.display.event == SDL_DISPLAYEVENT_ORIENTATION && event.display.display == 0)
            RotateInterface(InterfaceOrientationFor(event.display.data1));
        return;
    default: {
        ViewInteractive* view = GetTouchView();
        if (m_TextInputs.HandleEvent(event, view))
            return;
        if (view)
            view->HandleEvent(event);
        return;
    }
    }
}

ViewInteractive* SDLHost::GetTouchView()
{
    qf::PlatformImpl::MainView* screen = qf::GetRootViewController();
    if (!screen)
        return nullptr;
    // The top view takes the touches, but text fields take only those on
    // themselves (the host routes those) and a view over part of the game
    // (an ad, which this host does not draw) none; only the game's GL view
    // turns them into pointer events.
    for (auto it = screen->m_Subviews.rbegin(); it != screen->m_Subviews.rend(); ++it) {
        if (dynamic_cast<qf::TextInputViewBridge*>(it->m_View.get()) || !it->m_View->TakesTheScreensTouches())
            continue;
        auto* bridge = dynamic_cast<qf::ViewM3GBridge*>(it->m_View.get());
        return bridge ? bridge->GetView() : nullptr;
    }
    return nullptr;
}

void SDLHost::RotateInterface(int32_t orientation)
{
    if (orientation == 0 || orientation == m_InterfaceOrientation || !m_Delegate)
        return;
    QFViewController* controller = m_Delegate->GetRootViewController();
    if (!controller || !controller->ShouldAutorotateToInterfaceOrientation(orientation))
        return;
    int32_t from = m_InterfaceOrientation;
    m_InterfaceOrientation = orientation;
    controller->DidRotateFromInterfaceOrientation(from);
}

void SDLHost::UpdateSplash()
{
    bool visible = qf::Platform::GetSplashScreenVisible();
    if (visible == m_SplashVisible)
        return;
    m_SplashVisible = visible;
    qf::log::info.GetStream() << (visible ? "Splash screen shown\n" : "Splash screen hidden\n");
    if (!visible || m_Headless) {
        qf::SplashOverlay::SetShown(nullptr);
        return;
    }
    const qf::PlatformImpl::SplashView* view = qf::PlatformImpl::Get().GetSplashView();
    std::shared_ptr<const qf::SplashImage> splash;
    if (view && !view->m_ImageName.empty()) {
        splash = qf::SplashOverlay::Decode(view->m_Image, view->m_Rotation);
        if (!splash)
            qf::log::warn.GetStream() << "The launch image " << view->m_ImageName
                                      << " is not a readable PNG; the splash shows nothing\n";
    } else if (!m_SplashImageMissingLogged) {
        m_SplashImageMissingLogged = true;
        qf::log::info.GetStream() << "No launch image among the resources; the splash shows nothing\n";
    }
    qf::SplashOverlay::SetShown(std::move(splash));
}

qf::HostGameKit& SDLHost::GetGameKit()
{
    // Never destroyed: the module may reach its kit until the process ends.
    static qf::HostGameKit* const s_Kit = new qf::HostGameKit();
    return *s_Kit;
}

qf::HostTweetComposer& SDLHost::GetTweetComposer()
{
    static qf::HostTweetComposer* const s_Composer = new qf::HostTweetComposer();
    return *s_Composer;
}

int32_t SDLHost::ShowMessageBox(const qf::String& message, const std::vector<qf::String>& buttons)
{
    qf::CString text = qf::StringToCString(message);
    std::vector<qf::CString> titles;
    for (const qf::String& button : buttons)
        titles.push_back(qf::StringToCString(button));
    std::vector<SDL_MessageBoxButtonData> buttonData;
    for (size_t i = 0; i < titles.size(); ++i) {
        SDL_MessageBoxButtonData data;
        SDL_zero(data);
        data.buttonid = static_cast<int>(i);
        data.text = titles[i].c_str();
        buttonData.push_back(data);
    }
    SDL_MessageBoxData box;
    SDL_zero(box);
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.window = qf::GLContext::GetHostWindow();
    box.title = "";
    box.message = text.c_str();
    box.numbuttons = static_cast<int>(buttonData.size());
    box.buttons = buttonData.data();
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0)
        return -1;
    return pressed;
}
