// Registration: the country from the cache or the location (either answer
// first, "PT" when it fails), the failures of each step, and cancelling;
// the password change with its log-in again.
#include "zorb/core/RegistrationChains.h"

#include "zorb/core/CoreStates.h"
#include "zorb/core/FlatRequests.h"
#include "zorb/core/SocialEntries.h"

#include "SocialChainTesting.h"
#include "ZorbChainHarness.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace registration_test {

using zorb::Value;
using SocialAnswer = zt::FakeZorbSocial::Answer;
using WireAnswer = zt::ScriptedZorbWire::Answer;


// Drives the registration and password chains against scripted social and wire answers, and checks
// the events, error codes and calls that come out. Most tests fill the answer tables of a
// ZorbChainHarness, start a chain through its public entry function and read back what the fakes
// recorded. The either-order test instead holds the chain object itself and feeds it answers by
// hand. Answers must be scripted before the chain starts, and numbers such as 257 or 169 are the
// event ids that the fakes return.
SocialAnswer LoggedIn(const char* confluoId)
{
    return {169, zt::LoginAnswer("11", confluoId, "RENEWED")};
}

// The log-in of a new or changed account succeeds unless told otherwise.
void ScriptLogIn(zt::ZorbChainHarness& chains, const char* confluoId)
{
    // A log-in takes three answers: the authentication, the auth token for the same user id, and
    // the wire's answer to state 47.
    chains.social.answers["AuthenticateKotanUser"] = {LoggedIn(confluoId)};
    chains.social.answers["GetAuthToken"] = {{270, zt::TextsValue({{"authToken", "A"}, {"uid", confluoId}})}};
    chains.core.wire.answers[47] = {254, Value()};
}

// Reads the country out of the first recorded RegisterKotanUser call; an empty result means that
// no registration was sent, which the cancelling test also uses as its signal.
std::string CountrySent(const zt::FakeZorbSocial& social)
{
    for (const std::string& call : social.calls)
        if (call.rfind("RegisterKotanUser(", 0) == 0) {
            // confluoId,username,email,password,birthdate,country,...
            size_t at = 0;
            for (int field = 0; field < 5; ++field)
                at = call.find(',', at) + 1;
            return call.substr(at, call.find(',', at) - at);
        }
    return "";
}

// Takes no arguments so that it can be handed to RunChain as it stands; the country is not passed
// in, since the chain has to find it itself.
int Register()
{
    return zorb::RegisterKotanUser("name", "a@b.c", "pw", "2000-01-01", "3", "active", true, false);
}

