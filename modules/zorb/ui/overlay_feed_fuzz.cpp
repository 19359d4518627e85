// Any bytes as the server's feed items and as the invitations batch's
// answer: the data layer makes news records of the items, the records keep their identity
// rules, and the corner logo's badge clean-up takes the challenges without
// a crash and never leaves a negative count.
#include "zorb/core/EventSwitchboard.h"
#include "zorb/core/OverlayEntries.h"
#include "zorb/core/ValueJson.h"
#include "zorb/overlay/KOTAN_NewsFeed.h"
#include "zorb/social/KOTAN_DataManager.h"
#include "zorb/ui/KOTANUIMainSdk.h"
#include "zorb/ui/KOTANUIMainViewController.h"

#include "qf/NotificationCenter.h"
#include "viewkit/Window.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every request gets the next id for the social owner; nothing is answered.
struct FeedFuzzDataSdk : zorb::KOTAN_DataSdk {
    // Incremented before use, so the first request gets 101.
    int nextId = 100;
    // Latest id given out per function name. The fuzz target looks up the news request here to
    // answer it under the id the data layer holds.
    std::map<std::string, int> ids;
    std::vector<int> counts;
    // Stands in for the server calls. Badge counts are kept for the final check, and a badge call
    // without a count is recorded as -1, so it fails that check just as a negative count does.
    int Call(const std::string& function, const zorb::Value& arguments) override
    {
        if (function == "SBSetChallengesBadgeCount")
            counts.push_back(arguments.Find("count") ? arguments.Find("count")->AsInt() : -1);
        const int id = ++nextId;
        ids[function] = id;
        // The newest request becomes the social owner's current one, as the id handed back to the
        // caller must match it when an answer is dispatched.
        zorb::SBSetOwnerRequestId(zorb::kSBOwnerSocial, id);
        return id;
    }
    bool IsLoggedIn() override { return true; }
    std::optional<zorb::SocialUser> CurrentUser() override
    {
        zorb::SocialUser me;
        me.vnmobileUserId = "10";
        return me;
    }
};

// Reports a logged-in player with neither the UI nor the logo disabled, so these switches do not
// keep input away from the overlay code.
struct FeedFuzzSdk : zorb::KOTANUIMainSdk {
    void SendGameEvent(int) override {}
    void SendGameEventWithData(int, const zorb::Value&, bool) override {}
    void LogEvent(int, const std::string&, const std::string&) override {}
    void LogTypedEvent(int, int, const std::string&) override {}
    bool IsLoggedIn() override { return true; }
    bool IsLoggingIn() override { return false; }
    bool IsVeloraUIDisabled() override { return false; }
    bool IsVeloraLogoDisabled() override { return false; }
    std::optional<zorb::SocialUser> CurrentUser() override { return zorb::SocialUser(); }
    std::optional<zorb::SocialUser> UserImmediate(const std::string&) override { return std::nullopt; }
    std::string SystemVersion() override { return "16.0"; }
};

