// The merged friend list over a real save's cache: deliveries of both
// networks, the look-ups they add to a cloud request and their answers, the
// rebuild by stamps with its telemetry, the resets, and the cache's saved
// form through a save written and read again.
#include "network/social/FriendsHelper.h"

#include "RecordingTelemetry.h"
#include "network/live/LiveOnlineManager.h"
#include "network/nimbox/NB_BinaryBlob_Class.h"
#include "network/nimbox/NimboxRequestBuilder.h"
#include "savegame/SaveGameTestSupport.h"
#include "tests/TestAppEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// An action that only stands running while the friends' requests are built
// and answered.
class StandingAction final : public OnlineAction {
public:
    StandingAction() : OnlineAction(OnlineAction_Type_UpdateLeaderboard, OnlineAction_LoginType_Any) {}
    // Does nothing, so the action stays in the running state StartAction asserts until a test
    // cancels it or a failed answer halts it.
    void Run() override {}
    void Retry() override {}
};

using FBs = std::vector<Ref<facebook::FacebookUser>>;
using GCs = std::vector<Ref<gamecenter::Player>>;

// Installed by default, so that an unknown user is worth a look-up; passing false makes AddFriends
// ignore him unless the cache knows him.
Ref<facebook::FacebookUser> FB(int64_t id, bool installed = true, const wchar_t* name = L"")
{
    Ref<facebook::FacebookUser> user(new facebook::FacebookUser());
    user->m_Id = id;
    user->m_Installed = installed;
    user->m_Name = String(name);
    return user;
}

Ref<gamecenter::Player> GC(const wchar_t* id)
{
    return Ref<gamecenter::Player>(new gamecenter::Player(String(id), String(L"alias ") + id));
}

// Answers a look-up as the service would: one member id per id sent.
template <class Request>
void AnswerLookUp(Request* request, const std::vector<int32_t>& members, int32_t result = nimbox::RequestResult_Success)
{
    // A failed ASSERT leaves only this helper and not the calling test, which goes on with its own
    // checks.
    ASSERT_NE(request, nullptr);
    if (result == nimbox::RequestResult_Success) {
        nimbox::NB_BinaryBlob_Class packed;
        for (int32_t member : members)
            packed.PackInt32(member);
        // The reading blob is built from the packed bytes, so the request unpacks the ids as it
        // would from a received answer. A failed result carries no body at all.
        nimbox::NB_BinaryBlob_Class answer(reinterpret_cast<const char*>(packed.GetData()), packed.GetSize());
        ASSERT_TRUE(request->SetNimboxResponse(answer));
    }
    // Response and result must both be in place before the callback runs, since the callback acts
    // on them.
    request->SetRequestResult(result);
    request->InvokeCallback();
}

// The engine holds the current save, and the manager owns the helper under test, which follows
// that save's cache. Each test gets a new manager, so its stamps start at 1.
class FriendsHelperTest : public test::SaveGameTest {
public:
    void SetUp() override
    {
        test::SaveGameTest::SetUp();
        UseNewSave();
        m_Manager = std::make_unique<LiveOnlineManager>();
        StartAction();
    }
    void TearDown() override
    {
        // Cancelled while the manager still exists, and only if it still has an action: a test may
        // have ended the action itself.
        if (m_Action && m_Manager->GetAction())
            m_Manager->CancelAndInvokeCallback(m_Action.get());
        m_Action = nullptr;
        m_Manager.reset();
        m_Engine.SetSaveGame(nullptr);
        m_Save.reset();
        test::SaveGameTest::TearDown();
    }

    // The helper is not told of the change. It notices the other cache in its next UpdateCache and
    // then drops its deliveries.
    void UseNewSave()
    {
        m_Save = std::make_shared<SaveGame>();
        m_Engine.SetSaveGame(m_Save);
    }
    void StartAction()
    {
        // An action left over from before is cancelled first, so that the manager is free to run
        // the new one.
        if (m_Action && m_Manager->GetAction())
            m_Manager->CancelAndInvokeCallback(m_Action.get());
        m_Action = Ref<OnlineAction>(new StandingAction());
        m_Manager->RunAction(m_Action, {}, OnlineAction_Background);
        ASSERT_EQ(m_Action->GetState(), OnlineAction_State_Running);
    }

