// The native ad view's life with its ad manager and the network's
// notifications.
#include "burstly/BurstlyBaseView.h"

#include "burstly/BurstlyQueues.h"
#include "qf/FutureQueue.h"
#include "qf/Platform.h"
#include "zorb/LogTelemetry.h"

#include <cstdio>

namespace qf::burstly {

namespace {
// Main thread only.
BurstlyBaseView* s_FullScreenView = nullptr;
// Guards s_TestNow, because Show reads the clock on the main thread while a test may set it from
// another.
std::mutex s_ClockLock;
std::optional<BurstlyBaseView::Clock::time_point> s_TestNow;

constexpr int kClickTelemetryEvent = 40027;
constexpr int kTextKeyType = 15;

std::string PropertyText(const char* key)
{
    Platform* platform = Platform::GetPlatform();
    if (!platform || !key)
        return {};
    // The std::string is built from the pointer within this one statement, while a temporary
    // behind it is still alive.
    return StringToCString(platform->GetApplicationPropertyString(StringFromCString(key))).c_str();
}
} // namespace

// Makes no ad manager. Initialize does that, or the first Precache or Show, so a view can be built
// before its zone is final.
BurstlyBaseView::BurstlyBaseView(const char* zoneKey, int width, int height)
    : m_FrameWidth(width)
    , m_FrameHeight(height)
    , m_ZoneID(PropertyText(zoneKey))
{
}

BurstlyBaseView::~BurstlyBaseView()
{
    // A pointer left here would dangle and keep other views paused in their Show.
    if (s_FullScreenView == this)
        s_FullScreenView = nullptr;
    // CleanUp waits for the main thread, so the `this` it hands over is still valid when the work
    // runs.
    CleanUp();
}

void BurstlyBaseView::SetFrameSize(int width, int height)
{
    m_FrameWidth = width;
    m_FrameHeight = height;
}

BurstlyBaseView* BurstlyBaseView::GetFullScreenView()
{
    return s_FullScreenView;
}

void BurstlyBaseView::SetClockForTest(std::optional<Clock::time_point> now)
{
    std::lock_guard<std::mutex> guard(s_ClockLock);
    s_TestNow = now;
}

BurstlyBaseView::Clock::time_point BurstlyBaseView::Now()
{
    std::lock_guard<std::mutex> guard(s_ClockLock);
    return s_TestNow ? *s_TestNow : Clock::now();
}

void BurstlyBaseView::Initialize()
{
    // The property's text decides the whole network's level; any case.
    const String level = Platform::StringToLowerCase(
        Platform::GetPlatform() ? Platform::GetPlatform()->GetApplicationPropertyString(StringFromCString("BurstlyLogLevel"))
                                : String());
    // Text that matches no name keeps 3: "DEBUG" is lowered to "debug" and gives 0, while "error"
    // or empty text gives 3.
    int sdkLevel = 3;
    if (level == StringFromCString("debug"))
        sdkLevel = 0;
    else if (level == StringFromCString("info"))
        sdkLevel = 1;
    else if (level == StringFromCString("warn"))
        sdkLevel = 2;
    LocalAdNetwork::Get().SetLogLevel(sdkLevel);
    // On a second Initialize the new manager is built before the old one is destroyed. Clearing
    // the delegate first stops the old one from reporting to this view meanwhile.
    if (m_AdManager)
        m_AdManager->ClearDelegate();
    m_AdManager = std::make_unique<AdManager>(this);
}

void BurstlyBaseView::Precache()
{
    // A precache in flight swallows further requests until OnAdPrecached, or OnAdFailed for
    // "adserve", lowers the flag.
    if (m_Precaching)
        return;
    // Both flags are set before the manager is asked, as its answer may arrive inside that call
    // and would otherwise be overwritten. The raised flag also stops the nested Precache when the
    // virtual Initialize is the interstitial's, so the manager gets one request.
    m_Precaching = true;
    m_Precached = false;
    if (!m_AdManager)
        Initialize();
    m_AdManager->Precache();
}

void BurstlyBaseView::Show()
{
    if (!m_AdManager)
        Initialize();
    m_Showing = true;
    AdManager* manager = m_AdManager.get();
    // Another view's full-screen ad keeps this one still until it closes.
    if (s_FullScreenView && s_FullScreenView != this)
        manager->Pause();
    else
        manager->Resume();
    const Clock::time_point now = Now();
    // The first Show finds no time and refreshes. After that, 299 seconds are too few and 300 are
    // enough, unless the interval is ignored.
    if (m_CanRefreshAdOnShow &&
        (m_IgnoreRefreshTimeInterval || !m_LastRefreshTime || now - *m_LastRefreshTime >= kRefreshInterval)) {
        // The time marks the request, not a loaded ad, so a request that fails also waits out the
        // interval.
        m_LastRefreshTime = now;
        manager->RequestRefreshAd();
    }
}

void BurstlyBaseView::Hide()
{
    // Without a manager there is nothing to dismiss, so the game gets no callback. With one, each
    // Hide sends it, even when the view is already hidden.
    if (!m_AdManager)
        return;
    m_Showing = false;
    m_AdManager->Pause();
    PerformCallback(kDismiss);
}

void BurstlyBaseView::HideAndDestroyBurstly()
{
    Hide();
    DestroyBurstly();
}

void BurstlyBaseView::DestroyBurstly()
{
    if (m_AdManager) {
        m_AdManager->GetView().m_Hidden = true;
        // The delegate goes before the manager, so its destruction cannot notify this view.
        m_AdManager->ClearDelegate();
        m_AdManager.reset();
    }
    // With no time stored, a Show after this asks for an ad at once, if refreshing on show is
    // allowed.
    m_LastRefreshTime.reset();
}

void BurstlyBaseView::CleanUp()
{
    // The ad manager belongs to the main thread, whichever thread cleans up.
    Platform::RunOnMainThread([this] { DestroyBurstly(); }, true);
}

bool BurstlyBaseView::PointInside(float x, float y) const
{
    const int width = m_AdWidth.load();
    const int height = m_AdHeight.load();
    if (width == 0 || height == 0 || !m_AdManager || m_AdManager->GetView().m_Hidden || !m_Showing)
        return false;
    // The network places the ad at the anchor point by the flags.
    const int flags = m_Anchor.load();
    // Without a horizontal flag the ad is centred on the point; 4 puts its left edge there and 8
    // its right edge. Top and bottom follow the same way with 2 and 1. A 320x50 ad at (512, 700)
    // with flags 1 has left 352 and top 650.
    float left = m_AnchorX.load() - width * 0.5f;
    if (flags & 4)
        left = m_AnchorX.load();
    else if (flags & 8)
        left = m_AnchorX.load() - width;
    float top = m_AnchorY.load() - height * 0.5f;
    if (flags & 2)
        top = m_AnchorY.load();
    else if (flags & 1)
        top = m_AnchorY.load() - height;
    // Left and top edges count as inside, right and bottom do not: that ad ends before x 672 and y
    // 700.
    return x >= left && x < left + width && y >= top && y < top + height;
}

void BurstlyBaseView::SetAnchor(int code)
{
    // The two low bits of the code are vertical, the next two horizontal; 0 and 3 mean centred.
    // Code 13 is binary 1101: vertical 1 gives flag 2 and horizontal 3 gives none, so the flags
    // are 2. Code 10 gives 1 + 8 = 9.
    int flags = 0;
    const int vertical = code & 3;
    const int horizontal = (code >> 2) & 3;
    if (vertical == 2)
        flags += 1;
    else if (vertical == 1)
        flags += 2;
    if (horizontal == 2)
        flags += 8;
    else if (horizontal == 1)
        flags += 4;
    // Stored once, when complete, so another thread cannot read half-built flags.
    m_Anchor = flags;
}

void BurstlyBaseView::SetAnchorXandY(int x, int y)
{
    m_AnchorX = static_cast<float>(x);
    m_AnchorY = static_cast<float>(y);
}

void BurstlyBaseView::SetCallback(CallbackKind kind, Callback callback, void* argument)
{
    // Function and argument change together under the lock, so PerformCallback cannot pair a new
    // function with an old argument.
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Callbacks[kind] = CallbackSlot { callback, argument };
}

void BurstlyBaseView::SetDismissCallback(Callback callback, void* argument)
{
    SetCallback(kDismiss, callback, argument);
}

void BurstlyBaseView::SetPresentFullScreenCallback(Callback callback, void* argument)
{
    SetCallback(kPresentFullScreen, callback, argument);
}

void BurstlyBaseView::SetDismissFullScreenCallback(Callback callback, void* argument)
{
    SetCallback(kDismissFullScreen, callback, argument);
}

void BurstlyBaseView::SetAdPressedCallback(Callback callback, void* argument)
{
    SetCallback(kAdPressed, callback, argument);
}

void BurstlyBaseView::PerformCallback(CallbackKind kind)
{
    CallbackSlot slot;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        slot = m_Callbacks[kind];
    }
    if (!slot.m_Function)
        return;
    // The slot is copied, so the call does not need the view and a later SetCallback does not
    // change it. The argument must stay valid until the queue has run.
    GetGameThreadQueue().RunAsync([slot] { slot.m_Function(slot.m_Argument); });
}

