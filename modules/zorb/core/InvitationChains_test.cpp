// The invitation and friendship chains as tables: the module's scripted
// answers → the module calls made, the outcome, what the game heard and
// which follow-up requests (push notification, story) reached the core.
#include "zorb/core/InvitationChains.h"

#include "zorb/core/CoreStates.h"
#include "zorb/core/FlatRequests.h"
#include "zorb/core/RequestBookkeeping.h"

#include "SocialChainTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace invitation_test {

using zorb::Value;
using Answer = zt::FakeZorbSocial::Answer;
using Answers = std::map<std::string, std::deque<Answer>>;
using zt::TextsValue;

// These two numbers are the request states under which the fake wire keeps its scripted answers;
// Sent() looks for the same numbers among what was sent, so both uses must stay in step.
constexpr int kPushState = zorb::MTX_STATE_POST_PUSH_NOTIFICATION;
constexpr int kPostStoryState = 15;

// The second argument lands in vnmobileUserId, a different id from nodusId. The fixtures give the
// two ids different values, such as "100" and "1000", so a chain that mixes them up fails the
// story check.
zorb::SocialUser User(const char* nodusId, const char* confluoId, const char* displayname)
{
    zorb::SocialUser user;
    user.nodusId = nodusId;
    user.vnmobileUserId = confluoId;
    user.displayname = displayname;
    return user;
}

// The answer has the shape the chains expect with event 171: a dictionary whose "userInfo" is a
// list, even for a single user.
Value UserInfoOf(const zorb::SocialUser& user)
{
    Value list = Value::MakeArray();
    list.Append(TextsValue({{"nodusId", user.nodusId.c_str()},
                            {"vnmobileUserId", user.vnmobileUserId.c_str()},
                            {"displayname", user.displayname.c_str()}}));
    Value answer = Value::MakeDictionary();
    answer.Set("userInfo", std::move(list));
    return answer;
}

// "blockedByOther" tells whether the friend blocks the player. The opposite case, the player
// blocking the friend, does not show here but as error code 22011 on the invitation itself.
Value Blocked(bool blocked)
{
    Value answer = Value::MakeDictionary();
    answer.Set("blockedByOther", Value::MakeBool(blocked));
    return answer;
}

// A logged-in player ("100"), a cached friend ("5", device id "55"), and a
// core that answers the push notification and the story.
struct Invitations {
    // The harness holds the scripted answers, the recorded calls and the sent events, so a test
    // that needs a clean record builds a new Invitations.
    zt::ZorbChainHarness chains;
    const zorb::SocialUser friendUser = User("5", "55", "Fr");

    Invitations()
    {
        chains.social.loggedIn = true;
        chains.social.currentUser = User("100", "1000", "Me");
        // currentUser is dereferenced here, so it must be assigned first. The player is also put
        // in the user cache, next to the friend.
        chains.social.users["100"] = *chains.social.currentUser;
        chains.social.users["5"] = friendUser;
        // Both follow-up requests are scripted to succeed. Whether one was sent is read from the
        // wire's record and not from these answers.
        chains.core.wire.answers[kPushState] = {zorb::Event_SendPushNotificationDone, Value::MakeDictionary()};
        chains.core.wire.answers[kPostStoryState] = {zorb::Event_PostStoryDone, Value::MakeDictionary()};
    }
    // The game's events, as their numbers.
    std::vector<int> GameEvents() const
    {
        std::vector<int> events;
        for (const auto& event : chains.core.sink.events)
            if (event.route == 'g')
                events.push_back(event.event);
        return events;
    }
    // Gives the data of the first game event with this number, or null when there was none. The
    // pointer refers to the sink's own record, so read it before more events are recorded.
    const Value* GameData(int event) const
    {
        for (const auto& sent : chains.core.sink.events)
            if (sent.route == 'g' && sent.event == event)
                return &sent.data;
        return nullptr;
    }
    bool Sent(int state) const
    {
        // The states are held in a local so that both iterators passed to std::find belong to the
        // same vector.
        std::vector<int> states = chains.core.wire.SentStates();
        return std::find(states.begin(), states.end(), state) != states.end();
    }
};

