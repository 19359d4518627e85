// What the chunk writers write, the readers read back equal: chunk trees
// with nested groups, properties and odd sizes; typed objects with every
// value type, arrays, object references, relocations and roots; and the
// zchunk tool on JSON, including JSON it must refuse.
#include "BinxObjectBuilder.h"
#include "BinxWriter.h"
#include "IFFWriter.h"

#include "qf/IFFChunk.h"
#include "qf/IFFCodec.h"
#include "qf/MemoryInputStream.h"
#include "qf/serialization/DeserializationEngine.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zchunk;
using qf::serialization_old::DeserializationEngine;
using qf::serialization_old::Deserializer;
using Bytes = std::vector<uint8_t>;

std::shared_ptr<qf::IFFChunk> Read(const Bytes& bytes)
{
    return qf::IFFCodec::Load(std::make_unique<qf::MemoryInputStream>(bytes.data(), uint32_t(bytes.size())));
}

// Widens one char at a time, which is enough for the ASCII identifiers used here.
qf::String Wide(const std::string& id)
{
    return qf::String(id.begin(), id.end());
}

// The written tree and the read one agree chunk by chunk (fillers are not kept).
void ExpectSame(const IFFNode& written, const qf::IFFChunk& read, const std::string& where)
{
    // The reader names a property by its type, so a "PROP" of type "FORM" is expected to be called
    // "FORM".
    EXPECT_EQ(read.GetName(), Wide(written.m_Id == "PROP" ? written.m_Type : written.m_Id)) << where;
    if (!written.IsGroup()) {
        // A failed ASSERT leaves only this call, so the caller goes on to compare the sibling
        // chunks.
        ASSERT_EQ(read.GetKind(), qf::IFFChunk::KIND_DATA) << where;
        ASSERT_EQ(read.GetSize(), written.m_Data.size()) << where;
        if (!written.m_Data.empty()) {
            EXPECT_EQ(Bytes(read.GetChunkData(), read.GetChunkData() + read.GetSize()), written.m_Data) << where;
        }
        return;
    }
    // Counts only the chunks the reader keeps, so that a filler does not shift the children after
    // it.
    int index = 0;
    for (const IFFNode& child : written.m_Children) {
        if (child.m_Id == "    ")
            continue;
        const std::shared_ptr<qf::IFFChunk> next = read.GetChild(index++);
        ASSERT_TRUE(next) << where;
        ExpectSame(child, *next, where + "/" + child.m_Id);
    }
    // The loop looks only for the written children; this catches extra ones in the tree that was
    // read.
    EXPECT_EQ(read.GetChildCount(), index) << where;
}

TEST(IFFWriter, TreesReadBackEqual)
{
    // Three bytes need a pad. The chunk is used both before a sibling and at the end of a group,
    // at two depths.
    const IFFNode odd = IFFNode::Data("ODD_", {1, 2, 3});
    // Puts a property in a LIST, a filler between two chunks, an empty chunk, a FORM in a FORM and
    // an even-sized chunk at the end. A wrong size or pad inside the LIST would put the reader off
    // before it reached "TAIL".
    const IFFNode tree = IFFNode::Group(
        "CAT ", {IFFNode::Group("LIST", {IFFNode::Property("FORM", {IFFNode::Data("SIZE", {9})}),
                                         IFFNode::Group("FORM", {odd, IFFNode::Data("    ", {0, 0, 0}),
                                                                 IFFNode::Data("EMPT", {})}),
                                         IFFNode::Group("FORM", {IFFNode::Group("FORM", {odd})})}),
                 IFFNode::Data("TAIL", {4, 5})});
    Bytes bytes;
    std::string error;
    ASSERT_TRUE(IFFWriter::Write(tree, bytes, error)) << error;
    const std::shared_ptr<qf::IFFChunk> read = Read(bytes);
    ASSERT_TRUE(read);
    ExpectSame(tree, *read, "CAT ");
    const qf::IFFChunk* form = read->GetChild(0)->GetChild(1).get();
    // The property is a sibling of the FORM, so the lookup has to go through the LIST around them.
    // Comparing pointers shows that it finds that very chunk and not an equal one.
    EXPECT_EQ(form->GetNamedProperty(L"SIZE", L"FORM", false), read->GetChild(0)->GetChild(0).get());
}

