// Fetches the contacts of the player's mail account from the contacts-feed
// service (the property "ContactsFeedURL"): the default user's feed in the
// "thin" projection, at most 2000 entries, the account name and password sent
// as HTTP basic credentials for this one fetch and kept nowhere. A next link
// is followed only on the feed's own scheme, host and port, so the
// credentials never go to a host the feed names. The fetch runs on a thread
// of its own; the delegate hears the outcome on the main thread.
#pragma once

#include "zorb/core/GoogleUser.h"
#include "zorb/core/IGoogleAgent.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorb {

class GoogleAgent : public IGoogleAgent {
public:
    static constexpr size_t kMaxResults = 2000;
    static constexpr const char* kProjection = "thin";

    // The feed's base address: the property "ContactsFeedURL" unless given.
    explicit GoogleAgent(std::optional<std::string> feedBaseURL = std::nullopt);
    // A fetch still running reports to nobody.
    ~GoogleAgent() override;
    GoogleAgent(const GoogleAgent&) = delete;
    GoogleAgent& operator=(const GoogleAgent&) = delete;

    GoogleAgent* init() { return this; }
    void setDelegate(IGoogleAgentDelegate* delegate) override { m_Delegate = delegate; }
    void getContacts(const std::string& accountName, const std::string& password) override;

    // The feed's address for a base address ("ContactsFeedURL").
    static std::string FeedURL(const std::string& baseURL);

    // One page of the feed: its entries as records and its next link.
    struct Page {
        bool m_Parsed = false;
        std::vector<GoogleUser> m_Contacts;
        std::optional<std::string> m_Next;
    };
    // Any bytes; what is not a feed has no entries. At most `limit` entries.
    static Page ParseFeed(std::string_view body, size_t limit = kMaxResults);
    // Whether `next` has the scheme, host and port of `feed` (the default
    // port of the scheme when none is written).
    static bool IsSameOrigin(const std::string& feed, const std::string& next);
    // Whether the credentials may go to the address: https, or http to this
    // machine's loopback address.
    static bool IsSendableURL(const std::string& url);

    // The completion of a fetch (null: it failed).
    void contactsFetched(const std::optional<std::vector<GoogleUser>>& contacts);

private:
    struct Alive;
    IGoogleAgentDelegate* m_Delegate = nullptr;
    std::optional<std::string> m_FeedBaseURL;
    std::shared_ptr<Alive> m_Alive;
};

} // namespace zorb