    FriendsHelper& Helper() { return m_Manager->GetFriendsHelper(); }
    // Goes through m_Save at each call, so after UseNewSave it gives the new save's cache.
    OnlineFriendCache& Cache() { return *m_Save->GetOnlineFriendCache(); }
    // The cache knows these members already, as a save from an earlier run.
    void KnownFacebook(int64_t facebookId, int32_t member)
    {
        // Nameless and without the game, so a test can tell this record from the fuller one a
        // delivery puts in its place.
        Cache().GetOrCreateFriend(member)->SetFBUser(FB(facebookId, false));
        // Stamp 0 is below that of any delivery, which makes the member known but not listed.
        Cache().UpdateFriend(member, 0);
    }
    void KnownGameCenter(const wchar_t* playerId, int32_t member)
    {
        // Called with a member that KnownFacebook already made, this adds the player to the same
        // friend, who is then known through both networks.
        Cache().GetOrCreateFriend(member)->SetGameCenterPlayer(GC(playerId));
        Cache().UpdateFriend(member, 0);
    }

    // The member ids of the list, sorted (the list's order is the cache's).
    std::vector<int32_t> List()
    {
        std::vector<int32_t> members;
        for (const Ref<OnlineFriend>& onlineFriend : Helper().GetFriendList())
            members.push_back(onlineFriend->GetQtlccId());
        std::sort(members.begin(), members.end());
        return members;
    }
    std::vector<int64_t> PendingFacebook()
    {
        std::vector<int64_t> ids;
        for (const Ref<facebook::FacebookUser>& user : Helper().GetPendingFacebook())
            ids.push_back(user->m_Id);
        return ids;
    }

    // A bulk request built with the friends' sub-requests, and each of them.
    struct Request {
        nimbox::NimboxRequestBuilder m_Builder;
        template <class T>
        T* Find()
        {
            // Gives the first sub-request of the type. Null means that SetFriendsForRequest added
            // none, which the tests read as nothing to send. The builder's bulk request keeps the
            // object, so the Request must live as long as the pointer is used.
            for (const Ref<nimbox::SubRequestBase>& request : m_Builder.GetBulkRequest()->GetSubRequests())
                if (T* typed = dynamic_cast<T*>(request.get()))
                    return typed;
            return nullptr;
        }
        nimbox::LookUpFriendsByFacebookIdRequest* Facebook() { return Find<nimbox::LookUpFriendsByFacebookIdRequest>(); }
        nimbox::LookUpFriendsByGameCenterIdRequest* GameCenter()
        {
            return Find<nimbox::LookUpFriendsByGameCenterIdRequest>();
        }
        nimbox::SetFriendsByQtlccIdRequest* FriendList() { return Find<nimbox::SetFriendsByQtlccIdRequest>(); }
    };
    std::unique_ptr<Request> BuildRequest()
    {
        auto request = std::make_unique<Request>();
        // The sub-requests belong to the action current at this moment; after it was halted or
        // cancelled, StartAction has to come first.
        Helper().SetFriendsForRequest(m_Action.get(), request->m_Builder);
        return request;
    }

    // Telemetry 1847's two values, one text per event.
    std::vector<std::string> FriendCountEvents()
    {
        std::vector<std::string> lines;
        for (const zorb::TelemetryEvent& event : m_Telemetry.Get()) {
            if (event.m_EventType != 1847)
                continue;
            // Gives texts such as "15=1 21=001": one game-network friend listed, at level 1.
            lines.push_back(std::to_string(event.m_KeyType1) + "=" +
                            StringToCString(String(event.m_Value1.c_str())).c_str() + " " +
                            std::to_string(event.m_KeyType2) + "=" +
                            StringToCString(String(event.m_Value2.c_str())).c_str());
        }
        // Empties the recorder, other event types included, so each call reports just what was
        // logged since the one before.
        m_Telemetry.Clear();
        return lines;
    }

    // Declared first and so destroyed last: it outlives the manager, whose helper logs at its
    // rebuilds.
    zorb::RecordingTelemetry m_Telemetry;
    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save;
    std::unique_ptr<LiveOnlineManager> m_Manager;
    Ref<OnlineAction> m_Action;
};

