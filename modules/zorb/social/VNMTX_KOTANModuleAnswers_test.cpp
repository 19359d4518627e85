/*
 * Feeds server answers straight into the module's network callbacks and checks the one event,
 * request id and result that come out. A body text goes through CoreAnswer into the form the core
 * would pass on, then into a new module whose callback writes to the shared list s_Delivered,
 * which the tests read. That list outlives each test, so it has to be cleared before a module is
 * driven. The readings of numbers, truth values and dates from text are called directly, without a
 * module.
 */
#include "zorb/social/VNMTX_KOTANModule.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/IdentityAvatar.h"
#include "zorb/core/ValueJson.h"
#include "zorb/social/IdentityAnswerRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zorb::Value;

// The callback's arguments as one record. No row expects event 0, so the blank record that Read
// returns when nothing was delivered also fails the caller's event check.
struct Delivered {
    int event = 0;
    int requestId = 0;
    Value result;
    bool delayed = true;
};
// Lives at file level because Record is a free function with nowhere else to put what it receives.
// Entries stay until the next clear.
std::vector<Delivered> s_Delivered;

void Record(int event, int requestId, const Value& result, bool delayed)
{
    s_Delivered.push_back({event, requestId, result, delayed});
}

// The answer as the core hands it over: a JSON object as parsed, any other
// body as its text.
Value CoreAnswer(const std::string& body)
{
    Value answer;
    // Both checks are needed: a JSON array or number parses but is no dictionary, so it takes the
    // text path below, as XML does.
    if (zorb::ParseJson(body, answer) && answer.IsDictionary())
        return answer;
    // Replaces whatever the parse attempt left behind, so the text form holds just these two
    // members. The body <?x becomes data "<?x" with dataSize 3.
    answer = Value::MakeDictionary();
    answer.SetText("data", body);
    answer.SetNumber("dataSize", double(body.size()));
    return answer;
}

Value AnswerJson(const char* text)
{
    Value value;
    // A typing error in an expected result is reported here with its text, not later as a puzzling
    // mismatch.
    EXPECT_TRUE(zorb::ParseJson(text, value)) << text;
    return value;
}

// One answer through the module: its event and result.
Delivered Read(int state, const std::string& body)
{
    // Drops the deliveries of earlier calls, since the size check below wants exactly one from
    // this answer.
    s_Delivered.clear();
    zorb::VNMTX_KOTANModule module;
    module.m_EventCallback = &Record;
    module.OnNetworkDone(state, 41, CoreAnswer(body));
    // ASSERT macros cannot be used in a function that returns a value, so the count is checked
    // with EXPECT and the early return guards the reads of entry 0.
    EXPECT_EQ(s_Delivered.size(), 1u);
    if (s_Delivered.empty())
        return {};
    // The id given to OnNetworkDone must come back unchanged, and a network answer is reported
    // with delayed false.
    EXPECT_EQ(s_Delivered[0].requestId, 41);
    EXPECT_FALSE(s_Delivered[0].delayed);
    return s_Delivered[0];
}

// Supplies the declaration and the single root element, so a test can pass several sibling
// elements, such as two invitations.
std::string Xml(const std::string& inner)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?><response>)" + inner + "</response>";
}

