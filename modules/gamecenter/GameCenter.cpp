// The game network module: the sign-in states, the authentication queue that
// holds requests until a sign-in answer is handled, the player, friends and
// achievement table, and the sign-in screen shown once the root is free.
#include "gamecenter/GameCenter.h"
#include "gamecenter/GameCenterDetail.h"

#include "qf/GameThreadFutureQueue.h"
#include "qf/IPlatformDelegate.h"
#include "qf/MainThreadFutureQueue.h"
#include "qf/Platform.h"

#include <atomic>
#include <map>
#include <mutex>

namespace qf::gamecenter {

namespace {

// Takes a sign-in through four states and lets logins and achievement reports wait for its
// outcome. Starting installs a handler on the kit; an answer either stores a sign-in screen, which
// a later run-loop tick shows, or loads achievements, friend ids and friends in turn. The state
// then becomes complete and the waiting requests are flushed, while later ones are handled
// directly. One recursive lock guards the state object, a main thread queue carries the kit work
// posted from other threads, and futures complete through a separate game thread queue.
enum AuthState : int {
    kNotStarted = 0,
    kComplete = 1,
    kStarted = 2,
    kProcessing = 3,
};

std::atomic<IGameKit*> s_GameKit { nullptr };
std::atomic<bool> s_Initialized { false };
std::atomic<bool> s_SignInNow { false };
std::atomic<bool> s_Supported { false };

// The module's state; a platform delegate for the run-loop tick (the sign-in
// screen) and the resume (a new sign-in answer is awaited).
class GameCenterState : public IPlatformDelegate {
public:
    explicit GameCenterState(IGameKit* kit) : m_Kit(kit) {}

    void OnRunLoopTick() override;
    void OnResume() override;
    void OnCreate() override {}
    void OnDestroy() override {}
    void OnDestroyThreadUnsafe() override {}
    void OnActivate() override {}
    void OnActivateThreadUnsafe() override {}
    void OnDeactivate() override {}
    void OnDeactivateThreadUnsafe() override {}
    void OnSuspend() override {}
    void OnSuspendThreadUnsafe() override {}
    void OnResumeThreadUnsafe() override {}
    void OnMemoryWarning() override {}
    void OnOrientationChange() override {}
    void OnMusicPlayerStateChange() override {}
    void OnRegisterDeviceToken() override {}

