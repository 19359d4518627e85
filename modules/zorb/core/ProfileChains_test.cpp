// The profile and privacy chains as tables: what the social cache holds and
// what the module and the core answer → the requests made, the outcome and
// what the cache learned.
#include "zorb/core/ProfileChains.h"

#include "zorb/core/FlatRequests.h"
#include "zorb/core/ZorbWire.h"

#include "SocialChainTesting.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace profile_test {

using zorb::Value;
using Answer = zt::FakeZorbSocial::Answer;
using Answers = std::map<std::string, std::deque<Answer>>;
using zt::TextsValue;

// Serves twice: as the key under which a test scripts the core's answer to the profile request,
// and as the entry expected in SentStates when that request went out.
constexpr int kProfileState = zorb::MTX_STATE_GET_USER_PROFILE;
constexpr int kLocationState = 74;

// Stores a real truth value. The visibility table below also sends the text "yes" under the same
// key, and that answer ends in 265 with nothing cached.
Value Visible(bool visible)
{
    Value answer = Value::MakeDictionary();
    answer.Set("profileVisible", Value::MakeBool(visible));
    return answer;
}

// The profile has to be a dictionary nested under userProfile. A plain text in its place counts as
// an answer without a profile and ends the chain with 251.
Value Profile(const char* bio)
{
    Value answer = Value::MakeDictionary();
    answer.Set("userProfile", TextsValue({{"bio", bio}}));
    return answer;
}

// One run of the profile chain for user 7: the cache before it, the scripted answers, then the
// expected event, traffic and cache afterwards.
struct ProfileRow {
    const char* name;
    // Empty means the cache has no entry, which is not the same as false. False lets the chain
    // answer at once, while empty makes it ask the module.
    std::optional<bool> cachedVisibility;
    // When true, a profile with the bio "old" is cached before the run. Fetched profiles carry
    // "new", so profileAfter tells which of the two the cache ends up with.
    bool cachedProfile;
    // The core's answer to the profile request; 0 leaves it unanswered.
    int profileEvent;
    Value profileAnswer;
    // Keyed by the module method's name, with a queue of answers for each method.
    Answers answers;
    int event;
    std::vector<int> sentStates;
    std::vector<std::string> calls;
    // Compared only when the outcome is not 250. Empty text is the expectation for failures that
    // bring no error code, such as the server failures.
    const char* errorCode;
    std::optional<bool> visibilityAfter;
    // Empty text means no profile is cached afterwards.
    const char* profileAfter;
};

