// The dev services' identity services over their shipped account store:
// each route's answer, the token the friends and avatar services want, and
// the failure variants.
#include "DevIdentityService.h"
#include "DevServicesRouter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zt {
namespace {

// Builds the request in memory, so the tests need no socket or running server. With an empty token
// the AuthToken header is left out altogether, not sent empty; the case of friends without a token
// relies on this to get its 401.
HttpRequest IdentityRequest(const std::string& method, const std::string& target, const std::string& token = "",
                            const std::string& body = "")
{
    HttpRequest request;
    request.m_Method = method;
    request.m_Target = target;
    request.m_Body = body;
    if (!token.empty())
        request.m_Headers.emplace_back("AuthToken", token);
    return request;
}

// GoogleTest makes a new fixture, and so a new router with a freshly read store, for each TEST_F.
// Tests may therefore register accounts, send invitations or switch failures on without reaching
// one another. Two tests depend on it: both expect the first registration to get nodus id 1010.
class DevIdentity : public ::testing::Test {
protected:
    // Requests go through the router rather than straight to the identity service, because some
    // expectations need both. An unlisted device's getLatestUid, for example, falls through to the
    // fixed answer, recognisable in the table by the space in "isAnon": "true".
    DevServicesRouter m_Router{ZT_SHIPPED_ANSWERS};
    HttpAnswer Ask(const HttpRequest& request) { return m_Router.Route(request); }
};

// Runs one request per route against the shipped accounts and looks for a telling part of each
// answer. The expected texts are tied to that store: changing an account, a friend list or a
// gallery there means changing the rows here.
TEST_F(DevIdentity, RoutesAnswerFromTheAccountStore)
{
    // The expected text is a fragment of the body, not the whole of it. A row such as
    // {"resultCode":-20017, ends at the comma on purpose: it fixes the code and that another field
    // follows, but leaves the message's wording free.
    struct Case {
        const char* name;
        HttpRequest request;
        const char* contentType;
        std::string expected;
    };
    // Only the first log-in carries these parameters. The other log-ins leave them out and still
    // get their normal result, so the route does not require them.
    const std::string ids = "hwId=1&apiVer=1.0.0&productId=2&sellId=3";
    // Rows for refusals sit beside the successes they differ from: enc-bo-1 logs in 900000002 but
    // gives -20001 with 900000001. The two blocked-state rows view one pair from both ends: 1001
    // blocks 1004, so asking as 1001 gives true and false, and asking as 1004 gives false and
    // true.
    const Case cases[] = {
        {"log-in by e-mail and password",
         IdentityRequest("GET", "/user/api/iphone/authenticateUser?" + ids +
                                    "&uid=900000001&email=ann@zebtown.test&password=zebs-rule&vndeviceid=D"),
         "application/json", R"("encryptedToken":"enc-ann-1","user":{"uid":"900000001","nodusId":"1001")"},
        {"log-in with a wrong password",
         IdentityRequest("GET", "/user/api/iphone/authenticateUser?uid=900000001&email=ann@zebtown.test&password=x"),
         "application/json", R"({"resultCode":-20017,)"},
        {"log-in by the encrypted token",
         IdentityRequest("GET", "/user/api/iphone/authenticateUser?uid=900000002&encryptedToken=enc-bo-1"),
         "application/json", R"("user":{"uid":"900000002")"},
        {"the encrypted token of another user",
         IdentityRequest("GET", "/user/api/iphone/authenticateUser?uid=900000001&encryptedToken=enc-bo-1"),
         "application/json", R"({"resultCode":-20001,)"},
        {"auth token", IdentityRequest("GET", "/user/api/core/getAuthToken?uid=900000001&encryptedToken=enc-ann-1"),
         "application/json", R"({"resultCode":0,"authToken":"auth-ann-1","uid":"900000001"})"},
        {"user infos", IdentityRequest("POST", "/user/api/core/getUserInfo", "", R"({"nodusIds":["1003"],"uids":[]})"),
         "application/json", R"({"resultCode":0,"userInfo":[{"uid":"900000003","nodusId":"1003","username":"cy")"},
        {"a user's last login", IdentityRequest("POST", "/user/api/core/getUserInfo", "", R"({"uids":["900000003"]})"),
         "application/json", R"("lastLogin":"2026-11-02T21:40Z"}])"},
        {"a user who never logged in", IdentityRequest("POST", "/user/api/core/getUserInfo", "", R"({"uids":["900000007"]})"),
         "application/json", R"("facebookId":""}])"},
        {"search with an encoded text",
         IdentityRequest("GET", "/user/api/core/searchUserByEmailOrUsername?searchString=dee%40zebtown.test"),
         "application/json", R"("userInfo":[{"uid":"900000004")"},
        {"search by e-mail addresses, unknown ones left out",
         IdentityRequest("POST", "/user/api/core/searchUserByEmails", "",
                         R"({"emails":["nobody@zebtown.test","bo@zebtown.test"]})"),
         "application/json",
         R"("bulkEmailSearchResults":[{"userId":"1002","emailAddress":"bo@zebtown.test","displayName":"Bo"}])"},
        {"the latest user of a device an account last logged in on",
         IdentityRequest("GET", "/user/api/iphone/getLatestUid?hwId=1&vndeviceid=DEV0000000000000000000000000000000000001001"),
         "application/json", R"({"resultCode":0,"uid":"900000001","isAnon":"false"})"},
        {"the latest user of any other device",
         IdentityRequest("GET", "/user/api/iphone/getLatestUid?hwId=1&vndeviceid=DEV0000000000000000000000000000000000000001"),
         "application/json", R"("isAnon": "true")"},
        {"user ids of nodus ids, an unknown one left out",
         IdentityRequest("POST", "/user/api/core/getConfluoIds", "", R"({"hwId":"1","nodusIds":["1002","4242","1007"]})"),
         "application/json",
         R"({"resultCode":0,"idPairs":[{"nodusId":"1002","confluoId":"900000002"},{"nodusId":"1007","confluoId":"900000007"}]})"},
        {"user ids without a list", IdentityRequest("POST", "/user/api/core/getConfluoIds", "", R"({"nodusIds":"1002"})"),
         "application/json", R"({"resultCode":-20001,"message":"The request has no list of nodus ids"})"},
        {"a profile", IdentityRequest("GET", "/user/api/core/getUserProfile?nodusId=1001&selfNodusId=1001"),
         "application/json",
         R"({"resultCode":0,"nodusId":"1001","uid":"900000001","firstName":"Ann","lastName":"Lee","gender":"")"},
        {"the profile of nobody known", IdentityRequest("GET", "/user/api/core/getUserProfile?nodusId=4242"),
         "application/json", R"({"resultCode":-20001,)"},
        {"document", IdentityRequest("GET", "/user/api/core/getDocument?docType=tos&language=fr"), "application/json",
         R"("document":"Zebtown terms of service: play kindly.")"},
        {"friend ids", IdentityRequest("GET", "/friends/user/1001/globalgroup/friendIds", "auth-ann-1"), "text/xml",
         "<user><userId>1002</userId></user><user><userId>1003</userId></user>"},
        {"friend list", IdentityRequest("GET", "/friends/getFriendsList?nodusId=1001", "auth-ann-1"), "text/xml",
         "<user><userId>1002</userId><name>bo</name></user>"},
        {"received invitations", IdentityRequest("GET", "/friends/retrieveInvitation?nodusId=1001", "auth-ann-1"),
         "text/xml", "<invitation><inviter><userId>1005</userId></inviter><comment>Shall we swap seeds?</comment>"},
        {"sent invitations", IdentityRequest("GET", "/friends/user/1001/pendingfriends", "auth-ann-1"), "text/xml",
         "<users><user><userId>1009</userId></user></users>"},
        {"a blocked user", IdentityRequest("GET", "/friends/user/1001/mutedStateWith/1004", "auth-ann-1"), "text/xml",
         "<userBlocksOther>true</userBlocksOther><otherBlocksUser>false</otherBlocksUser><otherId>1004</otherId>"},
        {"blocked by the other", IdentityRequest("GET", "/friends/user/1004/mutedStateWith/1001", "auth-bo-1"),
         "text/xml", "<userBlocksOther>false</userBlocksOther><otherBlocksUser>true</otherBlocksUser>"},
        {"friends without a token", IdentityRequest("GET", "/friends/user/1001/globalgroup/friendIds"), "text/xml",
         R"(<error code="401">)"},
        {"galleries", IdentityRequest("GET", "/avatar/galleries/frontend", "auth-ann-1"), "text/xml",
         "<galleryName>Garden friends</galleryName>"},
        {"a gallery's avatars", IdentityRequest("GET", "/avatar/gallery/5/avatars?size=0,1,2", "auth-ann-1"),
         "text/xml", "<avatarId>12</avatarId>"},
        {"users' avatars", IdentityRequest("GET", "/avatar/user/1001;1002/avatars?size=0,1,2", "auth-ann-1"),
         "text/xml", "<user><userId>1002</userId><avatar><avatarId>12</avatarId>"},
    };
    for (const Case& c : cases) {
        // Adds the row's name to a failure message, since every row fails at the same lines below.
        SCOPED_TRACE(c.name);
        const HttpAnswer answer = Ask(c.request);
        // Holds for the refusals too: a wrong password or a missing token is reported inside the
        // body, with the HTTP status still 200. The status therefore shows that the route
        // answered, and the fragment below shows what it decided.
        EXPECT_EQ(answer.m_Status, 200);
        EXPECT_EQ(answer.m_ContentType, c.contentType);
        EXPECT_NE(answer.m_Body.find(c.expected), std::string::npos) << answer.m_Body;
    }
}

// Each address the services hand out for a picture, a player's avatar or a
// game's icon in the catalogue, is one they answer with a PNG.
// The built answers, where the pictures are PNGs.
TEST(DevIdentityPictures, TheAvatarsAndTheGameIconsTheServicesNameAreServedAsPictures)
{
    // A plain TEST with its own router, because the fixture's router reads the shipped folder
    // instead of the built one.
    DevServicesRouter router{ZT_BUILT_ANSWERS};
    auto Ask = [&router](const HttpRequest& request) { return router.Route(request); };
    // The answers carry absolute addresses, so the requests that ask for them name a host, and
    // each address found is then expected to start with that same host and port.
    const std::string host = "127.0.0.1:8123";
    // Takes the request by value, so the header is added to a copy that is then handed back, and a
    // temporary can be passed in directly.
    auto withHost = [&host](HttpRequest request) {
        request.m_Headers.emplace_back("Host", host);
        return request;
    };
    // Pairs each request with the two marks that enclose an address in its answer: the link
    // element in the avatars' XML and the pvqIconURL field in the games' JSON. A further service
    // that names pictures needs only another row, and a new total in the count below.
    const std::pair<HttpRequest, std::pair<std::string, std::string>> named[] = {
        {withHost(IdentityRequest("GET", "/avatar/user/1001;1002;1003;1006/avatars?size=0,1,2", "auth-ann-1")),
         {"<link>", "</link>"}},
        {withHost(IdentityRequest("POST", "/product/api/core/getGameInfo", "",
                                  R"({"sellIds":["2001","2002","2003","2004"],"langCode":"en"})")),
         {"\"pvqIconURL\":\"", "\""}},
    };
    // A set, so a picture shared by two players is counted and fetched once. That is how four
    // players and four games come to 3 + 4 = 7 addresses.
    std::set<std::string> addresses;
    for (const auto& [request, marks] : named) {
        const std::string body = Ask(request).m_Body;
        for (size_t at = body.find(marks.first); at != std::string::npos; at = body.find(marks.first, at + 1)) {
            const size_t start = at + marks.first.size();
            addresses.insert(body.substr(start, body.find(marks.second, start) - start));
        }
    }
    // Four players (three pictures) and four games.
    ASSERT_EQ(addresses.size(), 7u);
    // The exact count asserted just before matters for the loop that follows: with no addresses
    // found, the loop would check nothing and the test would pass.
    const std::string base = "http://" + host;
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        // Must be an assertion that stops the test, because the next line cuts the base off the
        // address, and substr throws when the address is shorter than that. The base here is 21
        // characters long, and what remains is the path the router is asked for.
        ASSERT_EQ(address.compare(0, base.size(), base), 0);
        const HttpAnswer picture = Ask(IdentityRequest("GET", address.substr(base.size())));
        EXPECT_EQ(picture.m_Status, 200);
        // Compares the first four bytes of the PNG signature. The escape ends after 89 because P
        // is not a hexadecimal digit, so the literal is the byte 0x89 followed by the three
        // letters.
        EXPECT_EQ(picture.m_Body.compare(0, 4, "\x89PNG"), 0);
    }
}

