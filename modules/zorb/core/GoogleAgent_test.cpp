// A contacts fetch always ends at the delegate: without credentials, and
// while no contacts service exists, with the error.
#include "zorb/core/GoogleAgent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct CountingDelegate : zorb::IGoogleAgentDelegate {
    int fetched = 0;
    std::vector<std::string> errors;
    void contactsFetched(const zorb::Value&) override { ++fetched; }
    void contactsFetchedError(const zorb::Value& error) override { errors.push_back(error.TextOf("errorReason")); }
};

TEST(GoogleAgent, EveryFetchReachesTheDelegate)
{
    struct Case {
        const char* account;
        const char* password;
        const char* reason;
    };
    const Case cases[] = {
        {"", "pw", "An account name and a password are needed."},
        {"me@example.org", "", "An account name and a password are needed."},
        {"me@example.org", "pw", "No contacts service."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.account) + " / " + c.password);
        CountingDelegate delegate;
        zorb::GoogleAgent agent;
        agent.init()->setDelegate(&delegate);

        agent.getContacts(c.account, c.password);

        EXPECT_EQ(delegate.fetched, 0);
        EXPECT_EQ(delegate.errors, std::vector<std::string>{c.reason});
    }
    // Without a delegate there is nobody to tell, and nothing breaks.
    zorb::GoogleAgent().getContacts("", "");
}

} // namespace
