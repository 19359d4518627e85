// The facade's state lives on the main thread behind a lock of its own; the
// game hears of its events through the bridge's game-thread queue. Locks are
// taken in one order: the dispatcher's (held while its handlers run), then
// this one, never across a call into the game.
#include "zorb/Velora.h"

#include "zorb/BridgeText.h"
#include "zorb/ZorbBridge.h"

#include "zorb/core/CoreStates.h"
#include "zorb/core/OverlayEntries.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/SocialEntries.h"
#include "zorb/core/SocialUser.h"
#include "zorb/core/ZorbSocial.h"

#include "qf/IView.h"
#include "qf/Platform.h"
#include "qf/ThreadLock.h"
#include "qf/debug/DebugMenu.h"
#include "viewkit/Window.h"

#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace qf::zorb {

namespace {

// State shared by the event handlers, the game's calls and the main-thread steps, guarded by
// m_Lock. Handlers set m_CurrentUser, ShowVeloraUI leaves its link here for the main-thread step,
// and m_LogoMessages holds what waits while another message is on screen.
struct VeloraImpl {
    ThreadLock m_Lock;
    // Set by the first show without a link and kept for the life of this state. It stops a second
    // logo, and it also decides whether a logo message is shown or cancelled.
    bool m_LogoShown = false;
    int m_LogoPosition = ::zorb::VELORA_LOGO_POSITION_TOP_RIGHT;
    int m_LogoOffsetX = 0;
    int m_LogoOffsetY = 0;
    std::string m_PendingLink;
    std::deque<Ref<VeloraLogoMessageFuture>> m_LogoMessages;
    Ref<SocialUser> m_CurrentUser;
    // Holds a reference to every record made, so a record outlives the log-out that clears
    // m_CurrentUser.
    std::vector<Ref<SocialUser>> m_Users;
};

// This lock guards only the pointer; what it points to has its own lock. Start-up and shutdown
// swap the pointer under it.
struct VeloraState {
    std::mutex m_Lock;
    std::shared_ptr<VeloraImpl> m_Impl;
};

VeloraState& TheVeloraState()
{
    // Made on first use and never deleted, so a late call during process exit still finds a live
    // mutex.
    static auto* s_State = new VeloraState;
    return *s_State;
}

// Hands out a counted copy. A caller that got one can finish its work even if VeloraShutdown drops
// the shared pointer meanwhile; a null result means not started or already shut down.
std::shared_ptr<VeloraImpl> Velora()
{
    std::lock_guard<std::mutex> lock(TheVeloraState().m_Lock);
    return TheVeloraState().m_Impl;
}

bool IsTablet()
{
    return Platform::IsInitialized() && Platform::GetPlatform()->IsTargetDeviceiPad();
}

// The listener call reaches the game on its own thread.
void PostToListeners(void (ZORBDelegate::*method)())
{
    if (GameThreadFutureQueue* game = GetGameThreadFutureQueue())
        game->RunAsync([method] { InvokeDelegateMethod(method); });
}

// Call without the facade's lock held, because the lookup takes it. The lookup gives null when
// shutdown came in between, hence the check before filling.
SocialUser* GetSocialUser(const ::zorb::SocialUser& user)
{
    SocialUser* record = GetSocialUserByNodusID(user.nodusId);
    if (record)
        record->FillEmptyFields(user);
    return record;
}

void OnEvent_UserLoggedIn(int, int, FutureBase*, void*)
{
    std::shared_ptr<VeloraImpl> velora = Velora();
    if (!velora)
        return;
    const ::zorb::SocialUser current = ::zorb::ZorbSocial().GetCurrentUser().value_or(::zorb::SocialUser());
    SocialUser* record = GetSocialUser(current);
    {
        // The user is stored before the listener calls are posted, so a listener that asks for
        // GetCurrentUser on hearing of the log-in finds the new one.
        ScopedThreadLock lock(velora->m_Lock);
        velora->m_CurrentUser = Ref<SocialUser>(record);
    }
    PostToListeners(&ZORBDelegate::OnZORBLoggedIn);
    PostToListeners(&ZORBDelegate::OnZORBFriendsChanged);
}

void OnEvent_UserLoggedOut(int, int, FutureBase*, void*)
{
    std::shared_ptr<VeloraImpl> velora = Velora();
    if (!velora)
        return;
    {
        ScopedThreadLock lock(velora->m_Lock);
        // Drops only the current mark. The record stays in m_Users, so a later log-in with the
        // same id gets the same object back.
        velora->m_CurrentUser = nullptr;
    }
    PostToListeners(&ZORBDelegate::OnZORBLoggedOut);
    // Messages still waiting belonged to the session that ended, so they are cancelled along with
    // the one on screen.
    ClearVeloraLogoMessageQueue();
}

void OnEvent_AutoLoginDone(int, int, FutureBase*, void*)
{
    // An anonymous start is nobody to welcome back.
    if (::zorb::ZorbSocial().MTXKOTAN_IsLoggedIn())
        ShowVeloraLogoMessage("velora_logo_welcomeback");
}

void OnEvent_FriendListInvalidate(int, int, FutureBase*, void*)
{
    PostToListeners(&ZORBDelegate::OnZORBFriendsChanged);
}

void OnEvent_VeloraUIWillAppear(int, int, FutureBase*, void*)
{
    PostToListeners(&ZORBDelegate::OnZORBVeloraUIWillAppear);
}

void OnEvent_VeloraUIWillDisappear(int, int, FutureBase*, void*)
{
    PostToListeners(&ZORBDelegate::OnZORBVeloraUIWillDisappear);
}

// The end of one message is what starts the next. The will-not-appear handler below does the same,
// so a message that is turned down does not hold up those behind it.
void OnEvent_VeloraMessageWillDisappear(int, int, FutureBase*, void*)
{
    ShowNextLogoMessage_MainThread();
}

void OnEvent_VeloraMessageWillNotAppear(int, int, FutureBase*, void*)
{
    ShowNextLogoMessage_MainThread();
}

// Does nothing when there is no bridge. A caller whose future must end in any case has to check
// for the bridge first, as ShowVeloraLogoMessage does.
void PostToMainThread(FutureFunction function, FutureBase* future)
{
    if (std::shared_ptr<Impl> bridge = GetBridge())
        bridge->m_MainThreadQueue.Add(function, future);
}

} // namespace