// The answers are queued by module call name, and repeated calls to one name take them in order.
// The calls must match exactly, order included. errorCode is compared in the rows that do not end
// in 101, and notified tells whether the push request reached the wire.
struct InviteRow {
    const char* name;
    const char* templateLabel;
    Answers answers;
    std::vector<std::string> calls;
    int event;
    const char* errorCode;
    bool notified;
};

// An invitation counts as done once the server accepts it: a failed user info or blocked status
// costs the notification but leaves the outcome at 101. GetUserInfo is called even where no
// notification follows, so the calls alone cannot show whether one was sent and the wire is
// checked as well.
TEST(CRInvite, InvitesUnblockingOnceAndNotifiesAFriendWhoDoesNotBlock)
{
    // This code makes the chain unblock the friend and invite again. Any other refusal, such as
    // the "500" below, ends the chain at once with 102.
    const Value blockedCode = TextsValue({{"errorCode", "22011"}});
    const Value refused = TextsValue({{"errorCode", "500"}});
    const zorb::SocialUser friendUser = User("5", "55", "Fr");
    const Answer infoOk{171, UserInfoOf(friendUser)};
    // GetBlockedStatus comes second in each row, ahead of any unblocking, because its track runs
    // beside the invitation. The "still blocked" row queues more answers than the chain may use:
    // 102, 218 and 102 are taken, while the second 218 and the final 101 stay in the queue. A
    // chain that unblocked twice would reach that 101 and fail the row. When unblocking itself
    // fails with 219, the chain still ends in 102, carrying the unblock answer's code "500".
    const std::vector<InviteRow> rows = {
        {"invited and notified", "t",
         {{"InviteFriend", {{101, Value::MakeDictionary()}}},
          {"GetBlockedStatus", {{302, Blocked(false)}}},
          {"GetUserInfo", {infoOk}}},
         {"InviteFriend(5,mobile)", "GetBlockedStatus(5)", "GetUserInfo(5;)"}, 101, "", true},
        {"blocked by the player: unblocked, invited again", "t",
         {{"InviteFriend", {{102, blockedCode}, {101, Value::MakeDictionary()}}},
          {"UnblockUser", {{218, Value::MakeDictionary()}}},
          {"GetBlockedStatus", {{302, Blocked(false)}}},
          {"GetUserInfo", {infoOk}}},
         {"InviteFriend(5,mobile)", "GetBlockedStatus(5)", "UnblockUser(5)", "InviteFriend(5,mobile)",
          "GetUserInfo(5;)"},
         101, "", true},
        {"still blocked after unblocking: the server's answer, no second loop", "t",
         {{"InviteFriend", {{102, blockedCode}, {102, blockedCode}, {101, Value::MakeDictionary()}}},
          {"UnblockUser", {{218, Value::MakeDictionary()}, {218, Value::MakeDictionary()}}},
          {"GetBlockedStatus", {{302, Blocked(false)}}}},
         {"InviteFriend(5,mobile)", "GetBlockedStatus(5)", "UnblockUser(5)", "InviteFriend(5,mobile)"}, 102,
         "22011", false},
        {"the friend blocks the player: invited, not notified", "t",
         {{"InviteFriend", {{101, Value::MakeDictionary()}}},
          {"GetBlockedStatus", {{302, Blocked(true)}}},
          {"GetUserInfo", {infoOk}}},
         {"InviteFriend(5,mobile)", "GetBlockedStatus(5)", "GetUserInfo(5;)"}, 101, "", false},
        {"no template: no notification", "",
         {{"InviteFriend", {{101, Value::MakeDictionary()}}},
          {"GetBlockedStatus", {{302, Blocked(false)}}},
          {"GetUserInfo", {infoOk}}},
         {"InviteFriend(5,mobile)", "GetBlockedStatus(5)", "GetUserInfo(5;)"}, 101, "", false},
        {"the friend's info fails: invited, not notified", "t",
         {{"InviteFriend", {{101, Value::MakeDictionary()}}},
          {"GetBlockedStatus", {{302, Blocked(false)}}},
          {"GetUserInfo", {{170, refused}}}},
         {"InviteFriend(5,mobile)", "GetBlockedStatus(5)", "GetUserInfo(5;)"}, 101, "", false},
        {"the blocked status fails: invited, not notified", "t",
         {{"InviteFriend", {{101, Value::MakeDictionary()}}},
          {"GetBlockedStatus", {{303, refused}}},
          {"GetUserInfo", {infoOk}}},
         {"InviteFriend(5,mobile)", "GetBlockedStatus(5)", "GetUserInfo(5;)"}, 101, "", false},
        {"the invitation is refused", "t",
         {{"InviteFriend", {{102, refused}}}, {"GetBlockedStatus", {{302, Blocked(false)}}}},
         {"InviteFriend(5,mobile)", "GetBlockedStatus(5)"}, 102, "500", false},
        {"the unblock fails: its answer", "t",
         {{"InviteFriend", {{102, blockedCode}}},
          {"UnblockUser", {{219, refused}}},
          {"GetBlockedStatus", {{302, Blocked(false)}}}},
         {"InviteFriend(5,mobile)", "GetBlockedStatus(5)", "UnblockUser(5)"}, 102, "500", false},
    };
    for (const InviteRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A new fixture for each row keeps leftover answers, calls and sent events of one row out
        // of the next.
        Invitations invitations;
        zt::ZorbChainHarness& chains = invitations.chains;
        chains.social.answers = row.answers;
        // The friend's info answer holds a fresh record; the cache's has no persona.
        const Value none;
        const std::string label = row.templateLabel;
        // RunChain fills this in with the id the request was given; the error data is looked up
        // under it below.
        int requestId = -1;
        EXPECT_EQ(zt::RunChain(
                      chains, [&] { return zorb::InviteFriend("5", zorb::FriendSource_Mobile, label, none, none); },
                      &requestId),
                  std::vector<int>{row.event});
        EXPECT_EQ(chains.social.calls, row.calls);
        EXPECT_EQ(invitations.Sent(kPushState), row.notified);
        // The game hears 137 exactly once for a successful invitation, whether or not the
        // notification went out, and nothing for a failed one.
        EXPECT_EQ(invitations.GameEvents(), row.event == 101 ? std::vector<int>{137} : std::vector<int>{});
        if (row.event == 101) {
            EXPECT_EQ(invitations.GameData(137)->TextOf("nodusId"), "5");
        } else {
            // The caller gets the server's own code. After a failed unblock that is the unblock
            // answer's code and not the 22011 that led to it.
            EXPECT_EQ(zt::DataUnder(chains, requestId).TextOf("errorCode"), row.errorCode);
        }
    }
}

