// A social-service answer becomes the SDK's standard error object unless it
// already is one, so callers read one shape of error.
#include "zorb/core/KotanErrorResults.h"

#include "zorb/core/ValueJson.h"

#include <gtest/gtest.h>

namespace {

// Runs each row through both forms of the formatter and expects the same result from them.
TEST(KotanErrorResults, AnswersBecomeTheStandardErrorUnlessTheyAreOne)
{
    // What an answer with neither a code nor a message becomes; the array row at the end of the
    // table expects it.
    const char* const kEmptyError =
        R"({"errorCode":"","errorField":"","errorReason":"","errorSeverity":"","errorType":""})";
    struct Case {
        const char* name;
        const char* answer;  // JSON; null: nothing
        const char* formatted;  // JSON; null: nothing
    };
    // The rows compare as exact JSON text, so key order and number-to-text conversion count: the
    // number 1403 must come out as the string "1403".
    const Case cases[] = {
        {"nothing stays nothing", nullptr, nullptr},
        {"already standard", R"({"errorCode":"-5","extra":1})", R"({"errorCode":"-5","extra":1})"},
        {"error wins over result code", R"({"error":"E12","resultCode":3,"message":"no such user"})",
         R"({"errorCode":"E12","errorField":"","errorReason":"no such user","errorSeverity":"","errorType":""})"},
        {"numeric result code as text", R"({"resultCode":1403})",
         R"({"errorCode":"1403","errorField":"","errorReason":"","errorSeverity":"","errorType":""})"},
        {"numeric error as text", R"({"error":-21003,"message":"m"})",
         R"({"errorCode":"-21003","errorField":"","errorReason":"m","errorSeverity":"","errorType":""})"},
        {"no code at all", R"({"message":"down"})",
         R"({"errorCode":"","errorField":"","errorReason":"down","errorSeverity":"","errorType":""})"},
        {"not a dictionary", R"(["x"])", kEmptyError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stays a null value when the row has no JSON, which is the "nothing" input.
        zorb::Value answer;
        if (c.answer) {
            ASSERT_TRUE(zorb::ParseJson(c.answer, answer));
        }

        // The in-place form gets its own copy, so the by-value call below still sees the
        // unformatted answer.
        zorb::Value inPlace = answer;
        zorb::AutoFormatKotanErrorResults(&inPlace);
        const zorb::Value returned = zorb::AutoFormatKotanErrorResults(answer);

        if (!c.formatted) {
            EXPECT_TRUE(inPlace.IsNull());
        } else {
            EXPECT_EQ(zorb::ToJson(inPlace), c.formatted);
        }
        EXPECT_EQ(returned, inPlace);
    }
    // A null pointer must simply return; there is no result to check.
    zorb::AutoFormatKotanErrorResults(nullptr);
}

} // namespace
