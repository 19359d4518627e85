// The online manager as the code below the online services reaches it: the
// entry points that start online actions, the transitions an action asks
// for, the per-frame update and the save permission. The online services
// install their manager at start-up; until then (and in tests of the lower
// code) the plain manager starts nothing, answers every check as if no action
// ran, and keeps the friend count that tests set.
#pragma once

#include "network/OnlineAction.h"
#include "symbols/ZebSymbol.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qf {
class Timestep;
}

namespace qf::app {

class OnlineFriend;
class Screenshot;

class OnlineManager {
public:
    // The installed manager, else the plain one.
    static OnlineManager& GetInstance();
    // Puts a manager in place of the plain one (null: the plain one again);
    // the caller keeps it alive while it is installed.
    static void Install(OnlineManager* manager);

    OnlineManager() = default;
    OnlineManager(const OnlineManager&) = delete;
    OnlineManager& operator=(const OnlineManager&) = delete;
    virtual ~OnlineManager() = default;

    // ---- Entry points: each returns the action it started or joined; the
    // plain manager starts none and returns null ----
    virtual Ref<OnlineAction> FacebookLogin(const OnlineActionCallback& callback, OnlineAction_InteractionMode mode);
    virtual Ref<OnlineAction> FacebookLogout(const OnlineActionCallback& callback, OnlineAction_InteractionMode mode);
    virtual Ref<OnlineAction> CheckSave(const OnlineActionCallback& callback, OnlineAction_InteractionMode mode);
    virtual Ref<OnlineAction> UploadSave(const OnlineActionCallback& callback, OnlineAction_InteractionMode mode);
    // Only when the cloud copy changed, if `onlyIfChanged`.
    virtual Ref<OnlineAction> DownloadSave(bool onlyIfChanged, const OnlineActionCallback& callback,
                                           OnlineAction_InteractionMode mode);
    virtual Ref<OnlineAction> UpdateLeaderboard(const OnlineActionCallback& callback,
                                                OnlineAction_InteractionMode mode);
    virtual Ref<OnlineAction> SendFacebookInvite(const OnlineActionCallback& callback,
                                                 OnlineAction_InteractionMode mode);
    // Reports all completed achievements, or one.
    virtual Ref<OnlineAction> SyncAchievements(const OnlineActionCallback& callback,
                                               OnlineAction_InteractionMode mode);
    virtual Ref<OnlineAction> SyncAchievement(const Symbol& goal, const OnlineActionCallback& callback,
                                              OnlineAction_InteractionMode mode);
    virtual Ref<OnlineAction> FacebookPost(const std::wstring& name, const std::wstring& caption,
                                           const std::wstring& description, const std::string& link,
                                           const std::string& pictureUrl, const OnlineActionCallback& callback,
                                           OnlineAction_InteractionMode mode);
    virtual Ref<OnlineAction> Tweet(const std::wstring& text, const std::string& link,
                                    const OnlineActionCallback& callback, OnlineAction_InteractionMode mode);
    // A tweet carrying the screenshot's picture.
    virtual Ref<OnlineAction> Tweet(const Ref<Screenshot>& screenshot, const std::wstring& text,
                                    const std::string& link, const OnlineActionCallback& callback,
                                    OnlineAction_InteractionMode mode);
    // Posts the screenshot's picture with the caption as a photo of the
    // player's social network account.
    virtual Ref<OnlineAction> UploadScreenshot(const Ref<Screenshot>& screenshot, const std::wstring& caption,
                                               const OnlineActionCallback& callback,
                                               OnlineAction_InteractionMode mode);

    // Forgets the friends and logs every account out (the player reset the
    // game data).
    virtual void LogoutAll() {}
    virtual bool IsTwitterSupported() { return false; }
    virtual bool IsTwitterAvailable() { return false; }

    // ---- The transitions an action asks for. The plain manager holds no
    // action: it only sets the states ----
    virtual void Finish(OnlineAction* action);
    virtual void HaltWithError(OnlineAction* action, OnlineAction_Error error, const char* message);
    virtual void Cancel(OnlineAction* action);
    // True when the action is no longer running: its pending step stops.
    virtual bool AbortCheck(const OnlineAction* action);

    // ---- What the game asks each frame and before saving ----
    virtual void OnUpdate(const Timestep& timestep);
    virtual bool CanSaveNow();
    virtual std::wstring GetDisplayName() { return std::wstring(); }
    virtual int GetLatestFriendCount();
    // The merged friend list in list order; the plain manager's is empty.
    virtual const std::vector<Ref<OnlineFriend>>& GetFriendList();
    bool DebugSocialGiftsReady() const { return m_DebugSocialGiftsReady; }
    // Developer settings: friends added to the friend count, and friends the
    // leaderboard marks as new.
    int GetDebugAdditionalFriends() const { return m_DebugAdditionalFriends; }
    void SetDebugAdditionalFriends(int count) { m_DebugAdditionalFriends = count; }
    int GetDebugNewFriends() const { return m_DebugNewFriends; }
    void SetDebugNewFriends(int count) { m_DebugNewFriends = count; }
    // Developer switches of the social network, set from the developer menu
    // ("Game/Online Testing/Force Authorise On Next Login" and
    // ".../Corrupt/Next Facebook"); the login helper and the answer handler
    // read and clear them.
    bool GetDebugForceAuthorise() const { return m_DebugForceAuthorise; }
    void SetDebugForceAuthorise(bool on) { m_DebugForceAuthorise = on; }
    bool GetDebugCorruptNextFacebook() const { return m_DebugCorruptNextFacebook; }
    void SetDebugCorruptNextFacebook(bool on) { m_DebugCorruptNextFacebook = on; }
    // ".../Corrupt/Next Tweet" (cleared by the tweet that it halts) and
    // ".../Hax Share Image" (posts carry the fixed test picture; it stays).
    bool GetDebugCorruptNextTweet() const { return m_DebugCorruptNextTweet; }
    void SetDebugCorruptNextTweet(bool on) { m_DebugCorruptNextTweet = on; }
    bool GetDebugHaxShareImage() const { return m_DebugHaxShareImage; }
    void SetDebugHaxShareImage(bool on) { m_DebugHaxShareImage = on; }

    // What tests of the lower code set: a cloud transfer marked running
    // forbids saving whichever manager is installed; the plain manager's
    // friend count (negative taken as 0).
    static void SetPlainTransferRunning(bool running);
    static bool IsPlainTransferRunning();
    static void SetPlainFriendCount(int count);

private:
    // Nothing in the game sets it.
    bool m_DebugSocialGiftsReady = false;
    int m_DebugAdditionalFriends = 0;
    int m_DebugNewFriends = 0;
    bool m_DebugForceAuthorise = false;
    bool m_DebugCorruptNextFacebook = false;
    bool m_DebugCorruptNextTweet = false;
    bool m_DebugHaxShareImage = false;
};

namespace BackgroundActionQueue {

using Starter = std::function<void()>;

// Appends the starter to the queue of background online actions; it runs
// later, never inside this call.
void TryBackgroundAction(Starter starter);
size_t GetPendingCount();
// Takes the front starter off the queue and runs it; false when empty.
bool RunFront();
// Runs the starters waiting now, in order (one that queues another leaves
// that one for the next run).
void RunPending();
// Forgets every starter (the manager's release).
void Clear();

} // namespace BackgroundActionQueue

} // namespace qf::app