TEST(CRProfile, AUserProfileIsFetchedOnlyWhenVisibleAndNotCached)
{
    // Shared by the row where the visibility fails and the row where the profile fails, so both
    // show that the error code 9 of the failing lookup reaches the caller.
    const Value refused = TextsValue({{"errorCode", "9"}});
    // Being not visible is a success, not an error. With neither part cached, a visibility of
    // false and a fetched profile "new" still give 250, and the cache then holds both false and
    // "new". Server-level failures come out as 37, whether the core answered 37 or 57.
    const std::vector<ProfileRow> rows = {
        {"cached as not visible: at once, no request", false, false, 0, {}, {}, 250, {}, {}, "", false, ""},
        {"cached as visible with its profile: at once", true, true, 0, {}, {}, 250, {}, {}, "", true, "old"},
        {"visible, no profile: only the profile request", true, false, 250, Profile("new"), {}, 250, {kProfileState},
         {}, "", true, "new"},
        {"profile cached, visibility not: only the visibility", std::nullopt, true, 0, {},
         {{"CheckProfileVisibility", {{264, Visible(true)}}}}, 250, {}, {"CheckProfileVisibility(7)"}, "", true,
         "old"},
        {"neither cached: both", std::nullopt, false, 250, Profile("new"),
         {{"CheckProfileVisibility", {{264, Visible(true)}}}}, 250, {kProfileState}, {"CheckProfileVisibility(7)"},
         "", true, "new"},
        {"neither cached, not visible: both, the profile kept", std::nullopt, false, 250, Profile("new"),
         {{"CheckProfileVisibility", {{264, Visible(false)}}}}, 250, {kProfileState}, {"CheckProfileVisibility(7)"},
         "", false, "new"},
        {"the visibility fails: 251 with its formatted error", std::nullopt, true, 0, {},
         {{"CheckProfileVisibility", {{265, refused}}}}, 251, {}, {"CheckProfileVisibility(7)"}, "9", std::nullopt,
         "old"},
        {"the profile fails", true, false, 251, refused, {}, 251, {kProfileState}, {}, "9", true, ""},
        {"a profile answer without a profile fails", true, false, 250, TextsValue({{"userProfile", "x"}}), {}, 251,
         {kProfileState}, {}, "", true, ""},
        {"a server failure of the profile: 37", true, false, 37, {}, {}, 37, {kProfileState}, {}, "", true, ""},
        {"the core cannot deliver the profile request (57): 37", true, false, 57, {}, {}, 37, {kProfileState}, {},
         "", true, ""},
    };
    for (const ProfileRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A new harness for each row, so that cached entries, recorded calls and sent states do
        // not carry over to the next one.
        zt::ZorbChainHarness chains;
        chains.social.users["7"].displayname = "Sev";
        // Tests whether the row has a value, not whether that value is true, so a cached false is
        // stored as well.
        if (row.cachedVisibility)
            chains.social.updateProfileVisibilityCacheWithNodusId("7", *row.cachedVisibility);
        if (row.cachedProfile)
            chains.social.updateUserProfileCache("7", TextsValue({{"bio", "old"}}));
        if (row.profileEvent)
            chains.core.wire.answers[kProfileState] = {row.profileEvent, row.profileAnswer};
        chains.social.answers = row.answers;
        int requestId = -1;
        // Comparing with a one-element list also checks that the chain reports its outcome exactly
        // once.
        EXPECT_EQ(zt::RunChain(chains, [] { return zorb::GetUserProfile("7"); }, &requestId),
                  std::vector<int>{row.event});
        EXPECT_EQ(chains.core.wire.SentStates(), row.sentStates);
        EXPECT_EQ(chains.social.calls, row.calls);
        Value data = zt::DataUnder(chains, requestId);
        if (row.event == 250) {
            // The user comes back as an array of one, also in the rows where the profile is not
            // visible. The assertion guards the At(0) below, and its failure ends the whole test,
            // not just this row.
            ASSERT_EQ(data.Find("userInfo")->Size(), 1u);
            EXPECT_EQ(data.Find("userInfo")->At(0)->TextOf("displayname"), "Sev");
            EXPECT_EQ(data.TextOf("resultCode"), "0");
        } else {
            EXPECT_EQ(data.TextOf("errorCode"), row.errorCode);
        }
        // The cache is checked after failures too: a refused visibility must leave no entry, and a
        // failed profile must leave the known visibility in place.
        EXPECT_EQ(chains.social.getProfileVisibilityWithNodusId("7"), row.visibilityAfter);
        std::optional<Value> profile = chains.social.getUserProfile("7");
        EXPECT_EQ(profile ? profile->TextOf("bio") : std::string(), row.profileAfter);
    }
}

// The user object and the profile cache hold different data here. The last name is set only in the
// user's own profile, so finding "Rose Lee" in the answer shows that the profile travels with the
// encoded user.
TEST(CRProfile, TheAnsweredUserCarriesItsProfileAsTheDataLayerReadsIt)
{
    zt::ZorbChainHarness chains;
    zorb::IdentityUserProfile cached;
    cached.firstName = "Annie";
    cached.lastName = "Rose Lee";
    chains.social.users["7"].profile = cached;
    // Visibility and profile are both cached, so the chain can finish without any scripted answer.
    chains.social.updateProfileVisibilityCacheWithNodusId("7", true);
    chains.social.updateUserProfileCache("7", TextsValue({{"firstName", "Annie"}}));
    int requestId = -1;
    ASSERT_EQ(zt::RunChain(chains, [] { return zorb::GetUserProfile("7"); }, &requestId), std::vector<int>{250});
    const Value data = zt::DataUnder(chains, requestId);
    ASSERT_EQ(data.Find("userInfo")->Size(), 1u);
    // Decodes the answer with SocialUser's own reader, so a change in how the profile is encoded
    // shows up here even if the raw keys look plausible.
    const zorb::SocialUser read = zorb::SocialUser::initWithCoder(*data.Find("userInfo")->At(0));
    ASSERT_TRUE(read.profile);
    EXPECT_EQ(read.profile->firstName, std::optional<std::string>("Annie"));
    EXPECT_EQ(read.profile->lastName, std::optional<std::string>("Rose Lee"));
}

