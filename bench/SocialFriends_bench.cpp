// The friend list's rebuild over 500 cached friends after a delivery of each
// network, against a plain loop filtering the same records by stamp; and
// the social network's refresh answer read into its bodies and the user,
// against parsing the same JSON bodies with RapidJSON alone.
#include "facebook/BatchRequestBuilder.h"
#include "facebook/Module.h"
#include "network/OnlineFriendCache.h"
#include "network/social/FriendsHelper.h"
#include "qf/serialization/Database.h"

#include "BenchSupport.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qf;
using namespace qf::app;

// Two pairs of benchmarks with separate inputs. For the friend list, a fixture fills a cache and
// delivers both networks' friends; one benchmark rebuilds the helper's list, and the other filters
// a flat copy of the same cache using the helper's stamps. For the refresh answer, a generated
// JSON text is parsed twice over, first the outer array and then the text held in each body.
// Inputs are built before the timed loops, and the ratios are handed straight to the runner in
// main.
constexpr int kFriends = 500;
// Every fifth friend is also a game-network friend.
constexpr int kGameCenterEvery = 5;

struct FriendsFixture {
    FriendsFixture()
    {
        cache = Ref<OnlineFriendCache>(
            new OnlineFriendCache(database.GetRoot().GetOrCreateObject("online_friend_cache")));
        // The callback captures this, so the fixture must stay where it was constructed. The
        // benchmarks create it as a local and do not move it.
        helper = std::make_unique<FriendsHelper>([this] { return cache; });
        std::vector<Ref<facebook::FacebookUser>> users;
        std::vector<Ref<gamecenter::Player>> players;
        for (int i = 0; i < kFriends; ++i) {
            Ref<facebook::FacebookUser> user(new facebook::FacebookUser());
            user->m_Id = 100000 + i;
            user->m_Installed = true;
            // Friend ids start at 1, one above the loop index, and UpdateFriend below must be
            // given the same id.
            Ref<OnlineFriend> member = cache->GetOrCreateFriend(i + 1);
            member->SetFBUser(user);
            users.push_back(user);
            // Indices 0, 5, 10 and so on pass, so 100 of the 500 friends belong to both networks
            // and the rest to one.
            if (i % kGameCenterEvery == 0) {
                Ref<gamecenter::Player> player(new gamecenter::Player(String(L"G:") + wchar_t(L'a' + i % 26), String()));
                // The letter repeats after 26 players' worth of indices, so the index is added to
                // make the id unique: index 30 gives G:e30.
                player->m_PlayerId += String(std::to_wstring(i).c_str());
                member->SetGameCenterPlayer(player);
                players.push_back(player);
            }
            cache->UpdateFriend(i + 1, 0);
        }
        // Every friend known: both deliveries rebuild at once.
        helper->AddFriends(users);
        helper->AddFriends(players);
    }

    // Declared first, so it is destroyed last. The cache works on an object inside this database,
    // and the helper asks for the cache, so the members must go in reverse of this order.
    serialization::Database database;
    Ref<OnlineFriendCache> cache;
    std::unique_ptr<FriendsHelper> helper;
};

void BM_FinaliseList(benchmark::State& state)
{
    FriendsFixture fixture;
    for (auto _ : state) {
        fixture.helper->FinaliseList();
        benchmark::DoNotOptimize(fixture.helper->GetFriendList().data());
    }
    // A rebuild that dropped friends would look fast, so the result's size is checked once timing
    // is over.
    if (fixture.helper->GetFriendList().size() != size_t(kFriends))
        state.SkipWithError("the list does not hold every friend");
}
BENCHMARK(BM_FinaliseList);

