#include "qf/NotificationCenter.h"

#include <algorithm>

namespace qf {

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter s_Center;
    return s_Center;
}

NotificationCenter::Token NotificationCenter::addObserver(const std::string& name, Observer observer)
{
    const Token token = m_NextToken++;
    m_Entries.push_back(Entry{token, name, std::move(observer)});
    return token;
}

void NotificationCenter::removeObserver(Token token)
{
    m_Entries.erase(std::remove_if(m_Entries.begin(), m_Entries.end(),
                                   [token](const Entry& entry) { return entry.token == token; }),
                    m_Entries.end());
}

void NotificationCenter::postNotification(const std::string& name, const void* object, std::any userInfo)
{
    const Notification notification{name, object, std::move(userInfo)};
    // Observers may change the list while they run: walk the tokens of the
    // post's start and call each one that is still subscribed.
    std::vector<Token> tokens;
    for (const Entry& entry : m_Entries)
        if (entry.name == name)
            tokens.push_back(entry.token);
    for (Token token : tokens) {
        auto found = std::find_if(m_Entries.begin(), m_Entries.end(),
                                  [token](const Entry& entry) { return entry.token == token; });
        if (found == m_Entries.end())
            continue;
        // A copy: the observer may remove itself while it runs.
        Observer observer = found->observer;
        observer(notification);
    }
}

size_t NotificationCenter::observerCount(const std::string& name) const
{
    return static_cast<size_t>(
        std::count_if(m_Entries.begin(), m_Entries.end(), [&name](const Entry& entry) { return entry.name == name; }));
}

} // namespace qf