// Covers the order the table cannot produce, where the main track finishes first and has to wait
// in state 10 for the other one.
TEST(CRInvite, ABlockedStatusAfterTheUserInfoSendsTheNotificationThenEnds)
{
    Invitations invitations;
    zt::ZorbChainHarness& chains = invitations.chains;
    chains.social.answers["InviteFriend"] = {{101, Value::MakeDictionary()}};
    chains.social.answers["GetUserInfo"] = {{171, UserInfoOf(invitations.friendUser)}};
    // The blocked status is answered by hand, late.
    chains.social.refused["GetBlockedStatus"] = 777;
    // The chain is built by hand instead of through zorb::InviteFriend so that its m_state can be
    // watched. Its own request id is 900, with 101 and 102 as its done and error events.
    auto invite = std::make_unique<zorb::CRInviteFriend>();
    invite->initWithFriendNodusId("5", zorb::FriendSource_Facebook, "t", Value(), Value());
    // Ownership moves into the harness here, so the returned reference is the way left to reach
    // the chain.
    zorb::CRInviteFriend& chain = chains.Start(std::move(invite), 900, 101, 102);
    // An assertion that stops the test, since the checks below mean nothing unless the main track
    // is really waiting. Neither the notification nor the final event may be out yet, because both
    // depend on the blocked status.
    ASSERT_TRUE(chains.RunUntil([&] { return chain.m_state == 10; }));
    EXPECT_FALSE(invitations.Sent(kPushState));
    EXPECT_TRUE(zt::EventsUnder(chains, 900).empty());

    // The id must be the 777 handed out above, as the chain matches the answer to its
    // blocked-status track by it. The friend does not block the player, so the notification may go
    // out before the chain ends.
    zorb::MTX_Events_Send_By_CRManager(zorb::Event_GetBlockedStatusDone, 777, Blocked(false), false);

    EXPECT_TRUE(chains.RunUntilChainsEnd());
    EXPECT_EQ(zt::EventsUnder(chains, 900), std::vector<int>{101});
    EXPECT_TRUE(invitations.Sent(kPushState));
    EXPECT_EQ(invitations.GameEvents(), std::vector<int>{137});
}