    // Not owned; it has to outlive this state and the callbacks that capture it.
    IGameKit* m_Kit;
    // Recursive: the queued login and report steps take it again while the
    // authentication queue is flushed under it.
    std::recursive_mutex m_Lock;
    MainThreadFutureQueue m_MainQueue;
    // Holds the logins and reports made while the state is not complete; FinishProcessing flushes
    // it.
    AuthenticateFutureQueue m_AuthenticateQueue;
    Ref<Player> m_LocalPlayer;
    std::vector<Ref<Player>> m_Friends;
    // Keyed by the name without the application's prefix, while each entry keeps the full
    // identifier that goes to the kit.
    std::map<std::string, KitAchievement> m_Achievements;
    int m_State = kNotStarted;
    // The sign-in screen waiting for the root to be free; null when none waits.
    std::shared_ptr<ISignInController> m_PendingController;
    // Whether a resume means a new sign-in answer will come: decided once.
    int m_ResumeAwaitsAnswer = -1;
};

// The module's state and its result queue live until the process ends (or a
// test starts afresh).
GameCenterState* s_State = nullptr;
GameThreadFutureQueue* s_ResultQueue = nullptr;

void AuthoriseGameCenter(FutureBase*);

// Marks the authentication started, under the module's lock; true when this
// call started it. The caller posts it after letting the lock go: posting
// may run the main thread's queue at once, whose flush takes the queue's
// lock before work that takes the module's.
bool ClaimAuthentication(GameCenterState& state)
{
    if (state.m_State != kNotStarted)
        return false;
    state.m_State = kStarted;
    return true;
}

void PostAuthentication(GameCenterState& state)
{
    state.m_MainQueue.Add(&AuthoriseGameCenter, nullptr);
}

void FinishProcessing(GameCenterState& state)
{
    std::lock_guard<std::recursive_mutex> guard(state.m_Lock);
    // Set before the flush and under the same lock, so a request made from another thread either
    // is queued in time for this flush or sees the complete state.
    state.m_State = kComplete;
    state.m_AuthenticateQueue.Flush();
}

void OnLoginComplete(FutureBase* base)
{
    auto* future = static_cast<LoginFuture*>(base);
    GameCenterState& state = *s_State;
    std::lock_guard<std::recursive_mutex> guard(state.m_Lock);
    // After an unauthenticated answer the state is complete but the player is null, and the login
    // fails.
    if (state.m_LocalPlayer) {
        future->m_Player = state.m_LocalPlayer;
        future->m_Friends = state.m_Friends;
        future->SetFutureFinished(s_ResultQueue);
    } else {
        future->SetFutureFailed(s_ResultQueue);
    }
}

void ReportAchievements(FutureBase* base)
{
    auto* future = static_cast<SyncAchievementsFuture*>(base);
    GameCenterState& state = *s_State;
    std::lock_guard<std::recursive_mutex> guard(state.m_Lock);
    const std::string prefix = StringToCString(Platform::GetPlatform()->GetApplicationID()).c_str();
    for (const auto& [key, percentage] : future->m_Achievements) {
        // Values below 1 count as no progress: 0.5 is skipped, 1.0 goes on.
        if (key.empty() || percentage < 1.0f)
            continue;
        auto found = state.m_Achievements.find(key);
        if (found == state.m_Achievements.end()) {
            KitAchievement fresh;
            fresh.m_Identifier = prefix + "." + key;
            found = state.m_Achievements.emplace(key, fresh).first;
        }
        KitAchievement& achievement = found->second;
        // Progress only rises: with 40 stored, 30 or 40 sends nothing, while 55 is stored and
        // sent.
        if (!achievement.m_Completed && achievement.m_PercentComplete < static_cast<double>(percentage)) {
            // The table takes the new value without waiting for the kit, and the lambda below gets
            // its own copy of the entry, so it does not touch the table outside the lock.
            achievement.m_PercentComplete = percentage;
            // The kit is reached on the main thread only; the future does
            // not wait for the report.
            state.m_MainQueue.RunAsync([kit = state.m_Kit, achievement] { kit->ReportAchievement(achievement, true); });
        }
    }
    // Finishes even when every entry was skipped.
    future->SetFutureFinished(s_ResultQueue);
}

void DisplayGameCenterDialog(FutureBase*)
{
    GameCenterState& state = *s_State;
    std::lock_guard<std::recursive_mutex> guard(state.m_Lock);
    // Checked again because things may have changed since the tick posted this: several ticks can
    // post before the first one runs, and the root may have begun to present something else.
    if (!state.m_PendingController || state.m_Kit->IsRootPresenting())
        return;
    std::shared_ptr<ISignInController> controller = std::move(state.m_PendingController);
    state.m_PendingController.reset();
    state.m_Kit->PresentOverRoot(std::move(controller));
}

void GameCenterState::OnRunLoopTick()
{
    // Decided under the lock but posted after its release, following the lock order described at
    // ClaimAuthentication.
    bool post = false;
    {
        std::lock_guard<std::recursive_mutex> guard(m_Lock);
        post = m_PendingController && !m_Kit->IsRootPresenting();
    }
    if (post)
        m_MainQueue.Add(&DisplayGameCenterDialog, nullptr);
}

void GameCenterState::OnResume()
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    if (m_ResumeAwaitsAnswer < 0)
        m_ResumeAwaitsAnswer = detail::ResumeAwaitsAnswer(Platform::GetPlatform()->GetDeviceVersion()) ? 1 : 0;
    // Going back to started hides the player from GetPlayer and sends new requests to the queue
    // until the next answer has been handled. A sign-in still under way keeps its state.
    if (m_ResumeAwaitsAnswer == 1 && m_State == kComplete)
        m_State = kStarted;
}

// The sign-in answer: a new player loads achievements, then friend ids, then
// the friends, and only then is the answer handled.
void OnAuthenticated()
{
    GameCenterState& state = *s_State;
    IGameKit* kit = state.m_Kit;
    // Only 0, a new player, needs loading. With 1 the same player keeps the tables already loaded,
    // and with 2 nobody is signed in, so both finish at once.
    if (lol_blocks::AuthenticatePlayer(kit->IsLocalPlayerAuthenticated(), kit->GetLocalPlayer()) != 0) {
        FinishProcessing(state);
        return;
    }
    // The state stays at processing through the whole chain, so logins wait for the friends as
    // well. A missing achievement or friend list does not stop it, and missing friend ids end it
    // early; each path reaches FinishProcessing, without which queued requests would stay waiting.
    kit->LoadAchievements([kit](const std::vector<KitAchievement>* achievements) {
        lol_blocks::AchievementsLoaded(achievements);
        kit->LoadFriendIds([kit](const std::vector<String>* ids) {
            if (!ids) {
                FinishProcessing(*s_State);
                return;
            }
            kit->LoadPlayers(*ids, [](const std::vector<KitPlayer>* players) {
                lol_blocks::FriendsLoaded(players);
                FinishProcessing(*s_State);
            });
        });
    });
}

void AuthoriseGameCenter(FutureBase*)
{
    // A controller means the user still has to act, so it is only stored and the queue keeps
    // waiting; a call without one is the answer itself.
    s_State->m_Kit->SetAuthenticateHandler([](std::shared_ptr<ISignInController> controller) {
        if (controller)
            lol_blocks::StoreAuthenticationDialog(std::move(controller));
        else
            OnAuthenticated();
    });
}

} // namespace

