// The game network's kit on this system: a local account read from a file
// (the property "GameCenterAccountFile"): the local player or none, the
// player's friends, the achievements, and whether a sign-in screen comes
// first. It answers the sign-in on the main thread, and again after every
// resume; the sign-in screen is a message box with a window and accepted at
// once without one; achievement reports are kept in the documents folder.
#pragma once

#include "gamecenter/GameCenter.h"
#include "qf/IPlatformDelegate.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace qf {

class HostGameKit final : public gamecenter::IGameKit, public IPlatformDelegate {
public:
    static constexpr const char* kAccountFileProperty = "GameCenterAccountFile";
    // Below the documents folder.
    static constexpr const char* kReportsFile = "gamecenter_reports.json";

    struct Account {
        bool m_HasPlayer = false;
        gamecenter::KitPlayer m_Player;
        std::vector<gamecenter::KitPlayer> m_Friends;
        std::vector<gamecenter::KitAchievement> m_Achievements;
        bool m_SignInFirst = false;
    };

    // False, with `error` saying why, for a file that cannot be read or is
    // not an account; entries that are missing or mistyped read as none.
    static bool ReadAccount(const std::string& path, Account& out, std::string& error);

    HostGameKit() = default;
    ~HostGameKit() override;
    HostGameKit(const HostGameKit&) = delete;
    HostGameKit& operator=(const HostGameKit&) = delete;

    // The account and reports file to use instead of the property's and the
    // documents folder's (tests); before the module's first call.
    void Configure(Account account, std::string reportsPath);

    // --- the game kit ---
    void SetAuthenticateHandler(AuthenticateHandler handler) override;
    bool IsLocalPlayerAuthenticated() const override;
    gamecenter::KitPlayer GetLocalPlayer() const override;
    void LoadAchievements(std::function<void(const std::vector<gamecenter::KitAchievement>*)> handler) override;
    void LoadFriendIds(std::function<void(const std::vector<String>*)> handler) override;
    void LoadPlayers(const std::vector<String>& playerIds,
                     std::function<void(const std::vector<gamecenter::KitPlayer>*)> handler) override;
    void ReportAchievement(const gamecenter::KitAchievement& achievement, bool showCompletionBanner) override;
    void ResetAchievements() override;
    bool IsRootPresenting() const override;
    void PresentOverRoot(std::shared_ptr<gamecenter::ISignInController> controller) override;

    // --- the platform's callbacks: only the resume matters ---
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
    void OnRunLoopTick() override {}

private:
    // Reads the property's account and the kept reports once.
    void ConfigureFromPlatform();
    // On the main thread's next turn: the handler hears the player's state,
    // or gets the sign-in screen.
    void AnswerLater(bool offerSignIn);
    void Answer(bool offerSignIn);
    void SaveReports() const;

    mutable std::mutex m_Lock;
    bool m_Configured = false;
    bool m_Registered = false;
    Account m_Account;
    std::string m_ReportsPath;
    // Signed in: from the start, or once the sign-in screen was accepted.
    bool m_SignedIn = false;
    bool m_Presenting = false;
    AuthenticateHandler m_Handler;
    // Reported progress by identifier, as kept in the reports file.
    std::map<std::string, gamecenter::KitAchievement> m_Reports;
};

} // namespace qf