// The refusal with 102 ends the chain while the blocked status is still open, so its answer
// arrives with no chain waiting for it.
TEST(CRInvite, ABlockedStatusStillAwaitedAtTheEndIsSwallowed)
{
    Invitations invitations;
    zt::ZorbChainHarness& chains = invitations.chains;
    chains.social.answers["InviteFriend"] = {{102, TextsValue({{"errorCode", "500"}})}};
    chains.social.refused["GetBlockedStatus"] = 777;
    int requestId = -1;
    EXPECT_EQ(zt::RunChain(chains, [] { return zorb::InviteFriend("5", 1, "t", Value(), Value()); }, &requestId),
              std::vector<int>{102});
    // Sent only after the chain has reported its outcome. The answer to this internal request must
    // not surface as an event under 777, an id the caller never asked for.
    zorb::MTX_Events_Send_By_CRManager(zorb::Event_GetBlockedStatusDone, 777, Blocked(false), false);
    EXPECT_TRUE(chains.RunUntilChainsEnd());
    EXPECT_TRUE(zt::EventsUnder(chains, 777).empty());
}

// templateLabel governs the push notification and announce governs the story; an empty label means
// no notification.
struct AcceptRow {
    const char* name;
    const char* templateLabel;
    bool announce;
    Answers answers;
    std::vector<std::string> calls;
    int event;
    bool notified;
    bool storyPosted;
};

