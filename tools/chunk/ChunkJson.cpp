// Reads the chunk tool's JSON with RapidJSON; every refusal names where in
// the text the fault lies.
#include "ChunkJson.h"

#include "BinxObjectBuilder.h"
#include "JsonText.h"

#include <rapidjson/document.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace zchunk {

namespace {

using Value = rapidjson::Value;

// Ties a type name in the JSON to the kind and value type that a BinxField stores.
struct FieldTypeName {
    const char* m_Name;
    uint32_t m_Kind;
    uint32_t m_ValueType;
};

// Kind 1 is a single value, 3 an array of values and 4 an array of object numbers. A single value
// and its array share a value type, so Element reads both. A new row also needs a case in Element
// and, for kind 1, a setter in ParseObject.
const FieldTypeName kFieldTypes[] = {
    {"int", 1, 5},      {"uint", 1, 6},      {"ushort", 1, 4},      {"bool", 1, 9},      {"float", 1, 11},
    {"string", 1, 14},  {"int[]", 3, 5},     {"uint[]", 3, 6},      {"ushort[]", 3, 4},  {"bool[]", 3, 9},
    {"float[]", 3, 11}, {"string[]", 3, 14}, {"objects", 4, 0},
};

// Covers what both text forms share: the text must parse, and its top must be an object.
bool Parse(const char* json, size_t length, rapidjson::Document& document, std::string& error)
{
    zt::tools::JsonTextError fault;
    if (!zt::tools::ParseJsonText(document, json, length, fault)) {
        error = "not JSON at offset " + std::to_string(fault.m_Offset) + ": " + fault.m_Message;
        return false;
    }
    // RapidJSON's member lookups require an object, and the callers use them straight away. The
    // comma expression sets the message and then yields false, a form used for refusals throughout
    // this code.
    if (!document.IsObject())
        return error = "the top must be an object", false;
    return true;
}

// Appends to what bytes already holds. A bad digit ends it with the earlier pairs already
// appended, so the caller must give up the result. Empty text succeeds and adds nothing.
bool FromHex(const std::string& text, std::vector<uint8_t>& bytes)
{
    if (text.size() % 2)
        return false;
    auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    // The even length tested above keeps text[i + 1] inside the string.
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]);
        const int low = digit(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        // For "aF" the digits are 10 and 15, which gives 10 * 16 + 15 = 175.
        bytes.push_back(uint8_t(high * 16 + low));
    }
    return true;
}

// Fills the node in place and calls itself for the children, extending the path in where, as in
// "top.children[2].children[0]". Only the JSON's shape is checked here; which identifiers and
// nestings are allowed is left to IFFWriter::Write.
bool ParseNode(const Value& value, const std::string& where, int depth, IFFNode& node, std::string& error)
{
    // The top is at depth 0, so 65 levels pass. This also bounds the recursion in WriteNode, which
    // has no limit of its own.
    if (depth > 64)
        return error = where + ": nested too deeply", false;
    if (!value.IsObject() || !value.HasMember("id") || !value["id"].IsString())
        return error = where + ": a chunk needs a string \"id\"", false;
    node.m_Id = value["id"].GetString();
    if (value.HasMember("type")) {
        if (!value["type"].IsString())
            return error = where + ": \"type\" must be a string", false;
        node.m_Type = value["type"].GetString();
    }
    // FromHex runs only once the value is known to be a string. Its bytes come first when a chunk
    // has both "hex" and "text".
    if (value.HasMember("hex") && (!value["hex"].IsString() || !FromHex(value["hex"].GetString(), node.m_Data)))
        return error = where + ": \"hex\" must be pairs of hex digits", false;
    if (value.HasMember("text")) {
        if (!value["text"].IsString())
            return error = where + ": \"text\" must be a string", false;
        const Value& text = value["text"];
        node.m_Data.insert(node.m_Data.end(), text.GetString(), text.GetString() + text.GetStringLength());
    }
    if (value.HasMember("children")) {
        const Value& children = value["children"];
        if (!children.IsArray())
            return error = where + ": \"children\" must be an array", false;
        for (rapidjson::SizeType i = 0; i < children.Size(); ++i) {
            // The child is added first and then filled through back(). That reference stays good
            // because the call adds only to the child's own children, not to this vector.
            node.m_Children.emplace_back();
            if (!ParseNode(children[i], where + ".children[" + std::to_string(i) + "]", depth + 1,
                           node.m_Children.back(), error))
                return false;
        }
    }
    return true;
}

