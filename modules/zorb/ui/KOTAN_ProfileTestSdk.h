// Test support for the profile cards and the games row: an SDK that answers
// from a script and writes down, in order, what the views asked of it, with
// the picture requests held until the test delivers them.
#pragma once

#include "zorb/ui/KOTAN_ProfileSdk.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zorb::test {

class ScriptedProfileSdk : public KOTAN_ProfileSdk {
public:
    SocialUser CurrentUser() override { return m_CurrentUser; }
    int GameActionType(int sellId, int, int context) override
    {
        const auto found = m_ActionTypes.find({sellId, context});
        return found != m_ActionTypes.end() ? found->second : 0;
    }
    bool IsCurrentApp(int sellId, int) override { return m_CurrentApps.count(sellId) != 0; }
    bool LaunchGame(int sellId, int productId, const std::string& sourceUI) override
    {
        note("launch " + std::to_string(sellId) + "/" + std::to_string(productId) + " " + sourceUI);
        return m_LaunchOpens;
    }
    bool InitiateChallenge(const std::string& challengerId, const std::string& challengedId, int sellId,
                           int productId, const std::string& sourceUI) override
    {
        note("challenge " + challengerId + "->" + challengedId + " " + std::to_string(sellId) + "/" +
             std::to_string(productId) + " " + sourceUI);
        return true;
    }
    void ExitKotanUI() override { note("exit"); }
    void LogEvent(int event, int keyType1, const std::string& value1, int keyType2, const std::string& value2) override
    {
        note("log " + std::to_string(event) + " " + std::to_string(keyType1) + ":" + value1 + " " +
             std::to_string(keyType2) + ":" + value2);
    }
    void GetImageFromCache(const std::string& url, const void* target,
                           std::function<void(const PictureDelivery&)> action) override
    {
        m_ImageUrls.push_back(url);
        m_Pending[target] = {url, std::move(action)};
    }
    void CancelGetImageFromCache(const void* target) override { m_Pending.erase(target); }
    bool IsAppLaunchableOnDevice(int sellId, int) override { return m_Installed.count(sellId) != 0; }
    bool OpenURL(const std::string& url) override
    {
        note("open " + url);
        return m_UrlOpens;
    }
    std::string GameName() override { return m_GameName; }
    bool IsConnectedToNetwork() override { return m_Online; }

    // Hands `target` its pending picture; false when it has none waiting.
    bool deliver(const void* target, PictureRef picture)
    {
        const auto found = m_Pending.find(target);
        if (found == m_Pending.end())
            return false;
        auto pending = std::move(found->second);
        m_Pending.erase(found);
        pending.second(PictureDelivery{std::move(picture), pending.first});
        return true;
    }

    SocialUser m_CurrentUser;
    // (sell id, context) → the data layer's action type; 0 for any other.
    std::map<std::pair<int, int>, int> m_ActionTypes;
    std::set<int> m_CurrentApps;
    bool m_LaunchOpens = true;
    // Sell ids of the games installed on the device.
    std::set<int> m_Installed;
    bool m_UrlOpens = true;
    std::string m_GameName = "Zebtown";
    bool m_Online = true;
    std::vector<std::string> m_Calls;
    std::vector<std::string> m_ImageUrls;
    std::map<const void*, std::pair<std::string, std::function<void(const PictureDelivery&)>>> m_Pending;

private:
    void note(std::string call) { m_Calls.push_back(std::move(call)); }
};

} // namespace zorb::test