TEST(CRProfile, AFailedProfileSwallowsTheVisibilityAnsweredLater)
{
    // The profile's own failure, and a server failure, which leaves nobody
    // to hear the visibility either.
    for (int failure : {251, 37}) {
        SCOPED_TRACE(failure);
        zt::ZorbChainHarness chains;
        chains.core.wire.answers[kProfileState] = {failure, TextsValue({{"errorCode", "9"}})};
        // The module's visibility answer is given by hand, after the failure.
        chains.social.refused["CheckProfileVisibility"] = 777;
        int requestId = zorb::GetUserProfile("7");
        // The failure has to be out before the visibility is answered. In the other order this
        // would exercise the ordinary path with both answers, not the late one.
        ASSERT_TRUE(chains.RunUntil([&] { return !zt::EventsUnder(chains, requestId).empty(); }));
        EXPECT_EQ(zt::EventsUnder(chains, requestId), std::vector<int>{failure});

        zorb::MTX_Events_Send_By_CRManager(264, 777, Visible(true), false);

        // The visibility chain must still run to its end after the profile chain has failed, so
        // that no chain is left waiting.
        EXPECT_TRUE(chains.RunUntilChainsEnd());
        // Neither the module's answer nor the visibility chain's outcome
        // reached anyone.
        EXPECT_EQ(chains.core.sink.events.size(), 1u);
    }
}

TEST(CRProfile, CancellingStopsBothLookupsAndSendsNothing)
{
    zt::ZorbChainHarness chains;
    chains.social.refused["CheckProfileVisibility"] = 777;
    bool released = false;
    auto profile = std::make_unique<zt::ReleaseWatched<zorb::CRGetUserProfile>>(released);
    profile->initWithNodusId("7");
    // The harness takes ownership here and the test keeps only a reference, which is valid until
    // the chain is released. 900 is the chain's own request id, 250 and 251 its two outcomes.
    auto& chain = chains.Start(std::move(profile), 900, 250, 251);
    // State 2 means both lookups are awaited. Waiting for a sent state as well makes sure the
    // profile request has reached the wire before it is cancelled.
    ASSERT_TRUE(chains.RunUntil([&] { return chain.m_State == 2 && !chains.core.wire.SentStates().empty(); }));
    // Both ids are copied before the cancel, because the chain may be gone afterwards and the
    // reference must not be used then.
    const int profileId = chain.m_PendingRequestIdForProfile;
    const int visibilityId = chain.m_PendingRequestIdForVisibility;

    zorb::CancelNetworkRequest(900);

    EXPECT_TRUE(chains.RunUntil([&] { return released; }));
    // The order is part of the expectation: the chain's own id first, then the profile lookup,
    // then the visibility lookup.
    EXPECT_EQ(chains.core.wire.cancelled, (std::vector<int>{900, profileId, visibilityId}));
    EXPECT_TRUE(chains.core.sink.events.empty());
}

struct VisibilityRow {
    const char* name;
    std::optional<bool> cached;
    Answers answers;
    int event;
    // The cache entry expected after the run; empty for refused, failed and malformed answers,
    // which must not be remembered as "not visible".
    std::optional<bool> after;
};

// Unlike the profile chain, this one has no separate server-level outcome: an answer of 37 from
// the module ends in 265, the chain's own error.
TEST(CRProfile, VisibilityIsAskedOnlyWhenNotCached)
{
    const std::vector<VisibilityRow> rows = {
        {"cached: no request", true, {}, 264, true},
        {"not visible, cached after", std::nullopt, {{"CheckProfileVisibility", {{264, Visible(false)}}}}, 264, false},
        {"refused", std::nullopt, {{"CheckProfileVisibility", {{265, TextsValue({{"errorCode", "3"}})}}}}, 265,
         std::nullopt},
        {"server failure: its own error", std::nullopt, {{"CheckProfileVisibility", {{37, Value()}}}}, 265,
         std::nullopt},
        {"an answer without a truth value fails", std::nullopt,
         {{"CheckProfileVisibility", {{264, TextsValue({{"profileVisible", "yes"}})}}}}, 265, std::nullopt},
    };
    for (const VisibilityRow& row : rows) {
        SCOPED_TRACE(row.name);
        zt::ZorbChainHarness chains;
        if (row.cached)
            chains.social.updateProfileVisibilityCacheWithNodusId("7", *row.cached);
        chains.social.answers = row.answers;
        EXPECT_EQ(zt::RunChain(chains, [] { return zorb::CheckProfileVisibility("7"); }), std::vector<int>{row.event});
        // The expected count follows from the row: no scripted answer means no call is allowed,
        // and a scripted one means exactly one call.
        EXPECT_EQ(chains.social.calls.size(), row.answers.empty() ? 0u : 1u);
        EXPECT_EQ(chains.social.getProfileVisibilityWithNodusId("7"), row.after);
    }
}

