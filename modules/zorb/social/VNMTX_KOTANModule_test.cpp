/*
 * Checks that a call on the module turns into the exact HTTP request expected for it. A module
 * method queues its state and parameters, the test wire keeps those parameters and sends nothing,
 * and BuildRequest turns them into the method, URL, headers and body that are compared. The
 * fixture fills the global device, product and server settings before each test, because the
 * expected texts contain them. Calls without a token take another path: nothing is queued, and the
 * refusal arrives through the callback in s_Callbacks.
 */
#include "zorb/social/VNMTX_KOTANModule.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ServerAddresses.h"
#include "zorb/wire/RequestEngine.h"
#include "zorb/wire/RequestPreparation.h"

#include "ScriptedZorbWire.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using zorb::Value;
using zorb::VNMTX_KOTANModule;

// Keeps the module request each queued state carries, as the request
// engine reads it.
class CapturingWire : public zt::ScriptedZorbWire {
public:
    // Holds one entry for each request queued since the last clear, which lets Built tell a single
    // request from none or several.
    std::vector<Value> queued;
    // The parameters have to be taken during this call, because they sit in a global that a later
    // module call can overwrite. Both arguments are ignored, and nothing is prepared or sent.
    void PrepareAndQueueRequest(int, const Value*) override { queued.push_back(zorb::GetGlobalRequestParams()); }
};

// The callback's arguments as one record. The default requestId of -1 stays apart from 0, the id
// that a refusal reports.
struct Refusal {
    int event = 0;
    int requestId = -1;
    Value result;
    bool delayed = false;
};
// Filled by a free function, so it lives at file level; SetUp empties it to let each test count
// its own callbacks.
std::vector<Refusal> s_Callbacks;

void RecordCallback(int event, int requestId, const Value& result, bool delayed)
{
    s_Callbacks.push_back({event, requestId, result, delayed});
}

// One module serves the whole run, so what a test sets on it, such as m_EventCallback, is still
// there in the next test. Registration is repeated at each call, not just when the static is
// created, while the fixture's core harness is new for each test.
VNMTX_KOTANModule& Module()
{
    static VNMTX_KOTANModule s_Module;
    zorb::MTX_AddModule(&s_Module);
    return s_Module;
}

class KotanModuleRequests : public ::testing::Test {
protected:
    // Declared before the capturing wire, so it is built first and destroyed last.
    zt::ZorbCoreHarness core;
    CapturingWire wire;

    void SetUp() override
    {
        zorb::CheckMTXController();
        // Replaces the harness's own wire, so requests queued from here on are captured. TearDown
        // undoes this.
        zorb::SetZorbWire(&wire);
        // These values come back in the expected texts: ABC123 as vndeviceid, 77 as hwId, 55 as
        // sellId and 12 as productId. A change here needs the same change in kInit0, kInit2 and
        // the JSON bodies.
        zorb::CoreController::Get().mVNDeviceId = "ABC123";
        zorb::mtxUserInfo().m_iHWID = 77;
        zorb::mtxUserInfo().m_iAppSellId = 55;
        zorb::mtxUserInfo().m_iAppProdId = 12;
        // The reset comes before the three bases, so that the test hosts are the last addresses
        // written.
        zorb::ResetServerAddresses("dev");
        // Each service gets a host of its own, so a request that goes to the wrong service shows
        // in its URL. A fatal failure in SetUp keeps the test body from running against other
        // addresses.
        ASSERT_TRUE(zorb::SetServerBase(zorb::ZorbService::User, "https://user.test"));
        ASSERT_TRUE(zorb::SetServerBase(zorb::ZorbService::Friends, "https://friends.test"));
        ASSERT_TRUE(zorb::SetServerBase(zorb::ZorbService::Avatars, "https://avatars.test"));
        s_Callbacks.clear();
        // Set again for each test, because the module outlives the fixture.
        Module().m_EventCallback = &RecordCallback;
    }
    // Runs before the fixture's members are destroyed, so the global pointer goes back to the
    // harness's wire while both wires still exist. Without it, the core would keep a pointer to a
    // destroyed CapturingWire.
    void TearDown() override { zorb::SetZorbWire(&core.wire); }

