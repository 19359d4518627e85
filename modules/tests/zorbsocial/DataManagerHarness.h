// The social screens' data manager under test: a fresh shared manager over
// a recording SDK (every request it sends, with its arguments, gets the
// next request id and the social owner), an observer of every notification
// the manager can post, and events fed through the SDK's dispatch.
#pragma once

#include "zorb/core/EventSwitchboard.h"
#include "zorb/core/ValueJson.h"
#include "zorb/social/KOTAN_DataManager.h"

#include "qf/NotificationCenter.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zt {

// Runs the social data manager against a fake SDK whose answers and recorded requests live in one
// plain state struct. The fake holds that struct by reference, so a test can change an answer
// between two calls and the manager sees it at once. A request the manager makes is stored and
// given an id; the test looks the id up by function name and feeds an event back under it through
// the switchboard. What the manager then posts is caught by observers and kept in order. The
// shared manager, the switchboard and the notification centre are process-wide, so the harness
// sets them up when built and gives them back when destroyed.
struct DataSdkState {
    struct Sent {
        std::string function;
        zorb::Value arguments;
        int requestId = 0;
    };
    std::vector<Sent> sent;
    int nextRequestId = 100;
    // Independent of `loggedIn`: by default the SDK says logged in but has no current user, so a
    // test that needs one sets it.
    std::optional<zorb::SocialUser> currentUser;
    bool loggedIn = true;
    bool fbLoggedIn = false;
    std::string hardware = "Linux x86_64";
    std::optional<std::string> gameName = std::string("Zebtown");
    std::map<std::string, zorb::SocialUser> usersById;
    std::map<int, zorb::Value> games;
    // Pairs of sell id and product id; both must match.
    std::set<std::pair<int, int>> launchable;
    // Not derived from `appSellId`: with the defaults no pair counts as the current app, not even
    // one with sell id 2001.
    std::set<std::pair<int, int>> currentApp;
    int appSellId = 2001;
    std::map<std::string, std::string> properties;
    // Stands still until a test assigns it.
    double now = 1781524800; // 2026-06-15 12:00 UTC

    // The functions sent, in order.
    std::vector<std::string> Functions() const
    {
        std::vector<std::string> names;
        for (const Sent& entry : sent)
            names.push_back(entry.function);
        return names;
    }
    // The last sending of `function`; null when it was not sent.
    const Sent* Last(const std::string& function) const
    {
        // Searches from the back, so a repeated request yields its newest sending. The pointer
        // goes into `sent` and may dangle after the next request is recorded.
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->function == function)
                return &*it;
        return nullptr;
    }
    // The id to answer for the newest sending of `function`, or -1 when there was none.
    int IdOf(const std::string& function) const
    {
        const Sent* found = Last(function);
        return found ? found->requestId : -1;
    }
};

class RecordingDataSdk : public zorb::KOTAN_DataSdk {
public:
    explicit RecordingDataSdk(DataSdkState& state) : m_State(state) {}
    int Call(const std::string& function, const zorb::Value& arguments) override
    {
        // Incremented before use: from 100 the first request gets 101, the next 102.
        const int requestId = ++m_State.nextRequestId;
        m_State.sent.push_back({function, arguments, requestId});
        // Registers the id before the manager learns it, so the social owner is already set when
        // an answer is dispatched.
        zorb::SBSetOwnerRequestId(zorb::kSBOwnerSocial, requestId);
        return requestId;
    }
    std::optional<zorb::SocialUser> CurrentUser() override { return m_State.currentUser; }
    bool IsLoggedIn() override { return m_State.loggedIn; }
    bool IsFBLoggedIn() override { return m_State.fbLoggedIn; }
    std::string HardwareVersion() override { return m_State.hardware; }
    std::optional<std::string> GameName() override { return m_State.gameName; }
    std::optional<zorb::SocialUser> UserImmediate(const std::string& userId) override
    {
        auto found = m_State.usersById.find(userId);
        return found == m_State.usersById.end() ? std::nullopt : std::optional<zorb::SocialUser>(found->second);
    }
    std::optional<zorb::Value> GameInfoImmediate(int sellId) override
    {
        auto found = m_State.games.find(sellId);
        return found == m_State.games.end() ? std::nullopt : std::optional<zorb::Value>(found->second);
    }
    int AppSellId() override { return m_State.appSellId; }
    bool IsAppLaunchableOnDevice(int sellId, int productId) override
    {
        return m_State.launchable.count({sellId, productId}) > 0;
    }
    bool IsCurrentApp(int sellId, int productId) override { return m_State.currentApp.count({sellId, productId}) > 0; }
    std::string Property(const char* key) override
    {
        // An unset key and one set to empty text look the same to the manager.
        auto found = m_State.properties.find(key);
        return found == m_State.properties.end() ? std::string() : found->second;
    }
    double Now() override { return m_State.now; }

private:
    DataSdkState& m_State;
};

class DataManagerHarness {
public:
    struct Posted {
        std::string name;
        zorb::Value userInfo;
    };
    DataSdkState sdk;
    std::vector<Posted> posted;

    DataManagerHarness()
    {
        zorb::SBResetSwitchboard();
        zorb::KOTAN_DataManager::resetSharedInstance(std::make_unique<RecordingDataSdk>(sdk));
        // One observer for each type from 0 to 40, both ends included.
        for (int type = 0; type <= 40; ++type) {
            const std::string name = zorb::KOTAN_DataManager::getNotificationTypeAsString(type);
            m_Tokens.push_back(qf::NotificationCenter::defaultCenter().addObserver(
                name, [this](const qf::Notification& notification) {
                    // The pointer form of the cast gives null instead of throwing when the
                    // notification carries no such value; an empty value is recorded then.
                    const zorb::Value* info = std::any_cast<zorb::Value>(&notification.userInfo);
                    posted.push_back({notification.name, info ? *info : zorb::Value()});
                }));
        }
    }
    ~DataManagerHarness()
    {
        // Observers go first, so nothing posted during the teardown is recorded.
        for (qf::NotificationCenter::Token token : m_Tokens)
            qf::NotificationCenter::defaultCenter().removeObserver(token);
        // Done while `sdk` still exists, because the SDK handed to the manager refers to that
        // member.
        zorb::KOTAN_DataManager::resetSharedInstance(nullptr);
        zorb::SBResetSwitchboard();
    }
    // The observers captured this object's address, and a copy would also remove the same tokens a
    // second time.
    DataManagerHarness(const DataManagerHarness&) = delete;
    DataManagerHarness& operator=(const DataManagerHarness&) = delete;

    zorb::KOTAN_DataManager& manager() { return *zorb::KOTAN_DataManager::getSharedInstance(); }
    // The SDK's event for a request of the social owner, as its dispatch
    // delivers it.
    void Answer(int event, int requestId, const zorb::Value& payload = zorb::Value())
    {
        // Set again here so that an id the test made up, which never went through `Call`, also
        // belongs to the social owner.
        zorb::SBSetOwnerRequestId(zorb::kSBOwnerSocial, requestId);
        zorb::SBDispatchEvents(event, requestId, payload);
    }
    // The names posted, in order.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Posted& entry : posted)
            names.push_back(entry.name);
        return names;
    }

private:
    std::vector<qf::NotificationCenter::Token> m_Tokens;
};

// A value written as JSON.
inline zorb::Value Json(const std::string& text)
{
    zorb::Value value;
    zorb::ParseJson(text, value);
    return value;
}

} // namespace zt
