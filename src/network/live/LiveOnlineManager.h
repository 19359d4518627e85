// The online manager of the running game: it runs one online action at a
// time and can park one more, joins or refuses a second request, checks
// every transition against the action's state (a misuse ends the offending
// action cancelled, its callback run once, and frees the line), watches the
// network while an action runs, starts queued background actions when the
// line is free, and answers whether the game may save. Run-loop thread only.
#pragma once

#include "network/IOnlineUIHelper.h"
#include "network/OnlineManager.h"
#include "network/live/SavegameUrlsHelper.h"
#include "network/s3/SavegameFileInfo.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace qf::serialization {
class Database;
}

namespace qf::ruckus {
class RuckusRequestBase;
class RuckusSession;
}

namespace qf::app {

class FriendsHelper;
class LoginManager;

class LiveOnlineManager final : public OnlineManager {
public:
    // The network watch: checked past this many seconds of running time,
    // acted on past the second.
    static constexpr float kNetworkCheckSeconds = 30.0f;
    static constexpr float kNetworkLostSeconds = 40.0f;

    // The values read from the last downloaded save, in this order.
    enum DownloadedSaveValue {
        Downloaded_Money,
        Downloaded_LifestylePoints,
        Downloaded_Currency3,
        Downloaded_ZebCount,
        Downloaded_TownValue,
        Downloaded_Level,
        Downloaded_ExperiencePoints,
        Downloaded_Count,
    };

    // The game's manager: made and installed on the first call, released at
    // system shutdown.
    static LiveOnlineManager& GetInstance();
    // The live manager installed now, or null.
    static LiveOnlineManager* GetInstalled();

    // Installs itself while it lives (tests make their own).
    LiveOnlineManager();
    ~LiveOnlineManager() override;

    // ---- Entry points ----
    Ref<OnlineAction> FacebookLogin(const OnlineActionCallback& callback, OnlineAction_InteractionMode mode) override;
    Ref<OnlineAction> FacebookLogout(const OnlineActionCallback& callback, OnlineAction_InteractionMode mode) override;
    Ref<OnlineAction> CheckSave(const OnlineActionCallback& callback, OnlineAction_InteractionMode mode) override;
    Ref<OnlineAction> UploadSave(const OnlineActionCallback& callback, OnlineAction_InteractionMode mode) override;
    Ref<OnlineAction> DownloadSave(bool onlyIfChanged, const OnlineActionCallback& callback,
                                   OnlineAction_InteractionMode mode) override;
    Ref<OnlineAction> UpdateLeaderboard(const OnlineActionCallback& callback,
                                        OnlineAction_InteractionMode mode) override;
    Ref<OnlineAction> SendFacebookInvite(const OnlineActionCallback& callback,
                                         OnlineAction_InteractionMode mode) override;
    Ref<OnlineAction> SyncAchievements(const OnlineActionCallback& callback,
                                       OnlineAction_InteractionMode mode) override;
    Ref<OnlineAction> SyncAchievement(const Symbol& goal, const OnlineActionCallback& callback,
                                      OnlineAction_InteractionMode mode) override;
    Ref<OnlineAction> FacebookPost(const std::wstring& name, const std::wstring& caption,
                                   const std::wstring& description, const std::string& link,
                                   const std::string& pictureUrl, const OnlineActionCallback& callback,
                                   OnlineAction_InteractionMode mode) override;
    Ref<OnlineAction> Tweet(const std::wstring& text, const std::string& link, const OnlineActionCallback& callback,
                            OnlineAction_InteractionMode mode) override;
    Ref<OnlineAction> Tweet(const Ref<Screenshot>& screenshot, const std::wstring& text, const std::string& link,
                            const OnlineActionCallback& callback, OnlineAction_InteractionMode mode) override;
    Ref<OnlineAction> UploadScreenshot(const Ref<Screenshot>& screenshot, const std::wstring& caption,
                                       const OnlineActionCallback& callback,
                                       OnlineAction_InteractionMode mode) override;

    // Joins a background action of the same type that nobody waits for,
    // cancels one of another type, refuses the new action (Cancelled, its
    // callback at once) while another is current, else starts it.
    Ref<OnlineAction> RunAction(const Ref<OnlineAction>& action, const OnlineActionCallback& callback,
                                OnlineAction_InteractionMode mode);

