// The game network module: signs the device's local player in through the
// game kit, keeps that player, the player's friends and achievements, and
// reports achievement progress. The game thread calls it; every game-kit call
// runs on the main thread, and the futures complete on the game thread.
#pragma once

#include "qf/Future.h"
#include "qf/FutureQueue.h"
#include "qf/RefCounted.h"
#include "qf/String.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qf::gamecenter {

// One game-network player: the local player or a friend.
class Player : public RefCounted {
public:
    Player() = default;
    Player(String playerId, String alias) : m_PlayerId(std::move(playerId)), m_Alias(std::move(alias)) {}
    ~Player() override = default;

    // The same player exactly when the ids match character for character.
    bool IsSamePlayer(const Player& other) const { return m_PlayerId == other.m_PlayerId; }

    String m_PlayerId;
    String m_Alias;
};

class LoginFuture : public Future<LoginFuture> {
public:
    // The signed-in local player and a copy of the friend list, set when the
    // future finishes.
    Ref<Player> m_Player;
    std::vector<Ref<Player>> m_Friends;
};

using AchievementList = std::vector<std::pair<std::string, float>>;

class SyncAchievementsFuture : public Future<SyncAchievementsFuture> {
public:
    // The caller's (key, percentage) pairs, copied at creation.
    AchievementList m_Achievements;
};

// Work appended here waits until the module flushes it when the sign-in
// answer has been handled; nothing asks for a flush.
class AuthenticateFutureQueue : public FutureQueue {
public:
    void OnRequireFlush() override {}
};

// --- the game kit, as the host or a test installs it ---------------------------

// A player as the game kit knows it.
struct KitPlayer {
    String m_PlayerId;
    String m_Alias;
};

// An achievement as the game kit knows it; the identifier carries the
// application id and "." before the game's own key.
struct KitAchievement {
    std::string m_Identifier;
    double m_PercentComplete = 0.0;
    bool m_Completed = false;
};

// A sign-in screen the game kit asks the game to show; the module only holds
// it until the game's root screen is free and hands it back to be shown.
class ISignInController {
public:
    virtual ~ISignInController() = default;
};

// The game kit's operations. Every call but the root check of the run-loop
// tick comes on the main thread, and every handler is called there too.
class IGameKit {
public:
    virtual ~IGameKit() = default;

    // Called with a sign-in screen to show, or with none once the local
    // player's state is known; may be called again later (after a resume).
    using AuthenticateHandler = std::function<void(std::shared_ptr<ISignInController>)>;
    virtual void SetAuthenticateHandler(AuthenticateHandler handler) = 0;
    virtual bool IsLocalPlayerAuthenticated() const = 0;
    virtual KitPlayer GetLocalPlayer() const = 0;

    // Each handler gets the loaded list, or null when the load failed.
    virtual void LoadAchievements(std::function<void(const std::vector<KitAchievement>*)> handler) = 0;
    virtual void LoadFriendIds(std::function<void(const std::vector<String>*)> handler) = 0;
    virtual void LoadPlayers(const std::vector<String>& playerIds,
                             std::function<void(const std::vector<KitPlayer>*)> handler) = 0;
    // Sends one achievement's progress; its answer does not matter to the game.
    virtual void ReportAchievement(const KitAchievement& achievement, bool showCompletionBanner) = 0;
    virtual void ResetAchievements() = 0;

    // Whether the application's root screen shows another screen over it.
    virtual bool IsRootPresenting() const = 0;
    virtual void PresentOverRoot(std::shared_ptr<ISignInController> controller) = 0;
};

// Installs the game kit Init will use (null: there is none, and the module is
// not supported). The kit must outlive the module's use of it.
void SetGameKit(IGameKit* kit);

// --- the module ------------------------------------------------------------------

// Sets the module up once; with `authenticate`, starts signing in at once.
void Init(bool authenticate);
// Whether Init has run, and with what.
bool IsInitialized();
bool GetSignInNow();

bool IsSupported();
bool IsAuthenticationStarted();
// Starts signing in when it has not been started; otherwise nothing.
void StartAuthenticating();
// True until a sign-in answer has been handled (also before one was started).
bool IsAutoLoggingIn();
// The signed-in local player once a sign-in answer has been handled; else null.
Ref<Player> GetPlayer();
bool IsLoggedIn();

// Completes once a sign-in answer has been handled: finished with the player
// and friends, failed when nobody is signed in. It does not start signing in.
Ref<LoginFuture> Login();
// Reports the pairs once a sign-in answer has been handled; finishes without
// waiting for the game kit's answers.
Ref<SyncAchievementsFuture> SyncAchievements(AchievementList achievements);
// Forgets the achievements and asks the game kit to reset them (developer menu).
void DebugResetAchievements();

// The queue every future of this module completes on (the game thread's).
FutureQueue* GetResultQueue();

} // namespace qf::gamecenter