// Each tree breaks one rule of WriteNode, and a refusal must also give a reason.
TEST(IFFWriter, RefusesTreesTheReaderWouldRefuse)
{
    const IFFNode data = IFFNode::Data("BODY", {1});
    struct Case {
        const char* m_What;
        IFFNode m_Tree;
    };
    // The last two trees are made in lambdas because the factory functions give a node either
    // bytes or children, never both.
    const Case cases[] = {
        {"data at the top", data},
        {"short identifier", IFFNode::Group("FORM", {IFFNode::Data("ABC", {})})},
        {"reserved identifier", IFFNode::Group("FORM", {IFFNode::Group("LIS3", {})})},
        {"property in a FORM", IFFNode::Group("FORM", {IFFNode::Property("TYPE", {data})})},
        {"empty property", IFFNode::Group("LIST", {IFFNode::Property("TYPE", {})})},
        {"group holding bytes", [] { IFFNode n = IFFNode::Group("FORM", {}); n.m_Data = {1}; return n; }()},
        {"data holding chunks", IFFNode::Group("FORM", {[&] { IFFNode n = data; n.m_Children = {data}; return n; }()})},
    };
    for (const Case& c : cases) {
        Bytes bytes;
        std::string error;
        EXPECT_FALSE(IFFWriter::Write(c.m_Tree, bytes, error)) << c.m_What;
        EXPECT_FALSE(error.empty()) << c.m_What;
    }
}