TEST_F(FriendsHelperTest, DeliveriesStampTheKnownAndKeepTheUnknownWorthALookUp)
{
    struct Case {
        const char* name;
        std::vector<Ref<facebook::FacebookUser>> facebook;
        std::vector<Ref<gamecenter::Player>> gameCenter; // delivered after Facebook when not empty
        std::vector<int32_t> list;
        std::vector<int64_t> facebookLookUp;
        std::vector<std::wstring> gameCenterLookUp;
    };
    const Case cases[] = {
        { "every Facebook friend known: listed at once, no look-up", { FB(101), FB(102) }, {}, { 1, 2 }, {}, {} },
        { "known without the game is matched; unknown without it ignored",
          { FB(102, false), FB(900, false) }, {}, { 2 }, {}, {} },
        { "an unknown player of the game waits; the list is not rebuilt yet",
          { FB(101), FB(900) }, {}, {}, { 900 }, {} },
        { "every unknown game-network player waits", {}, { GC(L"G:3"), GC(L"G:new") }, {}, {}, { L"G:new" } },
        { "both networks, each known", { FB(101) }, { GC(L"G:3"), GC(L"G:1") }, { 1, 3 }, {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The manager is shared by the cases, so the new save is what separates them: its cache
        // makes the helper forget the previous case's list, waiting users and stamps.
        UseNewSave();
        KnownFacebook(101, 1);
        KnownFacebook(102, 2);
        KnownGameCenter(L"G:3", 3);
        KnownGameCenter(L"G:1", 1); // member 1 is known through both networks
        // An empty delivery is not the same as none: it would raise the network's stamp and could
        // rebuild the list, so it is left out.
        if (!c.facebook.empty())
            Helper().AddFriends(c.facebook);
        if (!c.gameCenter.empty())
            Helper().AddFriends(c.gameCenter);
        EXPECT_EQ(List(), c.list);
        std::unique_ptr<Request> request = BuildRequest();
        // A missing sub-request counts as an empty list of ids, since none is added when nobody
        // waits.
        EXPECT_EQ(request->Facebook() ? request->Facebook()->GetFacebookIds() : std::vector<int64_t>(),
                  c.facebookLookUp);
        EXPECT_EQ(request->GameCenter() ? request->GameCenter()->GetPlayerIds() : std::vector<std::wstring>(),
                  c.gameCenterLookUp);
    }
}

TEST_F(FriendsHelperTest, AnsweredLookUpsAddTheirMembersAndRebuildTheList)
{
    struct Case {
        const char* name;
        std::vector<int32_t> facebookAnswer;
        std::vector<int32_t> gameCenterAnswer;
        std::vector<int32_t> list;
        std::vector<int64_t> lookedUpAgain; // by the same delivery's next request
    };
    const Case cases[] = {
        { "both members found", { 20, 21 }, { 30 }, { 1, 20, 21, 30 }, {} },
        { "no member for any: only the friends known before", { -1, -1 }, { -1 }, { 1 }, {} },
        { "one found, one not", { -1, 21 }, { 30 }, { 1, 21, 30 }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseNewSave();
        KnownFacebook(101, 1);
        // User 101 is known, so just 200 and 201 are sent, in this order. The answer { -1, 21 }
        // therefore leaves 200 without a member and makes 201 member 21.
        Helper().AddFriends(FBs { FB(101), FB(200), FB(201) });
        Helper().AddFriends(GCs { GC(L"G:300") });
        std::unique_ptr<Request> request = BuildRequest();
        // This empties Facebook's waiting users, whether members were found or not, but G:300
        // still holds the rebuild back.
        AnswerLookUp(request->Facebook(), c.facebookAnswer);
        EXPECT_TRUE(Helper().GetPendingFacebook().empty());
        EXPECT_TRUE(List().empty()) << "the game network's look-up still waits";
        AnswerLookUp(request->GameCenter(), c.gameCenterAnswer);
        EXPECT_TRUE(Helper().GetPendingGameCenter().empty());
        EXPECT_EQ(List(), c.list);
        // Users answered with -1 have stopped waiting too, so the same delivery does not ask for
        // them twice.
        std::unique_ptr<Request> next = BuildRequest();
        EXPECT_EQ(next->Facebook(), nullptr);
        // The next request sends the list rebuilt before it.
        ASSERT_NE(next->FriendList(), nullptr);
        // Sorted because the ids go out in the cache's order, which the test does not rely on.
        std::vector<int32_t> sent = next->FriendList()->GetMemberIds();
        std::sort(sent.begin(), sent.end());
        EXPECT_EQ(sent, c.list);
    }
}

TEST_F(FriendsHelperTest, AnAnswerGoesToTheUsersSentWithItWhateverWasDeliveredMeanwhile)
{
    // Ann is delivered at stamp 1 and Bob, below, at stamp 2. The first request carries Ann and
    // her stamp with it.
    Helper().AddFriends(FBs { FB(200, true, L"Ann") });
    std::unique_ptr<Request> first = BuildRequest();
    // The next login delivers before the answer: Ann is gone, Bob waits.
    Helper().AddFriends(FBs { FB(300, true, L"Bob") });
    EXPECT_EQ(PendingFacebook(), (std::vector<int64_t> { 300 }));

    // Were the answer matched with the users waiting now, Bob would become member 20. It has to go
    // by the users copied at the sending.
    AnswerLookUp(first->Facebook(), { 20 });
    ASSERT_NE(Cache().LookupFriendByFacebookId(200), nullptr);
    EXPECT_EQ(Cache().LookupFriendByFacebookId(200)->GetQtlccId(), 20);
    EXPECT_EQ(Cache().LookupFriendByFacebookId(200)->GetName(), L"Ann");
    EXPECT_EQ(Cache().LookupFriendByFacebookId(300), nullptr);
    // Bob still waits for his own look-up; Ann, not in the latest delivery,
    // is not listed.
    EXPECT_EQ(PendingFacebook(), (std::vector<int64_t> { 300 }));
    // Empty because Bob's wait has kept the list from being built at all so far.
    EXPECT_TRUE(List().empty());

    std::unique_ptr<Request> second = BuildRequest();
    ASSERT_NE(second->Facebook(), nullptr);
    EXPECT_EQ(second->Facebook()->GetFacebookIds(), (std::vector<int64_t> { 300 }));
    AnswerLookUp(second->Facebook(), { 30 });
    // This is the first rebuild of the test, with Facebook's threshold at 2: Bob, stamped 2,
    // passes it, and Ann, in the cache with stamp 1, does not.
    EXPECT_EQ(List(), (std::vector<int32_t> { 30 }));
}

TEST_F(FriendsHelperTest, AFriendDeliveredAgainWhileHisLookUpRunsIsListedWithTheLaterRecord)
{
    Helper().AddFriends(FBs { FB(200, true, L"Ann") });
    std::unique_ptr<Request> first = BuildRequest();
    Helper().AddFriends(FBs { FB(200, true, L"Ann B."), FB(300) });
    // User 200 is found among those waiting from the second delivery, so member 20 gets the record
    // named Ann B. and stamp 2 instead of the first record and stamp 1.
    AnswerLookUp(first->Facebook(), { 20 });
    EXPECT_EQ(PendingFacebook(), (std::vector<int64_t> { 300 }));
    // The temporary request lives until the end of this statement, long enough for its callback.
    // The answer -1 ends the wait of user 300, and the list is built with member 20 alone.
    AnswerLookUp(BuildRequest()->Facebook(), { -1 });
    EXPECT_EQ(List(), (std::vector<int32_t> { 20 }));
    EXPECT_EQ(Helper().GetFriendList()[0]->GetName(), L"Ann B.");
}

TEST_F(FriendsHelperTest, AFailedOrAbandonedLookUpLeavesThePendingFriendsWaiting)
{
    Helper().AddFriends(FBs { FB(200) });
    std::unique_ptr<Request> failed = BuildRequest();
    // The failure ends in the action's state and error and never reaches the helper's answer
    // method, so user 200 is not taken off the waiting users.
    AnswerLookUp(failed->Facebook(), {}, nimbox::RequestResult_InvalidToken);
    EXPECT_EQ(m_Action->GetState(), OnlineAction_State_Halted);
    EXPECT_EQ(m_Action->GetError(), OnlineAction_Error_LoginInvalid);
    EXPECT_EQ(PendingFacebook(), (std::vector<int64_t> { 200 }));

    // The halted action cannot carry another request, so a new one is started; the user still
    // waiting goes out again with it.
    StartAction();
    std::unique_ptr<Request> abandoned = BuildRequest();
    m_Manager->CancelAndInvokeCallback(m_Action.get());
    // This answer is a success and names a member. It is dropped because its action was cancelled
    // before it came.
    AnswerLookUp(abandoned->Facebook(), { 20 });
    EXPECT_EQ(PendingFacebook(), (std::vector<int64_t> { 200 }));
    EXPECT_EQ(Cache().LookupFriendByFacebookId(200), nullptr);
}

TEST_F(FriendsHelperTest, TheListKeepsTheLatestDeliveryOfEachNetworkAndCountsABothNetworkFriendOnce)
{
    KnownFacebook(101, 1);
    KnownGameCenter(L"G:1", 1);
    KnownFacebook(102, 2);
    KnownGameCenter(L"G:3", 3);
    KnownGameCenter(L"G:4", 4);

    EXPECT_TRUE(List().empty()) << "nothing delivered since start-up";
    Helper().AddFriends(FBs { FB(101), FB(102) });
    // Both were known and so stamped 1 at once; members 3 and 4 are in the cache too but still
    // have stamp 0.
    EXPECT_EQ(List(), (std::vector<int32_t> { 1, 2 }));
    EXPECT_TRUE(FriendCountEvents().empty()) << "no game-network delivery yet";

    // Stamp 2 goes to members 1 and 3. Member 1 has a Facebook record and 2 is not below
    // Facebook's 1, so he is taken by that branch, and member 3 alone is counted for the game
    // network.
    Helper().AddFriends(GCs { GC(L"G:1"), GC(L"G:3") });
    EXPECT_EQ(List(), (std::vector<int32_t> { 1, 2, 3 }));
    // Member 1 counts under Facebook: one game-network friend listed.
    EXPECT_EQ(FriendCountEvents(), (std::vector<std::string> { "15=1 21=001" }));

    // A later Facebook delivery drops the friends the earlier one named.
    Helper().AddFriends(FBs { FB(102) });
    // Facebook's threshold is now 3. Member 1, stamped 2, fails it but still meets the game
    // network's 2, as does member 3.
    EXPECT_EQ(List(), (std::vector<int32_t> { 1, 2, 3 })) << "member 1 still stands as the game network's";
    Helper().AddFriends(GCs { GC(L"G:4") });
    // The game network's threshold rises to 4, so members 1 and 3, both stamped 2, are out. Member
    // 2 keeps his place through Facebook's 3.
    EXPECT_EQ(List(), (std::vector<int32_t> { 2, 4 }));
    // Called just to empty the recorder of the last two deliveries' events, so that the next check
    // sees the reset's own.
    FriendCountEvents();

    Helper().DeleteFacebookFriends();
    // Without Facebook, member 2 would need the game network's stamp 4 and its record; he has
    // stamp 3 and neither condition holds.
    EXPECT_EQ(List(), (std::vector<int32_t> { 4 }));
    EXPECT_EQ(FriendCountEvents(), (std::vector<std::string> { "15=1 21=001" }));
    Helper().DeleteFacebookFriends(); // nothing left to forget: no rebuild
    EXPECT_TRUE(FriendCountEvents().empty());

    Helper().DeleteGameCenterFriends();
    EXPECT_TRUE(List().empty());
    // The list is rebuilt by this reset as well, but the stamp is set to 0 beforehand, and a
    // rebuild logs nothing then.
    EXPECT_TRUE(FriendCountEvents().empty()) << "no game-network delivery since the reset";
    // The cache keeps every record.
    EXPECT_NE(Cache().LookupFriendByGameCenterId(String(L"G:4")), nullptr);
}

TEST_F(FriendsHelperTest, ClearAllAndAnotherSaveDropEveryDeliveryOfTheRun)
{
    KnownFacebook(101, 1);
    Helper().AddFriends(FBs { FB(101), FB(200) });
    // User 200 was still waiting, so this checks that the waiting users are dropped along with the
    // stamp.
    Helper().ClearAll();
    EXPECT_TRUE(List().empty());
    EXPECT_TRUE(Helper().GetPendingFacebook().empty());
    EXPECT_EQ(Helper().GetFacebookStamp(), 0);

    Helper().AddFriends(FBs { FB(101), FB(200) });
    std::unique_ptr<Request> request = BuildRequest();
    EXPECT_EQ(Helper().GetFacebookStamp(), 2) << "the request count is never reset";
    // Holding the old cache here keeps it alive after the change of save, so that the end of the
    // test can look into it.
    const Ref<OnlineFriendCache> oldCache = m_Save->GetOnlineFriendCache();
    UseNewSave();
    // A rebuild is enough to make the helper take over the new cache: FinaliseList calls
    // UpdateCache before it reads anything.
    Helper().FinaliseList();
    EXPECT_TRUE(List().empty());
    EXPECT_EQ(Helper().GetCache(), m_Save->GetOnlineFriendCache());
    EXPECT_EQ(Helper().GetFacebookStamp(), 0);
    // The old save's look-up answer writes into neither cache.
    AnswerLookUp(request->Facebook(), { 20 });
    EXPECT_EQ(Cache().LookupFriendByFacebookId(200), nullptr);
    EXPECT_EQ(oldCache->LookupFriendByFacebookId(200), nullptr);
}

TEST_F(FriendsHelperTest, FoundFriendsAreSavedAndKnownWithoutALookUpAfterLoading)
{
    KnownFacebook(101, 1);
    Helper().AddFriends(FBs { FB(101), FB(200, true, L"Ann"), FB(201) });
    Helper().AddFriends(GCs { GC(L"G:300") });
    std::unique_ptr<Request> request = BuildRequest();
    // Answers users 200 and 201, since 101 was known and not sent: Ann becomes member 20, and 201
    // has no member.
    AnswerLookUp(request->Facebook(), { 20, -1 });
    // Member 20 exists already, so the player is added to Ann's friend record instead of making a
    // second one.
    AnswerLookUp(request->GameCenter(), { 20 }); // Ann is also this player
    EXPECT_EQ(List(), (std::vector<int32_t> { 1, 20 }));
    ASSERT_TRUE(m_Save->Save());

    // The next run loads the written save.
    m_Manager->CancelAndInvokeCallback(m_Action.get());
    m_Action = nullptr;
    // The helper goes with its manager, so the stamps and waiting users of this run cannot carry
    // over; what is known later has to come from the written save.
    m_Manager.reset();
    m_Engine.SetSaveGame(nullptr);
    m_Save.reset();
    ASSERT_TRUE(SaveGame::ReopenSafeSaveFile());
    m_Save = LoadOne();
    ASSERT_NE(m_Save, nullptr);
    m_Engine.SetSaveGame(m_Save);
    m_Manager = std::make_unique<LiveOnlineManager>();
    StartAction();
    const Ref<OnlineFriend> ann = Cache().LookupFriendByFacebookId(200);
    ASSERT_NE(ann, nullptr);
    // Both look-ups lead to one object, which shows that the two network ids were saved with the
    // same member.
    EXPECT_EQ(ann, Cache().LookupFriendByGameCenterId(String(L"G:300")));
    EXPECT_EQ(ann->GetQtlccId(), 20);
    // A user answered with -1 leaves nothing in the cache, so nothing of him was saved.
    EXPECT_EQ(Cache().LookupFriendByFacebookId(201), nullptr);
    EXPECT_TRUE(List().empty()) << "the loaded friends wait for a delivery";

    // User 201 comes without the game this time and is ignored as unknown. Nobody waits, and the
    // list is built within this call.
    Helper().AddFriends(FBs { FB(101), FB(200, true, L"Ann"), FB(201, false) });
    EXPECT_EQ(List(), (std::vector<int32_t> { 1, 20 }));
    EXPECT_EQ(BuildRequest()->Facebook(), nullptr);
    // The reference was taken before the delivery, so this also shows that the delivery changed
    // the loaded friend in place.
    EXPECT_EQ(ann->GetName(), L"Ann");
}

} // namespace
} // namespace qf::app
