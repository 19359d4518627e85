/*
 * Checks the value type's own behaviour and the JSON conversion built on it. Values are built or
 * parsed, then read back through the accessors, and a parsed answer must survive being written and
 * parsed again. The refused texts cover broken syntax, numbers past the range of a double and too
 * much nesting, and each must leave null in place of a stale text.
 */
#include "zorb/core/ValueJson.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zorb::Value;

TEST(ZorbValue, CopiesAreDeepAndKindsReadTheirFallbacks) {
    Value params = Value::MakeDictionary();
    params.SetText("hwId", "12");
    Value list = Value::MakeArray();
    list.Append(Value::MakeNumber(3.9));
    params.Set("owners", list);

    Value copy = params;
    // Changes the original after the copy was taken, inside a nested list as well as at the top,
    // so a copy that shared either would show it.
    params.Find("owners")->Append(Value::MakeNumber(4));
    params.SetText("hwId", "13");
    EXPECT_EQ(copy.TextOf("hwId"), "12");
    EXPECT_EQ(copy.Find("owners")->Size(), 1u);
    EXPECT_EQ(copy.Find("owners")->At(0)->AsInt(), 3);
    EXPECT_EQ(copy.Find("owners")->At(1), nullptr);

    // A read of another kind gives its fallback, never a crash.
    EXPECT_EQ(copy.TextOf("owners"), "");
    EXPECT_EQ(copy.Find("hwId")->AsInt(-1), -1);
    // 1e12 does not fit the integer and gives the fallback, while a number that fits loses its
    // fraction towards zero: -2.7 reads as -2 and 3.9 above as 3.
    EXPECT_EQ(Value::MakeNumber(1e12).AsInt(-1), -1);
    EXPECT_EQ(Value::MakeNumber(-2.7).AsInt(), -2);
    EXPECT_EQ(Value::MakeText("x").Find("a"), nullptr);
    EXPECT_FALSE(copy.Remove("absent"));
    EXPECT_TRUE(copy.Remove("hwId"));
    EXPECT_EQ(copy.Size(), 1u);
}

TEST(ZorbJson, AnswersParseIntoValuesAndBodiesWriteBack) {
    Value answer;
    ASSERT_TRUE(zorb::ParseJson(R"({"errorCode":"-21003","ids":[1,2.5,true,null],"user":{"uid":"0"}})", answer));
    EXPECT_EQ(answer.TextOf("errorCode"), "-21003");
    ASSERT_EQ(answer.Find("ids")->Size(), 4u);
    EXPECT_EQ(answer.Find("ids")->At(1)->AsNumber(), 2.5);
    EXPECT_TRUE(answer.Find("ids")->At(2)->AsBool());
    EXPECT_TRUE(answer.Find("ids")->At(3)->IsNull());
    EXPECT_EQ(answer.Find("user")->TextOf("uid"), "0");

    // Keys sorted, whole numbers without a fraction, bytes as Base64.
    Value body = Value::MakeDictionary();
    body.SetText("hwId", "7");
    body.SetNumber("count", 12);
    body.SetNumber("ratio", 0.25);
    body.Set("token", Value::MakeData({'a', 'b', 'c'}));
    EXPECT_EQ(zorb::ToJson(body), R"({"count":12,"hwId":"7","ratio":0.25,"token":"YWJj"})");

    Value again;
    ASSERT_TRUE(zorb::ParseJson(zorb::ToJson(answer), again));
    EXPECT_TRUE(again == answer);
}

TEST(ZorbJson, DamagedOrHostileTextsAreRefusedAndLeaveNull) {
    // 65 brackets against 64, one on each side of the limit.
    const std::string deep = std::string(zorb::kMaxJsonDepth + 1, '[') + std::string(zorb::kMaxJsonDepth + 1, ']');
    const std::string deepest = std::string(zorb::kMaxJsonDepth, '[') + std::string(zorb::kMaxJsonDepth, ']');
    struct Case {
        std::string text;
        bool parses;
    } cases[] = {
        {"", false},
        {"{\"a\":1} x", false},
        {"{\"a\":", false},
        {"\"\\ud800\"", false},
        {"{\"n\":1e400}", false},
        {"305030550030e000305", false},
        {"[1, -305030550030e305]", false},
        {std::string("\"a\0b\"", 5), false},
        {"\"a\\u0000b\"", true},
        {deep, false},
        {deepest, true},
        {std::string(200000, '['), false},
    };
    for (const Case& c : cases) {
        Value out = Value::MakeText("stale");
        EXPECT_EQ(zorb::ParseJson(c.text, out), c.parses) << c.text.substr(0, 20);
        if (!c.parses) {
            EXPECT_TRUE(out.IsNull());
        }
    }
}

} // namespace
