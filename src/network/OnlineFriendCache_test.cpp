// The friend cache over its save object: what a saved form loads as, the
// ids it appends and never rewrites, the look-ups and the copy ForEach
// walks; and a friend's name and leaderboard answers.
#include "network/OnlineFriendCache.h"

#include "qf/serialization/Database.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

// Drives the cache over a save database: the fixture writes elements by hand, a cache is built
// over them, and the arrays are read back to see what was appended. The helpers fetch the same
// root object, so what the test writes and what the cache writes meet there. Elements must be
// saved before the cache is constructed, since only its constructor reads them. The last two tests
// need no save and use a bare friend, for his name and his leaderboard answers.
const serialization::FieldType kObjects(serialization::TYPE_OBJECT, 0);

// The test framework builds a new fixture for each test, so each has its own database and no saved
// ids carry over.
class OnlineFriendCacheTest : public testing::Test {
public:
    // Creates the object on first use and returns the same one later, which lets a second cache in
    // one test read what the first wrote.
    serialization::Object CacheObject() { return m_Database.GetRoot().GetOrCreateObject("online_friend_cache"); }

    // Appends one saved Facebook element; a negative id leaves that field out.
    void SaveFacebookElement(int64_t facebookId, int32_t qtlccId)
    {
        serialization::Array array = CacheObject().GetOrCreateArray("facebook_ids", kObjects, 0);
        // Growing by one and then creating the last element appends: size 2 becomes 3 and the new
        // element sits at index 2.
        array.Resize(array.Size() + 1);
        serialization::Object element = array.GetOrCreateObject(array.Size() - 1);
        if (facebookId >= 0)
            element.Set<int64_t>("fb_id", facebookId);
        if (qtlccId >= 0)
            element.Set<int32_t>("qtlcc_id", qtlccId);
    }
    void SaveGameCenterElement(const wchar_t* playerId, int32_t qtlccId)
    {
        serialization::Array array = CacheObject().GetOrCreateArray("gamecenter_ids", kObjects, 0);
        array.Resize(array.Size() + 1);
        serialization::Object element = array.GetOrCreateObject(array.Size() - 1);
        // A null pointer leaves the field out, so that loading has to use its default. The member
        // id is written whatever its value, unlike in the Facebook helper.
        if (playerId)
            element.Set<String>("player_id", String(playerId));
        element.Set<int32_t>("qtlcc_id", qtlccId);
    }
    // The saved Facebook elements as (fb_id, qtlcc_id).
    std::vector<std::pair<int64_t, int32_t>> SavedFacebook()
    {
        std::vector<std::pair<int64_t, int32_t>> saved;
        const serialization::Array array = CacheObject().GetArray("facebook_ids");
        for (int i = 0; i < array.Size(); ++i) {
            const serialization::Object element = array.GetObject(i);
            // -7 marks an absent field; no test saves that value, so it cannot be mistaken for a
            // stored 0 or -1.
            saved.emplace_back(element.Get<int64_t>("fb_id", -7), element.Get<int32_t>("qtlcc_id", -7));
        }
        return saved;
    }
    std::vector<std::pair<std::wstring, int32_t>> SavedGameCenter()
    {
        std::vector<std::pair<std::wstring, int32_t>> saved;
        const serialization::Array array = CacheObject().GetArray("gamecenter_ids");
        for (int i = 0; i < array.Size(); ++i) {
            const serialization::Object element = array.GetObject(i);
            // The question mark shows an absent id, which an empty default would hide.
            const String id = element.Get<String>("player_id", String(L"?"));
            saved.emplace_back(std::wstring(id.c_str(), id.size()), element.Get<int32_t>("qtlcc_id", -7));
        }
        return saved;
    }

    serialization::Database m_Database;
};

TEST_F(OnlineFriendCacheTest, AnEmptyObjectGetsBothArraysAndNoFriends)
{
    OnlineFriendCache cache(CacheObject());
    EXPECT_EQ(cache.GetEntryCount(), 0u);
    EXPECT_TRUE(CacheObject().GetArray("facebook_ids").IsValid());
    EXPECT_TRUE(CacheObject().GetArray("gamecenter_ids").IsValid());
    // Zero and the empty id are the loading defaults; without elements even these must find
    // nobody.
    EXPECT_EQ(cache.LookupFriendByFacebookId(0), nullptr);
    EXPECT_EQ(cache.LookupByGameCenterId(String()), nullptr);
}