TEST(CRInvite, AnAcceptanceIsAnnouncedBestEffort)
{
    const zorb::SocialUser inviter = User("5", "55", "Fr");
    // The avatar answer is a list with one entry per user, each holding the user's id and a nested
    // "avatar". avatarId is a number here, while the other fields are text.
    Value ownAvatar = Value::MakeArray();
    {
        Value avatar = TextsValue({{"imageUrl", "pic"}});
        avatar.SetNumber("avatarId", 4);
        Value entry = TextsValue({{"nodusId", "100"}});
        entry.Set("avatar", std::move(avatar));
        ownAvatar.Append(std::move(entry));
    }
    Value avatars = Value::MakeDictionary();
    avatars.Set("userAvatars", ownAvatar);
    const Value refused = TextsValue({{"errorCode", "500"}});
    // With neither a template nor an announcement the chain stops after AcceptInvite. Otherwise it
    // fetches the inviter's info, and the player's own avatar only for the story. Once the server
    // has accepted, later failures keep the outcome at 208: if the inviter's info fails, the
    // avatar is not even asked for and both follow-ups are dropped; if the avatar fails, there is
    // no story.
    const std::vector<AcceptRow> rows = {
        {"no template, no announcement: only the accept", "", false,
         {{"AcceptInvite", {{208, Value::MakeDictionary()}}}}, {"AcceptInvite(5)"}, 208, false, false},
        {"template and announcement: notified and the story posted", "t", true,
         {{"AcceptInvite", {{208, Value::MakeDictionary()}}},
          {"GetUserInfo", {{171, UserInfoOf(inviter)}}},
          {"GetAvatarsByUserIds", {{109, avatars}}}},
         {"AcceptInvite(5)", "GetUserInfo(5;)", "GetAvatarsByUserIds(100)"}, 208, true, true},
        {"announcement only", "", true,
         {{"AcceptInvite", {{208, Value::MakeDictionary()}}},
          {"GetUserInfo", {{171, UserInfoOf(inviter)}}},
          {"GetAvatarsByUserIds", {{109, avatars}}}},
         {"AcceptInvite(5)", "GetUserInfo(5;)", "GetAvatarsByUserIds(100)"}, 208, false, true},
        {"the inviter's info fails: accepted all the same", "t", true,
         {{"AcceptInvite", {{208, Value::MakeDictionary()}}}, {"GetUserInfo", {{170, refused}}}},
         {"AcceptInvite(5)", "GetUserInfo(5;)"}, 208, false, false},
        {"the own avatar fails: accepted, no story", "", true,
         {{"AcceptInvite", {{208, Value::MakeDictionary()}}},
          {"GetUserInfo", {{171, UserInfoOf(inviter)}}},
          {"GetAvatarsByUserIds", {{110, refused}}}},
         {"AcceptInvite(5)", "GetUserInfo(5;)", "GetAvatarsByUserIds(100)"}, 208, false, false},
        {"the acceptance is refused", "t", true, {{"AcceptInvite", {{209, refused}}}}, {"AcceptInvite(5)"}, 209,
         false, false},
    };
    for (const AcceptRow& row : rows) {
        SCOPED_TRACE(row.name);
        Invitations invitations;
        zt::ZorbChainHarness& chains = invitations.chains;
        // The switch is set through a free function and not through the harness, so each row sets
        // it, on or off, and does not depend on the row before.
        zorb::SetAcceptFriendNewsFeedPostEnabled(row.announce);
        chains.social.answers = row.answers;
        const std::string label = row.templateLabel;
        int requestId = -1;
        EXPECT_EQ(zt::RunChain(chains, [&] { return zorb::AcceptInvite("5", label, Value(), Value()); }, &requestId),
                  std::vector<int>{row.event});
        EXPECT_EQ(chains.social.calls, row.calls);
        EXPECT_EQ(invitations.Sent(kPushState), row.notified);
        EXPECT_EQ(invitations.Sent(kPostStoryState), row.storyPosted);
        if (row.storyPosted) {
            // The story's text is read back from the global request parameters and searched piece
            // by piece, so the order of its fields does not matter. "Fr" is the inviter and "Me"
            // the player; the owner is the player's vnmobileUserId "1000", not the nodusId "100".
            const std::string story = zorb::GetGlobalRequestParams().TextOf("params");
            for (const char* part : {"\"velora_news_friendaccept\"", "\"value\":\"Fr\"", "\"value\":\"Me\"",
                                     "\"imageUrl\":\"pic\"", "\"owner\":\"1000\"", "vnvelora://friends/myfriends"})
                EXPECT_NE(story.find(part), std::string::npos) << part << " in " << story;
        }
        const bool accepted = row.event == 208;
        EXPECT_EQ(invitations.GameEvents(), accepted ? std::vector<int>{138} : std::vector<int>{});
        // A successful acceptance clears the cached received invitations once, as that list would
        // still hold the accepted one. A refusal leaves the cache alone.
        EXPECT_EQ(chains.social.receivedInviteClears, accepted ? 1 : 0);
    }
}