namespace detail {

bool SupportedOnVersion(const String& deviceVersion)
{
    return Platform::CompareVersionText(deviceVersion, L"4.1") >= 0;
}

bool ResumeAwaitsAnswer(const String& deviceVersion)
{
    // Strictly later than 4.1, whereas support includes 4.1 itself: on exactly that version the
    // module runs but a resume leaves the state alone.
    return Platform::CompareVersionText(deviceVersion, L"4.1") > 0;
}

// Removes every occurrence of the prefix, not just a leading one, by copying the pieces between
// matches: with the prefix "a." the identifier "a.b.a.c" becomes "b.c".
std::string KeyFromIdentifier(const std::string& identifier, const std::string& prefix)
{
    // An empty prefix would match at the same position for ever, since the search start would not
    // advance.
    if (prefix.empty())
        return identifier;
    std::string key;
    size_t from = 0;
    for (size_t at = identifier.find(prefix); at != std::string::npos; at = identifier.find(prefix, from)) {
        key.append(identifier, from, at - from);
        from = at + prefix.size();
    }
    key.append(identifier, from, std::string::npos);
    return key;
}

void ResetForTests()
{
    if (s_State) {
        // Unregistered before it is deleted, so the platform is not left with a pointer to a dead
        // delegate.
        Platform::GetPlatform()->RemovePlatformDelegate(s_State);
        delete s_State;
        s_State = nullptr;
    }
    delete s_ResultQueue;
    s_ResultQueue = nullptr;
    s_Supported = false;
    s_Initialized = false;
    s_SignInNow = false;
}

} // namespace detail

namespace lol_blocks {

Ref<Player> CreatePlayer(const KitPlayer& player)
{
    return Ref<Player>(new Player(player.m_PlayerId, player.m_Alias));
}

void SetPlayer(Ref<Player> player)
{
    GameCenterState& state = *s_State;
    std::lock_guard<std::recursive_mutex> guard(state.m_Lock);
    state.m_LocalPlayer = std::move(player);
    // Friends and achievements belong to the player, so both go whenever the player is replaced or
    // signed out.
    state.m_Friends.clear();
    state.m_Achievements.clear();
}

int AuthenticatePlayer(bool authenticated, const KitPlayer& localPlayer)
{
    GameCenterState& state = *s_State;
    std::lock_guard<std::recursive_mutex> guard(state.m_Lock);
    // Set for every answer, even one that changes nothing; the caller has to reach
    // FinishProcessing to make the state complete again.
    state.m_State = kProcessing;
    if (!authenticated) {
        SetPlayer(nullptr);
        return 2;
    }
    Ref<Player> player = CreatePlayer(localPlayer);
    if (state.m_LocalPlayer && state.m_LocalPlayer->IsSamePlayer(*player))
        return 1;
    SetPlayer(player);
    return 0;
}

void AchievementsLoaded(const std::vector<KitAchievement>* achievements)
{
    if (!achievements)
        return;
    GameCenterState& state = *s_State;
    std::lock_guard<std::recursive_mutex> guard(state.m_Lock);
    // The dot belongs to the prefix here: for the application id "com.x", "com.x.win" is stored
    // under "win", the key that ReportAchievements looks up and from which it builds the same
    // identifier.
    const std::string prefix = std::string(StringToCString(Platform::GetPlatform()->GetApplicationID()).c_str()) + ".";
    for (const KitAchievement& achievement : *achievements)
        state.m_Achievements[detail::KeyFromIdentifier(achievement.m_Identifier, prefix)] = achievement;
}

void FriendsLoaded(const std::vector<KitPlayer>* players)
{
    if (!players)
        return;
    GameCenterState& state = *s_State;
    std::lock_guard<std::recursive_mutex> guard(state.m_Lock);
    // Appends without clearing; SetPlayer has emptied the list when the new player was stored.
    for (const KitPlayer& player : *players)
        state.m_Friends.push_back(CreatePlayer(player));
}

void StoreAuthenticationDialog(std::shared_ptr<ISignInController> controller)
{
    GameCenterState& state = *s_State;
    std::lock_guard<std::recursive_mutex> guard(state.m_Lock);
    // A newer screen replaces one that has not been shown yet.
    state.m_PendingController = std::move(controller);
}

} // namespace lol_blocks