// The order of the "fields" array becomes the order of the layout. The type is assigned only when
// every field has passed.
bool ParseType(const Value& value, const std::string& where, BinxType& type, std::string& error)
{
    if (!value.IsObject() || !value.HasMember("name") || !value["name"].IsString() || !value.HasMember("fields") ||
        !value["fields"].IsArray())
        return error = where + ": a type needs a string \"name\" and a \"fields\" array", false;
    std::vector<BinxField> fields;
    const Value& list = value["fields"];
    for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
        const Value& field = list[i];
        const std::string at = where + ".fields[" + std::to_string(i) + "]";
        // An empty name is refused because its string index would be 0, which stands for no text.
        if (!field.IsObject() || !field.HasMember("name") || !field["name"].IsString() ||
            field["name"].GetStringLength() == 0 || !field.HasMember("type") || !field["type"].IsString())
            return error = at + ": a field needs a \"name\" and a \"type\"", false;
        const FieldTypeName* known = nullptr;
        // Names must match exactly, case included. The rows have different names, so at most one
        // matches.
        for (const FieldTypeName& name : kFieldTypes)
            if (std::strcmp(name.m_Name, field["type"].GetString()) == 0)
                known = &name;
        if (!known)
            return error = at + ": unknown type \"" + field["type"].GetString() + "\"", false;
        // FindField returns the first field of a name, so a second one could never be given a
        // value.
        for (const BinxField& earlier : fields)
            if (earlier.m_Name == field["name"].GetString())
                return error = at + ": a second field \"" + earlier.m_Name + "\"", false;
        // The offset 0 is a placeholder that Layout replaces below.
        fields.push_back(BinxField{field["name"].GetString(), known->m_Kind, known->m_ValueType, 0});
    }
    type = BinxType::Layout(value["name"].GetString(), std::move(fields));
    return true;
}

// One element of a value type, as the reader stores it.
// Object numbers (value type 0 here) must name one of the file's objects,
// or be 0 for none.
bool Element(const Value& value, uint32_t valueType, uint32_t objectCount, BinxWriter& writer, uint32_t& word)
{
    switch (valueType) {
    case 5:
        // RapidJSON accepts whole numbers in the 32-bit signed range here; 2.0 is a double and is
        // refused. A negative number keeps its two's complement bits: -1 becomes 0xFFFFFFFF.
        if (!value.IsInt())
            return false;
        word = uint32_t(value.GetInt());
        return true;
    case 6:
        if (!value.IsUint())
            return false;
        word = value.GetUint();
        return true;
    case 0:
        // The count is that of the whole "objects" array, so an object may refer to a later one.
        // With two objects, 0, 1 and 2 pass and 3 is refused.
        if (!value.IsUint() || value.GetUint() > objectCount)
            return false;
        word = value.GetUint();
        return true;
    case 4:
        // The range is tested here because the caller narrows to 16 bits, where 70000 would
        // silently become 4464.
        if (!value.IsUint() || value.GetUint() > 0xFFFF)
            return false;
        word = value.GetUint();
        return true;
    case 9:
        if (!value.IsBool())
            return false;
        word = value.GetBool() ? 1 : 0;
        return true;
    case 11: {
        if (!value.IsNumber())
            return false;
        const double number = value.GetDouble();
        // Converting a double outside float's range is undefined in C++, so 1e39 is refused before
        // the cast. Whole numbers such as 2 are accepted as floats.
        if (std::fabs(number) > double(std::numeric_limits<float>::max()))
            return false;
        const float f = float(number);
        // Copies the bits, not the value: 1.0 becomes 0x3F800000.
        std::memcpy(&word, &f, 4);
        return true;
    }
    case 14:
        if (!value.IsString())
            return false;
        // The element is the string's index. This adds to the writer's table even if a later value
        // makes the whole parse fail; equal texts share one index.
        word = writer.AddString(std::string(value.GetString(), value.GetStringLength()));
        return true;
    }
    // Value types without a case are refused.
    return false;
}