TEST_F(OnlineFriendCacheTest, ASavedFormLoadsAsIdOnlyRecordsMergedByMember)
{
    SaveFacebookElement(1001, 7);
    SaveFacebookElement(1002, 8);
    SaveFacebookElement(1001, 9); // the same id again: the later member wins
    SaveFacebookElement(-1, 5);   // no "fb_id": id 0
    SaveFacebookElement(1003, -1); // no "qtlcc_id": member 0
    SaveGameCenterElement(L"G:1", 7);
    SaveGameCenterElement(nullptr, 12); // no "player_id": the empty id
    OnlineFriendCache cache(CacheObject());

    struct Row {
        int64_t facebookId;
        int32_t member;
    };
    // These are the results after all elements are read: 1001 went from 7 to 9, id 0 came from the
    // element without an id, and 1003 fell to member 0.
    for (const Row& row : { Row { 1001, 9 }, Row { 1002, 8 }, Row { 0, 5 }, Row { 1003, 0 } }) {
        SCOPED_TRACE(row.facebookId);
        const Ref<OnlineFriend> found = cache.LookupFriendByFacebookId(row.facebookId);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->GetQtlccId(), row.member);
    }
    EXPECT_EQ(cache.LookupFriendByFacebookId(1004), nullptr);

    // Member 7 holds both networks' records; his Facebook record is the
    // id-only one of the element that named him.
    const Ref<OnlineFriend> both = cache.LookupFriendByGameCenterId(String(L"G:1"));
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->GetQtlccId(), 7);
    // Friend 7 keeps user 1001 though the id map now leads to 9, because loading replaces the
    // map's value and not the earlier friend's record.
    ASSERT_NE(both->GetFBUser(), nullptr);
    EXPECT_EQ(both->GetFBUser()->m_Id, 1001);
    EXPECT_TRUE(both->GetFBUser()->m_Name.empty());
    EXPECT_FALSE(both->GetFBUser()->m_Installed);
    EXPECT_TRUE(both->GetGameCenterPlayer()->m_Alias.empty());
    EXPECT_FALSE(both->IsNew());
    ASSERT_NE(cache.LookupFriendByGameCenterId(String()), nullptr);
    EXPECT_EQ(cache.LookupFriendByGameCenterId(String())->GetQtlccId(), 12);

    // Loaded entries wait unstamped.
    std::vector<int32_t> stamps;
    cache.ForEach([&stamps](OnlineFriend&, int32_t stamp) { stamps.push_back(stamp); });
    // Six entries: members 7, 8, 9, 5 and 0 from Facebook and 12 from Game Center. The element G:1
    // adds none, because 7 is already there.
    EXPECT_EQ(stamps, std::vector<int32_t>(6, 0));
}

TEST_F(OnlineFriendCacheTest, ElementsThatAreNotObjectsAndArraysOfAnotherKindAreLeftAlone)
{
    // An integer array and a plain number take up the two names, so the cache finds no array of
    // objects under either.
    serialization::Array numbers =
        CacheObject().GetOrCreateArray("facebook_ids", serialization::FieldType(serialization::TYPE_INT32, 0), 2);
    numbers.Set(0, int32_t(5));
    numbers.Set(1, int32_t(6));
    CacheObject().Set<int32_t>("gamecenter_ids", 3);
    OnlineFriendCache cache(CacheObject());
    EXPECT_EQ(cache.GetEntryCount(), 0u);

    // A friend can still be stamped; only what cannot hold his ids is not
    // written.
    Ref<OnlineFriend> member = cache.GetOrCreateFriend(4);
    Ref<facebook::FacebookUser> user(new facebook::FacebookUser());
    user->m_Id = 44;
    member->SetFBUser(user);
    cache.UpdateFriend(4, 2);
    EXPECT_EQ(cache.LookupFriendByFacebookId(44), member);
    EXPECT_EQ(CacheObject().GetArray("facebook_ids").Size(), 2);
}

TEST_F(OnlineFriendCacheTest, UpdateFriendStampsAndAppendsOnlyIdsNotKnownBefore)
{
    SaveFacebookElement(1001, 7);
    OnlineFriendCache cache(CacheObject());

    // A known id that now names another member keeps its first member.
    Ref<facebook::FacebookUser> moved(new facebook::FacebookUser());
    moved->m_Id = 1001;
    // 1001 was loaded for 7, so this puts a conflicting record on member 8. The update stamps 8,
    // but the failed insertion leaves both the id map and the save as they were.
    cache.GetOrCreateFriend(8)->SetFBUser(moved);
    cache.UpdateFriend(8, 3);
    EXPECT_EQ(cache.LookupFriendByFacebookId(1001)->GetQtlccId(), 7);

    Ref<facebook::FacebookUser> fresh(new facebook::FacebookUser());
    fresh->m_Id = 1002;
    Ref<OnlineFriend> member = cache.GetOrCreateFriend(9);
    member->SetFBUser(fresh);
    member->SetGameCenterPlayer(Ref<gamecenter::Player>(new gamecenter::Player(String(L"G:9"), String(L"Nine"))));
    cache.UpdateFriend(9, 4);
    cache.UpdateFriend(9, 5); // stamped again: nothing new to save
    cache.UpdateFriend(-1, 6); // no member: ignored

    EXPECT_EQ(SavedFacebook(), (std::vector<std::pair<int64_t, int32_t>> { { 1001, 7 }, { 1002, 9 } }));
    EXPECT_EQ(SavedGameCenter(), (std::vector<std::pair<std::wstring, int32_t>> { { L"G:9", 9 } }));
    EXPECT_EQ(cache.LookupByGameCenterId(String(L"G:9"))->m_Stamp, 5);
    // Members 7, 8 and 9; the call with -1 returned before creating an entry.
    EXPECT_EQ(cache.GetEntryCount(), 3u);

    // What was appended loads again as written.
    OnlineFriendCache reloaded(CacheObject());
    EXPECT_EQ(reloaded.LookupFriendByFacebookId(1002)->GetQtlccId(), 9);
    EXPECT_EQ(reloaded.LookupFriendByGameCenterId(String(L"G:9"))->GetQtlccId(), 9);
}

