// The Linux stand-in of the platform's native user interface: the main view
// of each screen with the views placed on it, the launch splash, message
// boxes and the other work the platform object runs on the main thread. A
// windowed host draws what it finds here; headless, it is only kept.
#pragma once

#include "qf/IInputStream.h"
#include "qf/IView.h"
#include "qf/String.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace qf {

class Platform;

class PlatformImpl {
public:
    // A view on a screen, kept alive while it is there.
    struct PlacedView {
        std::shared_ptr<IView> m_View;
        ViewHandle m_Handle;
        int32_t m_Width = 0;
        int32_t m_Height = 0;
    };

    // The view that holds a screen's views, bottom to top.
    struct MainView {
        int32_t m_Width = 0;
        int32_t m_Height = 0;
        std::vector<PlacedView> m_Subviews;
    };

    // The launch image over everything else on screen 0.
    struct SplashView {
        // The resource the image came from; empty when none could be read.
        CString m_ImageName;
        ByteVector m_Image;
        // Radians, so that the image shows upright in the interface orientation.
        float m_Rotation = 0.0f;
        int32_t m_Width = 0;
        int32_t m_Height = 0;
    };

    // The process's instance (never destroyed).
    static PlatformImpl& Get();

    // Builds screen 0's main view with the bounds of screen 0.
    void Init(int32_t screenWidth, int32_t screenHeight);

    // The rest runs on the main thread.

    // Null for a screen that has no main view (only screen 0 has one).
    MainView* GetMainView(int screenID);
    // Places the view on top of its screen, under the splash, sized to the
    // screen (sides exchanged for screen 0 of a landscape application).
    void PlaceView(const std::shared_ptr<IView>& view);
    // Takes the view off its screen and lets go of it.
    void UnplaceView(const std::shared_ptr<IView>& view);

    void ShowSplashScreen();
    void RemoveSplashScreen();
    // Null while no splash shows.
    const SplashView* GetSplashView() const { return m_Splash.get(); }
    // From any thread.
    static bool IsSplashShowing();

    // Shows a message box: logged, and answered by the settings' answer.
    int32_t ShowAlert(const String& message, const std::vector<String>& buttons);

    // Broadcasts OnDestroy, shuts the system down and ends the process.
    [[noreturn]] void Exit(Platform* platform);

    // Whether the machine may dim the screen or sleep while the game runs.
    void SetIdleTimerDisabled(bool disabled) { m_IdleTimerDisabled = disabled; }
    bool IsIdleTimerDisabled() const { return m_IdleTimerDisabled; }

    // The notification types registered for; remote notifications arrive
    // through the host's options.
    void RegisterForRemoteNotifications(uint32_t mask);
    uint32_t GetRemoteNotificationTypes() const { return m_RemoteNotificationTypes; }

private:
    MainView m_MainViews[2];
    bool m_HasMainView[2] = {false, false};
    std::unique_ptr<SplashView> m_Splash;
    bool m_IdleTimerDisabled = false;
    uint32_t m_RemoteNotificationTypes = 0;
};

// The launch options as the host received them.
using LaunchOptions = std::map<CString, CString>;

// Screen 0's main view once the platform object exists, else null.
PlatformImpl::MainView* GetRootViewController();
void SetLaunchOptions(std::shared_ptr<const LaunchOptions> options);
std::shared_ptr<const LaunchOptions> GetLaunchOptions();
// Developer entries: list the views on screen (logged on the main thread,
// without waiting; this host has none), and show a
// test message box directly or on the main thread without waiting.
void DumpViewHierarchy();
void DebugShowMessageBox();
void DebugShowMessageBoxMainThread();

} // namespace qf
