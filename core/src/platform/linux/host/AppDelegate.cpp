// The application delegate's launch sequence, life-cycle broadcasts, opened
// URLs, notifications and splash timer.
#include "platform/linux/host/AppDelegate.h"

#include "platform/linux/host/GameRootViewController.h"

#include "platform/linux/LocalNotificationScheduler.h"
#include "platform/linux/host/AppIsActive.h"
#include "platform/linux/host/GLContext.h"
#include "qf/LocalNotification.h"
#include "qf/LogBuffer.h"
#include "qf/PlatformSettings.h"
#include "qf/System.h"
#include "qf/application/BaseApplication.h"
#include "qf/application/IApplication.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <atomic>

namespace {

std::atomic<AppDelegate*> s_AppDelegate{nullptr};

// Broadcasts only to a platform that exists: a notice never creates it.
qf::Platform* ExistingPlatform()
{
    return qf::Platform::IsInitialized() ? qf::Platform::GetPlatform() : nullptr;
}

void Broadcast(qf::PlatformEvent event)
{
    if (qf::Platform* platform = ExistingPlatform())
        platform->OnPlatformEvent(event);
}

// The member's string, or null when it is missing or not a string.
const rapidjson::Value* FindString(const rapidjson::Value& object, const char* key)
{
    auto member = object.FindMember(key);
    if (member == object.MemberEnd() || !member->value.IsString())
        return nullptr;
    return &member->value;
}

qf::CString ToCString(const rapidjson::Value& text)
{
    return qf::CString(text.GetString(), text.GetStringLength());
}

} // namespace

AppDelegate::AppDelegate(ApplicationFactory factory, Clock clock)
    : m_Factory(factory)
    , m_Clock(std::move(clock))
{
    s_AppDelegate.store(this);
}

AppDelegate::~AppDelegate()
{
    AppDelegate* self = this;
    s_AppDelegate.compare_exchange_strong(self, nullptr);
    if (m_DeviceWindow && qf::ui::Window::mainWindow() == m_DeviceWindow->m_UIWindow) {
        qf::ui::Window::setMainWindow(nullptr);
        qf::BaseApplication::SetHostOverlay(nullptr);
    }
}

AppDelegate* AppDelegate::GetAppDelegate()
{
    return s_AppDelegate.load();
}

const AppDelegate::Window* AppDelegate::GetScreen(int32_t screenID) const
{
    return screenID != 0 ? m_ExternalWindow.get() : m_DeviceWindow.get();
}

void AppDelegate::SetRootViewController(QFViewController* controller)
{
    m_RootViewController = controller;
    if (!m_DeviceWindow) {
        qf::log::warn.GetStream()
            << "Warning: AppDelegate::setRootViewController: should be called after window has been set.\n";
        return;
    }
    m_DeviceWindow->m_RootViewController = controller;
    m_DeviceWindow->m_UIWindow->setRootViewController(
        controller != nullptr ? std::make_shared<GameRootViewController>(controller) : nullptr);
}

uint64_t AppDelegate::Now() const
{
    return m_Clock ? m_Clock() : qf::Platform::GetMachAbsoluteTime();
}

// --- launch ----------------------------------------------------------------------

bool AppDelegate::DidFinishLaunchingWithOptions(std::shared_ptr<const qf::LaunchOptions> options)
{
    qf::SetLaunchOptions(options);
    StartApp();

    if (!options)
        return true;
    qf::Platform* platform = ExistingPlatform();
    auto remote = options->find(kLaunchOptionsRemoteNotificationKey);
    auto local = options->find(kLaunchOptionsLocalNotificationKey);
    auto url = options->find(kLaunchOptionsURLKey);
    if (remote != options->end()) {
        if (platform)
            platform->SetLaunchSource("remote");
        HandleRemoteNotification(remote->second);
    } else if (local != options->end()) {
        qf::LocalNotificationRecord notification;
        notification.m_Name = local->second;
        // The game asks for it once its save is loaded, which is later
        // than the delivery below.
        qf::SetStartupLocalNotification(local->second);
        qf::ReceiveLocalNotification(notification);
    } else if (url != options->end()) {
        // The game reads it as its launch URL; no delegate hears of it.
        if (platform)
            platform->SetLaunchURL(qf::StringFromCString(url->second));
    }
    return true;
}

