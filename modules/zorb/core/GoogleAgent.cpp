#include "zorb/core/GoogleAgent.h"

#include "zorb/core/FlatRequests.h"

namespace zorb {

void GoogleAgent::getContacts(const std::string& accountName, const std::string& password)
{
    if (!m_Delegate)
        return;
    if (accountName.empty() || password.empty()) {
        m_Delegate->contactsFetchedError(
            CreateStandardErrorDictionary({}, {}, {}, "An account name and a password are needed."));
        return;
    }
    // The social module fills in the fetch; until then there is no contacts
    // service, and the caller hears so rather than waiting for ever.
    m_Delegate->contactsFetchedError(CreateStandardErrorDictionary({}, {}, {}, "No contacts service."));
}

} // namespace zorb