// Covers the routes behind log-in, registration and account set-up, mostly their refusals. The
// codes tell the causes apart: -20017 for a password that does not open the account, -20022 for an
// account with an identity only, -20045 for an address already in use, -20049 for a taken name and
// -20001 for the rest.
TEST_F(DevIdentity, TheAccountRoutesAnswerTheAccountScreens)
{
    struct Case {
        const char* name;
        HttpRequest request;
        std::string expected;
    };
    const Case cases[] = {
        {"a wrong password", IdentityRequest("GET", "/user/api/iphone/authenticateUser?email=ann@zebtown.test&password=x"),
         R"({"resultCode":-20017,)"},
        {"an account without a password takes no empty one",
         IdentityRequest("GET", "/user/api/iphone/authenticateUser?uid=900000003&email=cy@zebtown.test&password="),
         R"({"resultCode":-20017,)"},
        {"an identity-only account",
         IdentityRequest("GET", "/user/api/iphone/authenticateUser?email=fay%40zebtown.test&password=fay-ferns"),
         R"({"resultCode":-20022,)"},
        {"a free name", IdentityRequest("GET", "/user/api/core/isUsernameAvailableWithProfanity?userName=zed&namespace=n"),
         R"({"resultCode":0,"available":true})"},
        {"a taken name in other capitals",
         IdentityRequest("GET", "/user/api/core/isUsernameAvailableWithProfanity?userName=ANN&namespace=n"),
         R"({"resultCode":0,"available":false,"suggestedUsernames":["ANN01","ANN02","ANN03"]})"},
        {"a name asked without one", IdentityRequest("GET", "/user/api/core/isUsernameAvailableWithProfanity?namespace=n"),
         R"({"resultCode":-20001,"message":"isUsernameAvailableWithProfanity wants a userName"})"},
        {"names for an account's set-up", IdentityRequest("GET", "/user/api/core/getAvailableUsername?nodusUid=1006"),
         R"({"resultCode":0,"available":true,"suggestedUsernames":["fay01","fay02","fay03"]})"},
        {"names for no account", IdentityRequest("GET", "/user/api/core/getAvailableUsername?nodusUid=77"),
         R"({"resultCode":-20001,)"},
        {"users by e-mail, unknown ones left out",
         IdentityRequest("POST", "/user/api/core/getRegisteredUsersByEmail", "",
                         R"({"emails":["nobody@zebtown.test","fay@zebtown.test","bo@zebtown.test"]})"),
         R"("registeredUsersData":[{"uid":"","nodusId":"1006","username":"","displayname":"","firstName":"","lastName":"","email":"fay@zebtown.test","facebookId":""},{"uid":"900000002")"},
        {"users by e-mail without a list", IdentityRequest("POST", "/user/api/core/getRegisteredUsersByEmail", "", "{}"),
         R"({"resultCode":-20001,)"},
        {"a forgotten password of a known address",
         IdentityRequest("GET", "/user/api/core/forgotPassword?email=bo%40zebtown.test"), R"({"resultCode":0})"},
        {"a forgotten password of an unknown address",
         IdentityRequest("GET", "/user/api/core/forgotPassword?email=nobody%40zebtown.test"),
         R"({"resultCode":-20001,"message":"No account has this address"})"},
        {"the terms with their version", IdentityRequest("GET", "/user/api/core/getDocument?docType=tos&language=en"),
         R"("version":"webterms/1.0","content":"Zebtown terms of service: play kindly.")"},
        {"a registration without its name",
         IdentityRequest("POST", "/user/api/core/registerUser", "",
                         R"({"uid":"900000001","email":"kit@zebtown.test","password":"kit-grows","dob":"1990-01-01"})"),
         R"({"resultCode":-20001,"message":"registerUser wants userName"})"},
        {"a registration of a taken name",
         IdentityRequest("POST", "/user/api/core/registerUser", "",
                         R"({"uid":"9","email":"kit@zebtown.test","password":"kit-grows","dob":"1990-01-01","userName":"Bo"})"),
         R"({"resultCode":-20049,)"},
        {"a registration of an address with an account",
         IdentityRequest("POST", "/user/api/core/registerUser", "",
                         R"({"uid":"9","email":"bo@zebtown.test","password":"kit-grows","dob":"1990-01-01","userName":"kit"})"),
         R"({"resultCode":-20045,)"},
        {"a registration that is no JSON", IdentityRequest("POST", "/user/api/core/registerUser", "", "{uid"),
         R"({"resultCode":-20001,"message":"The request is not a JSON object"})"},
        {"a profile change without a live token",
         IdentityRequest("POST", "/user/api/core/changeUserProfile", "", R"({"uid":"900000001","authToken":"x"})"),
         R"({"resultCode":-20001,)"},
        {"a profile change of a strange gender",
         IdentityRequest("POST", "/user/api/core/changeUserProfile", "",
                         R"({"uid":"900000001","authToken":"auth-ann-1","gender":"x"})"),
         R"({"resultCode":-20001,"message":"gender is female or male"})"},
        {"the IP location", IdentityRequest("GET", "/cipgl/api/core/getGeolocationFromRequest?hwId=1"),
         R"({"resultCode":0,"countryCode":"US"})"},
        {"the optional fields", IdentityRequest("GET", "/m2u/api/core/getOptionalRegistrationFields?language=en&screenType=1,2"),
         R"("fieldId": 7, "fieldType": 7)"},
        {"the registration message", IdentityRequest("GET", "/m2u/api/core/getRegistrationMessages?language=fr&type=10,11"),
         R"("type": 11)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpAnswer answer = Ask(c.request);
        // No content type is compared in this table; only the status and the fragment decide.
        EXPECT_EQ(answer.m_Status, 200);
        EXPECT_NE(answer.m_Body.find(c.expected), std::string::npos) << answer.m_Body;
    }
}

// Follows one new account from registration to log-in and name look-up. The closing request
// repeats the address with the unused name kit2, so its -20045 can come only from the address and
// not from the name.
TEST_F(DevIdentity, ARegisteredAccountLogsInWithItsPasswordAndKeepsItsName)
{
    const HttpAnswer registered =
        Ask(IdentityRequest("POST", "/user/api/core/registerUser", "",
                            R"({"uid":"900000042","email":"kit@zebtown.test","password":"kit-grows",)"
                            R"("dob":"1990-01-01","userName":"kit","tosVersion":"webterms/1.0"})"));
    // Stops the test on failure, since every later step needs this account. Only the start of the
    // token, enc-1010-, is matched: it contains the new nodus id, and the rest is left open.
    ASSERT_NE(registered.m_Body.find(R"({"resultCode":0,"encryptedToken":"enc-1010-)"), std::string::npos)
        << registered.m_Body;
    EXPECT_NE(registered.m_Body.find(R"("user":{"uid":"900000042","nodusId":"1010","username":"kit")"),
              std::string::npos)
        << registered.m_Body;
    // Ends at "password=" so that each log-in below appends the password it tries.
    const std::string login = "/user/api/iphone/authenticateUser?uid=900000042&email=kit%40zebtown.test&password=";
    EXPECT_NE(Ask(IdentityRequest("GET", login + "kit-grows")).m_Body.find(R"("authenticated":1)"), std::string::npos);
    // One letter short of the real password, so a comparison that accepted a matching beginning
    // would be caught here.
    EXPECT_NE(Ask(IdentityRequest("GET", login + "kit-grow")).m_Body.find("-20017"), std::string::npos);
    // Asks for "Kit" after "kit" was registered: a name taken at run time is compared without
    // regard to capitals, just like one read from the store.
    EXPECT_NE(Ask(IdentityRequest("GET", "/user/api/core/isUsernameAvailableWithProfanity?userName=Kit")).m_Body.find(
                  R"("available":false)"),
              std::string::npos);
    // The same address or name a second time is refused.
    EXPECT_NE(Ask(IdentityRequest("POST", "/user/api/core/registerUser", "",
                                  R"({"uid":"9","email":"kit@zebtown.test","password":"p","dob":"d","userName":"kit2"})"))
                  .m_Body.find("-20045"),
              std::string::npos);
}

// Account 1006 starts with an address and a password but no name or user id. The two refused
// attempts come first and must leave it unchanged, or the third request would not find an account
// still waiting for its set-up.
TEST_F(DevIdentity, TheAccountSetUpGivesAnIdentityOnlyAccountItsNameAndUserId)
{
    const std::string setUp = "/user/api/core/setUserName";
    EXPECT_NE(Ask(IdentityRequest("POST", setUp, "", R"({"email":"fay@zebtown.test","password":"no","userName":"fay"})"))
                  .m_Body.find("-20017"),
              std::string::npos);
    // The password is right this time, so the refusal is due to the name alone.
    EXPECT_NE(Ask(IdentityRequest("POST", setUp, "", R"({"email":"fay@zebtown.test","password":"fay-ferns","userName":"bo"})"))
                  .m_Body.find("-20049"),
              std::string::npos);
    const HttpAnswer named = Ask(IdentityRequest(
        "POST", setUp, "", R"({"uid":"900000001","email":"fay@zebtown.test","password":"fay-ferns","userName":"fay01"})"));
    // The device's user id is another account's: the account gets its own.
    EXPECT_NE(named.m_Body.find(R"("authenticated":1,"encryptedToken":"enc-1006-)"), std::string::npos) << named.m_Body;
    // The request offered 900000001, which belongs to ann, and the account receives 900000010
    // instead. Taking the offered id would leave two accounts sharing one user id.
    EXPECT_NE(named.m_Body.find(R"("user":{"uid":"900000010","nodusId":"1006","username":"fay01")"), std::string::npos)
        << named.m_Body;
    // This same log-in gives -20022 while the account has only its identity. Getting a user back
    // now shows that the set-up was stored, not merely echoed in its own answer.
    const HttpAnswer login = Ask(IdentityRequest(
        "GET", "/user/api/iphone/authenticateUser?email=fay%40zebtown.test&password=fay-ferns"));
    EXPECT_NE(login.m_Body.find(R"("user":{"uid":"900000010")"), std::string::npos) << login.m_Body;
}

// Changes a profile and reads it back through a different route, so the new names must have
// reached the store. The change names the account by uid 900000002 and the reading by nodus id
// 1002, which are the same account.
TEST_F(DevIdentity, AProfileChangeKeepsTheRealNameAndGender)
{
    // Unlike the friends routes, this one takes its token from the JSON body, so no header token
    // is passed. With the display name switch at "1", the display name becomes the first and last
    // name joined by a space: "Bo" and "Lee Park" give "Bo Lee Park".
    const HttpAnswer changed =
        Ask(IdentityRequest("POST", "/user/api/core/changeUserProfile", "",
                            R"({"uid":"900000002","authToken":"auth-bo-1","firstName":"Bo","lastName":"Lee Park",)"
                            R"("gender":"female","displayNameSwitch":"1"})"));
    EXPECT_EQ(changed.m_Body, R"({"resultCode":0})");
    const HttpAnswer info =
        Ask(IdentityRequest("POST", "/user/api/core/getUserInfo", "", R"({"nodusIds":["1002"]})"));
    EXPECT_NE(info.m_Body.find(R"("displayname":"Bo Lee Park","firstName":"Bo","lastName":"Lee Park")"),
              std::string::npos)
        << info.m_Body;
}

// Sets the country in both ways, through the control route and through the router's own method,
// and checks after each that the location route answers it. Both write the same setting, so the
// later call wins.
TEST_F(DevIdentity, TheIpLocationAnswersTheChosenCountry)
{
    const HttpRequest location = IdentityRequest("GET", "/cipgl/api/core/getGeolocationFromRequest");
    // One code in capitals and one in small letters: each comes back exactly as it was given,
    // without a change of case.
    for (const char* country : {"DE", "ch"}) {
        EXPECT_EQ(Ask(IdentityRequest("POST", "/_control/identity", "", std::string("country=") + country)).m_Status, 200);
        EXPECT_EQ(Ask(location).m_Body, std::string(R"({"resultCode":0,"countryCode":")") + country + "\"}");
    }
    // Three ways to miss the rule of two letters: none, one too many, and a digit in second place.
    for (const char* refused : {"country=", "country=USA", "country=1A"})
        EXPECT_EQ(Ask(IdentityRequest("POST", "/_control/identity", "", refused)).m_Status, 400) << refused;
    // The country set last was "ch", so finding it here shows that the refused values changed
    // nothing.
    EXPECT_NE(Ask(location).m_Body.find(R"("ch")"), std::string::npos);
    // The method applies the same rule as the control route, but reports a refusal by returning
    // false.
    EXPECT_FALSE(m_Router.SetIpCountry("U"));
    EXPECT_TRUE(m_Router.SetIpCountry("FR"));
    EXPECT_NE(Ask(location).m_Body.find(R"("FR")"), std::string::npos);
}

// Checks the password comparison against a hash given in the test, apart from the shipped
// accounts. Damaged hashes are included because they must refuse the log-in without keeping the
// store from loading.
TEST(DevIdentityStore, PasswordsComeAsSaltedHashesAndOnlyTheirOwnOpensTheAccount)
{
    struct Case {
        const char* name;
        const char* hash;
        const char* password;
        const char* expected;
    };
    // One salt serves all the rows, so only the hash or the password differs between them.
    const char* const salt = "00112233445566778899aabbccddeeff";
    // Belongs to "pw-1234" with the salt above, as 64 hexadecimal digits. A change to how the
    // service hashes passwords breaks the first row, and the stored accounts' hashes would then
    // need the same renewal as this one.
    const char* const hash = "69d0b4778e4010d7766d391b1fb14f80a2d2344205d7b44538e609c131c7b1d0";
    // The shortened hash is the first 16 digits of the real one, offered with the right password.
    // A comparison that went only as far as the shorter of the two would let it in.
    const Case cases[] = {
        {"its password", hash, "pw-1234", R"("authenticated":1)"},
        {"another password", hash, "pw-1235", R"({"resultCode":-20017,)"},
        {"a hash cut short", "69d0b4778e4010d7", "pw-1234", R"({"resultCode":-20017,)"},
        {"a hash that is no hex", "zz", "pw-1234", R"({"resultCode":-20017,)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder does not exist, so the service starts without a store and knows only the
        // account loaded on the next line.
        DevIdentityService service("/nonexistent");
        ASSERT_TRUE(service.LoadStore(std::string(R"({"users":[{"uid":"5","nodusId":"9","email":"a@b.test",)") +
                                      R"("username":"a","passwordSalt":")" + salt + R"(","passwordHash":")" + c.hash +
                                      R"("}]})"));
        // The log-in sends no user id, so the account is found by its address alone, after %40 has
        // been decoded to @.
        const HttpAnswer answer = service.Answer(IdentityRequest(
            "GET", std::string("/user/api/iphone/authenticateUser?email=a%40b.test&password=") + c.password));
        EXPECT_NE(answer.m_Body.find(c.expected), std::string::npos) << answer.m_Body;
    }
}

// Registers four accounts at once through one router. Choosing the next nodus id and adding the
// account must happen as one step under the service's lock; otherwise two threads could take the
// same id.
TEST_F(DevIdentity, RegistrationsFromSeveralConnectionsEachGetTheirOwnAccount)
{
    // The service answers each connection on a thread of its own.
    constexpr int kThreads = 4;
    // Sized before any thread starts and never resized, so each thread can write its own element
    // without a lock.
    std::vector<std::string> bodies(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([this, i, &bodies] {
            // The thread's number makes name, address and user id unique: thread 2 registers
            // grower2 with user id 910000002. No registration is then refused as a duplicate of
            // another.
            const std::string name = "grower" + std::to_string(i);
            bodies[i] = Ask(IdentityRequest("POST", "/user/api/core/registerUser", "",
                                            R"({"uid":"91000000)" + std::to_string(i) + R"(","email":")" + name +
                                                R"(@zebtown.test","password":"pw-1234","dob":"1990-01-01","userName":")" +
                                                name + R"("})"))
                            .m_Body;
            // The answer is dropped on purpose. The request is there to read the account list
            // while other threads may still be adding to it.
            Ask(IdentityRequest("GET", "/user/api/core/isUsernameAvailableWithProfanity?userName=" + name));
        });
    // Must come before the bodies are read: joining guarantees that each thread's write is
    // finished and visible here.
    for (std::thread& thread : threads)
        thread.join();
    std::set<std::string> ids;
    for (const std::string& body : bodies) {
        const size_t at = body.find(R"("nodusId":")");
        ASSERT_NE(at, std::string::npos) << body;
        // The searched text "nodusId":" is 11 characters long, so the id starts at at + 11, and
        // ids in this range have four digits. A fifth digit would be cut off, so the length must
        // change if the ids ever grow.
        ids.insert(body.substr(at + 11, 4));
    }
    // Which thread gets which id depends on timing, so the ids are compared as a set. An id given
    // twice would leave fewer than four entries.
    EXPECT_EQ(ids, (std::set<std::string>{"1010", "1011", "1012", "1013"}));
}

// Each masked character becomes one star, so zebs-rule turns into nine, and the value ends at the
// next & or space. The rest of the line stays readable. The passwordless row shows that a
// parameter is masked for its whole name, not for beginning with "password".
TEST(DevIdentityLog, RequestLinesShowNoPasswordOrToken)
{
    struct Case {
        const char* line;
        const char* shown;
    };
    const Case cases[] = {
        {"GET /user/api/iphone/authenticateUser?uid=1&email=a@b.c&password=zebs-rule&vndeviceid=D -> 200",
         "GET /user/api/iphone/authenticateUser?uid=1&email=a@b.c&password=*********&vndeviceid=D -> 200"},
        {"GET /x?uid=1&newPassword=abc -> 200", "GET /x?uid=1&newPassword=*** -> 200"},
        {"GET /x?encryptedToken=enc-1&authToken=t -> 200", "GET /x?encryptedToken=*****&authToken=* -> 200"},
        {"GET /x?passwordless=1 -> 200", "GET /x?passwordless=1 -> 200"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaskIdentitySecrets(c.line), c.shown);
}

// Sends one and the same request under each variant, so any difference in the answers comes from
// the switch alone.
TEST_F(DevIdentity, TheControlRouteSwitchesEveryLaterAnswerToAFailure)
{
    struct Case {
        const char* variant;
        int status;
        std::string body;
        bool closed;
    };
    // The "ok" row comes last to show that the service returns to its normal answers after the
    // failures. The request is for a JSON route, yet xml-error still answers XML: the variant sets
    // the form, not the route.
    const Case cases[] = {
        {"-5", 200, R"({"resultCode":-5,)", false},
        {"-20001", 200, R"({"resultCode":-20001,)", false},
        {"-20020", 200, R"({"resultCode":-20020})", false},
        {"xml-error", 200, R"(<error code="500">)", false},
        {"html", 502, "<html>", false},
        {"close", 200, "", true},
        {"ok", 200, R"("authToken":"auth-ann-1")", false},
    };
    const HttpRequest token = IdentityRequest("GET", "/user/api/core/getAuthToken?uid=900000001&encryptedToken=enc-ann-1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        // The control route has to answer normally while a failure is switched on; otherwise the
        // next row could not switch it off again.
        EXPECT_EQ(Ask(IdentityRequest("POST", "/_control/identity", "", std::string("answer=") + c.variant)).m_Status,
                  200);
        const HttpAnswer answer = Ask(token);
        EXPECT_EQ(answer.m_Status, c.status);
        // For "close" this flag is what marks the variant, since the status stays 200 as in a
        // normal answer.
        EXPECT_EQ(answer.m_Close, c.closed);
        EXPECT_NE(answer.m_Body.find(c.body), std::string::npos) << answer.m_Body;
    }
    EXPECT_EQ(Ask(IdentityRequest("POST", "/_control/identity", "", "answer=nonsense")).m_Status, 400);
}

// Sends several invitations and then inspects the lists on both sides. An answer of "ok" does not
// say that anything was stored, so the lists decide what really happened.
TEST_F(DevIdentity, AnInvitationSentIsPendingForBothSidesOnce)
{
    const HttpRequest sent = IdentityRequest("GET", "/friends/user/1001/pendingfriends", "auth-ann-1");
    // Ann's token is used to read the invitations of 1008: reading wants a known account's token,
    // while inviting in another user's name is refused with 403.
    const HttpRequest received = IdentityRequest("GET", "/friends/retrieveInvitation?nodusId=1008", "auth-ann-1");
    const std::string invite = "/friends/inviteFriend?hwId=1&apiVer=1.0.0&nodusId=1001&friendId=1008&comment=Hi%20Hal";
    struct Case {
        const char* name;
        HttpRequest request;
        const char* answer;
    };
    // The order matters for the first two rows, as the second repeats the first. Repeating an
    // invitation, inviting a friend and inviting oneself all answer "ok" without adding anything,
    // while an unknown user gives 404.
    const Case cases[] = {
        {"an invitation", IdentityRequest("GET", invite, "auth-ann-1"), "<result>ok</result>"},
        {"the same again", IdentityRequest("GET", invite, "auth-ann-1"), "<result>ok</result>"},
        {"to a friend", IdentityRequest("GET", "/friends/inviteFriend?nodusId=1001&friendId=1002", "auth-ann-1"),
         "<result>ok</result>"},
        {"to oneself", IdentityRequest("GET", "/friends/inviteFriend?nodusId=1001&friendId=1001", "auth-ann-1"),
         "<result>ok</result>"},
        {"to nobody known", IdentityRequest("GET", "/friends/inviteFriend?nodusId=1001&friendId=4242", "auth-ann-1"),
         R"(<error code="404">)"},
        {"in another user's name", IdentityRequest("GET", "/friends/inviteFriend?nodusId=1002&friendId=1008", "auth-ann-1"),
         R"(<error code="403">)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpAnswer answer = Ask(c.request);
        EXPECT_NE(answer.m_Body.find(c.answer), std::string::npos) << answer.m_Body;
    }
    // Matches the list from its opening to its closing tag, so an extra entry would break it. User
    // 1009 was pending before, 1008 is added once after it, and neither the friend 1002 nor 1001
    // itself appears.
    EXPECT_NE(Ask(sent).m_Body.find("<users><user><userId>1009</userId></user><user><userId>1008</userId></user></users>"),
              std::string::npos)
        << Ask(sent).m_Body;
    const std::string invitations = Ask(received).m_Body;
    EXPECT_NE(invitations.find("<invitation><inviter><userId>1001</userId></inviter><comment>Hi Hal</comment></invitation>"),
              std::string::npos)
        << invitations;
    // Searches for a second invitation from just past the first and expects none, which shows that
    // the repeated request did not reach 1008 twice.
    EXPECT_EQ(invitations.find("<invitation>", invitations.find("<invitation>") + 1), std::string::npos) << invitations;
    // The invitation refused with 403 was made in the name of 1002, so this looks for 1008 among
    // that user's sent ones to make sure the refusal stored nothing.
    EXPECT_EQ(Ask(IdentityRequest("GET", "/friends/user/1002/pendingfriends", "auth-bo-1")).m_Body.find("1008"),
              std::string::npos);
}

// Both ways of answering must clear the invitation from the receiver's and the sender's lists;
// they differ only in whether a friendship follows. One table therefore runs the same steps for
// both.
TEST_F(DevIdentity, AnAnsweredInvitationLeavesBothSidesAndAConfirmedOneMakesFriends)
{
    struct Case {
        const char* name;
        const char* route;
        bool friends;
    };
    const Case cases[] = {
        {"confirmed", "/friends/confirmInvitation", true},
        {"rejected", "/friends/rejectInvitation", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new router for each row, because answering uses up the single invitation from 1005 to
        // 1001 that both rows need.
        DevServicesRouter router{ZT_SHIPPED_ANSWERS};
        auto ask = [&router](const std::string& target, const std::string& token) {
            return router.Route(IdentityRequest("GET", target, token)).m_Body;
        };
        // nodusId is the user who answers and friendId the one who sent the invitation.
        const std::string answer = std::string(c.route) + "?hwId=1&nodusId=1001&friendId=1005";
        // Comes before the valid answer on purpose: a token of another account gets 403 and must
        // leave the invitation in place, or the next line would find nothing to confirm or reject.
        EXPECT_NE(ask(answer, "auth-bo-1").find(R"(<error code="403">)"), std::string::npos);
        EXPECT_NE(ask(answer, "auth-ann-1").find("<result>ok</result>"), std::string::npos);
        EXPECT_EQ(ask("/friends/retrieveInvitation?nodusId=1001", "auth-ann-1").find("1005"), std::string::npos);
        EXPECT_EQ(ask("/friends/user/1005/pendingfriends", "auth-ann-1").find("1001"), std::string::npos);
        // Compares whether the friend is listed with what the row expects, so a rejection is also
        // checked for not making friends.
        EXPECT_EQ(ask("/friends/getFriendsList?nodusId=1001", "auth-ann-1").find("<userId>1005</userId>") !=
                      std::string::npos,
                  c.friends);
        // The same check from the other end, since a friendship is kept in both users' lists.
        EXPECT_EQ(ask("/friends/user/1005/globalgroup/friendIds", "auth-ann-1").find("<userId>1001</userId>") !=
                      std::string::npos,
                  c.friends);
        // Answered once, it is gone: a second answer finds nothing to answer.
        EXPECT_NE(ask(answer, "auth-ann-1").find(R"(<error code="404">)"), std::string::npos);
    }
}

// Takes one service from no store, through a text that cannot be parsed, to a usable store. This
// shows that a failed load leaves it answering 503 and that a later good load brings it into use.
TEST_F(DevIdentity, ADamagedStoreAnswersUnavailable)
{
    DevIdentityService service("/nonexistent");
    EXPECT_EQ(service.Answer(IdentityRequest("GET", "/user/api/core/getAuthToken?uid=1")).m_Status, 503);
    EXPECT_FALSE(service.LoadStore("{not json"));
    EXPECT_EQ(service.Answer(IdentityRequest("GET", "/friends/getFriendsList?nodusId=1")).m_Status, 503);
    // The number 3 among the friend ids is not a string, yet it neither makes the load fail nor
    // hides the entry before it.
    EXPECT_TRUE(service.LoadStore(R"({"users":[{"nodusId":"1","authToken":"t"}],"friends":{"1":["2",3]}})"));
    const HttpAnswer answer = service.Answer(IdentityRequest("GET", "/friends/getFriendsList?nodusId=1", "t"));
    // Friend 2 has no account in this store but is still listed, with an empty name.
    EXPECT_NE(answer.m_Body.find("<user><userId>2</userId><name></name></user>"), std::string::npos) << answer.m_Body;
}

} // namespace
} // namespace zt