std::string BurstlyBaseView::ZoneID() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_ZoneID;
}

void BurstlyBaseView::setZoneID(const std::string& zone)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_ZoneID = zone;
}

std::string BurstlyBaseView::Context() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Context;
}

void BurstlyBaseView::setContext(const std::string& context)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Context = context;
}

void BurstlyBaseView::OnAdLoaded(AdManager& manager, bool isInterstitial)
{
    if (!isInterstitial)
        manager.GetView().m_Hidden = false;
}

void BurstlyBaseView::OnAdPrecached(AdManager& /*manager*/)
{
    m_Precached = true;
    m_Precaching = false;
}

void BurstlyBaseView::OnAdSizeChanged(AdManager& /*manager*/, float width, float height, float, float)
{
    BaseSizeChanged(width, height);
}

void BurstlyBaseView::BaseSizeChanged(float width, float height)
{
    // The cast drops the fraction: 60.7 becomes 60.
    m_AdWidth = static_cast<int>(width);
    m_AdHeight = static_cast<int>(height);
}

void BurstlyBaseView::OnAdFailed(AdManager& manager, const std::string& network)
{
    // Only the ad server's own failure means no precached ad is coming.
    if (m_Precaching && network == "adserve") {
        m_Precached = false;
        m_Precaching = false;
    }
    manager.GetView().m_Hidden = true;
}