// Event 37, which the invitation lists pass on as a server failure, is turned into 213 here, so
// the caller sees just two outcomes.
TEST(CRInvite, ARemovedFriendIsForgottenAndTheGameGetsTheirRecord)
{
    for (int answer : {212, 213, 37}) {
        SCOPED_TRACE(answer);
        Invitations invitations;
        zt::ZorbChainHarness& chains = invitations.chains;
        chains.social.SetFriendIds({"5"});
        // The same payload goes with all three events, so the outcome has to follow from the event
        // number and not from "resultCode".
        chains.social.answers["DeleteFriend"] = {{answer, TextsValue({{"resultCode", "0"}})}};
        const bool removed = answer == 212;
        EXPECT_EQ(zt::RunChain(chains, [] { return zorb::DeleteFriend("5"); }),
                  std::vector<int>{removed ? 212 : 213});
        EXPECT_EQ(chains.social.friendIdClears, removed ? 1 : 0);
        EXPECT_EQ(invitations.GameEvents(), removed ? std::vector<int>{139} : std::vector<int>{});
        if (removed) {
            // The server's answer carries no name, so "Fr" can only come from the record cached
            // for user "5".
            EXPECT_EQ(invitations.GameData(139)->TextOf("displayname"), "Fr");
        }
    }
}

// Renders each invitation as id=name in list order, so one comparison covers both the users and
// the sorting. A user without a name gives "7=", and results without an "invitations" list, as
// after a failure, give an empty vector.
std::vector<std::string> InviteIds(const Value& results)
{
    std::vector<std::string> ids;
    if (const Value* list = results.Find("invitations"))
        for (const Value& invite : list->Elements())
            if (const Value* user = invite.Find("user"))
                ids.push_back(user->TextOf("nodusId") + "=" + user->TextOf("displayname"));
    return ids;
}

// received picks both the request made and the store that is checked afterwards. invitations holds
// InviteIds strings in the expected order.
struct ListRow {
    const char* name;
    bool received;
    Answers answers;
    int event;
    std::vector<std::string> invitations;
    const char* errorCode;
};

