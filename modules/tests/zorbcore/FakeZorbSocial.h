// A started social module for the chains' tests: its cache is real (entries
// go stale after the social data store's lifetimes on the test's clock) and
// each module request answers what the test scripted for it, in order, on
// the manager's next completion walk, or never.
#pragma once

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/ZorbSocial.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zt {

class FakeZorbSocial : public zorb::DefaultZorbSocial {
public:
    struct Answer {
        int event = 0;
        zorb::Value data;
    };
    // Seconds a cached back-end id pair stays fresh (90 days).
    static constexpr double kRuckusIdLifetime = 90.0 * 24 * 3600;

    // Seconds a cached game info stays fresh (seven days).
    static constexpr double kGameInfoLifetime = 7.0 * 24 * 3600;

    explicit FakeZorbSocial(std::function<double()> clock) : m_Clock(std::move(clock)) {}

    bool started = true;
    bool loggedIn = false;
    std::optional<zorb::SocialUser> currentUser;
    std::optional<std::string> authToken;
    int renewTimerResets = 0;
    int logOuts = 0;
    std::optional<std::string> lastSetOwnedGameUID;
    // Request name → its answers, taken one per call; a call past the last
    // one (or never scripted) is not answered.
    std::map<std::string, std::deque<Answer>> answers;
    // Request name → the id it answers instead of a fresh one (-1 refuses).
    std::map<std::string, int> refused;
    // Every module request as "Name(arguments)", in order.
    std::vector<std::string> calls;

    bool MTXKOTAN_IsStarted() override { return started; }
    bool MTXKOTAN_IsLoggedIn() override { return loggedIn; }
    int MTXKOTAN_Start() override
    {
        started = true;
        return 0;
    }
    int MTXKOTAN_LogOut() override
    {
        ++logOuts;
        bool was = loggedIn;
        loggedIn = false;
        currentUser.reset();
        authToken.reset();
        return was ? 1 : 0;
    }
    std::optional<std::string> MTXKOTAN_GetAuthTokenString() override { return authToken; }
    std::optional<zorb::SocialUser> GetCurrentUser() override { return currentUser; }

    std::optional<std::string> getConfluoIdRuckusIdMapping(const std::string& confluoId) override
    {
        auto pair = m_RuckusIds.find(confluoId);
        if (pair == m_RuckusIds.end() || m_Clock() - pair->second.second > kRuckusIdLifetime)
            return std::nullopt;
        return pair->second.first;
    }
    void updateConfluoIdRuckusIdMap(const std::string& confluoId, const std::string& ruckusId) override
    {
        m_RuckusIds[confluoId] = {ruckusId, m_Clock()};
    }
    std::optional<zorb::Value> getGameInfo(int sellId) override
    {
        auto info = m_GameInfos.find(sellId);
        if (info == m_GameInfos.end() || m_Clock() - info->second.second > kGameInfoLifetime)
            return std::nullopt;
        return info->second.first;
    }
    void updateGameInfoWithDictionary(const zorb::Value& gamesData) override
    {
        for (const auto& [key, info] : gamesData.Entries())
            m_GameInfos[std::stoi(key)] = {info, m_Clock()};
    }
    int MTXKOTAN_GetAuthToken(const std::string& confluoId, const std::string& encryptedToken) override
    {
        return Request("GetAuthToken", confluoId + "," + encryptedToken);
    }
    void MTXKOTAN_SetAuthTokenString(const std::string& token) override { authToken = token; }
    void MTXKOTAN_ResetRenewAuthTokenTimer() override { ++renewTimerResets; }
    bool compareLastUIDBySetOwnedGameWith(const std::string& userId) override
    {
        return lastSetOwnedGameUID && *lastSetOwnedGameUID == userId;
    }
    void updateLastUIDBySetOwnedGame(const std::string& userId) override { lastSetOwnedGameUID = userId; }

    // A module request: its id, and its next scripted answer queued.
    int Request(const std::string& name, const std::string& arguments)
    {
        calls.push_back(name + "(" + arguments + ")");
        if (!started)
            return -1;
        auto refusal = refused.find(name);
        if (refusal != refused.end())
            return refusal->second;
        int requestId = zorb::CoreController::Get().getNextRequestId();
        auto scripted = answers.find(name);
        if (scripted != answers.end() && !scripted->second.empty()) {
            Answer answer = std::move(scripted->second.front());
            scripted->second.pop_front();
            zorb::MTX_Events_Send_Delayed(answer.event, requestId, answer.data, false);
        }
        return requestId;
    }

private:
    std::function<double()> m_Clock;
    std::map<std::string, std::pair<std::string, double>> m_RuckusIds;
    std::map<int, std::pair<zorb::Value, double>> m_GameInfos;
};

} // namespace zt