// Runs send and returns a copy of the value under key from every matching notification posted
// meanwhile. Notifications whose user info is not a Value, or lacks the key, add nothing.
std::vector<zorb::Value> Posted(const char* name, const char* key, const std::function<void()>& send)
{
    std::vector<zorb::Value> lists;
    const auto token = qf::NotificationCenter::defaultCenter().addObserver(name, [&](const qf::Notification& n) {
        if (const auto* info = std::any_cast<zorb::Value>(&n.userInfo))
            if (const zorb::Value* list = info->Find(key))
                lists.push_back(*list);
    });
    send();
    // The observer captures the local list by reference, so it has to be gone before this function
    // returns.
    qf::NotificationCenter::defaultCenter().removeObserver(token);
    return lists;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Borrowed pointer: the data manager takes ownership of the object during the one-time set-up
    // below, and the target keeps this to read ids and counts.
    static FeedFuzzDataSdk* dataSdk = nullptr;
    static const auto sdk = std::make_shared<FeedFuzzSdk>();
    // Built once per process and kept between inputs. It comes after dataSdk and sdk because its
    // initialiser uses both.
    static const auto window = [] {
        auto owned = std::make_unique<FeedFuzzDataSdk>();
        dataSdk = owned.get();
        zorb::KOTAN_DataManager::resetSharedInstance(std::move(owned));
        zorb::SetKOTANUIMainSdk(sdk);
        zorb::SetOverlayFactory(&zorb::KOTANUIMainViewController::create);
        auto made = std::make_shared<qf::ui::Window>(qf::ui::MakeRect(0, 0, 320, 480));
        made->setRootViewController(std::make_shared<qf::ui::ViewController>());
        return made;
    }();
    zorb::Value payload;
    // Input that is not JSON ends here, since the steps below need a parsed value.
    if (!zorb::ParseJson(std::string(reinterpret_cast<const char*>(data), size), payload))
        return 0;
    zorb::KOTAN_DataManager& manager = *zorb::KOTAN_DataManager::getSharedInstance();

    // The bytes as the answer to a news request (challenges are made by the
    // same conversion).
    std::vector<zorb::KOTAN_NewsFeed> records;
    const auto lists = Posted("DM_NEWS_UPDATES_RETRIEVED", "fetchNewsUpdates", [&] {
        manager.fetchNewsUpdates();
        // Read after the fetch, because the fetch is what makes Call record the id.
        const int id = dataSdk->ids["SBGetUserFeeds"];
        zorb::SBSetOwnerRequestId(zorb::kSBOwnerSocial, id);
        zorb::SBDispatchEvents(43, id, payload);
    });
    for (const zorb::Value& list : lists)
        for (size_t i = 0; list.IsArray() && i < list.Size(); ++i)
            records.push_back(zorb::KOTAN_NewsFeed::fromValue(*list.At(i)));
    for (const zorb::KOTAN_NewsFeed& record : records) {
        // A record has to equal itself and describe itself with some text, whatever the item held.
        if (!record.isEqual(record) || record.description().empty())
            std::abort();
        // Without an id, a record must not equal even a copy rebuilt from its own value, so two
        // items lacking ids are not taken for the same news.
        if (record.mNewsFeedId.empty() && record.isEqual(zorb::KOTAN_NewsFeed::fromValue(record.toValue())))
            std::abort();
    }

    // The records as the invitations batch's challenges, to the badge's
    // clean-up.
    zorb::ResetOverlayEntries();
    zorb::SetGameWindow(window.get());
    zorb::CheckKOTANUIViewController();
    // The cast relies on the factory installed at set-up, which creates this controller type.
    auto& main = *static_cast<zorb::KOTANUIMainViewController*>(zorb::GetKOTANUIMainViewController());
    zorb::Value challenges = zorb::Value::MakeArray();
    for (const zorb::KOTAN_NewsFeed& record : records)
        challenges.Append(record.toValue());
    zorb::Value info = zorb::Value::MakeDictionary();
    info.Set("fetchNewsChallenges", challenges);
    // The data SDK outlives a single input, so counts left from earlier calls are dropped first.
    dataSdk->counts.clear();
    // Each of the two posted answers gets its own fetch before it, so that the second is not
    // handled as a leftover of the first.
    main.fetchInvites();
    qf::NotificationCenter::defaultCenter().postNotification("DM_NEWS_INVITES_DATA_RETRIEVED", nullptr, info);
    // The raw bytes as the batch's answer too.
    main.fetchInvites();
    qf::NotificationCenter::defaultCenter().postNotification("DM_NEWS_INVITES_DATA_RETRIEVED", nullptr, payload);
    // Covers the counts from both answers, the well-formed one and the raw one.
    for (int count : dataSdk->counts)
        if (count < 0)
            std::abort();
    return 0;
}