// --- records ------------------------------------------------------------------------

SocialUser::SocialUser(std::string nodusId) : m_NodusID(std::move(nodusId)) {}

std::wstring SocialUser::GetDisplayName() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_DisplayName;
}

std::string SocialUser::GetUserName() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_UserName;
}

std::string SocialUser::GetNodusID() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_NodusID;
}

std::string SocialUser::GetRuckusUserID() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_RuckusUserID;
}

std::string SocialUser::GetPersonaID() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_PersonaID;
}

// The first non-empty value wins: after "Ann" a later "Anna" for the same id changes nothing. A
// field the SDK left empty stays open for a later log-in to fill.
void SocialUser::FillEmptyFields(const ::zorb::SocialUser& user)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_DisplayName.empty())
        m_DisplayName = WideFromUtf8(user.displayname);
    if (m_UserName.empty())
        m_UserName = user.username;
    if (m_RuckusUserID.empty())
        m_RuckusUserID = user.ruckusUserId;
    // The constructor has already set the id, so this takes effect only for a record made with an
    // empty one.
    if (m_NodusID.empty())
        m_NodusID = user.nodusId;
    if (m_PersonaID.empty())
        m_PersonaID = user.personaId;
}

// --- start and end ---------------------------------------------------------------------

void VeloraInit_MainThread()
{
    auto velora = std::make_shared<VeloraImpl>();
    {
        // The state is published before the handlers are added and before the social layer starts,
        // because the log-in and log-out handlers return at once when they find none.
        std::lock_guard<std::mutex> lock(TheVeloraState().m_Lock);
        TheVeloraState().m_Impl = velora;
    }
    // Added ahead of StartVelora below, so the end of the automatic log-in it begins cannot be
    // missed.
    if (EventDispatcher* dispatcher = GetEventDispatcher()) {
        dispatcher->AddEventHandler(::zorb::Event_UserLoggedIn, -1, &OnEvent_UserLoggedIn, nullptr);
        dispatcher->AddEventHandler(::zorb::Event_UserLoggedOut, -1, &OnEvent_UserLoggedOut, nullptr);
        dispatcher->AddEventHandler(::zorb::Event_AutoLoginDone, -1, &OnEvent_AutoLoginDone, nullptr);
        dispatcher->AddEventHandler(::zorb::Event_FriendAddAccepted, -1, &OnEvent_FriendListInvalidate, nullptr);
        dispatcher->AddEventHandler(::zorb::Event_VeloraUIWillAppear, -1, &OnEvent_VeloraUIWillAppear, nullptr);
        dispatcher->AddEventHandler(::zorb::Event_VeloraUIWillDisappear, -1, &OnEvent_VeloraUIWillDisappear, nullptr);
        dispatcher->AddEventHandler(::zorb::Event_VeloraMessageWillDisappear, -1,
                                    &OnEvent_VeloraMessageWillDisappear, nullptr);
        dispatcher->AddEventHandler(::zorb::Event_VeloraMessageWillNotAppear, -1,
                                    &OnEvent_VeloraMessageWillNotAppear, nullptr);
    }
    std::string gameName;
    if (Platform::IsInitialized()) {
        Platform& platform = *Platform::GetPlatform();
        // The dedicated property comes first and the bundle's display name is the fallback.
        // Without a platform the name stays empty.
        gameName = Utf8FromString(platform.GetApplicationPropertyString(StringFromCString("VeloraGameName")));
        if (gameName.empty())
            gameName = Utf8FromString(platform.GetApplicationPropertyString(StringFromCString("CFBundleDisplayName")));
    }
    // The social layer starts without asking for a social log-in; its
    // automatic log-in restores the player's identity from the SDK's
    // services (or an anonymous one) and tells every owner how it ended.
    ::zorb::StartVelora(false);
    // Phones before 5.0 have the older layout.
    int mode = 3;
    // IsTablet is also false when there is no platform, so the platform is checked again before it
    // is used. Tablets, and runs without a platform, keep mode 3.
    if (!IsTablet() && Platform::IsInitialized() && Platform::GetPlatform()->CompareDeviceVersion(L"5.0") == -1)
        mode = 1;
    ::zorb::SetVeloraUIMode(mode);
    ::zorb::SetGameName({{"en", gameName}});
    ::zorb::ResumeZORB();
    // For development and the program's checks: the corner logo as a game
    // puts it up (the developer menu exists only with its switch on).
    if (debug::DebugMenu::IsEnabled())
        debug::DebugMenu::Add("ZORB/Show corner logo", std::function<void()>([] { ShowVeloraUI(std::string()); }));
}