// Builds a file with a layout of every kind the writer knows how to place, then reads each value
// back through the engine.
TEST(BinxWriter, ObjectsReadBackEqual)
{
    BinxWriter writer;
    // The offsets come out as 0, 4, 8, 10, 11, 15, 19, 27, 35 and 43, with a fixed size of 51.
    // "Scale" and what follows it are thus unaligned, which the reader has to cope with.
    const BinxType effectType = BinxType::Layout(
        "Effect", {{"Int", 1, 5}, {"Uint", 1, 6}, {"Short", 1, 4}, {"Flag", 1, 9}, {"Scale", 1, 11},
                   {"Name", 1, 14}, {"Floats", 3, 11}, {"Shorts", 3, 4}, {"Blobs", 102, 3}, {"Children", 4, 0}});
    const BinxType leafType = BinxType::Layout("Leaf", {{"Int", 1, 5}});
    // The types are numbered in the order they are added: effect is 1 and leaf is 2.
    const uint32_t effect = writer.AddType(effectType);
    const uint32_t leaf = writer.AddType(leafType);

    BinxObjectBuilder root(effectType);
    const float floats[] = {0.5f, -2.0f, 1e30f};
    const uint16_t shorts[] = {1, 0xFFFF};
    // Six bytes that make two elements of three bytes each, the size given as the field's value
    // type.
    const uint8_t blobs[] = {1, 2, 3, 4, 5, 6};
    // Objects 2 and 3 are the leaves added further down, so these refer forward; 0 refers to none.
    const uint32_t children[] = {2, 3, 0};
    // The values are chosen to expose mistakes: a negative int, and unsigned numbers with the top
    // bit set that would change if read as signed. The last argument of SetArray counts elements,
    // not bytes.
    ASSERT_TRUE(root.SetInt("Int", -123456) && root.SetUnsignedInt("Uint", 0xFFFFFFFEu) &&
                root.SetUnsignedShort("Short", 0x8001) && root.SetBoolean("Flag", true) &&
                root.SetFloat("Scale", -0.25f) && root.SetString("Name", writer.AddString("smoke ✓")) &&
                root.SetArray("Floats", floats, 3) && root.SetArray("Shorts", shorts, 2) &&
                root.SetArray("Blobs", blobs, 2) && root.SetArray("Children", children, 3));
    // A setter for another type must refuse. The later check that "Int" is still -123456 shows
    // that it stored nothing either.
    EXPECT_FALSE(root.SetFloat("Int", 1.0f));
    writer.AddObject({effect, root.GetBytes(), 0});
    // These become objects 2 and 3, the numbers "Children" refers to, so the root must be added
    // before them.
    for (int32_t value : {7, 8}) {
        BinxObjectBuilder child(leafType);
        child.SetInt("Int", value);
        writer.AddObject({leaf, child.GetBytes(), 0});
    }
    // Object 4: a Leaf written when "Int" lay 4 bytes further on and a
    // "Gone" field still existed.
    writer.AddRelocation({leaf, 8, {{"Gone", 1, 6, 0}}, {{2, 4, 0, 0}}});
    // In the older layout the first four bytes are "Gone", 0xAA, and the next four "Int", 42. The
    // final 1 picks the relocation just added; without it "Int" would be read from offset 0.
    writer.AddObject({leaf, {0xAA, 0, 0, 0, 42, 0, 0, 0}, 1});
    writer.AddRoot("Root", 1);

    // The engine gets the bytes of the whole file, so the headers and checksums are tested along
    // with the values.
    const std::shared_ptr<DeserializationEngine> engine = DeserializationEngine::Create(Read(writer.Write()));
    ASSERT_TRUE(engine);
    const Deserializer read = engine->GetRoot();
    EXPECT_EQ(read.GetTypeName(), L"Effect");
    EXPECT_EQ(read.GetInt(L"Int", 0), -123456);
    EXPECT_EQ(read.GetUnsignedInt(L"Uint"), 0xFFFFFFFEu);
    EXPECT_EQ(read.GetUnsignedShort(L"Short"), 0x8001);
    EXPECT_TRUE(read.GetBoolean(L"Flag"));
    EXPECT_EQ(read.GetFloat(L"Scale"), -0.25f);
    // The character outside ASCII takes several bytes in the file, so this also covers the length
    // in bytes and the decoding to wide text.
    EXPECT_EQ(read.GetString(L"Name"), L"smoke ✓");
    float readFloats[3] = {};
    EXPECT_TRUE(read.ReadArrayData(read.GetArrayData(false, L"Floats", 3, 11), readFloats, 3));
    // The last element is right only if both elements before it had the right size.
    EXPECT_EQ(readFloats[2], 1e30f);
    const auto readShorts = read.GetArrayData(true, L"Shorts", 3, 4);
    ASSERT_EQ(readShorts.m_Count, 2u);
    // Compares the stored bytes themselves: 1 and 0xFFFF, each low byte first.
    EXPECT_EQ(Bytes(readShorts.GetElements(), readShorts.GetElements() + 4), Bytes({1, 0, 0xFF, 0xFF}));
    // The value type is passed as 0 here, and the element size must still come back as the 3 that
    // the file gives.
    const auto readBlobs = read.GetArrayData(true, L"Blobs", 102, 0);
    ASSERT_EQ(readBlobs.m_ElementSize, 3u);
    EXPECT_EQ(Bytes(readBlobs.GetElements(), readBlobs.GetElements() + 6), Bytes(blobs, blobs + 6));
    // The reference to no object is left out here, so two of the three entries remain, and the
    // second is object 3 with the value 8.
    const auto leaves = read.GetStructArrayWithType(L"Children", L"Leaf");
    ASSERT_EQ(leaves.size(), 2u);
    EXPECT_EQ(leaves[1].GetInt(L"Int", 0), 8);
    // Without a type to match, the entry for no object keeps its place.
    EXPECT_EQ(read.GetStructArray(L"Children").size(), 3u);
    const Deserializer older = engine->GetDeserializerWithID(4);
    // "Int" lies at offset 0 in the type, so 42 shows that the relocation's offset 4 was used.
    EXPECT_EQ(older.GetInt(L"Int", 0), 42);
    // The type has no such field; only the relocation names it.
    EXPECT_EQ(older.GetUnsignedInt(L"Gone"), 0xAAu);
}

using Result = zt::CommandResult;

// The arguments are passed on as one piece of text, so the callers put single quotes around the
// paths.
Result RunZchunk(const std::string& arguments)
{
    return zt::RunCommandCapturingOutput(std::string(ZCHUNK_BINARY) + " " + arguments, "zchunk");
}