void BM_PlainStampFilter(benchmark::State& state)
{
    FriendsFixture fixture;
    struct Record {
        int32_t m_Stamp;
        Ref<OnlineFriend> m_Friend;
    };
    std::vector<Record> records;
    // The cache is flattened into a vector before timing, so the baseline loop walks contiguous
    // records and makes no cache calls.
    fixture.cache->ForEach(
        [&records](OnlineFriend& onlineFriend, int32_t stamp) { records.push_back({ stamp, Ref<OnlineFriend>(&onlineFriend) }); });
    const int32_t facebookStamp = fixture.helper->GetFacebookStamp();
    const int32_t gameCenterStamp = fixture.helper->GetGameCenterStamp();
    std::vector<Ref<OnlineFriend>> list;
    for (auto _ : state) {
        // clear keeps the vector's capacity, so after the first round the loop no longer allocates
        // for the list.
        list.clear();
        for (const Record& record : records) {
            // A stamp counts only together with a user of the same network. Joining the two tests
            // with "or" in one condition adds a friend of both networks once.
            if ((record.m_Stamp >= facebookStamp && record.m_Friend->GetFBUser()) ||
                (record.m_Stamp >= gameCenterStamp && record.m_Friend->GetGameCenterPlayer()))
                list.push_back(record.m_Friend);
        }
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_PlainStampFilter);

// The refresh batch's answer: "me", "me/permissions", "me/apprequests", each
// body a JSON text inside the batch's array.
std::string RefreshAnswer()
{
    std::string me = R"({"id":"100001234567890","name":"Dev Player","first_name":"Dev","installed":true})";
    std::string permissions = R"({"data":[)";
    const char* names[] = { "installed", "public_profile", "email", "user_friends", "publish_actions" };
    // The comma goes before each entry but the first, which avoids a trailing comma that JSON does
    // not allow.
    for (size_t i = 0; i < std::size(names); ++i)
        permissions += std::string(i ? "," : "") + R"({"permission":")" + names[i] + R"(","status":"granted"})";
    permissions += "]}";
    std::string requests = R"({"data":[)";
    // Ids run from 5000 to 5009, each followed by the user's id. Odd entries carry the data "gift"
    // and even ones an empty string.
    for (int i = 0; i < 10; ++i)
        requests += std::string(i ? "," : "") + R"({"id":")" + std::to_string(5000 + i) +
                    R"(_100001234567890","from":{"id":"42","name":"Friend"},"message":"Come and play","data":")" +
                    (i % 2 ? "gift" : "") + R"("})";
    requests += "]}";
    rapidjson::Document batch(rapidjson::kArrayType);
    for (const std::string* body : { &me, &permissions, &requests }) {
        rapidjson::Value answer(rapidjson::kObjectType);
        answer.AddMember("code", 200, batch.GetAllocator());
        // The body is stored as a JSON string, not as nested JSON, so the writer escapes its
        // quotes and a reader has to parse it again. Passing the allocator makes RapidJSON copy
        // the text.
        answer.AddMember("body", rapidjson::Value(body->c_str(), batch.GetAllocator()), batch.GetAllocator());
        // PushBack moves the value and leaves answer null, which is why answer is declared inside
        // the loop.
        batch.PushBack(answer, batch.GetAllocator());
    }
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    batch.Accept(writer);
    return text.GetString();
}

void BM_RefreshParse(benchmark::State& state)
{
    const std::string answer = RefreshAnswer();
    for (auto _ : state) {
        rapidjson::Document result;
        result.Parse(answer.c_str(), answer.size());
        facebook::BatchRequestBuilder::Bodies bodies = facebook::BatchRequestBuilder::parseResultBodies(&result);
        Ref<facebook::FacebookUser> user(new facebook::FacebookUser());
        // The user is filled only when all three bodies came back and the first one exists,
        // because it is dereferenced here.
        if (bodies.size() == 3 && bodies[0])
            facebook::SetupUserFromDictionary(*user, *bodies[0]);
        benchmark::DoNotOptimize(user->m_Id);
    }
}
BENCHMARK(BM_RefreshParse);

void BM_PlainRapidJsonBodies(benchmark::State& state)
{
    const std::string answer = RefreshAnswer();
    for (auto _ : state) {
        rapidjson::Document result;
        result.Parse(answer.c_str(), answer.size());
        int64_t parsed = 0;
        for (const rapidjson::Value& entry : result.GetArray()) {
            // RapidJSON's operator[] requires the member to exist. RefreshAnswer gives each entry
            // a body, so no check is made.
            const rapidjson::Value& body = entry["body"];
            rapidjson::Document document;
            document.Parse(body.GetString(), body.GetStringLength());
            // Counting the objects gives the parse a visible result, which keeps the compiler from
            // discarding it.
            parsed += document.IsObject() ? 1 : 0;
        }
        benchmark::DoNotOptimize(parsed);
    }
}
BENCHMARK(BM_PlainRapidJsonBodies);

} // namespace

int main(int argc, char** argv)
{
    return zt::bench::RunBenchmarksAndPrintRatios(
        argc, argv,
        { { "friend list rebuild over 500 cached friends / a plain loop filtering them by stamp", "BM_FinaliseList",
            "BM_PlainStampFilter", zt::bench::AtMost(2) },
          { "refresh answer's bodies and user / parsing the same bodies with RapidJSON alone", "BM_RefreshParse",
            "BM_PlainRapidJsonBodies", zt::bench::AtMost(1.5) } });
}