void BurstlyBaseView::OnAdClicked(AdManager& /*manager*/)
{
    // Two ints of at most 11 characters, the "x" and the terminator need 24 bytes.
    char size[32];
    std::snprintf(size, sizeof(size), "%dx%d", m_AdWidth.load(), m_AdHeight.load());
    // One copy is kept so that begin() and end() below belong to the same string.
    const std::string context = Context();
    zorb::LogTelemetry(kClickTelemetryEvent, kTextKeyType, std::wstring(size, size + std::char_traits<char>::length(size)),
                       kTextKeyType, std::wstring(context.begin(), context.end()));
    PerformCallback(kAdPressed);
}

void BurstlyBaseView::OnFullScreenPresented(AdManager& /*manager*/, const std::string& /*network*/)
{
    m_Fullscreen = true;
    // From here another view's Show pauses its ad. Clearing the pointer on dismissal does not
    // resume that view; its next Show does.
    s_FullScreenView = this;
    PerformCallback(kPresentFullScreen);
}

void BurstlyBaseView::OnFullScreenDismissed(AdManager& /*manager*/, const std::string& /*network*/)
{
    m_Fullscreen = false;
    s_FullScreenView = nullptr;
    PerformCallback(kDismissFullScreen);
}

} // namespace qf::burstly