// JSON rows turn on resultCode. For state 1, code 0 gives event 169, -1 and -9999 give the server
// error 111, and -10000 already gives the state's own error 168, so the rows pin both ends of the
// server range. An answer with neither a code nor data is a server error too. State 34 takes
// -20020 as a proper answer: it yields 224 with resultCode as the text "0", while -20021 yields
// 225.
TEST(KotanModuleAnswers, EachAnswerBecomesItsStatesEventAndResult)
{
    // XML rows turn on the error element: for state 23, code 5 gives 213 and code 0 gives 212, and
    // a document without the element counts as error 0. The declaration is recognised in upper
    // case as well. A body without one, such as the HTML page, becomes 111. So does the unclosed
    // document, which reports error 0 although its text holds code 5.
    struct Case {
        const char* name;
        int state;
        std::string body;
        int event;
        const char* result;  // JSON; null: not compared
    };
    // Lists differ in how they treat an entry without a userId. Invitations and the friend list
    // drop it, so the comment "lost" does not appear, while state 49 keeps it as "0". User ids
    // stay text: 9007199254740993 is 2^53 + 1, which a double would round to 9007199254740992.
    // Absent details get a default, such as an empty comment or blockedByOther false. A refused
    // friend list still has both its arrays, empty.
    const Case cases[] = {
        {"JSON success passed through", 1, R"({"resultCode":0,"user":{"nodusId":"5"}})", 169,
         R"({"resultCode":0,"user":{"nodusId":"5"}})"},
        {"code -1 is the platform's server error", 1, R"({"resultCode":-1})", 111, R"({"resultCode":-1})"},
        {"code -9999 too", 1, R"({"resultCode":-9999})", 111, nullptr},
        {"code -10000 is the state's error", 1, R"({"resultCode":-10000})", 168, nullptr},
        {"neither code nor data", 3, R"({"authToken":"t"})", 111, nullptr},
        {"a JSON body's own data member", 8, R"({"data":{"x":1}})", 171, nullptr},
        {"e-mail opt-in, code -5", 40, R"({"resultCode":-5})", 111, nullptr},
        {"e-mail opt-in, code -20001", 40, R"({"resultCode":-20001})", 179, nullptr},
        {"e-mail opt-in read", 40, R"({"resultCode":0,"discoverableEmail":"EVERYONE","showEmail":"FRIENDS"})", 178,
         R"({"status":{"discoverableByEmail":true,"visibility":1},"resultCode":0})"},
        {"e-mail visible to everyone", 40, R"({"resultCode":0,"discoverableEmail":"NO","showEmail":"EVERYONE"})",
         178, R"({"status":{"discoverableByEmail":false,"visibility":4},"resultCode":0})"},
        {"Facebook opt-in not fetched", 34, R"({"resultCode":-20020})", 224,
         R"({"facebookOptin":"NOT_FETCHED","resultCode":"0"})"},
        {"Facebook opt-in failed", 34, R"({"resultCode":-20021})", 225, nullptr},
        {"XML error code 5", 23, Xml(R"(<error code="5"/>)"), 213, R"({"error":5})"},
        {"XML error code 0", 23, Xml(R"(<error code="0"/>)"), 212, R"({"error":0})"},
        {"XML without an error", 24, Xml("<ok/>"), 101, R"({"error":0})"},
        {"XML declaration in upper case", 25, R"(<?XML version="1.0"?><r/>)", 208, R"({"error":0})"},
        {"HTML page", 26, "<html><body>Bad gateway</body></html>", 111, R"({"error":0})"},
        {"body shorter than a declaration", 30, "<?x", 111, R"({"error":0})"},
        {"empty body", 31, "", 111, R"({"error":0})"},
        {"broken document", 23, R"(<?xml version="1.0"?><response><error code="5">)", 111, R"({"error":0})"},
        {"received invitations",
         27,
         Xml("<invitation><inviter><userId>11</userId></inviter><comment>hi</comment></invitation>"
             "<invitation><inviter><name>x</name></inviter><comment>lost</comment></invitation>"
             "<invitation><inviter><userId>12</userId></inviter></invitation>"),
         176, R"({"error":0,"invitations":[{"userId":"11","comment":"hi"},{"userId":"12","comment":""}]})"},
        {"sent invitations", 28,
         Xml("<users><user><userId>1</userId></user><user><name>n</name></user><user><userId>2</userId></user></users>"),
         174, R"({"error":0,"invitations":["1","2"]})"},
        {"friend count", 29, Xml("<result>12</result>"), 214, R"({"error":0,"totalFriendCount":12})"},
        {"blocked ids", 32, Xml("<users><user><userId>7</userId></user><user><userId>8</userId></user></users>"), 220,
         R"({"error":0,"userIdsList":["7"]})"},
        {"profile visible", 45, Xml("<result>YES</result>"), 264, R"({"error":0,"profileVisible":true})"},
        {"profile hidden", 45, Xml("<result>false</result>"), 264, R"({"error":0,"profileVisible":false})"},
        {"profile privacy", 46, Xml("<result>Everyone</result>"), 184, R"({"error":0,"privacySetting":"Everyone"})"},
        {"privacy set", 47, Xml("<ok/>"), 266, R"({"resultCode":0})"},
        {"privacy refused", 47, Xml(R"(<error code="3"/>)"), 267, R"({"error":3})"},
        {"friend ids", 49, Xml("<user><userId>12</userId></user><user><name>x</name></user>"), 281,
         R"({"error":0,"users":[{"userId":"12"},{"userId":"0"}]})"},
        {"friend id past 2^53", 49, Xml("<user><userId>9007199254740993</userId></user>"), 281,
         R"({"error":0,"users":[{"userId":"9007199254740993"}]})"},
        {"blocked state without the other's side", 50,
         Xml("<blockedState><userBlocksOther>true</userBlocksOther><otherId>99</otherId></blockedState>"), 302,
         R"({"error":0,"blocksOther":true,"blockedByOther":false})"},
        {"friend list, a user without an id skipped", 51,
         Xml("<user><userId>5</userId><name>Eve</name></user><user><name>Nobody</name></user>"), 304,
         R"({"error":0,"users":["5"],"userInfos":[{"username":"Eve","nodusId":"5"}]})"},
        {"friend list refused", 51, Xml(R"(<error code="9"/>)"), 305, R"({"error":9,"users":[],"userInfos":[]})"},
    };
    for (const Case& c : cases) {
        // Names the row in each failure, including those raised inside Read.
        SCOPED_TRACE(c.name);
        const Delivered delivered = Read(c.state, c.body);
        EXPECT_EQ(delivered.event, c.event);
        if (c.result) {
            // The delivered result is streamed along, so a mismatch shows what the module
            // produced.
            EXPECT_EQ(delivered.result, AnswerJson(c.result)) << zorb::CheckNullString(&delivered.result);
        }
    }
}