TEST(CRRegistration, CountryUserIdAndEachStepsFailure)
{
    // Each row scripts one path. An unset location means that state 74 must not be sent at all, an
    // empty country that the chain ended before the registration, and an empty errorCode that the
    // event carries none. Both failures of the user id end in 256 with "-1010", while a refused
    // registration passes on its own code, here "7".
    const struct {
        const char* name;
        std::optional<std::string> cachedCountry;
        std::optional<WireAnswer> location;
        WireAnswer userId;
        std::deque<SocialAnswer> registration;
        bool loginFails;
        int event;
        std::string errorCode;
        std::string country;
        std::vector<std::string> countryUpdates;
    } rows[] = {
        {"a cached country: the user id only", "FR", std::nullopt, {164, Value::MakeText("31")},
         {{257, zt::TextsValue({{"encryptedToken", "T"}})}}, false, 257, "", "FR", {}},
        {"no country: the location too, and it is cached", std::nullopt, WireAnswer{290, Value::MakeText("DE")},
         {164, Value::MakeText("31")}, {{257, zt::TextsValue({{"encryptedToken", "T"}})}}, false, 257, "", "DE",
         {"DE"}},
        {"a one-letter country is none", "F", WireAnswer{290, Value::MakeText("DE")}, {164, Value::MakeText("31")},
         {{257, zt::TextsValue({{"encryptedToken", "T"}})}}, false, 257, "", "DE", {"DE"}},
        {"the location fails: PT, nothing cached", std::nullopt, WireAnswer{291, Value()},
         {164, Value::MakeText("31")}, {{257, zt::TextsValue({{"encryptedToken", "T"}})}}, false, 257, "", "PT", {}},
        {"a location that is no country: PT", std::nullopt, WireAnswer{290, Value::MakeText("../x")},
         {164, Value::MakeText("31")}, {{257, zt::TextsValue({{"encryptedToken", "T"}})}}, false, 257, "", "PT", {}},
        {"no anonymous id", "FR", std::nullopt, {165, Value()}, {}, false, 256, "-1010", "", {}},
        // "Unavailable" fails the step instead of leaving it waiting.
        {"the user id unavailable", "FR", std::nullopt, {57, Value()}, {}, false, 256, "-1010", "", {}},
        {"the registration refused", "FR", std::nullopt, {164, Value::MakeText("31")},
         {{256, zt::TextsValue({{"errorCode", "7"}})}}, false, 256, "7", "FR", {}},
        {"the new account's log-in refused", "FR", std::nullopt, {164, Value::MakeText("31")},
         {{257, zt::TextsValue({{"encryptedToken", "T"}})}}, true, 256, "", "FR", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        zt::ZorbChainHarness chains;
        zt::SetSocialAuthentication(false);
        chains.social.registrationCountry = row.cachedCountry;
        // The user id is scripted in every row, because the chain asks for it whether or not the
        // country is cached.
        chains.core.wire.answers[zorb::MTX_STATE_GETANONVNUID] = row.userId;
        if (row.location)
            chains.core.wire.answers[74] = *row.location;
        chains.social.answers["RegisterKotanUser"] = row.registration;
        // Must come before the loginFails override below, since it writes the same
        // AuthenticateKotanUser entry and would turn the refusal back into a success.
        ScriptLogIn(chains, "31");
        if (row.loginFails)
            chains.social.answers["AuthenticateKotanUser"] = {{168, Value()}};
        int requestId = -1;
        // Comparing the whole list also proves that the chain reports once: a second event under
        // its id would fail the row.
        EXPECT_EQ(zt::RunChain(chains, Register, &requestId), (std::vector<int>{row.event}));
        EXPECT_EQ(zt::DataUnder(chains, requestId).TextOf("errorCode"), row.errorCode);
        EXPECT_EQ(CountrySent(chains.social), row.country);
        // Only a country that the location really gave is stored; the "PT" fallback is sent with
        // the registration but leaves this list empty, so a later registration can ask again.
        EXPECT_EQ(chains.social.countryUpdates, row.countryUpdates);
        const std::vector<int> sent = chains.core.wire.SentStates();
        // The location is asked for exactly once when no usable country is cached, and never when
        // there is one.
        EXPECT_EQ(std::count(sent.begin(), sent.end(), 74), row.location ? 1 : 0);
        // A registered user hears so, and is made findable by e-mail.
        EXPECT_EQ(zt::EventsUnder(chains, -1).size() > 0 && zt::EventsUnder(chains, -1).front() == 131,
                  row.event == 257);
        // Discoverability is set only after the whole chain succeeds, so a row whose registration
        // worked but whose log-in was refused expects 0 here.
        EXPECT_EQ(std::count(chains.social.calls.begin(), chains.social.calls.end(), "ChangeDiscoverableByEmail(1)"),
                  row.event == 257 ? 1 : 0);
        // Clears the state of the social entry functions, which outlives the row's harness, before
        // the next row starts.
        zorb::ResetSocialEntries();
    }
}

// The two answers arrive in either order and both lead to the registration.
TEST(CRRegistration, TheLocationAndTheUserIdInEitherOrder)
{
    for (bool locationFirst : {true, false}) {
        SCOPED_TRACE(locationFirst ? "location first" : "user id first");
        zt::ZorbChainHarness chains;
        zorb::CRRegisterKotanUser registration;
        registration.initWithUsername("name", "a@b.c", "pw", "2000-01-01", "en", "3", "active", true, false);
        // With no cached country the chain goes straight to 3, the state in which it is ready to
        // send both requests.
        ASSERT_EQ(registration.m_State, 3);
        // One call sends both requests, which is why two valid ids can be read right after it.
        registration.sendNextRequest();
        // Both ids are read before any answer is handled, so the loop below doesn't depend on what
        // the chain does with its pending ids afterwards.
        const int userId = registration.m_PendingRequestId;
        const int location = registration.m_IPLocationPendingRequestId;
        ASSERT_GE(userId, 0);
        ASSERT_GE(location, 0);
        std::vector<std::pair<int, std::pair<int, Value>>> answers = {
            {location, {290, Value::MakeText("DE")}}, {userId, {164, Value::MakeText("31")}}};
        if (!locationFirst)
            std::swap(answers[0], answers[1]);
        for (const auto& [id, answer] : answers) {
            // In the second pass this shows that the first answer did not make the chain stop
            // waiting for the other one.
            ASSERT_TRUE(registration.isWaitingForResponseFromRequestId(id, answer.first));
            registration.handleResponseFromRequestId(id, answer.first, answer.second);
        }
        // State 6 is ready to send the registration; the chain may reach it only with both the
        // country and the user id in hand.
        EXPECT_EQ(registration.m_State, 6);
        EXPECT_EQ(registration.m_Country, "DE");
        EXPECT_EQ(registration.m_ConfluoId, "31");
    }
}

TEST(CRRegistration, CancellingAfterTheRegistrationWentOutLogsTheAccountOut)
{
    for (bool sent : {false, true}) {
        SCOPED_TRACE(sent ? "after sending" : "before sending");
        zt::ZorbChainHarness chains;
        // The cached country keeps the location request away, so before the registration the user
        // id is the only answer the chain waits for.
        chains.social.registrationCountry = "FR";
        // Neither the user id (before) nor the registration (after) answers.
        if (sent)
            chains.core.wire.answers[zorb::MTX_STATE_GETANONVNUID] = {164, Value::MakeText("31")};
        const int requestId = Register();
        // Stops at the point to cancel: once anything is on the wire in the first pass, or once
        // the RegisterKotanUser call is recorded in the second.
        ASSERT_TRUE(chains.RunUntil(
            [&] { return sent ? !CountrySent(chains.social).empty() : !chains.core.wire.sent.empty(); }));
        zorb::ChainedRequestManager::getInstance().cancelChainedRequest(requestId);
        // The predicate never holds, so this runs to its limit and gives a late event of the
        // cancelled chain the chance to show up.
        chains.RunUntil([] { return false; }, 10);
        EXPECT_TRUE(zt::EventsUnder(chains, requestId).empty());
        // Once the registration is out the account may already exist on the server, so cancelling
        // logs it out; before that there is nothing to undo.
        EXPECT_EQ(chains.social.logOuts, sent ? 1 : 0);
    }
}

TEST(CRRegistration, PasswordChangeReportsTheChangeWhateverTheLogInAgainSays)
{
    // The token column is the answer to the log-in again, and is unset where the change fails and
    // no log-in may follow. The 205 rows expect the same event whatever that log-in answers.
    const struct {
        const char* name;
        std::deque<SocialAnswer> change;
        std::optional<SocialAnswer> token;
        int event;
        bool formattedError;
    } rows[] = {
        {"changed and logged in again", {{205, Value()}}, SocialAnswer{169, Value()}, 205, false},
        // The password did change: the failed log-in's 168 is the password
        // chain's and reaches nobody.
        {"changed, the log-in again fails", {{205, Value()}}, SocialAnswer{168, Value()}, 205, false},
        {"changed, the log-in again unavailable", {{205, Value()}}, SocialAnswer{57, Value()}, 205, false},
        {"refused", {{204, zt::TextsValue({{"error", "12"}, {"message", "weak"}})}}, std::nullopt, 204, true},
        {"server error", {{37, Value()}}, std::nullopt, 37, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        zt::ZorbChainHarness chains;
        zt::SetSocialAuthentication(false);
        zorb::SocialUser user;
        // The chain takes the e-mail for the log-in again from the current user, as ChangePassword
        // is given only the new password.
        user.email = "a@b.c";
        chains.social.currentUser = user;
        chains.social.answers["ChangePassword"] = row.change;
        ScriptLogIn(chains, "21");
        if (row.token) {
            SocialAnswer token = *row.token;
            // A bare 169 in the table only marks success; it is replaced by a full log-in answer
            // with the user's data.
            if (token.event == 169)
                token = LoggedIn("21");
            chains.social.answers["AuthenticateKotanUserWithEmail"] = {token};
        }
        int requestId = -1;
        EXPECT_EQ(zt::RunChain(chains, [] { return zorb::ChangePassword("new"); }, &requestId),
                  (std::vector<int>{row.event}));
        // Events on route 'o' may carry only the chain's own id, so an event of the inner log-in
        // that leaked out under another id fails here.
        for (const auto& event : chains.core.sink.events) {
            if (event.route == 'o') {
                EXPECT_EQ(event.requestId, requestId) << event.event;
            }
        }
        // The recorded arguments are an empty first one, the current user's e-mail and the new
        // password; the old password would no longer log in.
        const auto loggedInAgain =
            std::count(chains.social.calls.begin(), chains.social.calls.end(),
                       "AuthenticateKotanUserWithEmail(,a@b.c,new)");
        EXPECT_EQ(loggedInAgain > 0, row.token.has_value());
        // The server's "error" and "message" must come out renamed as "errorCode" and
        // "errorReason".
        if (row.formattedError) {
            EXPECT_EQ(zt::DataUnder(chains, requestId).TextOf("errorCode"), "12");
            EXPECT_EQ(zt::DataUnder(chains, requestId).TextOf("errorReason"), "weak");
        }
        zorb::ResetSocialEntries();
    }
}

} // namespace registration_test