TEST_F(OnlineFriendCacheTest, ForEachWalksACopyThatTheVisitorMayChange)
{
    OnlineFriendCache cache(CacheObject());
    for (int32_t member : { 1, 2, 3 })
        cache.UpdateFriend(member, member * 10);
    std::vector<std::pair<int32_t, int32_t>> seen;
    cache.ForEach([&](OnlineFriend& onlineFriend, int32_t stamp) {
        seen.emplace_back(onlineFriend.GetQtlccId(), stamp);
        // Each new entry may move the entries; the walk goes on over its copy.
        for (int32_t added = 0; added < 50; ++added)
            cache.UpdateFriend(100 + onlineFriend.GetQtlccId() * 50 + added, 1);
    });
    EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int32_t>> { { 1, 10 }, { 2, 20 }, { 3, 30 } }));
    // The 3 first members plus 3 visits of 50 new ones; a walk over the live entries would have
    // gone on to the new ones too.
    EXPECT_EQ(cache.GetEntryCount(), 153u);
}

TEST(OnlineFriend, TheNameIsTheFacebookNameElseTheAliasElseEmpty)
{
    struct Case {
        const wchar_t* facebookName; // null: no Facebook record
        const wchar_t* alias;        // null: no game-network record
        const wchar_t* expected;
    };
    // The second and third rows tell an empty Facebook name from a missing record: both must fall
    // through to the alias.
    const Case cases[] = {
        { L"Ann", L"ann_gc", L"Ann" },
        { L"", L"ann_gc", L"ann_gc" },
        { nullptr, L"ann_gc", L"ann_gc" },
        { L"", L"", L"" },
        { nullptr, nullptr, L"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        OnlineFriend onlineFriend;
        if (c.facebookName) {
            Ref<facebook::FacebookUser> user(new facebook::FacebookUser());
            user->m_Name = String(c.facebookName);
            onlineFriend.SetFBUser(user);
        }
        if (c.alias)
            onlineFriend.SetGameCenterPlayer(Ref<gamecenter::Player>(new gamecenter::Player(String(L"G"), String(c.alias))));
        EXPECT_EQ(onlineFriend.GetName(), c.expected);
    }
}

TEST(OnlineFriend, LeaderboardAnswersKeepTheFriendsOwnMemberId)
{
    OnlineFriend onlineFriend;
    EXPECT_TRUE(onlineFriend.IsNew());
    EXPECT_EQ(onlineFriend.GetQtlccId(), -1);
    onlineFriend.SetQtlccId(12);
    // Setting the member also writes the stat, before any answer has come; the town value still
    // shows its default of -1.
    EXPECT_EQ(onlineFriend.GetLeaderboardStat().m_MemberId, 12);
    EXPECT_EQ(onlineFriend.GetLeaderboardStat().m_TownValue, -1);

    // The answer carries 99 as its member id, which must end as 12 while the other values are
    // copied.
    onlineFriend.UpdateLeaderboardStat(nimbox::LeaderboardStat { 99, 5000, 4, 7 });
    EXPECT_TRUE(onlineFriend.HasLeaderboardInfo());
    EXPECT_TRUE(onlineFriend.HasLeaderboardStat());
    EXPECT_EQ(onlineFriend.GetLeaderboardStat().m_MemberId, 12);
    EXPECT_EQ(onlineFriend.GetLeaderboardStat().m_TownValue, 5000);
    EXPECT_EQ(onlineFriend.GetLeaderboardStat().m_Level, 7);

    // Only the stat flag drops. The 5000 of the earlier answer stays readable, so the flag and not
    // the stat tells whether the last answer held him.
    onlineFriend.UpdateNoLeaderboardStat();
    EXPECT_TRUE(onlineFriend.HasLeaderboardInfo());
    EXPECT_FALSE(onlineFriend.HasLeaderboardStat());
    EXPECT_EQ(onlineFriend.GetLeaderboardStat().m_TownValue, 5000);
}

} // namespace
} // namespace qf::app