    // The one request the call queued, as the core builds it.
    std::optional<zorb::PreparedRequest> Built(const std::function<int(VNMTX_KOTANModule&)>& call)
    {
        // Forgets the requests of earlier rows, so a size of 1 means that this call queued exactly
        // one.
        wire.queued.clear();
        const int requestId = call(Module());
        // An accepted call returns a positive id, while a refused one returns 0.
        EXPECT_GT(requestId, 0);
        EXPECT_EQ(wire.queued.size(), 1u);
        // ASSERT macros do not compile in a function that returns a value, so a wrong count
        // becomes an empty optional, which the callers check with ASSERT_TRUE before using the
        // request.
        if (wire.queued.size() != 1)
            return std::nullopt;
        return zorb::BuildRequest(72, wire.queued.front(), nullptr);
    }
};

// The AuthToken header is expected to hold the two ends of this text joined, "tok" and "en" as
// "token". JSON bodies carry the text whole, and a query carries it whole with its slashes escaped
// as %2F.
constexpr const char* kToken = "tok/authtoken/en";
// The core's own parameters of a request of version 1.0.0 and 1.0.2.
const std::string kInit0 = "hwId=77&apiVer=1.0.0&productId=12&sellId=55";
// Belongs to POST rows, whose JSON bodies repeat the version and hwId. GET and PUT rows of the
// user service use kInit0. Friends requests carry neither, and among the avatar requests only the
// one that sets an avatar has these parameters.
const std::string kInit2 = "hwId=77&apiVer=1.0.2&productId=12&sellId=55";