    void LogoutAll() override;
    bool IsTwitterSupported() override;
    bool IsTwitterAvailable() override;

    const Ref<OnlineAction>& GetAction() const { return m_Action; }
    const Ref<OnlineAction>& GetSuspendedAction() const { return m_SuspendedAction; }

    // ---- Transitions, each checked first ----
    void Finish(OnlineAction* action) override;
    void HaltWithError(OnlineAction* action, OnlineAction_Error error, const char* message) override;
    // LoginInvalid for 3, LoginNotTrusted for 5, Unknown_Cloud for the rest.
    void HaltWithNimboxError(OnlineAction* action, int32_t result, const char* message);
    void Retry(OnlineAction* action);
    // As Retry, with the save's storage URLs fetched afresh.
    void RetryWithNewSavegameUrls(OnlineAction* action);
    // The callback is not run here: the action screens run it on a later
    // frame.
    void Cancel(OnlineAction* action) override;
    void CancelAndInvokeCallback(OnlineAction* action);
    void InvokeActionCallback(OnlineAction* action);
    void SuspendAction(OnlineAction* action);
    void ResumeAction(OnlineAction* action);
    bool AbortCheck(const OnlineAction* action) override;

    void OnUpdate(const Timestep& timestep) override;
    bool CanSaveNow() override;
    std::wstring GetDisplayName() override;
    // The friend list's size and the developer's additional friends.
    int GetLatestFriendCount() override;
    const std::vector<Ref<OnlineFriend>>& GetFriendList() override;

    LoginManager& GetLoginManager() { return *m_LoginManager; }
    // False only while the constructor builds the login manager, whose helpers
    // look for their sessions as they are made.
    bool HasLoginManager() const { return m_LoginManager != nullptr; }
    FriendsHelper& GetFriendsHelper() { return *m_FriendsHelper; }
    s3::SavegameFileInfo& GetLastCloudFileInfo() { return m_LastCloudFileInfo; }
    SavegameUrlsHelper& GetSavegameUrlsHelper() { return m_SavegameUrls; }
    // Submits an action's request to the application's HTTP session; without
    // one the action halts with `error` (the request never completes).
    void SubmitHttpRequest(OnlineAction* action, const Ref<ruckus::RuckusRequestBase>& request,
                           OnlineAction_Error error);
    // Where the cloud save and storage requests go: the application's HTTP
    // session, the one every online action sends with; empty without an
    // application or while it has none.
    std::shared_ptr<ruckus::RuckusSession> GetHttpSession() const;

    // Reads the summary from a downloaded save; all 0 when it is not open.
    void ReadDownloadedSaveMetadata(serialization::Database& database);
    int32_t GetDownloadedSaveValue(DownloadedSaveValue value) const { return m_DownloadedSave[value]; }

    // The action screens, kept while installed, or null (none yet).
    void SetUIHelper(const Ref<IOnlineUIHelper>& helper) { m_UIHelper = helper; }
    IOnlineUIHelper* GetUIHelper() const { return m_UIHelper.get(); }
    float GetNetworkWatchSeconds() const { return m_NetworkWatchSeconds; }

private:
    // Logs the misuse and ends the action as a cancelled one, its callback
    // run once; the line is freed.
    void UsageError(const char* message, OnlineAction* action);
    // Cancelled with no error, then told.
    static void MarkCancelled(OnlineAction& action);
    // With neither slot held the logins go back to idle.
    void ResetWhenIdle();
    bool CheckRetry(OnlineAction* action);
    bool CheckCancel(OnlineAction* action);

    Ref<OnlineAction> m_Action;
    Ref<OnlineAction> m_SuspendedAction;
    std::unique_ptr<LoginManager> m_LoginManager;
    std::unique_ptr<FriendsHelper> m_FriendsHelper;
    s3::SavegameFileInfo m_LastCloudFileInfo;
    SavegameUrlsHelper m_SavegameUrls;
    std::array<int32_t, Downloaded_Count> m_DownloadedSave {};
    Ref<IOnlineUIHelper> m_UIHelper;
    float m_NetworkWatchSeconds = 0.0f;
};

} // namespace qf::app
