// Fetches the contacts of the player's mail account for friend invitations
// and hands them, or the error, to its delegate. The social module makes the
// agent; the core only asks it for a fetch.
#pragma once

#include "zorb/core/GoogleUser.h"

#include <string>
#include <vector>

namespace zorb {

class IGoogleAgentDelegate {
public:
    virtual ~IGoogleAgentDelegate() = default;
    virtual void contactsFetched(const std::vector<GoogleUser>& contacts) = 0;
    virtual void contactsFetchedError() = 0;
};

class IGoogleAgent {
public:
    virtual ~IGoogleAgent() = default;
    virtual void setDelegate(IGoogleAgentDelegate* delegate) = 0;
    // Without an account name or password the delegate hears the error at
    // once. The credentials serve this one fetch and are kept nowhere.
    virtual void getContacts(const std::string& accountName, const std::string& password) = 0;
};

} // namespace zorb
