// A game kit that tests script: it keeps the handlers the module hands it so a
// test answers them when it chooses, and records what the module asked for.
#pragma once

#include "gamecenter/GameCenter.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zt {

class ScriptedGameKit : public qf::gamecenter::IGameKit {
public:
    using KitPlayer = qf::gamecenter::KitPlayer;
    using KitAchievement = qf::gamecenter::KitAchievement;

    // --- what the kit answers -----------------------------------------------
    bool m_Authenticated = false;
    KitPlayer m_LocalPlayer;
    // Null entries stand for a failed load.
    std::shared_ptr<std::vector<KitAchievement>> m_LoadedAchievements;
    std::shared_ptr<std::vector<qf::String>> m_FriendIds;
    std::shared_ptr<std::vector<KitPlayer>> m_FriendPlayers;
    // Answer the loads at once; otherwise they wait in the pending lists.
    bool m_AnswerLoadsAtOnce = true;
    bool m_RootPresenting = false;

    // --- what the module did --------------------------------------------------
    AuthenticateHandler m_Handler;
    int m_HandlerInstalls = 0;
    std::vector<std::string> m_Calls;
    std::vector<std::pair<std::string, double>> m_Reports;
    std::vector<std::shared_ptr<qf::gamecenter::ISignInController>> m_Presented;
    std::vector<std::function<void()>> m_PendingLoads;

    // The kit's answer: a sign-in screen or the local player's state.
    void Answer(std::shared_ptr<qf::gamecenter::ISignInController> controller = nullptr)
    {
        AuthenticateHandler handler;
        {
            std::lock_guard<std::mutex> guard(m_Mutex);
            handler = m_Handler;
        }
        if (handler)
            handler(std::move(controller));
    }
    // Answers the loads that waited, in order (loads they start included).
    void AnswerPendingLoads()
    {
        while (!m_PendingLoads.empty()) {
            std::function<void()> load = std::move(m_PendingLoads.front());
            m_PendingLoads.erase(m_PendingLoads.begin());
            load();
        }
    }
    bool HasHandler() const
    {
        std::lock_guard<std::mutex> guard(m_Mutex);
        return static_cast<bool>(m_Handler);
    }

    void SetAuthenticateHandler(AuthenticateHandler handler) override
    {
        std::lock_guard<std::mutex> guard(m_Mutex);
        m_Handler = std::move(handler);
        ++m_HandlerInstalls;
    }
    bool IsLocalPlayerAuthenticated() const override { return m_Authenticated; }
    KitPlayer GetLocalPlayer() const override { return m_LocalPlayer; }
    void LoadAchievements(std::function<void(const std::vector<KitAchievement>*)> handler) override
    {
        m_Calls.push_back("achievements");
        Deliver([this, handler] { handler(m_LoadedAchievements.get()); });
    }
    void LoadFriendIds(std::function<void(const std::vector<qf::String>*)> handler) override
    {
        m_Calls.push_back("friend ids");
        Deliver([this, handler] { handler(m_FriendIds.get()); });
    }
    void LoadPlayers(const std::vector<qf::String>& playerIds,
                     std::function<void(const std::vector<KitPlayer>*)> handler) override
    {
        m_Calls.push_back("players " + std::to_string(playerIds.size()));
        Deliver([this, handler] { handler(m_FriendPlayers.get()); });
    }
    void ReportAchievement(const KitAchievement& achievement, bool showCompletionBanner) override
    {
        m_Reports.emplace_back(achievement.m_Identifier + (showCompletionBanner ? " banner" : ""),
                               achievement.m_PercentComplete);
    }
    void ResetAchievements() override { m_Calls.push_back("reset"); }
    bool IsRootPresenting() const override { return m_RootPresenting; }
    void PresentOverRoot(std::shared_ptr<qf::gamecenter::ISignInController> controller) override
    {
        m_Presented.push_back(std::move(controller));
    }

private:
    void Deliver(std::function<void()> load)
    {
        if (m_AnswerLoadsAtOnce)
            load();
        else
            m_PendingLoads.push_back(std::move(load));
    }
    mutable std::mutex m_Mutex;
};

} // namespace zt
