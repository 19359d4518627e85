// Observers by name, called in subscription order inside the post, with the
// poster's object and user info; changes made during a post.
#include "qf/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(NotificationCenter, PostsReachTheNamesObserversInOrderWithTheirUserInfo)
{
    qf::NotificationCenter center;
    std::vector<std::string> calls;
    const int poster = 0;
    center.addObserver("A", [&](const qf::Notification& n) {
        EXPECT_EQ(n.object, &poster);
        calls.push_back("first " + std::any_cast<std::string>(n.userInfo));
    });
    center.addObserver("B", [&](const qf::Notification&) { calls.push_back("other name"); });
    center.addObserver("A", [&](const qf::Notification&) { calls.push_back("second"); });
    center.postNotification("A", &poster, std::string("info"));
    EXPECT_EQ(calls, (std::vector<std::string>{"first info", "second"}));
    center.postNotification("nobody", &poster);
    EXPECT_EQ(calls.size(), 2u);
}

TEST(NotificationCenter, ObserversMayChangeTheListDuringAPost)
{
    qf::NotificationCenter center;
    std::vector<std::string> calls;
    qf::NotificationCenter::Token second = 0;
    qf::NotificationCenter::Token first = center.addObserver("A", [&](const qf::Notification&) {
        calls.push_back("first");
        // Removes itself and the next one, adds a late one, and posts again.
        center.removeObserver(first);
        center.removeObserver(second);
        center.addObserver("A", [&](const qf::Notification&) { calls.push_back("late"); });
        center.postNotification("B", nullptr);
    });
    second = center.addObserver("A", [&](const qf::Notification&) { calls.push_back("second"); });
    center.addObserver("B", [&](const qf::Notification&) { calls.push_back("nested"); });
    center.postNotification("A", nullptr);
    // The late observer was not subscribed when the post began.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "nested"}));
    EXPECT_EQ(center.observerCount("A"), 1u);
    center.postNotification("A", nullptr);
    EXPECT_EQ(calls.back(), "late");
}

} // namespace