std::string TempPath(const std::string& name)
{
    return zt::TempRoot() + "/" + name;
}

TEST(Zchunk, WritesObjectsFromJson)
{
    // The first object refers forward to the second, "Count" is given no value, and "fire" occurs
    // in both objects, so the two uses share one string.
    ASSERT_TRUE(zt::WriteFile(TempPath("effect.json"), R"({
      "types": [{"name": "Effect", "fields": [{"name": "Scale", "type": "float"}, {"name": "Name", "type": "string"},
                                              {"name": "Count", "type": "uint"}, {"name": "Children", "type": "objects"},
                                              {"name": "Steps", "type": "int[]"}, {"name": "On", "type": "bool"}]},
                {"name": "Emitter", "fields": [{"name": "Rate", "type": "ushort"}, {"name": "Tags", "type": "string[]"}]}],
      "objects": [{"type": "Effect", "values": {"Scale": 2.5, "Name": "fire", "Children": [2, 0], "Steps": [-1, 3],
                                                "On": true}},
                  {"type": "Emitter", "values": {"Rate": 300, "Tags": ["a", "fire"]}}],
      "roots": {"Root": 1}
    })"));
    const Result result = RunZchunk("binx '" + TempPath("effect.json") + "' '" + TempPath("effect.binx") + "'");
    ASSERT_EQ(result.m_Status, 0) << result.m_Output;
    const std::string file = zt::ReadFile(TempPath("effect.binx"));
    const std::shared_ptr<DeserializationEngine> engine = DeserializationEngine::Create(Read(Bytes(file.begin(), file.end())));
    ASSERT_TRUE(engine);
    const Deserializer root = engine->GetRoot();
    EXPECT_EQ(root.GetFloat(L"Scale"), 2.5f);
    EXPECT_EQ(root.GetString(L"Name"), L"fire");
    // The JSON leaves this field out, so it must read as 0.
    EXPECT_EQ(root.GetUnsignedInt(L"Count"), 0u);
    EXPECT_TRUE(root.GetBoolean(L"On"));
    int32_t steps[2] = {};
    EXPECT_TRUE(root.ReadArrayData(root.GetArrayData(false, L"Steps", 3, 5), steps, 2));
    EXPECT_EQ(steps[0], -1);
    // "Children" is [2, 0]; the 0 refers to nothing, which leaves one emitter.
    const auto emitters = root.GetStructArrayWithType(L"Children", L"Emitter");
    ASSERT_EQ(emitters.size(), 1u);
    EXPECT_EQ(emitters[0].GetUnsignedShort(L"Rate"), 300);
    const auto tags = emitters[0].GetArrayData(true, L"Tags", 3, 14);
    ASSERT_EQ(tags.m_Count, 2u);
    uint32_t second = 0;
    // An array of strings holds four-byte string indexes, so the second starts at byte 4. Copying
    // it out avoids relying on the alignment of the data.
    std::memcpy(&second, tags.GetElements() + 4, 4);
    EXPECT_EQ(*engine->GetString(second), L"fire");
}

TEST(Zchunk, WritesChunkTreesFromJson)
{
    ASSERT_TRUE(zt::WriteFile(TempPath("tree.json"), R"({"id": "FORM", "children": [
        {"id": "HEDR", "hex": "0102030405"}, {"id": "DATA", "text": "abcd"}]})"));
    const Result result = RunZchunk("iff '" + TempPath("tree.json") + "' '" + TempPath("tree.iff") + "'");
    ASSERT_EQ(result.m_Status, 0) << result.m_Output;
    const std::string file = zt::ReadFile(TempPath("tree.iff"));
    // "HEDR" takes 8 + 5 bytes and a pad, 14 in all, and "DATA" 8 + 4 = 12, so the group's size is
    // 26, or 0x1A, and the file has 34 bytes. The length is given because the text contains zero
    // bytes.
    EXPECT_EQ(file, std::string("FORM\0\0\0\x1A" "HEDR\0\0\0\5\1\2\3\4\5\0" "DATA\0\0\0\4abcd", 34));
}

