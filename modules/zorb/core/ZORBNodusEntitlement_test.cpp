/*
 * Checks the record's conversions from end to end, starting from JSON text put through the real
 * parser. The first test turns server dictionaries into records, the second sends records through
 * both archive forms and back, and the third sorts whole answers into done and error events. The
 * case tables attach the JSON to their checks, so a failure shows which input caused it. The first
 * two tests share one full record whose fields all differ from their defaults.
 */
#include "zorb/core/ZORBNodusEntitlement.h"

#include "zorb/core/CoreStates.h"
#include "zorb/core/ValueArchive.h"
#include "zorb/core/ValueJson.h"

#include <gtest/gtest.h>

namespace {

// Uses EXPECT because gtest's ASSERT macros need a function returning void. After a failed parse
// the test goes on with whatever `value` holds.
zorb::Value EntitlementJson(const char* text)
{
    zorb::Value value;
    EXPECT_TRUE(zorb::ParseJson(text, value)) << text;
    return value;
}

// All sixteen keys are set, and no two texts are alike, so a field that is dropped or read from
// another's key shows up in a comparison. "isConsumable" is a text on purpose of covering that
// reading beside the plain truth value of "managedLifecycle".
const char kFull[] = R"({"entitlementId":"e1","version":"3","productId":"p9","grantDate":"2013-06-15T12:34Z",
    "terminationDate":"2014-01-01T00:00Z","managedLifecycle":true,"status":"ACTIVE","useCount":7,
    "isConsumable":"YES","productCatalog":"cat","entitlementTag":"tag","statusReasonCode":"r",
    "groupName":"g","entitlementSource":"src","entitlementType":"DEFAULT","projectId":"pr"})";

TEST(ZorbEntitlements, ServerDictionariesBecomeRecords)
{
    const zorb::ZORBNodusEntitlement full = zorb::ZORBNodusEntitlement::initWithNodusDictionary(EntitlementJson(kFull));
    EXPECT_EQ(full.entitlementId, "e1");
    EXPECT_EQ(full.nodusProductId, "p9");
    // 12:34 UTC on that day: 15871 whole days make 1371254400 seconds, and 45240 more are 12 hours
    // 34 minutes.
    EXPECT_EQ(full.grantDate, std::time_t(1371299640));
    EXPECT_EQ(full.terminationDate, std::time_t(1388534400));
    EXPECT_TRUE(full.managedLifeCycle);
    EXPECT_TRUE(full.isConsumable);
    EXPECT_EQ(full.useCount, 7);
    EXPECT_EQ(full.projectId, "pr");

    // Each row sets at most one key, so the other columns also check that absent keys leave their
    // defaults.
    struct Case {
        const char* m_Server;
        bool m_Managed;
        int32_t m_UseCount;
        bool m_HasGrantDate;
    };
    // In the 1e300 row the reading is first held at INT64_MAX, whose low 32 bits are all ones,
    // hence -1. The text "false" is false because its first letter is not among the accepted ones.
    const Case cases[] = {
        // Only the wire's spelling of the life-cycle flag counts.
        {R"({"managedLifeCycle":true})", false, 0, false},
        {R"({"managedLifecycle":1})", true, 0, false},
        {R"({"managedLifecycle":"false"})", false, 0, false},
        // A date with seconds is not of the service's form.
        {R"({"grantDate":"2013-06-15T12:34:56Z"})", false, 0, false},
        {R"({"grantDate":""})", false, 0, false},
        {R"({"grantDate":"2013-06-15T12:34Z"})", false, 0, true},
        // The count keeps the low 32 bits of its 64-bit reading.
        {R"({"useCount":2147483648})", false, INT32_MIN, false},
        {R"({"useCount":4294967303})", false, 7, false},
        {R"({"useCount":"4294967303"})", false, 7, false},
        {R"({"useCount":-1})", false, -1, false},
        {R"({"useCount":1e300})", false, -1, false},
        {R"({})", false, 0, false},
    };
    for (const Case& c : cases) {
        const zorb::ZORBNodusEntitlement record = zorb::ZORBNodusEntitlement::initWithNodusDictionary(EntitlementJson(c.m_Server));
        EXPECT_EQ(record.managedLifeCycle, c.m_Managed) << c.m_Server;
        EXPECT_EQ(record.useCount, c.m_UseCount) << c.m_Server;
        EXPECT_EQ(record.grantDate.has_value(), c.m_HasGrantDate) << c.m_Server;
    }
    EXPECT_NE(full.description().find("e1"), std::string::npos);
}

