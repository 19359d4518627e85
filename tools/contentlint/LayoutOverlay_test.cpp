// The device layout overlay over small sources written here: the device's
// layout takes the common one's place with everything it refers to, the
// common one's own objects go, and inputs that do not fit write nothing. The
// published phone layouts are checked by the lint.
#include "LayoutOverlay.h"

#include "TestSupport.h"

#include <rapidjson/document.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zt::content {
namespace {

namespace fs = std::filesystem;

// One struct whose field refers to an object.
const char kOverlayStructs[] = R"("structs": [{"name": "SubLayout", "fields": [{"name": "layout", "type": "TYPE_STRING"},
                                  {"name": "subproperties", "type": "TYPE_OBJECT"}]}],)";

// Layouts "a" and "b", each with an entity list of its own.
const char kOverlayBase[] = R"("objects": [
  {"kind": "object", "fields": [{"name": "Layouts", "type": "TYPE_OBJECT", "value": 2}]},
  {"kind": "array", "type": "TYPE_STRING", "elements": ["Once", "Loop"]},
  {"kind": "array", "type": "TYPE_OBJECT", "elements": [3, 5]},
  {"kind": "object", "fields": [{"name": "name", "type": "TYPE_STRING", "value": "a"},
                                {"name": "entities", "type": "TYPE_OBJECT", "value": 4}]},
  {"kind": "array", "type": "TYPE_OBJECT", "elements": []},
  {"kind": "object", "fields": [{"name": "name", "type": "TYPE_STRING", "value": "b"},
                                {"name": "entities", "type": "TYPE_OBJECT", "value": 6}]},
  {"kind": "array", "type": "TYPE_OBJECT", "elements": []}]})";

// A device's "a", whose entity is a struct referring to a deeper object, and
// a new "c"; its enum's value list stands elsewhere than the base's.
const char kOverlayDevice[] = R"("objects": [
  {"kind": "object", "fields": [{"name": "Layouts", "type": "TYPE_OBJECT", "value": 2}]},
  {"kind": "object", "fields": [{"name": "marker", "type": "TYPE_STRING", "value": "deep"}]},
  {"kind": "array", "type": "TYPE_OBJECT", "elements": [4, 7]},
  {"kind": "array", "type": "TYPE_STRING", "elements": ["Once", "Loop"]},
  {"kind": "object", "fields": [{"name": "name", "type": "TYPE_STRING", "value": "a"},
                                {"name": "entities", "type": "TYPE_OBJECT", "value": 5}]},
  {"kind": "array", "type": "TYPE_OBJECT", "elements": [6]},
  {"kind": "struct", "struct": "SubLayout", "values": {"layout": "b", "subproperties": 1}},
  {"kind": "object", "fields": [{"name": "name", "type": "TYPE_STRING", "value": "c"}]}]})";

class LayoutOverlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Root = MakeTempDir("overlay");
        m_Base = m_Root + "/base.json";
        m_Device = m_Root + "/device.json";
        m_Out = m_Root + "/out.json";
        ASSERT_TRUE(WriteFile(m_Base, Source(1, kOverlayBase)));
        ASSERT_TRUE(WriteFile(m_Device, Source(3, kOverlayDevice)));
    }

    // A source with the struct and the enum "LoopType" whose value list is
    // object `values`.
    static std::string Source(int values, const std::string& objects)
    {
        return std::string("{") + kOverlayStructs + R"("enums": [{"name": "LoopType", "values": )" +
               std::to_string(values) + "}]," + objects;
    }

    std::string m_Root;
    std::string m_Base;
    std::string m_Device;
    std::string m_Out;
};

const rapidjson::Value& FieldValue(const rapidjson::Value& object, const char* name)
{
    for (const rapidjson::Value& field : object["fields"].GetArray())
        if (field["name"] == name)
            return field["value"];
    static const rapidjson::Value s_None;
    return s_None;
}

TEST_F(LayoutOverlayTest, TheDevicesLayoutTakesThePlaceOfTheCommonOneWithWhatItUses)
{
    std::vector<std::string> replaced;
    std::vector<std::string> added;
    std::string error;
    ASSERT_TRUE(WriteLayoutOverlay(m_Base, m_Device, m_Out, replaced, added, error)) << error;
    EXPECT_EQ(replaced, std::vector<std::string>{"a"});
    EXPECT_EQ(added, std::vector<std::string>{"c"});

    rapidjson::Document out;
    out.Parse(ReadFile(m_Out).c_str());
    ASSERT_FALSE(out.HasParseError());
    const rapidjson::Value& objects = out["objects"];
    // Root, enum values, list, "b" and its list, then the device's five.
    EXPECT_EQ(objects.Size(), 10u) << "the common \"a\" and its list are gone";
    const rapidjson::Value& values = objects[out["enums"][0]["values"].GetInt()];
    EXPECT_EQ(values["elements"][1], "Loop");
    const rapidjson::Value& list = objects[FieldValue(objects[0], "Layouts").GetInt()]["elements"];
    std::vector<std::string> names;
    for (const rapidjson::Value& layout : list.GetArray())
        names.push_back(FieldValue(objects[layout.GetInt()], "name").GetString());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"})) << "a replaced layout keeps its place";
    // The device's "a" reaches its deep object through the struct.
    const rapidjson::Value& a = objects[list[0].GetInt()];
    const rapidjson::Value& entity = objects[objects[FieldValue(a, "entities").GetInt()]["elements"][0].GetInt()];
    EXPECT_EQ(entity["values"]["layout"], "b");
    EXPECT_EQ(FieldValue(objects[entity["values"]["subproperties"].GetInt()], "marker"), "deep");

    // The same inputs give the same bytes.
    const std::string first = ReadFile(m_Out);
    ASSERT_TRUE(WriteLayoutOverlay(m_Base, m_Device, m_Out, replaced, added, error)) << error;
    EXPECT_EQ(ReadFile(m_Out), first);
}

TEST_F(LayoutOverlayTest, InputsThatDoNotFitFailWithTheirNameAndWriteNothing)
{
    const std::string otherStructs = m_Root + "/other-structs.json";
    ASSERT_TRUE(WriteFile(otherStructs, R"({"structs": [], "enums": [{"name": "LoopType", "values": 3}],)" +
                                            std::string(kOverlayDevice)));
    std::string dangling = Source(3, kOverlayDevice);
    dangling.replace(dangling.find("\"value\": 5"), 10, "\"value\": 50");
    const std::string danglingPath = m_Root + "/dangling.json";
    ASSERT_TRUE(WriteFile(danglingPath, dangling));
    struct Case {
        std::string m_Device;
        std::string m_Message;
    };
    const Case cases[] = {
        {m_Root + "/missing.json", m_Root + "/missing.json: cannot be read"},
        {otherStructs, otherStructs + ": declares other structs or enums than " + m_Base},
        {danglingPath, danglingPath + ": object 4 refers to object 50, which does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Device);
        std::vector<std::string> replaced;
        std::vector<std::string> added;
        std::string error;
        EXPECT_FALSE(WriteLayoutOverlay(m_Base, c.m_Device, m_Out, replaced, added, error));
        EXPECT_EQ(error, c.m_Message);
        EXPECT_FALSE(fs::exists(m_Out));
    }
}

} // namespace
} // namespace zt::content