// Galleries and avatars travel inside the result in encoded form, so the test decodes them with
// initWithCoder and checks the decoded fields.
TEST(KotanModuleAnswers, GalleriesAndAvatarsBecomeRecords)
{
    // The second gallery has no id, and its date is not in the expected form. It still gets its
    // place in the list, but without a time.
    const Delivered galleries =
        Read(36, Xml("<gallerys><gallery><galleryId>2</galleryId><galleryName>Pets</galleryName>"
                     "<galleryText>t</galleryText><statusName>live</statusName><statusId>1</statusId>"
                     "<lastUpdateTime>Tue Mar 5 14:03:07 PST 2013</lastUpdateTime></gallery>"
                     "<gallery><lastUpdateTime>2013-03-05</lastUpdateTime></gallery></gallerys>"));
    EXPECT_EQ(galleries.event, 230);
    const Value* list = galleries.result.Find("galleryList");
    // Fatal on purpose: the entries are dereferenced below, so a short list has to end the test
    // here.
    ASSERT_TRUE(list && list->Size() == 2);
    const zorb::IdentityAvatarGallery first = zorb::IdentityAvatarGallery::initWithCoder(*list->At(0));
    EXPECT_EQ(first.galleryId, 2);
    EXPECT_EQ(first.galleryName, "Pets");
    EXPECT_EQ(first.galleryText, "t");
    EXPECT_EQ(first.statusName, "live");
    EXPECT_EQ(first.statusId, 1);
    // 14:03:07 PST is 22:03:07 UTC. 5 March 2013 begins at 1362441600 in UTC, and 79387 seconds
    // more give 1362520987.
    EXPECT_EQ(first.lastUpdateTime, 1362520987.0);
    EXPECT_FALSE(zorb::IdentityAvatarGallery::initWithCoder(*list->At(1)).lastUpdateTime);

    // The link text is split at semicolons. "s;m" fills imageUrl and imageUrlMedium and leaves
    // imageUrlLarge empty. In "a;b;c;d" the third part is the large one, and the fourth is not
    // joined to it.
    const Delivered avatars =
        Read(37, Xml("<avatars><avatar><avatarId>8</avatarId><orderNumber>3</orderNumber><link>s;m</link>"
                     "<isRecent>true</isRecent><statusName>new</statusName><statusId>4</statusId>"
                     "<typeName>pet</typeName><typeId>5</typeId><galleryName>Pets</galleryName>"
                     "<galleryId>2</galleryId></avatar><avatar><link>a;b;c;d</link></avatar></avatars>"));
    EXPECT_EQ(avatars.event, 232);
    const Value* avatarList = avatars.result.Find("avatarList");
    ASSERT_TRUE(avatarList && avatarList->Size() == 2);
    const zorb::IdentityAvatar avatar = zorb::IdentityAvatar::initWithCoder(*avatarList->At(0));
    EXPECT_EQ(avatar.avatarId, 8);
    EXPECT_EQ(avatar.order, 3);
    EXPECT_EQ(avatar.imageUrl, "s");
    EXPECT_EQ(avatar.imageUrlMedium, "m");
    EXPECT_EQ(avatar.imageUrlLarge, "");
    EXPECT_TRUE(avatar.isRecent);
    EXPECT_EQ(avatar.statusName, "new");
    EXPECT_EQ(avatar.statusId, 4);
    EXPECT_EQ(avatar.typeName, "pet");
    EXPECT_EQ(avatar.typeId, 5);
    EXPECT_EQ(avatar.galleryName, "Pets");
    EXPECT_EQ(avatar.galleryId, 2);
    const zorb::IdentityAvatar four = zorb::IdentityAvatar::initWithCoder(*avatarList->At(1));
    EXPECT_EQ(four.imageUrlLarge, "c");

    // A user without an avatar is still listed, but the avatar member is left out altogether, so a
    // reader has to test Find for null before decoding.
    const Delivered users = Read(38, Xml("<users><user><userId>1</userId><avatar><avatarId>9</avatarId></avatar></user>"
                                         "<user><userId>2</userId></user></users>"));
    EXPECT_EQ(users.event, 109);
    const Value* userAvatars = users.result.Find("userAvatars");
    ASSERT_TRUE(userAvatars && userAvatars->Size() == 2);
    EXPECT_EQ(userAvatars->At(0)->TextOf("nodusId"), "1");
    EXPECT_EQ(zorb::IdentityAvatar::initWithCoder(*userAvatars->At(0)->Find("avatar")).avatarId, 9);
    EXPECT_EQ(userAvatars->At(1)->Find("avatar"), nullptr);
}

