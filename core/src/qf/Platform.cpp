// The portable half of the platform object: the singleton's life, delegate
// slots and broadcasts, the view stacks, the device-type rules, the version
// text and the main thread's queue.
#include "qf/Platform.h"

#include "qf/Format.h"
#include "qf/IFileSystem.h"
#include "qf/IView.h"
#include "qf/MainThreadQueue.h"
#include "qf/Path.h"
#include "qf/PlatformRules.h"

#include <atomic>

namespace qf {

namespace {

std::atomic<bool> s_Initialized{false};
std::atomic<bool> s_Released{false};

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// The digits of one version number, without leading zeros.
struct VersionNumber {
    const wchar_t* digits;
    size_t count;
};

// Reads the number at `index` and skips the separators after it.
VersionNumber ReadVersionNumber(const String& text, size_t& index)
{
    while (index < text.size() && text[index] == L'0')
        ++index;
    size_t start = index;
    while (index < text.size() && IsDigit(text[index]))
        ++index;
    VersionNumber number{text.data() + start, index - start};
    while (index < text.size() && !IsDigit(text[index]))
        ++index;
    return number;
}

// Compares by value digit by digit, so numbers of any length compare right.
int CompareNumbers(const VersionNumber& a, const VersionNumber& b)
{
    if (a.count != b.count)
        return a.count < b.count ? -1 : 1;
    for (size_t i = 0; i < a.count; ++i) {
        if (a.digits[i] != b.digits[i])
            return a.digits[i] < b.digits[i] ? -1 : 1;
    }
    return 0;
}

} // namespace

// --- creation and life -------------------------------------------------------

Platform* Platform::GetPlatform()
{
    // Never deleted: code that runs while static objects are destroyed at
    // process exit may still ask for it.
    static Platform* s_Platform = new Platform;
    return s_Released.load() ? nullptr : s_Platform;
}

bool Platform::IsInitialized()
{
    return s_Initialized.load();
}

Platform::Platform()
{
    MainThreadQueue::Get().SetMainThreadIfUnset();
    for (ViewStack& stack : m_ViewStacks)
        stack.reserve(8);
    ImplInit();
    m_DefaultContentScale = GetContentScale(0);
    s_Initialized.store(true);
}

Platform::~Platform() = default;

void Platform::Shutdown()
{
    for (int screen = 0; screen < kScreenCount; ++screen) {
        while (!m_ViewStacks[screen].empty())
            PopView(screen);
    }
    SetDeviceToken(nullptr);
    s_Initialized.store(false);
    s_Released.store(true);
}

// --- delegates ------------------------------------------------------------------

void Platform::AddPlatformDelegate(IPlatformDelegate* delegate)
{
    for (auto& slot : m_Delegates) {
        IPlatformDelegate* empty = nullptr;
        if (slot.compare_exchange_strong(empty, delegate, std::memory_order_acq_rel))
            return;
    }
}

void Platform::RemovePlatformDelegate(IPlatformDelegate* delegate)
{
    for (auto& slot : m_Delegates) {
        IPlatformDelegate* held = delegate;
        slot.compare_exchange_strong(held, nullptr, std::memory_order_acq_rel);
    }
}

void Platform::OnPlatformEvent(PlatformEvent event)
{
    for (const auto& slot : m_Delegates) {
        if (IPlatformDelegate* delegate = slot.load(std::memory_order_acquire))
            (delegate->*event)();
    }
}

// --- views --------------------------------------------------------------------------

bool Platform::ValidateScreenID(int screenID)
{
    return screenID >= 0 && screenID < kScreenCount;
}

void Platform::PushView(const std::shared_ptr<IView>& view)
{
    if (!view)
        return;
    int screen = view->GetScreenID();
    if (!ValidateScreenID(screen))
        return;
    ViewStack& stack = m_ViewStacks[screen];
    // A view pushed again (an ad shown anew) moves to the top: a second
    // entry would outlive its one removal.
    std::erase_if(stack, [&view](const std::shared_ptr<IView>& held) { return held.get() == view.get(); });
    stack.push_back(view);
    if (stack.size() == 1)
        ImplSetMainView(view);
    else
        ImplPushView(view);
    ClearViewInput(screen);
}

void Platform::PopView(int screenID)
{
    if (!ValidateScreenID(screenID) || m_ViewStacks[screenID].empty())
        return;
    ClearViewInput(screenID);
    std::shared_ptr<IView> top = GetView(screenID);
    ImplRemoveView(top);
    m_ViewStacks[screenID].pop_back();
}

void Platform::RemoveView(const std::shared_ptr<IView>& view)
{
    if (!view)
        return;
    int screen = view->GetScreenID();
    ClearViewInput(0);
    if (!ValidateScreenID(screen))
        return;
    ViewStack& stack = m_ViewStacks[screen];
    for (auto it = stack.begin(); it != stack.end(); ++it) {
        if (it->get() == view.get()) {
            ImplRemoveView(view);
            // The native work may have changed the stack; find the view again.
            for (auto again = stack.begin(); again != stack.end(); ++again) {
                if (again->get() == view.get()) {
                    stack.erase(again);
                    break;
                }
            }
            return;
        }
    }
}

std::shared_ptr<IView> Platform::GetView(int screenID) const
{
    if (!ValidateScreenID(screenID) || m_ViewStacks[screenID].empty())
        return nullptr;
    return m_ViewStacks[screenID].back();
}

void Platform::ClearViewInput(int screenID)
{
    if (!ValidateScreenID(screenID))
        return;
    // By index: a view's ClearInput must not invalidate the walk.
    const ViewStack& stack = m_ViewStacks[screenID];
    for (size_t i = 0; i < stack.size(); ++i) {
        std::shared_ptr<IView> view = stack[i];
        view->ClearInput();
    }
}

size_t Platform::GetViewCount(int screenID) const
{
    return ValidateScreenID(screenID) ? m_ViewStacks[screenID].size() : 0;
}

// --- device -------------------------------------------------------------------------

DevicePlatform Platform::GetTargetDeviceType() const
{
    return PlatformRules::TargetDeviceTypeFor(m_PhysicalDeviceType, GetUserInterfaceIdiom(), GetContentScale(0));
}

bool Platform::IsTargetDeviceiPad() const
{
    return IsDevicePlatformiPad(GetTargetDeviceType());
}

String Platform::GetPhysicalName() const
{
    return String(PlatformRules::PhysicalNameFor(GetUserInterfaceIdiom()));
}

int Platform::CompareDeviceVersion(const String& version) const
{
    return CompareVersionText(GetDeviceVersion(), version);
}

int Platform::CompareVersionText(const String& a, const String& b)
{
    size_t i = 0;
    size_t j = 0;
    for (;;) {
        if (i >= a.size())
            return j < b.size() ? -1 : 0;
        if (j >= b.size())
            return 1;
        int order = CompareNumbers(ReadVersionNumber(a, i), ReadVersionNumber(b, j));
        if (order != 0)
            return order;
    }
}

String Platform::GetApplicationID() const
{
    return GetApplicationPropertyString(L"CFBundleIdentifier");
}

String Platform::GetApplicationVersion() const
{
    String version = GetApplicationPropertyString(L"CFBundleVersion");
    std::unique_ptr<IInputStream> input = GetFileSystem()->OpenInputStream(Path::Join(GetResourcePath(), "/published/hbn"));
    if (!input)
        return version;
    ByteVector bytes = input->Read();
    // The build number is the first line; a NUL ends it as well.
    size_t end = 0;
    while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r' && bytes[end] != 0)
        ++end;
    String build;
    UTF8ToWChar(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(end), build);
    return version + Format(String(L" ({0})"), build);
}

void Platform::SetDeviceToken(DeviceToken token)
{
    m_DeviceToken = std::move(token);
    OnPlatformEvent(&IPlatformDelegate::OnRegisterDeviceToken);
}

// --- the main thread -----------------------------------------------------------------

void Platform::RunOnMainThread(std::function<void()> work, bool wait)
{
    MainThreadQueue::Get().Run(std::move(work), wait);
}

bool Platform::IsMainThread()
{
    return MainThreadQueue::Get().IsMainThread();
}

void Platform::SetMainThread()
{
    MainThreadQueue::Get().SetMainThread();
}

size_t Platform::PumpMainThreadQueue()
{
    return MainThreadQueue::Get().Pump();
}

} // namespace qf
