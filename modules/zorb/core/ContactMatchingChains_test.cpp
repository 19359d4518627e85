// The contact matching chains: outside contacts and the scripted lookups →
// the contacts handed back, each linked to its account or not.
#include "zorb/core/ContactMatchingChains.h"

#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ISocialInfo.h"

#include "SocialChainTesting.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace contact_matching_test {

using zorb::Value;
using zt::TextsValue;

// Wraps the entries as {key: [entries]}, the form in which the scripted lookups hand back their
// users. The vector is taken by value, so its entries can be moved into the array.
Value Listed(const char* key, std::vector<Value> entries)
{
    Value list = Value::MakeArray();
    for (Value& entry : entries)
        list.Append(std::move(entry));
    Value answer = Value::MakeDictionary();
    answer.Set(key, std::move(list));
    return answer;
}

// Each contact of the results as "key>linked account", or "key>" unlinked.
std::vector<std::string> Links(const Value& data, const char* list, const char* key)
{
    // Without the list in the data the result stays empty, so a test comparing links fails on the
    // comparison instead of reading through null.
    std::vector<std::string> links;
    if (const Value* contacts = data.Find(list))
        for (const Value& contact : contacts->Elements()) {
            const Value* account = contact.Find("socialUser");
            // A contact with no "socialUser" leaves the part after ">" empty: email "b@x" without
            // an account gives "b@x>", and a contact with neither gives ">".
            links.push_back(contact.TextOf(key) + ">" + (account ? account->TextOf("nodusId") : ""));
        }
    return links;
}

// Takes a fresh id from the controller before the chain starts and returns it, so the test can
// later find the chain's data under that id. The two numbers are the events the chain should end
// with, on success and on error.
template <class Chain>
int Start(zt::ZorbChainHarness& chains, std::unique_ptr<Chain> chain, int success, int error)
{
    int requestId = zorb::CoreController::Get().getNextRequestId();
    chains.Start(std::move(chain), requestId, success, error);
    return requestId;
}

// Two accounts come back for "fa" and none for "fb". The link must go to account 5, the first in
// the answer, and "fb" must still be handed back, unlinked.
TEST(CRContactsFacebook, LinksRegisteredFriendsToTheFirstMatchingAccount)
{
    zt::ZorbChainHarness chains;
    chains.social.answers["GetRegisteredUsersByFacebookId"] = {
        {222, Listed("userInfo", {TextsValue({{"nodusId", "5"}, {"facebookId", "fa"}}),
                                  TextsValue({{"nodusId", "6"}, {"facebookId", "fa"}})})}};
    auto chain = std::make_unique<zorb::CRGetFacebookFriends>();
    chain->initWithFacebookFriendsArray({{"fa", {}}, {"fb", {}}});
    int requestId = -1;
    // The one expected event is 79. The id returned by the starting lambda comes back through the
    // last argument and is used to look up the data below.
    EXPECT_EQ(zt::RunChain(chains, [&] { return Start(chains, std::move(chain), 79, 80); }, &requestId),
              std::vector<int>{79});
    EXPECT_EQ(chains.social.calls, std::vector<std::string>{"GetRegisteredUsersByFacebookId(fa,fb)"});
    Value data = zt::DataUnder(chains, requestId);
    EXPECT_EQ(Links(data, "friendsList", "facebookId"), (std::vector<std::string>{"fa>5", "fb>"}));
    // The lookup's raw "userInfo" list must not appear in what the caller gets: the accounts are
    // seen only through the contacts' links.
    EXPECT_EQ(data.Find("userInfo"), nullptr);
    // The friends are also kept in the social info, both the linked and the unlinked one. The
    // assert comes first because the next line reads through the optional.
    ASSERT_TRUE(zorb::GetSocialInfo()->fbFriendsArray);
    EXPECT_EQ(zorb::GetSocialInfo()->fbFriendsArray->size(), 2u);
}

TEST(CRContactsFacebook, AFailedOrRefusedLookupClearsTheFacebookFriends)
{
    // Both ways to fail are tried: the lookup answers with its error event 223, or the call itself
    // returns a negative code. Each pass builds its own harness, so no script carries over.
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused by the module" : "refused by the server");
        zt::ZorbChainHarness chains;
        // Friends are put there beforehand, since the check at the end of the pass would prove
        // nothing if the list had been empty from the start.
        zorb::GetSocialInfo()->fbFriendsArray = std::vector<zorb::FacebookUser>{{"fa", {}}};
        if (refused)
            chains.social.refused["GetRegisteredUsersByFacebookId"] = -1;
        else
            chains.social.answers["GetRegisteredUsersByFacebookId"] = {{223, TextsValue({{"errorCode", "4"}})}};
        auto chain = std::make_unique<zorb::CRGetFacebookFriends>();
        chain->initWithFacebookFriendsArray({{"fa", {}}});
        EXPECT_EQ(zt::RunChain(chains, [&] { return Start(chains, std::move(chain), 79, 80); }),
                  std::vector<int>{80});
        EXPECT_FALSE(zorb::GetSocialInfo()->fbFriendsArray);
    }
}

