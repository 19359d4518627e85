// The process-wide platform object through which the engine and the game
// reach the device: platform delegates and their broadcasts, one stack of
// native views per screen, the device model, paths, versions, languages,
// URLs, message boxes, time and the launch splash. The portable half is
// qf/Platform.cpp; the host's half lives under platform/.
#pragma once

#include <atomic>

#include "qf/DevicePlatform.h"
#include "qf/IInputStream.h"
#include "qf/IPlatformDelegate.h"
#include "qf/String.h"
#include "qf/SystemShutdownItem.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

namespace qf {

class IFileSystem;
class IView;

// The token data the system delivered for remote notifications.
using DeviceToken = std::shared_ptr<const ByteVector>;

class Platform : public SystemShutdownItem {
public:
    static constexpr int kScreenCount = 2;
    static constexpr int kDelegateSlotCount = 16;

    // --- creation and life ----------------------------------------------

    // The one instance, created on first call (thread-safe) and registered for
    // ordered shutdown. The creating thread becomes the main thread unless
    // one was chosen before. Null once system shutdown has released it; a
    // call after that creates nothing.
    static Platform* GetPlatform();
    // True from the end of creation until system shutdown releases the object.
    static bool IsInitialized();

    ~Platform() override;

    // Shutdown item: pops every view of screen 0, then of screen 1, and clears
    // the device token; the object itself stays.
    void Shutdown() override;

    // --- delegates ---------------------------------------------------------

    // Takes the first free slot; with all slots taken the delegate is dropped.
    // A delegate added twice takes two slots and is called twice.
    void AddPlatformDelegate(IPlatformDelegate* delegate);
    // Frees every slot that holds the delegate; the others keep their places.
    void RemovePlatformDelegate(IPlatformDelegate* delegate);
    // Calls `event` on every delegate in slot order, on the calling thread.
    void OnPlatformEvent(PlatformEvent event);
    // The same for the callbacks that carry an argument.
    template <class... Params, class... Args>
    void OnPlatformEvent(void (IPlatformDelegate::*event)(Params...), Args&&... args)
    {
        for (const auto& slot : m_Delegates) {
            if (IPlatformDelegate* delegate = slot.load(std::memory_order_acquire))
                (delegate->*event)(args...);
        }
    }

    // --- views (screen 0 is the device, 1 an external screen) -------------

    // True for the two screens there are.
    static bool ValidateScreenID(int screenID);
    // Puts the view on top of its screen's stack and on screen, then clears
    // the input of every view of that screen. The first view of a screen
    // becomes its main view. A view that names no valid screen is refused.
    void PushView(const std::shared_ptr<IView>& view);
    // Takes the top view of the screen off; nothing when there is none.
    void PopView(int screenID);
    // Takes the view off its screen wherever it is in the stack.
    void RemoveView(const std::shared_ptr<IView>& view);
    // The top view of the screen; empty when there is none.
    std::shared_ptr<IView> GetView(int screenID) const;
    // Clears the input of every view of the screen, bottom to top.
    void ClearViewInput(int screenID);
    // How many views the screen's stack holds.
    size_t GetViewCount(int screenID) const;

    // --- device and system --------------------------------------------------

    // The device model detected at creation.
    DevicePlatform GetPhysicalDeviceType() const { return m_PhysicalDeviceType; }
    // The model the game tunes itself for.
    DevicePlatform GetTargetDeviceType() const;
    bool IsTargetDeviceiPad() const;
    // 0 phone, 1 tablet, 2 neither.
    static int32_t GetUserInterfaceIdiom();
    // L"iPad", L"iPhone" or L"Unknown", after the idiom.
    String GetPhysicalName() const;
    // The screen's integer content scale; 1 for a screen that does not exist.
    int32_t GetContentScale(int screenID) const;
    // The integer content scale of screen 0, taken once at creation.
    int32_t GetDefaultContentScale() const { return m_DefaultContentScale; }
    // The interface orientation (1 portrait, 2 upside down, 3 landscape
    // right, 4 landscape left).
    int32_t GetOrientation() const;
    static bool IsMultitaskingSupported();
    // 1 when the user's own music is silent, else 0.
    int32_t GetMusicPlayerState() const;
    static bool GetScreenDimEnabled();
    static void SetScreenDimEnabled(bool enabled);
    // Whether the application runs in landscape (true until told otherwise).
    static bool IsLandscape();
    static void SetLandscape(bool landscape);

    String GetDeviceName() const;
    // The operating system's version text (on Linux the kernel release).
    String GetDeviceVersion() const;
    // -1, 0 or 1 as the device's version is below, equal to or above `version`.
    int CompareDeviceVersion(const String& version) const;
    // Compares two version texts number by number: -1, 0 or 1 as `a` is below,
    // equal to or above `b`. A text that runs out first is the lower one.
    static int CompareVersionText(const String& a, const String& b);

    // The user's language codes, most preferred first ("fr-CA", "fr", ...).
    std::vector<String> GetPreferredLanguages() const;
    // Case mapping by Unicode's rules (a character may map to several).
    static String StringToLowerCase(const String& text);
    static String StringToUpperCase(const String& text);

    // A value of the application's property list; empty when absent.
    String GetApplicationPropertyString(const String& key) const;
    String GetApplicationID() const;
    // The bundle version, then " (build)" when "/published/hbn" exists below
    // the resource path (its first line is the build number).
    String GetApplicationVersion() const;