TEST(ZorbEntitlements, ArchivedRecordsKeepAllSixteenValues)
{
    zorb::ZORBNodusEntitlement record = zorb::ZORBNodusEntitlement::initWithNodusDictionary(EntitlementJson(kFull));
    // The lowest count checks that the sign survives being stored as a number and cut to 32 bits
    // again.
    record.useCount = INT32_MIN;
    // Without dates the keyed form lacks two keys while the sequential form holds two nulls, so
    // both ways of writing no date are covered.
    zorb::ZORBNodusEntitlement noDates = record;
    noDates.grantDate.reset();
    noDates.terminationDate.reset();
    for (const zorb::ZORBNodusEntitlement& original : {record, noDates}) {
        // Keyed, through the archive's bytes.
        const std::vector<uint8_t> bytes = zorb::ArchiveValue(original.encodeWithCoder());
        zorb::Value keyed;
        ASSERT_TRUE(zorb::UnarchiveValue(bytes.data(), bytes.size(), keyed));
        // These are the archive's own spellings; the server's "productId" and "managedLifecycle"
        // would not be found by initWithCoder.
        EXPECT_TRUE(keyed.Find("nodusProductId") && keyed.Find("managedLifeCycle"));
        // The defaulted operator== compares every field, so one lost value is enough to fail.
        EXPECT_EQ(zorb::ZORBNodusEntitlement::initWithCoder(keyed), original);
        // Sequential.
        const zorb::Value sequential = original.encodeSequential();
        // Holds for the record without dates as well, because its nulls still take their places.
        EXPECT_EQ(sequential.Size(), 16u);
        zorb::ZORBNodusEntitlement read;
        ASSERT_TRUE(zorb::ZORBNodusEntitlement::initSequential(sequential, read));
        EXPECT_EQ(read, original);
        // A copy is equal and independent.
        zorb::ZORBNodusEntitlement copy = original;
        copy.status = "REVOKED";
        EXPECT_EQ(original.status, "ACTIVE");
    }
    zorb::ZORBNodusEntitlement untouched;
    // Refused by its size, before any element is looked at.
    EXPECT_FALSE(zorb::ZORBNodusEntitlement::initSequential(EntitlementJson(R"(["a","b"])"), untouched));
    // Index 5 is managedLifeCycle. The first five values are read successfully before the text
    // there is refused.
    zorb::Value wrongKind = record.encodeSequential();
    *wrongKind.At(5) = zorb::Value::MakeText("true");
    EXPECT_FALSE(zorb::ZORBNodusEntitlement::initSequential(wrongKind, untouched));
    // Neither refusal may leave a trace, even the one that came after some values had been read.
    EXPECT_EQ(untouched, zorb::ZORBNodusEntitlement());
}

TEST(ZorbEntitlements, TheAnswerTakesAListOneObjectOrNothing)
{
    struct Case {
        const char* m_Answer;
        int m_Event;
        size_t m_Count;
    };
    // The empty object and the explicit null are the pair to keep apart: an absent key means no
    // entitlements, a null one is an error.
    const Case cases[] = {
        {R"({"entitlements":[{"entitlementId":"a"},{"entitlementId":"b"}]})", zorb::Event_GetNodusEntitlementDone, 2},
        {R"({"entitlements":{"entitlementId":"a"}})", zorb::Event_GetNodusEntitlementDone, 1},
        {R"({"entitlements":[]})", zorb::Event_GetNodusEntitlementDone, 0},
        {R"({})", zorb::Event_GetNodusEntitlementDone, 0},
        {R"({"entitlements":"a"})", zorb::Event_GetNodusEntitlementError, 0},
        {R"({"entitlements":3})", zorb::Event_GetNodusEntitlementError, 0},
        {R"({"entitlements":null})", zorb::Event_GetNodusEntitlementError, 0},
    };
    for (const Case& c : cases) {
        const zorb::NodusEntitlementsAnswer answer = zorb::GetNodusEntitlementsFromAnswer(EntitlementJson(c.m_Answer));
        EXPECT_EQ(answer.m_Event, c.m_Event) << c.m_Answer;
        EXPECT_EQ(answer.m_Entitlements.size(), c.m_Count) << c.m_Answer;
        if (c.m_Event == zorb::Event_GetNodusEntitlementDone) {
            EXPECT_EQ(answer.m_Result.TextOf("resultCode"), "0") << c.m_Answer;
        } else {
            EXPECT_EQ(answer.m_Result.TextOf("errorCode"), "-1015") << c.m_Answer;
            EXPECT_EQ(answer.m_Result.TextOf("errorReason"), "Unexpected value type in entitlements key");
        }
    }
    // The table compares only counts, so the order of the records is checked here.
    const zorb::NodusEntitlementsAnswer two =
        zorb::GetNodusEntitlementsFromAnswer(EntitlementJson(R"({"entitlements":[{"entitlementId":"a"},{"entitlementId":"b"}]})"));
    EXPECT_EQ(two.m_Entitlements[0].entitlementId, "a");
    EXPECT_EQ(two.m_Entitlements[1].entitlementId, "b");
}

} // namespace
