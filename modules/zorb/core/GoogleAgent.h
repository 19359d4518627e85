// Fetches the contacts of the player's mail account for friend invitations
// and hands them, or the error, to its delegate. The social module fills in
// the fetch itself.
#pragma once

#include "zorb/core/Value.h"

#include <string>

namespace zorb {

class IGoogleAgentDelegate {
public:
    virtual ~IGoogleAgentDelegate() = default;
    virtual void contactsFetched(const Value& contacts) = 0;
    virtual void contactsFetchedError(const Value& error) = 0;
};

class GoogleAgent {
public:
    GoogleAgent* init() { return this; }
    void setDelegate(IGoogleAgentDelegate* delegate) { m_Delegate = delegate; }
    // Without an account name or password the delegate hears the error at
    // once.
    void getContacts(const std::string& accountName, const std::string& password);

private:
    IGoogleAgentDelegate* m_Delegate = nullptr;
};

} // namespace zorb
