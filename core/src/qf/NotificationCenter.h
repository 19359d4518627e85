// The process's default notification centre: observers subscribe to a name,
// and a post calls every observer of that name at once, in the order they
// subscribed, with the poster's object and a user-info value. Main thread
// only; an observer may subscribe, unsubscribe or post from inside a post.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qf {

struct Notification {
    std::string name;
    // Who posted it (compared, never dereferenced by the centre).
    const void* object = nullptr;
    std::any userInfo;
};

class NotificationCenter {
public:
    using Observer = std::function<void(const Notification&)>;
    using Token = uint64_t;

    static NotificationCenter& defaultCenter();

    // A token that removes exactly this subscription.
    Token addObserver(const std::string& name, Observer observer);
    void removeObserver(Token token);
    // Calls the observers of `name` subscribed when the post begins and
    // still subscribed when their turn comes.
    void postNotification(const std::string& name, const void* object, std::any userInfo = {});
    size_t observerCount(const std::string& name) const;

private:
    struct Entry {
        Token token;
        Observer observer;
    };
    // The observers of each name in subscription order, and the name of
    // each token.
    std::map<std::string, std::vector<Entry>, std::less<>> m_ByName;
    std::map<Token, std::string> m_Names;
    Token m_NextToken = 1;
};

} // namespace qf