// The cases fail at different stages: the JSON text itself, the types, the values, object numbers
// past the end, the roots, and, for "iff", the writer's rules on the top chunk and on identifiers
// as well as the hex digits.
TEST(Zchunk, RefusesBadJsonAndKeepsTheTarget)
{
    struct Case {
        const char* m_Command;
        const char* m_Json;
    };
    const Case cases[] = {
        {"binx", "{"},
        {"binx", R"({"types": [{"name": "T", "fields": [{"name": "a", "type": "double"}]}]})"},
        {"binx", R"({"types": [{"name": "T", "fields": [{"name": "a", "type": "ushort"}]}],
                     "objects": [{"type": "T", "values": {"a": 70000}}]})"},
        {"binx", R"({"types": [{"name": "T", "fields": [{"name": "a", "type": "objects"}]}],
                     "objects": [{"type": "T", "values": {"a": [2]}}]})"},
        {"binx", R"({"objects": [{"type": "Missing"}]})"},
        {"binx", R"({"types": [{"name": "T", "fields": []}], "objects": [{"type": "T"}], "roots": {"R": 2}})"},
        {"iff", R"({"id": "DATA", "hex": "01"})"},
        {"iff", R"({"id": "FORM", "children": [{"id": "LIS1"}]})"},
        {"iff", R"({"id": "FORM", "children": [{"id": "BODY", "hex": "0"}]})"},
    };
    // The target exists beforehand, and each case is aimed at it, so a single write in any of them
    // would show.
    ASSERT_TRUE(zt::WriteFile(TempPath("kept.out"), "kept"));
    for (const Case& c : cases) {
        ASSERT_TRUE(zt::WriteFile(TempPath("bad.json"), c.m_Json));
        const Result result =
            RunZchunk(std::string(c.m_Command) + " '" + TempPath("bad.json") + "' '" + TempPath("kept.out") + "'");
        // Status 1 is the tool's own refusal; wrong arguments would give 2.
        EXPECT_EQ(result.m_Status, 1) << c.m_Json;
        EXPECT_NE(result.m_Output.find("zchunk: "), std::string::npos) << c.m_Json;
        EXPECT_EQ(zt::ReadFile(TempPath("kept.out")), "kept") << c.m_Json;
    }
}

// Far deeper than any stack a recursive parse could take: refused with the
// file's name, the target kept.
TEST(Zchunk, RefusesDeeplyNestedJsonWithAMessage)
{
    // Balanced brackets, so the depth is the only thing wrong with the text.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    struct Case {
        const char* m_Command;
        std::string m_Json;
    };
    // The depth is placed below a chunk's children, in the object table and at the very top, so
    // that neither command nor position avoids the limit.
    const Case cases[] = {
        {"iff", R"({"id": "FORM", "children": )" + deep + "}"},
        {"binx", R"({"types": [], "objects": )" + deep + "}"},
        {"binx", deep},
    };
    ASSERT_TRUE(zt::WriteFile(TempPath("kept-deep.out"), "kept"));
    for (const Case& c : cases) {
        // Only the start of the text goes into the trace, as the whole has over 400,000
        // characters.
        SCOPED_TRACE(c.m_Command + std::string(" ") + c.m_Json.substr(0, 40));
        ASSERT_TRUE(zt::WriteFile(TempPath("deep.json"), c.m_Json));
        const Result result = RunZchunk(std::string(c.m_Command) + " '" + TempPath("deep.json") + "' '" +
                                        TempPath("kept-deep.out") + "'");
        EXPECT_EQ(result.m_Status, 1) << result.m_Output;
        // This wording comes from Parse, which shows that the text was refused before ParseNode or
        // ParseObjects walked through any of it.
        EXPECT_NE(result.m_Output.find("zchunk: " + TempPath("deep.json") + ": not JSON at offset "),
                  std::string::npos)
            << result.m_Output;
        EXPECT_NE(result.m_Output.find("nest more than 256 levels deep"), std::string::npos) << result.m_Output;
        EXPECT_EQ(zt::ReadFile(TempPath("kept-deep.out")), "kept");
    }
}

} // namespace