// With no callback set, a failure must simply deliver nothing. With one set, it gives 111, not the
// 213 that state 23 uses for an error in its answer. The result is null, so a receiver cannot
// count on a dictionary with this event.
TEST(KotanModuleAnswers, ATransportFailureIsTheServerErrorWithoutAResult)
{
    s_Delivered.clear();
    zorb::VNMTX_KOTANModule module;
    module.OnNetworkError(23, 5, Value());
    EXPECT_TRUE(s_Delivered.empty());
    module.m_EventCallback = &Record;
    module.OnNetworkError(23, 5, Value());
    ASSERT_EQ(s_Delivered.size(), 1u);
    EXPECT_EQ(s_Delivered[0].event, 111);
    EXPECT_EQ(s_Delivered[0].requestId, 5);
    EXPECT_TRUE(s_Delivered[0].result.IsNull());
}

TEST(KotanModuleAnswers, TextReadingsAndGalleryDates)
{
    struct Case {
        const char* text;
        int integer;
        bool truth;
    };
    // Numbers are read leniently: " 12x" skips the space and stops at the x, and text without
    // digits gives 0. Truth follows its own rule, so "yes" is true although its number is 0.
    for (const Case& c : {Case{" 12x", 12, true}, Case{"-7", -7, true}, Case{"0009", 9, true}, Case{"yes", 0, true},
                          Case{"No", 0, false}, Case{"", 0, false}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(zorb::TextIntValue(c.text), c.integer);
        EXPECT_EQ(zorb::TextBoolValue(c.text), c.truth);
    }
    // The first text is 2^64, past the signed range, and is held at the largest value, not wrapped
    // round to 0. The second is the exact lower limit and must come through unchanged.
    EXPECT_EQ(zorb::TextLongLongValue("18446744073709551616"), INT64_MAX);
    EXPECT_EQ(zorb::TextLongLongValue("-9223372036854775808"), INT64_MIN);
    struct Date {
        const char* text;
        std::optional<double> seconds;
    };
    // The first three texts are one moment in three zones: eight hours behind UTC, UTC itself and
    // one hour ahead. They also show that the day may have one digit or two. The last three give
    // no value: 30 February is not rolled into March, a missing weekday is not forgiven, and XYZ
    // is not taken as UTC.
    for (const Date& d : {Date{"Tue Mar 5 14:03:07 PST 2013", 1362520987.0},
                          Date{"Tue Mar 05 22:03:07 UTC 2013", 1362520987.0},
                          Date{"Tue Mar 5 23:03:07 GMT+01:00 2013", 1362520987.0},
                          Date{"Tue Feb 30 10:00:00 UTC 2013", std::nullopt},
                          Date{"Mar 5 14:03:07 PST 2013", std::nullopt},
                          Date{"Tue Mar 5 14:03:07 XYZ 2013", std::nullopt}}) {
        SCOPED_TRACE(d.text);
        EXPECT_EQ(zorb::ParseGalleryDate(d.text), d.seconds);
    }
}

} // namespace
