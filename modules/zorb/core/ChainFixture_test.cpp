// Every social chain on the services' answers of the chains' fixture ends
// with its success: the fixture is a conversation the chains understand.
#include "zorb/core/FlatRequests.h"
#include "zorb/core/RequestBookkeeping.h"

#include "SocialChainTesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace chain_fixture_test {

using zorb::Value;

// Starts each kind of social chain from a table against the recorded answers, and checks that its
// caller gets exactly the expected success event with the expected key in its data. Rows hold
// functions, so no chain starts while the table is built; RunChain starts it once that row's
// harness, signed-in user and cached friend are in place.
TEST(CRFixtures, EveryChainSucceedsOnTheFixturesAnswers)
{
    struct Row {
        const char* name;
        // Returns the id of the request it starts, under which the outcome is later looked up.
        std::function<int()> start;
        int event;
        const char* key;
    };
    const Value none;
    const std::vector<Row> rows = {
        {"friends' news feed", [] { return zorb::GetUserFeeds("", "", true, -1, 20, std::nullopt); }, 43, "feeds"},
        {"challenges of a user", [] { return zorb::GetChallenges("5001", true, 0, 10, std::nullopt); }, 160, "feeds"},
        {"post a story", [none] { return zorb::PostStory("5001", "velora_info", "t", none, "l", "", ""); }, 46,
         "newsFeedId"},
        {"delete a story", [] { return zorb::DeleteStory("9"); }, 48, "resultCode"},
        {"invite, unblocking once", [none] { return zorb::InviteFriend("1001", 1, "t", none, none); }, 101,
         "resultCode"},
        {"accept", [none] { return zorb::AcceptInvite("1002", "t", none, none); }, 208, "resultCode"},
        {"remove a friend", [] { return zorb::DeleteFriend("1001"); }, 212, "resultCode"},
        {"sent invitations", [] { return zorb::GetPendingSentInvites(); }, 174, "invitations"},
        {"received invitations", [] { return zorb::GetPendingReceivedInvites(); }, 176, "invitations"},
        {"a profile", [] { return zorb::GetUserProfile("1001"); }, 250, "userInfo"},
        {"a profile's visibility", [] { return zorb::CheckProfileVisibility("1001"); }, 264, "userInfo"},
        {"the privacy setting", [] { return zorb::GetProfilePrivacy(); }, 184, "privacySetting"},
        {"a report", [] { return zorb::ReportUser("1001", 2, "rude"); }, 248, "userMessage"},
        {"app users", [] { return zorb::IsAppUser({"5001"}); }, 107, "userInfo"},
        {"back-end ids", [] { return zorb::GetRuckusIds({"5001"}); }, 105, "idPairs"},
        {"avatars", [] { return zorb::GetAvatarsByUserIds({"1001"}); }, 109, "userInfo"},
        {"user infos", [] { return zorb::GetUserInfo({"1001", "1002"}, {}); }, 171, "userInfo"},
        {"the friend names", [] { return zorb::GetFriendListWithVeloraInfo(); }, 304, "friendList"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new harness for each row keeps one chain's cached users and events from helping or
        // spoiling the next.
        zt::ZorbChainHarness chains;
        ASSERT_TRUE(zt::LoadChainFixture(chains, ZT_ZORB_CHAINS_FIXTURE));
        chains.social.loggedIn = true;
        zorb::SocialUser own;
        own.nodusId = "100";
        own.vnmobileUserId = "1000";
        chains.social.currentUser = own;
        // Ties the two ids of one user together, since some rows name a user as 1001 and others as
        // 5001.
        chains.social.users["1001"].vnmobileUserId = "5001";
        zorb::SetAcceptFriendNewsFeedPostEnabled(true);
        int requestId = -1;
        // Comparing the whole list means a second event or an error beside the success fails the
        // row too, not only a missing one.
        EXPECT_EQ(zt::RunChain(chains, row.start, &requestId), std::vector<int>{row.event});
        // Only the presence of the key is checked, not its value; a null result here would mean
        // the success came without its payload.
        EXPECT_NE(zt::DataUnder(chains, requestId).Find(row.key), nullptr) << row.key;
    }
}

} // namespace chain_fixture_test