void SetGameKit(IGameKit* kit)
{
    // An existing state keeps the kit it was created with; this pointer is used for a state only
    // when Init creates one.
    s_GameKit = kit;
}

void Init(bool authenticate)
{
    s_SignInNow = authenticate;
    IGameKit* kit = s_GameKit.load();
    Platform* platform = Platform::GetPlatform();
    const bool supported = kit && platform && detail::SupportedOnVersion(platform->GetDeviceVersion());
    // Created even when the module is unsupported, because Login and SyncAchievements fail their
    // futures through it.
    if (!s_ResultQueue)
        s_ResultQueue = new GameThreadFutureQueue;
    // A repeated Init keeps the existing state with its player, tables and waiting requests.
    if (supported && !s_State) {
        s_State = new GameCenterState(kit);
        platform->AddPlatformDelegate(s_State);
    }
    // Set after the state exists, since the other functions use s_State as soon as this reads
    // true.
    s_Supported = supported && s_State;
    s_Initialized = true;
    if (authenticate && s_Supported) {
        bool post = false;
        {
            std::lock_guard<std::recursive_mutex> guard(s_State->m_Lock);
            post = ClaimAuthentication(*s_State);
        }
        if (post)
            PostAuthentication(*s_State);
    }
}

bool IsInitialized()
{
    return s_Initialized;
}

bool GetSignInNow()
{
    return s_SignInNow;
}

bool IsSupported()
{
    return s_Supported;
}

bool IsAuthenticationStarted()
{
    if (!s_Supported)
        return false;
    std::lock_guard<std::recursive_mutex> guard(s_State->m_Lock);
    return s_State->m_State != kNotStarted;
}

void StartAuthenticating()
{
    if (!s_Supported)
        return;
    bool post = false;
    {
        std::lock_guard<std::recursive_mutex> guard(s_State->m_Lock);
        post = ClaimAuthentication(*s_State);
    }
    if (post)
        PostAuthentication(*s_State);
}

bool IsAutoLoggingIn()
{
    if (!s_Supported)
        return false;
    std::lock_guard<std::recursive_mutex> guard(s_State->m_Lock);
    // Any state but complete counts, so this is also true before an authentication has been
    // started.
    return s_State->m_State != kComplete;
}

Ref<Player> GetPlayer()
{
    if (!s_Supported)
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(s_State->m_Lock);
    // During a renewed sign-in the previous player is still stored but is withheld until the state
    // is complete.
    return s_State->m_State == kComplete ? s_State->m_LocalPlayer : nullptr;
}

bool IsLoggedIn()
{
    return GetPlayer() != nullptr;
}

// Does not start an authentication itself: unless Init or StartAuthenticating has done so, the
// future waits in the queue.
Ref<LoginFuture> Login()
{
    Ref<LoginFuture> future(new LoginFuture);
    if (!s_Supported) {
        future->SetFutureFailed(s_ResultQueue);
        return future;
    }
    std::lock_guard<std::recursive_mutex> guard(s_State->m_Lock);
    if (s_State->m_State == kComplete)
        OnLoginComplete(future.get());
    else
        s_State->m_AuthenticateQueue.Add(&OnLoginComplete, future.get());
    return future;
}

Ref<SyncAchievementsFuture> SyncAchievements(AchievementList achievements)
{
    Ref<SyncAchievementsFuture> future(new SyncAchievementsFuture);
    future->m_Achievements = std::move(achievements);
    if (!s_Supported) {
        future->SetFutureFailed(s_ResultQueue);
        return future;
    }
    // Held across both the state check and the queueing, so the flush in FinishProcessing cannot
    // slip in between and leave this future behind.
    std::lock_guard<std::recursive_mutex> guard(s_State->m_Lock);
    if (s_State->m_State == kComplete)
        ReportAchievements(future.get());
    else
        s_State->m_AuthenticateQueue.Add(&ReportAchievements, future.get());
    return future;
}

void DebugResetAchievements()
{
    if (!s_Supported)
        return;
    std::lock_guard<std::recursive_mutex> guard(s_State->m_Lock);
    // Emptied so that progress after the reset counts as new; against the old values anything not
    // higher would be skipped.
    s_State->m_Achievements.clear();
    s_State->m_MainQueue.RunAsync([kit = s_State->m_Kit] { kit->ResetAchievements(); });
}

FutureQueue* GetResultQueue()
{
    // Null until Init has run for the first time.
    return s_ResultQueue;
}

} // namespace qf::gamecenter