// Sorting ignores case: the empty name of "7" comes first, then "ann", then "Bob". A plain byte
// comparison would put "Bob" before "ann", since capitals have the lower codes.
TEST(CRInvite, PendingInvitationsComeWithTheirUsersSortedByName)
{
    Value sent = Value::MakeDictionary();
    // The list is stored first and then filled through the pointer that Find returns, so the
    // appended entries end up inside the answer.
    sent.Set("invitations", Value::MakeArray());
    sent.Find("invitations")->Append(Value::MakeText("5"));
    sent.Find("invitations")->Append(Value::MakeText("6"));
    sent.Find("invitations")->Append(Value::MakeText("7"));
    // The two directions differ in shape: sent invitations arrive as bare id texts, received ones
    // as dictionaries with a "userId".
    Value received = Value::MakeDictionary();
    received.Set("invitations", Value::MakeArray());
    received.Find("invitations")->Append(TextsValue({{"userId", "6"}}));
    // The infos come in another order than the invitations, leave out "7" and include "5", which
    // the received list does not have. The chain must match them by id and must not add a user who
    // has no invitation.
    Value infos = Value::MakeDictionary();
    infos.Set("userInfo", Value::MakeArray());
    infos.Find("userInfo")->Append(TextsValue({{"nodusId", "6"}, {"displayname", "ann"}}));
    infos.Find("userInfo")->Append(TextsValue({{"nodusId", "5"}, {"displayname", "Bob"}}));
    // The server reports its code as "resultCode"; the chain's formatted error gives the same "9"
    // under "errorCode".
    const Value refused = TextsValue({{"resultCode", "9"}});
    // Just the refused list itself keeps its code. When the users' infos fail, the chain answers
    // with 37 and the "9" of that refusal is not passed on.
    const std::vector<ListRow> rows = {
        // "7" gets no info: still listed, with the record the module built.
        {"sent, sorted by display name", false,
         {{"GetPendingSentInvites", {{174, sent}}}, {"GetUserInfo", {{171, infos}}}}, 174,
         {"7=", "6=ann", "5=Bob"}, ""},
        {"received", true, {{"GetPendingReceivedInvites", {{176, received}}}, {"GetUserInfo", {{171, infos}}}}, 176,
         {"6=ann"}, ""},
        {"refused: the formatted error", false, {{"GetPendingSentInvites", {{175, refused}}}}, 175, {}, "9"},
        {"server failure", true, {{"GetPendingReceivedInvites", {{37, Value()}}}}, 37, {}, ""},
        {"the users' infos fail: a server failure", true,
         {{"GetPendingReceivedInvites", {{176, received}}}, {"GetUserInfo", {{170, refused}}}}, 37, {}, ""},
    };
    for (const ListRow& row : rows) {
        SCOPED_TRACE(row.name);
        // No current user or cached friend is set up here, so the names can come only from the
        // scripted infos.
        zt::ZorbChainHarness chains;
        chains.social.loggedIn = true;
        chains.social.answers = row.answers;
        int requestId = -1;
        const bool receivedList = row.received;
        EXPECT_EQ(zt::RunChain(
                      chains,
                      [&] { return receivedList ? zorb::GetPendingReceivedInvites() : zorb::GetPendingSentInvites(); },
                      &requestId),
                  std::vector<int>{row.event});
        Value data = zt::DataUnder(chains, requestId);
        EXPECT_EQ(InviteIds(data), row.invitations);
        EXPECT_EQ(data.TextOf("errorCode"), row.errorCode);
        const std::vector<Value>& stored = row.received ? chains.social.receivedInviteBatches
                                                        : chains.social.sentInviteBatches;
        // An empty expected list is taken to mean a failed row, which stores nothing, while a
        // successful one stores a single batch in its own direction. A new row for a successful
        // but empty list would need its own expectation.
        EXPECT_EQ(stored.size(), row.invitations.empty() ? 0u : 1u);
    }
}

// Round 0 asks the server and round 1 is answered from the cache. The clock then moves 121
// seconds, past the limit of 120, so round 2 asks the server again: three rounds, two server
// calls.
TEST(CRInvite, SentInvitesAskedTwiceWithin120SecondsComeFromTheCache)
{
    zt::ZorbChainHarness chains;
    chains.social.loggedIn = true;
    Value sent = Value::MakeDictionary();
    sent.Set("invitations", Value::MakeArray());
    sent.Find("invitations")->Append(Value::MakeText("5"));
    chains.social.answers["GetPendingSentInvites"] = {{174, sent}, {174, sent}};
    Value infos = Value::MakeDictionary();
    infos.Set("userInfo", Value::MakeArray());
    infos.Find("userInfo")->Append(TextsValue({{"nodusId", "5"}, {"displayname", "Bob"}}));
    chains.social.answers["GetUserInfo"] = {{171, infos}, {171, infos}};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Each round has its own request id; a cached list must still arrive as event 174 under
        // the id of the round that asked.
        int requestId = -1;
        EXPECT_EQ(zt::RunChain(chains, [] { return zorb::GetPendingSentInvites(); }, &requestId),
                  std::vector<int>{174});
        EXPECT_EQ(InviteIds(zt::DataUnder(chains, requestId)), std::vector<std::string>{"5=Bob"});
        if (round == 1)
            chains.core.Advance(121);
    }
    // The results look alike in all rounds, so the count of module calls is what shows that the
    // cache answered one of them.
    EXPECT_EQ(std::count(chains.social.calls.begin(), chains.social.calls.end(), "GetPendingSentInvites()"), 2);
}

} // namespace invitation_test