    // The folder that holds "published/".
    CString GetResourcePath() const;
    CString GetDocumentPath() const;
    static CString GetDocumentPathStatic();
    CString GetCachePath() const;
    CString GetTempPath() const;
    // The hardware model text (the machine's own, or the settings' model).
    static CString GetHardwareMachine();
    // The six-byte link-layer address of the first network interface that is
    // not a loopback one; empty when there is none.
    static std::vector<uint8_t> GetLinkLayerAddress();
    // Replaces the file at `path` (a host path) with `size` bytes readable and
    // writable by this user alone; a failure leaves the old file whole.
    static bool ReplaceOwnerOnlyFile(const CString& path, const void* bytes, size_t size);
    // Marks the file at `path` (a host path) as one that device backups leave
    // out, as an extended attribute; false where the file system keeps none.
    static bool ExcludeFileFromBackup(const CString& path);
    // Free space of the documents' file system in whole mebibytes.
    uint32_t GetDeviceFreeSpace() const;
    // The platform's own file system (absolute host paths). The object is
    // static: the pointer never deletes it.
    static std::shared_ptr<IFileSystem> GetFileSystem();
    // This device's key for sealed texts: 32 random bytes made once and
    // kept owner-only beside the documents ("var/sealing.key"), never in a
    // save. Nothing when the key can be neither read nor made.
    static constexpr size_t kSealingKeySize = 32;
    static std::optional<std::array<uint8_t, kSealingKeySize>> GetSealingKey();

    // Only http, https and file URLs are opened.
    bool CanOpenURL(const String& url) const;
    void OpenURL(const String& url);

    // Shows a message with buttons in order and returns the index of the
    // pressed one, -1 when none was pressed.
    int32_t ShowMessage(const String& message, const std::vector<String>& buttons);
    // True while any ShowMessage runs (several threads may show one each).
    bool IsShowingMessage() const { return m_ShowingMessages.load() > 0; }

    // Registers for remote notifications with the types the property
    // "UIRemoteNotificationType" names; false when it names none.
    static bool RequestDeviceToken();
    // Stores the token and broadcasts OnRegisterDeviceToken.
    void SetDeviceToken(DeviceToken token);
    DeviceToken GetDeviceToken() const { return m_DeviceToken; }

    void SetLaunchURL(const String& url) { m_LaunchURL = url; }
    const String& GetLaunchURL() const { return m_LaunchURL; }
    void SetLandingPage(const CString& page) { m_LandingPage = page; }
    const CString& GetLandingPage() const { return m_LandingPage; }
    void SetLaunchSource(const CString& source) { m_LaunchSource = source; }
    const CString& GetLaunchSource() const { return m_LaunchSource; }
    bool IsLandingPageReady() const { return m_LandingPageReady; }
    void SetFirstRun(bool firstRun) { m_FirstRun = firstRun; }
    bool IsFirstRun() const { return m_FirstRun; }
    void SetUpgraded(bool upgraded) { m_Upgraded = upgraded; }
    bool IsUpgraded() const { return m_Upgraded; }

    // On the main thread, without waiting: broadcasts OnDestroy, shuts the
    // system down and ends the process with status 0.
    void Exit();

    // The host's error handler (none on this platform).
    static void RegisterErrorHandler();
    static void UnregisterErrorHandler();
    // Raises a breakpoint trap when a debugger traces the process, at most
    // once in the life of the process; without a debugger nothing happens.
    static void DebuggerBreak();

    // --- time -----------------------------------------------------------------

    // Wall-clock milliseconds since 1970.
    static int64_t GetTime();
    // Wall-clock microseconds since 1970.
    static int64_t GetCPUTicks();
    static int64_t GetCPUTicksPerSecond() { return 1000000; }
    // Monotonic milliseconds.
    static uint64_t GetMachAbsoluteTime();

    // --- launch splash ----------------------------------------------------------

    static bool GetSplashScreenVisible();
    static void SetSplashScreenCanHide(bool canHide);
    static bool GetSplashScreenCanHide();
    // Shows or hides the splash on the main thread (posted from elsewhere). A
    // hide while the splash cannot hide is dropped.
    static void SetSplashScreenVisible(bool visible);

    // --- the main thread ------------------------------------------------------

    // Runs `work` at once on the main thread; from elsewhere queues it and,
    // with `wait`, blocks until the main thread has run it.
    static void RunOnMainThread(std::function<void()> work, bool wait);
    static bool IsMainThread();
    // The calling thread becomes the main thread.
    static void SetMainThread();
    // On the main thread: runs the queued work and returns how many ran.
    static size_t PumpMainThreadQueue();

private:
    Platform();

    // The host's half.
    void ImplInit();
    void ImplPushView(const std::shared_ptr<IView>& view);
    void ImplSetMainView(const std::shared_ptr<IView>& view);
    void ImplRemoveView(const std::shared_ptr<IView>& view);

    using ViewStack = std::vector<std::shared_ptr<IView>>;

    ViewStack m_ViewStacks[kScreenCount];
    // Atomic, because the loop thread broadcasts while the UI thread may add
    // or remove delegates.
    std::atomic<IPlatformDelegate*> m_Delegates[kDelegateSlotCount] = {};
    int32_t m_DefaultContentScale = 1;
    DevicePlatform m_PhysicalDeviceType = DevicePlatformUnknown;
    DeviceToken m_DeviceToken;
    String m_LaunchURL;
    CString m_LandingPage;
    CString m_LaunchSource;
    bool m_LandingPageReady = false;
    std::atomic<int> m_ShowingMessages {0};
    bool m_FirstRun = false;
    bool m_Upgraded = false;
};

} // namespace qf