// Covers two steps: turning the bulk answer into users, then the chain that fetches their infos
// and joins them with what the bulk answer knew.
TEST(CRContactsFacebook, BulkAnswersLookUpOnlyRealUserIdsWithTheirInfos)
{
    zt::ZorbChainHarness chains;
    // The user id is "5", "0", empty and absent in turn. Only the first stands for a real account,
    // so four entries give one user.
    Value bulk = Listed("bulkPersonas", {TextsValue({{"userId", "5"}, {"facebookId", "fa"}}),
                                         TextsValue({{"userId", "0"}, {"facebookId", "fb"}}),
                                         TextsValue({{"userId", ""}, {"facebookId", "fc"}}),
                                         TextsValue({{"facebookId", "fd"}})});
    std::vector<zorb::SocialUser> users = zorb::SocialUsersFromBulkPersonas(bulk);
    ASSERT_EQ(users.size(), 1u);
    chains.social.answers["GetUserInfo"] = {
        {171, Listed("userInfo", {TextsValue({{"nodusId", "5"}, {"displayname", "Bo"}, {"personaId", "1"}})})}};
    auto chain = std::make_unique<zorb::CRGetRegisteredUsersByFacebookId>();
    chain->initWithSocialUserArray(users);
    int requestId = -1;
    EXPECT_EQ(zt::RunChain(chains, [&] { return Start(chains, std::move(chain), 222, 223); }, &requestId),
              std::vector<int>{222});
    // One call for user 5 alone shows that the dropped entries do not reach the lookup.
    EXPECT_EQ(chains.social.calls, std::vector<std::string>{"GetUserInfo(5;)"});
    Value data = zt::DataUnder(chains, requestId);
    const Value* infos = data.Find("userInfo");
    ASSERT_NE(infos, nullptr);
    ASSERT_EQ(infos->Size(), 1u);
    // "fa" comes from the bulk answer and "Bo" from the scripted user info, which has no Facebook
    // id. Finding both in one record proves that the two sources were merged.
    EXPECT_EQ(infos->At(0)->TextOf("facebookId"), "fa");
    EXPECT_EQ(infos->At(0)->TextOf("displayname"), "Bo");
}

// The search must leave out a contact without an address, while the result keeps the contact in
// its place.
TEST(CRContactsGoogle, SendsOnlyContactsWithAnAddressAndReturnsThemAll)
{
    zt::ZorbChainHarness chains;
    chains.social.answers["SearchUsersByEmail"] = {
        {238, Listed("registeredUsersData", {TextsValue({{"nodusId", "8"}, {"email", "a@x"}})})}};
    auto chain = std::make_unique<zorb::CRGetGoogleContacts>();
    // The middle contact has an empty address: the call below lists two addresses, and the links
    // still show three contacts in the given order.
    chain->initWithGoogleContactsArray({{"a@x", {}}, {"", {}}, {"b@x", {}}});
    int requestId = -1;
    EXPECT_EQ(zt::RunChain(chains, [&] { return Start(chains, std::move(chain), 240, 241); }, &requestId),
              std::vector<int>{240});
    EXPECT_EQ(chains.social.calls, std::vector<std::string>{"SearchUsersByEmail(a@x,b@x)"});
    EXPECT_EQ(Links(zt::DataUnder(chains, requestId), "contactsList", "email"),
              (std::vector<std::string>{"a@x>8", ">", "b@x>"}));
}

TEST(CRContactsGoogle, AFailedSearchEndsWithTheErrorEvent)
{
    // As with the Facebook friends, a refused call and an answered error (239) must both end in
    // the caller's error event, here 241.
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused by the module" : "refused by the server");
        zt::ZorbChainHarness chains;
        if (refused)
            chains.social.refused["SearchUsersByEmail"] = -2;
        else
            chains.social.answers["SearchUsersByEmail"] = {{239, TextsValue({{"errorCode", "4"}})}};
        auto chain = std::make_unique<zorb::CRGetGoogleContacts>();
        chain->initWithGoogleContactsArray({{"a@x", {}}});
        EXPECT_EQ(zt::RunChain(chains, [&] { return Start(chains, std::move(chain), 240, 241); }),
                  std::vector<int>{241});
    }
}

} // namespace contact_matching_test
