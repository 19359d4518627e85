#include "qf/NotificationCenter.h"

#include <algorithm>

namespace qf {

NotificationCenter& NotificationCenter::defaultCenter()
{
    // Never destroyed: observers that live in other statics (the social
    // overlay's controller) take themselves out while the process ends.
    static auto* s_Center = new NotificationCenter;
    return *s_Center;
}

NotificationCenter::Token NotificationCenter::addObserver(const std::string& name, Observer observer)
{
    const Token token = m_NextToken++;
    m_ByName[name].push_back(Entry{token, std::move(observer)});
    m_Names.emplace(token, name);
    return token;
}

void NotificationCenter::removeObserver(Token token)
{
    auto named = m_Names.find(token);
    if (named == m_Names.end())
        return;
    auto list = m_ByName.find(named->second);
    m_Names.erase(named);
    if (list == m_ByName.end())
        return;
    std::vector<Entry>& entries = list->second;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [token](const Entry& entry) { return entry.token == token; }),
                  entries.end());
    if (entries.empty())
        m_ByName.erase(list);
}

void NotificationCenter::postNotification(const std::string& name, const void* object, std::any userInfo)
{
    auto list = m_ByName.find(name);
    if (list == m_ByName.end())
        return;
    const Notification notification{name, object, std::move(userInfo)};
    // Observers may change the lists while they run: walk the tokens of the
    // post's start and call each one that is still subscribed.
    std::vector<Token> tokens;
    tokens.reserve(list->second.size());
    for (const Entry& entry : list->second)
        tokens.push_back(entry.token);
    for (Token token : tokens) {
        auto current = m_ByName.find(name);
        if (current == m_ByName.end())
            return;
        const std::vector<Entry>& entries = current->second;
        auto found = std::find_if(entries.begin(), entries.end(),
                                  [token](const Entry& entry) { return entry.token == token; });
        if (found == entries.end())
            continue;
        // A copy: the observer may remove itself while it runs.
        Observer observer = found->observer;
        observer(notification);
    }
}

size_t NotificationCenter::observerCount(const std::string& name) const
{
    auto list = m_ByName.find(name);
    return list == m_ByName.end() ? 0 : list->second.size();
}

} // namespace qf