void VeloraShutdown()
{
    // Declared outside the inner block so that the last reference, if this is it, is released
    // after the lock; the records and futures are then destroyed without it held.
    std::shared_ptr<VeloraImpl> velora;
    {
        std::lock_guard<std::mutex> lock(TheVeloraState().m_Lock);
        velora = std::move(TheVeloraState().m_Impl);
    }
}

SocialUser* GetCurrentUser()
{
    std::shared_ptr<VeloraImpl> velora = Velora();
    if (!velora)
        return nullptr;
    ScopedThreadLock lock(velora->m_Lock);
    // The bare pointer stays good after a log-out, because m_Users holds the same record.
    return velora->m_CurrentUser.get();
}

SocialUser* GetSocialUserByNodusID(const std::string& nodusId)
{
    std::shared_ptr<VeloraImpl> velora = Velora();
    if (!velora)
        return nullptr;
    // One lock covers both the search and the append, so two callers with the same new id cannot
    // each add a record. The record's own lock is taken inside this one, in GetNodusID.
    ScopedThreadLock lock(velora->m_Lock);
    for (const Ref<SocialUser>& user : velora->m_Users)
        if (user->GetNodusID() == nodusId)
            return user.get();
    // Growing the vector moves the references, not the records, so pointers returned earlier stay
    // valid.
    velora->m_Users.push_back(Ref<SocialUser>(new SocialUser(nodusId)));
    return velora->m_Users.back().get();
}

bool IsVeloraLogoShown()
{
    std::shared_ptr<VeloraImpl> velora = Velora();
    if (!velora)
        return false;
    ScopedThreadLock lock(velora->m_Lock);
    return velora->m_LogoShown;
}

// --- the overlay ---------------------------------------------------------------------

void ShowVeloraUI(const std::string& link)
{
    std::shared_ptr<VeloraImpl> velora = Velora();
    if (!velora)
        return;
    {
        ScopedThreadLock lock(velora->m_Lock);
        // The posted function carries no argument, so the link travels through the state. It must
        // be stored before the post.
        velora->m_PendingLink = link;
    }
    PostToMainThread([](FutureBase*) { ShowVeloraUI_MainThread(); }, nullptr);
}