// Each row pins a whole request. URLs and bodies are compared as text, so the order of query
// parameters counts, and so does the order of JSON members, which is alphabetical.
TEST_F(KotanModuleRequests, EveryQueuedStateIsDescribedAsTheServicesRead)
{
    using Headers = std::map<std::string, std::string>;
    // Missing and empty arguments are not treated alike. A missing password in the identity-only
    // log-in becomes empty text in the body, InviteFriend leaves an empty comment or template out
    // of the query, and the argument missing from ReportUser leaves no member behind. Visibility
    // numbers become words that depend on the request: 4 is EVERYONE in the e-mail query but
    // Everyone as the plain text body of profile privacy, where 1 is NoOne.
    struct Case {
        const char* name;
        // Takes the module and returns the request id, which Built checks before it looks at what
        // was queued.
        std::function<int(VNMTX_KOTANModule&)> call;
        const char* method;
        std::string url;
        // Lists the headers that must match. Of the four that the loop looks at, those left out
        // must be absent, apart from Content-Type.
        Headers headers;
        // An empty optional demands a request without a body.
        std::optional<std::string> body;
    };
    const Headers json{{"Content-Type", "application/json"}};
    // Rows that expect this header together with a body leave the content type unchecked.
    const Headers token{{"AuthToken", "token"}};
    // SetUp registers bare hosts, so the path after each host has to come from the request
    // building.
    const std::string U = "https://user.test/user/api/";
    const std::string F = "https://friends.test/friends/";
    const std::string A = "https://avatars.test/avatar/";
    const Case cases[] = {
        {"log-in with the encrypted token", [](auto& m) { return m.AuthenticateKotanUser("900", std::string("e+1")); },
         "GET", U + "iphone/authenticateUser?" + kInit0 + "&uid=900&encryptedToken=e%2B1&vndeviceid=ABC123", {},
         std::nullopt},
        {"log-in with e-mail and password",
         [](auto& m) { return m.AuthenticateKotanUser("900", "Ann@x.org", "p&w"); }, "GET",
         U + "iphone/authenticateUser?" + kInit0 + "&uid=900&email=Ann@x.org&password=p%26w&vndeviceid=ABC123", {},
         std::nullopt},
        {"identity-only log-in",
         [](auto& m) { return m.AuthenticateNodusOnlyUser("900", "a@b.c", std::nullopt, "ann"); }, "POST",
         U + "core/setUserName?" + kInit2, json,
         R"({"clientApiVersion":"1.0.2","email":"a@b.c","hwId":77,"password":"","uid":"900","userName":"ann"})"},
        {"auth token", [](auto& m) { return m.GetAuthToken("900", std::string("enc")); }, "GET",
         U + "core/getAuthToken?" + kInit0 + "&uid=900&encryptedToken=enc", {}, std::nullopt},
        {"registered users by e-mail", [](auto& m) { return m.GetRegisteredUsersByEmail({"A@b.c"}); }, "POST",
         U + "core/getRegisteredUsersByEmail?" + kInit2, json,
         R"({"clientApiVersion":"1.0.2","emails":["A@b.c"],"hwId":77})"},
        {"user name available", [](auto& m) { return m.IsUsernameAvailable("ann b", "cem_vn_id"); }, "GET",
         U + "core/isUsernameAvailableWithProfanity?" + kInit0 + "&userName=ann%20b&namespace=cem_vn_id", {},
         std::nullopt},
        {"user infos by user ids only", [](auto& m) { return m.GetUserInfo({}, {"1", "2"}); }, "POST",
         U + "core/getUserInfo?" + kInit2, json, R"({"clientApiVersion":"1.0.2","hwId":77,"uids":["1","2"]})"},
        {"search, page 0", [](auto& m) { return m.SearchUser("a b@c", 0); }, "GET",
         U + "core/searchUserByEmailOrUsername?" + kInit0 + "&searchString=a%20b@c&pageNumber=1", {},
         std::nullopt},
        {"search, negative page", [](auto& m) { return m.SearchUser("x", -3); }, "GET",
         U + "core/searchUserByEmailOrUsername?" + kInit0 + "&searchString=x&pageNumber=1", {}, std::nullopt},
        {"search, page 4", [](auto& m) { return m.SearchUser("x", 4); }, "GET",
         U + "core/searchUserByEmailOrUsername?" + kInit0 + "&searchString=x&pageNumber=4", {}, std::nullopt},
        {"forgotten password", [](auto& m) { return m.ForgotPassword("a+b@c.d"); }, "GET",
         U + "core/forgotPassword?" + kInit0 + "&email=a%2Bb@c.d", {}, std::nullopt},
        {"document", [](auto& m) { return m.GetDocument("tos", "fr"); }, "GET",
         U + "core/getDocument?" + kInit0 + "&docType=tos&language=fr", {}, std::nullopt},
        {"registration",
         [](auto& m) {
             // Two arguments are missing here. One leaves no trace, as the body has no uid, and
             // the other shows as an empty status. The two flags keep their order: globalOptin is
             // true and thirdPartyOptin is false.
             return m.RegisterKotanUser(std::nullopt, "a@b.c", "pw", "1990-01-02", "PT", "pt", "3", std::nullopt,
                                        true, false, "ann");
         },
         "POST", U + "core/registerUser?" + kInit2, json,
         R"({"clientApiVersion":"1.0.2","country":"PT","dob":"1990-01-02","email":"a@b.c","globalOptin":true,)"
         R"("hwId":77,"language":"pt","password":"pw","status":"","thirdPartyOptin":false,"tosVersion":"3",)"
         R"("userName":"ann"})"},
        {"Facebook mapping", [](auto& m) { return m.MapFacebookUser("900", "fb1", kToken); }, "POST",
         U + "core/mapFacebookUser?" + kInit2, token,
         R"({"authToken":"tok/authtoken/en","clientApiVersion":"1.0.2","facebookId":"fb1","hwId":77,"uid":"900"})"},
        {"password change", [](auto& m) { return m.ChangePassword("900", "n&x", kToken); }, "PUT",
         U + "core/changeUserPassword?" + kInit0 + "&uid=900&newPassword=n%26x&authToken=tok%2Fauthtoken%2Fen", {},
         std::nullopt},
        {"friend deleted", [](auto& m) { return m.DeleteFriend(100, 200, kToken); }, "GET",
         F + "deleteFriend?nodusId=100&friendId=200", token, std::nullopt},
        {"invite with comment, template and source",
         [](auto& m) { return m.InviteFriend(100, 200, "a&b=c", "t 1", "facebook", kToken); }, "GET",
         F + "inviteFriend?nodusId=100&friendId=200&comment=a%26b%3Dc&emailtemplate=t%201",
         {{"AuthToken", "token"}, {"source", "facebook"}}, std::nullopt},
        {"invite with empty comment and template",
         [](auto& m) { return m.InviteFriend(100, 200, "", "", std::nullopt, kToken); }, "GET",
         F + "inviteFriend?nodusId=100&friendId=200", token, std::nullopt},
        {"accept without a template", [](auto& m) { return m.AcceptInvite(100, 200, std::nullopt, kToken); }, "GET",
         F + "confirmInvitation?nodusId=100&friendId=200", token, std::nullopt},
        {"accept with a template", [](auto& m) { return m.AcceptInvite(100, 200, "w", kToken); }, "GET",
         F + "confirmInvitation?nodusId=100&friendId=200&emailtemplate=w", token, std::nullopt},
        {"decline", [](auto& m) { return m.DeclineInvite(100, 200, kToken); }, "GET",
         F + "rejectInvitation?nodusId=100&friendId=200", token, std::nullopt},
        {"received invites", [](auto& m) { return m.GetPendingReceivedInvites(100, kToken); }, "GET",
         F + "retrieveInvitation?nodusId=100", token, std::nullopt},
        {"sent invites, a 64-bit id", [](auto& m) { return m.GetPendingSentInvites(18446744073709551615ull, kToken); },
         "GET", F + "user/18446744073709551615/pendingfriends", token, std::nullopt},
        {"block", [](auto& m) { return m.BlockUser(100, 200, kToken); }, "GET",
         F + "blockUser?nodusId=100&friendId=200", token, std::nullopt},
        {"unblock", [](auto& m) { return m.UnblockUser(100, 200, kToken); }, "GET",
         F + "unblockUser?nodusId=100&friendId=200", token, std::nullopt},
        {"registered users by Facebook id", [](auto& m) { return m.GetRegisteredUsersByFacebookId({"f1"}); }, "POST",
         U + "core/searchUserByFacebookIds?" + kInit2, json,
         R"({"clientApiVersion":"1.0.2","facebookIds":["f1"],"hwId":77})"},
        {"Facebook opt-in", [](auto& m) { return m.GetDiscoverableByFacebookStatus(100); }, "GET",
         U + "core/getFacebookOptinStatus?" + kInit0 + "&nodusUid=100", {}, std::nullopt},
        {"Facebook opt-in changed", [](auto& m) { return m.ChangeDiscoverableByFacebookStatus(100, true, "t"); },
         "PUT", U + "core/changeFacebookOptinStatus?" + kInit0 + "&nodusUid=100&discoverable=EVERYONE&authToken=t",
         {}, std::nullopt},
        {"galleries with a locale", [](auto& m) { return m.GetFrontEndGalleries("fr_CA", kToken); }, "GET",
         A + "galleries/frontend", {{"AuthToken", "token"}, {"locale", "fr_CA"}}, std::nullopt},
        {"galleries without a locale", [](auto& m) { return m.GetFrontEndGalleries("", kToken); }, "GET",
         A + "galleries/frontend", token, std::nullopt},
        {"gallery, default sizes",
         [](auto& m) { return m.GetAvatarsByGalleryId(5, kToken, std::nullopt, std::nullopt); }, "GET",
         A + "gallery/5/avatars?size=0,1,2", token, std::nullopt},
        {"gallery, two sizes and a status",
         [](auto& m) { return m.GetAvatarsByGalleryId(5, kToken, std::vector<int>{1, 2}, "new"); }, "GET",
         A + "gallery/5/avatars?size=1,2&status=new", token, std::nullopt},
        {"gallery, a status only",
         [](auto& m) { return m.GetAvatarsByGalleryId(5, kToken, std::vector<int>{}, "new"); }, "GET",
         A + "gallery/5/avatars?status=new", token, std::nullopt},
        {"gallery, nothing asked",
         [](auto& m) { return m.GetAvatarsByGalleryId(5, kToken, std::vector<int>{}, std::nullopt); }, "GET",
         A + "gallery/5/avatars", token, std::nullopt},
        {"avatars of two users", [](auto& m) { return m.GetAvatarsByUserIds({"1", "2"}, kToken); }, "GET",
         A + "user/1;2/avatars?size=0,1,2", token, std::nullopt},
        {"avatar set", [](auto& m) { return m.SetUserAvatar("100", 9, kToken); }, "POST",
         A + "9/user/100?" + kInit2, token, R"({"clientApiVersion":"1.0.2","hwId":77})"},
        {"e-mail opt-in", [](auto& m) { return m.GetEmailOptInStatus(100); }, "GET",
         U + "core/getEmailOptinStatus?" + kInit0 + "&nodusUid=100", {}, std::nullopt},
        {"discoverable by e-mail off", [](auto& m) { return m.ChangeDiscoverableByEmail(100, false, "t"); }, "PUT",
         U + "core/changeEmailOptinStatus?" + kInit0 + "&nodusUid=100&discoverable=NO_ONE&authToken=t", {},
         std::nullopt},
        {"e-mail visible to everyone", [](auto& m) { return m.ChangeEmailVisibility(100, 4, "t"); }, "PUT",
         U + "core/changeEmailOptinStatus?" + kInit0 + "&nodusUid=100&visible=EVERYONE&authToken=t", {},
         std::nullopt},
        {"e-mail visible to friends is no one", [](auto& m) { return m.ChangeEmailVisibility(100, 2, "t"); }, "PUT",
         U + "core/changeEmailOptinStatus?" + kInit0 + "&nodusUid=100&visible=NO_ONE&authToken=t", {},
         std::nullopt},
        {"search by e-mail lower-cased", [](auto& m) { return m.SearchUsersByEmail({"A@B.c", "x@y"}); }, "POST",
         U + "core/searchUserByEmails?" + kInit2, json,
         R"({"clientApiVersion":"1.0.2","emails":["a@b.c","x@y"],"hwId":77})"},
        {"report", [](auto& m) { return m.ReportUser("100", "200", std::nullopt, "en", "rude", kToken); }, "POST",
         U + "core/reportUser?" + kInit2, token,
         R"({"authToken":"tok/authtoken/en","clientApiVersion":"1.0.2","hwId":77,"language":"en","message":"rude",)"
         R"("nodusId":"100","targetNodusId":"200"})"},
        {"profile visibility", [](auto& m) { return m.CheckProfileVisibility("100", "200", kToken); }, "GET",
         F + "user/100/visibility/friend/200", token, std::nullopt},
        {"profile visibility of an id with a path in it",
         [](auto& m) { return m.CheckProfileVisibility("100", "../x?y", kToken); }, "GET",
         F + "user/100/visibility/friend/..%2Fx%3Fy", token, std::nullopt},
        {"profile privacy", [](auto& m) { return m.GetProfilePrivacy("100", kToken); }, "GET",
         F + "user/100/visibility", token, std::nullopt},
        {"profile privacy set to everyone", [](auto& m) { return m.SetProfilePrivacy("100", 4, kToken); }, "POST",
         F + "user/100/visibility", token, "Everyone"},
        {"profile privacy set to no one", [](auto& m) { return m.SetProfilePrivacy("100", 1, kToken); }, "POST",
         F + "user/100/visibility", token, "NoOne"},
        {"available user name", [](auto& m) { return m.GetAvailableUsername("900"); }, "GET",
         U + "core/getAvailableUsername?" + kInit0 + "&nodusUid=900", {}, std::nullopt},
        {"friend ids", [](auto& m) { return m.GetFriendIdListPrivate(100, kToken); }, "GET",
         F + "user/100/globalgroup/friendIds", token, std::nullopt},
        {"blocked status", [](auto& m) { return m.GetBlockedStatus("100", "200", kToken); }, "GET",
         F + "user/100/mutedStateWith/200", token, std::nullopt},
        {"friend list", [](auto& m) { return m.GetFriendListWithVeloraInfo("100", kToken); }, "GET",
         F + "getFriendsList?nodusId=100", token, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<zorb::PreparedRequest> request = Built(c.call);
        // Ends the whole table at the first row that gave no request, because the request is
        // dereferenced from here on.
        ASSERT_TRUE(request);
        EXPECT_EQ(request->method, c.method);
        EXPECT_EQ(request->url, c.url);
        // Works in both directions, so it also catches a header that should not be there, such as
        // AuthToken on the password change, which passes its token in the query.
        for (const char* header : {"AuthToken", "Content-Type", "source", "locale"}) {
            auto expected = c.headers.find(header);
            // Null when the request lacks the header. The text "(none)" then takes its place in
            // the comparison, so the row fails with a readable message and no null access.
            const zorb::Value* found = request->headers.Find(header);
            // The core sets a content type of its own on every request.
            if (expected == c.headers.end() && std::string(header) != "Content-Type")
                EXPECT_EQ(found, nullptr) << header;
            else if (expected == c.headers.end())
                continue;
            else
                EXPECT_EQ(found ? found->AsText() : "(none)", expected->second) << header;
        }
        if (c.body) {
            ASSERT_TRUE(request->body);
            // The body is held as a sequence of bytes, so it is turned into a string to compare it
            // with the expected text.
            EXPECT_EQ(std::string(request->body->begin(), request->body->end()), *c.body);
        } else {
            EXPECT_FALSE(request->body);
        }
    }
}

// Reads the parameters back out of the built URL, the way a receiving server would. Sent raw, the
// comment a&b=c would arrive as a comment "a" and a second parameter b.
TEST_F(KotanModuleRequests, ACommentWithQueryCharactersStaysOneParameter)
{
    std::optional<zorb::PreparedRequest> request =
        Built([](auto& m) { return m.InviteFriend(1, 2, "a&b=c", "x=y&z", std::nullopt, "t"); });
    ASSERT_TRUE(request);
    // Splitting comes before decoding. The other way round, the decoded & characters would cut the
    // values apart.
    const Value parts = zorb::CoreParseUrlToDictionary(request->url);
    EXPECT_EQ(zorb::stringURLDecode(parts.TextOf("comment")), "a&b=c");
    EXPECT_EQ(zorb::stringURLDecode(parts.TextOf("emailtemplate")), "x=y&z");
    // The names b and z could turn up only if an unescaped & had split one of the two values.
    EXPECT_EQ(parts.Find("b"), nullptr);
    EXPECT_EQ(parts.Find("z"), nullptr);
}

// The rows fall into three groups. Described states of the user service get the core's parameters
// ahead of q=1. The friends states 29 and 32 put the nodusId 42 into the path and take q=1 alone.
// The rest, with 52 among them, become a GET on the bare user host with the core's parameters, so
// an undescribed state still builds a request.
TEST_F(KotanModuleRequests, StatesWithoutAnOperationAreDescribedOrAnEmptyGet)
{
    struct Case {
        int state;
        const char* method;
        std::string url;
    };
    const Case cases[] = {
        {0, "GET", "https://user.test/user/api/core/isEmailRegistered?" + kInit0 + "&q=1"},
        {4, "GET", "https://user.test/user/api/core/getAuthToken?" + kInit0 + "&q=1"},
        {11, "GET", "https://user.test/user/api/core/suggestUserName?" + kInit0 + "&q=1"},
        {12, "GET", "https://user.test/user/api/core/getUserOptinStatus?" + kInit0 + "&q=1"},
        {20, "PUT", "https://user.test/user/api/core/changeUserOptinStatus?" + kInit0 + "&q=1"},
        {21, "PUT", "https://user.test/user/api/core/changeUserName?" + kInit0 + "&q=1"},
        {29, "GET", "https://friends.test/friends/user/42/friendscount?q=1"},
        {32, "GET", "https://friends.test/friends/user/42/blockedfriendIds?q=1"},
        {7, "GET", "https://user.test?" + kInit0 + "&q=1"},
        {13, "GET", "https://user.test?" + kInit0 + "&q=1"},
        {14, "GET", "https://user.test?" + kInit0 + "&q=1"},
        {16, "GET", "https://user.test?" + kInit0 + "&q=1"},
        {19, "GET", "https://user.test?" + kInit0 + "&q=1"},
        {52, "GET", "https://user.test?" + kInit0 + "&q=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Put together by hand and given straight to BuildRequest, so a state can be checked
        // without a module method that queues it. Each row gets the same nodusId, though only
        // states 29 and 32 show it in their URL.
        Value paramDict = Value::MakeDictionary();
        paramDict.SetText("params", "q=1");
        paramDict.SetText("nodusId", "42");
        Value params = Value::MakeDictionary();
        // The id leads the core to the module that describes the state, so the module has to be
        // registered by then, which Module() sees to.
        params.SetNumber("moduleId", Module().m_ModuleId);
        params.SetNumber("moduleState", c.state);
        params.Set("paramDict", paramDict);
        std::optional<zorb::PreparedRequest> request = zorb::BuildRequest(72, params, nullptr);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->method, c.method);
        EXPECT_EQ(request->url, c.url);
        // This holds for the PUT states 20 and 21 as well: their parameters stay in the query.
        EXPECT_FALSE(request->body);
    }
}

// Covers both ends of the named range, 0 and 51, and the first number outside it on either side.
// Those two must give the fallback text with the number in it.
TEST_F(KotanModuleRequests, StateNamesForLogLines)
{
    EXPECT_EQ(Module().GetStateName(0), "MTX_STATE_IS_EMAIL_REGISTERED");
    EXPECT_EQ(Module().GetStateName(24), "MTX_STATE_INVITE_KOTAN_FRIEND");
    EXPECT_EQ(Module().GetStateName(51), "MTX_STATE_GET_KOTAN_FRIEND_LIST_WITH_VELORA_INFO");
    EXPECT_EQ(Module().GetStateName(52), "UNKNOWN KOTAN MODULE STATE, 52");
    EXPECT_EQ(Module().GetStateName(-1), "UNKNOWN KOTAN MODULE STATE, -1");
}

// A token can be missing as empty text or as an absent optional, and both are refused before
// anything is queued. The caller learns of it twice, from the return value 0 and from the
// callback.
TEST_F(KotanModuleRequests, AMissingTokenIsRefusedAtOnceWithoutARequest)
{
    wire.queued.clear();
    EXPECT_EQ(Module().GetAuthToken("900", std::string()), 0);
    EXPECT_EQ(Module().AuthenticateKotanUser("900", std::optional<std::string>()), 0);
    EXPECT_TRUE(wire.queued.empty());
    // Both refusals are here already, without a wait, even the one marked delayed. The flag is
    // therefore a note to the receiver and does not hold back the callback itself. The size check
    // also guards the two reads below.
    ASSERT_EQ(s_Callbacks.size(), 2u);
    EXPECT_EQ(s_Callbacks[0].event, 271);
    EXPECT_EQ(s_Callbacks[0].requestId, 0);
    EXPECT_FALSE(s_Callbacks[0].delayed);
    EXPECT_EQ(zorb::IntOf(s_Callbacks[0].result.Find("resultCode")), -1);
    // The two methods refuse in different ways: the token request with event 271, code -1 and
    // delayed false, the log-in with event 168, code -1009 and delayed true. A receiver cannot
    // look for one common code.
    EXPECT_EQ(s_Callbacks[1].event, 168);
    EXPECT_EQ(s_Callbacks[1].requestId, 0);
    EXPECT_TRUE(s_Callbacks[1].delayed);
    EXPECT_EQ(zorb::IntOf(s_Callbacks[1].result.Find("resultCode")), -1009);
    EXPECT_EQ(zorb::IntOf(s_Callbacks[1].result.Find("authenticated")), 0);
}

} // namespace