// The types must already be in the writer. The object is added only after all its values have been
// stored, so a refused object never gets a number.
bool ParseObject(const Value& value, const std::string& where, uint32_t objectCount, BinxWriter& writer,
                 std::string& error)
{
    if (!value.IsObject() || !value.HasMember("type") || !value["type"].IsString())
        return error = where + ": an object needs a string \"type\"", false;
    // Types count from 1, which leaves 0 to mean that no name matched.
    uint32_t number = 0;
    for (uint32_t t = 1; t <= writer.GetTypeCount(); ++t)
        if (writer.GetType(t).m_Name == value["type"].GetString())
            number = t;
    if (!number)
        return error = where + ": no type \"" + value["type"].GetString() + "\"", false;
    // Refers into the writer's own list. Only strings are added while it is in use, so the list
    // does not move.
    const BinxType& type = writer.GetType(number);
    BinxObjectBuilder builder(type);
    if (value.HasMember("values")) {
        const Value& values = value["values"];
        if (!values.IsObject())
            return error = where + ": \"values\" must be an object", false;
        for (auto member = values.MemberBegin(); member != values.MemberEnd(); ++member) {
            const std::string name = member->name.GetString();
            const std::string at = where + ".values." + name;
            const BinxField* field = type.FindField(name);
            if (!field)
                return error = at + ": the type has no such field", false;
            const Value& given = member->value;
            bool stored = false;
            uint32_t word = 0;
            if (field->m_Kind == 1) {
                // If Element refuses the value or no case fits, stored stays false and the shared
                // message below reports it.
                if (Element(given, field->m_ValueType, objectCount, writer, word)) {
                    float number;
                    // Turns the bits back into the float that Element copied them from. This is
                    // done for every value type, but only case 11 uses it.
                    std::memcpy(&number, &word, 4);
                    switch (field->m_ValueType) {
                    case 5: stored = builder.SetInt(name, int32_t(word)); break;
                    case 6: stored = builder.SetUnsignedInt(name, word); break;
                    case 4: stored = builder.SetUnsignedShort(name, uint16_t(word)); break;
                    case 9: stored = builder.SetBoolean(name, word != 0); break;
                    case 11: stored = builder.SetFloat(name, number); break;
                    case 14: stored = builder.SetString(name, word); break;
                    }
                }
            } else if (given.IsArray()) {
                std::vector<uint8_t> elements;
                // A ushort element takes two bytes and all others four, so a bool takes four in an
                // array but one as a single value. The ushorts [1, 3] become 01 00 03 00.
                const uint32_t size = field->m_ValueType == 4 ? 2 : 4;
                stored = true;
                for (rapidjson::SizeType i = 0; stored && i < given.Size(); ++i) {
                    // A refused element still appends bytes, but the loop then ends and the array
                    // is not stored.
                    stored = Element(given[i], field->m_ValueType, objectCount, writer, word);
                    for (uint32_t b = 0; b < size; ++b)
                        elements.push_back(uint8_t(word >> (8 * b)));
                }
                // The count is in elements, not bytes.
                stored = stored && builder.SetArray(name, elements.data(), given.Size());
            }
            if (!stored)
                return error = at + ": not a value of the field's type", false;
        }
    }
    // Relocation 0 means that the bytes follow the type's own layout.
    writer.AddObject(BinxObject{number, builder.GetBytes(), 0});
    return true;
}

} // namespace

bool ChunkJson::ParseTree(const char* json, size_t length, IFFNode& top, std::string& error)
{
    rapidjson::Document document;
    if (!Parse(json, length, document, error))
        return false;
    // ParseNode appends data and children, so anything left in the caller's node must go first.
    top = IFFNode();
    return ParseNode(document, "top", 0, top, error);
}

// Types, objects and roots are handled in this order, whatever their order in the text, since each
// refers to the one before. On failure the writer may already hold part of the input.
bool ChunkJson::ParseObjects(const char* json, size_t length, BinxWriter& writer, std::string& error)
{
    rapidjson::Document document;
    if (!Parse(json, length, document, error))
        return false;
    // All the tables may be left out. "roots" is tested separately below because it is an object,
    // not an array.
    for (const char* table : {"types", "objects"})
        if (document.HasMember(table) && !document[table].IsArray())
            return error = std::string("\"") + table + "\" must be an array", false;
    if (document.HasMember("types")) {
        const Value& types = document["types"];
        for (rapidjson::SizeType i = 0; i < types.Size(); ++i) {
            BinxType type;
            if (!ParseType(types[i], "types[" + std::to_string(i) + "]", type, error))
                return false;
            // Objects name their type by text, so two types of one name could not be told apart.
            for (uint32_t t = 1; t <= writer.GetTypeCount(); ++t)
                if (writer.GetType(t).m_Name == type.m_Name)
                    return error = "types[" + std::to_string(i) + "]: a second type \"" + type.m_Name + "\"", false;
            writer.AddType(type);
        }
    }
    if (document.HasMember("objects")) {
        const Value& objects = document["objects"];
        // With a writer that was empty at the start, the object at index i gets number i + 1,
        // which is what references in the JSON count on.
        for (rapidjson::SizeType i = 0; i < objects.Size(); ++i)
            if (!ParseObject(objects[i], "objects[" + std::to_string(i) + "]", objects.Size(), writer, error))
                return false;
    }
    if (document.HasMember("roots")) {
        const Value& roots = document["roots"];
        if (!roots.IsObject())
            return error = "\"roots\" must be an object", false;
        for (auto member = roots.MemberBegin(); member != roots.MemberEnd(); ++member) {
            const std::string name = member->name.GetString();
            // Unlike a reference inside an object, a root may not be 0: it must name an object
            // that was added.
            if (!member->value.IsUint() || member->value.GetUint() == 0 ||
                member->value.GetUint() > writer.GetObjectCount())
                return error = "roots." + name + ": not the number of an object", false;
            writer.AddRoot(name, member->value.GetUint());
        }
    }
    return true;
}

} // namespace zchunk