void ShowVeloraUI_MainThread()
{
    std::shared_ptr<VeloraImpl> velora = Velora();
    if (!velora)
        return;
    std::string link;
    int position;
    int x;
    int y;
    {
        ScopedThreadLock lock(velora->m_Lock);
        link = velora->m_PendingLink;
        // Only the logo is limited to one showing. A link skips this test and leaves m_LogoShown
        // as it was.
        if (link.empty()) {
            if (velora->m_LogoShown)
                return;
            // Check and set happen under one lock, so of two queued requests for the logo the
            // second returns above.
            velora->m_LogoShown = true;
        }
        // Copied out so that the calls into the platform and the overlay below run without the
        // lock.
        position = velora->m_LogoPosition;
        x = velora->m_LogoOffsetX;
        y = velora->m_LogoOffsetY;
    }
    if (Platform::IsInitialized())
        ::zorb::GameOrientationChanged(Platform::GetPlatform()->GetOrientation());
    // The overlay is drawn in the host's view-kit window over the game's
    // screen; a program without one (a test's) gives none.
    ::zorb::SetGameWindow(qf::ui::Window::mainWindow().get());
    ::zorb::ShowVeloraUI(position, IsTablet() ? 2 : 1, std::nullopt, !link.empty(),
                         link.empty() ? std::nullopt : std::optional<std::string>(link), x, y);
    // Posted, not shown directly, so it runs as a later main-thread step with the overlay call
    // finished and m_LogoShown already set for the logo case.
    ShowVeloraLogoMessage("velora_logo_dynamic");
}

// --- logo messages -------------------------------------------------------------------

Ref<VeloraLogoMessageFuture> ShowVeloraLogoMessage(const std::string& messageType)
{
    Ref<VeloraLogoMessageFuture> future(new VeloraLogoMessageFuture);
    future->m_MessageType = messageType;
    // With no bridge there is no queue that would ever reach the message, so its future is
    // cancelled here instead of staying pending.
    if (GetBridge())
        PostToMainThread(&ShowVeloraLogoMessage_MainThread, future.get());
    else
        future->SetFutureCancelled(nullptr);
    return future;
}

// Ends in one of three ways: queued while another message is on screen, handed over when the logo
// is up, or cancelled.
void ShowVeloraLogoMessage_MainThread(FutureBase* future)
{
    auto* message = static_cast<VeloraLogoMessageFuture*>(future);
    std::shared_ptr<VeloraImpl> velora = Velora();
    if (!velora) {
        message->SetFutureCancelled(GetGameThreadFutureQueue());
        return;
    }
    ScopedThreadLock lock(velora->m_Lock);
    if (::zorb::IsLogoMessageDisplaying()) {
        // Tested before the logo is: a message that has to wait is judged by m_LogoShown when its
        // turn comes.
        velora->m_LogoMessages.push_back(Ref<VeloraLogoMessageFuture>(message));
        return;
    }
    if (velora->m_LogoShown) {
        ::zorb::TriggerVeloraMessage(message->m_MessageType, nullptr);
        // Finished means handed to the overlay, not gone from the screen.
        message->SetFutureFinished(GetGameThreadFutureQueue());
        return;
    }
    // No logo to show it beside: its caller hears that it will not show
    // rather than wait for ever.
    message->SetFutureCancelled(GetGameThreadFutureQueue());
}

void ShowNextLogoMessage_MainThread()
{
    std::shared_ptr<VeloraImpl> velora = Velora();
    if (!velora)
        return;
    ScopedThreadLock lock(velora->m_Lock);
    if (velora->m_LogoMessages.empty())
        return;
    // The reference is taken before the pop, which would otherwise drop the queue's hold on the
    // message.
    Ref<VeloraLogoMessageFuture> next = velora->m_LogoMessages.front();
    velora->m_LogoMessages.pop_front();
    if (velora->m_LogoShown) {
        ::zorb::TriggerVeloraMessage(next->m_MessageType, nullptr);
        next->SetFutureFinished(GetGameThreadFutureQueue());
    } else {
        next->SetFutureCancelled(GetGameThreadFutureQueue());
    }
}

void ClearVeloraLogoMessageQueue()
{
    std::shared_ptr<VeloraImpl> velora = Velora();
    if (!velora)
        return;
    {
        ScopedThreadLock lock(velora->m_Lock);
        for (const Ref<VeloraLogoMessageFuture>& message : velora->m_LogoMessages)
            message->SetFutureCancelled(GetGameThreadFutureQueue());
        // The queue is emptied before the dismissal is posted. Dismissing raises the
        // will-disappear event, whose handler would bring up the next waiting message if one were
        // left.
        velora->m_LogoMessages.clear();
    }
    PostToMainThread([](FutureBase*) { ::zorb::DismissVeloraMessage(); }, nullptr);
}

} // namespace qf::zorb