void AppDelegate::DidFinishLaunching()
{
    StartApp();
}

void AppDelegate::CreateDeviceWindow()
{
    qf::PlatformSettings& settings = qf::PlatformSettings::Get();
    auto window = std::make_unique<Window>();
    window->m_Width = settings.m_ScreenWidth;
    window->m_Height = settings.m_ScreenHeight;
    // The window shows the interface the way the game holds the device.
    if (qf::Platform::IsLandscape() && window->m_Height > window->m_Width)
        std::swap(window->m_Width, window->m_Height);
    if (!settings.m_Headless) {
        window->m_Window = qf::GLContext::CreateHostWindow("Zebtown", window->m_Width, window->m_Height, 2);
        if (!window->m_Window) {
            qf::log::warn.GetStream() << "AppDelegate: no window could be made; running headless\n";
            settings.m_Headless = true;
        }
    }
    qf::GLContext::SetHostWindow(window->m_Window);
    window->m_UIWindow = std::make_shared<qf::ui::Window>(qf::ui::MakeRect(
        0.0f, 0.0f, static_cast<float>(window->m_Width), static_cast<float>(window->m_Height)));
    // Controllers shown over the game (the social overlay) draw in this
    // window, over the application's layers.
    qf::ui::Window::setMainWindow(window->m_UIWindow);
    qf::BaseApplication::SetHostOverlay(std::make_shared<qf::ui::WindowLayer>(window->m_UIWindow));
    m_DeviceWindow = std::move(window);
}

void AppDelegate::StartApp()
{
    // A desktop has neither orientation sensors, a battery to watch nor a
    // music player whose changes could be observed.
    CreateDeviceWindow();
    SetupExternalDisplay();
    qf::System::Init();
    if (m_Factory)
        m_Application = m_Factory();
    // The factory hands back a fully built application; its life begins now
    // (the game's factory has begun it already, and a second start does
    // nothing).
    if (m_Application)
        m_Application->Start();
    // The application's construction made the platform object with the main
    // view; its root view controller goes into the window.
    if (qf::Platform::GetPlatform())
        SetRootViewController(&m_MainViewController.InitFullScreen());
    qf::Platform::SetSplashScreenVisible(true);
    qf::Platform::SetSplashScreenCanHide(false);
    StartSplashScreenTimer();
}

// --- life cycle ----------------------------------------------------------------------

void AppDelegate::WillResignActive()
{
    g_AppIsActive.store(false);
    m_ApplicationState = ApplicationStateInactive;
    if (m_SplashScreenTimer)
        m_SplashScreenTimer->m_Valid = false;
    Broadcast(&qf::IPlatformDelegate::OnDeactivate);
    qf::ClearLocalNotification();
}

void AppDelegate::DidEnterBackground()
{
    m_ApplicationState = ApplicationStateBackground;
    Broadcast(&qf::IPlatformDelegate::OnSuspend);
}

void AppDelegate::WillEnterForeground()
{
    m_ApplicationState = ApplicationStateInactive;
    Broadcast(&qf::IPlatformDelegate::OnResume);
}

void AppDelegate::DidBecomeActive()
{
    g_AppIsActive.store(true);
    m_ApplicationState = ApplicationStateActive;
    qf::LocalNotificationScheduler::Get().SetIconBadgeNumber(0);
    qf::UpdateLocalNotificationBadgeCounters();
    Broadcast(&qf::IPlatformDelegate::OnActivate);
    // A wait cut short by a resign starts again in full.
    if (m_SplashScreenTimer && !m_SplashScreenTimer->m_Valid) {
        m_SplashScreenTimer.reset();
        StartSplashScreenTimer();
    }
    qf::Platform::SetScreenDimEnabled(qf::Platform::GetScreenDimEnabled());
}

void AppDelegate::WillTerminate()
{
    if (m_Terminated)
        return;
    m_Terminated = true;
    Broadcast(&qf::IPlatformDelegate::OnDestroy);
    qf::System::Shutdown();
}

void AppDelegate::DidReceiveMemoryWarning()
{
    qf::log::warn.GetStream() << "*** Low Memory Warning! ***\n";
    Broadcast(&qf::IPlatformDelegate::OnMemoryWarning);
}

