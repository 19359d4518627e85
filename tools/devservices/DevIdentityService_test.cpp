// The dev services' identity services over their shipped account store:
// each route's answer, the token the friends and avatar services want, and
// the failure variants.
#include "DevIdentityService.h"
#include "DevServicesRouter.h"

#include <gtest/gtest.h>

#include <string>

namespace zt {
namespace {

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

class DevIdentity : public ::testing::Test {
protected:
    DevServicesRouter m_Router{ZT_SHIPPED_ANSWERS};
    HttpAnswer Ask(const HttpRequest& request) { return m_Router.Route(request); }
};

TEST_F(DevIdentity, RoutesAnswerFromTheAccountStore)
{
    struct Case {
        const char* name;
        HttpRequest request;
        const char* contentType;
        std::string expected;
    };
    const std::string ids = "hwId=1&apiVer=1.0.0&productId=2&sellId=3";
    const Case cases[] = {
        {"log-in by e-mail and password",
         IdentityRequest("GET", "/user/api/iphone/authenticateUser?" + ids +
                                    "&uid=900000001&email=ann@zebtown.test&password=zebs-rule&vndeviceid=D"),
         "application/json", R"("encryptedToken":"enc-ann-1","user":{"uid":"900000001","nodusId":"1001")"},
        {"log-in with a wrong password",
         IdentityRequest("GET", "/user/api/iphone/authenticateUser?uid=900000001&email=ann@zebtown.test&password=x"),
         "application/json", R"({"resultCode":-20001,)"},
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
        {"document", IdentityRequest("GET", "/user/api/core/getDocument?docType=tos&language=fr"), "application/json",
         R"("document":"Zebtown terms of service: play kindly.")"},
        {"friend ids", IdentityRequest("GET", "/friends/user/1001/globalgroup/friendIds", "auth-ann-1"), "text/xml",
         "<user><userId>1002</userId></user><user><userId>1003</userId></user>"},
        {"friend list", IdentityRequest("GET", "/friends/getFriendsList?nodusId=1001", "auth-ann-1"), "text/xml",
         "<user><userId>1002</userId><name>bo</name></user>"},
        {"received invitations", IdentityRequest("GET", "/friends/retrieveInvitation?nodusId=1001", "auth-ann-1"),
         "text/xml", "<invitation><inviter><userId>1005</userId></inviter><comment>Shall we swap seeds?</comment>"},
        {"sent invitations", IdentityRequest("GET", "/friends/user/1001/pendingfriends", "auth-ann-1"), "text/xml",
         "<users><user><userId>1006</userId></user></users>"},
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
        SCOPED_TRACE(c.name);
        const HttpAnswer answer = Ask(c.request);
        EXPECT_EQ(answer.m_Status, 200);
        EXPECT_EQ(answer.m_ContentType, c.contentType);
        EXPECT_NE(answer.m_Body.find(c.expected), std::string::npos) << answer.m_Body;
    }
}

TEST_F(DevIdentity, TheControlRouteSwitchesEveryLaterAnswerToAFailure)
{
    struct Case {
        const char* variant;
        int status;
        std::string body;
        bool closed;
    };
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
        EXPECT_EQ(Ask(IdentityRequest("POST", "/_control/identity", "", std::string("answer=") + c.variant)).m_Status,
                  200);
        const HttpAnswer answer = Ask(token);
        EXPECT_EQ(answer.m_Status, c.status);
        EXPECT_EQ(answer.m_Close, c.closed);
        EXPECT_NE(answer.m_Body.find(c.body), std::string::npos) << answer.m_Body;
    }
    EXPECT_EQ(Ask(IdentityRequest("POST", "/_control/identity", "", "answer=nonsense")).m_Status, 400);
}

TEST_F(DevIdentity, AnInvitationSentIsPendingForBothSidesOnce)
{
    const HttpRequest sent = IdentityRequest("GET", "/friends/user/1001/pendingfriends", "auth-ann-1");
    const HttpRequest received = IdentityRequest("GET", "/friends/retrieveInvitation?nodusId=1008", "auth-ann-1");
    const std::string invite = "/friends/inviteFriend?hwId=1&apiVer=1.0.0&nodusId=1001&friendId=1008&comment=Hi%20Hal";
    struct Case {
        const char* name;
        HttpRequest request;
        const char* answer;
    };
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
    EXPECT_NE(Ask(sent).m_Body.find("<users><user><userId>1006</userId></user><user><userId>1008</userId></user></users>"),
              std::string::npos)
        << Ask(sent).m_Body;
    const std::string invitations = Ask(received).m_Body;
    EXPECT_NE(invitations.find("<invitation><inviter><userId>1001</userId></inviter><comment>Hi Hal</comment></invitation>"),
              std::string::npos)
        << invitations;
    EXPECT_EQ(invitations.find("<invitation>", invitations.find("<invitation>") + 1), std::string::npos) << invitations;
    EXPECT_EQ(Ask(IdentityRequest("GET", "/friends/user/1002/pendingfriends", "auth-bo-1")).m_Body.find("1008"),
              std::string::npos);
}

TEST_F(DevIdentity, ADamagedStoreAnswersUnavailable)
{
    DevIdentityService service("/nonexistent");
    EXPECT_EQ(service.Answer(IdentityRequest("GET", "/user/api/core/getAuthToken?uid=1")).m_Status, 503);
    EXPECT_FALSE(service.LoadStore("{not json"));
    EXPECT_EQ(service.Answer(IdentityRequest("GET", "/friends/getFriendsList?nodusId=1")).m_Status, 503);
    EXPECT_TRUE(service.LoadStore(R"({"users":[{"nodusId":"1","authToken":"t"}],"friends":{"1":["2",3]}})"));
    const HttpAnswer answer = service.Answer(IdentityRequest("GET", "/friends/getFriendsList?nodusId=1", "t"));
    EXPECT_NE(answer.m_Body.find("<user><userId>2</userId><name></name></user>"), std::string::npos) << answer.m_Body;
}

} // namespace
} // namespace zt
