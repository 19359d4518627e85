// The platform object's main-thread work on Linux: views placed on screens,
// the launch splash, message boxes, exit, and the Linux half of the view and
// message operations that wait for the main thread.
#include "platform/linux/PlatformImpl.h"

#include "platform/linux/PlatformFolders.h"
#include "qf/IFileSystem.h"
#include "qf/LogBuffer.h"
#include "qf/Path.h"
#include "qf/Platform.h"
#include "qf/PlatformRules.h"
#include "qf/PlatformSettings.h"
#include "qf/System.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>

namespace qf {

namespace {

// Keeps the placed views, the splash and the message box answers in one process-wide PlatformImpl,
// and gives Platform the functions that reach it. Those functions hand a lambda to
// RunOnMainThread, with true where the caller needs the result on return (views, messages) and
// false where it does not (splash, exit, debug entries). The view lists and the splash have no
// lock and depend on that hop, while the splash flags are atomics and the launch options sit
// behind a mutex. Init has to come first, or there is no screen to place a view or splash on.
std::atomic<bool> s_SplashShowing{false};
std::atomic<bool> s_SplashCanHide{true};

// Guards only the pointer. The options behind it are const, so a reader can go on using its copy
// after the lock is released and after a newer set has replaced it.
std::mutex s_LaunchOptionsLock;
std::shared_ptr<const LaunchOptions> s_LaunchOptions;

// A platform path's bytes; false when the file cannot be read.
bool ReadResource(const CString& path, ByteVector& bytes)
{
    // A file that cannot be opened leaves bytes as they were, so the splash search can pass the
    // same buffer for each candidate.
    std::unique_ptr<IInputStream> input = Platform::GetFileSystem()->OpenInputStream(path);
    if (!input)
        return false;
    bytes = input->Read();
    return true;
}

} // namespace

PlatformImpl& PlatformImpl::Get()
{
    // Never deleted, so code that runs while std::exit destroys statics can still reach it. The
    // language makes the first call thread-safe.
    static PlatformImpl* s_Impl = new PlatformImpl;
    return *s_Impl;
}

void PlatformImpl::Init(int32_t screenWidth, int32_t screenHeight)
{
    m_MainViews[0].m_Width = screenWidth;
    m_MainViews[0].m_Height = screenHeight;
    // Until this is set GetMainView(0) gives null, and both PlaceView and ShowSplashScreen return
    // without doing anything.
    m_HasMainView[0] = true;
}

PlatformImpl::MainView* PlatformImpl::GetMainView(int screenID)
{
    // The range test must come first, because screenID then indexes an array of two.
    if (!Platform::ValidateScreenID(screenID) || !m_HasMainView[screenID])
        return nullptr;
    return &m_MainViews[screenID];
}

void PlatformImpl::PlaceView(const std::shared_ptr<IView>& view)
{
    int screen = view->GetScreenID();
    // An invalid id falls back to screen 0, but a valid screen without a main view gives null and
    // the view is not placed.
    MainView* parent = GetMainView(Platform::ValidateScreenID(screen) ? screen : 0);
    if (!parent)
        return;
    // Placing a view that is already there brings it to the front.
    UnplaceView(view);
    int32_t width = parent->m_Width;
    int32_t height = parent->m_Height;
    // The swap works on copies, so the main view keeps the sides Init gave it: 768 by 1024 there
    // becomes 1024 by 768 for the view.
    if (Platform::IsLandscape() && parent == &m_MainViews[0])
        std::swap(width, height);
    // The size is settled here. A later change of the landscape setting does not resize views
    // already placed.
    parent->m_Subviews.push_back(PlacedView{view, view->GetViewHandle(), width, height});
    view->SetSize(width, height);
}

// Searches both screens by identity instead of asking the view for its screen, so a view that fell
// back to screen 0 is found too. One match is enough, since PlaceView removes an old entry before
// adding a new one. A view that is not placed changes nothing.
void PlatformImpl::UnplaceView(const std::shared_ptr<IView>& view)
{
    for (MainView& parent : m_MainViews) {
        auto& subviews = parent.m_Subviews;
        auto it = std::find_if(subviews.begin(), subviews.end(),
                               [&view](const PlacedView& placed) { return placed.m_View.get() == view.get(); });
        if (it != subviews.end()) {
            // Let go only after the entry is gone: the view may be the last
            // reference and its destructor may look at the screen again.
            std::shared_ptr<IView> keep = std::move(it->m_View);
            subviews.erase(it);
            return;
        }
    }
}

void PlatformImpl::ShowSplashScreen()
{
    // Show requests are queued without waiting, so two can arrive before the flag is up. The
    // second one ends here and the first splash stays.
    if (m_Splash || !m_HasMainView[0])
        return;
    Platform* platform = Platform::GetPlatform();
    if (!platform)
        return;
    const PlatformSettings& settings = PlatformSettings::Get();
    auto splash = std::make_unique<SplashView>();
    CString property = StringToCString(platform->GetApplicationPropertyString(L"UILaunchImageFile"));
    std::vector<CString> candidates = PlatformRules::SplashImageCandidates(
        property, platform->GetPhysicalDeviceType(), platform->GetContentScale(0), settings.m_ScreenHeight);
    const CString& resources = PlatformFolders::Get().m_Resources;
    // The order of the candidates decides: the first readable file wins and the rest are not
    // opened.
    for (const CString& name : candidates) {
        if (ReadResource(Path::Join(resources, name), splash->m_Image)) {
            splash->m_ImageName = name;
            break;
        }
    }
    bool tablet = Platform::GetUserInterfaceIdiom() == PlatformRules::IdiomTablet;
    splash->m_Rotation = PlatformRules::SplashRotation(Platform::IsLandscape(), tablet, platform->GetOrientation());
    splash->m_Width = m_MainViews[0].m_Width;
    splash->m_Height = m_MainViews[0].m_Height;
    if (Platform::IsLandscape())
        std::swap(splash->m_Width, splash->m_Height);
    m_Splash = std::move(splash);
    // Raised once the splash is complete. Other threads may read only this flag, as m_Splash
    // belongs to the main thread.
    s_SplashShowing.store(true);
}

void PlatformImpl::RemoveSplashScreen()
{
    m_Splash.reset();
    s_SplashShowing.store(false);
}

bool PlatformImpl::IsSplashShowing()
{
    return s_SplashShowing.load();
}

int32_t PlatformImpl::ShowAlert(const String& message, const std::vector<String>& buttons)
{
    const PlatformSettings& settings = PlatformSettings::Get();
    // Without a window nobody can press a button: the settings answer for
    // the player.
    int32_t answer = settings.m_MessageBoxAnswer;
    if (!settings.m_Headless && settings.m_ShowMessageBox)
        answer = settings.m_ShowMessageBox(message, buttons);
    // The answer is an index into buttons, and both sources are checked here. With two buttons 1
    // stays 1 and 2 becomes -1; with no buttons the result is -1 whatever the answer.
    if (answer < 0 || static_cast<size_t>(answer) >= buttons.size())
        answer = -1;
    std::ostream& out = log::info.GetStream();
    out << "Platform::ShowMessage \"" << message << "\" [";
    for (size_t i = 0; i < buttons.size(); ++i)
        out << (i ? ", " : "") << '"' << buttons[i] << '"';
    out << "] answered " << answer << "\n";
    return answer;
}

void PlatformImpl::Exit(Platform* platform)
{
    // Delegates hear OnDestroy before the shutdown below, while the system is still up.
    if (platform)
        platform->OnPlatformEvent(&IPlatformDelegate::OnDestroy);
    // A shutdown function from the settings replaces the default one; the two do not both run.
    if (void (*shutdown)() = PlatformSettings::Get().m_SystemShutdown)
        shutdown();
    else
        System::ShutdownRegisteredItems();
    std::exit(0);
}

void PlatformImpl::RegisterForRemoteNotifications(uint32_t mask)
{
    // Replaces the earlier mask instead of adding to it.
    m_RemoteNotificationTypes = mask;
    log::info.GetStream() << "Platform::RequestDeviceToken types " << mask << "\n";
}

// --- the platform object's operations that need the main thread --------------

void Platform::ImplPushView(const std::shared_ptr<IView>& view)
{
    // A caller off the main thread stalls until the view is placed; this event and OnUnblock mark
    // that stretch for the delegates.
    OnPlatformEvent(&IPlatformDelegate::OnBlock);
    RunOnMainThread([view] { PlatformImpl::Get().PlaceView(view); }, true);
    OnPlatformEvent(&IPlatformDelegate::OnUnblock);
}

void Platform::ImplSetMainView(const std::shared_ptr<IView>& view)
{
    ImplPushView(view);
    // Sent after the waiting push, so the view already has its place and size when delegates
    // react.
    OnPlatformEvent(&IPlatformDelegate::OnOrientationChange);
}

void Platform::ImplRemoveView(const std::shared_ptr<IView>& view)
{
    OnPlatformEvent(&IPlatformDelegate::OnBlock);
    RunOnMainThread([view] { PlatformImpl::Get().UnplaceView(view); }, true);
    OnPlatformEvent(&IPlatformDelegate::OnUnblock);
}

int32_t Platform::ShowMessage(const String& message, const std::vector<String>& buttons)
{
    // Raised before OnBlock and lowered after OnUnblock, so delegates see a message showing in
    // both events. It is a count because messages from several threads may overlap.
    m_ShowingMessages.fetch_add(1);
    OnPlatformEvent(&IPlatformDelegate::OnBlock);
    int32_t result = -1;
    // Waits on a condition until the main thread has shown and answered it.
    RunOnMainThread([&] { result = PlatformImpl::Get().ShowAlert(message, buttons); }, true);
    OnPlatformEvent(&IPlatformDelegate::OnUnblock);
    m_ShowingMessages.fetch_sub(1);
    return result;
}

void Platform::Exit()
{
    // Does not wait, so off the main thread this can return before the process ends.
    RunOnMainThread([this] { PlatformImpl::Get().Exit(this); }, false);
}

bool Platform::GetSplashScreenVisible()
{
    return PlatformImpl::IsSplashShowing();
}

void Platform::SetSplashScreenCanHide(bool canHide)
{
    s_SplashCanHide.store(canHide);
}

bool Platform::GetSplashScreenCanHide()
{
    return s_SplashCanHide.load();
}

void Platform::SetSplashScreenVisible(bool visible)
{
    // Compares with the current state, not with requests still in the queue.
    if (GetSplashScreenVisible() == visible)
        return;
    if (visible)
        RunOnMainThread([] { PlatformImpl::Get().ShowSplashScreen(); }, false);
    else if (GetSplashScreenCanHide())
        RunOnMainThread([] { PlatformImpl::Get().RemoveSplashScreen(); }, false);
}

// --- free functions of the Linux half -------------------------------------------

PlatformImpl::MainView* GetRootViewController()
{
    return Platform::IsInitialized() ? PlatformImpl::Get().GetMainView(0) : nullptr;
}

void SetLaunchOptions(std::shared_ptr<const LaunchOptions> options)
{
    std::lock_guard<std::mutex> guard(s_LaunchOptionsLock);
    s_LaunchOptions = std::move(options);
}

std::shared_ptr<const LaunchOptions> GetLaunchOptions()
{
    std::lock_guard<std::mutex> guard(s_LaunchOptionsLock);
    return s_LaunchOptions;
}

void DumpViewHierarchy()
{
    // This host keeps no native views of its own: the main thread only notes
    // that it was asked.
    Platform::RunOnMainThread([] { log::info.GetStream() << "View hierarchy: no native views\n"; }, false);
}

void DebugShowMessageBox()
{
    if (Platform* platform = Platform::GetPlatform())
        platform->ShowMessage(L"This is a test message.", {String(L"OK")});
}

void DebugShowMessageBoxMainThread()
{
    Platform::RunOnMainThread(DebugShowMessageBox, false);
}

} // namespace qf