void AppDelegate::MusicPlayerStateChanged()
{
    Broadcast(&qf::IPlatformDelegate::OnMusicPlayerStateChange);
}

// --- notifications and URLs ------------------------------------------------------------

void AppDelegate::DidRegisterForRemoteNotifications(qf::DeviceToken token)
{
    if (qf::Platform* platform = ExistingPlatform())
        platform->SetDeviceToken(std::move(token));
}

void AppDelegate::DidFailToRegisterForRemoteNotifications(const qf::CString& error)
{
    qf::log::warn.GetStream() << "Device token registration failed: " << error << "\n";
}

void AppDelegate::DidReceiveLocalNotification(const qf::LocalNotificationRecord& notification)
{
    qf::ReceiveLocalNotification(notification);
}

bool AppDelegate::DidReceiveRemoteNotification(const qf::CString& json)
{
    return HandleRemoteNotification(json);
}

bool AppDelegate::HandleRemoteNotification(const qf::CString& json)
{
    rapidjson::Document payload;
    // Iterative, so that deep nesting cannot exhaust the stack.
    payload.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    if (payload.HasParseError() || !payload.IsObject()) {
        qf::log::warn.GetStream() << "Remote notification ignored: the payload is not a JSON object\n";
        return false;
    }
    qf::Platform* platform = ExistingPlatform();
    const rapidjson::Value* landingPage = FindString(payload, "custom_LANDING_PAGE");

    if (m_ApplicationState != ApplicationStateActive) {
        // The player opened the notification: the game goes to its page.
        if (landingPage && platform)
            platform->SetLandingPage(ToCString(*landingPage));
    } else {
        auto aps = payload.FindMember("aps");
        const rapidjson::Value* alert = nullptr;
        if (aps != payload.MemberEnd() && aps->value.IsObject()) {
            auto member = aps->value.FindMember("alert");
            if (member != aps->value.MemberEnd())
                alert = &member->value;
        }
        bool hasMessage = false;
        qf::String message;
        if (alert && alert->IsString()) {
            hasMessage = true;
            message = qf::StringFromCString(ToCString(*alert));
        } else if (alert && alert->IsObject()) {
            hasMessage = true;
            if (const rapidjson::Value* body = FindString(*alert, "body"))
                message = qf::StringFromCString(ToCString(*body));
        }
        if (hasMessage) {
            qf::BaseApplication* application = qf::BaseApplication::GetBaseApplication();
            if (application && application->ShouldInterceptPushNotifications()) {
                application->QueueRemoteNotification(message, landingPage ? ToCString(*landingPage) : qf::CString());
            } else if (platform) {
                // On the main thread the box waits for the player, so "View"
                // really leads to the page.
                int32_t pressed = platform->ShowMessage(message, {qf::String(L"Close"), qf::String(L"View")});
                if (pressed == 1 && landingPage)
                    platform->SetLandingPage(ToCString(*landingPage));
            }
        }
    }

    if (platform)
        platform->OnPlatformEvent(&qf::IPlatformDelegate::OnRemoteNotificationReceived,
                                  static_cast<void*>(static_cast<rapidjson::Value*>(&payload)));
    return true;
}

bool AppDelegate::OpenURL(const qf::CString& url, const qf::CString& /*sourceApplication*/,
                          const qf::CString& /*annotation*/)
{
    if (qf::Platform* platform = ExistingPlatform())
        platform->OnPlatformEvent(&qf::IPlatformDelegate::OnOpenURL, qf::StringFromCString(url));
    return true;
}

bool AppDelegate::HandleOpenURL(const qf::CString& url)
{
    return OpenURL(url, qf::CString(), qf::CString());
}

// --- splash ---------------------------------------------------------------------------

void AppDelegate::StartSplashScreenTimer()
{
    m_SplashScreenTimer = std::make_unique<Timer>();
    m_SplashScreenTimer->m_FireTime = Now() + kSplashScreenMilliseconds;
}

void AppDelegate::HideSplashScreen()
{
    qf::Platform::SetSplashScreenCanHide(true);
    m_SplashScreenTimer.reset();
}

void AppDelegate::FireTimers()
{
    if (m_SplashScreenTimer && m_SplashScreenTimer->m_Valid && Now() >= m_SplashScreenTimer->m_FireTime)
        HideSplashScreen();
}