// Only the word "everyone", in any case, gives "4". Another word gives "1", and so does a
// successful answer with no setting in it. Of the failures, 185 keeps its event and error code,
// while 37 and 111 both end as 37.
TEST(CRProfile, PrivacyEveryoneInAnyCaseIsFourElseOne)
{
    struct Row {
        Answer answer;
        int event;
        const char* setting;
    };
    const std::vector<Row> rows = {
        {{184, TextsValue({{"privacySetting", "Everyone"}})}, 184, "4"},
        {{184, TextsValue({{"privacySetting", "EVERYONE"}})}, 184, "4"},
        {{184, TextsValue({{"privacySetting", "friends"}})}, 184, "1"},
        {{184, Value::MakeDictionary()}, 184, "1"},
        {{185, TextsValue({{"errorCode", "4"}})}, 185, ""},
        {{37, Value()}, 37, ""},
        {{111, Value()}, 37, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer.event);
        zt::ZorbChainHarness chains;
        chains.social.answers["GetProfilePrivacy"] = {row.answer};
        int requestId = -1;
        EXPECT_EQ(zt::RunChain(chains, [] { return zorb::GetProfilePrivacy(); }, &requestId),
                  std::vector<int>{row.event});
        Value data = zt::DataUnder(chains, requestId);
        EXPECT_EQ(data.TextOf("privacySetting"), row.setting);
        EXPECT_EQ(data.TextOf("errorCode"), row.event == 185 ? "4" : "");
    }
}

struct ReportRow {
    const char* name;
    // Empty means no country is known. A value alone is not enough to skip the lookup: "P" is too
    // short to be a country code and is located again.
    std::optional<std::string> cachedCountry;
    // The core's answer to the location lookup; 0 when it is not asked.
    int locationEvent;
    // A successful location is a bare text, not a dictionary.
    Value location;
    Answers answers;
    int event;
    std::vector<int> sentStates;
    std::vector<std::string> calls;
    // The countries written back to the cache. Only a located code is stored; the fallback PT goes
    // into the report but not into the cache.
    std::vector<std::string> countryUpdates;
};

// Traced for the cached "P": the lookup answers 290 with "DE", the cache is updated to DE, and the
// report goes out as ReportUser(7,rude,DE). A lookup that fails with 291 still leads to a report,
// with PT, but a server-level failure ends the chain with 37.
TEST(CRProfile, AReportGoesWithTheCountryLocatingItFirstWhenUnknown)
{
    const Answers reported = {{"ReportUser", {{248, TextsValue({{"resultCode", "0"}})}}}};
    const std::vector<ReportRow> rows = {
        {"cached country: no lookup", "FR", 0, {}, reported, 248, {}, {"ReportUser(7,rude,FR)"}, {}},
        {"a one-letter country: located first", "P", 290, Value::MakeText("DE"), reported, 248, {kLocationState},
         {"ReportUser(7,rude,DE)"}, {"DE"}},
        {"no country, the lookup fails: PT, the cache untouched", std::nullopt, 291, Value(), reported, 248,
         {kLocationState}, {"ReportUser(7,rude,PT)"}, {}},
        {"a location that is no country code: PT", std::nullopt, 290, Value::MakeText("<html>"), reported, 248,
         {kLocationState}, {"ReportUser(7,rude,PT)"}, {}},
        {"the lookup fails at server level: 37, no report", std::nullopt, 37, Value(), reported, 37,
         {kLocationState}, {}, {}},
        {"the core cannot deliver the lookup (57): 37", std::nullopt, 57, Value(), reported, 37, {kLocationState},
         {}, {}},
        {"the report is refused", "FR", 0, {}, {{"ReportUser", {{249, TextsValue({{"resultCode", "8"}})}}}}, 249, {},
         {"ReportUser(7,rude,FR)"}, {}},
        {"the report fails at server level", "FR", 0, {}, {{"ReportUser", {{111, Value()}}}}, 37, {},
         {"ReportUser(7,rude,FR)"}, {}},
    };
    for (const ReportRow& row : rows) {
        SCOPED_TRACE(row.name);
        zt::ZorbChainHarness chains;
        chains.social.country = row.cachedCountry;
        if (row.locationEvent)
            chains.core.wire.answers[kLocationState] = {row.locationEvent, row.location};
        // The rows whose lookup fails at server level script a report answer too, so their empty
        // call list shows that the report was held back, not merely left unanswered.
        chains.social.answers = row.answers;
        int requestId = -1;
        EXPECT_EQ(zt::RunChain(chains, [] { return zorb::ReportUser("7", 2, "rude"); }, &requestId),
                  std::vector<int>{row.event});
        EXPECT_EQ(chains.core.wire.SentStates(), row.sentStates);
        EXPECT_EQ(chains.social.calls, row.calls);
        EXPECT_EQ(chains.social.countryUpdates, row.countryUpdates);
    }
}

} // namespace profile_test
