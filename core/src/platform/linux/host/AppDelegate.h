// The application delegate: on the main thread it runs the launch sequence
// (window, system, application, splash, launch reason), turns the host's
// life-cycle notices into the platform's broadcasts, and handles opened URLs,
// device tokens, local and remote notifications and the splash screen's
// minimum time.
#pragma once

#include "platform/linux/PlatformImpl.h"
#include "platform/linux/host/QFViewController.h"
#include "viewkit/Window.h"
#include "qf/Platform.h"
#include "qf/String.h"

#include <cstdint>
#include <functional>
#include <memory>

struct SDL_Window;

namespace qf {
class IApplication;
struct LocalNotificationRecord;
} // namespace qf

class AppDelegate {
public:
    // The launch options' keys: an opened URL, the name of a local
    // notification, and a remote notification's payload as JSON text.
    static constexpr const char* kLaunchOptionsURLKey = "url";
    static constexpr const char* kLaunchOptionsLocalNotificationKey = "localNotification";
    static constexpr const char* kLaunchOptionsRemoteNotificationKey = "remoteNotification";

    // The splash stays at least this long after launch (and after an
    // activation that interrupted the wait).
    static constexpr uint64_t kSplashScreenMilliseconds = 3000;
    // Every orientation is allowed at window level; the root view controller
    // narrows it.
    static constexpr int32_t kSupportedWindowOrientations = 30;

    enum ApplicationState : int32_t {
        ApplicationStateActive = 0,
        ApplicationStateInactive = 1,
        ApplicationStateBackground = 2,
    };

    // The window on a screen: the host's SDL window, or none when headless,
    // with its size in points.
    struct Window {
        SDL_Window* m_Window = nullptr;
        int32_t m_Width = 0;
        int32_t m_Height = 0;
        QFViewController* m_RootViewController = nullptr;
        // The view kit's window over the screen, whose root controller
        // stands for m_RootViewController.
        std::shared_ptr<qf::ui::Window> m_UIWindow;
    };

    // What constructs the application (the game's IApplication::GetApplication).
    using ApplicationFactory = qf::IApplication* (*)();
    // Monotonic milliseconds.
    using Clock = std::function<uint64_t()>;

    // Without a clock the platform's monotonic clock is used.
    explicit AppDelegate(ApplicationFactory factory, Clock clock = Clock());
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // The delegate of the process; null when there is none.
    static AppDelegate* GetAppDelegate();

    const Window* GetDeviceWindow() const { return m_DeviceWindow.get(); }
    // Never created: there is no external screen.
    const Window* GetExternalWindow() const { return m_ExternalWindow.get(); }
    QFViewController* GetRootViewController() const { return m_RootViewController; }
    // The window of screen 0 for 0, of the external screen (none) otherwise.
    const Window* GetScreen(int32_t screenID) const;
    // Shows the controller in the device window; without a window it is
    // only remembered, with a warning.
    void SetRootViewController(QFViewController* controller);
    int32_t SupportedInterfaceOrientationsForWindow() const { return kSupportedWindowOrientations; }
    void SetupExternalDisplay() {}

    // The launch sequence; true. The options are kept for later readers.
    bool DidFinishLaunchingWithOptions(std::shared_ptr<const qf::LaunchOptions> options);
    // The older entry: the launch without options or launch reason.
    void DidFinishLaunching();

    // --- life-cycle notices ---------------------------------------------------

    void WillResignActive();
    void DidEnterBackground();
    void WillEnterForeground();
    void DidBecomeActive();
    // Broadcasts OnDestroy and shuts the system down; a second notice does
    // nothing.
    void WillTerminate();
    void DidReceiveMemoryWarning();
    void MusicPlayerStateChanged();

    // --- notifications and URLs -------------------------------------------------

    void DidRegisterForRemoteNotifications(qf::DeviceToken token);
    // Only logged.
    void DidFailToRegisterForRemoteNotifications(const qf::CString& error);
    void DidReceiveLocalNotification(const qf::LocalNotificationRecord& notification);
    // `json` is the payload, a JSON object. Delegates receive it through
    // OnRemoteNotificationReceived as a `rapidjson::Value*`, valid during the
    // call. False, with nothing done, when the text is not a JSON object.
    bool DidReceiveRemoteNotification(const qf::CString& json);
    // Hands the URL to every delegate's OnOpenURL; true.
    bool OpenURL(const qf::CString& url, const qf::CString& sourceApplication, const qf::CString& annotation);
    bool HandleOpenURL(const qf::CString& url);

    // --- the splash screen's minimum time -----------------------------------------

    void StartSplashScreenTimer();
    // The splash may go from now on.
    void HideSplashScreen();
    // On the main thread, every pass of the host loop: runs a timer that is
    // due.
    void FireTimers();
    bool HasSplashScreenTimer() const { return m_SplashScreenTimer != nullptr; }
    bool IsSplashScreenTimerValid() const { return m_SplashScreenTimer && m_SplashScreenTimer->m_Valid; }

    ApplicationState GetApplicationState() const { return m_ApplicationState; }
    bool IsTerminated() const { return m_Terminated; }
    // The application the launch constructed; null before.
    qf::IApplication* GetApplication() const { return m_Application; }

private:
    // A one-shot timer; invalidating it keeps the object.
    struct Timer {
        uint64_t m_FireTime = 0;
        bool m_Valid = true;
    };

    void StartApp();
    void CreateDeviceWindow();
    bool HandleRemoteNotification(const qf::CString& json);
    uint64_t Now() const;

    ApplicationFactory m_Factory;
    Clock m_Clock;
    std::unique_ptr<Window> m_DeviceWindow;
    std::unique_ptr<Window> m_ExternalWindow;
    QFViewController* m_RootViewController = nullptr;
    // The controller the launch makes for the game's view.
    QFViewController m_MainViewController;
    std::unique_ptr<Timer> m_SplashScreenTimer;
    ApplicationState m_ApplicationState = ApplicationStateInactive;
    qf::IApplication* m_Application = nullptr;
    bool m_Terminated = false;
};
